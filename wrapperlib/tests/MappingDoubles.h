/*
 * Lets a test drive the mapping manager and observe it without the real controller. A write
 * through SetParamValue is stored in the live parameter first, then reported to the manager and,
 * for origins that drive mappings, dispatched to the manager method that fits the descriptor. The
 * host double takes its answers from public members that a test sets beforehand and keeps the
 * manager's requests in others that the test reads afterwards. The doubles point at each other and
 * at the manager through raw pointers that own nothing, so whoever wires them up must set those
 * pointers and keep the targets alive.
 */
#pragma once
// The mapping manager's collaborators as doubles: a parameter manager over live parameters made from the
// descriptors of slot 0 that stores values and calls the manager as the controller does, a host that
// records what the manager asks, the reserved tables, and a label.
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/IParamManager.h"
#include "wrapperlib/src/Params/IParametersModifier.h"
#include "wrapperlib/src/Params/ParamMappingMgr.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterStore.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::Testing {

using namespace Velquin::WrapperLib;

// The editor's label of a source, as the manager sees it.
class RecordingLabel : public IMappingLabel
{
public:
    explicit RecordingLabel(std::int32_t position = -1, bool prefix = false) : mPosition(position), mPrefix(prefix) {}
    std::int32_t GetPositionIndex() const override { return mPosition; }
    bool ShowsPrefix() const override { return mPrefix; }
    void SetLabelText(const std::string& text) override { mText = text; }
    void SetMappedState(bool mapped) override { mMapped = mapped; }
    bool GetMappedState() const override { return mMapped; }
    void ShowMappedIndicator(bool show) override { mIndicator = show; }
    void ShowTwoStepIndicator(bool show) override { mTwoSteps = show; }
    void ShowBipolarIndicator(bool show) override { mBipolar = show; }
    void EnableClicks(bool enable) override { mClicks = enable ? 1 : 0; }

    std::int32_t mPosition;
    bool mPrefix;
    std::string mText;
    bool mMapped = false;
    bool mIndicator = false;
    bool mTwoSteps = false;
    bool mBipolar = false;
    int mClicks = -1; // -1: never set
};

class MappingHostDouble : public IParamMappingHost
{
public:
    bool HasPresetManager() override { return mHasPresetManager; }
    PresetFlags GetCurrentPresetFlags() override { return mFlags; }
    bool GetCurrentPresetValue(const std::string& name, std::string& bytes) override
    {
        // A missing name leaves bytes untouched, so the return value is what separates it from a
        // stored empty value.
        const auto found = mPresetValues.find(name);
        if (found == mPresetValues.end())
            return false;
        bytes = found->second;
        return true;
    }
    // Answers false while Undo() or Redo() runs. A caller that asks first therefore adds no step
    // to mUndo while a function held in its last element is still executing.
    bool CanRecordUndo() override { return !mUndoBusy; }
    void AddUndoStep(std::function<bool()> redo, std::function<bool()> undo, const std::string& name) override
    {
        mUndo.push_back({std::move(redo), std::move(undo), name});
    }
    void AddParameterUndo(std::int32_t, std::uint32_t id, const ParamValue&, bool grouped) override
    {
        // Only the id and the grouped flag are kept; the value is dropped, so tests can check
        // which parameters were recorded but not what they held.
        mParameterUndo.emplace_back(id, grouped);
    }
    void MarkPresetModified() override { ++mModifiedMarks; }
    void CountUsageEvent(const std::string& category, const std::string& event) override
    {
        // Both parts go into one string, so category "A" with event "B" is recorded as "A/B".
        mUsage.push_back(category + "/" + event);
    }
    void SetParamName(std::uint32_t id, const std::string& name) override { mNames[id] = name; }
    bool SwitchControllerTab(std::int32_t, std::int32_t slot, std::string& message) override
    {
        // The request is recorded whatever the answer will be, and message is overwritten even
        // when mSwitchAnswer is false.
        mSwitchRequests.push_back(slot);
        message = mSwitchMessage;
        return mSwitchAnswer;
    }
    void ShowOnHardwareDisplay(const std::string& text) override { mDisplay = text; }
    std::int32_t GetControllerParamId(std::uint32_t slot, std::uint32_t index) const override
    {
        // Without tables the answer is -1, so the host can be used before mTables is set.
        return mTables ? mTables->GetControllerParamId(slot, index) : -1;
    }
    std::int32_t GetReservedInternalParamId(std::uint32_t slot, std::uint32_t index) const override
    {
        return mTables ? mTables->GetReservedInternalParamId(slot, index) : -1;
    }

    // Replays the last undo step's undo (or redo) as the undo system does: busy meanwhile.
    void Undo()
    {
        // mUndo must hold at least one step, because back() on an empty vector is undefined. The
        // step is not removed, so Redo() after Undo() replays the same one. The bool returned by
        // the step is ignored here.
        mUndoBusy = true;
        mUndo.back().undo();
        mUndoBusy = false;
    }
    void Redo()
    {
        mUndoBusy = true;
        mUndo.back().redo();
        mUndoBusy = false;
    }

    struct Step
    {
        std::function<bool()> redo;
        std::function<bool()> undo;
        std::string name;
    };
    // Not owned. It has to be reset or left unused once the tables are destroyed.
    IParametersModifier* mTables = nullptr;
    bool mHasPresetManager = true;
    PresetFlags mFlags;
    std::map<std::string, std::string> mPresetValues;
    bool mUndoBusy = false;
    std::vector<Step> mUndo;
    std::vector<std::pair<std::uint32_t, bool>> mParameterUndo;
    int mModifiedMarks = 0;
    std::vector<std::string> mUsage;
    std::map<std::uint32_t, std::string> mNames;
    std::vector<std::int32_t> mSwitchRequests;
    bool mSwitchAnswer = false;
    std::string mSwitchMessage;
    std::string mDisplay;
};

// The reserved tables of the test's description.
class TablesDouble : public IParametersModifier
{
public:
    // The overrides of this class give neutral answers only. The reserved id lookups that the host
    // double forwards here are not overridden, so they run the base class's own code.
    float GetParamFloat(std::uint32_t, bool&) override { return 0.f; }
    float GetParamFloat(std::uint32_t) override { return 0.f; }
    void GetParamValueRaw(std::uint32_t, std::uint32_t& size, const void*& data, bool&) override
    {
        // Size and pointer are both set, so a caller never reads leftovers from its own variables.
        size = 0;
        data = nullptr;
    }
    void GetParamValueRaw(std::uint32_t, std::uint32_t& size, const void*& data) override
    {
        size = 0;
        data = nullptr;
    }
    bool IsSlotGuiVisible(std::int32_t) override { return false; }
};

// Live parameters of slot 0, stored and dispatched as the controller does it.
class ParamsDouble : public IParamManager
{
public:
    // The proxy is kept by reference for later descriptor lookups and must outlive this object.
    explicit ParamsDouble(const InstrumentParamDescProxy& proxy) : mProxy(proxy)
    {
        const InstrumentParamDesc& instrument = proxy.GetInstrumentParamDesc(0);
        for (std::uint32_t i = 0; i < instrument.mVstParamDescriptors.size(); ++i)
            Add(i, instrument.mVstParamDescriptors[i]);
        // Both descriptor lists count from 0, so the internal ids carry kInternalParamBit to keep
        // them apart: the first host parameter has id 0 and the first internal one has id 0 |
        // kInternalParamBit.
        for (std::uint32_t i = 0; i < instrument.mInternalParamDescriptors.size(); ++i)
            Add(i | kInternalParamBit, instrument.mInternalParamDescriptors[i]);
    }

    JuceVelquinLib::IMidiAssignmentManager* GetMidiAssignmentManager() override { return mMidi; }
    void BeginEdit(std::int32_t, std::uint32_t) override {}
    void EndEdit(std::int32_t, std::uint32_t) override {}
    // Stores a value and then tells the manager. An unknown id returns false before anything is
    // counted; a known id is counted even if the value does not change.
    bool SetParamValue(std::int32_t origin, std::uint32_t id, const ParamValue& value) override
    {
        BaseParameter* param = GetParameter(id);
        if (!param)
            return false;
        ++mWrites[id];
        mOrigins[id].push_back(origin);
        // The store comes before the manager is called, so a manager that reads the parameter back
        // during the call sees the new value.
        ParameterStore::Store(*param, origin, value);
        if (mMapper)
        {
            // The manager hears of each stored value, but only an origin accepted by
            // OriginDrivesMapping goes on to move destinations or refresh mappings.
            mMapper->NoteStoredValue(id, value);
            if (OriginDrivesMapping(origin))
                CallMapper(origin, id, value);
        }
        return true;
    }
    void RemoveListener(std::uint32_t id, IParamListener* listener) override
    {
        if (BaseParameter* param = GetParameter(id))
            param->RemoveListener(listener);
    }
    bool GetParamDataString(std::uint32_t id, std::string& data) override
    {
        BaseParameter* param = GetParameter(id);
        if (!param)
            return false;
        const ParamValue& value = param->GetParamValue();
        if (value.IsFloat())
        {
            // A float is handed out as its raw bytes, not as text: 0.5f gives sizeof(float) bytes.
            // Other values are copied with their explicit size, so zero bytes inside them survive.
            const float f = value.GetFloat();
            data.assign(reinterpret_cast<const char*>(&f), sizeof(f));
        }
        else
            data.assign(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
        return true;
    }
    BaseParameter* GetParameter(std::uint32_t id) override
    {
        const auto found = mParams.find(id);
        return found == mParams.end() ? nullptr : found->second.get();
    }

    // The id must exist, since the pointer is used unchecked; the same holds for Int().
    float Float(std::uint32_t id) { return GetParameter(id)->GetParamValue().GetFloat(); }
    std::int32_t Int(std::uint32_t id)
    {
        std::int32_t v = -1;
        // The bytes are copied rather than read through a cast pointer, which avoids any alignment
        // demand on the buffer. The value must hold at least four bytes.
        std::memcpy(&v, GetParameter(id)->GetParamValue().GetData(), sizeof(v));
        return v;
    }
    // Listeners of every parameter, counted.
    std::size_t CountListeners(IParamListener* listener)
    {
        std::size_t count = 0;
        // Whether a listener is registered is learned by removing it. It is added back at once, so
        // counting leaves it registered, and a parameter adds at most one to the count.
        for (auto& [id, param] : mParams)
            if (param->RemoveListener(listener))
            {
                ++count;
                param->AddListener(listener);
            }
        return count;
    }

    // Not owned, and null until the manager exists. Values can be stored before that; they are
    // just not reported.
    ParamMappingMgr* mMapper = nullptr;
    JuceVelquinLib::IMidiAssignmentManager* mMidi = nullptr;
    std::map<std::uint32_t, int> mWrites;
    // Origins are listed per id in the order of the writes, so a test can tell a direct write from
    // one made on behalf of a mapping.
    std::map<std::uint32_t, std::vector<std::int32_t>> mOrigins;

private:
    void Add(std::uint32_t id, const ParamDescriptor& desc)
    {
        // The third argument is 1 for a parameter with item names and 0 for a continuous one. A
        // default that is not a float cannot go through the constructor, which then gets 0.f.
        auto param = std::make_unique<InternalParam>(id, desc.mName, desc.GetNbItemNames() ? 1 : 0,
                                                     desc.GetItems().mItemNames, desc.mUnit,
                                                     desc.mDefaultValue.IsFloat() ? desc.mDefaultValue.GetFloat() : 0.f);
        // Writes the real default, raw bytes included, without notifying. It bypasses
        // SetParamValue of this class, so defaults do not show up in mWrites or mOrigins.
        param->SetParamValue(desc.mDefaultValue, kOriginHostState, kNotifyNone);
        mParams[id] = std::move(param);
    }

    void CallMapper(std::int32_t origin, std::uint32_t id, const ParamValue& value)
    {
        const ParamDescriptor& desc = mProxy.GetDescriptorFromParamId(id);
        // The mappable test comes first and needs a float. One mapping selects SetMappedParamValue
        // and any other count SetMacroValue, so a source with two destinations takes the macro
        // path. A mappable parameter holding raw bytes falls through to the tests below.
        if (desc.mMappable && value.IsFloat())
        {
            if (desc.mNbMapping == 1)
                mMapper->SetMappedParamValue(origin, id, value.GetFloat());
            else
                mMapper->SetMacroValue(origin, id, value.GetFloat());
        }
        else if (desc.mIsMappingAmountParam || desc.mIsMappingAmountEnvParam)
            mMapper->RefreshMappingDestination(origin, id);
        else if (desc.mIsMacroNameParam)
            mMapper->UpdateMacroName(static_cast<std::int32_t>(id));
    }

    const InstrumentParamDescProxy& mProxy;
    std::map<std::uint32_t, std::unique_ptr<BaseParameter>> mParams;
};

} // namespace Velquin::Testing
