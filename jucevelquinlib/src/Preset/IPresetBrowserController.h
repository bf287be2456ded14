#pragma once
// What the preset code needs of the preset browser's controller and of the playlists it owns: look-ups
// of preset files, packs and names in the preset database, the database rows of saved presets, the
// refresh of the browser's lists, and the playlist entry that is selected.
// The preset manager owns the browser controller once the plug-in controller has created it.
// Thread: message.
#include "jucevelquinlib/src/Preset/IPlaylistController.h"

#include <cstdint>
#include <string>

namespace Velquin::JuceVelquinLib {

class IPresetManager;
class PresetData;
class PresetDataId;

class IPresetBrowserController
{
public:
    virtual ~IPresetBrowserController() = default;

    // The full path of the preset database, which lies in the presets root.
    virtual std::string GetDatabasePath() = 0;
    // The visible preset file with the identity's name, product and pack (and factory flag when asked);
    // empty when none, or for a playlist preset.
    virtual std::string FindPresetPath(const PresetDataId& id, bool sameFactoryFlag) = 0;
    virtual bool PresetNameExists(const std::string& name) = 0;
    virtual bool PackNameExists(const std::string& pack) = 0;
    // fileTime 0 reads the time from the file. Answers the row's key, -1 when it could not be written.
    virtual std::int32_t AddOrUpdatePreset(const PresetDataId& id, const std::string& filePath, std::uint64_t fileTime,
                                           bool ownTransaction) = 0;
    virtual void UpdateSmartFilledControllers(bool refilter) = 0;
    virtual void UpdatePresetList(bool requery, bool reselect) = 0;
    virtual std::string GetHardwareDisplayText() = 0;
    // After a whole preset was loaded; before a slot's preset is saved.
    virtual void OnPresetApplied(const PresetData& preset) = 0;
    virtual void OnPresetStored(PresetData& preset) = 0;
    // Throws CException "The playlist controller is notinitialized yet." while there is none.
    virtual IPlaylistController& GetPlaylistController() = 0;
    // Called once each, in this order, by the preset manager that takes the controller over.
    virtual void CreatePlaylistController(IPresetManager& host) = 0;
    virtual void StartDatabaseUpdate(bool asynchronous) = 0;
};

} // namespace Velquin::JuceVelquinLib
