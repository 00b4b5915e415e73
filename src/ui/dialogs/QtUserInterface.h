// TQtUserInterface: the core's dialogs shown as real windows. Message boxes are QMessageBox
// (a "\r" in a text is a line break), file dialogs are our own (TfmFileDialog, which keeps
// file names as bytes) with the core's filter texts, the pickers are the dialogs of this
// folder. Every window is modal and placed over the owner; how a modal window is run can be
// replaced, so tests answer without blocking.
#pragma once

#include "documents/TUserInterface.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <string>

class QDialog;

namespace vesk {

/// The core's filter text ("ITP files|*.itp;*.bic|All files|*.*") as Qt name filters
/// ("ITP files (*.itp *.bic)", "All files (*)"). "*.*" matches every file, as it does for the
/// core's users, so it becomes "*". A description without patterns is dropped.
QStringList QtNameFilters(const std::string& filter);

/// Which of Filters (counted from 1) Selected names; Selected may be the whole filter or only
/// its description. 0 when none matches.
int QtFilterIndex(const QStringList& filters, const QString& selected);

/// The QMessageBox buttons for a set of the core's buttons.
QMessageBox::StandardButtons QtButtons(unsigned buttons);
/// The core's answer for the button a message box ended with; a box closed without a button
/// answers Cancel, or No when Buttons has no Cancel.
TModalResult ModalResultOf(int button, unsigned buttons);

class TQtUserInterface : public TUserInterface {
public:
    /// Runs a modal window and answers its result: QDialog::exec by default. For a message box
    /// the result is the QMessageBox::StandardButton pressed.
    using TModalRunner = std::function<int(QDialog& dialog)>;

    /// Dialogs are owned by and centred on Owner (none: the screen).
    explicit TQtUserInterface(QWidget* owner = nullptr);

    QWidget* Owner() const { return FOwner; }
    /// Changes the window the dialogs belong to.
    void SetOwner(QWidget* owner) { FOwner = owner; }
    /// Replaces how modal windows are run (tests); an empty runner restores exec.
    void SetModalRunner(TModalRunner runner) { FRunner = std::move(runner); }

    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override;
    void ShowMessage(const std::string& text) override;
    void ShowMessageBox(const std::string& text, TMsgDlgType type,
                        const std::string& title) override;
    bool OpenFileDialog(TFileDialogState& state) override;
    bool SaveFileDialog(TFileDialogState& state) override;
    bool PickResource(TPickRes& picker) override;
    bool PickResourceInto(TPickResInto& picker) override;
    bool PickPlayer(TPickPC& picker) override;
    bool PickList(TPickList& browser) override;
    void EditHeader(TEditHeader& header) override;
    TChangedFileAnswer AskFileChanged(const std::string& text) override;
    void ShowChanges(const std::string& fileName,
                     const std::vector<TFieldChange>& changes) override;
    void BeginHourglass() override;
    void EndHourglass() override;
    void RepaintOwner() override;
    void ProcessMessages() override;

    /// Depth of the hourglass calls now open.
    int HourglassDepth() const { return FHourglass; }

private:
    /// The window a new modal window goes over: the modal one on top, else Owner while it is
    /// on screen (before it shows, a box is centred on the screen instead).
    QWidget* Parent() const;
    int Run(QDialog& dialog);
    bool FileDialog(TFileDialogState& state, bool save);

    QPointer<QWidget> FOwner;
    TModalRunner FRunner;
    int FHourglass = 0;
};

} // namespace vesk
