// The controller's MIDI learn services and the MIDI side of the host input: the host's controller
// mapping, learning a moving controller, the announcement of assignment changes, and the controller
// values that arrive through the "MIDI CC helper " parameters.
#include "wrapperlib/src/VST3/BaseController.h"

#include "jucevelquinlib/src/Midi/MidiAssignmentChange.h"
#include "jucevelquinlib/src/Preset/IPresetBrowserController.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VST3/VstParam.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

namespace Velquin {
namespace WrapperLib {

using JuceVelquinLib::MidiAssignmentChange;
using JuceVelquinLib::MidiAssignmentConfig;
using JuceVelquinLib::TakeoverMode;

namespace {

// The helper parameters lie channel by channel, at channel * kNbControllers + cc from the first
// helper, and a learned controller's key has the same form. Dividing by kNbControllers gives the
// channel back and the remainder gives the controller.
constexpr std::int32_t kNbControllers = MidiAssignmentConfig::kNbControllersPerChannel;
constexpr std::int32_t kNbChannels = MidiAssignmentConfig::kNbChannels;
// Marks an RPN byte that has not arrived. Received bytes are clamped to 0..127, so none can be
// mistaken for it.
constexpr std::uint8_t kUnsetByte = 0xFF;
// The centre of a relative controller: 64/127.
constexpr float kRelativeCentre = 64.f / 127.f;

constexpr std::int32_t kBankSelectMsb = 0;
constexpr std::int32_t kBankSelectLsb = 32;
constexpr std::int32_t kDataEntryMsb = 6;
constexpr std::int32_t kDataEntryLsb = 38;
// The NRPN and RPN number controllers are consecutive, 98 to 101, and HandleRpnController tests
// them as one range.
constexpr std::int32_t kNrpnLsb = 98;
constexpr std::int32_t kNrpnMsb = 99;
constexpr std::int32_t kRpnLsb = 100;
constexpr std::int32_t kRpnMsb = 101;
constexpr std::int32_t kMpeSlideDefault = 74;
// Positions of "Browse Preset" and "Browse Filter" in the reserved host parameter table: a controller
// that browses leaves its helper in the middle, so that each move reads as a step.
constexpr std::uint32_t kBrowsePresetIndex = 5;
constexpr std::uint32_t kBrowseFilterIndex = 7;
// Position of "MapAssignModeOn" in the controller parameter table.
constexpr std::uint32_t kMapAssignModeOnIndexInTable = 14;

const char* const kMpeEnabledName = "MPE_Enabled";
const char* const kMpeGlobalChannelName = "MPE_GlobalChannel";
const char* const kMpeSlideCCName = "MPE_SlideCC";
const char* const kMpeNoteChannelsName = "MPE_NoteChannelsNb";
// Put before the name of a shared controller parameter, these give the name of the parameter that
// reaches one part only.
const char* const kOnlySlot1Prefix = "OnlySlot1_";
const char* const kOnlySlot2Prefix = "OnlySlot2_";
const char* const kGenericControllerName = "Generic MIDI Controller";

// A normalised controller value as a 7-bit step, halves away from zero.
std::int32_t ToSevenBits(double value)
{
    // Example: 0.5 gives 63.5 and so step 64, the centre of a relative controller.
    return static_cast<std::int32_t>(std::lround(value * 127.0));
}

} // namespace

// Looks the name up within the slot, then turns the in-slot id into a global one. An unknown name
// and a slot out of range both give -1, so callers need a single test.
std::int32_t BaseController::FindReservedId(std::uint32_t slot, const std::string& name) const
{
    std::int32_t inSlotId = -1;
    if (slot >= kNbSlots || !mParamDescProxy.GetParamIdFromName(static_cast<int>(slot), name, inSlotId))
        return -1;
    return static_cast<std::int32_t>(MakeGlobalParamId(slot, static_cast<std::uint32_t>(inSlotId)));
}

// Returns false, with value left as it was, when the parameter does not exist or its content is
// not exactly one float.
bool BaseController::ReadFloatOffMessageThread(std::uint32_t id, float& value)
{
    BaseParameter* param = FindParamInterface(id);
    if (!param)
        return false;
    // A host parameter is always a float: read its atomic, never the object's value copy, which its
    // getter rewrites.
    if (auto* vst = dynamic_cast<VstParam*>(param))
    {
        value = static_cast<float>(vst->GetNormalized());
        return true;
    }
    std::uint32_t size = 0;
    const void* data = nullptr;
    GetParamValueRaw(id, size, data);
    // The size is checked before the copy: a parameter may hold a larger or smaller object than a
    // float, such as the MidiAssignmentChange record.
    if (!data || size != sizeof(float))
        return false;
    std::memcpy(&value, data, sizeof(float));
    return true;
}

// Has three outcomes: the caller's default when there is no such parameter, -1 when it exists but
// cannot be read as a float, and otherwise its value. The on/off tests in this file compare with
// "> 0.5" or "<= 0", so -1 counts as off there.
float BaseController::ReadReservedFloat(std::int32_t id, float missing)
{
    // Internal ids have bit 31 set: only -1 means none.
    if (id == -1 || !FindParamInterface(static_cast<std::uint32_t>(id)))
        return missing;
    float value = 0.f;
    return ReadFloatOffMessageThread(static_cast<std::uint32_t>(id), value) ? value : -1.f;
}

// The result 0 lets every channel pass, and n stands for the zero-based channel n - 1, hence the
// comparisons with ch + 1 at the callers. Without the parameter, nothing is filtered.
std::int32_t BaseController::ReadMidiChannelFilter()
{
    const std::int32_t id = GetReservedInternalParamId(0, kMidiChannel);
    if (id == -1)
        return 0;
    const std::size_t count = mParamDescProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(id)).GetNbItemNames();
    return ItemIndexOf(ReadReservedFloat(id, 0.f), count);
}

// --- The host's controller mapping.

Steinberg::tresult PLUGIN_API BaseController::getMidiControllerAssignment(Steinberg::int32 busIndex,
                                                                          Steinberg::int16 channel,
                                                                          Steinberg::Vst::CtrlNumber controller,
                                                                          Steinberg::Vst::ParamID& id)
{
    // The candidates are tried from the most specific to the most general: the MPE binding, the
    // parameter tied to this controller number, then the helper parameter of this controller and
    // channel. The first match wins. No exception may cross into the host, so both handlers log
    // and end in kResultFalse.
    try
    {
        CLog::Log(LogChannel::kMidi, CLog::kInfo, "BaseController::getMidiControllerAssignment : Move a midi controller");
        const std::int32_t ch = channel;
        const std::int32_t cc = controller;
        const bool mpe = ReadReservedFloat(FindReservedId(0, kMpeEnabledName), 0.f) > 0.5f;
        const std::int32_t filter = ReadMidiChannelFilter();
        // With MPE on, the channels are judged by the zone below instead. Without it, a filter of
        // 3 accepts only ch 2.
        if (!mpe && filter != 0 && filter != ch + 1)
            return Steinberg::kResultFalse;

        // Other buses have neither MPE nor fixed bindings and go straight to the helper
        // parameters.
        if (busIndex == 0)
        {
            if (mpe)
            {
                // The zone's master is either the first or the last channel, and its member
                // channels are counted from there towards the other end.
                const std::int32_t master =
                    ReadReservedFloat(FindReservedId(0, kMpeGlobalChannelName), 0.f) > 0.5f ? 15 : 0;
                const std::int32_t slideId = FindReservedId(0, kMpeSlideCCName);
                // The product is truncated: 0.5 gives controller 60, and 1.0 gives 120, which the
                // clamp brings down to 119.
                const std::int32_t slide =
                    slideId == -1 ? kMpeSlideDefault
                                  : std::clamp(static_cast<std::int32_t>(ReadReservedFloat(slideId, 0.f) * 120.f), 0, 119);
                const std::int32_t membersId = FindReservedId(0, kMpeNoteChannelsName);
                // Maps 0..1 to 1..15 member channels: 0 gives 1, 0.5 gives 7 + 1 = 8, and 1.0
                // gives 15, clamped to 14, so 15.
                const std::int32_t members =
                    membersId == -1
                        ? 15
                        : std::clamp(static_cast<std::int32_t>(ReadReservedFloat(membersId, 0.f) * 15.f), 0, 14) + 1;
                // With 5 members, master 0 keeps channels 0 to 5 and master 15 keeps channels 10
                // to 15. Anything else is outside the zone.
                if ((master == 0 && ch > members) || (master == 15 && ch < 15 - members))
                    return Steinberg::kResultFalse;
                // The mapping table knows the slide only as controller 74. If the slide is set to
                // 20, controller 20 is looked up as 74, while the real 74 must not match that
                // entry and goes on to the lookups below.
                if (cc != kMpeSlideDefault || slide == kMpeSlideDefault)
                {
                    std::int32_t bound = -1;
                    // The master channel is asked for as -1, members by their own number. A return
                    // of 0 means found, and the in-slot id still has to be made global.
                    if (mParamDescProxy.GetParamIdForMidiMapping(busIndex, ch == master ? -1 : ch,
                                                                 cc == slide ? kMpeSlideDefault : cc, bound) == 0)
                    {
                        id = static_cast<Steinberg::Vst::ParamID>(MakeGlobalParamId(0, static_cast<std::uint32_t>(bound)));
                        return Steinberg::kResultTrue;
                    }
                }
            }

            std::int32_t position = -1;
            if (mParamDescProxy.GetParamIdForMidiCC(cc, position) == 0)
            {
                const std::int32_t reserved = static_cast<std::int32_t>(MakeGlobalParamId(0, static_cast<std::uint32_t>(position)));
                const std::int32_t part1 = GetControllerParamId(0, kSlot1MidiChannel);
                const std::int32_t part2 = GetControllerParamId(0, kSlot2MidiChannel);
                // The choice between parts needs both channel parameters. Without them a single
                // parameter serves all channels.
                if (part1 == -1 || part2 == -1)
                {
                    id = static_cast<Steinberg::Vst::ParamID>(reserved);
                    return Steinberg::kResultTrue;
                }
                // A part hears this channel when its setting is item 0 or item ch + 1, the same
                // convention as the channel filter.
                auto listens = [this, ch](std::int32_t partId) {
                    const std::size_t count =
                        mParamDescProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(partId)).GetNbItemNames();
                    // With no item names there is no channel choice to read, so the part listens
                    // to everything.
                    if (count == 0)
                        return true;
                    const std::int32_t item = ItemIndexOf(ReadReservedFloat(partId, 0.f), count);
                    return item == 0 || item == ch + 1;
                };
                const bool first = listens(part1);
                const bool second = listens(part2);
                // Both parts listening use the shared parameter, neither means the controller is
                // refused, and exactly one needs the variant that leaves the other part alone.
                if (first && second)
                {
                    id = static_cast<Steinberg::Vst::ParamID>(reserved);
                    return Steinberg::kResultTrue;
                }
                if (!first && !second)
                    return Steinberg::kResultFalse;
                const std::string& name = mParamDescProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(reserved)).mName;
                const std::int32_t only = FindReservedId(0, std::string(first ? kOnlySlot1Prefix : kOnlySlot2Prefix) + name);
                // Without the part's own parameter the controller would reach a parameter that does not exist.
                if (only == -1)
                    return Steinberg::kResultFalse;
                id = static_cast<Steinberg::Vst::ParamID>(only);
                return Steinberg::kResultTrue;
            }
        }

        const std::uint32_t firstHelper = mParamDescProxy.GetFirstMIDICCHelperVstIndex();
        // A negative number would name an id below the helper block, that is, another parameter.
        if (cc < 0 || ch < 0 || cc >= kNbControllers || ch >= kNbChannels)
            return Steinberg::kResultFalse;
        // HandleMidiHelperValue undoes this sum with a division and a remainder, so the two
        // formulas have to change together.
        const std::uint32_t helper = firstHelper + static_cast<std::uint32_t>(ch * kNbControllers + cc);
        // Without helper parameters (an unset first index) the sum lands outside the block.
        if (!IsMidiCCHelperIndex(firstHelper, helper))
            return Steinberg::kResultFalse;
        // Tested before id is written, so a held controller leaves the host without a parameter
        // for it.
        if (IsHeldByPartPresetParam(cc, ch))
            return Steinberg::kResultFalse;
        id = helper;
        return Steinberg::kResultTrue;
    }
    catch (const std::exception& e)
    {
        // An exception may carry an empty text, in which case a fixed one is logged.
        CLog::Log(LogChannel::kMidi, CLog::kError, *e.what() ? e.what() : "Unknown exception");
    }
    catch (...)
    {
        CONTROLLER_ASSERT_FAILED(LogChannel::kMidi, "false");
    }
    return Steinberg::kResultFalse;
}

bool BaseController::IsHeldByPartPresetParam(std::int32_t cc, std::int32_t channel)
{
    // While the first part of the two-part mode is edited, a controller learned to a plain preset value
    // of slot 0 is not taken from the host, unless learning is on.
    JuceVelquinLib::IPresetManager* manager = GetPresetManager();
    // Without a preset manager, or in another mode or part, nothing is held back.
    if (!manager || manager->GetPresetMode() != 1 || manager->GetCurrentPart() != 0)
        return false;
    const std::int32_t learned = GetParamAssignedToCC(cc, channel, false);
    if (learned == -1 || GetSlotFromParamId(static_cast<std::uint32_t>(learned)) != 0)
        return false;
    const ParamDescriptor& desc = mParamDescProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(learned));
    // If the learn parameter is missing it reads as 0, that is, learning off, and the controller
    // stays held.
    return !desc.mMappable && desc.mFlags.test(kSavedInPreset) &&
           ReadReservedFloat(GetMidiLearnParamId(), 0.f) <= 0.f;
}

// --- Configuration edits that the editor asks for.

std::int32_t BaseController::RemoveConfig(const std::string& name)
{
    // Clears the selected parameter before the configuration goes, so that the next controller to
    // move is not learned to it.
    ResetParamSelectedForMidiAssign();
    return MidiConfigManager::RemoveConfig(name);
}

void BaseController::SetCCRelative(bool relative, std::int32_t cc, std::int32_t channel, bool controller)
{
    // One lock spans the switch and the edit, so no other holder of the mutex can come between
    // them and the edit lands in the configuration in use.
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    SwitchToCurrentlyUsedConfig(controller);
    MidiConfigManager::SetCCRelative(relative, cc, channel, controller);
}

void BaseController::SetCCMinMax(float min, float max, std::int32_t cc, std::int32_t channel, bool controller)
{
    // Same order as in SetCCRelative: switch to the configuration in use first, then edit it under
    // the same lock.
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    SwitchToCurrentlyUsedConfig(controller);
    MidiConfigManager::SetCCMinMax(min, max, cc, channel, controller);
}

// Changes the configuration under the lock, then announces the change after releasing it: to
// listeners through the assignment-changed parameter, to the host, and to the open dialog. A cc of
// -1 removes the parameter's assignment. If the base class refuses the change, nothing is
// announced.
bool BaseController::SetMIDICCAssigned(std::int32_t paramId, std::int32_t cc, std::int32_t channel, bool controller)
{
    MidiAssignmentChange record;
    {
        std::lock_guard<std::recursive_mutex> lock(mEditMutex);
        SwitchToCurrentlyUsedConfig(controller);
        if (!MidiConfigManager::SetMIDICCAssigned(paramId, cc, channel, controller))
            return false;
        record.mParamId = paramId;
        record.mControllerConfig = controller ? 1 : 0;
        // A removal has no controller to describe, so the record then carries only the parameter
        // and the configuration kind.
        if (cc != -1)
        {
            // The record is filled from the configuration rather than from the arguments, so
            // listeners get the range and relative flag that are stored for this controller.
            const MidiAssignmentConfig& current = GetCurrentConfig(controller);
            record.mParamId = current.GetCCParamId(cc, channel);
            record.mCC = cc;
            record.mChannel = channel;
            record.mMin = current.GetCCMin(cc, channel);
            record.mMax = current.GetCCMax(cc, channel);
            record.mRelative = current.IsCCRelative(cc, channel) ? 1 : 0;
        }
    }
    const std::int32_t changedId = GetAssignmentChangedParamId();
    // Sent after this function's lock is gone: whatever reacts to the value does not run inside
    // it.
    if (changedId != -1)
        SetParamValue(kOriginEdit, static_cast<std::uint32_t>(changedId),
                      ParamValue(&record, MidiAssignmentChange::kSize));
    // Makes the host ask getMidiControllerAssignment again. Its answers depend on the assignments,
    // through IsHeldByPartPresetParam.
    RestartComponent(Steinberg::Vst::kMidiCCAssignmentChanged);
    if (mPlugView && cc != -1)
        RefreshMidiAssignDialog(paramId);
    return true;
}

void BaseController::ResetParamSelectedForMidiAssign()
{
    const std::int32_t id = GetReservedInternalParamId(0, kCurrentParamIdSelectedForMidiCC);
    // MIDICCAssignmentParamChanged reads this value back as -1, and LearnMidiCC then does nothing.
    if (id != -1)
        SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(-1.f));
}

void BaseController::SetLastSelectedParameterId(std::int32_t id, bool unassign, bool toggleLearn,
                                                juce::Component* component)
{
    const std::int32_t learnId = GetMidiLearnParamId();
    // Touching the learn switch while learning is on drops the current selection instead of
    // selecting the switch itself.
    if (id == learnId && IsMidiLearnOn())
    {
        ResetParamSelectedForMidiAssign();
        return;
    }
    const std::int32_t selectedId = GetReservedInternalParamId(0, kCurrentParamIdSelectedForMidiCC);
    ParamMappingMgr* mapping = mMappingMgr.get();
    const ParamDescriptor* desc = &mParamDescProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(id));
    // This block serves mapping assignment and, except for the assign-mode switch, does not end
    // the call: the same click can go on to select the parameter for MIDI learn below.
    if (mapping && (mapping->IsAssignModeOn() || mapping->IsMacroAssignOn()))
    {
        if (id == GetControllerParamId(0, kMapAssignModeOnIndexInTable))
            return;
        // In hardware assignment a click gives the remembered hardware source a target, whatever it clicks.
        if (!desc->mMappable || mapping->IsAssignModeOn())
        {
            // Only a parameter that the host can automate and that is not internal may become a
            // mapping target.
            const bool automatable = (desc->mVstFlags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0;
            if (!IsInternalParamId(static_cast<std::uint32_t>(id)) && automatable)
                mapping->AssignSelectedMappingTo(id);
        }
        else
        {
            mapping->PrintMappingInfo(id);
            // SetLastSelectedParam is an argument here, so it has run before SelectParamForMapping
            // starts. An index of -1 leaves the selection parameter unchanged.
            const std::int32_t index =
                mapping->SelectParamForMapping(static_cast<std::uint32_t>(id), mapping->SetLastSelectedParam(id));
            if (index != -1 && selectedId != -1)
                SetParamValue(kOriginEdit, static_cast<std::uint32_t>(selectedId),
                              ParamValue(static_cast<float>(index)));
        }
    }
    if (desc->mMappable)
    {
        // A mapping source learns through the parameter it drives.
        if (!mapping || mapping->GetCurrentSlot() >= 3)
            return;
        const auto& mappables = mapping->GetMappables();
        const auto entry = mappables.find(static_cast<std::uint32_t>(id));
        std::int32_t mapped = -1;
        // The source must lead to one parameter without doubt. With more than one mapping, or none
        // that resolves, there is no clear parameter to learn and the call ends.
        if (entry == mappables.end() || entry->second.mNbMapping > 1 ||
            !mapping->GetMappedParamId(static_cast<std::uint32_t>(id), mapped, 0) || mapped == -1)
            return;
        // The id and the descriptor are replaced together, so the checks below judge the driven
        // parameter and not the source.
        id = mapped;
        desc = &mParamDescProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(id));
    }
    if (!desc->mMidiAssignable)
        return;
    if (IsInternalParamId(static_cast<std::uint32_t>(id)))
    {
        CLog::Log(LogChannel::kMidi, CLog::kError,
                  "SetLastSelectedParameterId::Framework does not allow to perform MIDI assignement on a internal "
                  "parameter " + desc->mName);
        return;
    }
    // Learning is switched on for a selection and off for an unassign, and it is written only when
    // the state really changes, which spares listeners a repeated value.
    if (toggleLearn && learnId != -1)
    {
        if (!unassign && !IsMidiLearnOn())
            SetParamValue(kOriginEdit, static_cast<std::uint32_t>(learnId), ParamValue(1.f));
        else if (unassign && IsMidiLearnOn())
            SetParamValue(kOriginEdit, static_cast<std::uint32_t>(learnId), ParamValue(0.f));
    }
    // Must stay after the toggle: a click that has just switched learning on is meant to go on and
    // select its parameter.
    if (!IsMidiLearnOn())
        return;
    if (unassign)
    {
        // The -1 for controller and channel asks for removal of whatever this parameter has.
        SetMIDICCAssigned(id, -1, -1, false);
        return;
    }
    // The id travels as a float and MIDICCAssignmentParamChanged casts it back. A float holds
    // whole numbers exactly only up to 16,777,216, and internal ids, which have bit 31 set, were
    // turned away above.
    if (selectedId != -1)
        SetParamValue(kOriginEdit, static_cast<std::uint32_t>(selectedId), ParamValue(static_cast<float>(id)));
    if (!toggleLearn && mPlugView)
        ShowMidiAssignDialog(id, component);
}

// Returns the id of the parameter waiting for a controller. A missing parameter, missing data, a
// wrong size and a stored -1 all come out as -1, so callers have one case for "nothing selected".
std::int32_t BaseController::MIDICCAssignmentParamChanged()
{
    const std::int32_t id = GetReservedInternalParamId(0, kCurrentParamIdSelectedForMidiCC);
    if (id == -1)
        return -1;
    std::uint32_t size = 0;
    const void* data = nullptr;
    GetParamValueRaw(static_cast<std::uint32_t>(id), size, data);
    if (!data)
        return -1;
    if (size != sizeof(float))
    {
        CLog::Log(LogChannel::kMidi, CLog::kDebug,
                  "MIDICCAssignmentParamChanged - current id selected has a size which is different of 4");
        return -1;
    }
    float value = 0.f;
    std::memcpy(&value, data, sizeof(float));
    // Converting NaN or infinity to an integer is undefined behaviour, so such values are turned
    // away before the cast.
    if (!std::isfinite(value))
        return -1;
    return static_cast<std::int32_t>(value);
}

std::int32_t BaseController::GetParamAssignedToCC(std::int32_t cc, std::int32_t channel, bool controller)
{
    // Takes the recursive mutex itself, so it may be called with or without the lock held.
    std::lock_guard<std::recursive_mutex> lock(mEditMutex);
    return GetCurrentConfig(controller).GetCCParamId(cc, channel);
}

// The last condition LearnMidiCC tests before it binds. This implementation accepts every
// controller and channel.
bool BaseController::AcceptMidiLearn(std::int32_t, std::int32_t)
{
    return true;
}

// Binds the moving controller to the selected parameter while learning is on. The pairing is made
// one to one by removing the controller's former parameter and the parameter's former controller
// before the new assignment.
void BaseController::LearnMidiCC(std::int32_t cc, std::int32_t channel)
{
    const std::int32_t selected = MIDICCAssignmentParamChanged();
    if (selected == -1 || ReadReservedFloat(GetMidiLearnParamId(), 0.f) <= 0.f || !AcceptMidiLearn(cc, channel))
        return;
    std::int32_t heldCC = -1;
    std::int32_t heldChannel = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(mEditMutex);
        const MidiAssignmentConfig::ControllerRef* ref = GetCurrentConfig(false).FindParamController(selected);
        // Only a plain controller counts as held. A reference of another kind leaves both values
        // at -1.
        if (ref && ref->mKind == JuceVelquinLib::eCC && ref->mControllerKey >= 0)
        {
            // Copied out as numbers, because the reference points into the configuration, which
            // the assignments below change once the lock is released.
            heldCC = ref->mControllerKey % kNbControllers;
            heldChannel = ref->mControllerKey / kNbControllers;
        }
    }
    // A moving controller sends many values. After the first has been learned, the rest stop here
    // instead of announcing the same assignment again.
    if (heldCC == cc && heldChannel == channel)
        return;
    // The controller may still drive another parameter, which has to let go of it first.
    const std::int32_t other = GetParamAssignedToCC(cc, channel, false);
    if (other != -1 && other != selected)
        SetMIDICCAssigned(other, -1, -1, false);
    // Going from controller 7 on channel 0 to controller 7 on channel 1 removes the old assignment
    // because the channel differs. With no controller held, heldChannel is -1 and the removal runs
    // as well.
    if ((heldCC != -1 && cc != heldCC) || channel != heldChannel)
        SetMIDICCAssigned(selected, -1, -1, false);
    SetMIDICCAssigned(selected, cc, channel, false);
}

// Reduces an encoder value to a direction: 1, -1 or 0 for no step. The size of the move is
// dropped, so a fast turn still counts as one step per value.
std::int32_t BaseController::GetRelativeEncoderStep(std::uint32_t id, float value)
{
    if (GetCurrentControllerConfigName() == kGenericControllerName)
    {
        // This controller's encoders send absolute values: the direction is read from the last one.
        static std::map<std::uint32_t, float> sLastValues;
        const auto found = sLastValues.find(id);
        // The first value has nothing to be compared with. It is only remembered, and no step is
        // reported.
        if (found == sLastValues.end())
        {
            sLastValues.emplace(id, value);
            return 0;
        }
        const float last = found->second;
        found->second = value;
        if (value > last)
            return 1;
        if (value < last)
            return -1;
        // An absolute encoder at the end of its range repeats its value while it is still being
        // turned. A repeated 1.0 therefore counts as a step up and a repeated 0 as a step down.
        return value > 0.5f ? 1 : -1;
    }
    // The centre and zero both mean no movement. The write of the centre below is thus no step
    // itself if it is read back here.
    if (value == kRelativeCentre || value == 0.f)
        return 0;
    // 65/127 gives 65 - 64 = 1, while 60/127 gives -4, clamped to -1.
    const std::int32_t step = std::clamp(ToSevenBits(value) - 64, -1, 1);
    SetParamValue(kOriginEdit, id, ParamValue(kRelativeCentre));
    return step;
}

// --- Controller values through the helper parameters.

Steinberg::tresult BaseController::HandleMidiHelperValue(std::uint32_t id, double value, std::int32_t channelFilter)
{
    // The id must lie in the helper block, otherwise the controller and channel worked out below
    // mean nothing. The value then goes through RPN collection, bank select, learning and finally
    // the assigned parameter, and each stage may end the call.
    const std::uint32_t first = mParamDescProxy.GetFirstMIDICCHelperVstIndex();
    const std::int32_t index = static_cast<std::int32_t>(id - first);
    const std::int32_t cc = index % kNbControllers;
    const std::int32_t ch = index / kNbControllers;
    VstParam* helper = FindParameter(id);
    if (helper)
        helper->setNormalized(value);
    CLog::Log(LogChannel::kMidi, CLog::kInfo, "Velquin::WrapperLib::BaseController::setParamNormalized", "[", __LINE__,
              "] MidiAssignment Parameter: midi cc ", cc, " chan ", ch, " val ", value);

    // Only meaningful when HandleRpnController returns true. On false the value goes on as an
    // ordinary controller.
    Steinberg::tresult rpnResult = Steinberg::kResultFalse;
    if (HandleRpnController(cc, ch, value, rpnResult))
        return rpnResult;

    // Both bank select controllers return before LearnMidiCC, so they cannot be learned on this
    // path. A bank select on a filtered channel is ignored but still answered with kResultOk.
    if (cc == kBankSelectMsb)
    {
        CLog::Log(LogChannel::kMidi, CLog::kNotice, "Midi message catch to select a bank ", kBankSelectMsb, " chan ", ch,
                  " val ", value);
        if (channelFilter == 0 || channelFilter == ch + 1)
        {
            JuceVelquinLib::IPresetManager* manager = GetPresetManager();
            // The exception leaves this function, so the caller has to handle it.
            if (!manager)
                throw std::runtime_error("The preset Browser Controller hasn't been created yet");
            manager->IncrementStatistic("Preset", "CC MSB");
            JuceVelquinLib::IPresetBrowserController& browser = manager->GetPresetBrowserController();
            // Held until the end of the block, so the playlist count and the bank change fall
            // under the same access.
            ScopedMessageThreadAccess access;
            JuceVelquinLib::IPlaylistController& playlists = browser.GetPlaylistController();
            // Playlists count from 0: a value of 3/127 picks the fourth, and is ignored when only
            // three exist.
            const std::int32_t bank = ToSevenBits(value);
            if (bank >= 0 && bank < playlists.GetPlaylistCount())
                playlists.SetCurrentBank(bank);
        }
        return Steinberg::kResultOk;
    }
    if (cc == kBankSelectLsb)
        return Steinberg::kResultOk;

    // Learning comes before the lookup, so the lookup works on the assignments as learning has
    // left them.
    LearnMidiCC(cc, ch);

    float min = 0.f;
    float max = 1.f;
    bool relative = false;
    TakeoverMode mode = JuceVelquinLib::eTakeoverNone;
    const std::int32_t target = GetCCAssignment(cc, ch, true, min, max, relative, mode);
    if (target == -1)
    {
        CLog::Log(LogChannel::kMidi, CLog::kInfo, " Param midi ", id, " not assigned");
        return Steinberg::kResultOk;
    }
    const std::uint32_t targetId = static_cast<std::uint32_t>(target);
    if (helper && (target == GetReservedVstParamId(0, kBrowsePresetIndex) ||
                   target == GetReservedVstParamId(0, kBrowseFilterIndex)))
        helper->setNormalized(0.5);

    // Places the value in the assigned range: with min 0.2 and max 0.6, a value of 0.5 becomes
    // 0.4.
    float scaled = min + (max - min) * static_cast<float>(value);
    // In this mode scaled is handed over both as the input and as the value to adjust. The return
    // value is not used, and the result is written below without a catch-up test.
    if (mode == JuceVelquinLib::eTakeoverLegacyRelative)
        ApplyTakeover(0, cc, ch, mode, scaled, scaled);

    auto currentValue = [this, targetId](float& out) { return ReadFloatOffMessageThread(targetId, out); };
    if (relative)
    {
        float current = 0.f;
        if (!currentValue(current))
            return Steinberg::kResultFalse;
        // The distance from the centre is the move, scaled to the range: 65/127 adds 1/127 of max
        // - min. The sum is clamped, so turning on past an end stays there.
        const float next = current + (static_cast<float>(value) - kRelativeCentre) * (max - min);
        SetParamValue(kOriginMidiController, targetId, ParamValue(std::clamp(next, min, max)));
    }
    else if (mode == JuceVelquinLib::eTakeoverLegacyRelative)
    {
        SetParamValue(kOriginMidiController, targetId, ParamValue(scaled));
    }
    else
    {
        float current = 0.f;
        if (!currentValue(current))
            return Steinberg::kResultFalse;
        // Starts from the parameter's present value. What gets written afterwards is current as
        // ApplyTakeover leaves it, not scaled.
        const bool apply = ApplyTakeover(0, cc, ch, mode, scaled, current);
        // Listeners see where the controller stands even while it has not caught the parameter.
        SetParamValue(kOriginTakeoverDisplay, targetId, ParamValue(scaled));
        if (apply)
            SetParamValue(kOriginMidiController, targetId, ParamValue(current));
    }
    // Reads the parameter again, so the display shows what it holds now and not what was
    // requested. The two differ while the controller has not caught the parameter.
    float shown = 0.f;
    if (ReadFloatOffMessageThread(targetId, shown))
        ShowOnHardwareDisplay(targetId, shown);
    return Steinberg::kResultOk;
}

// Collects the bytes of an RPN or NRPN message across calls. It returns true only when a data
// entry MSB completes a message, and result is set only then. Other bytes are recorded but return
// false, so the caller still treats them as ordinary controllers.
bool BaseController::HandleRpnController(std::int32_t cc, std::int32_t channel, double value,
                                         Steinberg::tresult& result)
{
    if (cc != kDataEntryMsb && cc != kDataEntryLsb && (cc < kNrpnLsb || cc > kRpnMsb))
        return false;
    const std::uint8_t byte = static_cast<std::uint8_t>(std::clamp(ToSevenBits(value), 0, 127));
    // Data bytes from one channel must not be joined with those of another.
    if (channel != mRpn.mChannel)
    {
        mRpn.mDataMsb = kUnsetByte;
        mRpn.mDataLsb = kUnsetByte;
        mRpn.mChannel = channel;
    }
    switch (cc)
    {
    case kNrpnMsb:
    case kRpnMsb:
        mRpn.mNumberMsb = byte;
        break;
    case kNrpnLsb:
    case kRpnLsb:
        mRpn.mNumberLsb = byte;
        break;
    case kDataEntryLsb:
        // The data LSB is only stored. It has to come before the MSB, since the MSB is what
        // triggers the message.
        mRpn.mDataLsb = byte;
        return false;
    default: // data entry MSB
        mRpn.mDataMsb = byte;
        if (mRpn.mNumberMsb == kUnsetByte || mRpn.mNumberLsb == kUnsetByte || mRpn.mDataLsb == kUnsetByte)
            return false;
        // Even when no parameter is assigned to the number, the message counts as handled and the
        // caller gets kResultFalse to return.
        result = ResolveRpnMessage() ? Steinberg::kResultOk : Steinberg::kResultFalse;
        return true;
    }
    // Reached by number bytes only. The latest of them decides between RPN and NRPN, and a new
    // number makes earlier data bytes void.
    mRpn.mNrpn = cc == kNrpnMsb || cc == kNrpnLsb;
    mRpn.mDataMsb = kUnsetByte;
    mRpn.mDataLsb = kUnsetByte;
    return false;
}

bool BaseController::ResolveRpnMessage()
{
    // Joins two 7-bit halves: MSB 1 and LSB 5 give 133. The caller has made sure that all four
    // bytes are set.
    const std::int32_t number = mRpn.mNumberMsb * 128 + mRpn.mNumberLsb;
    const std::int32_t data = mRpn.mDataMsb * 128 + mRpn.mDataLsb;
    std::int32_t target = -1;
    {
        std::lock_guard<std::recursive_mutex> lock(mEditMutex);
        const MidiAssignmentConfig& config = GetCurrentConfig(true);
        // An empty name means there is no configuration to look in. The failing returns leave the
        // collected bytes in place; only a resolved message clears them.
        if (config.GetName().empty())
            return false;
        const MidiAssignmentConfig::RPNMap& map = mRpn.mNrpn ? config.mNRPNAssignments : config.mRPNAssignments;
        const auto found = map.find(MidiAssignmentConfig::RPNKey(number, mRpn.mChannel));
        if (found == map.end() || found->second.mParamId == -1)
            return false;
        // The id is copied so that the parameter can be set after the lock is released.
        target = found->second.mParamId;
    }
    const ParamDescriptor& desc = mParamDescProxy.GetDescriptorFromParamId(static_cast<std::uint32_t>(target));
    float normalized = 0.f;
    if (data <= 16383)
    {
        // A signed 14-bit fraction: 8192 is -1, 8191 just under +1.
        const float fraction = data < 8192 ? static_cast<float>(data) / 8192.f : static_cast<float>(data) / 8192.f - 2.f;
        // A factor of 0 counts as 1, which avoids a division by zero. Example: data 4096 is 0.5,
        // and with a factor of 2 the mapping receives 0.25; data 12288 is 1.5 - 2 = -0.5.
        const float scale = desc.mRpnScaleFactor != 0.f ? desc.mRpnScaleFactor : 1.f;
        normalized = desc.mMapping.ValueToNormalized(fraction / scale);
    }
    CLog::Log(LogChannel::kMidi, CLog::kNotice, "<== MSB : ", static_cast<int>(mRpn.mDataMsb), " LSB : ",
              static_cast<int>(mRpn.mDataLsb), " / Param : ", number, " / ValueNorm : ", normalized,
              " / Data Received : ", data);
    // Clears the number and the data but keeps the channel, so the next message must send its
    // number again. It comes after the log line, which still prints the bytes.
    mRpn = RpnState{kUnsetByte, kUnsetByte, kUnsetByte, kUnsetByte, mRpn.mChannel, false};
    SetParamValue(kOriginMidiController, static_cast<std::uint32_t>(target), ParamValue(normalized));
    return true;
}

} // namespace WrapperLib
} // namespace Velquin
