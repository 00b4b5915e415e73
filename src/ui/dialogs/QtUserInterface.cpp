/*
 * Shows the core's questions, file dialogs and pickers as modal Qt windows and turns what the user
 * did back into the core's own answer types. Each request builds its dialog on the stack with
 * Parent() as its owner, hands it to Run and reads the outcome once Run returns; an installed
 * runner takes the place of exec there. The free functions translate filter texts, button sets and
 * results between the two sides. BeginHourglass and EndHourglass belong in pairs, since FHourglass
 * counts the cursors pushed on Qt's override stack.
 */
#include "ui/dialogs/QtUserInterface.h"

#include "platform/Header_CodePage.h"
#include "platform/Header_FileNames.h"
#include "ui/dialogs/Form_Changes.h"
#include "ui/dialogs/Form_EditHeader.h"
#include "ui/dialogs/Form_FileDialog.h"
#include "ui/dialogs/Form_PickList.h"
#include "ui/dialogs/Form_PickPC.h"
#include "ui/dialogs/Form_PickRes.h"
#include "ui/dialogs/Form_PickResInto.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace vesk {

// Descriptions and pattern lists alternate after the split, so the loop walks in pairs and a last
// description without a partner is left out. "A|*.a;|B" splits into three parts: i = 0 gives "A
// (*.a)", and at i = 2 there is no part 3, so B is dropped.
QStringList QtNameFilters(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
        }
        // SkipEmptyParts keeps a part made of blanks, which trimming has just emptied. Removing it
        // here lets a list such as " ; " count as having no patterns.
        patterns.removeAll(QString());
        if (patterns.isEmpty()) continue;
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

// The last " (" is where QtNameFilters put the patterns, so a description may hold brackets of its
// own: "Data (old)" matches "Data (old) (*.dat)", cut at position 10.
int QtFilterIndex(const QStringList& filters, const QString& selected) {
    for (int i = 0; i < filters.size(); ++i) {
        const QString& f = filters[i];
        if (f == selected) return i + 1;
        int open = f.lastIndexOf(QLatin1String(" ("));
        if (open >= 0 && f.left(open) == selected) return i + 1;
    }
    return 0;
}

QMessageBox::StandardButtons QtButtons(unsigned buttons) {
    QMessageBox::StandardButtons qt;
    if (buttons & mbYes) qt |= QMessageBox::Yes;
    if (buttons & mbNo) qt |= QMessageBox::No;
    if (buttons & mbOK) qt |= QMessageBox::Ok;
    if (buttons & mbCancel) qt |= QMessageBox::Cancel;
    if (buttons & mbAbort) qt |= QMessageBox::Abort;
    if (buttons & mbRetry) qt |= QMessageBox::Retry;
    if (buttons & mbIgnore) qt |= QMessageBox::Ignore;
    // An empty set, or one holding none of the bits above, becomes a lone OK button.
    if (!qt) qt = QMessageBox::Ok;
    return qt;
}

TModalResult ModalResultOf(int button, unsigned buttons) {
    switch (button) {
    case QMessageBox::Yes:
        return TModalResult::Yes;
    case QMessageBox::No:
        return TModalResult::No;
    case QMessageBox::Ok:
        return TModalResult::OK;
    case QMessageBox::Cancel:
        return TModalResult::Cancel;
    case QMessageBox::Abort:
        return TModalResult::Abort;
    case QMessageBox::Retry:
        return TModalResult::Retry;
    case QMessageBox::Ignore:
        return TModalResult::Ignore;
    default:
        // Reached when the result is none of the buttons above, such as 0 from a runner that
        // pressed nothing. Yes with No answers No; OK alone answers Cancel, although the box had
        // no such button.
        return (buttons & mbCancel) || !(buttons & mbNo) ? TModalResult::Cancel : TModalResult::No;
    }
}

namespace {

QString CaptionOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Warning");
    case TMsgDlgType::Error:
        return QStringLiteral("Error");
    case TMsgDlgType::Information:
        return QStringLiteral("Information");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::Custom:
        break;
    }
    return QGuiApplication::applicationDisplayName();
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    case TMsgDlgType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

TQtUserInterface::TQtUserInterface(QWidget* owner) : FOwner(owner) {}

// FOwner is a QPointer, so it turns null by itself when the window is destroyed and the box is
// then placed without an owner.
QWidget* TQtUserInterface::Parent() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    // A box over a window that is not shown yet would open at that window's corner.
    return FOwner && FOwner->isVisible() ? FOwner.data() : nullptr;
}

int TQtUserInterface::Run(QDialog& dialog) {
    return FRunner ? FRunner(dialog) : dialog.exec();
}

TModalResult TQtUserInterface::MessageDlg(const std::string& text, TMsgDlgType type,
                                          unsigned buttons) {
    QMessageBox box(IconOf(type), CaptionOf(type), MessageText(text), QtButtons(buttons), Parent());
    // Escape answers as closing the box does: Cancel, else No, else the only button.
    if (buttons & mbCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & mbNo)
        box.setEscapeButton(QMessageBox::No);
    // The original set goes along because the answer for a box closed without a button depends on
    // which buttons it had.
    return ModalResultOf(Run(box), buttons);
}

TChangedFileAnswer TQtUserInterface::AskFileChanged(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, CaptionOf(TMsgDlgType::Warning), MessageText(text),
                    QMessageBox::NoButton, Parent());
    QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::AcceptRole);
    QPushButton* saveAs = box.addButton(QStringLiteral("Save &As..."), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Enter and Escape both land on Cancel, so overwriting takes a deliberate choice.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    Run(box);
    // The two added buttons have no StandardButton value, so the pressed button is compared by
    // pointer and Run's result is ignored. No button at all counts as Cancel.
    if (box.clickedButton() == overwrite) return TChangedFileAnswer::Overwrite;
    if (box.clickedButton() == saveAs) return TChangedFileAnswer::SaveAs;
    return TChangedFileAnswer::Cancel;
}

void TQtUserInterface::ShowChanges(const std::string& fileName,
                                   const std::vector<TFieldChange>& changes) {
    TfmChanges dialog(fileName, changes, Parent());
    Run(dialog);
}

void TQtUserInterface::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    MessageText(text), QMessageBox::Ok, Parent());
    box.setEscapeButton(QMessageBox::Ok);
    Run(box);
}

void TQtUserInterface::ShowMessageBox(const std::string& text, TMsgDlgType type,
                                      const std::string& title) {
    // File names in a title are the system's bytes, not texts of the game's code page.
    const QString caption = title.empty() ? CaptionOf(type) : DisplayPath(title);
    QMessageBox box(IconOf(type), caption, MessageText(text), QMessageBox::Ok, Parent());
    box.setEscapeButton(QMessageBox::Ok);
    Run(box);
}

// State is both input and output; it is changed only after an accepted dialog with a path, so a
// cancelled one leaves the caller's name and filter as they were.
bool TQtUserInterface::FileDialog(TFileDialogState& state, bool save) {
    TfmFileDialog dialog(save, state.Filter, Parent());
    dialog.SetFilterIndex(state.FilterIndex);
    // Paths are bytes throughout: a name that is not UTF-8 is listed and handed back as it is.
    std::string folder = state.Folder;
    std::string name;
    if (!state.FileName.empty()) {
        // An absolute name, or a missing folder, makes the name decide where the dialog opens.
        // Otherwise Folder wins and just the last part of the name is used: Folder "/a" with
        // "b/c.bic" opens "/a" and proposes "c.bic".
        if (IsAbsolutePath(state.FileName) || folder.empty())
            folder = ParentFolder(ResolvePath(CurrentFolder(), state.FileName));
        name = LastPathPart(state.FileName);
    }
    dialog.SetFolder(folder);
    if (!name.empty()) dialog.SetFileName(name);
    if (Run(dialog) != QDialog::Accepted || dialog.ChosenPath().empty()) return false;
    state.FileName = dialog.ChosenPath();
    state.FilterIndex = dialog.FilterIndex();
    return true;
}

bool TQtUserInterface::OpenFileDialog(TFileDialogState& state) {
    return FileDialog(state, false);
}

bool TQtUserInterface::SaveFileDialog(TFileDialogState& state) {
    return FileDialog(state, true);
}

bool TQtUserInterface::PickResource(TPickRes& picker) {
    TfmPickRes dialog(picker, this, Parent());
    return Run(dialog) == QDialog::Accepted;
}

bool TQtUserInterface::PickResourceInto(TPickResInto& picker) {
    TfmPickResInto dialog(picker, this, Parent());
    return Run(dialog) == QDialog::Accepted;
}

bool TQtUserInterface::PickPlayer(TPickPC& picker) {
    TfmPickPC dialog(picker, Parent());
    return Run(dialog) == QDialog::Accepted;
}

bool TQtUserInterface::PickList(TPickList& browser) {
    TfmPickList dialog(browser, Parent());
    int result = Run(dialog);
    // A runner that never closed the dialog still leaves the browser's answer behind.
    if (!dialog.IsClosed()) dialog.done(result);
    return result == QDialog::Accepted;
}

void TQtUserInterface::EditHeader(TEditHeader& header) {
    TfmEditHeader dialog(header, Parent());
    Run(dialog);
}

void TQtUserInterface::BeginHourglass() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++FHourglass;
}

void TQtUserInterface::EndHourglass() {
    // A surplus call is ignored, since restoring without a matching Begin could take away an
    // override cursor that someone else had set.
    if (FHourglass <= 0) return;
    --FHourglass;
    QGuiApplication::restoreOverrideCursor();
}

// With an owner this paints at once and handles no input. Without one it runs a pass of the event
// loop, in which other handlers can run before it returns, so a caller must be ready for that.
void TQtUserInterface::RepaintOwner() {
    if (FOwner)
        FOwner->repaint();
    else
        QCoreApplication::processEvents();
}

void TQtUserInterface::ProcessMessages() {
    QCoreApplication::processEvents();
}

} // namespace vesk
