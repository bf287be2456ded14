/*
 * Builds the SQL texts the preset browser starts from: a table count, the statements that create
 * the schema, and the shared head of the preset query. The strings are std::string objects
 * assembled when the program starts, so they must not be read from another source file's static
 * initialiser, which may run earlier. Within this file they are initialised from top to bottom,
 * and kPresetInfoSelectHead relies on that because it copies kPresetInfoJoins.
 */
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"

namespace Velquin::JuceVelquinLib {

// Gives 0 for a database file without a schema. The indexes SQLite makes for the UNIQUE
// constraints have type 'index' and are not counted, so the statements below, run on an empty
// file, bring the count to 17.
const std::string kCountTablesQuery = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'";

// IF NOT EXISTS makes a repeated run harmless, but it also means that a table which already exists
// keeps its old columns: a column added here does not reach existing databases. An INTEGER primary
// key is SQLite's row id, so an insert that leaves out key_id gets a number by itself.
// Preset_Playlists refers to Playlists before that table is created, which SQLite accepts because
// it looks up the parent table when rows are changed, not at creation. Packs is unique by name and
// factory together, so one name can stand once with factory 0 and once with 1.
const std::array<std::pair<std::string, std::string>, 17> kCreateTableStatements = {{
    {"Status", "CREATE TABLE IF NOT EXISTS `Status` (`name` TEXT NOT NULL, `value` TEXT NOT NULL, `timestamp` TEXT "
               "NOT NULL, PRIMARY KEY(name)); "},
    {"Characteristics", "CREATE TABLE IF NOT EXISTS `Characteristics` (`key_id` INTEGER, `name` TEXT UNIQUE NOT "
                        "NULL, PRIMARY KEY(key_id));"},
    {"Instruments", "CREATE TABLE IF NOT EXISTS `Instruments` (`key_id` INTEGER, `name` TEXT NOT NULL, `version` "
                    "TEXT NOT NULL, `category_id` INTEGER, PRIMARY KEY(key_id));"},
    {"Packs", "CREATE TABLE IF NOT EXISTS `Packs` ( `key_id` INTEGER, `name` TEXT NOT NULL, `factory` INTEGER "
              "DEFAULT 0, PRIMARY KEY(key_id),CONSTRAINT uc_Pack UNIQUE (name,factory));"},
    {"Preset_Characteristics",
     "CREATE TABLE IF NOT EXISTS `Preset_Characteristics` ( `key_id` INTEGER NOT NULL, `preset_key` INTEGER, "
     "`characteristic_key` INTEGER, PRIMARY KEY(key_id), FOREIGN KEY(`preset_key`) REFERENCES Preset_Id(key_id), "
     "FOREIGN KEY(`characteristic_key`) REFERENCES Characteristics(key_id), CONSTRAINT uc_Preset_Char UNIQUE "
     "(preset_key,characteristic_key)); "},
    {"Preset_Id",
     "CREATE TABLE IF NOT EXISTS `Preset_Id` ( `key_id` INTEGER, `name`\tTEXT NOT NULL, `type`\tINTEGER NOT NULL, "
     "`instrument_key` INTEGER NOT NULL, `sound_designer` INTEGER NOT NULL, `rating` REAL NOT NULL DEFAULT 0.0, "
     "`pack`\tINTEGER NOT NULL, `comment` TEXT NOT NULL DEFAULT '', `file_path` TEXT UNIQUE NOT NULL, "
     "`time_last_save` TEXT NOT NULL, `favorite`\tINTEGER DEFAULT 0, `instrument_variation_key_id`\tINTEGER "
     "DEFAULT " + std::to_string(1) + ", `featured_idx` INTEGER DEFAULT " + std::to_string(10000) +
         ", `mode`\tINTEGER DEFAULT 0, `instrument_key_part1` INTEGER DEFAULT 0, `instrument_key_part2` INTEGER "
         "DEFAULT 0, `instrument_variation_part1_key_id`\tINTEGER DEFAULT " + std::to_string(1) +
         ", `instrument_variation_part2_key_id`\tINTEGER DEFAULT " + std::to_string(1) +
         ", `hide_in_browser` INTEGER DEFAULT 0, `sample_duration` INTEGER DEFAULT 0, PRIMARY KEY(key_id), FOREIGN "
         "KEY(`instrument_key`) REFERENCES Instruments ( key_id ) ); "},
    {"Preset_Recommendation_Names", "CREATE TABLE IF NOT EXISTS `Preset_Recommendation_Names` ( `key_id` INTEGER, "
                                    "`file_path` TEXT UNIQUE NOT NULL, PRIMARY KEY(key_id)); "},
    {"Preset_Recommendation_Coords",
     "CREATE TABLE IF NOT EXISTS `Preset_Recommendation_Coords` ( `key_id` INTEGER, `note_value` INTEGER, "
     "`coordinates` BLOB, `preset_id` INTEGER, `version` INTEGER DEFAULT 1, PRIMARY KEY(key_id), FOREIGN "
     "KEY(`preset_id`) REFERENCES Preset_Recommendation_Names ( key_id ) ); "},
    {"Sound_Designers", "CREATE TABLE IF NOT EXISTS `Sound_Designers` ( `key_id` INTEGER, `name` TEXT UNIQUE NOT "
                        "NULL, PRIMARY KEY(key_id)); "},
    {"Types",
     "CREATE TABLE IF NOT EXISTS `Types` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, PRIMARY KEY(key_id)); "},
    {"Variations", "CREATE TABLE IF NOT EXISTS `Variations` (`key_id` INTEGER, `name` TEXT NOT NULL, "
                   "`variation_idx` INTEGER DEFAULT 0, `instrument_id` INTEGER DEFAULT 0, PRIMARY KEY(key_id), "
                   "CONSTRAINT uc_Variation UNIQUE (variation_idx,name,instrument_id)); "},
    {"Preset_Playlists",
     "CREATE TABLE IF NOT EXISTS `Preset_Playlists` ( `key_id` INTEGER NOT NULL, `preset_key` INTEGER DEFAULT -1, "
     "`playlist_key` INTEGER, `idx` INTEGER DEFAULT 0, PRIMARY KEY(key_id), FOREIGN KEY(`preset_key`) REFERENCES "
     "Preset_Id(key_id), FOREIGN KEY(`playlist_key`) REFERENCES Playlists(key_id) ); "},
    {"Playlists", "CREATE TABLE IF NOT EXISTS `Playlists` (`key_id` INTEGER, `name` TEXT NOT NULL DEFAULT '', `idx` "
                  "INTEGER DEFAULT 0, `instrument_id` INTEGER DEFAULT 0, `factory` INTEGER DEFAULT 0,  PRIMARY "
                  "KEY(key_id));"},
    {"Preset_Metadata",
     "CREATE TABLE IF NOT EXISTS `Preset_Metadata`(`key_id` INTEGER NOT NULL, `preset_key` INTEGER NOT NULL, `name` "
     " TEXT NOT NULL,`value`  TEXT NOT NULL,PRIMARY KEY(`key_id`), FOREIGN KEY(`preset_key`) REFERENCES "
     "Preset_Id(key_id), CONSTRAINT uc_Metadata UNIQUE (preset_key,name)); "},
    {"Tags", "CREATE TABLE IF NOT EXISTS `Tags` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, PRIMARY KEY(key_id))"},
    {"Preset_Tags",
     "CREATE TABLE IF NOT EXISTS `Preset_Tags` ( `key_id` INTEGER NOT NULL, `preset_key` INTEGER, `tag_key` "
     "INTEGER, PRIMARY KEY(key_id), FOREIGN KEY(`preset_key`) REFERENCES Preset_Id(key_id), FOREIGN KEY(`tag_key`) "
     "REFERENCES Tags(key_id), CONSTRAINT uc_Preset_tags UNIQUE (preset_key,tag_key))"},
    {"Featured",
     "CREATE TABLE IF NOT EXISTS `Featured` (`key_id` INTEGER NOT NULL, `featured_idx` INTEGER NOT NULL, "
     "`instrument_key` INTEGER NOT NULL, `preset_key` INTEGER NOT NULL, PRIMARY KEY(key_id), FOREIGN "
     "KEY(`instrument_key`) REFERENCES Instruments(key_id), FOREIGN KEY(`preset_key`) REFERENCES Preset_Id(key_id) "
     "CONSTRAINT uc_Featured UNIQUE(preset_key, instrument_key, featured_idx)); "},
}};


// The inner joins drop a preset from the result when its instrument, type, sound designer or pack
// has no row, so those rows must exist before the preset can be listed. The text expects Preset_Id
// under the alias pi.
const std::string kPresetInfoJoins =
    "INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Types t ON t.key_id = pi.type INNER JOIN "
    "Sound_Designers sd ON sd.key_id = pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack ";

// Yields fourteen columns. Code that reads them by position depends on this order, so a new column
// belongs at the end, after pi.hide_in_browser. The joins end with a space, and a WHERE clause can
// follow directly. Conditions added to it use the aliases pi, i, t, sd and p.
const std::string kPresetInfoSelectHead =
    "SELECT pi.key_id, pi.name AS presetName, i.key_id AS instruID, i.version AS instruVers, sd.name AS sdName, "
    "t.name AS typeName, p.name AS pkName, pi.favorite AS pFav, p.factory as pkFactory, pi.comment, pi.mode, "
    "pi.time_last_save, pi.instrument_variation_key_id, pi.hide_in_browser  FROM Preset_Id pi " +
    kPresetInfoJoins;

} // namespace Velquin::JuceVelquinLib
