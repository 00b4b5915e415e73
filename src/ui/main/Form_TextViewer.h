// Vesk's own viewer for the manual and the load log, so that Help and View Log show something
// on a system where no browser or text viewer is registered. A text browser with a find bar
// (Ctrl+F, F3 and Shift+F3, Enter in the box); "Open in another program" hands the file to the
// desktop's own viewer when the user wants one, and says so when none takes it.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace vesk {

class TfmTextViewer : public QDialog {
    Q_OBJECT
public:
    explicit TfmTextViewer(QWidget* parent = nullptr);

    /// Shows an HTML file (the manual); its links to files beside it are followed.
    bool ShowHtmlFile(const QString& fileName);
    /// Shows a text file (the log) as plain text, decoded in the program's code page.
    bool ShowTextFile(const QString& fileName);
    /// The file shown.
    QString FileName() const { return FFileName; }

    /// Finds the text from the cursor on, forwards or backwards, wrapping once at the end;
    /// false (and "not found" in the status) when the text is nowhere.
    bool Find(const QString& text, bool backwards = false);

    /// Hands the file to another program; false when none took it. Set by the owner.
    std::function<bool()> OpenElsewhereHook;
    /// The text shown when no other program took the file.
    QString NoProgramText;

    // ---- controls ----
    QTextBrowser* tbText;
    QLineEdit* edFind;
    QPushButton* btFindNext;
    QPushButton* btFindPrevious;
    QPushButton* btOpenElsewhere;
    QPushButton* btClose;
    QLabel* lbStatus;

private:
    void CreateControls();
    void ConnectControls();
    void OpenElsewhereClick();
    QString FFileName;
};

} // namespace vesk
