// The program's icon for the desktop (menus, task bar, file manager) at the sizes the icon
// theme asks for. Each size is drawn on its own, so the small ones stay sharp rather than
// being shrunk from a large picture.
#pragma once

#include <QString>

namespace vesk::art {

/// The icon sizes that ship, in pixels.
inline constexpr int IconSizes[] = {16, 24, 32, 48, 64, 128, 256};

/// Draws vesk-N.png for every size into Folder.
void WriteIcons(const QString& folder);

} // namespace vesk::art
