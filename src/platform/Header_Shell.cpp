#include "platform/Header_Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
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
