#include "platform/Header_CodePage.h"

#include "platform/Class_IniFile.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_CodePages.h"
#include "structures/Header_TextKind.h"

#include <QStringDecoder>

#include <array>
#include <memory>
#include <vector>

namespace vesk {

namespace {

// One code page as two lookup tables.
struct TCodePageTable {
    // The name as it was asked for, not a normalised form: after a switch to "cp1250", CodePage
    // answers "cp1250".
    QString Name;
    std::array<char16_t, 256> ToUnicode{};
    // One entry for each UTF-16 unit, so a lookup needs no range check; -1 marks a character
    // without a byte, which is why the type is signed and wider than a byte.
    std::vector<std::int16_t> FromUnicode = std::vector<std::int16_t>(0x10000, -1);

    // Derives FromUnicode from ToUnicode, so it must run after all 256 entries are filled.
    void Index() {
        // Lower bytes win when two bytes share a character, so ASCII stays ASCII.
        for (int b = 255; b >= 0; --b)
            FromUnicode[ToUnicode[b]] = static_cast<std::int16_t>(b);
    }
};

} // namespace

const char16_t* BuiltInUpperHalf(const QString& name) {
    return CodePageUpperHalf(name.toLatin1().toStdString());
}

namespace {

// Builds the table from Qt's converter when it knows the name and the code page is single-byte,
// else from our own copy; null when neither serves.
std::unique_ptr<TCodePageTable> MakeTable(const QString& name, bool askQt = true) {
    auto table = std::make_unique<TCodePageTable>();
    table->Name = name;
    // Each byte is decoded as a text of its own, so no state may carry over from one byte to the
    // next.
    QStringDecoder decoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
    bool fromQt = askQt && decoder.isValid();
    for (int b = 0; fromQt && b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString one = decoder.decode(QByteArrayView(&byte, 1));
        // A single-byte code page gives exactly one UTF-16 unit for every byte. An error, another
        // length or half a surrogate pair rules the converter out as a whole, and the built-in
        // copy is tried instead.
        if (decoder.hasError() || one.size() != 1 || one[0].isSurrogate()) {
            fromQt = false;
            break;
        }
        table->ToUnicode[b] = one[0].unicode();
    }
    if (!fromQt) {
        // The loops below write all 256 entries, so values left by an abandoned converter run do
        // not survive.
        const char16_t* upper = BuiltInUpperHalf(name);
        if (!upper) return nullptr;
        // The copies hold only the upper half; bytes below 0x80 are ASCII and map to themselves.
        // For windows-1251, byte 0x80 takes upper[0], which is 0x0402.
        for (int b = 0; b < 128; ++b)
            table->ToUnicode[b] = static_cast<char16_t>(b);
        for (int b = 0; b < 128; ++b)
            table->ToUnicode[128 + b] = upper[b];
    }
    table->Index();
    return table;
}

// Built on the first call and never null: windows-1252 has a built-in copy to fall back on, and
// Install stores only tables that were made. Install destroys the old table, so a reference into
// it must not be kept across a switch.
std::unique_ptr<TCodePageTable>& Current() {
    static std::unique_ptr<TCodePageTable> table = MakeTable(QStringLiteral("windows-1252"));
    return table;
}

// Makes the table of Name current; false, and the current one stays, when there is none.
bool Install(const QString& name, bool askQt) {
    auto table = MakeTable(name, askQt);
    if (!table) return false;
    Current() = std::move(table);
    // Saved XML dumps hold the texts' bytes as they are: their declaration names this page.
    SetXmlDeclaredEncoding(Current()->Name.toLatin1().toStdString());
    // The core's own conversions (JSON) follow where it has the table.
    SetStructureCodePage(Current()->Name.toLatin1().toStdString());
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
    SetXmlDeclaredEncoding(utf8 ? std::string("UTF-8") : Current()->Name.toLatin1().toStdString());
}

bool TextIsUtf8() {
    return Utf8Texts;
}

bool SetCodePage(const QString& name) {
    const QString trimmed = name.trimmed();
    // An empty name is refused before any converter is asked for it.
    return !trimmed.isEmpty() && Install(trimmed, true);
}

// Skips Qt's converter, so the result does not depend on how Qt was built.
bool UseBuiltInCodePage(const QString& name) {
    return Install(name.trimmed(), false);
}

// The result tells an absent setting from a bad one: no name gives true with windows-1252, an
// unknown name gives false with windows-1252.
bool ApplyCodePageSetting(const TIniFile& settings) {
    const QString name = QString::fromLatin1(settings.Value("Code Page").c_str()).trimmed();
    if (name.isEmpty() || !SetCodePage(name)) {
        // Set explicitly, because an earlier call may have left another code page in use.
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
    // A message may name a file, whose name is the file system's UTF-8 among the code page's
    // texts: a run of bytes that forms a UTF-8 letter is read so (code-page text almost never
    // does), every other byte through the code page.
    QString result;
    if (Utf8Texts) {
        result = ToQt(text);
    } else {
        result.reserve(static_cast<qsizetype>(text.size()));
        std::size_t plain = 0;
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
            if (length == 0 || i + length > text.size() || !IsValidUtf8(text.substr(i, length))) {
                ++i;
                continue;
            }
            result += ToQt(text.substr(plain, i - plain));
            result += QString::fromUtf8(text.data() + i, static_cast<qsizetype>(length));
            i += length;
            plain = i;
        }
        result += ToQt(text.substr(plain));
    }
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

} // namespace vesk
