// TfmWayboard: the task pad's one window. A narrow tool window with the current skin's picture
// behind an embedded browser that shows the HTML task pages of the pages folder. Every local
// page that finishes loading (the home page, and every page reached by a link) is expanded:
// its "wayboard:" tags are filled from Wayboard.ini, every other tag is sent to the main
// program over the message bus, which answers with the tag's value from the loaded character.
// An "itp" block goes out whole (opening tag, value, closing tag) so that the main program can
// perform its write. A page from the web is shown but never expanded, and the pages' own
// scripts do not run, so only the tags written in a task page reach the main program. A local
// page outside the task folders is shown as it is, like a page from the web, and a start marker
// without an end is shown as text from there on.
//
// Start-up fails, with a message, without a live main program on the command line, without
// Wayboard.ini or without the home page; closing says goodbye to the main program and writes
// "Wayboard Startup" back.
#pragma once

#include "platform/Class_IniFile.h"
#include "platform/Header_IPC.h"
#include "platform/Header_SettingsPlace.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QWebEngineView;

namespace vesk {

/// Shown when the command line names no live main program.
inline constexpr const char* LaunchFailedMessage = "The Wayboard failed to launch.";
/// Follows it: how the task pad is started.
inline constexpr const char* StartedByVeskMessage =
    "The Wayboard is started by Vesk, and works with the character Vesk has open. Start Vesk, "
    "then choose Tools, Wayboard in its menu (or press Ctrl+T in its window).";
/// The command-line word that gives the main window's place: "--beside=X,Y,WIDTH,HEIGHT".
inline constexpr const char* BesideOption = "--beside=";
/// Shown when Wayboard.ini is missing.
inline constexpr const char* NoSettingsMessage = "Wayboard.ini could not be opened.";
/// The value of a tag the main program did not answer in time.
inline constexpr const char* TimedOutComment = "<!-- Timed-out rendering -->";
/// The message when the home page is missing, before the page's full name.
inline constexpr const char* NoHomepageMessage = "Unable to load homepage for Wayboard:\r\r";

/// Where the task pad's window of Size goes beside the main window Main, on a screen whose
/// free area is Available: to its right, else to its left, else over its right edge, always
/// inside the free area, top edges level.
QPoint PlaceBeside(const QRect& main, const QSize& size, const QRect& available);
/// The rectangle of a BesideOption word; an empty one when the word is not one.
QRect BesideRect(const QString& word);

/// The markup of the loading label (<c:Colour>, <B>, <I>, <U>) as Qt rich text.
QString MarkupToRichText(const QString& markup);

class TfmWayboard : public QWidget {
    Q_OBJECT
public:
    /// Arguments: the command-line words after the program name; ProgramFolder ends in "/".
    TfmWayboard(const QStringList& arguments, const QString& programFolder,
                QWidget* parent = nullptr);
    ~TfmWayboard() override;
    TfmWayboard(const TfmWayboard&) = delete;
    TfmWayboard& operator=(const TfmWayboard&) = delete;

    /// Start-up in its order; false when the program must end (the message was shown).
    bool FormCreate();
    /// Caption, banner, check box and loading text from the settings.
    void ApplySettings();
    /// Navigates to the home page; false (with the message) when it is missing.
    bool LoadHomepage();
    /// Text with every tag replaced by its value; values are not scanned again.
    QString ExpandTags(const QString& text);
    /// The value of a "wayboard:" tag from the settings; empty for unknown names.
    QString WayboardTag(const QString& name) const;
    /// The folders whose pages are expanded: the pages folder of Wayboard.ini and the user's
    /// own (the data folder's "Vesk/Tasks").
    QStringList TaskFolders() const;
    /// Whether File lies in one of them (links resolved).
    bool IsTaskPage(const QString& file) const;

    // ---- state ----
    /// The command-line words, without the options (BesideOption).
    QStringList Arguments;
    /// The main window's place from the command line; empty when not given.
    QRect MainPlace;
    TIniFile Settings;
    /// Where Settings was read from and is written back.
    TSettingsPlace SettingsPlace;
    TWindowHandle MainWindow = 0;
    QString ProgramFolder;
    QString PagesFolder;
    bool Answered = false;
    QByteArray Answer;
    unsigned IpcMessage = 0;
    /// The secret the main program gave at the start (main reads it from standard input);
    /// every message both ways carries it.
    QByteArray Secret;
    std::unique_ptr<TIpcEndpoint> Ipc;
    /// Shows a message box (tests replace it); "\r" is a line break.
    std::function<void(const QString&)> ShowMessageHook;

    // ---- controls ----
    QLabel* lbTasks;
    QFrame* bvTop;
    QLabel* imgSkin;
    QWidget* jpWeb;
    QWebEngineView* webTasks;
    QWidget* jpLoad;
    QLabel* jhtlbLoad;
    QLabel* lbStartup;
    QFrame* bvStartup;
    QCheckBox* ckShowStartup;

signals:
    /// A page finished loading and, when it is a local page, was expanded.
    void PageShown(const QUrl& url, bool expanded);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void LoadSkinPicture(const QString& skinName);
    /// Beside the main window on its screen; without its place, centred on the screen.
    void PlaceWindow();
    void webTasksDocumentComplete(bool ok);
    /// Sends one request to the main program and waits for its answer.
    QString RequestValue(const QString& request);
    void OnMessage(quintptr code, quintptr lParam);
    void OnCopyData(TWindowHandle sender, quint32 dataWord, const QByteArray& text);
    QString SettingText(const char* name) const;

    bool FStarted = false;
    bool FClosed = false;
};

} // namespace vesk
