// Verification of the shipped pictures, run as a test.
#pragma once

#include <QString>

namespace vesk::art {

/// Checks every skin folder and the built-in pictures under DataDir; prints each fault and
/// answers whether there was none.
bool CheckData(const QString& dataDir);

} // namespace vesk::art
