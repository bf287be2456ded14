#include "wrapperlib/src/VelquinProcessor/Rebufferizer.h"

#include "wrapperlib/src/VelquinProcessor/DenormalGuard.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace Velquin {
namespace WrapperLib {

using namespace Processor;

namespace {

template <typename T>
ZeroPagesArray<T> MakeList()
{
    return ZeroPagesArray<T>(Rebufferizer::kListCapacity);
}

void CopySamples(float* to, const float* from, uint32_t count)
{
    if (from)
        std::memcpy(to, from, count * sizeof(float));
    else
        std::memset(to, 0, count * sizeof(float));
}

bool Overlaps(const float* a, const float* b, uint32_t count)
{
    return a < b + count && b < a + count;
}

// Whether the engine can run on the host's own buffers: every channel it reads or writes is there, and
// nothing it writes lies over anything it reads (a host processing in place gets the copies).
bool HostBuffersServeTheEngine(const VelquinProcessData& host, float* const* sideChain, uint32_t sideChainCount)
{
    const uint32_t n = host.mNumSamples;
    if (host.mNumInputs > 0 && !host.mInputs)
        return false;
    if (host.mNumFeedbackStreams > 0 && !host.mFeedbackStreams)
        return false;
    for (uint32_t c = 0; c < host.mNumInputs; ++c)
        if (!host.mInputs[c])
            return false;
    for (uint32_t c = 0; c < sideChainCount; ++c)
        if (!sideChain[c])
            return false;
    for (uint32_t s = 0; s < host.mNumFeedbackStreams; ++s)
        if (!host.mFeedbackStreams[s])
            return false;
    auto overlapsAnInput = [&](const float* written) {
        for (uint32_t c = 0; c < host.mNumInputs; ++c)
            if (Overlaps(written, host.mInputs[c], n))
                return true;
        for (uint32_t c = 0; c < sideChainCount; ++c)
            if (Overlaps(written, sideChain[c], n))
                return true;
        return false;
    };
    for (uint32_t c = 0; c < host.mNumOutputs; ++c)
        if (overlapsAnInput(host.mOutputs[c]))
            return false;
    for (uint32_t s = 0; s < host.mNumFeedbackStreams; ++s)
        if (overlapsAnInput(host.mFeedbackStreams[s]))
            return false;
    return true;
}

bool HostHasChangeFor(const VelquinProcessData& host, uint32_t id)
{
    if (!host.mParamChanges)
        return false;
    for (uint32_t i = 0; i < host.mNumParamChanges; ++i)
        if (host.mParamChanges[i].mId == id)
            return true;
    return false;
}

} // namespace

Rebufferizer::Rebufferizer()
{
    mEngine.mTransport.mSampleRate = 44100.f;
    mEngine.mTransport.mTempo = 120.f;
    mEngine.mTransport2.mSampleRate = 44100.f;
    mEngine.mTransport2.mTempo = 120.f;
}

Rebufferizer::~Rebufferizer() = default;

bool Rebufferizer::Init(const ProcessorInfo& info)
{
    mInfo = info;
    mBlockSize = std::min(info.mBlockSize, kMaxBlockSize);

    auto makeGroup = [](ZeroPagesArray<float>& buffers, std::unique_ptr<float*[]>& table, uint32_t channels) {
        buffers = ZeroPagesArray<float>(static_cast<size_t>(channels) * kMaxBlockSize);
        table.reset(new float*[channels ? channels : 1]);
        for (uint32_t c = 0; c < channels; ++c)
            table[c] = buffers.data() + static_cast<size_t>(c) * kMaxBlockSize;
    };
    makeGroup(mOutputBuffers, mOutputTable, info.mOutputChannels);
    makeGroup(mInputBuffers, mInputTable, info.mInputChannels);
    makeGroup(mSideChainBuffers, mSideChainTable, info.mSideChainChannels);
    makeGroup(mFeedbackBuffers, mFeedbackTable, info.mFeedbackStreams);
    // The tables the engine gets when it runs on the host's buffers.
    mDirectCount = info.mInputChannels + info.mSideChainChannels + info.mOutputChannels + info.mFeedbackStreams;
    mDirectSideChainAt = info.mInputChannels;
    mDirectOutputsAt = mDirectSideChainAt + info.mSideChainChannels;
    mDirectFeedbackAt = mDirectOutputsAt + info.mOutputChannels;
    mDirectTables.reset(new float*[static_cast<size_t>(kMaxDirectBlocks) * (mDirectCount ? mDirectCount : 1)]);
    mDirectKnown = false;
    mInPlaceTable.reset(new float*[mDirectCount ? mDirectCount : 1]);
    mInPlaceKnown = false;
    mInPlaceUsual = false;
    mDirtySamples = 0; // all zero

    mEngineParamStorage = MakeList<ProcessorParamChange>();
    mEngineMidiStorage = MakeList<ProcessorMidiEvent>();
    mEngineDataStorage = MakeList<ProcessorParamData>();
    mPendingStorage = MakeList<ProcessorParamChange>();

    mEngineParams = ParamList{mEngineParamStorage.get(), 0, kListCapacity};
    mEngineMidi = MidiList{mEngineMidiStorage.get(), 0, kListCapacity};
    mPending = ParamList{mPendingStorage.get(), 0, kListCapacity};

    mEngine.mParamChanges = mEngineParamStorage.get();
    mEngine.mNumParamChanges = 0;
    mEngine.mMidiEvents = mEngineMidiStorage.get();
    mEngine.mNumMidiEvents = 0;
    mEngine.mParamData = mEngineDataStorage.get();
    mEngine.mNumParamData = 0;
    mEngine.mInputs = mInputTable.get();
    mEngine.mSideChain = mSideChainTable.get();
    // The engine's outputs and feedback go to the engine-side buffers, but while it runs on the host's.
    mEngine.mOutputs = mOutputTable.get();
    mEngine.mFeedbackStreams = mFeedbackTable.get();
    mEngine.mNumSamples = mBlockSize;
    mArraysReady = true;
    Reset();
    return true;
}

void Rebufferizer::Reset()
{
    const size_t dirty = std::min(mDirtySamples, kMaxBlockSize);
    if (dirty > 0)
    {
        for (auto* buffers : {&mOutputBuffers, &mFeedbackBuffers})
            for (size_t start = 0; start + kMaxBlockSize <= buffers->size(); start += kMaxBlockSize)
                std::memset(buffers->data() + start, 0, dirty * sizeof(float));
    }
    mDirtySamples = mBlockSize;
    mFill = 0;
    mSnapshotTempo = 0.f;
    mSnapshotPosition = 0.f;
    mSnapshotPlaying = 0;
}

void Rebufferizer::SetBlockSize(uint32_t blockSize)
{
    mBlockSize = std::min(blockSize, kMaxBlockSize);
    mDirtySamples = std::max(mDirtySamples, mBlockSize);
    mInfo.mBlockSize = mBlockSize;
    mEngine.mNumSamples = mBlockSize;
    mInPlaceKnown = false; // its overlap check was for the former block size
    mInPlaceUsual = false;
    mFill = 0;
    mSnapshotTempo = 0.f;
    mSnapshotPosition = 0.f;
    mSnapshotPlaying = 0;
}

void Rebufferizer::ReleaseArrays()
{
    mArraysReady = false;
    mOutputTable.reset();
    mInputTable.reset();
    mSideChainTable.reset();
    mFeedbackTable.reset();
    mDirectTables.reset();
    mDirectKnown = false;
    mInPlaceTable.reset();
    mInPlaceKnown = false;
    mInPlaceUsual = false;
    mDirectCount = 0;
    mEngineParamStorage.reset();
    mEngineMidiStorage.reset();
    mEngineDataStorage.reset();
    mPendingStorage.reset();
    mEngineParams = ParamList{};
    mEngineMidi = MidiList{};
    mPending = ParamList{};
    mEngine.mParamChanges = nullptr;
    mEngine.mNumParamChanges = 0;
    mEngine.mMidiEvents = nullptr;
    mEngine.mNumMidiEvents = 0;
    mEngine.mParamData = nullptr;
    mEngine.mInputs = nullptr;
    mEngine.mOutputs = nullptr;
    mEngine.mSideChain = nullptr;
    mEngine.mFeedbackStreams = nullptr;
}

bool Rebufferizer::ProcessV4(VelquinProcessData* host, IProcessor* processor)
{
    return Process(host, processor, &RunEngineBlockV4);
}

bool Rebufferizer::ProcessV3(VelquinProcessData* host, IProcessor* processor)
{
    return Process(host, processor, &RunEngineBlockV3);
}

bool Rebufferizer::Process(VelquinProcessData* host, IProcessor* processor, BlockRunner runner)
{
    if (!processor || !host)
        return false;
    // The steady block of the usual layout passed every check below when its channels were last looked at
    // (whether or not they could be read in place).
    const bool usual = UsualBlockInPlace(*host);
    if (!usual && !host->mOutputs)
    {
        mReport.Raise(DeferredReport::kEngineHandlerError, "Ctor failed or no output channel");
        return false;
    }
    for (uint32_t c = 0; !usual && c < host->mNumOutputs; ++c)
    {
        if (!host->mOutputs[c])
        {
            mReport.Raise(DeferredReport::kEngineHandlerError, "Output channel %u empty (%u should have been allocated)",
                          c, host->mNumOutputs);
            return false;
        }
    }
    for (uint32_t i = 0; host->mParamData && i < host->mNumParamData; ++i)
    {
        const ProcessorParamData& change = host->mParamData[i];
        uint32_t size = static_cast<uint32_t>(change.mSize);
        processor->SetParameterData(change.mId, change.mData, &size);
    }

    // The engine's outputs belong to the engine block that made them (or to the data changes just given):
    // a host block that completes no engine block would only hand the last block's outputs on again.
    const bool outputsNew =
        usual || host->mNumParamData > 0 || (mArraysReady && mFill + host->mNumSamples >= mBlockSize);
    const bool result = RebufferizeBlock(*host, processor, &ReadEngineParameterValue, runner, usual);
    if (!outputsNew)
        return result;

    ProcessorParamChange* params = nullptr;
    uint32_t count = 0;
    if (processor->GetOutputParameters(&params, &count))
    {
        host->mNumOutputParams = count;
        host->mOutputParams = params;
    }
    ProcessorParamData* messages = nullptr;
    count = 0;
    if (processor->GetOutputMessages(&messages, &count))
    {
        host->mNumOutputMessages = count;
        host->mOutputMessages = messages;
    }
    if (!mInfo.mOutputMidiFlag)
    {
        ProcessorMidiEvent* events = nullptr;
        count = 0;
        if (processor->GetOutputMidiEvents(&events, &count))
        {
            host->mNumOutputMidiEvents = count;
            host->mOutputMidiEvents = events;
        }
    }
    return result;
}

float Rebufferizer::ReadEngineParameterValue(IProcessor* processor, uint32_t id)
{
    float value = 0.f;
    if (!processor || !processor->GetParameterValue(id, &value))
        return 0.f;
    return value;
}

namespace {

inline __attribute__((always_inline)) bool RunEngineBlock(IProcessor* processor, VelquinProcessData* data,
                                                          bool version4)
{
    ScopedFlushDenormals flush;
    processor->BeginParameterChanges();
    for (uint32_t i = 0; i < data->mNumParamChanges; ++i)
        processor->SetParameter(data->mParamChanges[i].mId, data->mParamChanges[i].mValue);
    processor->EndParameterChanges();
    for (uint32_t i = 0; i < data->mNumMidiEvents; ++i)
        processor->ProcessMidiEvent(&data->mMidiEvents[i]);
    return version4 ? processor->ProcessBlock(data) : processor->ProcessBlockV3(data);
}

} // namespace

bool Rebufferizer::RunEngineBlockV4(IProcessor* processor, VelquinProcessData* data)
{
    return RunEngineBlock(processor, data, true);
}

bool Rebufferizer::RunEngineBlockV3(IProcessor* processor, VelquinProcessData* data)
{
    return RunEngineBlock(processor, data, false);
}

bool Rebufferizer::Rebufferize(VelquinProcessData& host, IProcessor* processor, ValueReader reader,
                               BlockRunner runner)
{
    return RebufferizeBlock(host, processor, reader, runner, UsualBlockInPlace(host));
}

bool Rebufferizer::UsualBlockInPlace(const VelquinProcessData& host) const
{
    // Compared without loops. The fit was looked at for this block size, with these counts, no side-chain read.
    return mInPlaceUsual && host.mNumSamples == mBlockSize && mFill == 0 && host.mNumInputs == 2 &&
           host.mNumOutputs == 2 && host.mNumFeedbackStreams == mInfo.mFeedbackStreams &&
           (mInPlaceSideChainUnread || !host.mSideChain || host.mNumSideChain == 0) && host.mInputs &&
           host.mOutputs && (host.mNumFeedbackStreams == 0 || host.mFeedbackStreams) &&
           host.mInputs[0] == mInPlaceUsualKey[0] && host.mInputs[1] == mInPlaceUsualKey[1] &&
           host.mOutputs[0] == mInPlaceUsualKey[2] && host.mOutputs[1] == mInPlaceUsualKey[3] &&
           (host.mNumFeedbackStreams == 0 || host.mFeedbackStreams[0] == mInPlaceUsualKey[4]);
}

bool Rebufferizer::InputsInPlace(const VelquinProcessData& host, float* const* sideChain, uint32_t sideChainCount)
{
    if (!mInPlaceKnown || host.mNumInputs != mInfo.mInputChannels || host.mNumOutputs != mInPlaceOutputs ||
        sideChainCount != mInPlaceSideChain || (host.mNumInputs > 0 && !host.mInputs) ||
        (host.mNumFeedbackStreams > 0 && !host.mFeedbackStreams))
        return FindInPlaceFit(host, sideChain, sideChainCount);
    float* const* const known = mInPlaceTable.get();
    for (uint32_t c = 0; c < host.mNumInputs; ++c)
        if (host.mInputs[c] != known[c])
            return FindInPlaceFit(host, sideChain, sideChainCount);
    for (uint32_t c = 0; c < sideChainCount; ++c)
        if (sideChain[c] != known[mDirectSideChainAt + c])
            return FindInPlaceFit(host, sideChain, sideChainCount);
    for (uint32_t c = 0; c < host.mNumOutputs; ++c)
        if (host.mOutputs[c] != known[mDirectOutputsAt + c])
            return FindInPlaceFit(host, sideChain, sideChainCount);
    for (uint32_t s = 0; s < host.mNumFeedbackStreams; ++s)
        if (host.mFeedbackStreams[s] != known[mDirectFeedbackAt + s])
            return FindInPlaceFit(host, sideChain, sideChainCount);
    return mInPlaceFits;
}

bool Rebufferizer::RebufferizeBlock(VelquinProcessData& host, IProcessor* processor, ValueReader reader,
                                    BlockRunner runner, bool usual)
{
    if (!usual && (!mArraysReady || mBlockSize == 0))
        return false;
    const uint32_t version = mInfo.mInterfaceVersion;
    const uint32_t n = host.mNumSamples;

    if (!usual)
    {
        if (host.mNumInputs > mInfo.mInputChannels)
        {
            mReport.Raise(DeferredReport::kStandardOutput, "Data input (%u) bigger than rebufferizer init (%u)",
                          host.mNumInputs, mInfo.mInputChannels);
            return false;
        }
        if (host.mNumOutputs > mInfo.mOutputChannels)
        {
            mReport.Raise(DeferredReport::kStandardOutput, "Data output (%u) bigger than rebufferizer init (%u)",
                          host.mNumOutputs, mInfo.mOutputChannels);
            return false;
        }
        if (host.mNumFeedbackStreams != mInfo.mFeedbackStreams)
        {
            mReport.Raise(DeferredReport::kStandardOutput, "Data feedback (%u) not equal to rebufferizer init (%u)",
                          host.mNumFeedbackStreams, mInfo.mFeedbackStreams);
            return false;
        }
    }

    // Side-chain from version 4, never more channels than the engine-side buffers hold.
    float* const* sideChain = nullptr;
    uint32_t sideChainCount = 0;
    if (version >= 4 && host.mSideChain)
    {
        sideChain = host.mSideChain;
        sideChainCount = std::min(host.mNumSideChain, mInfo.mSideChainChannels);
    }

    // Most small host blocks only start an engine block or only complete one: the engine record is set up
    // for a block that runs here, the transport read for one that starts here.
    const bool completes = mFill + n >= mBlockSize;
    const bool starts = mFill == 0 || mFill + n > mBlockSize;
    // A host block of exactly one engine block that starts one (the commonest) is read where the host put it;
    // its output still goes through the engine-side buffers.
    const bool inPlace =
        usual ? mInPlaceFits : n == mBlockSize && mFill == 0 && InputsInPlace(host, sideChain, sideChainCount);
    if (completes)
    {
        mEngine.mTransport = host.mTransport;
        mEngine.mNumInputs = host.mNumInputs;
        mEngine.mNumOutputs = host.mNumOutputs;
        mEngine.mNumFeedbackStreams = host.mNumFeedbackStreams;
        // Written again each block: the engine gets a record it may write to. The musical position is the
        // snapshot's, set before each run.
        mEngine.mNumSamples = mBlockSize;
        mEngine.mParamChanges = mEngineParams.mItems;
        mEngine.mMidiEvents = mEngineMidi.mItems;
        if (version >= 3)
            mEngine.mTransport2 = host.mTransport2;
        // The table stays ours: a block without inputs only hides it from the engine.
        mEngine.mInputs = host.mNumInputs == 0 ? nullptr : inPlace ? mInPlaceTable.get() : mInputTable.get();
        mEngine.mSideChain = version < 4 ? nullptr
                             : inPlace && sideChainCount > 0 ? mInPlaceTable.get() + mDirectSideChainAt
                                                             : mSideChainTable.get();
        mEngine.mNumSideChain = sideChainCount;
    }

    float tempo = 0.f;
    uint8_t playing = 0;
    double startPosition = 0.0;
    double quarterNotesPerSample = 0.0;
    if (starts && version >= 3)
    {
        tempo = host.mTransport2.mTempo;
        playing = host.mTransport2.mPlaying;
        startPosition = host.mMusicalPosition;
        const double rate = host.mTransport2.mSampleRate;
        // Only a playing transport moves the position.
        quarterNotesPerSample = playing && rate > 0.0 ? (1.0 / 60.0) / rate * tempo : 0.0;
    }
    else if (starts)
    {
        tempo = host.mTransport.mTempo;
        playing = host.mTransport.mPlaying;
    }

    const uint32_t hostParamCount = host.mParamChanges ? host.mNumParamChanges : 0;
    const uint32_t hostMidiCount = host.mMidiEvents ? host.mNumMidiEvents : 0;
    const uint32_t blockSize = mBlockSize;
    uint32_t pos = 0;
    uint32_t remaining = n;

    auto copyIn = [&](uint32_t count) {
        float* const* const inputs = host.mInputs;
        for (uint32_t c = 0; inputs && c < host.mNumInputs; ++c)
            CopySamples(mInputTable[c] + mFill, inputs[c] ? inputs[c] + pos : nullptr, count);
        for (uint32_t c = 0; !inputs && c < host.mNumInputs; ++c)
            CopySamples(mInputTable[c] + mFill, nullptr, count);
        for (uint32_t c = 0; c < sideChainCount; ++c)
            CopySamples(mSideChainTable[c] + mFill, sideChain[c] ? sideChain[c] + pos : nullptr, count);
    };
    auto copyOut = [&](uint32_t count) {
        for (uint32_t c = 0; c < host.mNumOutputs; ++c)
            std::memcpy(host.mOutputs[c] + pos, mOutputTable[c] + mFill, count * sizeof(float));
        for (uint32_t s = 0; host.mFeedbackStreams && s < host.mNumFeedbackStreams; ++s)
            if (host.mFeedbackStreams[s])
                std::memcpy(host.mFeedbackStreams[s] + pos, mFeedbackTable[s] + mFill, count * sizeof(float));
    };
    // A host block of several whole engine blocks that starts where an engine block starts runs the engine
    // on the host's buffers (see StartOnHostBuffers).
    const bool direct = mFill == 0 && n >= 2 * blockSize && n % blockSize == 0 &&
                        StartOnHostBuffers(host, sideChain, sideChainCount);
    auto addLosses = [&](uint32_t params, uint32_t midi) {
        CountDropped(mDroppedParams, params);
        CountDropped(mDroppedMidi, midi);
    };
    // A span that starts a whole span's length after the host's last change gets nothing from the slicing
    // (every id's base is one of the changes, and the last of them is older than the span): such spans skip
    // it. A change at a negative offset takes the slicing everywhere.
    const int64_t lastChange = hostParamCount > 0 ? LastChangeOffset(host.mParamChanges, hostParamCount) : -1;
    // Changes all at the host block's start (most automation) give every span that starts in the block
    // before it has lasted a whole span every one of them, in order: each id's base is its last change, and
    // so is its latest value (a span ending at the block's start has returned above).
    auto slice = [&](ParamList& destination, int32_t start, int32_t length, int32_t offset) {
        if (length > 0 && static_cast<int64_t>(start) - length >= lastChange)
            return;
        if (length > 0 && start >= 0 && lastChange == 0)
        {
            uint32_t lost = 0;
            for (uint32_t i = 0; i < hostParamCount; ++i)
                if (!destination.Append({host.mParamChanges[i].mId, offset, host.mParamChanges[i].mValue}))
                    ++lost;
            addLosses(lost, 0);
            return;
        }
        addLosses(SliceParameterChanges(host.mParamChanges, hostParamCount, destination, mPending, start, length,
                                        offset, reader, processor),
                  0);
    };
    // The carried values go to the first engine block that starts in this host block, before its own
    // changes, for the ids this host block does not change.
    bool pendingDelivered = false;
    auto deliverPending = [&]() {
        if (pendingDelivered || pos >= blockSize)
            return;
        pendingDelivered = true;
        if (mPending.mCount == 0)
            return;
        uint32_t lost = 0;
        for (uint32_t i = 0; i < mPending.mCount; ++i)
            if (!HostHasChangeFor(host, mPending.mItems[i].mId) && !mEngineParams.Append(mPending.mItems[i]))
                ++lost;
        addLosses(lost, 0);
    };

    auto takeSnapshot = [&]() {
        mSnapshotTempo = tempo;
        mSnapshotPosition = playing ? static_cast<float>(pos * quarterNotesPerSample + startPosition) : 0.f;
        mSnapshotPlaying = playing;
    };
    auto setTransport = [&]() {
        mEngine.mTransport.mTempo = mSnapshotTempo;
        mEngine.mTransport.mPlaying = mSnapshotPlaying;
        if (version >= 3)
        {
            mEngine.mTransport2.mTempo = mSnapshotTempo;
            mEngine.mTransport2.mPlaying = mSnapshotPlaying;
        }
    };
    // Completes the engine block with the host's next `space` samples and runs it; inlined for each way
    // separately, so that neither pays for the other.
    auto completeBlock = [&](uint32_t space, bool onHost, bool readInPlace) __attribute__((always_inline)) {
        if (!onHost && !readInPlace)
            copyIn(space);
        if (mFill == 0)
        {
            deliverPending();
            if (hostParamCount > 0)
                slice(mEngineParams, static_cast<int32_t>(pos), static_cast<int32_t>(space), 0);
        }
        if (hostMidiCount > 0)
            addLosses(0, SliceMidiEvents(host.mMidiEvents, hostMidiCount, mEngineMidi, n, static_cast<int32_t>(pos),
                                         static_cast<int32_t>(space), static_cast<int32_t>(mFill)));
        if (readInPlace && mInPlaceUsual)
        {
            // The host's channels are the ones last looked at.
            const size_t bytes = blockSize * sizeof(float);
            std::memcpy(mInPlaceUsualKey[2], mOutputBuffers.data(), bytes);
            std::memcpy(mInPlaceUsualKey[3], mOutputBuffers.data() + kMaxBlockSize, bytes);
            if (mInPlaceUsualKey[4])
                std::memcpy(mInPlaceUsualKey[4], mFeedbackBuffers.data(), bytes);
        }
        else if (!onHost)
        {
            copyOut(space);
        }

        // On the host's buffers, what stays the same from one engine block to the next is set once before.
        if (!onHost)
        {
            mEngine.mOutputs = mOutputTable.get();
            mEngine.mFeedbackStreams = mFeedbackTable.get();
            setTransport();
        }
        if (version >= 3)
            mEngine.mMusicalPosition = mSnapshotPosition;
        mEngine.mNumParamChanges = mEngineParams.mCount;
        mEngine.mNumMidiEvents = mEngineMidi.mCount;
        mEngine.mNumOutputMidiEvents = 0;
        mEngine.mOutputMidiEvents = nullptr;
        // The usual runners are called in place (one call less per engine block). A refused engine block
        // still plays what it left.
        const bool ran = runner == &RunEngineBlockV4   ? RunEngineBlock(processor, &mEngine, true)
                         : runner == &RunEngineBlockV3 ? RunEngineBlock(processor, &mEngine, false)
                                                       : runner(processor, &mEngine);
        if (!ran && onHost)
            ReplayRefusedBlock(host, pos);
        mEngineParams.mCount = 0;
        mEngineMidi.mCount = 0;

        if (host.mOutputMidiEvents && mEngine.mOutputMidiEvents)
        {
            for (uint32_t i = 0; i < mEngine.mNumOutputMidiEvents; ++i)
            {
                if (host.mNumOutputMidiEvents >= kOutputMidiCapacity)
                {
                    addLosses(0, mEngine.mNumOutputMidiEvents - i);
                    break;
                }
                ProcessorMidiEvent event = mEngine.mOutputMidiEvents[i];
                event.mOffset += static_cast<int32_t>(pos);
                host.mOutputMidiEvents[host.mNumOutputMidiEvents++] = event;
            }
        }
        remaining -= space;
        mFill = 0;
        pos += space;
    };

    if (inPlace)
    {
        takeSnapshot();
        completeBlock(blockSize, false, true);
    }
    else if (direct)
    {
        float** table = mDirectTables.get();
        const uint32_t count = mDirectCount;
        const bool inputs = host.mNumInputs > 0;
        const bool sideChainTable = version >= 4;
        takeSnapshot();
        setTransport();
        do
        {
            if (playing)
                takeSnapshot(); // only the position moves
            mEngine.mInputs = inputs ? table : nullptr;
            mEngine.mSideChain = sideChainTable ? table + mDirectSideChainAt : nullptr;
            mEngine.mOutputs = table + mDirectOutputsAt;
            mEngine.mFeedbackStreams = table + mDirectFeedbackAt;
            completeBlock(blockSize, true, false);
            table += count;
        } while (remaining > 0);
    }
    while (remaining > 0)
    {
        if (mFill == 0)
            takeSnapshot();
        const uint32_t space = blockSize - mFill;
        if (remaining >= space)
        {
            completeBlock(space, false, false);
        }
        else
        {
            copyIn(remaining);
            if (mFill == 0)
                deliverPending(); // a block that starts here needs the carried values as much as any
            if (hostParamCount > 0 && (mEngineParams.mCount == 0 || mFill == 0))
                slice(mEngineParams, static_cast<int32_t>(pos), static_cast<int32_t>(space), static_cast<int32_t>(mFill));
            if (hostMidiCount > 0)
                addLosses(0, SliceMidiEvents(host.mMidiEvents, hostMidiCount, mEngineMidi, n,
                                             static_cast<int32_t>(pos), static_cast<int32_t>(remaining),
                                             static_cast<int32_t>(mFill)));
            copyOut(remaining);
            mFill += remaining;
            pos += remaining;
            remaining = 0;
        }
    }

    // Carry what the next engine block start must receive: every change made since the start of the
    // block whose list is already fixed (fill samples ago, or a whole block when the host block ended on
    // a block boundary). Values no block start has taken yet stay until one does.
    // Without changes in this host block the carried values stay as they are.
    if (hostParamCount == 0)
    {
        if (pendingDelivered)
            mPending.mCount = 0;
        return true;
    }
    if (pendingDelivered)
    {
        mPending.mCount = 0;
    }
    else
    {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < mPending.mCount; ++i)
            if (!HostHasChangeFor(host, mPending.mItems[i].mId))
                mPending.mItems[kept++] = mPending.mItems[i];
        mPending.mCount = kept;
    }
    const uint32_t sinceFixedList = mFill == 0 ? blockSize - 1 : mFill;
    slice(mPending, static_cast<int32_t>(pos) - 1, static_cast<int32_t>(sinceFixedList), -1);
    return true;
}

// The engine runs on the host's buffers: each engine block reads its input where the host put it and writes
// its output one engine block further on. Only the previous host block's last engine block (played first)
// and this host block's last one (played by the next host block) go through the engine-side buffers, so the
// host hears the same samples as through the copies. Refused (false) when a channel is missing, the host
// processes in place or the host block holds more engine blocks than there are tables; then nothing is
// touched.
bool Rebufferizer::StartOnHostBuffers(const VelquinProcessData& host, float* const* sideChain,
                                      uint32_t sideChainCount)
{
    const uint32_t blockSize = mBlockSize;
    const uint32_t blocks = host.mNumSamples / blockSize; // 2 or more
    if (blocks > kMaxDirectBlocks)
        return false;
    // The first engine block's table holds the host's channels as they start (its outputs one block on):
    // the host kept its buffers when they all are where they were.
    float** const first = mDirectTables.get();
    const DirectShape shape{host.mNumSamples, blockSize,         host.mNumInputs,
                            sideChainCount,   host.mNumOutputs, host.mNumFeedbackStreams};
    bool known = mDirectKnown && shape == mDirectShape;
    for (uint32_t c = 0; known && c < host.mNumInputs; ++c)
        known = host.mInputs[c] == first[c];
    for (uint32_t c = 0; known && c < sideChainCount; ++c)
        known = sideChain[c] == first[mDirectSideChainAt + c];
    for (uint32_t c = 0; known && c < host.mNumOutputs; ++c)
        known = host.mOutputs[c] + blockSize == first[mDirectOutputsAt + c];
    for (uint32_t s = 0; known && s < host.mNumFeedbackStreams; ++s)
        known = host.mFeedbackStreams[s] + blockSize == first[mDirectFeedbackAt + s];
    if (!known)
    {
        mDirectKnown = false;
        if (!HostBuffersServeTheEngine(host, sideChain, sideChainCount))
            return false;
        // Engine block k reads the host's span k and writes span k + 1; the last one writes the engine-side
        // buffers, which the next host block plays first. Channels the host does not give stay on the
        // engine-side buffers, as through the copies.
        for (uint32_t k = 0; k < blocks; ++k)
        {
            float** const table = first + static_cast<size_t>(k) * mDirectCount;
            const bool last = k + 1 == blocks;
            const uint32_t in = k * blockSize;
            const uint32_t out = in + blockSize;
            for (uint32_t c = 0; c < mInfo.mInputChannels; ++c)
                table[c] = c < host.mNumInputs ? host.mInputs[c] + in : mInputTable[c];
            for (uint32_t c = 0; c < mInfo.mSideChainChannels; ++c)
                table[mDirectSideChainAt + c] = c < sideChainCount ? sideChain[c] + in : mSideChainTable[c];
            for (uint32_t c = 0; c < mInfo.mOutputChannels; ++c)
                table[mDirectOutputsAt + c] = c < host.mNumOutputs && !last ? host.mOutputs[c] + out : mOutputTable[c];
            for (uint32_t s = 0; s < mInfo.mFeedbackStreams; ++s)
                table[mDirectFeedbackAt + s] = !last ? host.mFeedbackStreams[s] + out : mFeedbackTable[s];
        }
        mDirectShape = shape;
        mDirectKnown = true;
    }
    for (uint32_t c = 0; c < host.mNumOutputs; ++c)
        std::memcpy(host.mOutputs[c], mOutputTable[c], blockSize * sizeof(float));
    for (uint32_t s = 0; s < host.mNumFeedbackStreams; ++s)
        std::memcpy(host.mFeedbackStreams[s], mFeedbackTable[s], blockSize * sizeof(float));
    return true;
}

// Whether the engine can read a host block of exactly one engine block where the host put it: the host gives
// every channel the engine reads (its input count, the side-chain's or none), and nothing the copy-out writes
// before the engine runs (outputs, feedback) lies over any of them (a host processing in place gets the
// copies). The channels looked at and the verdict are kept: hosts mostly keep their buffers.
bool Rebufferizer::FindInPlaceFit(const VelquinProcessData& host, float* const* sideChain, uint32_t sideChainCount)
{
    mInPlaceKnown = false;
    mInPlaceUsual = false;
    if (host.mNumInputs != mInfo.mInputChannels ||
        (sideChainCount > 0 && sideChainCount != mInfo.mSideChainChannels) || (host.mNumInputs > 0 && !host.mInputs) ||
        (host.mNumFeedbackStreams > 0 && !host.mFeedbackStreams))
        return false;
    float** const known = mInPlaceTable.get();
    for (uint32_t c = 0; c < host.mNumInputs; ++c)
        known[c] = host.mInputs[c];
    for (uint32_t c = 0; c < sideChainCount; ++c)
        known[mDirectSideChainAt + c] = sideChain[c];
    for (uint32_t c = 0; c < host.mNumOutputs; ++c)
        known[mDirectOutputsAt + c] = host.mOutputs[c];
    for (uint32_t s = 0; s < host.mNumFeedbackStreams; ++s)
        known[mDirectFeedbackAt + s] = host.mFeedbackStreams[s];
    mInPlaceOutputs = host.mNumOutputs;
    mInPlaceSideChain = sideChainCount;
    mInPlaceFits = HostBuffersServeTheEngine(host, sideChain, sideChainCount);
    mInPlaceKnown = true;
    // One stereo input and output, no side-chain read, at most one feedback stream; every output there.
    if (host.mNumInputs == 2 && host.mNumOutputs == 2 && sideChainCount == 0 && host.mNumFeedbackStreams <= 1 &&
        host.mOutputs[0] && host.mOutputs[1])
    {
        mInPlaceUsualKey[0] = host.mInputs[0];
        mInPlaceUsualKey[1] = host.mInputs[1];
        mInPlaceUsualKey[2] = host.mOutputs[0];
        mInPlaceUsualKey[3] = host.mOutputs[1];
        mInPlaceUsualKey[4] = host.mNumFeedbackStreams > 0 ? host.mFeedbackStreams[0] : nullptr;
        mInPlaceSideChainUnread = mInfo.mInterfaceVersion < 4 || mInfo.mSideChainChannels == 0;
        mInPlaceUsual = true;
    }
    return mInPlaceFits;
}

// A refused engine block leaves its buffers as they were, so the copies would play the block before it
// again: on the host's buffers that block lies in the span just played.
void Rebufferizer::ReplayRefusedBlock(const VelquinProcessData& host, uint32_t pos)
{
    float** const table = mDirectTables.get() + static_cast<size_t>(pos / mBlockSize) * mDirectCount;
    for (uint32_t c = 0; c < host.mNumOutputs; ++c)
        std::memcpy(table[mDirectOutputsAt + c], host.mOutputs[c] + pos, mBlockSize * sizeof(float));
    for (uint32_t s = 0; s < host.mNumFeedbackStreams; ++s)
        std::memcpy(table[mDirectFeedbackAt + s], host.mFeedbackStreams[s] + pos, mBlockSize * sizeof(float));
}

int64_t Rebufferizer::LastChangeOffset(const ProcessorParamChange* changes, uint32_t count)
{
    int64_t last = -1;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (changes[i].mOffset < 0)
            return std::numeric_limits<int64_t>::max() / 2;
        last = std::max<int64_t>(last, changes[i].mOffset);
    }
    return last;
}

uint32_t Rebufferizer::SliceParameterChanges(const ProcessorParamChange* source, uint32_t sourceCount,
                                             ParamList& destination, ParamList& previous, int32_t start,
                                             int32_t length, int32_t offset, ValueReader reader,
                                             IProcessor* processor)
{
    if (!source)
        return 0;
    uint32_t lost = 0;
    auto emit = [&](uint32_t id, float value) {
        if (!destination.Append(ProcessorParamChange{id, offset, value}))
            ++lost;
    };

    uint32_t first = 0;
    while (first < sourceCount)
    {
        const uint32_t id = source[first].mId;
        uint32_t end = first + 1;
        while (end < sourceCount && source[end].mId == id)
            ++end;
        const uint32_t count = end - first;
        const ProcessorParamChange& last = source[end - 1];

        // The last change at or before start; the first entry is compared without sign.
        int64_t k = -1;
        if (static_cast<uint32_t>(source[first].mOffset) <= static_cast<uint32_t>(start))
            k = first;
        for (uint32_t i = first + 1; i < end; ++i)
            if (source[i].mOffset <= start)
                k = i;

        if (count > 1 && start < length && source[first].mOffset == 0 && last.mOffset == 0)
        {
            for (uint32_t i = first; i < end; ++i)
                emit(id, source[i].mValue);
            first = end;
            continue;
        }

        ProcessorParamChange base;
        if (k >= 0)
        {
            base = source[k];
        }
        else
        {
            bool found = false;
            for (uint32_t i = 0; i < previous.mCount; ++i)
            {
                if (previous.mItems[i].mId == id)
                {
                    base = previous.mItems[i];
                    found = true;
                    break;
                }
            }
            if (!found)
            {
                base = ProcessorParamChange{id, 0, reader ? reader(processor, id) : 0.f};
                if (!previous.Append(base))
                    ++lost;
            }
        }

        if (base.mOffset == start)
        {
            emit(id, base.mValue);
        }
        else if (start > last.mOffset)
        {
            if (start - length < last.mOffset)
                emit(id, last.mValue);
        }
        else
        {
            const uint32_t nextIndex = k >= 0 ? static_cast<uint32_t>(k) + 1 : first;
            if (nextIndex >= end)
            {
                emit(id, base.mValue);
            }
            else
            {
                const ProcessorParamChange& next = source[nextIndex];
                const int64_t span = static_cast<int64_t>(next.mOffset) - base.mOffset;
                if (span <= 0)
                {
                    // Changes at one offset: the later one wins, nothing to interpolate.
                    emit(id, next.mValue);
                }
                else
                {
                    const double t = static_cast<double>(static_cast<int64_t>(start) - base.mOffset) / span;
                    emit(id, static_cast<float>(base.mValue + (next.mValue - base.mValue) * t));
                }
            }
        }
        first = end;
    }
    return lost;
}

uint32_t Rebufferizer::SliceMidiEvents(const ProcessorMidiEvent* source, uint32_t sourceCount, MidiList& destination,
                                       uint32_t hostSamples, int32_t start, int32_t length, int32_t offset)
{
    if (!source)
        return 0;
    uint32_t lost = 0;
    const int64_t spanEnd = static_cast<int64_t>(start) + length;
    const int64_t hostEnd = hostSamples;
    for (uint32_t i = 0; i < sourceCount; ++i)
    {
        ProcessorMidiEvent event = source[i];
        if (start <= event.mOffset && event.mOffset < spanEnd)
            event.mOffset = event.mOffset - start + offset;
        else if (event.mOffset >= hostEnd && spanEnd >= hostEnd)
            event.mOffset = static_cast<int32_t>(offset + hostEnd - start - 1);
        else
            continue;
        if (!destination.Append(event))
            ++lost;
    }
    return lost;
}

} // namespace WrapperLib
} // namespace Velquin
