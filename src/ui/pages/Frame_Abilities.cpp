/*
 * Each constructor only gives its page an object name; neither adds a control nor connects a
 * signal.
 */
#include "ui/pages/Frame_Abilities.h"

namespace vesk {

TFrameBlank::TFrameBlank(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameBlank"));
}

TFrameAbilities::TFrameAbilities(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameAbilities"));
}

} // namespace vesk
