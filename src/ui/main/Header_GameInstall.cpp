#include "ui/main/Header_GameInstall.h"

#include "character/Class_VeskLists.h"
#include "character/Header_InstallLists.h"
#include "platform/Class_IniFile.h"
#include "structures/Header_NwnData.h"

#include <QFile>

namespace vesk {

const char* const GameFolderKey = "GameFolder";
const char* const UserFolderKey = "UserFolder";
const char* const GameLanguageKey = "GameLanguage";
const char* const ExtraHaksKey = "ExtraHaks";

namespace {

void Store(TIniFile& ini, const char* key, const std::string& value) {
    if (value.empty() && !ini.HasName(key)) return;
    ini.SetValue(key, value);
}

// Run-length coded true-colour TGA (type 10, 24 or 32 bits), which Qt's reader lacks; null
// when the bytes are anything else or run short.
QImage DecodeRunLengthTga(const QByteArray& b) {
    if (b.size() < 18 || static_cast<uchar>(b[2]) != 10) return QImage();
    const int width = static_cast<uchar>(b[12]) | static_cast<uchar>(b[13]) << 8;
    const int height = static_cast<uchar>(b[14]) | static_cast<uchar>(b[15]) << 8;
    const int bytes = static_cast<uchar>(b[16]) / 8;
    const bool topDown = (static_cast<uchar>(b[17]) & 0x20) != 0;
    if ((bytes != 3 && bytes != 4) || width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return QImage();
    QImage out(width, height, bytes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    qsizetype at = 18 + static_cast<uchar>(b[0]);
    const qsizetype total = qsizetype(width) * height;
    auto pixel = [&](qsizetype p) {
        const uchar* c = reinterpret_cast<const uchar*>(b.constData()) + p;
        return qRgba(c[2], c[1], c[0], bytes == 4 ? c[3] : 255);
    };
    for (qsizetype n = 0; n < total;) {
        if (at >= b.size()) return QImage();
        const uchar head = static_cast<uchar>(b[at++]);
        const qsizetype count = (head & 0x7F) + 1;
        const bool run = (head & 0x80) != 0;
        if (at + (run ? 1 : count) * bytes > b.size() || n + count > total) return QImage();
        for (qsizetype k = 0; k < count; ++k, ++n) {
            const int x = static_cast<int>(n % width);
            const int y = static_cast<int>(n / width);
            out.setPixel(x, topDown ? y : height - 1 - y, pixel(at + (run ? 0 : k * bytes)));
        }
        at += (run ? 1 : count) * bytes;
    }
    return out;
}

// A TGA picture: Qt's reader takes only files that end in the TGA 2.0 footer, which the
// game's own pictures lack, so the footer is added first.
QImage DecodeTga(const std::vector<std::uint8_t>& bytes) {
    static const QByteArray footer =
        QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 17) + QByteArray(1, '\0');
    QByteArray data(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
    if (!data.endsWith(footer)) data += footer;
    QImage picture = QImage::fromData(data, "TGA");
    return picture.isNull() ? DecodeRunLengthTga(data) : picture;
}

} // namespace

std::vector<std::string> HakNamesOf(const std::string& text) {
    std::vector<std::string> out;
    std::string name;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ';' || text[i] == ',') {
            name = Trim(name);
            // A name with its extension is the same hak.
            if (name.size() > 4 && LowerCase(name.substr(name.size() - 4)) == ".hak")
                name.resize(name.size() - 4);
            if (!name.empty()) out.push_back(name);
            name.clear();
        } else {
            name.push_back(text[i]);
        }
    }
    return out;
}

std::string HakNamesText(const std::vector<std::string>& haks) {
    std::string s;
    for (const std::string& h : haks)
        s += (s.empty() ? "" : ";") + h;
    return s;
}

TInstallSettings InstallSettingsOf(const TIniFile& ini) {
    TInstallSettings s;
    s.Root = Trim(ini.Value(GameFolderKey));
    s.User = Trim(ini.Value(UserFolderKey));
    s.Language = Trim(ini.Value(GameLanguageKey));
    s.Haks = HakNamesOf(ini.Value(ExtraHaksKey));
    return s;
}

void StoreInstallSettings(TIniFile& ini, const TInstallSettings& settings) {
    Store(ini, GameFolderKey, settings.Root);
    Store(ini, UserFolderKey, settings.User);
    Store(ini, GameLanguageKey, settings.Language);
    Store(ini, ExtraHaksKey, HakNamesText(settings.Haks));
}

bool StartGameInstall(const TInstallSettings& settings) {
    SetCurrentInstall(nullptr);
    SetInstalledListsText({});
    const TGameFolders folders = FindGameFolders(settings);
    if (folders.Root.empty()) return false; // no install: the shipped lists and pictures
    auto install = std::make_unique<TGameInstall>();
    if (!install->Open(folders)) return false;
    install->SetHaks(settings.Haks);
    SetCurrentInstall(std::move(install));
    UseInstallLists();
    return true;
}

bool UseDocumentContent(const std::string& fileName, const TInstallSettings& settings) {
    TGameInstall* install = CurrentInstall();
    if (!install) return false;
    std::vector<std::string> haks;
    std::string tlk;
    if (!ModuleContentOfPackage(fileName, haks, tlk)) {
        haks = settings.Haks; // a loose character: the haks chosen in Options
        tlk.clear();
    }
    // The names change with the haks and with the module's own talk table.
    if (haks == install->Haks() && tlk == install->CustomTalkTableName()) return false;
    install->SetCustomTalkTable(tlk);
    install->SetHaks(haks);
    UseInstallLists();
    return true;
}

QString InstallDescription() {
    const TGameInstall* install = CurrentInstall();
    if (!install) return QString();
    // Allow the long folder names to break after each "/".
    QString line = QString::fromLocal8Bit(install->Describe());
    line.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return line;
}

QImage GamePortrait(const QString& name) {
    TGameInstall* install = CurrentInstall();
    if (!install || name.isEmpty()) return QImage();
    const std::string base = name.toLower().toStdString();
    std::vector<std::uint8_t> bytes;
    std::string error;
    const std::uint16_t tga = static_cast<std::uint16_t>(ExtToResType("TGA"));
    // Portrait names leave the size letter to the game; some tables name the picture whole.
    for (const std::string& candidate : {base + "m", base}) {
        if (candidate.size() > 16 || !install->Read(candidate, tga, bytes, error)) continue;
        QImage picture = DecodeTga(bytes);
        if (picture.isNull()) continue;
        // The game pads its portraits to a power of two below the picture (64 x 128 for the
        // 64 x 100 size): keep the picture alone.
        const int height = (picture.width() * 100 + 32) / 64;
        if (picture.height() > height) picture = picture.copy(0, 0, picture.width(), height);
        return picture;
    }
    return QImage();
}

} // namespace vesk
