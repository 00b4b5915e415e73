/*
 * Builds a fixed-size dialog from hand-placed controls and fills in its changing texts when it is
 * shown. The constructor leaves the version text incomplete and the install line hidden; showEvent
 * completes both. A click on the link goes from the label's release handler to lbURLClick, which
 * hands the label's text to the replaceable hook.
 */
#include "ui/main/Form_About.h"

#include "ui/main/Form_Splash.h"

#include "documents/Header_Settings.h"
#include "platform/Header_Pictures.h"
#include "platform/Header_Shell.h"
#include "structures/Header_Version.h"
#include "ui/main/Header_GameInstall.h"
#include "ui/pages/Header_Frames.h"

#include <QFrame>
#include <QMouseEvent>

namespace vesk {

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("Aboot"));
    setFixedSize(220, 198);
    setFont(PageFont(false));
    OpenAddressHook = [](const QUrl& address) { return OpenAddress(address); };

    InitBuiltinResources();
    imgBanner = new TImage32(this);
    imgBanner->setGeometry(0, 0, 220, 49);
    const QList<QImage> banner = LoadProgramPictures(QStringLiteral("about"));
    // An empty list leaves the banner control without a picture, so that area paints nothing and
    // the layout stays as it is.
    if (!banner.isEmpty()) imgBanner->SetPicture(banner.front());

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 50, 220, 4);

    lbVer = new QLabel(QStringLiteral("Vesk v"), this);
    lbVer->setObjectName(QStringLiteral("lbVer"));
    lbVer->setFont(PageFont(true));
    lbVer->setGeometry(8, 64, 204, 17);

    lbInstall = new QLabel(this);
    lbInstall->setObjectName(QStringLiteral("lbInstall"));
    lbInstall->setWordWrap(true);
    lbInstall->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbInstall->setGeometry(8, 88, 204, 76);
    lbInstall->hide();

    const QString home = QString::fromStdString(HomePageAddress());
    lbURL = new TLinkLabel(home, this);
    lbURL->setObjectName(QStringLiteral("lbURL"));
    QFont link = PageFont(false);
    link.setUnderline(true);
    lbURL->setFont(link);
    QPalette blue = lbURL->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    lbURL->setPalette(blue);
    lbURL->setCursor(Qt::PointingHandCursor);
    lbURL->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    lbURL->setGeometry(8, 170, 204, 17);
    connect(lbURL, &TLinkLabel::Click, this, &TfmAbout::lbURLClick);
}

void TfmAbout::showEvent(QShowEvent* event) {
    // Both texts are read again on a show, so a box that is kept and shown later names the install
    // then in use.
    lbVer->setText(QStringLiteral("Vesk v") + QString::fromStdString(VersionText()));
    const QString install = InstallDescription();
    lbInstall->setText(install);
    lbInstall->setVisible(!install.isEmpty());
    QDialog::showEvent(event);
}

void TfmAbout::lbURLClick() {
    // The address is the text on the label, so what is shown and what is opened cannot differ.
    // With an empty hook a click does nothing.
    if (OpenAddressHook) OpenAddressHook(QUrl(lbURL->text()));
}

} // namespace vesk
