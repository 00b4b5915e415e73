/*
 * Turns the FileVersion line of a text record into four 16-bit numbers. ReadVersionRecord presets
 * zeros and lets ParseVersionRecord replace them, so a missing or malformed record reads as
 * 0.0.0.0.
 */
#include "platform/Header_VersionRecord.h"

#include "platform/Class_IniFile.h"

#include <QFile>
#include <QList>

#include <algorithm>

namespace vesk {

bool ParseVersionRecord(const QByteArray& record, TFileVersion& version) {
    TIniFile lines;
    lines.LoadFromBytes(
        std::string_view(record.constData(), static_cast<std::size_t>(record.size())));
    const QList<QByteArray> parts =
        QByteArray::fromStdString(lines.Value("FileVersion")).split('.');
    // "1.2.3" gives three parts and fails here; "1.2.3." gives four, the last one empty, and fails
    // in the loop.
    if (parts.size() != 4) return false;
    TFileVersion numbers{};
    for (int i = 0; i < 4; ++i) {
        const QByteArray& part = parts[i];
        // Digits only: toUInt alone would also take blanks and signs.
        if (part.isEmpty() || part.size() > 5 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const uint n = part.toUInt();
        // Five digits reach 99999, so 65536 passes the length test and is refused here.
        if (n > 0xFFFF) return false;
        numbers[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(n);
    }
    version = numbers;
    return true;
}

TFileVersion ReadVersionRecord() {
    TFileVersion version{0, 0, 0, 0};
    QFile file(QString::fromLatin1(VersionRecordPath));
    if (file.open(QIODevice::ReadOnly)) ParseVersionRecord(file.readAll(), version);
    return version;
}

} // namespace vesk
