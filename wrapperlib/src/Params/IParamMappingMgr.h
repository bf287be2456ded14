#pragma once
// What the audio path and the preset code use of the macro mapping manager: its per-slot
// "mapping in progress" flags, the audio-thread computation of a mappable source's destination values,
// the base values it publishes, and the reloads and cache clearing around preset loads.
// Thread: the flags and PushMappedDestinationValues are read and called on the audio thread without a
// lock; the base values reach the audio thread as whole snapshots that the message thread publishes
// after each change of its cache (never an entry of the cache it is writing).
#include "basictools/Params/ParamValue.h"
#include "basictools/SnapshotPublisher.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Velquin {
namespace WrapperLib {

// One destination of a mappable source and the value it takes: {global id, value}.
using MappedDestinationValue = std::pair<std::uint32_t, float>;

// The manager's own working record for one mapping, reserved by the caller so that the audio thread does
// not allocate.
struct MappingScratchRecord
{
    std::uint32_t mDestinationId = 0;
    float mAmount = 0.f;
    float mBaseValue = 0.f;
    // mBaseValue is the host's value of the destination: the push makes it a base as the controller does
    // (the value less the offset, after adding the offset) and clears the flag.
    bool mFromHost = false;
};

// The manager's base values as one publication left them: entries {uint32 global id, 32-bit value}
// packed in 64 bits. Immutable once published.
struct BaseValueSnapshot
{
    std::vector<std::uint64_t> mEntries;
};
using BaseValuePublisher = SnapshotPublisher<BaseValueSnapshot>;

class IParamMappingMgr
{
public:
    // Entries the base-value cache holds at most.
    static constexpr std::size_t kBaseValueCacheCapacity = 1024;

    virtual ~IParamMappingMgr() = default;

    // True while the slot's mapping-assignment mode is on.
    virtual bool IsMappingInProgress(std::uint32_t slot) const = 0;
    // For a mappable source, each destination's base value plus the macro offset, clamped to 0..1.
    // Allocates only when a list grows beyond its reserve.
    virtual void PushMappedDestinationValues(std::uint32_t sourceId, const ParamValue& sourceValue,
                                             std::vector<MappedDestinationValue>& destinations,
                                             const std::vector<std::uint64_t>& baseValues,
                                             std::vector<MappingScratchRecord>& scratch) = 0;
    // The published base values. A reader holds a BaseValuePublisher::ReadGuard while it uses them.
    // Thread: any.
    virtual const BaseValuePublisher& GetBaseValues() const = 0;
    // The host's block brought a destination's value together with a move of one of its macros, and the
    // audio path took that value as the base the macro moved from: the controller's base becomes it too.
    // Thread: message.
    virtual void TakeHostBaseValue(std::uint32_t destination, float base) = 0;

    // The preset code's calls. Thread: message.
    // Empties the cache of pushed destination values (before a preset loads into slot 0).
    virtual void ClearPushedDestinationValues() = 0;
    // Reloads the mapping pages of every slot (after a change between single and multi).
    virtual void LoadAllSlots() = 0;
};

} // namespace WrapperLib
} // namespace Velquin
