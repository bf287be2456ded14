#pragma once
// The preset database's schema and the fixed pieces of the browser's statements. Every preset database
// of every product on the machine is this file: the statements are kept byte for byte.
// Thread: any (constants).
#include <array>
#include <string>

namespace Velquin::JuceVelquinLib {

inline constexpr int kDatabaseVersion = 29;
inline constexpr char kDatabaseFileName[] = "db.db3";

extern const std::string kCountTablesQuery;
// The seventeen tables, in creation order: (name, CREATE TABLE statement).
extern const std::array<std::pair<std::string, std::string>, 17> kCreateTableStatements;

extern const std::string kPresetInfoSelectHead; // up to and with " FROM Preset_Id pi " and its joins
extern const std::string kPresetInfoJoins;

inline constexpr char kStatusDBUpdate[] = "DBUpdate";
inline constexpr char kStatusUpdateCounter[] = "UpdateCounter";
// Raised by every edit of presets' names, comments or tags this program makes: part of the stamp that
// tells the search index, when it is opened, whether it is still current.
inline constexpr char kStatusTextEdits[] = "PresetTextEdits";

} // namespace Velquin::JuceVelquinLib
