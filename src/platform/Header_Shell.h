// The program folder and the user's own viewers.
//
// Every file the programs ship with or keep (lists, skins, portraits, help, settings) lies in
// the folder of the running executable. Files and addresses are handed to the desktop's own
// viewer and browser; nothing is ever run through a shell, so no file name or address can turn
// into a command.
#pragma once

#include <QString>
#include <QUrl>

namespace vesk {

/// The folder of the running executable, ending in "/"; the override when one is set.
QString ProgramFolder();
/// Makes ProgramFolder answer Folder (a "/" is added when missing); empty removes the override.
void SetProgramFolderOverride(const QString& folder);

/// The user's state folder for the program's own files (the load log):
/// $XDG_STATE_HOME/Vesk when that is an absolute path, else ~/.local/state/Vesk. Not made here.
QString StateFolder();
/// A file name as the program keeps it: a relative name inside StateFolder, made when missing
/// (private to the user); an absolute or empty name as it stands.
QString StateFile(const QString& fileName);

/// The file:// address of a local file; a relative name is taken from the current folder.
QUrl LocalFileAddress(const QString& fileName);
/// The manual's address: ProgramFolder() + "Help/Manual.html" as a file:// address.
QUrl ManualAddress();

/// Shows a local file (the load log) in the user's viewer; false when it does not exist or no
/// viewer took it.
bool OpenLocalFile(const QString& fileName);
/// Opens an address in the user's browser: file, http, https and mailto only; false for any
/// other scheme or when no browser took it.
bool OpenAddress(const QUrl& address);

} // namespace vesk
