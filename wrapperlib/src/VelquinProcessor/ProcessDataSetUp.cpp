// The audio thread's side of the process-data manager: filling an engine block from the host block and
// the queues, and moving the engine's outputs to the output queues.
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataSetUpSlot.h"

#include "basictools/Log.h"
#include "basictools/Params/ParamIds.h"
#include "basictools/math/mapping/Mapping.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/VelquinProcessor/IProcessController.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <algorithm>

namespace Velquin {
namespace WrapperLib {

using namespace Processor;

namespace {

constexpr std::uint32_t kMaxBusChannels = 2; // what the engine record's channel tables hold
// A chain of reversed links longer than this is a loop in the description.
constexpr int kMaxReversedLinkHops = 16;
// Marks a reserved mapping entry that could not be filled; such entries are removed before the engine runs.
constexpr std::uint32_t kUnfilledEntry = ~std::uint32_t(0);
// The takeover row the audio thread owns in the MIDI learn state.
constexpr std::int32_t kAudioTakeoverRow = 1;
// A relative controller at this value leaves its parameter where it is.
const float kRelativeCentre = MappingTools::Mapping::IndexToNormalized(64, 128);

// Copies up to kMaxBusChannels channel pointers of the bus into the table; the count it could copy
// (0 when the bus or its first channel is missing).
std::uint32_t CopyBusChannels(const Steinberg::Vst::AudioBusBuffers& bus, std::uint32_t count, float** table,
                              AudioThreadDrops& drops)
{
    if (count > kMaxBusChannels)
    {
        drops.Count(AudioThreadDrops::kBusChannels);
        count = kMaxBusChannels;
    }
    float* const* channels = bus.channelBuffers32;
    float* const first = channels && count > 0 ? channels[0] : nullptr;
    if (!first || !table)
        return 0;
    table[0] = first;
    if (count > 1)
        table[1] = channels[1] ? channels[1] : first;
    return count;
}

std::uint32_t BusChannels(const Steinberg::Vst::AudioBusBuffers& bus)
{
    return bus.numChannels > 0 ? static_cast<std::uint32_t>(bus.numChannels) : 0;
}

// The descriptor through the proxy's quiet look-up; an id it does not find gets the default descriptor,
// whose empty name the callers count.
const ParamDescriptor& DescriptorOf(const InstrumentParamDescProxy& proxy, uint32_t globalId)
{
    const ParamDescriptor* found = proxy.FindDescriptor(globalId);
    return found ? *found : proxy.GetDefaultDescriptor();
}

} // namespace

void ProcessDataManager::SetUpBuses(const Steinberg::Vst::ProcessData& data, VelquinProcessData& record,
                                    bool sideChainOnly)
{
    uint32_t inputs = 0;
    uint32_t sideChain = 0;
    const Steinberg::Vst::AudioBusBuffers* sideChainBus = nullptr;
    if (data.numInputs >= 1 && data.inputs)
    {
        if (sideChainOnly)
        {
            sideChain = BusChannels(data.inputs[0]);
            sideChainBus = &data.inputs[0];
        }
        else
        {
            inputs = BusChannels(data.inputs[0]);
            if (data.numInputs > 1)
            {
                sideChain = BusChannels(data.inputs[1]);
                sideChainBus = &data.inputs[1];
            }
        }
    }
    if (data.numOutputs >= 1 && data.outputs)
    {
        if (inputs == 0 || !data.inputs)
            record.mInputs = nullptr;
        else if ((inputs = CopyBusChannels(data.inputs[0], inputs, record.mInputs, mDrops)) == 0)
            record.mInputs = nullptr;
        record.mNumOutputs = CopyBusChannels(data.outputs[0], BusChannels(data.outputs[0]), record.mOutputs, mDrops);
        if (sideChain == 0 || !sideChainBus ||
            (sideChain = CopyBusChannels(*sideChainBus, sideChain, record.mSideChain, mDrops)) == 0)
            record.mSideChain = nullptr;
    }
    else
    {
        mDrops.Count(AudioThreadDrops::kNoOutputBus);
        // Without an output there is nothing to fill, and the tables hold nothing to read.
        record.mNumOutputs = 0;
        inputs = 0;
        sideChain = 0;
    }
    record.mNumInputs = inputs;
    record.mNumSideChain = sideChain;
}

bool ProcessDataManager::SetUpVelquinProcessData(Steinberg::Vst::ProcessData& data, VelquinProcessData& record,
                                                 uint32_t slot, PlugInsManager& slots)
{
    if (!IsSetUp() || slot >= ProcessDataSizes::kQueueSets)
    {
        mDrops.Count(AudioThreadDrops::kSlotRefused);
        return false;
    }
    SetUpCountsAndBuses(data, record);

    PlugInHandler* handler = slots.GetHandler(slot);
    if (slot >= slots.GetNbSlots())
    {
        mDrops.Count(AudioThreadDrops::kSlotRefused);
        return false;
    }
    if (handler)
        SetUpFeedback(record, *handler);
    else
    {
        record.mNumFeedbackStreams = 0;
        record.mFeedbackStreams = nullptr;
    }

    QueueSet* queues = FindQueueSet(slot);
    if (!queues)
    {
        // The slot's engine was loaded without its queues: nothing can reach it, so it gets no block.
        mDrops.Count(AudioThreadDrops::kSlotRefused);
        return false;
    }
    return SetUpFromQueuesAndHost(data, record, slot, slots, *queues);
}

void ProcessDataManager::TakeQueuedMessages(VelquinProcessData& record, QueueSet& set)
{
    // Data changes go back through the release queue after the engine has seen them: take no more than it
    // can receive, so that none is ever lost or freed here.
    const uint32_t maxData = static_cast<uint32_t>(
        std::min<size_t>(ProcessDataSizes::kEngineMessages, set.mMessageReleaseQueue.write_available()));
    while (record.mNumParamData < maxData && set.mMessageInputQueue.pop(record.mParamData[record.mNumParamData]))
        ++record.mNumParamData;
}

void ProcessDataManager::TakeQueuedChanges(VelquinProcessData& record, QueueSet& set)
{
    while (record.mNumParamChanges < ProcessDataSizes::kEngineParams &&
           set.mParamInputQueue.pop(record.mParamChanges[record.mNumParamChanges]))
        ++record.mNumParamChanges;
    while (record.mNumParamChanges < ProcessDataSizes::kEngineParams &&
           set.mDeferredParamQueue.pop(record.mParamChanges[record.mNumParamChanges]))
        ++record.mNumParamChanges;
}

void ProcessDataManager::TakeQueuedNotes(uint32_t slot, VelquinProcessData& record, QueueSet& set)
{
    ProcessorMidiEvent event;
    while (set.mMidiInputQueue.pop(event))
        ProcessMidiEventInSlots(slot, record, event, true);
}

bool ProcessDataManager::AddHostParameterChanges(Steinberg::Vst::ProcessData& data, VelquinProcessData& record,
                                                 uint32_t slot, PlugInsManager& slots, int32_t queues)
{
    IProcessController* controller = mProcessController.load(std::memory_order_acquire);
    if (!controller)
        return true;
    const InstrumentParamDescProxy& proxy = controller->GetParamDescProxy();
    IParamMappingMgr* mapper = controller->GetParamMappingMgr();
    // Slot-only parameters drive the parameters of slots 1 and 2: while neither shows an instrument none
    // has a target, and the mapping state needs no look.
    const bool otherSlotsShown = proxy.GetInstrumentIndexForSlot(1) >= 0 || proxy.GetInstrumentIndexForSlot(2) >= 0;
    bool mappingFree = mapper != nullptr && otherSlotsShown;
    for (uint32_t s = 0; mappingFree && s < kNbSlots; ++s)
        mappingFree = !mapper->IsMappingInProgress(s);
    // An instrument not found (none named, or not read yet) has no helpers; its look-up never throws here.
    const InstrumentParamDesc* mainInstrument = proxy.FindInstrument(0);
    const uint32_t firstHelper = mainInstrument ? mainInstrument->mFirstMIDIHelper : ~uint32_t(0);

    // Whether any controller is learned at all, asked at the block's first helper change: without one,
    // every helper change of the block is skipped without a look-up each.
    enum class Learned { kUnknown, kNone, kSome } learnedAny = Learned::kUnknown;

    bool result = true;
    if (slot == 0)
        mBlockHostIds.clear();
    Steinberg::Vst::IParameterChanges& changes = *data.inputParameterChanges;
    for (Steinberg::int32 q = 0; q < queues; ++q)
    {
        Steinberg::Vst::IParamValueQueue* queue = changes.getParameterData(q);
        const Steinberg::int32 points = queue ? queue->getPointCount() : 0;
        if (points <= 0)
            continue;
        const uint32_t id = queue->getParameterId();
        if (slot == 0)
            NoteHostValueDelivered(id);
        // Changes of the MIDI controller helpers stand for learned controllers: they drive the parameter
        // the MIDI learn state assigns to (controller, channel), within its range and takeover mode.
        const bool cc = IsMidiCCHelperIndex(firstHelper, id);
        uint32_t target = id;
        LearnedController learned;
        if (cc && IsSetUp())
        {
            if (learnedAny == Learned::kUnknown)
            {
                const JuceVelquinLib::IMidiAssignmentManager* midi = controller->GetMidiAssignmentManager();
                learnedAny = midi && midi->HasCCAssignments() ? Learned::kSome : Learned::kNone;
            }
            if (learnedAny == Learned::kNone ||
                !ResolveLearnedController(*controller, id - firstHelper, record, learned))
                continue;
            target = static_cast<uint32_t>(learned.mTarget);
        }
        const ParamDescriptor& desc = DescriptorOf(proxy, target);
        if (desc.mName.empty())
        {
            mDrops.Count(AudioThreadDrops::kUnknownParam, static_cast<uint64_t>(points));
            result = false;
            continue;
        }
        if (desc.mTransmittedToProcessor)
        {
            if (slots.GetProcessorIdOnSlot(slot) != desc.mProcessorInstanceIdx)
                continue;
            if (desc.mPlugInParamId == -1)
            {
                mDrops.Count(AudioThreadDrops::kUnconnectedParam, static_cast<uint64_t>(points));
                result = false;
                continue;
            }
        }
        else if (desc.mProcessorInstanceIdx == -1 && slot != 0)
        {
            continue;
        }

        mSourcePoints.clear();
        mSlotOnlyTargets.clear();
        if (mappingFree)
            controller->ResolveSlotOnlyParams(target, mSlotOnlyTargets);
        const bool collect = mapper && (desc.mMappable || !mSlotOnlyTargets.empty());
        const bool pulse = static_cast<int32_t>(target) == mAllNotesOffId || static_cast<int32_t>(target) == mAllSoundsOffId;
        bool queued = false;
        float last = 0.f;
        for (Steinberg::int32 p = 0; p < points; ++p)
        {
            Steinberg::int32 offset = 0;
            Steinberg::Vst::ParamValue pointValue = 0.;
            if (queue->getPoint(p, offset, pointValue) != Steinberg::kResultOk)
            {
                mDrops.Count(AudioThreadDrops::kUnreadableHostInput);
                continue;
            }
            float value = static_cast<float>(pointValue);
            if (cc && !ApplyLearnedController(learned, target, static_cast<float>(pointValue), value))
                continue;
            if (pulse)
            {
                if (collect)
                    CollectSourcePoint(1.0f, offset);
                QueueEnginePacket(record, slots, proxy, desc, target, 1.0f, offset, false);
                value = 0.0f;
            }
            if (collect)
                CollectSourcePoint(value, offset);
            QueueEnginePacket(record, slots, proxy, desc, target, value, offset, false);
            queued = true;
            last = value;
        }
        // A value the host set: a macro moved in the same block moves it from there.
        if (queued && slot == 0 && target < mHostValueCount && !desc.mMappable)
        {
            if (mBlockHostIds.size() < mBlockHostIds.capacity())
                mBlockHostIds.push_back(target);
            mBlockHostValues[target] = last;
            mHostDeliveries[target].fetch_add(1, std::memory_order_release);
        }
        if (!mapper)
            continue;
        if (mappingFree)
            for (const int32_t other : mSlotOnlyTargets)
            {
                // Another slot's handler may be replaced meanwhile: read it only while holding that slot.
                const uint32_t otherSlot = GetSlotFromParamId(static_cast<uint32_t>(other));
                const bool hold = otherSlot != slot;
                if (hold && !slots.TryAcquireSlotForAudio(otherSlot))
                    continue;
                for (const auto& point : mSourcePoints)
                    AddParameterPacketOnAudioEngineQueue(record, slots, static_cast<uint32_t>(other), point.first,
                                                         point.second, true);
                if (hold)
                    slots.ReleaseSlotFromAudio(otherSlot);
            }
        if (desc.mMappable && (desc.mMapAssignable || cc) && !mSourcePoints.empty())
            AddMappedDestinations(record, slots, slot, target);
    }
    return result;
}

bool ProcessDataManager::ResolveLearnedController(IProcessController& controller, uint32_t helperIndex,
                                                  const VelquinProcessData& record, LearnedController& learned)
{
    learned.mMidi = controller.GetMidiAssignmentManager();
    if (!learned.mMidi)
        return false;
    learned.mChannel = static_cast<int32_t>(helperIndex / JuceVelquinLib::MidiAssignmentConfig::kNbControllersPerChannel);
    learned.mController = static_cast<int32_t>(helperIndex % JuceVelquinLib::MidiAssignmentConfig::kNbControllersPerChannel);
    JuceVelquinLib::TakeoverMode mode = JuceVelquinLib::eTakeoverNone;
    learned.mTarget = learned.mMidi->GetCCAssignment(learned.mController, learned.mChannel, true, learned.mMin,
                                                     learned.mMax, learned.mRelative, mode);
    if (learned.mTarget == -1)
        return false;
    // Rendering offline, a controller must never wait to catch up with its parameter.
    if (record.mTransport.mOffline == 1 &&
        (mode == JuceVelquinLib::eTakeoverHook || mode == JuceVelquinLib::eTakeoverScale))
        mode = JuceVelquinLib::eTakeoverNone;
    learned.mTakeover = mode;
    return true;
}

bool ProcessDataManager::ApplyLearnedController(const LearnedController& learned, uint32_t target, float pointValue,
                                                float& value)
{
    value = learned.mMin + (learned.mMax - learned.mMin) * value;
    const bool legacyRelative = learned.mTakeover == JuceVelquinLib::eTakeoverLegacyRelative;
    if (legacyRelative)
        learned.mMidi->ApplyTakeover(kAudioTakeoverRow, learned.mController, learned.mChannel, learned.mTakeover,
                                     value, value);
    if (learned.mRelative)
    {
        value = GetSnapshotValue(target) + (pointValue - kRelativeCentre) * (learned.mMax - learned.mMin);
        value = std::min(std::max(value, learned.mMin), learned.mMax);
    }
    else if (!legacyRelative)
    {
        float current = GetSnapshotValue(target);
        if (!learned.mMidi->ApplyTakeover(kAudioTakeoverRow, learned.mController, learned.mChannel, learned.mTakeover,
                                          value, current))
            return false;
        value = current;
    }
    return true;
}

void ProcessDataManager::AddMappedDestinations(VelquinProcessData& record, PlugInsManager& slots, uint32_t slot,
                                               uint32_t sourceId)
{
    IProcessController* controller = mProcessController.load(std::memory_order_acquire);
    IParamMappingMgr* mapper = controller ? controller->GetParamMappingMgr() : nullptr;
    PlugInHandler* handler = slots.GetHandler(slot);
    if (!mapper || !handler || !record.mParamChanges)
        return;
    const InstrumentParamDescProxy& proxy = controller->GetParamDescProxy();
    // Bases the controller has taken over since are read from its publication (taken next).
    if (slot == 0)
        mHostBaseIds.erase(std::remove_if(mHostBaseIds.begin(), mHostBaseIds.end(),
                                          [this](uint32_t id) { return !HoldsHostBase(id); }),
                           mHostBaseIds.end());
    // One publication of the base values serves every point of the block: whole, and alive while held.
    const BaseValuePublisher::ReadGuard baseValues(mapper->GetBaseValues());
    const size_t points = mSourcePoints.size();
    size_t destinations = 0;
    uint32_t base = 0;
    for (size_t i = 0; i < points; ++i)
    {
        mDestinationPairs.clear();
        mMappingRecords.clear();
        // The values the host's block brought are the bases this push moves from, and so are those an
        // earlier block brought until the controller has them: whatever it stored of them before.
        if (slot == 0)
        {
            for (const uint32_t id : mBlockHostIds)
                if (mMappingRecords.size() < mMappingRecords.capacity())
                    mMappingRecords.push_back({id, 0.f, mBlockHostValues[id], i == 0});
            for (const uint32_t id : mHostBaseIds)
                if (mMappingRecords.size() < mMappingRecords.capacity() &&
                    std::find(mBlockHostIds.begin(), mBlockHostIds.end(), id) == mBlockHostIds.end())
                    mMappingRecords.push_back({id, 0.f, mHostBaseValues[id].load(std::memory_order_relaxed)});
        }
        mapper->PushMappedDestinationValues(sourceId, ParamValue(mSourcePoints[i].first), mDestinationPairs,
                                            baseValues->mEntries, mMappingRecords);
        // The bases the first point made of the host's values serve the block's other points.
        if (i == 0 && slot == 0)
            for (const MappingScratchRecord& taken : mMappingRecords)
                if (!taken.mFromHost && std::find(mBlockHostIds.begin(), mBlockHostIds.end(), taken.mDestinationId) !=
                                            mBlockHostIds.end())
                    mBlockHostValues[taken.mDestinationId] = taken.mBaseValue;
        // Keep the destinations this slot's engine takes.
        size_t kept = 0;
        for (const auto& pair : mDestinationPairs)
        {
            const ParamDescriptor& d = DescriptorOf(proxy, pair.first);
            if (GetSlotFromParamId(pair.first) == slot && (d.mTransmittedToProcessor || d.mReversedLinkMasterId != -1))
                mDestinationPairs[kept++] = pair;
        }
        if (i == 0)
        {
            destinations = kept;
            const size_t needed = destinations * points;
            if (ProcessDataSizes::kEngineParams - record.mNumParamChanges < needed)
            {
                mDrops.Count(AudioThreadDrops::kEngineParamsFull, needed);
                return;
            }
            base = record.mNumParamChanges;
            record.mNumParamChanges += static_cast<uint32_t>(needed);
            for (size_t e = 0; e < needed; ++e)
                record.mParamChanges[base + e].mId = kUnfilledEntry;
        }
        for (size_t j = 0; j < destinations && j < kept; ++j)
        {
            uint32_t id = mDestinationPairs[j].first;
            float value = mDestinationPairs[j].second;
            const ParamDescriptor* d = &DescriptorOf(proxy, id);
            if (!d->mTransmittedToProcessor && d->mReversedLinkMasterId != -1)
            {
                id = static_cast<uint32_t>(d->mReversedLinkMasterId);
                value = 1.0f - value;
                d = &DescriptorOf(proxy, id);
            }
            if (i + 1 == points)
                SetSnapshotValue(id, value);
            ProcessorParamChange packet;
            if (handler->MakeParameterPacket(*d, value, packet) != PlugInHandler::PacketRefusal::kNone)
            {
                mDrops.Count(AudioThreadDrops::kPacketRefused);
                continue;
            }
            packet.mOffset = mSourcePoints[i].second;
            record.mParamChanges[base + j * points + i] = packet;
        }
    }
    // What the push took from the block, the controller takes as the destinations' bases too.
    for (size_t j = 0; slot == 0 && j < destinations && j < mDestinationPairs.size(); ++j)
    {
        const uint32_t id = mDestinationPairs[j].first;
        if (std::find(mBlockHostIds.begin(), mBlockHostIds.end(), id) == mBlockHostIds.end())
            continue;
        if (std::find(mHostBaseIds.begin(), mHostBaseIds.end(), id) == mHostBaseIds.end())
        {
            if (mHostBaseIds.size() == mHostBaseIds.capacity())
                continue;
            mHostBaseIds.push_back(id);
        }
        mHostBaseValues[id].store(mBlockHostValues[id], std::memory_order_relaxed);
        mHostBaseDelivery[id].store(mHostDeliveries[id].load(std::memory_order_relaxed), std::memory_order_relaxed);
        mHostBaseTakes[id].fetch_add(1, std::memory_order_release);
        mHostBaseTakesInAll.fetch_add(1, std::memory_order_release);
    }
    // The engine must never see an entry that was reserved but not filled.
    uint32_t write = base;
    for (uint32_t read = base; read < record.mNumParamChanges; ++read)
        if (record.mParamChanges[read].mId != kUnfilledEntry)
            record.mParamChanges[write++] = record.mParamChanges[read];
    record.mNumParamChanges = write;
}

bool ProcessDataManager::AddParameterPacketOnAudioEngineQueue(VelquinProcessData& record, PlugInsManager& slots,
                                                              uint32_t globalId, float value, int32_t offset,
                                                              bool deferred)
{
    IProcessController* controller = mProcessController.load(std::memory_order_acquire);
    if (!controller)
    {
        SetSnapshotValue(globalId, value);
        return false;
    }
    const InstrumentParamDescProxy& proxy = controller->GetParamDescProxy();
    return QueueEnginePacket(record, slots, proxy, DescriptorOf(proxy, globalId), globalId, value, offset, deferred);
}

bool ProcessDataManager::QueueEnginePacket(VelquinProcessData& record, PlugInsManager& slots,
                                           const InstrumentParamDescProxy& proxy, const ParamDescriptor& found,
                                           uint32_t globalId, float value, int32_t offset, bool deferred)
{
    SetSnapshotValue(globalId, value);
    const ParamDescriptor* desc = &found;
    // A parameter that is not sent itself may drive the master of a reversed link; follow the chain, with a
    // bound, since a description could make it loop.
    for (int hops = 0; !desc->mTransmittedToProcessor; ++hops)
    {
        if (desc->mReversedLinkMasterId == -1)
            return false;
        if (hops == kMaxReversedLinkHops)
        {
            mDrops.Count(AudioThreadDrops::kReversedLinkLoop);
            return false;
        }
        globalId = static_cast<uint32_t>(desc->mReversedLinkMasterId);
        value = 1.0f - value;
        SetSnapshotValue(globalId, value);
        desc = &DescriptorOf(proxy, globalId);
    }
    if (record.mNumParamChanges >= ProcessDataSizes::kEngineParams)
    {
        mDrops.Count(AudioThreadDrops::kEngineParamsFull);
        return false;
    }
    const uint32_t paramSlot = GetSlotFromParamId(globalId);
    PlugInHandler* handler = slots.GetHandler(paramSlot);
    ProcessorParamChange packet;
    if (!handler || handler->MakeParameterPacket(*desc, value, packet) != PlugInHandler::PacketRefusal::kNone)
    {
        mDrops.Count(AudioThreadDrops::kPacketRefused);
        return false;
    }
    packet.mOffset = offset;
    if (deferred)
    {
        // A slot without queues runs no engine: the change has nowhere to go.
        if (QueueSet* queues = FindQueueSet(paramSlot); queues && !queues->mDeferredParamQueue.push(packet))
            mDrops.Count(AudioThreadDrops::kDeferredParamsFull);
        return true;
    }
    if (!record.mParamChanges)
        return false;
    record.mParamChanges[record.mNumParamChanges++] = packet;
    return true;
}

namespace {

// Output messages: copied now, the engine owns their data until its next block.
[[gnu::noinline]] void HandOnOutputMessages(const VelquinProcessData& record, uint32_t slot, QueueSet& set,
                                            AudioThreadDrops& drops, IProcessController* controller)
{
    uint32_t messages = record.mNumOutputMessages;
    if (messages > set.mMessageOutputQueue.GetRoom())
    {
        drops.Count(AudioThreadDrops::kMessageOutputQueueFull, messages - set.mMessageOutputQueue.GetRoom());
        messages = static_cast<uint32_t>(set.mMessageOutputQueue.GetRoom());
    }
    for (uint32_t i = 0; controller && i < messages; ++i)
    {
        const ProcessorParamData& message = record.mOutputMessages[i];
        int32_t globalId = -1;
        const ParamDescriptor* desc = controller->GetParamDescProxy().GetDescriptorFromPlugInParamId(
            static_cast<int>(slot), static_cast<int32_t>(message.mId), globalId);
        if (!desc)
        {
            drops.Count(AudioThreadDrops::kUnknownEngineParam);
            continue;
        }
        switch (set.mMessageOutputQueue.Push(globalId, message.mData, message.mSize))
        {
        case OutputMessageQueue::PushResult::kPool: break;
        case OutputMessageQueue::PushResult::kQueueFull: drops.Count(AudioThreadDrops::kMessageOutputQueueFull); break;
        case OutputMessageQueue::PushResult::kDropped:
            // A parameter that may lose messages loses them quietly.
            if (!desc->mCanLoseMessageFromProcessor)
                drops.Count(AudioThreadDrops::kMessageOutputPoolFull);
            break;
        }
    }
}

// Data changes the engine has seen: the message thread frees them (set-up made room for each).
[[gnu::noinline]] void ReleaseDataChanges(const VelquinProcessData& record, QueueSet& set)
{
    for (uint32_t i = 0; i < record.mNumParamData; ++i)
        set.mMessageReleaseQueue.push(record.mParamData[i]);
}

// One engine output the usual way does not take: an id outside the engine-id table, a discrete value, a
// full queue. False when the output queue overflowed: the block hands on no further values.
[[gnu::noinline]] bool HandOnOutputValue(ProcessDataManager& manager, const InstrumentParamDescProxy& proxy,
                                         PlugInsManager& slots, uint32_t slot, QueueSet& set,
                                         const ProcessorParamChange& output)
{
    int32_t globalId = -1;
    const ParamDescriptor* desc =
        proxy.GetDescriptorFromPlugInParamId(static_cast<int>(slot), static_cast<int32_t>(output.mId), globalId);
    if (!desc)
    {
        manager.GetDrops().Count(AudioThreadDrops::kUnknownEngineParam);
        return true;
    }
    ProcessorParamChange change;
    change.mId = static_cast<uint32_t>(globalId);
    change.mOffset = output.mOffset;
    change.mValue = output.mValue;
    // Only a discrete parameter's value needs the handler's mapping; one matching no item counts as 0.
    if (desc->mIsDiscrete)
        if (PlugInHandler* handler = slots.GetHandler(slot); handler && !handler->EngineValueToParam(*desc, output.mValue, change.mValue))
            manager.GetDrops().Count(AudioThreadDrops::kUnmappedEngineValue);
    // A full queue takes the reporting push.
    if (!set.mParamOutputQueue.push(change) && !manager.AddParameterPacketOnOutputQueue(change, slot))
    {
        manager.SetOutputOverflowFlag(slot, true);
        return false;
    }
    return true;
}

} // namespace

bool ProcessDataManager::TearDownVelquinProcessData(VelquinProcessData& record, Steinberg::Vst::ProcessData& data,
                                                    uint32_t slot, PlugInsManager& slots)
{
    if (slot >= ProcessDataSizes::kQueueSets || slot >= slots.GetNbSlots())
    {
        mDrops.Count(AudioThreadDrops::kSlotRefused);
        return false;
    }
    QueueSet* queues = FindQueueSet(slot);
    if (!queues)
        return false;
    QueueSet& set = *queues;
    // The usual block leaves one output value or none, feedback, and no messages, data changes or MIDI:
    // each list costs a test of its count.

    if (record.mNumOutputMessages > 0 && record.mOutputMessages)
        HandOnOutputMessages(record, slot, set, mDrops, mProcessController.load(std::memory_order_acquire));
    record.mNumOutputMessages = 0;

    // Output parameters, while the message thread has not yet drained an earlier overflow.
    const uint32_t outputs = record.mNumOutputParams;
    IProcessController* controller = nullptr;
    if (outputs > 0 && record.mOutputParams && GetOutputOverflowFlag(slot))
    {
        mDrops.Count(AudioThreadDrops::kParamOutputQueueFull, outputs);
    }
    else if (outputs > 0 && record.mOutputParams &&
             (controller = mProcessController.load(std::memory_order_acquire)) != nullptr)
    {
        const InstrumentParamDescProxy& proxy = controller->GetParamDescProxy();
        // A continuous parameter in the slot's engine-id table goes straight onto the queue.
        const InstrumentParamDesc* instrument = proxy.FindInstrument(slot);
        for (uint32_t i = 0; i < outputs; ++i)
        {
            const ProcessorParamChange& output = record.mOutputParams[i];
            const InstrumentParamDesc::PlugInBinding* binding =
                instrument ? instrument->FindDensePlugInBinding(static_cast<int32_t>(output.mId)) : nullptr;
            if (binding && !binding->mDescriptor->mIsDiscrete &&
                set.mParamOutputQueue.push(
                    {MakeGlobalParamId(slot, binding->mInSlotId), output.mOffset, output.mValue}))
                continue;
            if (!HandOnOutputValue(*this, proxy, slots, slot, set, output))
            {
                mDrops.Count(AudioThreadDrops::kParamOutputQueueFull, outputs - i - 1);
                break;
            }
        }
    }
    record.mNumOutputParams = 0;

    if (record.mNumParamData > 0 && record.mParamData)
        ReleaseDataChanges(record, set);
    record.mNumParamData = 0;
    record.mParamData = nullptr;

    if (record.mNumOutputMidiEvents > 0 && data.outputEvents)
        SendOutputMidiEventsToHost(record, data.outputEvents);
    MirrorKeyboardNotes(record, slot);

    // Last, with nothing left to keep across its queue writes.
    if (const uint32_t streamCount = record.mNumFeedbackStreams; streamCount > 0)
    {
        const auto& streams = set.mFeedbackStreams;
        if (streamCount > streams.size())
        {
            mDrops.Count(AudioThreadDrops::kFeedbackStreams);
        }
        else if (float* const* buffers = record.mFeedbackStreams)
        {
            const uint32_t samples = record.mNumSamples;
            for (uint32_t i = 0; i < streamCount; ++i)
                if (FeedbackStream* stream = streams[i].get())
                    stream->Write(buffers[i], samples);
        }
    }
    return true;
}

} // namespace WrapperLib
} // namespace Velquin
