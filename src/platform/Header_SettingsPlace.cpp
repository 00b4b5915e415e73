/*
 * Works out which settings files a run uses, reads them as one layered set and writes the result
 * back. SettingsPlaceOf turns a program folder and a file name into a TSettingsPlace, and
 * LoadSettings and SaveSettings then act on that same place. The portable wish is held in the
 * process environment, so SetPortableRequested has an effect only on places computed after it.
 */
#include "platform/Header_SettingsPlace.h"

#include "platform/Class_IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace vesk {

QString BaseFolder(const char* variable, const QString& fallback) {
    // Only an absolute value counts; a relative one falls back to the home folder's.
    const QString value = QFile::decodeName(qgetenv(variable));
    const QString base =
        !value.isEmpty() && QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
    return QDir::cleanPath(base);
}

QString UserSettingsFolder() {
    return BaseFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/Vesk/");
}

bool PortableRequested() {
    return qgetenv("VESK_PORTABLE") == "1";
}

void SetPortableRequested(bool portable) {
    if (portable)
        qputenv("VESK_PORTABLE", "1");
    else
        qunsetenv("VESK_PORTABLE");
}

bool CanWriteFileInPlace(const QString& file) {
    // The save replaces the file by a new one made beside it, so the folder must take it too.
    const QFileInfo info(file);
    return info.isFile() && info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

TSettingsPlace SettingsPlaceOf(const QString& programFolder, const QString& name,
                               const TCanWrite& canWrite) {
    // "/opt/vesk" and "Vesk.ini" give "/opt/vesk/Vesk.ini"; an empty folder leaves the bare name,
    // which is relative to the current folder.
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    TSettingsPlace place;
    place.Defaults = folder + name;
    // An explicit request decides before canWrite is asked, so a portable run holds even where the
    // file does not exist yet.
    place.Portable = PortableRequested() || canWrite(place.Defaults);
    place.User = place.Portable ? place.Defaults : UserSettingsFolder() + name;
    return place;
}

bool LoadSettings(TIniFile& settings, const TSettingsPlace& place) {
    settings.Clear();
    bool found = QFileInfo(place.Defaults).isFile() && settings.LoadFromFile(place.Defaults);
    // With equal paths the one file has been read already, so there is nothing to lay over it.
    if (place.User == place.Defaults || !QFileInfo(place.User).isFile()) return found;
    TIniFile user;
    if (!user.LoadFromFile(place.User)) return found;
    if (!found) {
        // Nothing shipped: the user's file is the whole of it, its comments included.
        settings.LoadFromBytes(user.ToBytes());
        return true;
    }
    for (const std::string& line : user.Lines()) {
        // The first "=" splits the line: "a=b=c" sets "a" to "b=c". Lines without one, such as
        // section heads, are passed over.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        settings.SetValue(std::string_view(line).substr(0, eq),
                          std::string_view(line).substr(eq + 1));
    }
    return true;
}

void SaveSettings(const TIniFile& settings, const TSettingsPlace& place) {
    const QString folder = QFileInfo(place.User).absolutePath();
    // The mode is set only on a folder made here; one that already exists keeps the permissions
    // its user gave it.
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    settings.SaveToFile(place.User);
}

} // namespace vesk
