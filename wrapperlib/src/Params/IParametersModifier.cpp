/*
 * Keeps, for each slot, tables that turn a fixed index into the global id of a named parameter,
 * and uses them to route slot 0 controller parameters to slots 1 and 2. ResolveReservedParamIds
 * looks the names up in a slot's instrument description and stores the ids, which the getters then
 * read one at a time as relaxed atomics. ResolveSlotOnlyParams depends on those tables being
 * filled, slot 0's pass included, since that pass writes the transfer ids of the other slots.
 * Throughout, -1 stands for a parameter that is absent.
 */
#include "wrapperlib/src/Params/IParametersModifier.h"

#include <cstring>
#include <string>
#include <string_view>

namespace Velquin {
namespace WrapperLib {

// A name's position is its index in the id rows, so entries can't be reordered or dropped without
// moving the ids behind them. The blank at index 7 holds its place: "GUI Size" stays at 8.
const std::array<const char*, kNbControllerParams> kControllerParamNames = {
    "KeyboardNote1", "NoteColor1", "SlotChoice1", "ControllerTabSelect1", "PresetLoading", "BuildNumber",
    "PresetMode", "", "GUI Size", "Anti-aliasing", "FrameLimiter", "Mono", "MonoInput", "MonoOutput",
    "MapAssignModeOn", "MapControllerTab", "MapFilterMode", "Macro Edited", "MacroAssignIndex",
    "CurrentMapAssignTargetParamId", "FirstPlayableNote", "MIDITakeOverMode", "MIDIAccelerationMode", "Split Mode",
    "Split Point", "Bass On/Off", "Grey Keys", "Lower Split", "Upper Split", "MIDI Mode", "Slot1_LowNote",
    "Slot1_HighNote", "Slot1_MidiChannel", "Slot1_Transpose", "Slot1_TransposeOctave", "Slot2_LowNote",
    "Slot2_HighNote", "Slot2_MidiChannel", "Slot2_Transpose", "Slot2_TransposeOctave", "MPE_Enabled",
    "MPE_GlobalChannel", "MPE_NoteChannelsNb", "MPE_SlideCC", "MPE_SlideMode", "LatencyUpdated", "Firmware Update",
};

const std::array<const char*, kNbReservedVstParams> kReservedVstParamNames = {
    "MPE_PitchBend_0", "MPE_Aftertouch_0", "MPE_Brightness_0", "VST_ProgramChange_0", "Select Preset Timeout",
    "Browse Preset", "Validate Preset", "Browse Filter", "Validate Filter", "Select Multi Filter", "Clear Filters",
    "Active Filter Preset", "Active Filter Category", "SendValuesToMIDIController", "Previous Preset",
    "Next Preset", "Oct Minus", "Oct Plus", "Select TorvaneMk2 Filter", "MPE_GlobalBrightness",
};

const std::array<const char*, kNbReservedInternalParams> kReservedInternalParamNames = {
    "__Mapped__0", "__HW_Mapped__0", "MIDI Assign", "CurrentParamIdSelectedForMidiCCAssignment",
    "ParamIdMidiAssignmentChanged", "MIDI Channel", "CPU", "MIDI Controller", "MidiControllerName",
    "Hardware Display", "", "Hardware TorvaneMk2 Filter Display", "GUI Visible", "Minimalistic View",
};

// Serves twice: slot 0 parameter names are matched against it, and its entries are the endings of
// the transfer names, as in "SlotTransfer1_VST3_PitchBend". Both uses share the same index.
const std::array<const char*, kNbVst3MidiParams> kVst3MidiParamNames = {
    "VST3_PitchBend", "VST3_AfterTouch", "VST3_CtrlSustainOnOff", "VST3_CtrlSustenutoOnOff",
    "VST3_CtrlSoftPedalOnOff", "VST3_CtrlExpression", "VST3_CtrlModWheel", "VST3_CtrlBreath",
    "VST3_CtrlAllNotesOff", "VST3_CtrlAllSoundsOff", "VST3_CtrlOmniModeOff", "VST3_CtrlOmniModeOn",
    "VST3_CtrlPolyModeOnOff", "VST3_CtrlPolyModeOn",
};

namespace {

const char* const kPanicName = "Panic";
const char* const kSlotTransferPrefix = "SlotTransfer";
constexpr std::string_view kOnlySlot1Prefix = "OnlySlot1_";
constexpr std::string_view kOnlySlot2Prefix = "OnlySlot2_";

template <std::size_t N>
void FillRow(std::array<std::atomic<std::int32_t>, N>& row, std::int32_t value)
{
    for (auto& id : row)
        id.store(value, std::memory_order_relaxed);
}

template <std::size_t N>
std::int32_t ReadRow(const ParamIdRows<N>& rows, std::uint32_t slot, std::uint32_t index)
{
    // An out-of-range slot or index gives the same -1 as an absent parameter, so callers need a
    // single test.
    if (slot >= kNbSlots || index >= N)
        return -1;
    return rows[slot][index].load(std::memory_order_relaxed);
}

// Index of a host controller name, -1 when the text is none of them.
std::int32_t FindVst3MidiName(std::string_view name)
{
    for (std::size_t i = 0; i < kVst3MidiParamNames.size(); ++i)
        if (name == kVst3MidiParamNames[i])
            return static_cast<std::int32_t>(i);
    return -1;
}

} // namespace

IParametersModifier::IParametersModifier()
{
    // Ids start at -1 because 0 would read as a found parameter.
    for (std::uint32_t slot = 0; slot < kNbSlots; ++slot)
    {
        FillRow(mControllerParamIds[slot], -1);
        FillRow(mReservedVstParamIds[slot], -1);
        FillRow(mReservedInternalParamIds[slot], -1);
        FillRow(mVst3MidiParamIds[slot], -1);
        FillRow(mSlotTransferParamIds[slot], -1);
    }
}

IParametersModifier::~IParametersModifier() = default;

std::int32_t IParametersModifier::GetControllerParamId(std::uint32_t slot, std::uint32_t index) const
{
    return ReadRow(mControllerParamIds, slot, index);
}

std::int32_t IParametersModifier::GetReservedVstParamId(std::uint32_t slot, std::uint32_t index) const
{
    return ReadRow(mReservedVstParamIds, slot, index);
}

std::int32_t IParametersModifier::GetReservedInternalParamId(std::uint32_t slot, std::uint32_t index) const
{
    return ReadRow(mReservedInternalParamIds, slot, index);
}

std::int32_t IParametersModifier::GetVst3MidiParamId(std::uint32_t slot, std::uint32_t index) const
{
    return ReadRow(mVst3MidiParamIds, slot, index);
}

// Runs again safely when a slot's instrument changes: every entry of the slot's three rows is
// rewritten, and with no instrument they all go back to -1, so no id of the former instrument
// stays behind.
void IParametersModifier::ResolveReservedParamIds(std::uint32_t slot)
{
    if (slot >= kNbSlots)
        return;
    const bool hasInstrument = mParamDescProxy.GetInstrumentIndexForSlot(slot) >= 0;
    const InstrumentParamDesc* instrument = hasInstrument ? mParamDescProxy.FindInstrument(slot) : nullptr;
    // Every instance resolves the same names in the same descriptions: their ids are kept with them.
    const auto names = [] {
        std::vector<std::string> all;
        for (const char* name : kControllerParamNames)
            all.emplace_back(name);
        for (const char* name : kReservedVstParamNames)
            all.emplace_back(name);
        for (const char* name : kReservedInternalParamNames)
            all.emplace_back(name);
        // The transfer names are listed for every slot, though only slot 0 reads them, because the
        // ids are kept under one key and the list has to be the same whichever slot asks.
        for (std::uint32_t target = 1; target < kNbSlots; ++target)
            for (const char* name : kVst3MidiParamNames)
                all.push_back(std::string(kSlotTransferPrefix) + std::to_string(target) + "_" + name);
        return all;
    };
    const auto ids = instrument ? instrument->KeptIdsOfNames(KeptPositionsKey(kReservedNameIds, 0), names) : nullptr;
    std::size_t next = 0;
    // Takes the next id of the list, so the loops below must run in exactly the order in which the
    // names were added; a skipped or swapped loop would shift every later id. The cursor moves on
    // even when a name was not found.
    auto resolve = [&]() -> std::int32_t {
        const std::int32_t inSlotId = ids ? (*ids)[next] : -1;
        ++next;
        if (inSlotId == -1)
            return -1;
        const std::uint32_t globalId = MakeGlobalParamId(slot, static_cast<std::uint32_t>(inSlotId));
        // An id that does not map back to this slot once made global is treated as absent, so that
        // it can't address another slot's parameter.
        return GetSlotFromParamId(globalId) == slot ? static_cast<std::int32_t>(globalId) : -1;
    };
    for (std::size_t i = 0; i < kControllerParamNames.size(); ++i)
        mControllerParamIds[slot][i].store(resolve(), std::memory_order_relaxed);
    for (std::size_t i = 0; i < kReservedVstParamNames.size(); ++i)
        mReservedVstParamIds[slot][i].store(resolve(), std::memory_order_relaxed);
    for (std::size_t i = 0; i < kReservedInternalParamNames.size(); ++i)
        mReservedInternalParamIds[slot][i].store(resolve(), std::memory_order_relaxed);
    // Transfer parameters belong to slot 0's description but are stored in the row of the slot
    // they control. Resolving another slot must not touch those rows.
    if (slot != 0)
        return;
    for (std::uint32_t target = 1; target < kNbSlots; ++target)
        for (std::size_t i = 0; i < kVst3MidiParamNames.size(); ++i)
            mSlotTransferParamIds[target][i].store(resolve(), std::memory_order_relaxed);
}

// Fills targets with the global ids that a slot 0 parameter drives in slots 1 and 2. The list is
// emptied first, so it comes back empty for a parameter of another slot, an unnamed one or a name
// with no routing.
void IParametersModifier::ResolveSlotOnlyParams(std::uint32_t globalId, std::vector<std::int32_t>& targets)
{
    targets.clear();
    if (GetSlotFromParamId(globalId) != 0)
        return;
    const ParamDescriptor& desc = mParamDescProxy.GetDescriptorFromParamId(globalId);
    const std::string_view name = desc.mName;
    if (name.empty())
        return;
    // Both prefixes have the same length, so one cut serves both. "OnlySlot2_VST3_CtrlModWheel"
    // gives the head "OnlySlot2_" and the tail "VST3_CtrlModWheel", which is index 6, and only
    // slot 2 is visited. A name shorter than the prefix becomes all head with an empty tail.
    const std::string_view head = name.substr(0, kOnlySlot1Prefix.size());
    const std::string_view tail = name.size() > head.size() ? name.substr(head.size()) : std::string_view();

    const bool panic = name == kPanicName;
    std::int32_t which = FindVst3MidiName(name);
    std::uint32_t firstSlot = 1;
    std::uint32_t lastSlot = 2;
    if (which < 0 && !panic)
    {
        // The prefix first: most names have none, and the names' table is not searched for them.
        if (head == kOnlySlot1Prefix)
            lastSlot = 1;
        else if (head == kOnlySlot2Prefix)
            firstSlot = 2;
        else
            return;
        which = FindVst3MidiName(tail);
        if (which < 0)
            return;
    }

    for (std::uint32_t slot = firstSlot; slot <= lastSlot; ++slot)
    {
        if (mParamDescProxy.GetInstrumentIndexForSlot(slot) < 0)
            continue;
        // Panic ignores the transfer switches and reaches each loaded slot that has the parameter.
        // It must leave the loop here, as which is -1 and can't index the rows below.
        if (panic)
        {
            std::int32_t inSlotId = -1;
            if (mParamDescProxy.GetParamIdFromName(static_cast<int>(slot), kPanicName, inSlotId))
                targets.push_back(static_cast<std::int32_t>(MakeGlobalParamId(slot, static_cast<std::uint32_t>(inSlotId))));
            continue;
        }
        // A slot without a transfer parameter is not filtered; one that has it receives the
        // controller only while its value is not zero.
        const std::int32_t transfer = mSlotTransferParamIds[slot][which].load(std::memory_order_relaxed);
        if (transfer != -1)
        {
            // Stays 0, and so blocks the slot, when an internal parameter has no data or its size
            // is not that of a float.
            float value = 0.f;
            const std::uint32_t transferId = static_cast<std::uint32_t>(transfer);
            if (IsInternalParamId(transferId))
            {
                std::uint32_t size = 0;
                const void* data = nullptr;
                GetParamValueRaw(transferId, size, data);
                if (data && size == sizeof(float))
                    std::memcpy(&value, data, sizeof(float));
            }
            else
            {
                value = GetParamFloat(transferId);
            }
            if (value == 0.f)
                continue;
        }
        const std::int32_t id = GetVst3MidiParamId(slot, static_cast<std::uint32_t>(which));
        if (id != -1)
            targets.push_back(id);
    }
}

} // namespace WrapperLib
} // namespace Velquin
