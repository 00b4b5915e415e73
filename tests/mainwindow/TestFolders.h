// Temporary program folders for the main window's tests: skins, lookup lists and settings
// files made in code or copied from the project's data, so each test runs on a folder of its
// own.
#pragma once

#include "ui/main/Header_Skin.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace vesk::test {

/// Runs Action on the next modal window once it is up (for exec() calls inside a command).
inline void OnNextModal(std::function<void(QWidget*)> action) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, poll] {
        if (QWidget* modal = QApplication::activeModalWidget())
            action(modal);
        else
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

/// The size a skin picture is drawn at.
inline QSize SkinPictureSize(const std::string& name) {
    if (name == "form" || name.rfind("form_", 0) == 0) return {510, 370};
    if (name == "frame" || name.rfind("frame_", 0) == 0) return {350, 320};
    if (name == "btn_menu") return {40, 10};
    if (name == "btn_min" || name == "btn_done") return {11, 10};
    if (name == "btn_pbrowse") return {33, 21};
    if (name.rfind("align_", 0) == 0) return {80, 16};
    return {130, 40}; // page buttons
}

/// A colour of its own for every picture name, so a test can tell pictures apart.
inline QColor SkinPictureColour(const std::string& name, int salt = 0) {
    const uint h = qHash(QString::fromStdString(name)) + static_cast<uint>(salt) * 977u;
    return QColor::fromRgb(static_cast<int>(h & 0xC0) + 32, static_cast<int>((h >> 8) & 0xC0) + 32,
                           static_cast<int>((h >> 16) & 0xC0) + 32);
}

/// Writes one picture of the skin folder; Ext is ".jpg" or ".bmp".
inline bool WriteSkinPicture(const QString& skinFolder, const std::string& name,
                             const QColor& colour, const char* ext = ".bmp") {
    QImage picture(SkinPictureSize(name), QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(skinFolder + QString::fromStdString(name) + QLatin1String(ext));
}

/// Makes Skins/<Name>/ below Root with every required picture and, when wanted, every optional
/// one; bitmaps keep their colours exactly.
inline QString MakeSkin(const QString& root, const QString& name, bool optional = true,
                        int salt = 0) {
    const QString folder = root + QStringLiteral("/Skins/") + name + u'/';
    QDir().mkpath(folder);
    for (const std::string& picture : RequiredSkinImageNames())
        WriteSkinPicture(folder, picture, SkinPictureColour(picture, salt));
    if (optional)
        for (const std::string& picture : OptionalSkinImageNames())
            WriteSkinPicture(folder, picture, SkinPictureColour(picture, salt));
    return folder;
}

/// Copies a folder tree.
inline bool CopyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(path, target))
            return false;
    }
    return true;
}

/// Writes bytes as a file.
inline bool WriteFile(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

/// Reads a whole file; empty when it is missing.
inline QByteArray ReadFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// A program folder: the project's skins and lookup lists when they are there, else a
/// "Default" skin drawn here (and no lists). Path() ends in "/".
class TProgramFolder {
public:
    TProgramFolder() {
        // Settings the program keeps for its user go below this folder too, never into the
        // home of whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Dir.path() + QStringLiteral("/config")));
        const QString data = QStringLiteral(VESK_DATA_DIR);
        if (QFileInfo(data + QStringLiteral("/Skins/Default")).isDir())
            CopyTree(data + QStringLiteral("/Skins"), Dir.path() + QStringLiteral("/Skins"));
        else
            MakeSkin(Dir.path(), QStringLiteral("Default"));
        const QString lists = data + QStringLiteral("/Lists.vesk.xml");
        if (QFileInfo(lists).isFile())
            QFile::copy(lists, Dir.path() + QStringLiteral("/Lists.vesk.xml"));
    }
    QString Path() const { return Dir.path() + u'/'; }
    /// The user's settings folder of this run ($XDG_CONFIG_HOME/Vesk/).
    QString UserSettings() const { return Dir.path() + QStringLiteral("/config/Vesk/"); }
    /// Where the settings file Name is: beside the program when it is there, else the user's.
    QString SettingsFile(const QString& name) const {
        return QFileInfo::exists(Path() + name) ? Path() + name : UserSettings() + name;
    }
    QString Skin(const QString& name) const {
        return Path() + QStringLiteral("Skins/") + name + u'/';
    }

private:
    QTemporaryDir Dir;
};

} // namespace vesk::test
