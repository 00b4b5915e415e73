#include "platform/Header_CodePage.h"

#include "platform/Class_IniFile.h"

#include <QStringDecoder>

#include <array>
#include <memory>
#include <vector>

namespace vesk {

namespace {

// Our own copies of the three code pages the game's languages use, for Qt builds whose
// converters lack them (Qt without ICU). Unassigned bytes keep their own value as a control
// character, so they survive a round trip.
// windows-1250, bytes 0x80-0xFF.
constexpr char16_t Windows1250[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// windows-1251, bytes 0x80-0xFF.
constexpr char16_t Windows1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// windows-1252, bytes 0x80-0xFF.
constexpr char16_t Windows1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// One code page as two lookup tables.
struct TCodePageTable {
    QString Name;
    std::array<char16_t, 256> ToUnicode{};
    std::vector<std::int16_t> FromUnicode = std::vector<std::int16_t>(0x10000, -1);

    void Index() {
        // Lower bytes win when two bytes share a character, so ASCII stays ASCII.
        for (int b = 255; b >= 0; --b)
            FromUnicode[ToUnicode[b]] = static_cast<std::int16_t>(b);
    }
};

} // namespace

const char16_t* BuiltInUpperHalf(const QString& name) {
    const QString n = name.toLower();
    if (n == QLatin1String("windows-1250") || n == QLatin1String("cp1250")) return Windows1250;
    if (n == QLatin1String("windows-1251") || n == QLatin1String("cp1251")) return Windows1251;
    if (n == QLatin1String("windows-1252") || n == QLatin1String("cp1252")) return Windows1252;
    return nullptr;
}

namespace {

// Builds the table from Qt's converter when it knows the name and the code page is single-byte,
// else from our own copy; null when neither serves.
std::unique_ptr<TCodePageTable> MakeTable(const QString& name, bool askQt = true) {
    auto table = std::make_unique<TCodePageTable>();
    table->Name = name;
    QStringDecoder decoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    bool fromQt = askQt && decoder.isValid();
    for (int b = 0; fromQt && b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString one = decoder.decode(QByteArrayView(&byte, 1));
        if (decoder.hasError() || one.size() != 1 || one[0].isSurrogate()) {
            fromQt = false;
            break;
        }
        table->ToUnicode[b] = one[0].unicode();
    }
    if (!fromQt) {
        const char16_t* upper = BuiltInUpperHalf(name);
        if (!upper) return nullptr;
        for (int b = 0; b < 128; ++b)
            table->ToUnicode[b] = static_cast<char16_t>(b);
        for (int b = 0; b < 128; ++b)
            table->ToUnicode[128 + b] = upper[b];
    }
    table->Index();
    return table;
}

std::unique_ptr<TCodePageTable>& Current() {
    static std::unique_ptr<TCodePageTable> table = MakeTable(QStringLiteral("windows-1252"));
    return table;
}

// Makes the table of Name current; false, and the current one stays, when there is none.
bool Install(const QString& name, bool askQt) {
    auto table = MakeTable(name, askQt);
    if (!table) return false;
    Current() = std::move(table);
    return true;
}

} // namespace

namespace {

bool Utf8Texts = false;

} // namespace

QString CodePage() {
    return Utf8Texts ? QStringLiteral("UTF-8") : Current()->Name;
}

void SetTextUtf8(bool utf8) {
    Utf8Texts = utf8;
}

bool TextIsUtf8() {
    return Utf8Texts;
}

bool SetCodePage(const QString& name) {
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && Install(trimmed, true);
}

bool UseBuiltInCodePage(const QString& name) {
    return Install(name.trimmed(), false);
}

bool ApplyCodePageSetting(const TIniFile& settings) {
    const QString name = QString::fromLatin1(settings.Value("Code Page").c_str()).trimmed();
    if (name.isEmpty() || !SetCodePage(name)) {
        SetCodePage(QStringLiteral("windows-1252"));
        return name.isEmpty();
    }
    return true;
}

QString ToQt(std::string_view text) {
    if (Utf8Texts) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const TCodePageTable& table = *Current();
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* out = result.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = QChar(table.ToUnicode[static_cast<unsigned char>(text[i])]);
    return result;
}

std::string FromQt(const QString& text) {
    if (Utf8Texts) return text.toUtf8().toStdString();
    const TCodePageTable& table = *Current();
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i; // one character outside the code page, one "?"
            result.push_back('?');
            continue;
        }
        const std::int16_t b = table.FromUnicode[c.unicode()];
        result.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return result;
}

QString MessageText(std::string_view text) {
    QString result = ToQt(text);
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

} // namespace vesk
