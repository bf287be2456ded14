/*
 * Answers the mapping code's requests by passing them to the controller, or to the preset manager
 * and undo system that the controller hands out. No service pointer is kept: a method that needs
 * one asks mOwner for it on every call and tests it for null. Without a preset manager the queries
 * give false or default flags and the notifications do nothing. Parameter undo, names, display
 * text and the two id tables go straight to the controller without such a test.
 */
#include "wrapperlib/src/VST3/MappingHostPort.h"

#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"

namespace Velquin {
namespace WrapperLib {

bool MappingHostPort::HasPresetManager()
{
    return mOwner.GetPresetManager() != nullptr;
}

IParamMappingHost::PresetFlags MappingHostPort::GetCurrentPresetFlags()
{
    PresetFlags flags;
    JuceVelquinLib::IPresetManager* manager = mOwner.GetPresetManager();
    // The flags go back as constructed here; HasPresetManager tells this case apart from a preset
    // that has the same flags.
    if (!manager)
        return flags;
    const JuceVelquinLib::PresetDataId id = manager->GetCurrentPresetId();
    flags.mMulti = id.mMulti != 0;
    flags.mConverted = id.mMultiFromSingle;
    flags.mConvertedSlot = id.mLoadedSlot;
    flags.mFactory = id.mIsFactory;
    flags.mPlaylistPreset = id.mPlaylistPreset;
    flags.mPlaylistMappingInitialized = id.mPlaylistPresetMappingInitialized;
    return flags;
}

bool MappingHostPort::GetCurrentPresetValue(const std::string& name, std::string& bytes)
{
    JuceVelquinLib::IPresetManager* manager = mOwner.GetPresetManager();
    if (!manager)
        return false;
    // False can thus come from the manager or from its absence; in the latter case bytes is left
    // untouched.
    return manager->GetCurrentPresetStringValue(name, bytes);
}

bool MappingHostPort::CanRecordUndo()
{
    JuceVelquinLib::UndoSystem* undo = mOwner.GetUndoSystem();
    // A busy undo system counts the same as none. AddUndoStep tests only that the system exists,
    // so a caller that cares about the busy state has to ask here first.
    return undo && !undo->IsBusy();
}

void MappingHostPort::AddUndoStep(std::function<bool()> redo, std::function<bool()> undo, const std::string& name)
{
    // Without an undo system the step is dropped, and neither function is run here.
    if (JuceVelquinLib::UndoSystem* system = mOwner.GetUndoSystem())
        system->AddLambdaChange(std::move(redo), std::move(undo), name);
}

// The last argument is ignored: grouped and ungrouped changes reach the controller alike.
void MappingHostPort::AddParameterUndo(std::int32_t origin, std::uint32_t id, const ParamValue& value, bool)
{
    mOwner.AddParameterUndo(origin, id, value);
}

void MappingHostPort::MarkPresetModified()
{
    if (JuceVelquinLib::IPresetManager* manager = mOwner.GetPresetManager())
        manager->MarkPresetModified(0, -1);
}

void MappingHostPort::CountUsageEvent(const std::string& category, const std::string& event)
{
    if (JuceVelquinLib::IPresetManager* manager = mOwner.GetPresetManager())
        manager->IncrementStatistic(category, event);
}

void MappingHostPort::SetParamName(std::uint32_t id, const std::string& name)
{
    mOwner.SetParamName(id, name);
}

bool MappingHostPort::SwitchControllerTab(std::int32_t, std::int32_t, std::string&)
{
    // This product's browser never switches slots; without one the answer is the same.
    JuceVelquinLib::IPresetManager* manager = mOwner.GetPresetManager();
    // The null test comes first because the second test goes through the pointer. The result is
    // false in either case and the message string is never filled; only the log entry depends on
    // the test.
    if (!manager || !manager->HasPresetBrowserController())
        LogAbsentService("the preset browser controller", "switching the controller tab to a slot");
    return false;
}

void MappingHostPort::ShowOnHardwareDisplay(const std::string& text)
{
    mOwner.SetHardwareDisplayText(text);
}

std::int32_t MappingHostPort::GetControllerParamId(std::uint32_t slot, std::uint32_t index) const
{
    return mOwner.GetControllerParamId(slot, index);
}

std::int32_t MappingHostPort::GetReservedInternalParamId(std::uint32_t slot, std::uint32_t index) const
{
    return mOwner.GetReservedInternalParamId(slot, index);
}

} // namespace WrapperLib
} // namespace Velquin
