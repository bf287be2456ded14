/*
 * Supplies the parameter state and the events that a test feeds to processing code. A test
 * registers parameters in the shared InstrumentParamDescArray singleton through the controller and
 * stores values under the returned global ids; the code under test then reads them back through
 * the interface overrides. The event list is filled in call order and read by index, without
 * sorting by sample offset. The controller destroys the singleton when it is built and when it
 * goes, so two live at once would wipe each other's parameters.
 */
#pragma once
// A controller double for the process-data manager (parameters of three slots, the id tables, the
// mapping flags) and a host event list.
#include "EngineTestSupport.h"

#include "basictools/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataController.h"

#include <pluginterfaces/vst/ivstevents.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace EngineTest {

// The controller-table positions (kSlot1LowNote, kMidiChannel, ...) live in the wrapper namespace.
using namespace Velquin::WrapperLib;
using Velquin::WrapperLib::IProcessDataController;
using Velquin::WrapperLib::InstrumentParamDesc;
using Velquin::WrapperLib::InstrumentParamDescArray;
using Velquin::WrapperLib::InstrumentParamDescProxy;
using Velquin::WrapperLib::ParamDescriptor;

class FakeController : public IProcessDataController
{
public:
    FakeController()
    {
        // Ids come from list lengths, so parameters left by an earlier test would shift every id
        // handed out here. The destructor goes in reverse: the proxy first, then the array.
        InstrumentParamDescArray::Destroy();
        mProxy = std::make_unique<InstrumentParamDescProxy>();
        // The member initialisers leave zeros, which would read as an id; -1 is also what the
        // getters answer for an index out of range.
        for (auto& row : mControllerIds)
            row.fill(-1);
        for (auto& row : mInternalIds)
            row.fill(-1);
    }
    ~FakeController() override
    {
        mProxy.reset();
        InstrumentParamDescArray::Destroy();
    }

    // Adds a parameter to the instrument of the slot (instrument index = slot); its global id.
    uint32_t AddParam(uint32_t slot, const std::string& name, bool internal = false,
                      const std::vector<std::string>& items = {})
    {
        InstrumentParamDesc& instrument = InstrumentParamDescArray::Instance().EnsureInstrument(slot);
        mProxy->SetInstrumentIndexForSlot(slot, static_cast<int32_t>(slot));
        auto& list = internal ? instrument.mInternalParamDescriptors : instrument.mVstParamDescriptors;
        // The id is the position the descriptor is about to take, so it must be computed before
        // the push_back. The bit keeps the two lists apart: the first ordinary parameter of a slot
        // gets 0, the first internal one gets the bit alone.
        const uint32_t inSlotId = static_cast<uint32_t>(list.size()) | (internal ? Velquin::kInternalParamBit : 0u);
        instrument.AddParamName(name, static_cast<int32_t>(inSlotId));
        ParamDescriptor desc;
        desc.mName = name;
        if (!items.empty())
        {
            // The list has to be attached before mItemList is filled. Item i gets processor value
            // i, so names and values stay the same length.
            desc.AttachNewItemList(instrument);
            desc.mItemList->mItemNames = items;
            for (size_t i = 0; i < items.size(); ++i)
                desc.mItemList->mProcessorValues.push_back(static_cast<int32_t>(i));
            desc.mIsDiscrete = true;
        }
        list.push_back(std::move(desc));
        return Velquin::MakeGlobalParamId(slot, inSlotId);
    }

    // A discrete parameter of slot 0 in the controller table, set to item `index`.
    uint32_t AddSetting(uint32_t tableIndex, const std::string& name, size_t items, size_t index)
    {
        const uint32_t id = AddParam(0, name, false, std::vector<std::string>(items, "item"));
        // The table index is not checked here and must be below kNbControllerParams.
        mControllerIds[0][tableIndex] = static_cast<int32_t>(id);
        SetItem(id, items, index);
        return id;
    }
    void SetItem(uint32_t id, size_t items, size_t index)
    {
        // Aims at the middle of the item's share of 0..1, away from the borders where rounding
        // could pick a neighbour. Item 1 of 4 gives 1.5 / 4 = 0.375, halfway between 0.25 and 0.5.
        // The item count must not be zero.
        mFloats[id] = (static_cast<float>(index) + 0.5f) / static_cast<float>(items);
    }
    void SetRaw(uint32_t id, const void* data, size_t size)
    {
        // Copies the bytes, zeros included, so the caller's buffer may go afterwards.
        // GetParamFloat does not see this value.
        mRaw[id].assign(static_cast<const char*>(data), size);
    }
    void SetRawFloat(uint32_t id, float value) { SetRaw(id, &value, sizeof(value)); }

    const InstrumentParamDescProxy& GetParamDescProxy() const override { return *mProxy; }
    float GetParamFloat(uint32_t id) override
    {
        auto it = mFloats.find(id);
        return it == mFloats.end() ? 0.f : it->second;
    }
    // Raw bytes win over a float stored under the same id; with neither, the answer is size 0 and
    // a null pointer. The pointer leads into the map's own storage: adding other ids leaves it
    // valid, setting the same raw id again may not.
    void GetParamValueRaw(uint32_t id, uint32_t& size, const void*& data) override
    {
        auto raw = mRaw.find(id);
        if (raw != mRaw.end())
        {
            size = static_cast<uint32_t>(raw->second.size());
            data = raw->second.data();
            return;
        }
        auto f = mFloats.find(id);
        size = f == mFloats.end() ? 0 : 4;
        data = f == mFloats.end() ? nullptr : &f->second;
    }
    int32_t GetControllerParamId(uint32_t slot, uint32_t index) const override
    {
        return slot < 3 && index < kNbControllerParams ? mControllerIds[slot][index] : -1;
    }
    int32_t GetReservedInternalParamId(uint32_t slot, uint32_t index) const override
    {
        return slot < 3 && index < kNbReservedInternalParams ? mInternalIds[slot][index] : -1;
    }
    bool IsMappingInProgress(uint32_t slot) const override { return slot < 3 && mMapping[slot]; }

    std::unique_ptr<InstrumentParamDescProxy> mProxy;
    std::map<uint32_t, float> mFloats;
    std::map<uint32_t, std::string> mRaw;
    std::array<std::array<int32_t, kNbControllerParams>, 3> mControllerIds{};
    std::array<std::array<int32_t, kNbReservedInternalParams>, 3> mInternalIds{};
    std::array<bool, 3> mMapping{};
};

// The host's event list.
class FakeEventList : public Steinberg::Vst::IEventList
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The counts are constant because the test owns the list; release never deletes it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        // Setting failAt makes one event unreadable while getEventCount still counts it, and
        // leaves the caller's event untouched. Its default of -1 matches nothing, as negative
        // indexes are already refused.
        if (index < 0 || index >= getEventCount() || index == failAt)
            return Steinberg::kResultFalse;
        e = events[static_cast<size_t>(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override
    {
        events.push_back(e);
        return Steinberg::kResultOk;
    }

    void NoteOn(int16_t channel, int16_t pitch, float velocity, int32_t offset)
    {
        Steinberg::Vst::Event e{};
        e.type = Steinberg::Vst::Event::kNoteOnEvent;
        e.sampleOffset = offset;
        e.noteOn.channel = channel;
        e.noteOn.pitch = pitch;
        e.noteOn.velocity = velocity;
        events.push_back(e);
    }
    void NoteOff(int16_t channel, int16_t pitch, int32_t offset)
    {
        Steinberg::Vst::Event e{};
        e.type = Steinberg::Vst::Event::kNoteOffEvent;
        e.sampleOffset = offset;
        e.noteOff.channel = channel;
        e.noteOff.pitch = pitch;
        events.push_back(e);
    }

    std::vector<Steinberg::Vst::Event> events;
    Steinberg::int32 failAt = -1;
};

} // namespace EngineTest
