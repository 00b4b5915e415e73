// TfmSplash: the borderless white window shown while the program starts, with a picture that
// cross-fades between two built-in pictures and the version on a strip below it.
#pragma once

#include "ui/main/Class_Image32.h"

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace vesk {

/// Registers the built-in pictures (splash, version strip, about banner) that are compiled
/// into the program; safe to call more than once.
void InitBuiltinResources();

/// A picture that cross-fades from one picture to a second: both are drawn at natural size
/// from the top-left, the second over the first with a rising opacity.
class THarmFade : public QWidget {
    Q_OBJECT
public:
    /// An empty fade; give it its pictures with SetPictures.
    explicit THarmFade(QWidget* parent = nullptr);

    /// The two pictures, from and to; the first shows until Start.
    void SetPictures(const QImage& from, const QImage& to);
    /// Starts the fade from the first picture.
    void Start();
    /// Stops the fade where it is.
    void Stop() { FTimer.stop(); }
    /// The opacity of the second picture, 0 to 255.
    int Blend() const { return FBlend; }
    /// Speed of the fade, 1 to 255: the opacity rises by BlendRate / 8 every 40 ms, so 128
    /// fades over about two thirds of a second.
    int BlendRate = 128;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Step();

    QImage FFrom, FTo;
    int FBlend = 0;
    QTimer FTimer;
};

class TfmSplash : public QWidget {
    Q_OBJECT
public:
    /// Builds the splash window centred on the screen, with its pictures and version.
    explicit TfmSplash(QWidget* parent = nullptr);

    /// Starts the cross-fade.
    void StartFade() { HarmFade->Start(); }

    THarmFade* HarmFade;
    TImage32* imgVer;
    QLabel* lbVer;
};

} // namespace vesk
