// The version record each program carries: a small text resource that the build compiles into
// the executable (vesk_add_version_record in CMake), one line "FileVersion=a.b.c.d" with four
// numbers of 0 to 65535. Reading it at run time keeps the shown version tied to the program
// that shows it, as the version resource of a program file does.
#pragma once

#include "structures/Header_Version.h"

#include <QByteArray>
#include <QString>

namespace vesk {

/// Resource path of the record inside the running program.
inline constexpr const char* VersionRecordPath = ":/vesk/VersionRecord";

/// The four numbers of a record's text; false (and Version untouched) when it holds none.
bool ParseVersionRecord(const QByteArray& record, TFileVersion& version);
/// The running program's version from its record; 0.0.0.0 when it carries none. Read anew on
/// every call.
TFileVersion ReadVersionRecord();
/// Points the core's version seam at ReadVersionRecord.
void InstallVersionRecord();

} // namespace vesk
