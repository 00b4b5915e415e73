/*
 * Builds the paths of the program's own files, hands files and addresses to the desktop, and turns
 * a dropped file into a call of the window's open function. ProgramFolder is the base for the
 * manual's address, and its override is state shared by the whole process. Without an override the
 * Qt application object must exist first, since the folder comes from it. State files are based on
 * BaseFolder instead and ignore the override.
 */
#include "platform/Header_Shell.h"

#include "platform/Header_FileNames.h"
#include "platform/Header_SettingsPlace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeData>
#include <QWidget>

namespace vesk {

namespace {

QString& FolderOverride() {
    // Built on the first call, so it can be used from other static initialisers whatever their
    // order.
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
    return BaseFolder("XDG_STATE_HOME", QStringLiteral("/.local/state")) + QStringLiteral("/Vesk");
}

QString StateFile(const QString& fileName) {
    if (fileName.isEmpty() || QDir::isAbsolutePath(fileName)) return fileName;
    const QString folder = StateFolder();
    // Only a newly made folder is narrowed to its owner; an existing one is left as it is.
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
    // isFile also turns away folders, which the desktop would otherwise open in a file manager.
    if (!QFileInfo(fileName).isFile()) return false;
    return QDesktopServices::openUrl(LocalFileAddress(fileName));
}

bool OpenAddress(const QUrl& address) {
    // An address without a scheme has an empty one here, matches none of the four and is refused.
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() ||
        (scheme != QLatin1String("file") && scheme != QLatin1String("http") &&
         scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
        return false;
    return QDesktopServices::openUrl(address);
}

namespace {

/// The one local file a drag carries; empty for anything else.
QString DraggedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().first();
    if (!url.isLocalFile()) return {};
    // The path's percent-encoded bytes are the file's name, also where they are not UTF-8
    // (toLocalFile would turn those into replacement characters).
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return url.toLocalFile();
    return PathText(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

} // namespace

// Returns true when the event was used, so the caller can pass the others on. The queued call
// holds copies of the file name and of the open function, because the event is gone by the time it
// runs; with window as its context, Qt drops the call if the window is destroyed first.
bool TakeFileDrop(QWidget* window, QEvent* event, const std::function<void(const QString&)>& open) {
    const QWidget* modal = QApplication::activeModalWidget();
    // While another window is modal, this one must not open a file behind it.
    if (modal && modal != window) return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DraggedFile(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = DraggedFile(drop->mimeData());
        if (file.isEmpty()) return false;
        drop->acceptProposedAction();
        // The drag ends first; the open may show dialogs of its own.
        QMetaObject::invokeMethod(
            window, [open, file] { open(file); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

} // namespace vesk
