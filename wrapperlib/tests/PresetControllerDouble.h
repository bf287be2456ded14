/*
 * Holds parameters, undo history and mixer flags in memory so that preset code can run against a
 * controller without a loaded engine. Add registers a descriptor and builds the matching live
 * object, and SetParamValue then applies the descriptor's rules before it writes to that object.
 * Engine, mapping, refresh and preference-saving calls append a line to one shared list, so a test
 * can check their order across components. BeginPresetLoadUndo takes a snapshot and stops
 * recording; EndPresetLoadUndo turns the whole load into one undo record, and CancelPresetLoadUndo
 * drops it. Tests set the preset manager pointer themselves.
 */
#pragma once
// A small plug-in controller for the preset tests (the browser doubles come from the preset manager
// tests): described parameters with live parameter objects in up to three slots, the set-value rules that the preset code relies on (refusals, origins that mark
// the preset modified, undo recording of user edits), the slot mixer's flags, the per-slot load
// request, and the undo records of preset loads, taken as the controller takes them.
#include "basictools/Params/ParamIds.h"
#include "basictools/ProductTable.h"
#include "jucevelquinlib/tests/PresetManagerTestSupport.h"
#include "jucevelquinlib/tests/UndoTestSupport.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/PresetUndoableChange.h"
#include "jucevelquinlib/src/Preset/UndoSystem.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/VST3/IBaseController.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/VstParam.h"
#include "wrapperlib/src/Preset/ParameterUndoableChange.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace VelquinTest {

using namespace Velquin;
using namespace Velquin::WrapperLib;
using Velquin::JuceVelquinLib::PresetData;
using Velquin::JuceVelquinLib::PresetDataId;
using VelquinTest::FakeBrowser;
using VelquinTest::FakePlaylist;

// Stands in for the plug-in controller, with its call lists, hooks and preference maps public so
// that tests can prepare and inspect them directly.
class ControllerDouble : public IBaseController
{
public:
    using Clock = JuceVelquinLib::UndoSystem::Clock;

    // The mapping manager's calls of the preset code, written into the controller's call list.
    class MappingDouble : public IParamMappingMgr
    {
    public:
        // Keeps a reference to the controller's list instead of a list of its own, so mapping
        // calls appear in sequence with the engine and refresh calls. The list must outlive this
        // object.
        explicit MappingDouble(std::vector<std::string>& calls)
            : mCalls(calls)
        {
        }
        // Mapping never counts as running here, so preset code takes its path for an idle mapping
        // manager.
        bool IsMappingInProgress(std::uint32_t) const override { return false; }
        void PushMappedDestinationValues(std::uint32_t, const ParamValue&, std::vector<MappedDestinationValue>&,
                                         const std::vector<std::uint64_t>&, std::vector<MappingScratchRecord>&) override
        {
        }
        const BaseValuePublisher& GetBaseValues() const override { return mBaseValues; }
                // The host's value is dropped, so this double never changes what GetBaseValues
                // returns.
                void TakeHostBaseValue(std::uint32_t, float) override {}
        void ClearPushedDestinationValues() override { mCalls.push_back("clear mapped"); }
        void LoadAllSlots() override { mCalls.push_back("mappings"); }

    private:
        std::vector<std::string>& mCalls;
        BaseValuePublisher mBaseValues;
    };

    explicit ControllerDouble(Clock clock = Clock())
        : mUndo(std::move(clock))
    {
    }

    // --- Building the parameters.

    // Describes a parameter of the slot and creates its live object; answers its global id.
    std::uint32_t Add(std::uint32_t slot, bool internal, ParamDescriptor descriptor)
    {
        InstrumentParamDescProxy& proxy = GetParamDescProxy();
        // Slot 0 uses the instrument it already has. Another slot gets its own on the first Add:
        // slot 1 takes instrument 21, slot 2 takes 22. The instrument is ensured before the proxy
        // is pointed at it, and later Adds to the slot find a valid index and skip this.
        if (slot != 0 && proxy.GetInstrumentIndexForSlot(slot) < 0)
        {
            InstrumentParamDescArray::Instance().EnsureInstrument(20 + slot);
            proxy.SetInstrumentIndexForSlot(slot, static_cast<std::int32_t>(20 + slot));
        }
        InstrumentParamDesc& instrument = proxy.GetInstrumentParamDesc(slot);
        auto& list = internal ? instrument.mInternalParamDescriptors : instrument.mVstParamDescriptors;
        // The id is the position the descriptor will get in its list, so it must be read before
        // the push_back below. With two host parameters present the next gets 2; with two internal
        // ones it gets 2 with kInternalParamBit set, which keeps the two lists' ids apart.
        const std::uint32_t inSlotId = static_cast<std::uint32_t>(list.size()) | (internal ? kInternalParamBit : 0u);
        instrument.AddParamName(descriptor.mName, static_cast<std::int32_t>(inSlotId));
        const std::uint32_t id = MakeGlobalParamId(slot, inSlotId);
        // The item names are copied here, so names changed in the list after Add do not reach the
        // live object through this copy.
        const std::vector<std::string> items = descriptor.GetItems().mItemNames;
        if (internal)
        {
            mInternals.push_back(std::make_unique<InternalParam>(id, descriptor.mName, descriptor.mIsDiscrete ? 1 : 0,
                                                                 items, descriptor.mUnit, 0.0f));
            // The object is constructed with 0.0f, so the real default, which may be data, is set
            // afterwards. Writing to the object directly bypasses the controller's SetParamValue:
            // nothing is counted, recorded for undo or marked as modified.
            mInternals.back()->SetParamValue(descriptor.mDefaultValue, kOriginHostState, kNotifyNone);
            mParams[id] = mInternals.back().get();
        }
        else
        {
            mHosts.push_back(std::make_unique<VstParam>(id, descriptor.mIsDiscrete ? 1 : 0, descriptor.mName,
                                                        descriptor.mUnit, descriptor.mDefaultValue.GetFloat(), 1,
                                                        items, 0, descriptor.mMapping));
            mHosts.back()->SetParamValue(descriptor.mDefaultValue, kOriginHostState, kNotifyNone);
            mParams[id] = mHosts.back().get();
        }
        // The descriptor is moved from here on, so everything that reads it, the live object's
        // construction included, has to come first. ResolveReservedParamIds follows the push so
        // that it runs with the new entry in the list.
        list.push_back(std::move(descriptor));
        ResolveReservedParamIds(slot);
        // The row is refreshed on each Add, so the parameters may be added in any order. A name
        // the slot does not have yet leaves its entry as it was.
        for (std::size_t i = 0; i < kVst3MidiParamNames.size(); ++i) // the host controller row of the slot
        {
            std::int32_t found = -1;
            if (proxy.GetParamIdFromName(static_cast<int>(slot), kVst3MidiParamNames[i], found))
                mVst3MidiParamIds[slot][i] = static_cast<std::int32_t>(MakeGlobalParamId(slot, static_cast<std::uint32_t>(found)));
        }
        return id;
    }

    // The display name differs from the name, so a mix-up of the two shows in a test. No flags are
    // set here: a test that expects modified marks or undo records must set the saved flags before
    // Add.
    static ParamDescriptor Float(const std::string& name, float byDefault = 0.5f)
    {
        ParamDescriptor descriptor;
        descriptor.mName = name;
        descriptor.mDisplayName = "Display " + name;
        descriptor.mDefaultValue = ParamValue(byDefault);
        return descriptor;
    }
    // The default's length is also the size limit SetParamValue enforces: with a default of
    // "abcd", a value of five bytes is refused unless kVariableSize is set, while three bytes are
    // accepted.
    static ParamDescriptor Data(const std::string& name, const std::string& byDefault)
    {
        ParamDescriptor descriptor = Float(name);
        descriptor.mDefaultValue = ParamValue(byDefault.data(), byDefault.size());
        return descriptor;
    }
    // An item list owned by slot 0's instrument.
    ItemList* Items(const std::vector<std::string>& names)
    {
        ItemList* list = GetParamDescProxy().GetInstrumentParamDesc(0).AddItemList();
        list->mItemNames = names;
        return list;
    }

    // Throws std::out_of_range for an id that Add did not create, and so do FloatOf and Bytes. The
    // interface getters below check the id first.
    const ParamValue& Value(std::uint32_t id) { return mParams.at(id)->GetParamValue(); }
    float FloatOf(std::uint32_t id) { return Value(id).GetFloat(); }
    std::string Bytes(std::uint32_t id)
    {
        const ParamValue& value = Value(id);
        return std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
    }

    // --- IParamManager

    void RemoveListener(std::uint32_t, IParamListener*) override {}
    bool SetParamValue(std::int32_t origin, std::uint32_t id, const ParamValue& value) override
    {
        // Counted, and the hook run, before any check, so refused calls and unknown ids are seen
        // too. The parameter still holds its old value when the hook runs.
        ++mSetCalls;
        if (mOnSet)
            mOnSet(origin, id, value);
        const auto found = mParams.find(id);
        if (found == mParams.end())
            return false;
        const ParamDescriptor& descriptor = GetParamDescProxy().GetDescriptorFromParamId(id);
        // A value of the other kind, float for data or data for float, is refused, and so is data
        // longer than the default. Refusal leaves the parameter, the undo history and the modified
        // mark untouched.
        if (descriptor.mDefaultValue.IsFloat() != value.IsFloat() ||
            (value.IsData() && value.GetSize() > descriptor.mDefaultValue.GetSize() &&
             !descriptor.mFlags.test(kVariableSize)))
            return false;
        BaseParameter& parameter = *found->second;
        // The comparison and the undo record both need the old value, so they must stay ahead of
        // the write at the end.
        const bool changed = parameter.GetParamValue() != value;
        AddParameterUndo(origin, id, value);
        const bool saved = descriptor.mFlags.test(kSavedInState) || descriptor.mFlags.test(kSavedInPreset) ||
                           descriptor.mFlags.test(kSavedInPrefFile);
        // The preset is marked only for a real change of a saved parameter outside a preset load.
        // Origins 1, 3, 4 and 8 do not mark it: the same new value sent with origin 10 does, with
        // origin 3 it does not.
        if (mPresetManager && changed && saved && origin != 1 && origin != 3 && origin != 4 && origin != 8 &&
            !mPresetManager->IsPresetLoading() && !descriptor.mFlags.test(kNotSetModified))
            mPresetManager->MarkPresetModified(static_cast<std::int32_t>(GetSlotFromParamId(id)), descriptor.mSingleId);
        // The write happens for an equal value too, and kNotifyAlways is passed whether or not the
        // value changed.
        parameter.SetParamValue(value, origin, kNotifyAlways);
        return true;
    }
    void BeginEdit(std::int32_t origin, std::uint32_t id) override
    {
        // Every origin is logged, but only 10 and above open an undo edit, the same limit
        // AddParameterUndo uses. EndEdit applies the same test, so a pair with one origin stays
        // balanced.
        mEdits.push_back("begin " + std::to_string(origin));
        if (origin >= 10)
            mUndo.BeginParameterEdit(static_cast<std::int32_t>(id));
    }
    void EndEdit(std::int32_t origin, std::uint32_t id) override
    {
        mEdits.push_back("end " + std::to_string(origin));
        if (origin >= 10)
            mUndo.EndParameterEdit(static_cast<std::int32_t>(id));
    }
    bool GetParamDataString(std::uint32_t id, std::string& data) override
    {
        if (!mParams.count(id))
            return false;
        data = Bytes(id);
        return true;
    }
    BaseParameter* GetParameter(std::uint32_t id) override
    {
        const auto found = mParams.find(id);
        return found == mParams.end() ? nullptr : found->second;
    }

    JuceVelquinLib::IMidiAssignmentManager* GetMidiAssignmentManager() override { return nullptr; }

    // --- IParametersModifier and IProcessController

    float GetParamFloat(std::uint32_t id, bool& changed) override
    {
        // Each read reports a change, so a caller that skips unchanged values still handles this
        // one. An unknown id reads as -1.
        changed = true;
        return GetParamFloat(id);
    }
    float GetParamFloat(std::uint32_t id) override { return mParams.count(id) ? FloatOf(id) : -1.0f; }
    void GetParamValueRaw(std::uint32_t id, std::uint32_t& size, const void*& data, bool& changed) override
    {
        changed = true;
        GetParamValueRaw(id, size, data);
    }
    void GetParamValueRaw(std::uint32_t id, std::uint32_t& size, const void*& data) override
    {
        // An unknown id gives size 0 and a null pointer. Otherwise the pointer leads into the live
        // parameter's value, so it should not be kept across a later set.
        size = mParams.count(id) ? static_cast<std::uint32_t>(Value(id).GetSize()) : 0;
        data = mParams.count(id) ? Value(id).GetData() : nullptr;
    }
    bool IsSlotGuiVisible(std::int32_t) override { return true; }
    IParamMappingMgr* GetParamMappingMgr() override { return &mMapping; }

    // --- IBaseController

    PlugInsManager* GetPlugInsManager() override { return mHasMixer ? &mMixer : nullptr; }
    JuceVelquinLib::IPresetManager* GetPresetManager() override { return mPresetManager; }
    JuceVelquinLib::UndoSystem* GetUndoSystem() override { return &mUndo; }
    bool IsApplyingHostState() { return GetControllerState().mStateLoading.load(); }
    // While this is set, parameter edits are not recorded, a preset load opens no undo record, and
    // EndPresetLoadUndo clears the history.
    void SetApplyingHostState(bool applying) { GetControllerState().mStateLoading = applying; }
    std::int32_t LoadRequest(std::uint32_t slot) { return GetControllerState().mSlotLoadRequests[slot].GetRequest(); }
    // Whether the audio thread could take the slot now (it gives it back at once).
    bool SlotFreeForAudio(std::uint32_t slot)
    {
        if (!mMixer.TryAcquireSlotForAudio(slot))
            return false;
        mMixer.ReleaseSlotFromAudio(slot);
        return true;
    }
    void LoadEngineForSlot(std::int32_t slot, std::int32_t product) override
    {
        // Logged before the throw, so a failed load still leaves its attempt in the list.
        mCalls.push_back("engine " + std::to_string(slot) + " " + std::to_string(product));
        if (mThrowOnEngineLoad)
            throw std::runtime_error("engine library missing");
    }
    bool RebindSlotParameters(std::int32_t slot) override
    {
        mCalls.push_back("rebind " + std::to_string(slot));
        return true;
    }
    // The refresh runs at once (the tests run on the message thread); value 4 ends the load.
    void NotifySlotRefresh(std::int32_t value, std::int32_t slot) override
    {
        mCalls.push_back("refresh " + std::to_string(value) + " " + std::to_string(slot));
        if (value == 4 && mPresetManager)
        {
            mPresetManager->GetPresetBrowserController(); // the after-load step needs it
            mPresetManager->SetPresetLoading(false, slot);
        }
    }
    void UpdateSlotGui(std::int32_t slot) override { mCalls.push_back("gui " + std::to_string(slot)); }
    void SetHardwareDisplayText(const std::string& text) override { mHardwareText = text; }
    void RestartComponent(std::int32_t flags) override { mCalls.push_back("restart " + std::to_string(flags)); }
    bool QueryController(std::int32_t) override { return false; }

    void BeginPresetLoadUndo(std::int32_t slot) override
    {
        // A second Begin while one is pending does nothing, so with nested loads the outermost
        // snapshot is the one kept.
        if (mLoadUndoPending || mUndo.IsBusy() || IsApplyingHostState() || !mPresetManager)
            return;
        // Recording is off during the load because AddParameterUndo checks IsEnabled; otherwise
        // each parameter set with a user origin would add a record of its own. The earlier state
        // is remembered, since recording may already have been off.
        mSavedRecording = mUndo.IsEnabled();
        mUndo.SetEnabled(false);
        mLoadUndoPending = true;
        mLoadUndoSlot = slot;
        JuceVelquinLib::IPresetParamWrapper& wrapper = *mPresetManager->GetPresetParamWrapper();
        wrapper.SelectParametersForSave();
        mBefore = wrapper.GetCurrentPresetData(0);
        mModifiedBefore = mPresetManager->IsModified();
        mBeforePath = mPresetManager->GetPresetBrowserController().GetPlaylistController().GetCurrentEntry().mFilePath;
    }
    void EndPresetLoadUndo() override
    {
        if (IsApplyingHostState())
        {
            mUndo.Clear();
            return;
        }
        if (!mLoadUndoPending || mUndo.IsBusy())
            return;
        // The state after the load comes from the manager's current preset, while the one before
        // was read through the parameter wrapper. Both go into a single record together with the
        // playlist paths.
        const PresetData after = mPresetManager->GetCurrentPreset();
        const std::string afterPath =
            mPresetManager->GetPresetBrowserController().GetPlaylistController().GetCurrentEntry().mFilePath;
        // The remembered recording state is restored before the record is added, so AddChange no
        // longer meets the switch-off made for the load.
        mUndo.SetEnabled(mSavedRecording);
        mUndo.AddChange(std::make_unique<JuceVelquinLib::PresetUndoableChange>(
            mPresetManager, mModifiedBefore, mBefore, after, mLoadUndoSlot, mBeforePath, afterPath));
        mLoadUndoPending = false;
    }
    // Brings recording back without adding a record. The old snapshot stays in its members until
    // the next Begin overwrites it.
    void CancelPresetLoadUndo() override
    {
        if (!mLoadUndoPending)
            return;
        mUndo.SetEnabled(mSavedRecording);
        mLoadUndoPending = false;
    }

    // Reads only what a test put into mPrefTexts; a missing key returns false and leaves the
    // output alone. The setters below write to separate maps, so a stored preference is not read
    // back here.
    bool GetPreferenceText(const std::string& key, std::string& value) override
    {
        const auto found = mPrefTexts.find(key);
        if (found == mPrefTexts.end())
            return false;
        value = found->second;
        return true;
    }
    bool GetPreferenceInt(const std::string& key, std::int32_t& value) override
    {
        const auto found = mPrefInts.find(key);
        if (found == mPrefInts.end())
            return false;
        value = found->second;
        return true;
    }
    void SetPreferenceData(const std::string& key, const std::string& value) override { mPrefData[key] = value; }
    void SetPreferenceFloat(const std::string& key, float value) override { mPrefFloats[key] = value; }
    void TakeStoredPreferences() override {}
    bool SaveParamsToPreferences(std::int32_t slot, std::int32_t id) override
    {
        mCalls.push_back("save prefs " + std::to_string(slot) + " " + std::to_string(id));
        return true;
    }
    // Only the preset's name is logged; the preset and the file list stay unchanged, as they do on
    // import.
    void AddPresetSamplesToExport(PresetData& preset, std::vector<JuceVelquinLib::FileToExport>&) override
    {
        mCalls.push_back("export samples " + preset.mId.mName);
    }
    void RestorePresetSamplesFromImport(PresetData& preset, std::vector<JuceVelquinLib::FileToImport>&) override
    {
        mCalls.push_back("import samples " + preset.mId.mName);
    }
    bool HasSysExBankReader(const std::string&, std::vector<PresetData>&, const std::string&) override { return false; }

    // --- State the tests look at and set.
    JuceVelquinLib::UndoSystem mUndo;
    // Not owned. While it is null, no preset is marked modified and no load undo begins. It must
    // stay set from BeginPresetLoadUndo to EndPresetLoadUndo, which uses it without a null check.
    JuceVelquinLib::IPresetManager* mPresetManager = nullptr;
    PlugInsManager mMixer; // its slot flags only: no engine is loaded
    bool mHasMixer = true;
    bool mThrowOnEngineLoad = false;
    std::vector<std::string> mCalls;
    // Declared after mCalls, which it refers to, so it is destroyed first.
    MappingDouble mMapping{mCalls};
    std::vector<std::string> mEdits;
    std::string mHardwareText;
    int mSetCalls = 0;
    std::function<void(std::int32_t, std::uint32_t, const ParamValue&)> mOnSet;
    std::map<std::string, std::string> mPrefTexts;
    std::map<std::string, std::int32_t> mPrefInts;
    std::map<std::string, std::string> mPrefData;
    std::map<std::string, float> mPrefFloats;

private:
    // Records user edits (origins 10 and above) of parameters saved in presets.
    void AddParameterUndo(std::int32_t origin, std::uint32_t id, const ParamValue& value)
    {
        const ParamDescriptor& descriptor = GetParamDescProxy().GetDescriptorFromParamId(id);
        // Skipped as well are file indexers, parameters not saved in presets and those flagged
        // kHistoryIgnoreFromUI. The IsBusy test keeps sets made while the undo system is at work
        // from adding records.
        if (origin < 10 || !mUndo.IsEnabled() || mUndo.IsBusy() || IsApplyingHostState() ||
            descriptor.mFlags.test(kIsFileIndexer) || !descriptor.mFlags.test(kSavedInPreset) ||
            descriptor.mFlags.test(kHistoryIgnoreFromUI))
            return;
        const ParamValue& before = mParams.at(id)->GetParamValue();
        if (before != value)
            mUndo.AddChange(std::make_unique<ParameterUndoableChange>(id, before, value, this));
    }

    // Looks up by global id without owning. The objects belong to the two vectors below, and
    // unique_ptr keeps their addresses fixed when those vectors grow.
    std::map<std::uint32_t, BaseParameter*> mParams;
    std::vector<std::unique_ptr<InternalParam>> mInternals;
    std::vector<std::unique_ptr<VstParam>> mHosts;
    // True from an accepted Begin until its record is added or cancelled; the snapshot members
    // below have meaning only during that time.
    bool mLoadUndoPending = false;
    bool mSavedRecording = true;
    std::int32_t mLoadUndoSlot = 0;
    PresetData mBefore;
    bool mModifiedBefore = false;
    std::string mBeforePath;
};

} // namespace VelquinTest
