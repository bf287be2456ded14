#pragma once
// Doubles of the preset manager tests: parameters behind a small wrapper, the preset browser with its
// playlists, a manager that records the hooks it is asked for, and a listener that records what it
// hears.
#include "basictools/CException.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/PresetUndoableChange.h"
#include "jucevelquinlib/src/Preset/UndoSystem.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace VelquinTest {

using namespace Velquin::JuceVelquinLib;

// Parameters: name -> (part, slot, value); keys carry the slot prefix above slot 0.
class FakeParamWrapper : public IPresetParamWrapper
{
public:
    using IPresetParamWrapper::IPresetParamWrapper;

    // A parameter's id is its index in params, so the order in which a test lists them fixes the
    // ids it must use later.
    struct Param
    {
        std::string name;
        std::int32_t part;
        std::uint32_t slot;
        float value;
        bool refuses = false; // the parameter refuses every value
    };
    std::vector<Param> params;
    // Starts at "none", for which GetParameterIds returns nothing: a Select call other than
    // SelectNoParameters has to come first.
    std::string mode = "none";
    std::vector<std::uint32_t> askedSlots; // the slots GetParameterIds was asked for

    // "Res" in slot 1 is stored as "_Slot1_Res", while "Cutoff" in slot 0 keeps its bare name.
    std::string Key(const Param& p) const { return (p.slot ? "_Slot" + std::to_string(p.slot) + "_" : "") + p.name; }
    // Looks up by bare name and ignores the slot, so the first match wins when two slots share a
    // name. The -1 stands for an unknown name.
    float Value(const std::string& name) const
    {
        for (const Param& p : params)
            if (p.name == name)
                return p.value;
        return -1.0f;
    }

    void SelectNoParameters() override { mode = "none"; }
    void SelectParametersForFullLoad() override { mode = "state"; }
    void SelectParametersForLoad() override { mode = "load"; }
    void SelectParametersForSave() override { mode = "save"; }
    void SelectParametersForPartLoad() override { mode = "part"; }
    bool ApplyParameterValue(PresetData& preset, std::uint32_t id) override
    {
        Param& p = params[id];
        // A refusing parameter leaves its live value as it was and reports failure before the
        // preset is read.
        if (p.refuses)
            return false;
        // A key missing from the preset resets the parameter instead of keeping the old value, so
        // a test can tell a full load from one that skipped the parameter.
        const auto it = preset.mValues.find(Key(p));
        p.value = it != preset.mValues.end() ? it->second : 0.5f; // 0.5: the default
        return true;
    }
    void StoreParameterValue(PresetData& preset, std::uint32_t id) override
    {
        preset.mValues[Key(params[id])] = params[id].value;
    }
    std::string GetParameterLabel(std::uint32_t id) override { return "Label " + params[id].name; }
    std::string GetParameterName(std::uint32_t id) override { return params[id].name; }
    std::int32_t GetParameterPart(std::uint32_t id) override { return params[id].part; }
    std::vector<std::uint32_t> GetParameterIds(std::uint32_t slot) override
    {
        // Recorded before the mode check, so even an ask that yields no ids is seen.
        askedSlots.push_back(slot);
        std::vector<std::uint32_t> ids;
        if (mode == "none")
            return ids;
        // Slot 0 stands for every slot. With Cutoff in slot 0 and Res in slot 1, slot 0 gives {0,
        // 1}, slot 1 gives {1} and slot 2 gives an empty list.
        for (std::uint32_t i = 0; i < params.size(); ++i)
            if (slot == 0 || params[i].slot == slot)
                ids.push_back(i);
        return ids;
    }
};

class FakePlaylist : public IPlaylistController
{
public:
    std::vector<std::string> entryPaths;
    std::int32_t current = -1;
    std::vector<std::int32_t> selected;

    PlaylistEntry GetCurrentEntry() override
    {
        PlaylistEntry entry;
        // SelectEntry stores whatever index it gets, so the range is checked here. Outside it, as
        // with the initial -1, the caller receives a default entry.
        if (current >= 0 && static_cast<std::size_t>(current) < entryPaths.size())
        {
            entry.mNumber = current;
            entry.mFilePath = entryPaths[static_cast<std::size_t>(current)];
        }
        return entry;
    }
    // Returns the first entry with this path. An empty path matches nothing, even if an entry's
    // own path is empty.
    std::int32_t FindEntryByPath(const std::string& path) override
    {
        for (std::size_t i = 0; i < entryPaths.size(); ++i)
            if (!path.empty() && entryPaths[i] == path)
                return static_cast<std::int32_t>(i);
        return -1;
    }
    bool SelectEntry(std::int32_t index, bool, bool) override
    {
        selected.push_back(index);
        current = index;
        return true;
    }
};

// The database as a set of files by identity, names and packs.
class FakeBrowser : public IPresetBrowserController
{
public:
    std::string databasePath;
    std::map<std::string, std::string> files; // FileKey -> path
    std::set<std::string> presetNames;
    std::set<std::string> packNames;
    std::vector<std::string> calls;
    std::string hardwareText = "HW text";
    // Borrowed, not owned: the test must keep the playlist alive while the browser may use it.
    // Null makes GetPlaylistController throw.
    FakePlaylist* playlist = nullptr;

    // Name "Lead", pack "Pack", product 1 and the factory flag give "Lead|Pack|1|F", or
    // "Lead|Pack|1" without the flag. Type, designer and multi flag take no part, so identities
    // differing only there share a file.
    static std::string FileKey(const PresetDataId& id, bool withFactory)
    {
        return id.mName + "|" + id.mPack + "|" + std::to_string(id.mInstrument) +
               (withFactory ? (id.mIsFactory ? "|F" : "|U") : "");
    }
    void AddFile(const PresetDataId& id, const std::string& path)
    {
        // Stored under both keys so that either kind of lookup finds it. When a factory and a user
        // preset agree in everything else, the key without the flag holds the path added last.
        files[FileKey(id, true)] = path;
        files[FileKey(id, false)] = path;
        presetNames.insert(id.mName);
        packNames.insert(id.mPack);
    }

    std::string GetDatabasePath() override { return databasePath; }
    std::string FindPresetPath(const PresetDataId& id, bool sameFactoryFlag) override
    {
        const auto it = files.find(FileKey(id, sameFactoryFlag));
        return it == files.end() ? std::string() : it->second;
    }
    bool PresetNameExists(const std::string& name) override { return presetNames.count(name) != 0; }
    bool PackNameExists(const std::string& pack) override { return packNames.count(pack) != 0; }
    std::int32_t AddOrUpdatePreset(const PresetDataId& id, const std::string& filePath, std::uint64_t fileTime,
                                   bool ownTransaction) override
    {
        // Only the call is recorded. The preset does not enter files or presetNames, so later
        // lookups miss it unless the test also calls AddFile.
        calls.push_back("row " + id.mPack + "/" + id.mName + " " + filePath);
        return 1;
    }
    void UpdateSmartFilledControllers(bool refilter) override
    {
        calls.push_back(refilter ? "filters refilter" : "filters");
    }
    void UpdatePresetList(bool requery, bool reselect) override
    {
        // Only reselect shows in the record; requery leaves no trace.
        calls.push_back(std::string("list") + (reselect ? " reselect" : ""));
    }
    std::string GetHardwareDisplayText() override { return hardwareText; }
    void OnPresetApplied(const PresetData& preset) override { calls.push_back("loaded " + preset.mId.mName); }
    void OnPresetStored(PresetData& preset) override { calls.push_back("saving"); }
    IPlaylistController& GetPlaylistController() override
    {
        if (!playlist)
            VTHROW("The playlist controller is notinitialized yet.");
        return *playlist;
    }
    void CreatePlaylistController(IPresetManager&) override {}
    void StartDatabaseUpdate(bool) override {}
};

// A manager over a FakeParamWrapper that records the hooks it is asked for.
class TestPresetManager : public IPresetManager
{
public:
    TestPresetManager()
    {
        mPresetParamWrapper = std::make_unique<FakeParamWrapper>(this);
    }
    // The cast holds because the constructor creates exactly this type. It dereferences the
    // pointer, so it must not be called after DropWrapper.
    FakeParamWrapper& Wrapper() { return static_cast<FakeParamWrapper&>(*mPresetParamWrapper); }
    // Hands out the live preset by reference and takes no lock; a test reading from another thread
    // uses GetCurrentPreset instead.
    PresetData& Current() { return mCurrentPreset; }
    void DropWrapper() { mPresetParamWrapper.reset(); }
    FakeBrowser& AttachBrowser()
    {
        auto browser = std::make_unique<FakeBrowser>();
        // Taken before the move, which empties the local pointer. The browser itself stays where
        // it is, so the reference is good for as long as the manager keeps it.
        FakeBrowser& result = *browser;
        SetPresetBrowserController(std::move(browser));
        return result;
    }

    bool IsSoundDesignModeOn() const override { return soundDesign; }
    bool IsApplyingHostState() const override { return applyingHostState; }
    void SetPresetLoading(bool loading, std::int32_t slot) override
    {
        // Recorded before the possible throw, so a test still sees "loading 0" for a load that
        // fails. Only the start of loading throws; the matching "loaded" call goes through.
        hooks.push_back(std::string(loading ? "loading " : "loaded ") + std::to_string(slot));
        if (loading && throwOnLoading)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    }
    void UpdatePresetModeParameter(std::int32_t slot) override { hooks.push_back("mode " + std::to_string(slot)); }
    IUndoSystem* GetUndoSystem() override { return undo; }
    void BeginPresetLoadUndo(std::int32_t slot) override { hooks.push_back("begin undo " + std::to_string(slot)); }
    void EndPresetLoadUndo() override { hooks.push_back("end undo"); }
    void CancelPresetLoadUndo() override { hooks.push_back("cancel undo"); }
    // std::to_string prints six decimals, so 0.5 is recorded as "browse 0.500000".
    void SetBrowseFeedback(float value) override { hooks.push_back("browse " + std::to_string(value)); }
    bool IsSavePopupDisabled() const override { return savePopupDisabled; }
    void AddPresetSamplesToExport(PresetData& preset, std::vector<FileToExport>& files) override
    {
        hooks.push_back("samples " + preset.mId.mName);
    }

    bool soundDesign = false;
    bool applyingHostState = false;
    bool throwOnLoading = false;
    bool savePopupDisabled = false;
    // Borrowed from the test; null means the manager has no undo system.
    IUndoSystem* undo = nullptr;
    std::vector<std::string> hooks;
};

// Records what it hears, one line per notification.
class RecordingListener : public IPresetManager::IListener
{
public:
    std::vector<std::string> heard;

    void PresetManagerChanged() override { heard.push_back("manager"); }
    void CurrentPresetChanged() override { heard.push_back("current"); }
    void PresetStateUpdated() override { heard.push_back("state"); }
    void PresetModifiedChanged(const PresetDataId& id, std::int32_t slot, std::int32_t part) override
    {
        heard.push_back("modified " + id.mName + " " + std::to_string(slot) + " " + std::to_string(part));
    }
};

// Type and designer are fixed, so identities made here differ only in pack, name and product.
inline PresetDataId MakeId(const std::string& pack, const std::string& name, std::int32_t product = 0)
{
    PresetDataId id(pack, name, "Bass", "Designer");
    id.mInstrument = product;
    return id;
}

} // namespace VelquinTest
