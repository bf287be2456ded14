// BaseController: the undo records of preset loads and parameter edits. A preset load becomes one
// record holding the whole state before and after it; a parameter edit becomes a record whose old value
// is what the preset held (with the edits since), not an intermediate value.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "jucevelquinlib/src/Preset/IPresetParamWrapper.h"
#include "jucevelquinlib/src/Preset/PresetUndoableChange.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Preset/ParameterUndoableChange.h"
#include "wrapperlib/src/Preset/PresetManager.h"

#include <string>
#include <string_view>

namespace Velquin {
namespace WrapperLib {

namespace {

// Products whose own edits name their undo transactions.
constexpr std::int32_t kVoiceAnalysisProduct = 26;
constexpr std::int32_t kSequencerProduct = 22;
constexpr int kNbAnalysedVoices = 10;
const char* const kAutoRegenTransaction = "Sequencer Auto-Regen";
// Engine-set step values of the sequencer: a burst of them is one regeneration.
const char* const kSequencerStepPrefixes[] = {"ArpSeq_Pitch",     "ArpSeq_Octave",     "ArpSeq_Velocity",
                                              "ArpSeq_TrigProba", "ArpSeq_GateLength", "ArpSeq_Slide"};

// Room for what a start's preset stores, made at once.
constexpr std::size_t kStartValuesAtOnce = 64;
// The start of the keys GetSlotParamName gives other slots' parameters.
constexpr std::string_view kOtherSlotKeyPrefix = "_Slot";

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

std::string BaseController::CurrentPlaylistEntryPath()
{
    // An instance whose preset database could not be opened still loads presets: its records keep no entry.
    if (!mPresetManager || !mPresetManager->HasPresetBrowserController())
    {
        CLog::Log(LogChannel::kPreset, CLog::kNotice,
                  "No preset browser: the undo record keeps no playlist entry");
        return std::string();
    }
    return mPresetManager->GetPresetBrowserController().GetPlaylistController().GetCurrentEntry().mFilePath;
}

void BaseController::BeginPresetLoadUndo(std::int32_t part)
{
    if (mLoadUndo.mOpen || mUndoSystem.IsBusy() || mControllerState.mStateLoading || !mReady || !mPresetManager)
        return;
    // What can fail goes first: recording is only switched off once nothing can stop the record opening.
    const std::string entryBefore = CurrentPlaylistEntryPath();
    JuceVelquinLib::IPresetParamWrapper* wrapper = mPresetManager->GetPresetParamWrapper();
    if (!wrapper)
        return;
    wrapper->SelectParametersForSave();
    JuceVelquinLib::PresetData before = wrapper->GetCurrentPresetData(0);

    mLoadUndo.mSavedRecording = mUndoSystem.IsEnabled();
    mUndoSystem.SetEnabled(false);
    mLoadUndo.mPart = part;
    mLoadUndo.mBefore = std::move(before);
    mLoadUndo.mModifiedBefore = mPresetManager->IsModified();
    mLoadUndo.mEntryBefore = entryBefore;
    mLoadUndo.mOpen = true;
}

void BaseController::EndPresetLoadUndo()
{
    // A host state is not undone: the history before it no longer applies.
    if (mControllerState.mStateLoading || !mReady)
    {
        mUndoSystem.Clear();
        return;
    }
    if (!mLoadUndo.mOpen || mUndoSystem.IsBusy() || !mPresetManager)
        return;
    // Recording comes back and the record closes however this ends.
    struct Close
    {
        BaseController& mOwner;
        ~Close()
        {
            mOwner.mUndoSystem.SetEnabled(mOwner.mLoadUndo.mSavedRecording);
            mOwner.mLoadUndo.mPart = 0;
            mOwner.mLoadUndo.mOpen = false;
        }
    } close{*this};
    mLoadUndo.mAfter = mPresetManager->GetCurrentPreset();
    mLoadUndo.mStartValues.clear();
    const std::string entryAfter = CurrentPlaylistEntryPath();
    mUndoSystem.SetEnabled(mLoadUndo.mSavedRecording);
    mUndoSystem.AddChange(std::make_unique<JuceVelquinLib::PresetUndoableChange>(
        mPresetManager.get(), mLoadUndo.mModifiedBefore, mLoadUndo.mBefore, mLoadUndo.mAfter, mLoadUndo.mPart,
        mLoadUndo.mEntryBefore, entryAfter));
}

void BaseController::CancelPresetLoadUndo()
{
    if (!mLoadUndo.mOpen)
        return;
    mUndoSystem.SetEnabled(mLoadUndo.mSavedRecording);
    mLoadUndo.mPart = 0;
    mLoadUndo.mOpen = false;
}

bool BaseController::GetSnapshotValue(std::uint32_t id, ParamValue& value) const
{
    std::int32_t slot = 0;
    if (!mParamDescProxy.GetSlotIdFromParamId(id, slot))
        return false;
    const std::string key = GetSlotParamName(slot, mParamDescProxy.GetDescriptorFromParamId(id).mName);
    const auto number = mLoadUndo.mAfter.mValues.find(key);
    if (number != mLoadUndo.mAfter.mValues.end())
    {
        value = ParamValue(number->second);
        return true;
    }
    const auto bytes = mLoadUndo.mAfter.mStringValues.find(key);
    if (bytes != mLoadUndo.mAfter.mStringValues.end())
    {
        value = ParamValue(bytes->second.data(), bytes->second.size());
        return true;
    }
    // Older than all of mAfter: the last the start stored of it.
    const auto& started = mLoadUndo.mStartValues;
    for (auto entry = started.rbegin(); entry != started.rend(); ++entry)
        if (entry->first == id)
        {
            value = entry->second;
            return true;
        }
    return false;
}

bool BaseController::RunProductUndoHooks(std::int32_t origin, std::uint32_t id, const ParamDescriptor& desc,
                                         const ParamValue& value)
{
    const std::uint32_t slot = GetSlotFromParamId(id);
    const std::int32_t product = slot < kNbSlots ? mSlots[slot].mProductIndex : 0;
    const std::string& name = desc.mName;
    if (product == kVoiceAnalysisProduct)
    {
        for (int n = 1; n <= kNbAnalysedVoices; ++n)
        {
            const std::string voice = "Voice" + std::to_string(n);
            if (value.IsFloat() && value.GetFloat() == 1.f && name == voice + "_Varnek_Voice_Analyse")
            {
                mUndoSystem.BeginTransaction("Track " + std::to_string(n) + " Convert To Synthesis", true);
                mLoadUndo.mVoiceAnalysisOpen = true;
                return true;
            }
            if (mLoadUndo.mVoiceAnalysisOpen && name == voice + "_WavetableVoicePath")
            {
                mUndoSystem.EndTransaction(false);
                mLoadUndo.mVoiceAnalysisOpen = false;
                return true;
            }
        }
        return false;
    }
    if (product != kSequencerProduct)
        return false;
    const bool raised = value.IsFloat() && value.GetFloat() > 0.5f;
    if (raised && name == "ArpSeq_Randomize")
        mUndoSystem.SetNextTransactionName("Sequencer Regen");
    else if (raised && name == "ArpSeq_Apply")
        mUndoSystem.SetNextTransactionName("Sequencer Apply Random Values");
    else if (origin == kOriginEngine && !mUndoSystem.HasPendingTransactionName() &&
             mUndoSystem.NextChangeStartsTransaction())
    {
        for (const char* prefix : kSequencerStepPrefixes)
        {
            if (!StartsWith(name, prefix))
                continue;
            const std::int32_t current = mUndoSystem.GetCurrentTransactionIndex();
            if (mUndoSystem.GetTransactionName(static_cast<std::uint32_t>(current)) == kAutoRegenTransaction)
                mUndoSystem.TouchLastChange();
            else
                mUndoSystem.SetNextTransactionName(kAutoRegenTransaction);
            break;
        }
    }
    return false;
}

void BaseController::AddParameterUndo(std::int32_t origin, std::uint32_t id, const ParamValue& value, bool force)
{
    const ParamDescriptor& desc = mParamDescProxy.GetDescriptorFromParamId(id);
    if (desc.mName.empty())
        return;

    // A host change of a mapping source moves its destination too: that move is part of this change.
    const auto signedId = static_cast<std::int32_t>(id);
    if (origin == kOriginHost && mMappingMgr && mMappingMgr->IsMappedToNonMappable(id))
    {
        const auto& mappables = mMappingMgr->GetMappables();
        const auto entry = mappables.find(id);
        std::int32_t mapped = -1;
        if (!mappables.empty() && mMappingMgr->GetCurrentSlot() < 3 && entry != mappables.end() &&
            entry->second.mNbMapping < 2 && mMappingMgr->GetMappedParamId(id, mapped, 0) && mapped != -1)
            mLoadUndo.mMacroSkip.insert(mapped);
    }
    else if (!mLoadUndo.mMacroSkip.empty() && mLoadUndo.mMacroSkip.erase(signedId) != 0)
    {
        return;
    }

    if (RunProductUndoHooks(origin, id, desc, value))
        return;

    BaseParameter* param = FindParamInterface(id);
    // A value only shown to the listeners (a controller's takeover position) is no change.
    if (!param || !OriginStoresValue(origin))
        return;
    // A state or preset applied while the instance starts is no step: its load's end clears the history
    // (EndPresetLoadUndo), so no record is made; what it stored is kept for the records that follow.
    const bool dropped = !mReady && mControllerState.mStateLoading.load();
    ParamValue before = dropped ? ParamValue() : param->GetParamValue();
    if (desc.mFlags.test(kSavedInPreset))
    {
        if (!dropped)
            GetSnapshotValue(id, before);
        std::int32_t slot = 0;
        mParamDescProxy.GetSlotIdFromParamId(id, slot);
        // An instance's start stores dozens: kept by id until mAfter gets anything else. Slot 0's ids
        // stand for their names (no two alike), unless a name could pass for another slot's key.
        if (dropped && slot == 0 && mLoadUndo.mAfter.mValues.empty() && mLoadUndo.mAfter.mStringValues.empty() &&
            desc.mName.compare(0, kOtherSlotKeyPrefix.size(), kOtherSlotKeyPrefix) != 0)
        {
            if (mLoadUndo.mStartValues.empty())
                mLoadUndo.mStartValues.reserve(kStartValuesAtOnce);
            mLoadUndo.mStartValues.emplace_back(id, value);
            return;
        }
        const std::string key = GetSlotParamName(slot, desc.mName);
        if (value.IsFloat())
            mLoadUndo.mAfter.mValues[key] = value.GetFloat();
        else
            mLoadUndo.mAfter.mStringValues[key] =
                std::string(reinterpret_cast<const char*>(value.GetData()), value.GetSize());
    }
    if (dropped)
        return;
    if ((force || IsUndoableChange(origin, id)) && before != value)
    {
        mUndoSystem.AddChange(std::make_unique<ParameterUndoableChange>(id, before, value, this));
        OnParameterUndoRecorded(origin, id, value);
    }
}

} // namespace WrapperLib
} // namespace Velquin
