#pragma once
// The per-block part of the process-data set-up, inlined where it runs every block: into
// SetUpVelquinProcessData and into the slot mixer's loop, which has the slot's handler and queue set at
// hand and so skips their look-ups. Rare paths (other bus layouts, queued items, host changes and events) stay calls.
// Thread: audio, inside the set-up of one slot.
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

namespace Velquin {
namespace WrapperLib {

inline __attribute__((always_inline)) bool ProcessDataManager::StereoInOut(const Steinberg::Vst::ProcessData& data,
                                                                           Processor::VelquinProcessData& record)
{
    // What the general case gives a host's usual layout (one stereo input bus, a stereo output, no
    // side-chain), with fewer checks.
    if (data.numInputs != 1 || data.numOutputs < 1 || !data.inputs || !data.outputs || !record.mInputs ||
        !record.mOutputs || data.inputs[0].numChannels != 2 || data.outputs[0].numChannels != 2)
        return false;
    float* const* in = data.inputs[0].channelBuffers32;
    float* const* out = data.outputs[0].channelBuffers32;
    if (!in || !out || !in[0] || !out[0])
        return false;
    record.mInputs[0] = in[0];
    record.mInputs[1] = in[1] ? in[1] : in[0];
    record.mOutputs[0] = out[0];
    record.mOutputs[1] = out[1] ? out[1] : out[0];
    record.mNumInputs = 2;
    record.mNumOutputs = 2;
    record.mSideChain = nullptr;
    record.mNumSideChain = 0;
    return true;
}

inline __attribute__((always_inline)) void
ProcessDataManager::SetUpCountsAndBuses(const Steinberg::Vst::ProcessData& data, Processor::VelquinProcessData& record)
{
    record.mNumMidiEvents = 0;
    record.mNumOutputMidiEvents = 0;
    record.mNumParamChanges = 0;
    record.mNumOutputParams = 0;
    record.mNumOutputMessages = 0;
    record.mNumParamData = 0;

    // Audio buses. The record's tables hold two channels each; more are clamped to two.
    record.mNumSamples = data.numSamples > 0 ? static_cast<uint32_t>(data.numSamples) : 0;
    const bool sideChainOnly = record.mNumSideChain > 0 && record.mNumInputs == 0;
    if (sideChainOnly || !StereoInOut(data, record))
        SetUpBuses(data, record, sideChainOnly);
}

inline __attribute__((always_inline)) void ProcessDataManager::SetUpFeedback(Processor::VelquinProcessData& record,
                                                                             PlugInHandler& handler)
{
    record.mNumFeedbackStreams = handler.GetFeedbackStreamCount();
    record.mFeedbackStreams = record.mNumFeedbackStreams != 0 ? handler.GetFeedbackBuffers() : nullptr;
}

inline __attribute__((always_inline)) bool
ProcessDataManager::SetUpFromQueuesAndHost(Steinberg::Vst::ProcessData& data, Processor::VelquinProcessData& record,
                                           uint32_t slot, PlugInsManager& slots, QueueSet& set)
{
    // Mostly every queue is empty: one look at each, the items (in queue order: data, then the queued
    // changes before the deferred ones, then the notes) taken out of line.
    record.mParamData = set.mEngineMessages.data();
    if (!set.mMessageInputQueue.empty())
        TakeQueuedMessages(record, set);
    record.mParamChanges = set.mEngineParams.data();
    if (!set.mParamInputQueue.empty() || !set.mDeferredParamQueue.empty())
        TakeQueuedChanges(record, set);
    // The arrays first: the queued keyboard notes are appended to them.
    record.mMidiEvents = set.mEngineMidiInput.data();
    record.mOutputMidiEvents = set.mEngineMidiOutput.data();
    if (!set.mMidiInputQueue.empty())
        TakeQueuedNotes(slot, record, set);

    bool result = true;
    // Most blocks carry no automation: skip the controller look-ups the changes would need.
    if (data.inputParameterChanges)
        if (const Steinberg::int32 queues = data.inputParameterChanges->getParameterCount(); queues > 0)
            result = AddHostParameterChanges(data, record, slot, slots, queues);
    if (data.inputEvents && data.inputEvents->getEventCount() > 0)
        AddHostMidiEvents(data.inputEvents, record, slot);
    return result;
}

inline __attribute__((always_inline)) bool
ProcessDataManager::SetUpSlotRecord(Steinberg::Vst::ProcessData& data, Processor::VelquinProcessData& record,
                                    uint32_t slot, PlugInsManager& slots, PlugInHandler& handler, QueueSet& set)
{
    SetUpCountsAndBuses(data, record);
    SetUpFeedback(record, handler);
    return SetUpFromQueuesAndHost(data, record, slot, slots, set);
}

} // namespace WrapperLib
} // namespace Velquin
