#pragma once
// The data side of the preset info viewer: the selected presets' fields merged into one edit record, the
// key of a preset an edit describes, the selection's characteristics and tags, and their edits applied to
// every selected preset. Every value reaches SQL bound.
// Thread: message.
#include "jucevelquinlib/src/PresetBrowser/PresetBrowserController.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetManager;

class PresetInfoModel
{
public:
    PresetInfoModel(PresetBrowserController& browser, IPresetManager* presetManager)
        : mBrowser(browser)
        , mPresetManager(presetManager)
    {
    }

    // rows: indexes into the browser's result rows; those outside are skipped.
    void LoadSelection(const std::vector<std::int32_t>& rows);
    // Takes the record and appends the key of the preset it describes (empty when none matches).
    bool SetEditInfo(const PresetEditInfo& info);
    // index: one preset of the selection; outside the keys, the whole selection.
    void GetCharacteristicNames(std::vector<std::string>& names, std::int32_t index);
    void GetTagNames(std::vector<std::string>& names, std::int32_t index);
    // edits: (name, on); a name turned off leaves every selected preset, one turned on joins every one,
    // names without an edit stay as each preset has them.
    using NameEdits = std::vector<std::pair<std::string, bool>>;
    bool ApplyCharacteristics(const std::vector<std::string>& names, const NameEdits& edits);
    bool ApplyTags(const std::vector<std::string>& names, const NameEdits& edits);
    // Adds the name typed into the selector as a pack (a user pack, or a factory one in sound-design
    // mode; a pack of that name of either kind blocks it) or a type, and refills the selector. table:
    // "Packs" or "Types"; nothing for another table, an unedited selector or an empty text.
    void AddPackOrType(BrowserCombobox& selector, const std::string& table);
    std::string GetPackKeyId(const std::string& name, bool factory);
    std::string GetTypeKeyId(const std::string& name);
    // The characteristic name -> key map that the viewer fills.
    void LoadCharacteristicKeys();

    PresetEditInfo& GetEditInfo() { return mEditInfo; }
    IPresetManager* GetPresetManager() { return mPresetManager; }
    const std::map<std::string, std::string>& GetCharacteristicKeys() const { return mCharacteristicKeys; }

private:
    void GetLinkedNames(std::vector<std::string>& names, std::int32_t index, bool tags);
    void ApplyNames(const std::vector<std::string>& names, const NameEdits& edits, bool tags);
    Database& Db() { return mBrowser.GetModel().GetDatabase(); }

    PresetBrowserController& mBrowser;
    IPresetManager* mPresetManager;
    PresetEditInfo mEditInfo;
    std::map<std::string, std::string> mCharacteristicKeys;
};

} // namespace Velquin::JuceVelquinLib
