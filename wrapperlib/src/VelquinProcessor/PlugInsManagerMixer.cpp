// PlugInsMixer: runs the engine slots for one host block.
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"

#include "basictools/Log.h"
#include "basictools/PerfLogger.h"
#include "jucevelquinlib/src/Midi/IMidiAssignmentManager.h"
#include "wrapperlib/src/VelquinProcessor/IProcessController.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataSetUpSlot.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace Velquin {
namespace WrapperLib {

using namespace Processor;

namespace {

const char* const kTimerNames[] = {"process", "slot0", "slot1", "slot2"};
constexpr float kReadBackSeconds = 0.030000001f;
constexpr float kCpuReportSeconds = 0.5f;

} // namespace

PlugInsMixer::PlugInsMixer()
{
    // A placeholder until SetUp gives the real parameter id.
    mCpuPacket.mId = static_cast<uint32_t>(-1);
    CRefCountedSingleton<PerfLogger>::Ref logger;
    mTimers = logger->CreateTimerGroup({kTimerNames[0], kTimerNames[1], kTimerNames[2], kTimerNames[3]});
}

PlugInsMixer::~PlugInsMixer() = default;

// Either pointer may be null; Process then refuses to run blocks.
void PlugInsMixer::SetUp(ProcessDataManager* processData, PlugInsManager* plugIns, std::int32_t cpuParamId)
{
    mProcessData = processData;
    mPlugIns = plugIns;
    mCpuPacket.mId = static_cast<uint32_t>(cpuParamId);
    if (mProcessData)
    {
        mProcessData->SetSlotTable(mPlugIns);
        // Slot 0 always runs (the CPU load goes through its set); the other slots' queues come with
        // their engines.
        mProcessData->GetQueueSet(0);
        for (std::uint32_t slot = 1; mPlugIns && slot < mPlugIns->GetNbSlots(); ++slot)
            if (mPlugIns->GetHandler(slot))
                mProcessData->GetQueueSet(slot);
    }
}

// Sets up the engines for the new rate and derives the sample counts that pace the load report and
// the read-back. The result is that of the engines' set-up, or true without a plug-in manager.
bool PlugInsMixer::SetSampleRate(float sampleRate)
{
    CLog::Log(LogChannel::kInit, CLog::kNotice, "PlugInsMixer : set sample rate to ", sampleRate);
    mSampleRate = sampleRate;
    mCpuReportSamples = sampleRate * kCpuReportSeconds;
    bool result = true;
    if (mPlugIns)
    {
        ProcessorSetup setup;
        setup.mSampleRate = sampleRate;
        result = mPlugIns->SetUpProcessing(setup);
    }
    mTimers->SetTimerName(0, std::string(kTimerNames[0]) + "@" + std::to_string(static_cast<std::int64_t>(sampleRate)));
    // At 48000 Hz this gives 1440 samples between read-backs.
    mReadBackInterval = static_cast<std::int32_t>(sampleRate * kReadBackSeconds);
    mReadBackCounter = 0;
    return result;
}

// Only slots 1 and 2 have such buffers, stored from index 0: slot 2, channel 1 is at [1][1]. Slot
// 0 and other numbers give null.
const float* PlugInsMixer::GetInterSlotBuffer(std::uint32_t slot, std::uint32_t channel) const
{
    if (slot < 1 || slot > 2 || channel > 1)
        return nullptr;
    return mInterSlotBuffers[slot - 1][channel].data();
}

// The two arguments are not opposites of one flag: offline rendering counts as running even when
// the host is not playing, so only a stop in real time ends the run.
void PlugInsMixer::FollowTransport(bool playingOrOffline, bool realTimeStopped)
{
    // Learned controllers catch up with their parameters afresh whenever the transport starts: the
    // automation may have moved the parameters meanwhile. The reset is posted; each takeover row carries
    // it out on its own thread, so nothing waits here.
    if (!mTransportRunning && playingOrOffline)
    {
        mTransportRunning = true;
        IProcessController* controller = mProcessData ? mProcessData->GetProcessController() : nullptr;
        if (JuceVelquinLib::IMidiAssignmentManager* midi = controller ? controller->GetMidiAssignmentManager() : nullptr)
            midi->ResetAllTakeover();
    }
    else if (mTransportRunning && realTimeStopped)
    {
        mTransportRunning = false;
    }
}

// Runs one engine for the block and tells whether it processed. The caller must already hold slot
// 0; other slots are acquired here and must be released on every way out.
inline __attribute__((always_inline)) bool PlugInsMixer::RunSlot(Steinberg::Vst::ProcessData& data, std::uint32_t slot,
                                                                 std::uint32_t n, std::uint32_t count, bool offline)
{
    if (slot >= mPlugIns->mPluginSlots.size())
    {
        mProcessData->GetDrops().Count(AudioThreadDrops::kSlotRefused);
        return false;
    }
    // Hold the slot before looking at its handler: another thread may be replacing it.
    if (slot != 0 && !mPlugIns->TryAcquireSlotForAudio(slot))
        return false;
    PlugInHandler* handler = mPlugIns->mPluginSlots[slot].get();
    if (!handler || !handler->IsInitialized())
    {
        if (slot != 0)
            mPlugIns->ReleaseSlotFromAudio(slot);
        return false;
    }

    const ProcessorInfo& info = *handler->GetInfo();
    // The record is shared by the slots and kept between blocks, so fields an engine does not use
    // are reset below rather than left with another slot's values.
    VelquinProcessData& record = mRecord;
    record.mOutputs = mOutputTable.data();
    record.mInputs = mInputTable.data();
    record.mNumInputs = info.mInputChannels;
    record.mNumOutputs = 2;
    record.mNumSamples = count;
    const bool version3 = info.mInterfaceVersion >= 3;
    if (info.mInterfaceVersion >= 4)
    {
        record.mSideChain = mSideChainTable.data();
        record.mNumSideChain = info.mSideChainChannels;
    }
    else
    {
        record.mSideChain = nullptr;
        record.mNumSideChain = 0;
    }
    if (!version3)
    {
        record.mTransport2 = ProcessorTransport{};
        record.mMusicalPosition = 0.f;
    }
    if (const Steinberg::Vst::ProcessContext* context = data.processContext)
    {
        const bool tempoValid = (context->state & Steinberg::Vst::ProcessContext::kTempoValid) != 0;
        const bool musicValid = (context->state & Steinberg::Vst::ProcessContext::kProjectTimeMusicValid) != 0;
        const bool playing = (context->state & Steinberg::Vst::ProcessContext::kPlaying) != 0;
        ProcessorTransport transport;
        transport.mOffline = offline ? 1 : 0;
        transport.mSampleRate = static_cast<float>(context->sampleRate);
        // Without a valid tempo from the host the engine gets 120.
        transport.mTempo = tempoValid ? static_cast<float>(context->tempo) : 120.f;
        transport.mPlaying = playing ? 1 : 0;
        record.mTransport = transport;
        if (version3)
        {
            record.mTransport2 = transport;
            // While playing without a valid tempo or musical time, the position is worked out from
            // the sample count: 96000 samples at 48000 Hz and tempo 120 are 2 seconds, so 4
            // quarter notes.
            record.mMusicalPosition =
                (!playing || (tempoValid && musicValid))
                    ? static_cast<float>(context->projectTimeMusic)
                    : static_cast<float>(static_cast<double>(context->projectTimeSamples) * transport.mTempo *
                                         (1.0 / 60.0) / transport.mSampleRate);
        }
        // True only when the running state has to change, so a steady transport costs no call.
        if (mTransportRunning ? !offline && !playing : playing || offline)
            FollowTransport(playing || offline, !offline && !playing);
    }
    else
    {
        // Without a context the engine gets the default transport.
        record.mTransport = ProcessorTransport{};
        record.mTransport2 = ProcessorTransport{};
        record.mMusicalPosition = 0.f;
    }

    // Without its set-up or its queues the process data fills no record: the engine gets no block (the full
    // set-up reports why). A record with some host changes refused is still a block (the refusals are
    // reported). With the set at hand the set-up is inlined here, without its look-ups.
    if (QueueSet* set = mProcessData->IsSetUp() ? mProcessData->FindQueueSet(slot) : nullptr)
        mProcessData->SetUpSlotRecord(data, record, slot, *mPlugIns, *handler, *set);
    else if (!mProcessData->SetUpVelquinProcessData(data, record, slot, *mPlugIns) &&
             (!mProcessData->IsSetUp() || !mProcessData->FindQueueSet(slot)))
    {
        if (slot != 0)
            mPlugIns->ReleaseSlotFromAudio(slot);
        return false;
    }

    // Placed after the set-up so that these tables have the last word. A slot above 0 writes to
    // its own stereo buffer, which slot 0 reads later in the same block.
    if (slot >= 1)
    {
        mOutputTable[0] = mInterSlotBuffers[slot - 1][0].data();
        mOutputTable[1] = mInterSlotBuffers[slot - 1][1].data();
        record.mOutputs = mOutputTable.data();
        record.mNumOutputs = 2;
    }
    else if (n > 1)
    {
        // With three slots, slot 1 fills inputs 0 and 1 and slot 2 fills inputs 2 and 3.
        for (std::uint32_t pair = 0; pair + 1 < n && pair < 2; ++pair)
        {
            mInputTable[2 * pair] = mInterSlotBuffers[pair][0].data();
            mInputTable[2 * pair + 1] = mInterSlotBuffers[pair][1].data();
        }
        record.mInputs = mInputTable.data();
        // Slot 0 takes the pairs in slot order, as many channels as its engine has inputs.
        record.mNumInputs = std::min(2 * (n - 1), info.mInputChannels);
    }

    const bool ran = handler->Process(&record);
    // Runs even when the engine reports failure, and before the release, as it still works with
    // this slot.
    mProcessData->TearDownVelquinProcessData(record, data, slot, *mPlugIns);
    if (slot != 0)
        mPlugIns->ReleaseSlotFromAudio(slot);
    return ran;
}

// Runs the slots for one block, reads engine values back now and then, and measures the load. True
// means that at least one engine processed.
bool PlugInsMixer::Process(Steinberg::Vst::ProcessData& data)
{
    const std::int32_t samples = data.numSamples;
    // The budget and scale depend only on block size and rate, so they are worked out again only
    // when one of these changes.
    if (samples != mBudgetSamples || mSampleRate != mBudgetRate)
    {
        if (mSampleRate > 0.f && samples > 0)
            mTimers->SetBudget(static_cast<std::int64_t>(static_cast<std::int64_t>(samples) * 1000000 / mSampleRate) * 1000);
        // Turns nanoseconds into a tenth of the block's share, 0 for an empty block. For 512
        // samples at 48000 Hz, 5333333 ns is half the budget and adds 0.05; kept up with the 0.9
        // decay, the load settles at 0.5.
        mLoadScale = samples > 0 ? mSampleRate * 1e-9f / static_cast<float>(samples) * 0.1f : 0.f;
        mBudgetSamples = samples;
        mBudgetRate = mSampleRate;
    }
    mTimers->Start(0);
    if (!mProcessData || !mPlugIns)
        return false;
    // Longer blocks would not fit the fixed buffers between slots, so they are refused and
    // counted.
    if (samples > static_cast<std::int32_t>(kMaxBlockSize))
    {
        mProcessData->GetDrops().Count(AudioThreadDrops::kBlockTooLong);
        return false;
    }
    const std::uint32_t n = mPlugIns->GetNbSlots();
    const std::uint32_t count = samples > 0 ? static_cast<std::uint32_t>(samples) : 0;
    // Cleared for each block, so a slot that does not run feeds silence to slot 0 and not its
    // previous block.
    for (std::uint32_t s = 1; s < n && s <= 2; ++s)
        for (auto& channel : mInterSlotBuffers[s - 1])
            std::memset(channel.data(), 0, count * sizeof(float));

    bool ranOne = false;
    bool offline = data.processMode == Steinberg::Vst::kOffline;
    // Slot 0 is held over all the slots and the read-back. If another thread has it, no engine
    // runs in this block. The slots run from the highest down, so slot 0 comes last and finds the
    // others' buffers filled.
    const bool slot0Held = n > 0 && mPlugIns->TryAcquireSlotForAudio(0);
    if (slot0Held)
    {
        // One slot (the usual product) takes a copy of the slot's work with the slot number known.
        if (n == 1)
            ranOne = RunSlot(data, 0, 1, count, offline);
        else
            for (std::int32_t s = static_cast<std::int32_t>(n) - 1; s >= 0; --s)
                ranOne = RunSlot(data, static_cast<std::uint32_t>(s), n, count, offline) || ranOne;

        if (!offline)
        {
            // With an interval of 1440 and blocks of 512, the third block reaches 1536, triggers a
            // read-back and leaves 96. If the read-back is incomplete the counter is kept, so the
            // next block tries again.
            mReadBackCounter += samples;
            if (mReadBackCounter > mReadBackInterval && mPlugIns->ReadBackEngineValues(*mProcessData, 0))
                while (mReadBackCounter > mReadBackInterval && mReadBackInterval > 0)
                    mReadBackCounter -= mReadBackInterval;
        }
        mPlugIns->ReleaseSlotFromAudio(0);
    }

    const std::int64_t elapsed = mTimers->Stop();
    if (samples > 0)
    {
        // The block's share of its budget, smoothed over about ten blocks.
        mCpuLoad = static_cast<float>(elapsed) * mLoadScale + mCpuLoad * 0.9f;
        mCpuSamples += static_cast<float>(samples);
    }
    // At 48000 Hz the threshold is 24000 samples, so blocks of 512 report at the 47th one. The
    // count restarts from 0, without carrying the excess over.
    if (mCpuSamples >= mCpuReportSamples)
    {
        mCpuSamples = 0.f;
        mCpuPacket.mValue = mCpuLoad;
        mCpuPacket.mOffset = 0;
        mProcessData->AddParameterPacketOnOutputQueue(mCpuPacket, 0);
    }
    return ranOne;
}

} // namespace WrapperLib
} // namespace Velquin
