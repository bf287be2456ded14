#pragma once
// Static descriptions of parameters as read from the processor and parameter description XML:
// ParamDescriptor (one parameter), InstrumentParamDesc (all parameters of one instrument description),
// the process-wide InstrumentParamDescArray and the per-instance InstrumentParamDescProxy.
// Thread: filled by the description reader (under the loader's process-wide lock) and the controller's
// initialisation; read from any thread afterwards, the audio thread included (lookups take no lock).
#include "basictools/Log.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/Params/ParamValue.h"
#include "basictools/Singleton.h"
#include "basictools/math/mapping/Mapping.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velquin {
namespace WrapperLib {

// Bit numbers of ParamDescriptor::mFlags.
enum ParamDescFlag : std::size_t
{
    kSavedInState = 0,
    kSavedInPreset = 1,
    kSavedInPrefFile = 2,
    kNotSetModified = 3,
    kIgnoreOnLoad = 4,
    kIsFileIndexer = 5,
    kIsAudioSampleObject = 6,
    kIsAudioSamplePath = 7,
    kResetOnLoad = 8,
    kVariableSize = 9, // a data value longer than the default is refused without it
    kOptimizeSave = 10,
    kOptimizeLoad = 11,
    kHideOnMono = 12,
    kHistoryIgnoreFromUI = 13,
    kHistoryIgnoreFromProcessor = 14,
    kNbParamDescFlags = 15,
};
// set() of a bit number above 14 throws std::out_of_range.
using ParamDescFlags = std::bitset<kNbParamDescFlags>;

// The VST3 "can automate" flag, the host flags of a new descriptor.
constexpr std::int32_t kDefaultVstFlags = 1;

// The discrete items of a parameter.
struct ItemList
{
    std::vector<std::string> mItemNames;
    std::vector<std::int32_t> mProcessorValues; // engine value of each item
    bool mValuesAreIndices = true;              // no item gave an explicit engine value
};

// Major, minor, bug-fix.
using DescVersion = std::array<std::int32_t, 3>;

// "2.5" -> 2, 5, 0; a missing or unreadable part is 0.
DescVersion ParseVersion(const std::string& text);

// One versioned variant of a parameter: an item list, a mapping, or both.
struct VersionedMapping
{
    DescVersion mVersion{0, 0, 0};
    ItemList* mItemList = nullptr; // owned by the InstrumentParamDesc
    MappingTools::Mapping mMapping;
};

class InstrumentParamDesc;

// A number that every change of the process's descriptions changes (a read, a unit or mapping set on a
// descriptor): what was kept for the descriptions at one number holds while it stays (KeptParamShapes).
// Whoever changes a descriptor's name, unit, items or mapping after the read tells it here.
void NoteDescriptionsChanged();
std::uint64_t DescriptionsRevision();

// The questions asked of InstrumentParamDesc::KeptPositions: bound to an engine (the argument: the engine's
// processor index), sent to it on a load (the flag), taking part in a preset (the flags mask), mappable,
// naming a macro; and the ids of the reserved names (KeptIdsOfNames).
enum KeptPositionsKind : std::uint32_t
{
    kBoundPositions = 1,
    kSentPositions = 2,
    kPresetPositions = 3,
    kMappablePositions = 4,
    kMacroNamePositions = 5,
    kReservedNameIds = 6,
};

// A key of InstrumentParamDesc::KeptPositions: a kind of question and its argument.
constexpr std::uint64_t KeptPositionsKey(std::uint32_t kind, std::uint64_t argument)
{
    return (static_cast<std::uint64_t>(kind) << 48) | argument;
}

class ParamDescriptor
{
public:
    ParamDescriptor() = default;
    // A copy shares mItemList; a move leaves the source's texts and vector empty and its default float 0.
    ParamDescriptor(const ParamDescriptor&) = default;
    ParamDescriptor(ParamDescriptor&&) = default;
    ParamDescriptor& operator=(const ParamDescriptor&) = default;
    ParamDescriptor& operator=(ParamDescriptor&&) = default;

    void AttachNewItemList(InstrumentParamDesc& instrument);
    // The items, or a shared empty list.
    const ItemList& GetItems() const;
    const std::vector<std::int32_t>& GetItemProcessorValues() const;
    std::size_t GetNbItemNames() const;

    bool mMidiAssignable = true;
    bool mMappable = false;
    std::string mMappingParamName;
    std::int32_t mNbMapping = 1;
    std::int32_t mMappedSlot = -1;
    bool mMapAssignable = false;
    bool mIsMappingParam = false;
    bool mIsMappingAmountParam = false;
    bool mIsMappingAmountEnvParam = false;
    bool mIsMappingBaseValueParam = false;
    bool mIsMappingTotalValueParam = false;
    std::int32_t mMappingIndex = -1;
    bool mIsMacroNameParam = false;
    std::string mMappableParamName;
    std::int32_t mReversedLinkMasterId = -1; // global id of the master of a reversed link, -1 none
    bool mIsDiscrete = false;
    float mRpnScaleFactor = 1.0f;
    ItemList* mItemList = nullptr; // owned by the InstrumentParamDesc
    std::vector<VersionedMapping> mVersionedMappings; // in non-decreasing version order; the last is current
    ParamValue mDefaultValue{0.5f}; // normalised float, or the initial data of a data parameter
    bool mResetable = false;
    float mResetValueNorm = 0.5f;
    std::int32_t mVstFlags = kDefaultVstFlags; // VST3 parameter flags, given to the host unchanged
    std::string mName;
    std::string mDisplayName;
    std::string mUnit;
    std::string mTextDesc;
    MappingTools::Mapping mMapping;
    std::int32_t mSingleId = -1;
    std::int32_t mVstUnitId = 0;
    ParamDescFlags mFlags{(1u << kSavedInState) | (1u << kSavedInPreset)};
    bool mEngineListener = false;
    bool mCanLoseMessageFromProcessor = false;
    bool mIsStream = false;
    std::uint32_t mStreamIndex = 0; // meaningful only when mIsStream
    std::int32_t mProcessorInstanceIdx = -1;
    std::string mProcessorParamName;
    std::int32_t mPlugInParamId = -1;
    bool mTransmittedToProcessor = true;
};

// All descriptors of one instrument description, with its name index and translation tables.
class InstrumentParamDesc
{
public:
    InstrumentParamDesc() = default;
    InstrumentParamDesc(const InstrumentParamDesc&) = delete;
    InstrumentParamDesc& operator=(const InstrumentParamDesc&) = delete;

    // Bit 31 picks the internal list. Out of range: logged, and mDefaultDescriptor is returned.
    // Inline: every instance looks up each of its thousands of descriptors several times.
    ParamDescriptor& GetDescriptor(std::uint32_t inSlotId)
    {
        return const_cast<ParamDescriptor&>(static_cast<const InstrumentParamDesc&>(*this).GetDescriptor(inSlotId));
    }
    const ParamDescriptor& GetDescriptor(std::uint32_t inSlotId) const
    {
        const std::uint32_t position = inSlotId & ~kInternalParamBit;
        const std::vector<ParamDescriptor>& list =
            IsInternalParamId(inSlotId) ? mInternalParamDescriptors : mVstParamDescriptors;
        return position < list.size() ? list[position] : OutOfRangeDescriptor(inSlotId, VLOG_CALLSITE);
    }

    // Logs an assertion failure while it is still unset (all bits set), and returns it anyway.
    std::uint32_t GetFirstMIDICCHelperVstIndex() const;

    ItemList* AddItemList();
    // A name already present throws CException "<name>: duplicate parameter name.".
    void AddParamName(const std::string& name, std::int32_t inSlotId);
    bool GetParamIdFromName(const std::string& name, std::int32_t& inSlotId) const;

    // A VST parameter bound to a host controller loses its host flags and cannot be MIDI-learned.
    void LinkParamToSteinbergId(const std::string& name, std::int32_t controllerNumber, bool mainInstrument);
    void LinkParamToMidiCCHelper(const std::string& name, std::int32_t channel, std::int32_t controller);
    // 0 (VST3 ok) with the lowest host controller number linked to the id; 1 (VST3 false) without.
    std::int32_t GetMidiCCFromParamId(std::int32_t inSlotId, std::int32_t& controllerNumber) const;

    bool SetDescriptorPlugInsBinding(std::uint32_t inSlotId, std::int32_t engineParamId);
    bool SetShouldBeSentToEngine(std::uint32_t inSlotId);
    // Forgets every engine binding of the translation tables (the descriptors keep theirs).
    void ClearPlugInBindings();
    // An engine parameter's descriptor with its in-slot id, as the dense table holds it.
    struct PlugInBinding
    {
        const ParamDescriptor* mDescriptor = nullptr; // null: the id has no entry in the table
        std::uint32_t mInSlotId = 0;
    };
    // The dense table's entry of an engine parameter id, null when it has none there (the map may still
    // bind the id). The entries point into the descriptor lists, which are not changed once bindings are
    // made: a new read clears the bindings with the lists.
    const PlugInBinding* FindDensePlugInBinding(std::int32_t engineParamId) const
    {
        // A negative id becomes a large one and misses the table.
        const std::size_t index = static_cast<std::uint32_t>(engineParamId);
        if (index >= mPlugInParamIdDense.size())
            return nullptr;
        const PlugInBinding& binding = mPlugInParamIdDense[index];
        return binding.mDescriptor ? &binding : nullptr;
    }

    std::vector<ParamDescriptor> mVstParamDescriptors;
    std::map<std::int32_t, std::int32_t> mSteinbergIdToVstIndex; // host controller number -> VST position
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> mMidiCCHelperIndex; // (channel, cc) -> id
    std::vector<ParamDescriptor> mInternalParamDescriptors;
    std::set<std::int32_t> mStreamParamIds;
    std::vector<std::unique_ptr<ItemList>> mItemLists;
    std::string mInstrumentVersionGenerated;
    ParamDescriptor mDefaultDescriptor;
    std::uint32_t mFirstMIDIHelper = ~std::uint32_t(0);
    std::array<std::uint8_t, 3> mVersion{0, 0, 0};
    std::unordered_map<std::string, std::int32_t> mParamNameToId;
    std::map<std::int32_t, std::int32_t> mPlugInParamIdToId; // engine parameter id -> in-slot id

    // The positions in one list (internal or host) of the descriptors that `picks` takes, kept for the key
    // while the descriptions' revision and the list's size stay and no binding changed a descriptor: every
    // instance passes over the same few of thousands. `picks` answers from the descriptor alone, the same for
    // one key (a kind of question and its argument: KeptPositionsKey). Thread: any.
    using Positions = std::vector<std::uint32_t>;
    std::shared_ptr<const Positions> KeptPositions(bool internal, std::uint64_t key,
                                                   const std::function<bool(const ParamDescriptor&)>& picks) const;

    // The in-slot ids of the names (-1 for a name it lacks), kept for the key (one list of names per key) as
    // KeptPositions keeps its answers, while the name index stays as well. Thread: any.
    std::shared_ptr<const std::vector<std::int32_t>>
    KeptIdsOfNames(std::uint64_t key, const std::function<std::vector<std::string>()>& names) const;

private:
    struct KeptIds
    {
        std::uint64_t mRevision = 0;
        std::size_t mNames = 0;
        std::shared_ptr<const std::vector<std::int32_t>> mIds;
    };
    mutable std::map<std::uint64_t, KeptIds> mKeptIds; // under mKeptMutex
    struct KeptEntry
    {
        std::uint64_t mRevision = 0;
        std::size_t mSize = 0;
        std::shared_ptr<const Positions> mPositions;
    };
    mutable std::mutex mKeptMutex;
    mutable std::map<std::pair<bool, std::uint64_t>, KeptEntry> mKept;

    // Logs the id that GetDescriptor did not find (under the caller's site) and answers mDefaultDescriptor.
    const ParamDescriptor& OutOfRangeDescriptor(std::uint32_t inSlotId, const CLog::CallSite& site) const;

    // Engine ids are small and dense: the audio thread translates every engine output through this table
    // instead of the map, reading it in place. Ids beyond it (or bound directly in the map) are found in
    // the map. Written where the bindings are made (the slot's engine not processing), like the map.
    static constexpr std::int32_t kMaxDensePlugInId = 1 << 14;
    std::vector<PlugInBinding> mPlugInParamIdDense;

    // Null (after logging) when the id is outside its list.
    ParamDescriptor* FindForBinding(std::uint32_t inSlotId);
};

// Every instrument description of the process. Index 0 is the plug-in's own; other indices are
// product indices. Instruments are never removed, so their addresses stay valid.
class InstrumentParamDescArray : public CSingleton<InstrumentParamDescArray>
{
public:
    // Null for index 0 (reached through the proxy) and beyond the array.
    InstrumentParamDesc* GetInstrumentParamDesc(std::uint32_t index);
    // Any index, 0 included; null beyond the array.
    InstrumentParamDesc* GetInstrumentAt(std::uint32_t index);
    // Appends empty instruments until index exists, and returns it.
    InstrumentParamDesc& EnsureInstrument(std::uint32_t index);
    std::size_t GetNbInstruments() const;

private:
    friend class CSingleton<InstrumentParamDescArray>;
    InstrumentParamDescArray() = default;

    mutable std::mutex mMutex; // the vector itself; instruments are filled under the loader's lock
    std::vector<std::unique_ptr<InstrumentParamDesc>> mInstruments;
};

// One per plug-in instance: which instrument each of the three slots shows, and id resolution.
// Lookups never throw for a bad id: they log and answer a default descriptor.
class InstrumentParamDescProxy
{
public:
    // Slot 0 shows instrument 0, created empty when the array holds none yet.
    InstrumentParamDescProxy();
    InstrumentParamDescProxy(const InstrumentParamDescProxy&) = delete;
    InstrumentParamDescProxy& operator=(const InstrumentParamDescProxy&) = delete;

    // index -1 empties the slot.
    bool SetInstrumentIndexForSlot(std::uint32_t slot, std::int32_t index);
    // The instrument index the slot shows, -1 for an empty slot or a slot out of range. Takes no lock.
    std::int32_t GetInstrumentIndexForSlot(std::uint32_t slot) const;
    // Throws std::out_of_range for slot >= 3 ("out of range slot id"), an empty slot ("empty slot") and an
    // instrument index beyond the array.
    InstrumentParamDesc& GetInstrumentParamDesc(std::uint32_t slot);
    const InstrumentParamDesc& GetInstrumentParamDesc(std::uint32_t slot) const;

    // The look-ups below are inline for what they find, out of line for what they log: every instance asks
    // them for each of its thousands of parameters, several times.
    std::uint32_t GetNbVstParams(std::uint32_t slot) const
    {
        const InstrumentParamDesc* instrument = FindInstrument(slot);
        return instrument ? static_cast<std::uint32_t>(instrument->mVstParamDescriptors.size()) : 0;
    }
    std::uint32_t GetNbInternalParams(std::uint32_t slot) const
    {
        const InstrumentParamDesc* instrument = FindInstrument(slot);
        return instrument ? static_cast<std::uint32_t>(instrument->mInternalParamDescriptors.size()) : 0;
    }
    // The slot's descriptions of the host or the internal parameters, in id order; empty for a slot without
    // instrument. A walk over all of them reads the list instead of looking up each one.
    const std::vector<ParamDescriptor>& SlotDescriptors(std::uint32_t slot, bool internal) const
    {
        const InstrumentParamDesc* instrument = FindInstrument(slot);
        if (!instrument)
            return NoDescriptors();
        return internal ? instrument->mInternalParamDescriptors : instrument->mVstParamDescriptors;
    }
    const ParamDescriptor& GetDescriptorInSlot(int slot, std::uint32_t inSlotId) const
    {
        // A negative slot becomes a large one and resolves to nothing.
        const InstrumentParamDesc* instrument = FindInstrument(static_cast<std::uint32_t>(slot));
        return instrument ? instrument->GetDescriptor(inSlotId) : mDefaultDescriptor;
    }
    const ParamDescriptor& GetDescriptorFromParamId(std::uint32_t globalId) const
    {
        const ParamDescriptor* descriptor = FindDescriptor(globalId);
        return descriptor ? *descriptor : MissingDescriptor(globalId);
    }
    // What the look-ups answer for an id they do not find (an empty name).
    const ParamDescriptor& GetDefaultDescriptor() const { return mDefaultDescriptor; }
    bool IsParamIndexOutOfRange(int slot, std::uint32_t position, bool isVst) const
    {
        const InstrumentParamDesc* instrument = FindInstrument(static_cast<std::uint32_t>(slot));
        if (instrument &&
            position < (isVst ? instrument->mVstParamDescriptors.size() : instrument->mInternalParamDescriptors.size()))
            return false;
        return LogOutOfRange(instrument, slot, position, isVst, VLOG_CALLSITE);
    }
    bool GetSlotIdFromParamId(std::uint32_t globalId, std::int32_t& slot) const;
    // The in-slot id; callers add slot x 60000.
    bool GetParamIdFromName(int slot, const std::string& name, std::int32_t& inSlotId) const;
    bool GetParamIdFromPlugInParamId(int slot, std::int32_t engineParamId, std::int32_t& globalId) const;
    // The same look-up with the parameter's descriptor, resolving the slot once; null when not found.
    // Logs nothing and takes no lock once the slot's instrument was found: the audio thread translates
    // every engine output here. An id in the dense table is answered in place, any other by the map.
    const ParamDescriptor* GetDescriptorFromPlugInParamId(int slot, std::int32_t engineParamId,
                                                          std::int32_t& globalId) const
    {
        const InstrumentParamDesc* instrument = FindInstrument(static_cast<std::uint32_t>(slot));
        if (!instrument)
            return nullptr;
        if (const InstrumentParamDesc::PlugInBinding* binding = instrument->FindDensePlugInBinding(engineParamId))
        {
            globalId =
                static_cast<std::int32_t>(MakeGlobalParamId(static_cast<std::uint32_t>(slot), binding->mInSlotId));
            return binding->mDescriptor;
        }
        return FindMappedPlugInParam(*instrument, static_cast<std::uint32_t>(slot), engineParamId, globalId);
    }
    std::uint32_t GetFirstMIDICCHelperVstIndex() const;
    // The three MIDI lookups answer the VST3 results 0 (ok) and 1 (false).
    std::int32_t GetParamIdForMidiCC(std::int32_t controllerNumber, std::int32_t& vstPosition) const;
    std::int32_t GetParamIdForMidiMapping(std::int32_t bus, std::int32_t channel, std::int32_t controller,
                                          std::int32_t& id) const;

    // "^_Slot([0-9])_([a-f0-9]+)": slot digit and lower-case hexadecimal tail; compiled once.
    static const std::regex& GetSlotNameRegex();

    // The slot's instrument, null when the slot is out of range, empty or names no instrument. Logs
    // nothing; takes no lock once the slot's instrument was found: the audio path's look-up.
    const InstrumentParamDesc* FindInstrument(std::uint32_t slot) const
    {
        if (slot >= kNbSlots)
            return nullptr;
        if (const InstrumentParamDesc* instrument = mSlotInstruments[slot].load(std::memory_order_acquire))
            return instrument;
        return Resolve(slot);
    }
    // The descriptor of a global id, null when GetDescriptorFromParamId would log and answer the default
    // descriptor. Logs nothing.
    const ParamDescriptor* FindDescriptor(std::uint32_t globalId) const
    {
        const InstrumentParamDesc* instrument = FindInstrument(GetSlotFromParamId(globalId));
        if (!instrument)
            return nullptr;
        const std::uint32_t position = GetPositionFromParamId(globalId);
        const std::vector<ParamDescriptor>& list =
            IsInternalParamId(globalId) ? instrument->mInternalParamDescriptors : instrument->mVstParamDescriptors;
        return position < list.size() ? &list[position] : nullptr;
    }

private:
    // The slot's instrument, or null when the slot is out of range, empty or names no instrument yet.
    InstrumentParamDesc* Resolve(std::int64_t slot) const;
    static const std::vector<ParamDescriptor>& NoDescriptors();
    // GetDescriptorFromParamId of an id that FindDescriptor does not find: logs, answers the default.
    const ParamDescriptor& MissingDescriptor(std::uint32_t globalId) const;
    // IsParamIndexOutOfRange of a position outside its list (logged under the caller's site) or a slot
    // without instrument: true.
    static bool LogOutOfRange(const InstrumentParamDesc* instrument, int slot, std::uint32_t position, bool isVst,
                              const CLog::CallSite& site);
    // GetDescriptorFromPlugInParamId for an engine id outside the dense table.
    static const ParamDescriptor* FindMappedPlugInParam(const InstrumentParamDesc& instrument, std::uint32_t slot,
                                                        std::int32_t engineParamId, std::int32_t& globalId);
    InstrumentParamDesc& ResolveOrThrow(std::uint32_t slot) const;

    std::array<std::atomic<std::int32_t>, kNbSlots> mSlotToDescriptorsIndex;
    // Cached instrument of each slot: lookups read it without a lock.
    mutable std::array<std::atomic<InstrumentParamDesc*>, kNbSlots> mSlotInstruments;
    ParamDescriptor mDefaultDescriptor;
};

} // namespace WrapperLib
} // namespace Velquin
