// The application object of both programs, with the general error handler: an exception that
// escapes the handling of any event (a click, a key, a timer, a slot) is caught where Qt hands
// the event out, its text is shown in a message box, and the program runs on.
#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace vesk {

class TVeskApplication : public QApplication {
    Q_OBJECT
public:
    /// Shows the text of a caught exception; the default is an error message box.
    using TErrorReporter = std::function<void(const QString& text)>;

    /// Builds the application from the command line, as QApplication does.
    TVeskApplication(int& argc, char** argv);
    ~TVeskApplication() override;

    /// Hands each event to its receiver; exceptions end at the reporter, not the program.
    bool notify(QObject* receiver, QEvent* event) override;

    /// Replaces the reporter (tests record the texts); an empty one restores the message box.
    void SetErrorReporter(TErrorReporter reporter);
    /// Reports one exception text as the general error handler does.
    void ReportError(const QString& text);

private:
    TErrorReporter FReporter;
    int FReporting = 0;
};

/// The program's application object; null when it is not a TVeskApplication.
TVeskApplication* VeskApp();

} // namespace vesk
