// BaseController: the audio-processor side. Buses, the host's processing set-up, the block handling around
// the slot mixer, latency, the engine machinery and the engines' feedback streams.
#include "wrapperlib/src/VST3/BaseController.h"

#include "basictools/Log.h"
#include "basictools/ProductTable.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/ControllerSupport.h"
#include "wrapperlib/src/VST3/HostBlockWindow.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/PlugInsManager.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include "pluginterfaces/base/fstrdefs.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <thread>

namespace Velquin {
namespace WrapperLib {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The host's audio calls end here: bus layouts, set-up, activation and blocks, which go through
// the slot mixer. InitProcessing must run first, as it creates the managers, mixer and block
// window the rest works with; ReleaseProcessing takes them down. Engine set-up is deferred until
// the host gives a rate, activates, starts processing or asks for the latency, and blocks are
// silent until then. The audio thread only tries to take a slot, and postpones a reset through
// atomic flags when the slot is held. Feedback streams are published as addresses inside
// parameters, so those must be cleared before the streams go.
constexpr std::int32_t kMonoStereoDefaultValue = 3;

// The channels of the first arrangement of a list (0 for an empty list); false for a null list or a
// layout other than mono or stereo.
bool CountChannels(const SpeakerArrangement* arrangements, int32 count, std::int32_t& channels)
{
    channels = 0;
    if (count <= 0)
        return true;
    if (!arrangements)
        return false;
    // Only the first arrangement is read, so the layout of a second bus such as a side chain has
    // no say. Stereo gives 2 and passes; a 5.1 layout gives 6 and is refused.
    channels = SpeakerArr::getChannelCount(arrangements[0]);
    return channels == 1 || channels == 2;
}

void SetBusChannels(BusList& buses, std::int32_t channels)
{
    // A count of 0 comes from an empty list and leaves the bus as it is.
    if (buses.empty() || (channels != 1 && channels != 2))
        return;
    if (auto* bus = FCast<AudioBus>(buses.at(0).get()))
        bus->setArrangement(channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo);
}

} // namespace

// --- Buses and set-up.

tresult PLUGIN_API BaseController::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                      SpeakerArrangement* outputs, int32 numOuts)
{
    std::int32_t inputCount = 0;
    std::int32_t outputCount = 0;
    // Both lists are checked before anything changes, so a refused proposal leaves parameters and
    // buses untouched.
    if (!CountChannels(inputs, numIns, inputCount) || !CountChannels(outputs, numOuts, outputCount))
        return kResultFalse;

    const auto setSwitch = [this](std::uint32_t index, bool on) {
        // An id of -1 means there is no such parameter, and the switch is skipped.
        const std::int32_t id = GetControllerParamId(0, index);
        if (id != -1)
            SetParamValue(kOriginEdit, static_cast<std::uint32_t>(id), ParamValue(on ? 1.0f : 0.0f));
    };
    // The three switches are independent. Mono in with stereo out sets them to 0, 1 and 0; mono on
    // both sides sets all three to 1.
    setSwitch(kMono, inputCount == 1 && outputCount == 1);
    setSwitch(kMonoInput, inputCount == 1);
    setSwitch(kMonoOutput, outputCount == 1);

    // A mono input loads the matching default preset of a product with mono and stereo variations.
    const bool variations = ProductModes.count(static_cast<std::uint32_t>(GetCurrentProductIndex())) != 0;
    // The last argument tells the two cases apart: 1.0 for mono to mono, 0.5 for a mono input with
    // any other accepted output.
    if (variations && inputCount == 1)
        PostControllerMessage(kMessageLoadMonoStereoDefaultPreset, kMonoStereoDefaultValue,
                              outputCount == 1 ? 1.0f : 0.5f);

    SetBusChannels(audioInputs, inputCount);
    SetBusChannels(audioOutputs, outputCount);
    return kResultOk;
}

tresult PLUGIN_API BaseController::canProcessSampleSize(int32 symbolicSampleSize)
{
    // Buffers are handled as 32-bit floats throughout, as in SilenceBlock, so 64-bit processing is
    // refused. setupProcessing relies on this same answer.
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 PLUGIN_API BaseController::getLatencySamples()
{
    if (!mPlugInsManager)
        return 0;
    // The latency is the set-up engine's.
    mPlugInsManager->EnsureSetUp();
    if (mPlugInsManager->GetNbSlots() == 0)
    {
        CLog::Log(LogChannel::kProcess, CLog::kError, "invalid processor slot id");
        return 0;
    }
    // Only slot 0's engine is asked; a latency in the other slots is not added to the result.
    PlugInHandler* handler = mPlugInsManager->GetHandler(0);
    return handler ? handler->GetLatencySamples() : 0;
}

tresult PLUGIN_API BaseController::setupProcessing(ProcessSetup& setup)
{
    VLOG(LogChannel::kInit, CLog::kNotice, "");
    // The result can only drop from here on. Neither kind of failure ends the method, so the mixer
    // and the feedback streams still learn the rate.
    tresult result = kResultOk;
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultOk)
    {
        CLog::Log(LogChannel::kInit, CLog::kError, "AudioEffect::setupProcessing failed ");
        result = kResultFalse;
    }
    else
    {
        processSetup = setup;
    }

    // The rate reaches the engines even when the sample size was refused.
    const float rate = static_cast<float>(setup.sampleRate);
    if (mMixerContext)
    {
        // An engine that refuses the rate can't play at it: the host hears so.
        if (!mMixerContext->SetSampleRate(rate))
            result = kResultFalse;
        // Kept even when an engine refused the rate: CountBlockForLoadRequests falls back on it
        // when a block brings no rate of its own.
        mSetupSampleRate.store(rate);
    }
    else
    {
        CLog::Log(LogChannel::kInit, CLog::kError, "No plugin mixer at this stage ");
    }

    if (mProcessDataManager)
    {
        // The streams get their rate before their addresses are published below, so a reader that
        // picks up an address finds the new rate already set.
        for (std::uint32_t slot = 0; slot < kNbSlots; ++slot)
            for (std::uint32_t i = 0; i < mProcessDataManager->GetFeedbackStreamCount(slot); ++i)
                if (FeedbackStream* stream = mProcessDataManager->GetFeedbackStream(slot, i))
                    stream->SetSampleRate(rate);
        PublishFeedbackStreams(0);
        // Additional slots are published only up to the number of handlers, and only when an
        // instrument is described for them.
        const std::uint32_t handlers = mPlugInsManager ? mPlugInsManager->GetNbSlots() : 0;
        for (std::uint32_t slot = 1; slot < handlers && slot < kNbSlots; ++slot)
            if (mParamDescProxy.GetInstrumentIndexForSlot(slot) >= 0)
                PublishFeedbackStreams(static_cast<std::int32_t>(slot));
    }
    return result;
}

tresult PLUGIN_API BaseController::setActive(TBool state)
{
    // A host that activates without a set-up of its own gets the engines set up at the default rate.
    if (state && mPlugInsManager && !mPlugInsManager->EnsureSetUp())
    {
        CLog::Log(LogChannel::kInit, CLog::kError, "The engines refused the default sample rate: not activated");
        return kResultFalse;
    }
    // Deactivation skips the engine step above and goes straight to the base class.
    return SingleComponentEffect::setActive(state);
}

tresult PLUGIN_API BaseController::setProcessing(TBool)
{
    // The argument is ignored: starting and stopping both make sure the engines are set up, and
    // the answer is kResultOk either way.
    if (mPlugInsManager)
        mPlugInsManager->EnsureSetUp();
    return kResultOk;
}

uint32 PLUGIN_API BaseController::getTailSamples()
{
    return 0;
}

// --- Blocks.

tresult PLUGIN_API BaseController::process(ProcessData& data)
{
    // Set before the size test, so a call without samples counts as a call too.
    mControllerState.mProcessCalled.store(true, std::memory_order_release);
    if (data.numSamples <= 0)
        return kResultOk;
    // The host is not prepared for a C++ exception coming out of this call, so whatever
    // HandleBlock throws ends here as kResultFalse.
    try
    {
        HandleBlock(data);
    }
    catch (...)
    {
        // Counted: the audio thread does not log; the drain tick reports it.
        if (mProcessDataManager)
            mProcessDataManager->GetDrops().Count(AudioThreadDrops::kBlockFailed);
        return kResultFalse;
    }
    return kResultOk;
}

void BaseController::HandleBlock(ProcessData& data)
{
    if (!mMixerContext || !mPlugInsManager)
        return;
    // A host that neither set up nor activated the instance hears silence: the audio thread sets nothing up.
    if (mPlugInsManager->IsSetUpDeferred())
    {
        SilenceBlock(data);
        return;
    }
    // Rebufferizers that could not be reset after a silenced block (their slot was held) are reset now.
    if (mAnyRebufferResetPending.load(std::memory_order_acquire))
        ResetPendingRebufferizers();

    // Stays false while a state is loading: the mixer is then not run at all and the block is
    // silenced below.
    bool processed = false;
    if (!mControllerState.mStateLoading.load(std::memory_order_acquire))
    {
        constexpr std::int32_t kMaxBlock = static_cast<std::int32_t>(PlugInsMixer::kMaxBlockSize);
        // A block that fits goes to the mixer with the host's own data; only a longer one pays for
        // the windows of RunMixer.
        processed = data.numSamples <= kMaxBlock ? mMixerContext->Process(data) : RunMixer(data);
        // Mostly no slot has a load request.
        if (!mControllerState.NoSlotLoadRequest())
            CountBlockForLoadRequests(data);
    }
    // While mReady is false the mixer may still have run, but its output is overwritten with
    // silence.
    if (!processed || !mReady.load(std::memory_order_acquire))
        SilenceBlock(data);
}

void BaseController::ResetPendingRebufferizers()
{
    // Collected over all slots and stored once at the end, so the shared flag drops only when no
    // slot was found held.
    bool stillPending = false;
    for (std::uint32_t slot = 0; slot < mPlugInsManager->GetNbSlots() && slot < kNbSlots; ++slot)
    {
        if (!mRebufferResetPending[slot].load(std::memory_order_acquire))
            continue;
        // The audio thread must not wait for a slot. A held one keeps its flag and is tried again
        // on the next block.
        if (!mPlugInsManager->TryAcquireSlotForAudio(slot))
        {
            stillPending = true;
            continue;
        }
        if (PlugInHandler* handler = mPlugInsManager->GetHandler(slot))
            handler->GetRebufferizer().Reset();
        // Cleared after the reset and before the slot is released, so no other holder sees the
        // slot with a reset still marked as due.
        mRebufferResetPending[slot].store(false, std::memory_order_release);
        mPlugInsManager->ReleaseSlotFromAudio(slot);
    }
    mAnyRebufferResetPending.store(stillPending, std::memory_order_release);
}

void BaseController::CountBlockForLoadRequests(const ProcessData& data)
{
    // Only a slot in use waiting for audio after a load counts blocks.
    const std::uint32_t slots = std::min<std::uint32_t>(mPlugInsManager->GetNbSlots(), kNbSlots);
    for (std::uint32_t slot = 0; slot < slots; ++slot)
    {
        SlotLoadRequest& request = mControllerState.mSlotLoadRequests[slot];
        if (request.GetRequest() != SlotLoadRequest::kWaitingForAudio)
            continue;
        // The block's own rate comes first. With no process context, or a rate of 0 in it, the
        // rate kept by setupProcessing is used.
        const float contextRate = data.processContext ? static_cast<float>(data.processContext->sampleRate) : 0.f;
        request.CountBlock(data.numSamples, contextRate > 0.f ? contextRate : mSetupSampleRate.load());
    }
}

bool BaseController::RunMixer(ProcessData& data)
{
    constexpr std::int32_t kMaxBlock = static_cast<std::int32_t>(PlugInsMixer::kMaxBlockSize);
    // The engine path takes at most kMaxBlock samples: a longer host block goes through it in windows.
    bool processed = true;
    ProcessData window;
    // If kMaxBlock were 512, a block of 1200 samples would give windows of 512, 512 and 176,
    // starting at 0, 512 and 1024.
    for (std::int32_t start = 0; start < data.numSamples; start += kMaxBlock)
    {
        mBlockWindow->Select(data, start, std::min(kMaxBlock, data.numSamples - start), window);
        // Process stands on the left of the && on purpose: the other way round, one failed window
        // would keep the later ones from running.
        processed = mMixerContext->Process(window) && processed;
    }
    return processed;
}

void BaseController::SilenceBlock(ProcessData& data)
{
    const std::size_t bytes = static_cast<std::size_t>(data.numSamples) * sizeof(float);
    // Missing output lists, buses without 32-bit buffers and null channels are passed over. The
    // sample count is above 0 here, since process returns early otherwise.
    for (int32 b = 0; data.outputs && b < data.numOutputs; ++b)
    {
        const AudioBusBuffers& bus = data.outputs[b];
        for (int32 c = 0; bus.channelBuffers32 && c < bus.numChannels; ++c)
            if (float* channel = bus.channelBuffers32[c])
                std::memset(channel, 0, bytes);
    }
    // No stale audio may follow once the engines run again.
    for (std::uint32_t slot = 0; slot < mPlugInsManager->GetNbSlots() && slot < kNbSlots; ++slot)
    {
        if (!mPlugInsManager->TryAcquireSlotForAudio(slot))
        {
            // The slot's own flag goes up before the shared one, which is what makes HandleBlock
            // look through the slots on the next block.
            mRebufferResetPending[slot].store(true, std::memory_order_release);
            mAnyRebufferResetPending.store(true, std::memory_order_release);
            continue;
        }
        if (PlugInHandler* handler = mPlugInsManager->GetHandler(slot))
            handler->GetRebufferizer().Reset();
        mPlugInsManager->ReleaseSlotFromAudio(slot);
    }
}

// --- The engine machinery.

bool BaseController::InitProcessing()
{
    // The stereo output and the event input are added only to an empty list, so buses already
    // there are kept.
    if (getBusCount(kAudio, kOutput) == 0)
        addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
    if (getBusCount(kEvent, kInput) == 0)
        addEventInput(STR16("Midi In"), 0, kMain, BusInfo::kDefaultActive);

    // The mixer and the data manager work with the plug-ins manager, so both are destroyed before
    // the assignment below replaces it.
    mProcessDataManager.reset();
    mMixerContext.reset();
    mPlugInsManager = std::make_unique<PlugInsManager>();
    mMixerContext = std::make_unique<PlugInsMixer>();
    // Queues for slot 0 now; the other slots' come with their engines.
    mProcessDataManager = std::make_unique<ProcessDataManager>(1);
    mBlockWindow = std::make_unique<HostBlockWindow>();
    mSetupSampleRate.store(mMixerContext->GetSampleRate());

    bool result = true;
    // The host sets its rate before it activates: the engines wait for it (or for activation).
    mPlugInsManager->DeferSetUp();
    // A failure here or in the factories only turns the result false. The remaining steps still
    // run, so the objects end up connected to each other.
    if (!mPlugInsManager->Init(this))
    {
        CLog::Log(LogChannel::kInit, CLog::kError, "mPlugInsManager->Init(this) failed: ", VLOG_CALLSITE);
        result = false;
    }
    if (!mPlugInsManager->LoadPlugInsFactories())
    {
        CLog::Log(LogChannel::kInit, CLog::kError, "mPlugInsManager->LoadPlugInsFactories() failed: ", VLOG_CALLSITE);
        result = false;
    }
    mProcessDataManager->SetUp(this);
    // The mixer receives plain pointers, so both managers have to outlive it; the resets here and
    // in ReleaseProcessing need care on that account.
    mMixerContext->SetUp(mProcessDataManager.get(), mPlugInsManager.get(), GetReservedInternalParamId(0, kCpu));

    PlugInHandler* handler = mPlugInsManager->GetHandler(0);
    if (mPlugInsManager->GetNbSlots() == 0)
        CLog::Log(LogChannel::kProcess, CLog::kError, "invalid processor slot id");
    else if (handler)
        mProcessDataManager->ResizeFeedbackStreams(0, handler->GetFeedbackStreamCount(), 0.f);

    // The remaining buses depend on what slot 0's engine reports, which is why they come after the
    // factories are loaded. With no handler or no information they are left out.
    if (handler && handler->GetInfo())
    {
        const Processor::ProcessorInfo& info = *handler->GetInfo();
        // The main input is added before the side chain and so takes the lower index;
        // SetBusChannels only changes the bus at index 0.
        if (info.mInputChannels >= 1)
            addAudioInput(STR16("Stereo In"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
        // The side chain is mono under AAX and stereo elsewhere, and it is declared as a main bus
        // under VST2 instead of an auxiliary one.
        if (info.mSideChainChannels >= 1)
            addAudioInput(STR16("Sidechain"), IsAaxWrapper() ? SpeakerArr::kMono : SpeakerArr::kStereo,
                          IsVst2Wrapper() ? kMain : kAux, BusInfo::kDefaultActive);
        if (info.mOutputMidiFlag != 0)
            addEventOutput(STR16("Midi Out"), 0, kMain, BusInfo::kDefaultActive);
    }
    return result;
}

void BaseController::ReleaseProcessing()
{
    // This must come before the resets: PublishFeedbackStreams does nothing once the data manager
    // is gone, and the parameters would keep the addresses of destroyed streams.
    for (std::uint32_t slot = 0; slot < kNbSlots; ++slot)
        PublishFeedbackStreams(static_cast<std::int32_t>(slot), true);
    mProcessDataManager.reset();
    mMixerContext.reset();
    // The engines are unloaded while their manager still exists, and after the mixer that could
    // call them is gone.
    if (mPlugInsManager)
        mPlugInsManager->UnloadPlugIns();
    mPlugInsManager.reset();
    mBlockWindow.reset();
}

bool BaseController::RebindSlotParameters(std::int32_t slot)
{
    if (!mPlugInsManager)
        return false;
    if (slot < 0 || slot > 2)
        return true;
    // A host state sends what states keep, anything else what presets keep.
    const std::size_t flag = mControllerState.mStateLoading.load() ? kSavedInState : kSavedInPreset;
    // Slot 0 stands for the whole instance: it rebinds slots 0 to kNbSlots - 1, while slot 2 gives
    // a first and last of 2 and rebinds only itself.
    const std::uint32_t first = slot == 0 ? 0 : static_cast<std::uint32_t>(slot);
    const std::uint32_t last = slot == 0 ? kNbSlots - 1 : static_cast<std::uint32_t>(slot);
    for (std::uint32_t s = first; s <= last; ++s)
    {
        // An empty slot has no parameters to bind and is skipped without making the result false.
        if (mSlots[s].mProductIndex == 0)
            continue;
        mPlugInsManager->InitBindingForSlot(s, flag);
        if (mProcessDataManager)
            mProcessDataManager->SetUpSlotValues(s);
    }
    return true;
}

void BaseController::PublishFeedbackStreams(std::int32_t slot, bool retire)
{
    // Called for a slot out of range, or before the data manager exists, this quietly does
    // nothing.
    if (!mProcessDataManager || slot < 0 || static_cast<std::uint32_t>(slot) >= kNbSlots)
        return;
    const std::uint32_t s = static_cast<std::uint32_t>(slot);
    if (mParamDescProxy.GetInstrumentIndexForSlot(s) < 0)
        return;
    const InstrumentParamDesc& descs = mParamDescProxy.GetInstrumentParamDesc(s);
    // A copy, so the ids found by the search below stay local and the shared description is not
    // changed.
    std::set<std::int32_t> streamParams = descs.mStreamParamIds;
    // A slot's engine loaded since its last binding has not listed its stream parameters yet.
    if (streamParams.empty())
    {
        // Host parameters are listed by plain index and internal ones with kInternalParamBit set,
        // so index 3 of each kind gives two different entries in the one set.
        for (std::uint32_t i = 0; i < mParamDescProxy.GetNbVstParams(s); ++i)
            if (descs.GetDescriptor(i).mIsStream)
                streamParams.insert(static_cast<std::int32_t>(i));
        for (std::uint32_t i = 0; i < mParamDescProxy.GetNbInternalParams(s); ++i)
            if (descs.GetDescriptor(i | kInternalParamBit).mIsStream)
                streamParams.insert(static_cast<std::int32_t>(i | kInternalParamBit));
    }
    for (const std::int32_t streamParam : streamParams)
    {
        const ParamDescriptor desc = descs.GetDescriptor(static_cast<std::uint32_t>(streamParam));
        const std::uint32_t id = static_cast<std::uint32_t>(streamParam);
        const bool internal = IsInternalParamId(id);
        // With the bit removed, the index can be compared with the count of its own kind: 3 |
        // kInternalParamBit is checked as 3 against the internal parameters.
        const std::uint32_t index = id & ~kInternalParamBit;
        if (index >= (internal ? mParamDescProxy.GetNbInternalParams(s) : mParamDescProxy.GetNbVstParams(s)))
        {
            CLog::Log(LogChannel::kParameters, CLog::kError, "Can't send engine value to controller: param ", id,
                      " doesn't exist in slot ", slot);
            return;
        }
        // A stream not created yet leaves its parameter alone. Retiring skips this test, so an
        // address is cleared even if the slot now has fewer streams.
        if (!retire && desc.mStreamIndex >= mProcessDataManager->GetFeedbackStreamCount(s))
            continue;
        // The parameter carries the stream's address; display widgets read the stream through it.
        const IFeedbackStream* stream = retire ? nullptr : mProcessDataManager->GetFeedbackStream(s, desc.mStreamIndex);
        // The address always takes eight bytes: a 32-bit pointer is widened first, so the size of
        // the value does not depend on the platform. A retired stream is sent as a null address.
        unsigned char address[sizeof(std::uint64_t)] = {};
        const std::uint64_t bits = reinterpret_cast<std::uintptr_t>(stream);
        std::memcpy(address, &bits, sizeof(bits));
        // The origin is the engine here, unlike the edits made by setBusArrangements.
        SetParamValue(kOriginEngine, MakeGlobalParamId(s, id), ParamValue(address, sizeof(address)));
    }
}

} // namespace WrapperLib
} // namespace Velquin
