#include "platform/Header_Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vesk {

namespace {

QString& FolderOverride() {
    static QString folder;
    return folder;
}

QString WithSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

} // namespace

QString ProgramFolder() {
    if (!FolderOverride().isEmpty()) return FolderOverride();
    return WithSlash(QCoreApplication::applicationDirPath());
}

void SetProgramFolderOverride(const QString& folder) {
    FolderOverride() = folder.isEmpty() ? QString() : WithSlash(folder);
}

QString StateFolder() {
    // The base directory specification: a relative XDG_STATE_HOME is to be ignored.
    const QString state = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    const QString base = !state.isEmpty() && QDir::isAbsolutePath(state)
                             ? state
                             : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base) + QStringLiteral("/Vesk");
}

QString StateFile(const QString& fileName) {
    if (fileName.isEmpty() || QDir::isAbsolutePath(fileName)) return fileName;
    const QString folder = StateFolder();
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder + u'/' + fileName;
}

QUrl LocalFileAddress(const QString& fileName) {
    // fromLocalFile escapes what a plain "file://" + name would leave to be misread ("#", "%").
    return QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath());
}

QUrl ManualAddress() {
    return LocalFileAddress(ProgramFolder() + QStringLiteral("Help/Manual.html"));
}

bool OpenLocalFile(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) return false;
    return QDesktopServices::openUrl(LocalFileAddress(fileName));
}

bool OpenAddress(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() ||
        (scheme != QLatin1String("file") && scheme != QLatin1String("http") &&
         scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return false;
    return QDesktopServices::openUrl(address);
}

} // namespace vesk
