// TImage32: a picture control of the skinned windows. It paints its picture at natural size
// from its top-left corner and never scales it: a larger picture is cut at the control's edge,
// a smaller one leaves the rest unpainted. Each control keeps its own (shared, copy-on-write)
// copy of the picture it is given, so a skin can be freed or replaced behind it.
#pragma once

#include <QImage>
#include <QWidget>

namespace vesk {

class TImage32 : public QWidget {
    Q_OBJECT
public:
    /// An empty picture control.
    explicit TImage32(QWidget* parent = nullptr);

    /// Shows the picture (a null picture clears the control).
    void SetPicture(const QImage& picture);
    /// The picture shown; null when cleared.
    const QImage& Picture() const { return FPicture; }
    /// Removes the picture.
    void Clear() { SetPicture(QImage()); }

    /// A free number that tells the controls of a group apart (page buttons: the page number).
    int Tag = 0;

signals:
    /// A mouse button went down on the control.
    void MouseDown(Qt::MouseButton button);
    /// The left button was pressed and released on the control.
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage FPicture;
    bool FPressed = false;
};

} // namespace vesk
