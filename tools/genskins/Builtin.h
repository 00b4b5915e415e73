// The pictures compiled into the program: splash scenes, the version strip under them and
// the about box's banner.
#pragma once

#include <QString>

namespace vesk::art {

/// Draws the built-in pictures and builtin.qrc into Folder.
void WriteBuiltin(const QString& folder, const QString& debugFolder);

} // namespace vesk::art
