// The two pages that hold only their skin picture: Abilities, and the blank page shown behind
// the others while no character is loaded.
#pragma once

#include "ui/pages/Header_Frames.h"

namespace vesk {

/// Shown behind the pages while no character is loaded; only its picture.
class TFrameBlank : public TFrameBase {
    Q_OBJECT
public:
    /// Only the picture.
    explicit TFrameBlank(QWidget* parent = nullptr);

protected:
    void ClearControls() override {}
};

/// Only its picture; it has nothing to fill or clear.
class TFrameAbilities : public TFrameBase {
    Q_OBJECT
public:
    /// Only the picture.
    explicit TFrameAbilities(QWidget* parent = nullptr);

protected:
    void ClearControls() override {}
};

} // namespace vesk
