/*
 * Keeps one block's parameter points and events in tables that the constructors size and that are
 * then reused through their counts. Add finds or claims the parameter's queue with
 * addParameterData and puts the point in with addPoint; a reader walks the same slots with
 * getParameterData and getPoint. Events go in and out by position in the same way.
 */
#include "platform/vst2/BlockData.h"

namespace Velquin {
namespace Vst2 {

using namespace Steinberg;

BlockParameterChanges::BlockParameterChanges(std::int32_t maxQueues)
    : mQueues(static_cast<std::size_t>(maxQueues))
{
}

void BlockParameterChanges::Clear()
{
    // Resetting the counts is enough: old points lie past mCount, where getPoint refuses to go.
    // mDropped is not reset, so it adds up over blocks.
    for (std::int32_t i = 0; i < mUsed; ++i)
        mQueues[static_cast<std::size_t>(i)].mCount = 0;
    mUsed = 0;
}

BlockParameterChanges::Queue* BlockParameterChanges::Find(Vst::ParamID id)
{
    for (std::int32_t i = 0; i < mUsed; ++i)
        if (mQueues[static_cast<std::size_t>(i)].mId == id)
            return &mQueues[static_cast<std::size_t>(i)];
    return nullptr;
}

bool BlockParameterChanges::Add(Vst::ParamID id, std::int32_t offset, double value)
{
    int32 index = 0;
    Vst::IParamValueQueue* queue = addParameterData(id, index);
    // A full queue also answers kResultFalse after it has taken the value into its last point, so
    // such a change counts as dropped too.
    if (!queue || queue->addPoint(offset, value, index) != kResultOk)
    {
        ++mDropped;
        return false;
    }
    return true;
}

Vst::IParamValueQueue* PLUGIN_API BlockParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < mUsed ? &mQueues[static_cast<std::size_t>(index)] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API BlockParameterChanges::addParameterData(const Vst::ParamID& id, int32& index)
{
    for (std::int32_t i = 0; i < mUsed; ++i)
        if (mQueues[static_cast<std::size_t>(i)].mId == id)
        {
            index = i;
            return &mQueues[static_cast<std::size_t>(i)];
        }
    // Parameters already in the block still get their queue when the table is full; a further id
    // gets null.
    if (mUsed >= static_cast<std::int32_t>(mQueues.size()))
        return nullptr;
    Queue& queue = mQueues[static_cast<std::size_t>(mUsed)];
    queue.mId = id;
    queue.mCount = 0;
    index = mUsed++;
    return &queue;
}

tresult PLUGIN_API BlockParameterChanges::Queue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= mCount)
        return kResultFalse;
    sampleOffset = mPoints[static_cast<std::size_t>(index)].first;
    value = mPoints[static_cast<std::size_t>(index)].second;
    return kResultOk;
}

tresult PLUGIN_API BlockParameterChanges::Queue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    // Points stay in offset order; a later point at the same offset replaces the earlier one.
    if (mCount > 0 && mPoints[static_cast<std::size_t>(mCount - 1)].first >= sampleOffset)
    {
        // An offset below the last one lands here too, so points must be added in rising order:
        // after (64, 0.5), adding (0, 0.2) leaves (64, 0.2).
        auto& last = mPoints[static_cast<std::size_t>(mCount - 1)];
        last.second = value;
        index = mCount - 1;
        return kResultOk;
    }
    if (mCount >= kMaxPointsPerQueue)
    {
        // Full: the last point carries the newest value, so the block still ends on it.
        mPoints[static_cast<std::size_t>(mCount - 1)].second = value;
        index = mCount - 1;
        return kResultFalse;
    }
    mPoints[static_cast<std::size_t>(mCount)] = {sampleOffset, value};
    index = mCount++;
    return kResultOk;
}

BlockEventList::BlockEventList(std::int32_t capacity)
    : mEvents(static_cast<std::size_t>(capacity))
{
}

tresult PLUGIN_API BlockEventList::getEvent(int32 index, Vst::Event& e)
{
    if (index < 0 || index >= mUsed)
        return kResultFalse;
    e = mEvents[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API BlockEventList::addEvent(Vst::Event& e)
{
    // When full, the events already held stay and the new one is refused.
    if (mUsed >= static_cast<std::int32_t>(mEvents.size()))
    {
        ++mDropped;
        return kResultFalse;
    }
    mEvents[static_cast<std::size_t>(mUsed++)] = e;
    return kResultOk;
}

} // namespace Vst2
} // namespace Velquin
