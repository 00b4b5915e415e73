// The program's side of the user's install: its settings in Vesk.ini, opening it at start-up,
// the haks and talk table of the opened document, the About box's line and the game's own
// portrait pictures. Without an install found nothing here changes what the program shows.
//
// Settings (written only once the user has set them in Options): "GameFolder", "UserFolder",
// "GameLanguage" and "ExtraHaks" (hak names separated by ";", used for loose characters).
// Changes made in Options take effect at the next start, as edits of the lists file do.
#pragma once

#include "resources/Class_GameInstall.h"

#include <QImage>
#include <QString>

namespace vesk {

class TIniFile;

/// Vesk.ini keys of the install settings.
extern const char* const GameFolderKey;
extern const char* const UserFolderKey;
extern const char* const GameLanguageKey;
extern const char* const ExtraHaksKey;

/// The install settings that Vesk.ini holds (empty fields when it holds none).
TInstallSettings InstallSettingsOf(const TIniFile& ini);
/// Writes the settings into Vesk.ini; keys it lacks are added only for non-empty values.
void StoreInstallSettings(TIniFile& ini, const TInstallSettings& settings);
/// Hak names from their Options text ("a; b,c"): trimmed, empty names dropped.
std::vector<std::string> HakNamesOf(const std::string& text);
/// The Options text of hak names.
std::string HakNamesText(const std::vector<std::string>& haks);

/// Opens the install the settings and the environment give, with the extra haks, makes it the
/// program's and puts its lookup lists in use. Answers whether an install is in use.
bool StartGameInstall(const TInstallSettings& settings);
/// After a document opened: the haks and talk table of its module or saved game, else the
/// extra haks. Answers whether the haks or the talk table changed (the lookup lists are then
/// made again).
bool UseDocumentContent(const std::string& fileName, const TInstallSettings& settings);

/// The About box's line naming the install in use; empty without one.
QString InstallDescription();
/// The game's own portrait picture of a portrait name at the page's size ("m", 64 x 100):
/// NAME + "m" as TGA through the resolution order; a null picture without an install or when
/// the game has none.
QImage GamePortrait(const QString& name);

} // namespace vesk
