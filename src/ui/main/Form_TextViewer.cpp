/*
 * Shows one HTML or text file in a text browser and searches it. ShowHtmlFile and ShowTextFile
 * each load a file, remember its name and set the window title; when they answer false, the file
 * shown before stays in place. The find buttons, Enter in the box and the shortcuts all end in
 * Find, which works from the browser's text cursor, so each search goes on where the last one
 * stopped. Messages to the user go to the status label.
 */
#include "ui/main/Form_TextViewer.h"

#include "platform/Header_CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace vesk {

// The controls must be created before they are connected, since ConnectControls uses their
// pointers.
TfmTextViewer::TfmTextViewer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmTextViewer"));
    setSizeGripEnabled(true);
    resize(760, 560);
    CreateControls();
    ConnectControls();
}

void TfmTextViewer::CreateControls() {
    tbText = new QTextBrowser(this);
    tbText->setObjectName(QStringLiteral("tbText"));
    tbText->setOpenLinks(true);
    // Links whose scheme is neither file nor qrc go to the desktop's handler; links to local files
    // open in this browser.
    tbText->setOpenExternalLinks(true);

    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->setPlaceholderText(tr("Find"));
    edFind->setClearButtonEnabled(true);
    btFindNext = new QPushButton(tr("&Next"), this);
    btFindPrevious = new QPushButton(tr("&Previous"), this);
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setWordWrap(true);
    btOpenElsewhere = new QPushButton(tr("&Open in another program"), this);
    btClose = new QPushButton(tr("&Close"), this);
    btFindNext->setAutoDefault(false);
    btFindPrevious->setAutoDefault(false);
    btOpenElsewhere->setAutoDefault(false);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(edFind, 1);
    findRow->addWidget(btFindNext);
    findRow->addWidget(btFindPrevious);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbStatus, 1);
    buttons->addWidget(btOpenElsewhere);
    buttons->addWidget(btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(tbText, 1);
    layout->addLayout(buttons);
}

// The next and previous actions read the find box when they fire, so F3 searches for what the box
// holds now and not for the text last found.
void TfmTextViewer::ConnectControls() {
    connect(btFindNext, &QPushButton::clicked, this, [this] { Find(edFind->text()); });
    connect(btFindPrevious, &QPushButton::clicked, this, [this] { Find(edFind->text(), true); });
    connect(edFind, &QLineEdit::returnPressed, this, [this] { Find(edFind->text()); });
    connect(btOpenElsewhere, &QPushButton::clicked, this, &TfmTextViewer::OpenElsewhereClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        edFind->setFocus();
        // Selects the old text, so that typing replaces it.
        edFind->selectAll();
    });
    auto* next = new QShortcut(QKeySequence::FindNext, this);
    connect(next, &QShortcut::activated, this, [this] { Find(edFind->text()); });
    auto* previous = new QShortcut(QKeySequence::FindPrevious, this);
    connect(previous, &QShortcut::activated, this, [this] { Find(edFind->text(), true); });
}

// FFileName keeps the file named here: following a link inside the browser changes neither it nor
// the window title.
bool TfmTextViewer::ShowHtmlFile(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) return false;
    FFileName = fileName;
    tbText->setSearchPaths({QFileInfo(fileName).absolutePath()});
    // The type is given, so the file is read as HTML whatever its extension. The title below can
    // be read only after this call has loaded the document.
    tbText->setSource(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()),
                      QTextDocument::HtmlResource);
    setWindowTitle(tbText->documentTitle().isEmpty() ? QFileInfo(fileName).fileName()
                                                     : tbText->documentTitle());
    lbStatus->clear();
    return true;
}

bool TfmTextViewer::ShowTextFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    FFileName = fileName;
    const QByteArray bytes = file.readAll();
    // Set as plain text, so markup in a log is shown and not interpreted. The length is passed
    // along, so a zero byte does not end the text early.
    tbText->setPlainText(
        ToQt(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    setWindowTitle(QFileInfo(fileName).fileName());
    lbStatus->clear();
    return true;
}

// Case is ignored, as no flag asks for it. A hit is selected and becomes the cursor, from which
// the next call goes on.
bool TfmTextViewer::Find(const QString& text, bool backwards) {
    if (text.isEmpty()) return false;
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (tbText->find(text, flags)) {
        lbStatus->clear();
        return true;
    }
    // From the other end once, then it is nowhere.
    QTextCursor cursor = tbText->textCursor();
    cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    // textCursor() gave a copy, so the moved cursor must be set back before it counts.
    tbText->setTextCursor(cursor);
    // This second search covers the whole document, so a text that occurs once is found again at
    // the same place, with the status telling of the wrap. If it fails too, the cursor stays at
    // the end it was moved to.
    if (tbText->find(text, flags)) {
        lbStatus->setText(backwards ? tr("Went on from the end.") : tr("Went on from the top."));
        return true;
    }
    lbStatus->setText(tr("\"%1\" is not found.").arg(text));
    return false;
}

void TfmTextViewer::OpenElsewhereClick() {
    // The hook is tested first because calling an empty std::function throws. No hook and a hook
    // that answers false lead to the same message.
    if (OpenElsewhereHook && OpenElsewhereHook()) {
        lbStatus->clear();
        return;
    }
    lbStatus->setText(NoProgramText);
}

} // namespace vesk
