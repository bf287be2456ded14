#pragma once
// The face of the controller that the engine side sees: the slot mixer and the process-data manager read
// parameter values through it. It also keeps, per slot, the ids of the parameters the wrapper must find by
// name (-1 where the slot's description has none; every user skips -1), and resolves which parameters of
// slots 1 and 2 a slot-0 controller parameter is forwarded to.
// Thread: the value reads from any thread, the audio thread included (they read the live parameters
// without a lock; the bytes they point at belong to the parameter: copy them before it changes again).
// The id tables are written on the controller's thread while a slot's parameters are (re)created or its
// engine is loaded, and read from any thread.
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velquin {
namespace WrapperLib {

// Positions in the controller parameter table.
enum ControllerParamIndex : std::uint32_t
{
    kKeyboardNote1 = 0, // first of a slot's 128 keyboard-note parameters
    kNoteColor1 = 1,
    kSlotChoice1 = 2,
    kControllerTabSelect1 = 3,
    kPresetLoading = 4,
    kBuildNumber = 5,
    kPresetMode = 6,
    kMono = 11,
    kMonoInput = 12,
    kMonoOutput = 13,
    kMapFilterMode = 16,
    kSlot1LowNote = 30,
    kSlot1HighNote = 31,
    kSlot1MidiChannel = 32,
    kSlot1Transpose = 33,
    kSlot1TransposeOctave = 34,
    kSlot2LowNote = 35,
    kSlot2HighNote = 36,
    kSlot2MidiChannel = 37,
    kSlot2Transpose = 38,
    kSlot2TransposeOctave = 39,
    kNbControllerParams = 47,
};

// Positions in the reserved internal parameter table.
enum ReservedInternalParamIndex : std::uint32_t
{
    kMappedParam = 0,
    kHardwareMappedParam = 1,
    kMidiAssign = 2,
    kMidiChannel = 5,
    kCpu = 6,
    kMidiController = 7,
    kHardwareDisplay = 9,
    kNbReservedInternalParams = 14,
};

constexpr std::uint32_t kNbReservedVstParams = 20;
constexpr std::uint32_t kNbVst3MidiParams = 14; // host controller parameters, also the slot-only suffixes

// The names, in table order. An entry that names nothing is an empty text (it matches no parameter).
extern const std::array<const char*, kNbControllerParams> kControllerParamNames;
extern const std::array<const char*, kNbReservedVstParams> kReservedVstParamNames;
extern const std::array<const char*, kNbReservedInternalParams> kReservedInternalParamNames;
extern const std::array<const char*, kNbVst3MidiParams> kVst3MidiParamNames;

// One row of global ids per slot.
template <std::size_t N>
using ParamIdRows = std::array<std::array<std::atomic<std::int32_t>, N>, kNbSlots>;

class IParametersModifier
{
public:
    IParametersModifier();
    virtual ~IParametersModifier();
    IParametersModifier(const IParametersModifier&) = delete;
    IParametersModifier& operator=(const IParametersModifier&) = delete;

    // The parameter's value and its changed mark; -1 when no parameter has the id (changed is then left
    // alone); 0 after logging for a data parameter.
    virtual float GetParamFloat(std::uint32_t globalId, bool& changed) = 0;
    virtual float GetParamFloat(std::uint32_t globalId) = 0;
    // The value's bytes: a float as its 4 bytes, data as its size and bytes; no parameter: size 0, no data.
    virtual void GetParamValueRaw(std::uint32_t globalId, std::uint32_t& size, const void*& data, bool& changed) = 0;
    virtual void GetParamValueRaw(std::uint32_t globalId, std::uint32_t& size, const void*& data) = 0;
    // True while the slot's editor view is shown: only then are the engine values of the slot's unsaved
    // internal parameters (they only feed displays) read back. Set by the editor side.
    virtual bool IsSlotGuiVisible(std::int32_t slot) = 0;

    // Table look-ups: -1 for a slot or index out of range, or a parameter the slot does not define.
    std::int32_t GetControllerParamId(std::uint32_t slot, std::uint32_t index) const;
    std::int32_t GetReservedVstParamId(std::uint32_t slot, std::uint32_t index) const;
    std::int32_t GetReservedInternalParamId(std::uint32_t slot, std::uint32_t index) const;
    std::int32_t GetVst3MidiParamId(std::uint32_t slot, std::uint32_t index) const;

    // Fills the controller, reserved host and reserved internal rows of the slot from its description
    // (all -1 for a slot without an instrument), and for slot 0 the switches that ResolveSlotOnlyParams
    // reads. A slot above 2 does nothing.
    void ResolveReservedParamIds(std::uint32_t slot);
    // For a slot-0 host controller parameter ("VST3_..." names, "OnlySlot1_"/"OnlySlot2_" + such a name,
    // or "Panic"): the parameters of slots 1 and 2 it drives. Clears targets first; allocates nothing while
    // targets stays within its reserve.
    void ResolveSlotOnlyParams(std::uint32_t globalId, std::vector<std::int32_t>& targets);

    InstrumentParamDescProxy& GetParamDescProxy() { return mParamDescProxy; }
    const InstrumentParamDescProxy& GetParamDescProxy() const { return mParamDescProxy; }

    std::atomic<bool> mReady{false};       // between a successful initialise and terminate
    std::atomic<bool> mTerminating{false}; // from the start of terminate
    ParamIdRows<kNbControllerParams> mControllerParamIds;
    ParamIdRows<kNbReservedVstParams> mReservedVstParamIds;
    ParamIdRows<kNbReservedInternalParams> mReservedInternalParamIds;
    ParamIdRows<kNbVst3MidiParams> mVst3MidiParamIds; // rows of slots 1 and 2, filled when an engine loads
    // Slot 0's "SlotTransfer<slot>_<name>" switch of each host controller name, for slots 1 and 2
    // (row 0 unused): looked up once here so that the resolution on the audio thread builds no name.
    ParamIdRows<kNbVst3MidiParams> mSlotTransferParamIds;

protected:
    InstrumentParamDescProxy mParamDescProxy;
};

} // namespace WrapperLib
} // namespace Velquin
