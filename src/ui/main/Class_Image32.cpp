/*
 * Paints a picture unscaled and turns a left press followed by a left release inside the control
 * into one Click signal.
 */
#include "ui/main/Class_Image32.h"

#include <QMouseEvent>
#include <QPainter>

namespace vesk {

TImage32::TImage32(QWidget* parent) : QWidget(parent) {}

void TImage32::SetPicture(const QImage& picture) {
    FPicture = picture;
    update();
}

void TImage32::paintEvent(QPaintEvent*) {
    if (FPicture.isNull()) return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), FPicture);
}

void TImage32::mousePressEvent(QMouseEvent* event) {
    FPressed = event->button() == Qt::LeftButton;
    emit MouseDown(event->button());
}

void TImage32::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = FPressed;
    // Cleared before Click goes out, so a slot that runs a modal window leaves no press pending.
    FPressed = false;
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit Click();
}

} // namespace vesk
