// Kept apart from the reader: only a program that installs the seam needs the core's half.
#include "platform/Header_VersionRecord.h"

namespace vesk {

void InstallVersionRecord() {
    SetVersionSource(&ReadVersionRecord);
}

} // namespace vesk
