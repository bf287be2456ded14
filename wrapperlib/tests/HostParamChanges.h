/*
 * Plays the host's side of VST3 automation so that tests can feed a processor without a host. A
 * test calls Add for each point, hands the object to process as its input changes, and calls Clear
 * before filling it for the next block. The processor then walks the queues by index and the
 * points within each queue. The changes object owns its queues and reference counting does
 * nothing, so it must outlive the call that reads it. Points are not sorted: the test has to add
 * them by rising offset.
 */
#pragma once
// A host's parameter changes for a block, as a host hands them to process: one queue per parameter,
// points in order.
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <memory>
#include <utility>
#include <vector>

namespace MixerTest {

// A host's parameter changes: one queue per parameter, points in order.
class HostParamQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit HostParamQueue(Steinberg::Vst::ParamID id)
        : mId(id)
    {
    }
    // Offers no other interface. The result pointer is written without a check, so it must not be
    // null.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // Counts nothing: the lifetime belongs to whoever holds the object, and a release never
    // deletes it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(mPoints.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override
    {
        // Outside the range the two outputs keep their old values, so a caller has to look at the
        // result.
        if (index < 0 || index >= getPointCount())
            return Steinberg::kResultFalse;
        offset = mPoints[static_cast<std::size_t>(index)].first;
        value = mPoints[static_cast<std::size_t>(index)].second;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override
    {
        // Taken before the append, so it is the position of the new point. A second point at the
        // same offset is added, not merged.
        index = getPointCount();
        mPoints.emplace_back(offset, value);
        return Steinberg::kResultOk;
    }

private:
    Steinberg::Vst::ParamID mId;
    std::vector<std::pair<Steinberg::int32, double>> mPoints;
};

class HostParamChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(mQueues.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override
    {
        // A null pointer marks an index out of range, for instance any index after Clear.
        return index >= 0 && index < getParameterCount() ? mQueues[static_cast<std::size_t>(index)].get() : nullptr;
    }
    // Makes a new queue even if the id already has one. Add searches first, which keeps it to one
    // queue per parameter.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override
    {
        index = getParameterCount();
        // The queues live on the heap, so pointers handed out earlier stay valid when the vector
        // grows. Only Clear or the end of this object ends them.
        mQueues.push_back(std::make_unique<HostParamQueue>(id));
        return mQueues.back().get();
    }
    void Add(Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value)
    {
        Steinberg::int32 index = 0;
        Steinberg::Vst::IParamValueQueue* queue = nullptr;
        for (auto& q : mQueues)
            if (q->getParameterId() == id)
                queue = q.get();
        if (!queue)
            queue = addParameterData(id, index);
        // The index is reused here for the point's position and then dropped.
        queue->addPoint(offset, value, index);
    }
    void Clear() { mQueues.clear(); }

private:
    std::vector<std::unique_ptr<HostParamQueue>> mQueues;
};

} // namespace MixerTest
