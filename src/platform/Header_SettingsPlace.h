// Where the programs keep their settings files (Vesk.ini, Wayboard.ini).
//
// A system-wide install puts the program folder where its user cannot write, so the user's
// settings live in $XDG_CONFIG_HOME/Vesk/ (only an absolute XDG_CONFIG_HOME counts; otherwise
// ~/.config/Vesk/). The program folder's file, when it ships one, gives the defaults: it is read
// first and the user's own lines are laid over it. A portable install keeps everything beside
// the program as before: asked for with --portable (which both programs learn through
// VESK_PORTABLE=1 in the environment, so the task pad started by Vesk follows it), or found
// where the program folder's file exists and its user can write it and its folder.
#pragma once

#include <QString>

#include <functional>

namespace vesk {

class TIniFile;

/// The two files behind one setting file's name.
struct TSettingsPlace {
    /// The program folder's file: the defaults, or the settings themselves when portable.
    QString Defaults;
    /// The file read over the defaults and written back.
    QString User;
    /// True when both are the program folder's file.
    bool Portable = false;
};

/// A folder of the desktop's base folders: the environment variable's value when it is an
/// absolute path, else the home folder's Fallback ("/.config", "/.local/state"); cleaned, no
/// "/" at its end.
QString BaseFolder(const char* variable, const QString& fallback);

/// The user's settings folder, ending in "/": $XDG_CONFIG_HOME/Vesk/ when that is absolute,
/// else ~/.config/Vesk/. Not made here.
QString UserSettingsFolder();

/// True when the run was asked to keep its settings beside the program (VESK_PORTABLE=1).
bool PortableRequested();
/// Asks for (or drops) the portable run, for this process and the programs it starts.
void SetPortableRequested(bool portable);

/// Whether the user may write a file and replace it in its folder.
using TCanWrite = std::function<bool(const QString& file)>;
/// The answer of the file system for the running user.
bool CanWriteFileInPlace(const QString& file);

/// Where the settings file Name of the program in ProgramFolder lives for this run.
TSettingsPlace SettingsPlaceOf(const QString& programFolder, const QString& name,
                               const TCanWrite& canWrite = CanWriteFileInPlace);

/// Reads the defaults, then the user's name=value lines over them; false when neither exists.
bool LoadSettings(TIniFile& settings, const TSettingsPlace& place);
/// Writes the settings into the user's file, making its folder (private to the user) when
/// missing; raises EStreamError when it cannot be written.
void SaveSettings(const TIniFile& settings, const TSettingsPlace& place);

} // namespace vesk
