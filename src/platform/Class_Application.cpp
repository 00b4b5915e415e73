#include "platform/Class_Application.h"

#include "platform/Header_CodePage.h"

#include <QMessageBox>

#include <exception>

namespace vesk {

TVeskApplication::TVeskApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TVeskApplication::~TVeskApplication() = default;

bool TVeskApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // Core texts are file bytes; a name in one of them is in the game's code page.
        ReportError(MessageText(e.what()));
    } catch (...) {
        ReportError(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

void TVeskApplication::SetErrorReporter(TErrorReporter reporter) {
    FReporter = std::move(reporter);
}

void TVeskApplication::ReportError(const QString& text) {
    if (FReporter) {
        FReporter(text);
        return;
    }
    // The message box runs its own event loop; an error raised inside it is reported on the
    // console rather than opening box after box.
    if (FReporting > 0) {
        qWarning("%s", qPrintable(text));
        return;
    }
    struct TDepth {
        int& Count;
        explicit TDepth(int& count) : Count(count) { ++Count; }
        ~TDepth() { --Count; }
    } depth(FReporting);
    QMessageBox::critical(activeWindow(), applicationDisplayName(), text);
}

TVeskApplication* VeskApp() {
    return qobject_cast<TVeskApplication*>(QCoreApplication::instance());
}

} // namespace vesk
