// A drag and drop of files onto a widget, as a file manager sends it, for the window tests.
// Header only: the structure tests and the benchmarks that share this library have no Qt.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPoint>
#include <QStringList>
#include <QUrl>
#include <QWidget>

namespace vesk::test {

/// Which of the two steps the widget took: the drag entering it and the drop.
struct TDropAnswer {
    bool Entered = false;
    bool Dropped = false;
};

/// Drags Files onto Target (their URLs, and their names as text, which a text box would
/// paste) and drops them there when the widget took the drag, as Qt does. Both events start
/// ignored, so an answer is what the widget said.
inline TDropAnswer DropFiles(QWidget* target, const QStringList& files) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    mime.setText(files.join(QLatin1Char('\n')));
    const QPoint at(5, 5);
    TDropAnswer answer;
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    answer.Entered = enter.isAccepted();
    if (!answer.Entered) return answer;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    answer.Dropped = drop.isAccepted();
    return answer;
}

/// DropFiles of one file.
inline TDropAnswer DropFile(QWidget* target, const QString& file) {
    return DropFiles(target, {file});
}

} // namespace vesk::test
