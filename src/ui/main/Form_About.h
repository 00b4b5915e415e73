// TfmAbout, "Aboot": the built-in banner, the program's version and a link to its home page;
// with a game install in use, a line under the version names it.
#pragma once

#include "ui/main/Class_Image32.h"

#include <QDialog>
#include <QLabel>
#include <QUrl>

#include <functional>

namespace vesk {

/// A label that reports a left click (the about box's link).
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    /// The left button was released over the label.
    void Click();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TfmAbout : public QDialog {
    Q_OBJECT
public:
    /// Builds the box with the banner, the version and the home page link.
    explicit TfmAbout(QWidget* parent = nullptr);

    /// Opens an address in the browser; the platform's by default (tests replace it).
    std::function<bool(const QUrl&)> OpenAddressHook;

    TImage32* imgBanner;
    QLabel* lbVer;
    /// The game install in use; hidden without one.
    QLabel* lbInstall;
    TLinkLabel* lbURL;

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// A click on the link opens the home page.
    void lbURLClick();
};

} // namespace vesk
