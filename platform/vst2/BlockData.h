/*
 * Implements the VST3 parameter-change and event-list interfaces on vectors whose size is fixed at
 * construction. A block is filled with Add and addEvent, read by the processor through the
 * interface getters, and then emptied with Clear. Clear lowers the used counts and keeps the
 * storage, so the queue and event slots are the same ones from block to block.
 */
#pragma once
// The per-block VST3 inputs a VST2 host block is turned into: parameter changes and events in tables sized
// once, up front. Filling and reading them never allocates; what does not fit is dropped and counted.
// Thread: audio (one block at a time).
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Velquin {
namespace Vst2 {

// Lives inside its owner: references are not counted.
#define VELQUIN_VST2_INNER_FUNKNOWN                                                                         \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) SMTG_OVERRIDE           \
    {                                                                                                       \
        *obj = nullptr;                                                                                     \
        return Steinberg::kNoInterface;                                                                     \
    }                                                                                                       \
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1; }                                       \
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1; }

class BlockParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    // Each queue holds its points inline, so this bounds them per parameter and block: a 65th
    // point adds no entry but overwrites the value of the 64th.
    static constexpr std::int32_t kMaxPointsPerQueue = 64;

    explicit BlockParameterChanges(std::int32_t maxQueues);

    void Clear();
    // Adds a point for the parameter; false when the tables are full.
    bool Add(Steinberg::Vst::ParamID id, std::int32_t offset, double value);
    // A running total since construction; Clear leaves it alone.
    std::uint32_t GetDropped() const { return mDropped; }

    Steinberg::int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE { return mUsed; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) SMTG_OVERRIDE;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) SMTG_OVERRIDE;
    // queryInterface knows no interface at all, not even the object's own, so users must work with
    // the typed pointer they were given.
    VELQUIN_VST2_INNER_FUNKNOWN

private:
    // The points of one parameter in the current block. A slot has no fixed parameter:
    // addParameterData gives it an id when it is claimed, and after Clear the next block may use
    // it for another one.
    class Queue : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Steinberg::Vst::ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE { return mId; }
        Steinberg::int32 PLUGIN_API getPointCount() SMTG_OVERRIDE { return mCount; }
        Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                               Steinberg::Vst::ParamValue& value) SMTG_OVERRIDE;
        Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                               Steinberg::int32& index) SMTG_OVERRIDE;
        VELQUIN_VST2_INNER_FUNKNOWN

        Steinberg::Vst::ParamID mId = 0;
        Steinberg::int32 mCount = 0;
        // Entries below mCount are valid, with strictly rising offsets; the rest are leftovers.
        std::array<std::pair<Steinberg::int32, double>, kMaxPointsPerQueue> mPoints{};
    };

    Queue* Find(Steinberg::Vst::ParamID id);

    // Never resized after construction, so the queue pointers handed out stay valid while the
    // object lives.
    std::vector<Queue> mQueues;
    // Slots from 0 up to this count are in use, each with a different id.
    std::int32_t mUsed = 0;
    std::uint32_t mDropped = 0;
};

class BlockEventList : public Steinberg::Vst::IEventList
{
public:
    explicit BlockEventList(std::int32_t capacity);

    // Must run between blocks, or the next one would replay these events.
    void Clear() { mUsed = 0; }
    std::uint32_t GetDropped() const { return mDropped; }

    Steinberg::int32 PLUGIN_API getEventCount() SMTG_OVERRIDE { return mUsed; }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) SMTG_OVERRIDE;
    VELQUIN_VST2_INNER_FUNKNOWN

private:
    std::vector<Steinberg::Vst::Event> mEvents;
    std::int32_t mUsed = 0;
    std::uint32_t mDropped = 0;
};

} // namespace Vst2
} // namespace Velquin
