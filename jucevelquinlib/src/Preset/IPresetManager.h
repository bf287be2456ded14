#pragma once
// The one object through which the plug-in reaches presets. It holds the current preset (identity, slot
// and part identities; the live values stay in the parameters and are collected on demand by the
// preset-parameter wrapper), its modified mark, the listeners, the preset browser's controller and the
// preset loader. It loads presets into the parameters, changes the slot layout of the current preset
// and saves, imports and exports presets. Its other virtual operations are hooks with neutral answers
// that the plug-in's own manager fills in for the plug-in controller.
//
// Listeners always hear from it on the JUCE message thread: a notification raised on another thread is
// posted there and, when handled, reports the state of that moment.
// Thread: message. Host threads may read the current preset (a copy, taken under a lock), the modified
// mark, the current slot and the loading flags while the message thread loads.
#include "jucevelquinlib/src/Preset/IUndoSystem.h"
#include "jucevelquinlib/src/Preset/PresetData.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IPresetBrowserController;
class IPresetManagerMessageListener;
class IPresetParamWrapper;
class PresetLoader;

// Parts per slot when an identity of these products becomes multi; any other product has none.
std::int32_t GetProductPartCount(std::int32_t productIndex);

class IPresetManager
{
public:
    using IUndoSystem = JuceVelquinLib::IUndoSystem;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        // Everything the manager holds changed.
        virtual void PresetManagerChanged() = 0;
        // Another preset became current, or the slot layout of the current one changed.
        virtual void CurrentPresetChanged() = 0;
        // A load ended (on the thread that ended it).
        virtual void PresetStateUpdated() {}
        // The modified mark or the name of a preset, slot or part changed.
        virtual void PresetModifiedChanged(const PresetDataId& displayedId, std::int32_t slot, std::int32_t part) {}
        // A browser was set: a deferred one opened (on the thread that opened it, as the message thread).
        virtual void PresetBrowserOpened() {}
    };

    enum NotificationType : std::int32_t
    {
        kNotifyPresetModified = 0,
        kNotifyCurrentPresetChanged = 1,
        kNotifyPresetManagerChanged = 2,
    };

    // Holds a slot in the loading state for the length of a scope: Begin raises it, End lowers it on the
    // normal path. A scope left by an exception takes the pending preset-load undo record back (so that
    // recording comes back on) and lowers the state, so that neither stays on.
    class ScopedPresetLoading
    {
    public:
        ScopedPresetLoading(IPresetManager& manager, std::int32_t slot)
            : mManager(manager)
            , mSlot(slot)
        {
        }
        ~ScopedPresetLoading();
        ScopedPresetLoading(const ScopedPresetLoading&) = delete;
        ScopedPresetLoading& operator=(const ScopedPresetLoading&) = delete;

        void Begin();
        void End();
        // The loading state ends elsewhere (a posted slot refresh).
        void Dismiss() { mActive = false; }

    private:
        IPresetManager& mManager;
        std::int32_t mSlot;
        bool mActive = false;
    };

    // A preset-load undo record for the length of a scope: Begin takes the snapshot (when asked), End
    // records it; a scope left without End (an exception, or a step that records nothing) takes the
    // snapshot back, so that recording does not stay off.
    class ScopedPresetLoadUndo
    {
    public:
        ScopedPresetLoadUndo(IPresetManager& manager, bool active);
        ~ScopedPresetLoadUndo();
        ScopedPresetLoadUndo(const ScopedPresetLoadUndo&) = delete;
        ScopedPresetLoadUndo& operator=(const ScopedPresetLoadUndo&) = delete;

        void End();

    private:
        IPresetManager& mManager;
        bool mActive;
    };

    IPresetManager();
    virtual ~IPresetManager();
    IPresetManager(const IPresetManager&) = delete;
    IPresetManager& operator=(const IPresetManager&) = delete;

    // --- Listeners and notifications.
    void AddListener(IListener* listener);
    void RemoveListener(IListener* listener);
    // On the message thread the listeners run before this returns; elsewhere it posts and returns.
    void NotifyListeners(std::int32_t type);
    // Both call the listeners at once, on the calling thread.
    void NotifyPresetManagerChanged();
    void NotifyCurrentPresetChanged();
    // Reports the current preset as modified as a whole (no part), as undo and redo do; the displayed
    // slot becomes the one given.
    void ReportCurrentPresetModified(std::int32_t slot = 0);

    // --- Owned helpers.
    // Both open a deferred browser first (see DeferPresetBrowser).
    // Throws std::runtime_error "The preset Browser Controller hasn't been created yet" while none is set.
    IPresetBrowserController& GetPresetBrowserController();
    bool HasPresetBrowserController() const;
    // The browser when one is set, else null; never opens a deferred one. The editor's views look with
    // this while they are built, so that an editor shown without browsing opens no catalogue.
    IPresetBrowserController* PeekPresetBrowserController() const;
    // True while a deferred browser has not been opened.
    bool IsPresetBrowserDeferred() const { return mBrowserDeferred.load(); }
    // Replaces any deferred browser.
    void SetPresetBrowserController(std::unique_ptr<IPresetBrowserController> controller);
    // Opening the preset database costs far more than the rest of an instance, and most instances never
    // show the browser: `open` runs when the browser or a preset operation first needs it, and sets the
    // browser (or leaves none). It calls TakeDeferredPresetBrowser first and opens nothing when that says
    // false, so that it opens once however it was reached.
    void DeferPresetBrowser(std::function<void()> open);
    bool TakeDeferredPresetBrowser() { return mBrowserDeferred.exchange(false); }
    PresetLoader& GetPresetLoader() { return *mPresetLoader; }
    IPresetParamWrapper* GetPresetParamWrapper() { return mPresetParamWrapper.get(); }
    // Throws CException while no wrapper is set.
    void RequirePresetParamWrapper() const;

    // --- The current preset.
    // A copy, taken under the lock: host threads read it while the message thread loads.
    PresetData GetCurrentPreset() const;
    // The current preset's id alone, and one of its data values (false when it has none of that name),
    // without a copy of the rest.
    PresetDataId GetCurrentPresetId() const;
    bool GetCurrentPresetStringValue(const std::string& name, std::string& bytes) const;
    std::int32_t GetCurrentSlot() const { return mCurrentSlot.load(); }
    // The editing mode (1: two parts) and the part being edited in it; a manager without that mode
    // answers 0 and -1. Thread: any.
    virtual std::int32_t GetPresetMode() const { return 0; }
    virtual std::int32_t GetCurrentPart() const { return -1; }
    bool IsModified() const { return mIsModified.load(); }
    void SetModified(bool modified) { mIsModified.store(modified); }
    // "*" while modified, else empty.
    std::string GetModifiedMarker() const;
    void MarkPresetModified(std::int32_t slot, std::int32_t part);
    void RenamePartPreset(const std::string& name, std::int32_t slot, std::int32_t part);
    void SetCurrentPresetId(const PresetDataId& id, std::int32_t productIndex);
    // The part list of the slot being edited in a host-instrument preset, else the top-level children.
    std::vector<PresetDataId>& GetCurrentPartsList();
    // Copies ids[i] into entry i of GetCurrentPartsList for every i both have, under the lock.
    void SetCurrentPartIds(const std::vector<PresetDataId>& ids);
    const PresetDataId& GetDisplayedId() const { return mDisplayedId; }
    std::int32_t GetDisplayedSlot() const { return mDisplayedSlot; }
    std::int32_t GetDisplayedPart() const { return mDisplayedPart; }
    const std::string& GetPresetsFolder() const { return mPresetsFolder; }
    void SetPresetsFolder(const std::string& folder) { mPresetsFolder = folder; }
    const std::string& GetResourcesFolder() const { return mResourcesFolder; }
    // Raised by the preset info viewer while it re-runs the browser's list after an edit: the row it
    // reselects is not loaded again meanwhile.
    bool IsPresetInfoEditing() const { return mPresetInfoEditing; }
    void SetPresetInfoEditing(bool editing) { mPresetInfoEditing = editing; }

    // --- Parts, files, import and export.
    virtual bool CopyPartValues(std::int32_t sourcePart, std::int32_t targetPart);
    // Copies the live settings of child `source` of the current slot onto child `destination`, as one load
    // (one undo step in the plug-in). Equal or negative indices, an index no parameter belongs to and a
    // product whose presets have no children are refused, logged, with nothing written.
    // Throws CException while no wrapper is set.
    virtual bool CopyChildToChild(std::int32_t source, std::int32_t destination);
    // Saves the preset with the sound design mode's factory flag (sound designers save factory presets).
    bool SavePresetFileAndUpdatePresetList(const PresetData& preset, std::int32_t slot, bool keepVersions,
                                           bool reselect);
    // Saves the preset as it is, its factory flag included, to the file its identity names; adds or updates
    // its row (a row at the same path keeps its key, so its links and playlist entries stay) and runs the
    // browser's query again. False (logged) when the write fails.
    bool SaveSlotAsSinglePreset(const PresetData& preset, std::int32_t slot, bool keepVersions, bool reselect);
    // The file a single preset's identity names under the presets folder; empty when its name or pack can't
    // be a file name.
    std::string GetPresetFilePath(const PresetDataId& id) const;
    // Stores imported presets as user presets under names free in the database; the list is updated.
    void AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepVersions);
    bool ExportPresets(const std::string& archivePath, std::vector<PresetData> presets);
    bool PresetFileExists(const PresetDataId& id);
    static std::string StripNumericSuffix(const std::string& name);
    std::string MakeUniquePresetName(const std::string& name);
    std::string MakeUniquePackName(const std::string& pack);
    // The presets root: the database's folder when the browser exists, else the shared presets root.
    std::string GetPresetsRoot();

    // --- Hooks; the defaults answer neutrally.
    virtual void IncrementStatistic(const std::string& section, const std::string& property) {}
    virtual bool IsSoundDesignModeOn() const { return false; }
    virtual void SetSoundDesignMode(bool on) {}
    virtual bool HasSoundDesignModeFile() const { return false; }
    virtual void SetMapFilterMode(float value) {}
    virtual void SetOmniModeOnItem(float item) {}
    virtual bool IsApplyingHostState() const { return false; }
    virtual bool IsPresetLoading() const { return false; }
    virtual void SetPresetLoading(bool loading, std::int32_t slot) {}
    virtual void UpdatePresetModeParameter(std::int32_t slot) {}
    // Takes a loaded or saved preset as current (slot 0 or a single preset), or merges a multi preset
    // into slot 1 or 2.
    virtual void SetCurrentPreset(const PresetData& preset, std::int32_t slot);
    virtual void SetCurrentPresetFavorite(bool favorite);
    // Applies the preset to the parameters (its values are converted and its versions stamped in place)
    // and makes it current. False for a preset without name or pack.
    virtual bool Load(PresetData& preset, std::int32_t slot);
    // Saves the live state under the target's identity.
    virtual bool SavePreset(const PresetData& target, std::int32_t slot, bool makeCurrent);
    virtual bool ConvertSingleOnSlot1ToMulti();
    virtual bool ConvertMultiToSingle(std::int32_t removedSlot);
    virtual bool HasSecondSlotOrActiveFxBus() { return false; }
    virtual void SetCurrentSlot(std::int32_t slot) { mCurrentSlot.store(slot); }
    virtual void ConvertCurrentEditedPresetFromSingleToMulti(bool fillParts);
    virtual void ConvertCurrentEditedPresetFromMultiToSingle();
    // The current preset with the live values of every slot.
    virtual PresetData GetCurrentPresetData();
    virtual bool SaveSlotToTempFile(std::string& path, std::int32_t slot);
    virtual bool SaveCurrentPresetToTempFile(std::string& path);
    virtual bool SaveFileSlotToTempFile(std::string& path, std::int32_t slot, const std::string& filePath);
    // Loads the preset file that the browser knows for the identity into one part of the current slot.
    virtual bool LoadPartPreset(const PresetDataId& id, std::int32_t sourcePart, std::int32_t targetPart);
    virtual void ImportSysExPresets(const std::string& file, std::vector<PresetData>& presets,
                                    const std::string& packName)
    {
    }
    // Whether the product converts SysEx files into presets (ImportSysExPresets does something).
    virtual bool HasSysExConverter() const { return false; }
    virtual bool CanImportSysEx(const std::string& file, std::vector<PresetData>& presets,
                                const std::string& packName)
    {
        return false;
    }
    virtual bool GetPreferenceText(const std::string& key, std::string& value) { return false; }
    virtual bool GetPreferenceInt(const std::string& key, std::int32_t& value) { return false; }
    // As GetPreferenceInt, once the editor's settings other instances stored since are taken: a choice made
    // in one instance (the first-start invitation shown) holds for the others.
    virtual bool GetStoredPreferenceInt(const std::string& key, std::int32_t& value)
    {
        return GetPreferenceInt(key, value);
    }
    virtual void SetPreferenceData(const std::string& key, const std::string& value, bool saveNow) {}
    virtual void SetPreferenceFloat(const std::string& key, float value, bool saveNow) {}
    virtual bool IsMidiLearnOn() const { return false; }
    virtual bool IsPolyModeOn() const { return false; }
    virtual std::int32_t GetPolyModeState() const { return 0; }
    virtual std::string GetParamNameFromDisplayName(const std::string& text) { return text; }
    virtual void AddPresetSamplesToExport(PresetData& preset, std::vector<FileToExport>& files) {}
    virtual void RestorePresetSamplesFromImport(PresetData& preset, std::vector<FileToImport>& files) {}
    virtual std::string GetParamDisplayName(std::uint32_t id);
    virtual std::string GetParamName(std::uint32_t id);
    // The wrapper's parameters of the slot in its current mode; a wrapper must be set.
    virtual std::vector<std::uint32_t> GetPresetParameterIds(std::uint32_t slot);
    virtual IUndoSystem* GetUndoSystem() { return nullptr; }
    virtual void BeginPresetLoadUndo(std::int32_t slot) {}
    virtual void EndPresetLoadUndo() {}
    virtual void CancelPresetLoadUndo() {}
    // The program (0-127) that selects the playlist entry just selected, for the host's program parameter.
    virtual void SetProgramChangeValue(float program) {}
    // Sets the internal parameter that tells the product the browser is open, when the product defines one;
    // nothing otherwise.
    virtual void SetBrowseFeedback(float value) {}
    // True for a product that saves without the preset save popup (its controller's internal parameter says
    // so); then the preset toolbar builds without one.
    virtual bool IsSavePopupDisabled() const { return false; }
    // True stops the tutorial's first-start invitation.
    virtual bool IsTutorialStartVetoed() const { return false; }

protected:
    friend class IPresetManagerMessageListener;

    // Calls every listener, on a copy of the set: a listener may remove itself (or another) meanwhile.
    template <typename Call>
    void ForEachListener(Call call)
    {
        const std::set<IListener*> listeners = mListeners;
        for (IListener* listener : listeners)
            if (mListeners.count(listener))
                call(*listener);
    }

    // Calls the listener operation of a notification type on every listener, in set order.
    void DispatchNotification(std::int32_t type);
    // The identity being edited (the slot's child in a host-instrument preset).
    PresetDataId& GetEditedPresetId();
    // Writes to the current preset happen under this lock; the message thread (the only writer)
    // reads without it.
    std::unique_lock<std::mutex> LockCurrentPreset() const { return std::unique_lock<std::mutex>(mCurrentPresetMutex); }
    // The wrapper's current preset data for the slot (the live values in the wrapper's current mode).
    PresetData CollectCurrentPresetData(std::uint32_t slot);

    std::set<IListener*> mListeners;
    std::unique_ptr<IPresetManagerMessageListener> mMessageListener;
    std::string mPresetsFolder = "./";
    // The browser, or null. A deferred browser is opened by the first caller, whatever its thread; a
    // second caller waits for that opening instead of seeing none or a half-set pointer.
    IPresetBrowserController* Browser() const;

    std::unique_ptr<IPresetBrowserController> mBrowserController;
    std::atomic<bool> mBrowserDeferred{false};
    std::function<void()> mOpenBrowser;
    std::unique_ptr<PresetLoader> mPresetLoader;
    PresetData mCurrentPreset;
    std::atomic<bool> mIsModified{false};
    std::atomic<std::int32_t> mCurrentSlot{0};
    std::unique_ptr<IPresetParamWrapper> mPresetParamWrapper;
    PresetDataId mDisplayedId;
    std::int32_t mDisplayedSlot = 0;
    std::int32_t mDisplayedPart = -1;
    std::string mResourcesFolder;
    bool mPresetInfoEditing = false;

private:
    mutable std::mutex mCurrentPresetMutex;
    // Held while a deferred browser opens or the browser is replaced; recursive because opening sets it.
    mutable std::recursive_mutex mBrowserMutex;
    std::once_flag mMessageListenerCreated; // the first notification may come from any thread
};

} // namespace Velquin::JuceVelquinLib
