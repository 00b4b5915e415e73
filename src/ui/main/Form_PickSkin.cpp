/*
 * Lets the user choose among the subfolders of SkinsFolder, with a picture and a text for the
 * selected one. When the dialog shows, FillSkins reads the folders anew, selects PickedSkin and
 * calls liSkinsChange; later moves in the list reach liSkinsChange by signal. PickedSkin follows
 * the selection at once, before Pick or Cancel, so the dialog's result tells whether the user
 * confirmed it.
 */
#include "ui/main/Form_PickSkin.h"

#include "platform/Header_CodePage.h"
#include "platform/Header_Pictures.h"
#include "ui/pages/Header_Frames.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vesk {

TfmPickSkin::TfmPickSkin(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("fmPickSkin"));
    setWindowTitle(QStringLiteral("Gimme' some skin"));
    setFixedSize(467, 293);
    setFont(PageFont(true));

    lbSkins = new QLabel(QStringLiteral("Skins:"), this);
    lbSkins->setGeometry(8, 8, 177, 16);
    liSkins = new QListWidget(this);
    liSkins->setObjectName(QStringLiteral("liSkins"));
    liSkins->setGeometry(8, 26, 177, 227);
    lbSkins->setBuddy(liSkins);

    jpcTabs = new QTabWidget(this);
    jpcTabs->setObjectName(QStringLiteral("jpcTabs"));
    jpcTabs->setGeometry(192, 8, 267, 245);
    // The pages have no parent yet; addTab makes the tab widget their owner.
    tsPreview = new QWidget;
    tsAbout = new QWidget;
    jpcTabs->addTab(tsPreview, QStringLiteral("Preview"));
    jpcTabs->addTab(tsAbout, QStringLiteral("About"));

    jpNoPreview = new QLabel(QStringLiteral("No Preview Available"), tsPreview);
    jpNoPreview->setObjectName(QStringLiteral("jpNoPreview"));
    jpNoPreview->setAlignment(Qt::AlignCenter);
    jpNoPreview->setFrameShape(QFrame::StyledPanel);
    jpNoPreview->setGeometry(4, 4, 255, 185);
    // Covers the same rectangle as jpNoPreview, so hiding or showing this widget alone switches
    // between notice and picture.
    imgPreview = new TImage32(tsPreview);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    imgPreview->setGeometry(4, 4, 255, 185);
    imgPreview->raise(); // lies over the "No Preview Available" panel

    jmeAbout = new QPlainTextEdit(tsAbout);
    jmeAbout->setObjectName(QStringLiteral("jmeAbout"));
    jmeAbout->setReadOnly(true);
    jmeAbout->setFont(PageFont(false));
    jmeAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    jmeAbout->setGeometry(4, 4, 255, 185);

    btPick = new QPushButton(QStringLiteral("&Pick"), this);
    btPick->setObjectName(QStringLiteral("btPick"));
    btPick->setGeometry(304, 260, 75, 25);
    btPick->setDefault(true); // Enter in the list picks
    btCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setGeometry(384, 260, 75, 25);

    connect(btPick, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(liSkins, &QListWidget::currentRowChanged, this, &TfmPickSkin::liSkinsChange);
    connect(liSkins, &QListWidget::itemActivated, this, &QDialog::accept);
    liSkins->setFocus();
}

void TfmPickSkin::showEvent(QShowEvent* event) {
    FillSkins();
    QDialog::showEvent(event);
    liSkins->setFocus();
}

void TfmPickSkin::FillSkins() {
    const QString picked = PickedSkin;
    QStringList names = QDir(SkinsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Name order, as the file system of the original platform lists them.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), collator);
    // Rebuilding the list can move the current row and so run liSkinsChange, which would overwrite
    // PickedSkin. With the signals held back, the direct call at the end updates the page once.
    const QSignalBlocker block(liSkins);
    liSkins->clear();
    liSkins->addItems(names);
    // The match is exact, including case. A name that is not there gives -1, which leaves nothing
    // selected and PickedSkin unchanged.
    const int row = names.indexOf(picked);
    liSkins->setCurrentRow(row);
    liSkinsChange(row);
}

void TfmPickSkin::liSkinsChange(int row) {
    if (row >= 0) PickedSkin = liSkins->item(row)->text();
    // Empties the page first, so that a skin without picture or text, or no selection, does not
    // show the previous skin's.
    imgPreview->hide();
    imgPreview->Clear();
    jmeAbout->clear();
    if (row < 0) return;
    // SkinsFolder must end in a slash: "skins/" and "Blue" give "skins/Blue/".
    const QString folder = SkinsFolder + PickedSkin + u'/';
    const QString preview = folder + QStringLiteral("Preview.jpg");
    if (QFileInfo(preview).isFile()) {
        const QImage picture = LoadPicture(preview);
        // A file that does not load as a picture leaves the notice visible, as a missing one does.
        if (!picture.isNull()) {
            imgPreview->SetPicture(picture);
            imgPreview->show();
        }
    }
    QFile about(folder + QStringLiteral("About.txt"));
    if (about.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = about.readAll();
        QString text = ToQt(std::string_view(bytes.constData(), bytes.size()));
        // The file is not opened in text mode, so two-character line ends arrive as stored and are
        // reduced to one here.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        jmeAbout->setPlainText(text);
    }
}

} // namespace vesk
