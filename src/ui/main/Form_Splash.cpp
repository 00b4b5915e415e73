/*
 * Shows a start-up window whose picture dissolves into a second one. SetPictures and Start reset
 * FBlend to 0, the timer runs Step to raise it, and paintEvent draws the second picture at that
 * opacity. The constructor only loads the pictures; the fade waits for StartFade.
 */
#include "ui/main/Form_Splash.h"

#include "platform/Header_Pictures.h"
#include "structures/Header_Version.h"
#include "ui/pages/Header_Frames.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#ifdef VESK_HAS_BUILTIN
// Stays outside the namespace because Q_INIT_RESOURCE declares a function that must be global.
static void InitBuiltinResourcesOnce() {
    Q_INIT_RESOURCE(builtin);
}
#endif

namespace vesk {

void InitBuiltinResources() {
#ifdef VESK_HAS_BUILTIN
    static const bool done = (InitBuiltinResourcesOnce(), true);
    (void)done;
#endif
}

THarmFade::THarmFade(QWidget* parent) : QWidget(parent) {
    FTimer.setInterval(40);
    connect(&FTimer, &QTimer::timeout, this, &THarmFade::Step);
}

void THarmFade::SetPictures(const QImage& from, const QImage& to) {
    FFrom = from;
    FTo = to;
    FBlend = 0;
    update();
}

void THarmFade::Start() {
    FBlend = 0;
    // With no second picture there is nothing to fade to, so the timer is not started.
    if (!FTo.isNull()) FTimer.start();
    update();
}

void THarmFade::Step() {
    // At 128 each step adds 16: 15 steps reach 240 and the 16th is capped at 255, after about 640
    // ms. Rates below 8 divide to 0, so at least 1 is added or the fade would never end.
    FBlend = std::min(255, FBlend + std::max(1, BlendRate / 8));
    if (FBlend >= 255) FTimer.stop();
    update();
}

void THarmFade::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FFrom.isNull()) painter.drawImage(QPoint(0, 0), FFrom);
    if (!FTo.isNull() && FBlend > 0) {
        painter.setOpacity(FBlend / 255.0);
        painter.drawImage(QPoint(0, 0), FTo);
    }
}

TfmSplash::TfmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("fmSplash"));
    setFixedSize(300, 220);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    HarmFade = new THarmFade(this);
    HarmFade->setGeometry(0, 0, 300, 200);
    HarmFade->BlendRate = 128;
    // The built-in pictures must be registered before the loads below can find them.
    InitBuiltinResources();
    const QList<QImage> pictures = LoadProgramPictures(QStringLiteral("splash"));
    if (!pictures.isEmpty())
        HarmFade->SetPictures(pictures.front(), pictures.size() > 1 ? pictures[1] : QImage());

    imgVer = new TImage32(this);
    imgVer->setGeometry(0, 200, 300, 20);
    const QList<QImage> strip = LoadProgramPictures(QStringLiteral("version"));
    if (!strip.isEmpty()) imgVer->SetPicture(strip.front());

    lbVer = new QLabel(QStringLiteral("Version ") + QString::fromStdString(VersionText()), this);
    lbVer->setObjectName(QStringLiteral("lbVer"));
    lbVer->setFont(PageFont(true));
    QPalette black = lbVer->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lbVer->setPalette(black);
    lbVer->move(200, 204);
    lbVer->adjustSize();

    // Subtracting the window's own centre gives its top-left corner: a free area of 1920 x 1080 at
    // 0,0 gives 959 - 149 = 810 and 539 - 109 = 430.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace vesk
