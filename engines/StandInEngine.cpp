// The stand-in engine: see StandInEngine.h for what it does and its parameters.
// Nothing here allocates after construction; every buffer is a fixed member.
#include "engines/StandInEngine.h"
#include "platform/engine/ProcessorInterface.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// The benchmark's build without the audio streams publishes the LFO alone.
#ifndef TESSARINQ_FEEDBACK_STREAMS
#define TESSARINQ_FEEDBACK_STREAMS 3
#endif

using namespace Velquin::Processor;

namespace TessarinQEngine {
namespace {

constexpr uint32_t kPublishedFeedbackStreams = TESSARINQ_FEEDBACK_STREAMS;
static_assert(kPublishedFeedbackStreams >= 1 && kPublishedFeedbackStreams <= kFeedbackStreamCount);

constexpr uint32_t kLineSize = 4096; // power of two; holds the longest delay up to 192 kHz
// Wraps a ring index with a single AND, also below zero in unsigned arithmetic: (5 - 10) & 4095 is
// 4091.
constexpr uint32_t kLineMask = kLineSize - 1;
constexpr uint32_t kMaxPendingMidi = 1024;
constexpr double kTwoPi = 6.283185307179586;

struct ParamEntry
{
    uint32_t id;
    const char* name;
    uint32_t valuesNb;
};
// The first five entries are the parameters that can be set, in the order SetState and GetState
// use for their five floats. Moving them would change the meaning of saved states. A valuesNb of 0
// marks a continuous parameter.
constexpr ParamEntry kParams[kParameterCount] = {
    {kRate, "Rate", 0},      {kDepth, "Depth", 0},   {kMix, "Mix", 0},          {kFeedback, "Feedback", 0},
    {kWaveform, "Waveform", kWaveformValues},        {kLfoOut, "LFO", 0},       {kReport, "Report", 0},
    {kInputLevel, "InputLevel", 0},                   {kOutputLevel, "OutputLevel", 0},
};

// NaN and both infinities become 0, so positive infinity does not end up at 1.
float Clamp01(float v)
{
    return std::isfinite(v) ? std::min(1.f, std::max(0.f, v)) : 0.f;
}

// Setters store parameters in atomics and ProcessMidiEvent queues notes; Render then reads both
// once a block starts, runs the delay lines and fills the output arrays. Those arrays belong to
// this object, and StartOutputs empties them at the first new event or block after a caller has
// collected them.
class StandInProcessor final : public IProcessor_V4
{
public:
    StandInProcessor()
    {
        mInfo.mParameterNumber = kParameterCount;
        mInfo.mOutputChannels = 2;
        mInfo.mInputChannels = 2;
        mInfo.mFeedbackStreams = kPublishedFeedbackStreams;
        mInfo.mBlockSize = BlockSizeForRate(44100.f);
        mInfo.mInterfaceVersion = 4;
        mInfo.mSideChainChannels = 0;
        mInfo.mOutputMidiFlag = 0;
        // The two delay lines have no initialiser of their own, so this call gives them their
        // first defined contents.
        ClearLines();
    }

    ProcessorInfo* GetInfo() override { return &mInfo; }

    bool Init(IProcessorHandler* handler, bool /*legacy*/) override
    {
        mHandler = handler;
        mInitialized = true;
        if (mHandler)
            mHandler->LogFromEngine("TESSARIN-Q stand-in engine initialised", 0);
        return true;
    }

    bool Terminate() override
    {
        mInitialized = false;
        return true;
    }

    bool SetUpProcessing(ProcessorSetup* setup) override
    {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // rates. A refused setup leaves the previous rate and the delay lines untouched.
        if (!setup || !(setup->mSampleRate > 0.f) || setup->mSampleRate > 768000.f)
            return false;
        mSampleRate = setup->mSampleRate;
        // The stored samples belong to the old rate, so the lines, the write position and the LFO
        // phase start afresh. Parameters keep their values.
        ClearLines();
        return true;
    }

    uint32_t GetBlockSize(float sampleRate) override { return BlockSizeForRate(sampleRate); }
    // The plug-in rebuffers host blocks to our block size, which delays by one block; it writes the
    // block size it settled on into mInfo after asking for it.
    uint32_t GetLatencySamples() override { return mInfo.mBlockSize + kLatencySamples; }

    bool SetState(void* state, uint32_t size, uint32_t) override
    {
        // Five floats, 20 bytes, are required; further bytes are ignored. Each value goes through
        // SetParameter and is clamped there.
        if (!state || size < sizeof(float) * 5)
            return false;
        float v[5];
        std::memcpy(v, state, sizeof(v));
        for (uint32_t i = 0; i < 5; ++i)
            SetParameter(kParams[i].id, v[i]);
        return true;
    }

    bool GetState(void* state, uint32_t* size, uint32_t) override
    {
        if (!size)
            return false;
        // A caller can pass a null state to learn the size first. A buffer that is too small, say
        // 12 bytes, is left unwritten, yet the call succeeds and sets the size to 20.
        const uint32_t needed = sizeof(float) * 5;
        if (state && *size >= needed)
        {
            const float v[5] = {mRate.load(), mDepth.load(), mMix.load(), mFeedback.load(), mWaveform.load()};
            std::memcpy(state, v, needed);
        }
        *size = needed;
        return true;
    }

    bool GetParameterValue(uint32_t id, float* value) override
    {
        if (!value)
            return false;
        if (std::atomic<float>* p = Param(id))
        {
            *value = p->load(std::memory_order_relaxed);
            return true;
        }
        // The engine's own outputs can be read here but not set, since Param does not know their
        // ids. The report is text and has no value to return.
        const std::atomic<float>* output =
            id == kLfoOut ? &mLfoOut : (id == kInputLevel ? &mInputLevel : (id == kOutputLevel ? &mOutputLevel : nullptr));
        if (output)
        {
            *value = output->load(std::memory_order_relaxed);
            return true;
        }
        return false;
    }

    bool SetParameter(uint32_t id, float value) override
    {
        std::atomic<float>* p = Param(id);
        if (!p)
            return false;
        // Relaxed order is enough because each parameter stands by itself; Render loads it once
        // per block, so a value does not change halfway through.
        p->store(Clamp01(value), std::memory_order_relaxed);
        return true;
    }

    bool GetParameterData(uint32_t id, void* buffer, uint32_t* size) override
    {
        if (id != kReport || !size)
            return false;
        // The length excludes the terminating zero, and none is copied, so the caller has to go by
        // the size. A short buffer is left alone and learns the length needed.
        const uint32_t length = static_cast<uint32_t>(std::strlen(mReport));
        if (buffer && *size >= length)
            std::memcpy(buffer, mReport, length);
        *size = length;
        return true;
    }

    bool SetParameterData(uint32_t id, const void*, uint32_t*) override
    {
        if (id != kReport)
            return false;
        // Just notes the request. Render writes the text at the end of the next block and puts it
        // among the output messages; the data passed in is not used.
        mReportRequested = true;
        return true;
    }

    bool GetParameterInfo(uint32_t index, uint32_t* id, ProcessorParamInfo* info) override
    {
        if (index >= kParameterCount || !id || !info)
            return false;
        const ParamEntry& e = kParams[index];
        *id = e.id;
        std::snprintf(info->mName, sizeof(info->mName), "%s", e.name);
        info->mMin = 0.f;
        // A stepped parameter with n values runs from 0 to n - 1, a continuous one from 0 to 1.
        info->mMax = e.valuesNb ? static_cast<float>(e.valuesNb - 1) : 1.f;
        info->mValuesNb = e.valuesNb;
        return true;
    }

    bool ProcessMidiEvent(ProcessorMidiEvent* event) override
    {
        if (!event)
            return false;
        // Has to come before the event is stored: called afterwards, it could wipe the event just
        // added to the output queue.
        StartOutputs();
        // The event goes into two queues, one for Render to act on and one to hand back to the
        // host. When a queue is full the event is left out of it, and the call still returns true.
        if (mPendingMidiCount < kMaxPendingMidi)
            mPendingMidi[mPendingMidiCount++] = *event;
        if (mOutMidiCount < kMaxOutputEvents)
            mOutMidi[mOutMidiCount++] = *event;
        return true;
    }

    bool BeginParameterChanges() override { return true; }
    bool EndParameterChanges() override { return true; }

    bool GetOutputParameters(ProcessorParamChange** items, uint32_t* count) override
    {
        if (!items || !count)
            return false;
        *items = mOutParams;
        *count = mOutParamCount;
        mOutputsCollected = true;
        return true;
    }

    bool GetOutputMessages(ProcessorParamData** items, uint32_t* count) override
    {
        if (!items || !count)
            return false;
        *items = mOutMessages;
        *count = mOutMessageCount;
        mOutputsCollected = true;
        return true;
    }

    bool GetOutputMidiEvents(ProcessorMidiEvent** items, uint32_t* count) override
    {
        if (!items || !count)
            return false;
        *items = mOutMidi;
        *count = mOutMidiCount;
        mOutputsCollected = true;
        return true;
    }

    // Interface version 3 is not ours; run it the same way.
    bool ProcessBlockV3(VelquinProcessData* data) override { return ProcessBlock(data); }

    bool ProcessBlock(VelquinProcessData* data) override
    {
        if (!data)
            return false;
        StartOutputs();
        return Render(*data);
    }

    // The direct path: the record carries its own changes and events.
    bool Process(VelquinProcessData* data) override
    {
        if (!data)
            return false;
        // Clears the last block's outputs before the record's events are echoed. The StartOutputs
        // calls inside ProcessMidiEvent then find the flag down and do nothing, so events of one
        // record add up.
        StartOutputs();
        // Changes carry no position that is used here: they are applied in order before rendering,
        // so the last one for an id holds for the whole block.
        for (uint32_t i = 0; data->mParamChanges && i < data->mNumParamChanges; ++i)
            SetParameter(data->mParamChanges[i].mId, data->mParamChanges[i].mValue);
        for (uint32_t i = 0; data->mParamData && i < data->mNumParamData; ++i)
        {
            uint32_t size = static_cast<uint32_t>(data->mParamData[i].mSize);
            SetParameterData(data->mParamData[i].mId, data->mParamData[i].mData, &size);
        }
        for (uint32_t i = 0; data->mMidiEvents && i < data->mNumMidiEvents; ++i)
            ProcessMidiEvent(&data->mMidiEvents[i]);
        const bool ok = Render(*data);
        data->mNumOutputParams = mOutParamCount;
        data->mOutputParams = mOutParams;
        data->mNumOutputMessages = mOutMessageCount;
        data->mOutputMessages = mOutMessages;
        data->mNumOutputMidiEvents = mOutMidiCount;
        data->mOutputMidiEvents = mOutMidi;
        // The record now points at the outputs, which counts as collecting them, so the next block
        // starts with empty arrays.
        mOutputsCollected = true;
        return ok;
    }

private:
    std::atomic<float>* Param(uint32_t id)
    {
        switch (id)
        {
        case kRate: return &mRate;
        case kDepth: return &mDepth;
        case kMix: return &mMix;
        case kFeedback: return &mFeedback;
        case kWaveform: return &mWaveform;
        default: return nullptr;
        }
    }

    // Outputs stay readable until the next block after they were collected.
    void StartOutputs()
    {
        // Events passed to ProcessMidiEvent before ProcessBlock have already been echoed for this
        // block. Returning here keeps them, where clearing on every call would lose them.
        if (!mOutputsCollected)
            return;
        mOutputsCollected = false;
        mOutParamCount = 0;
        mOutMessageCount = 0;
        mOutMidiCount = 0;
    }

    void ClearLines()
    {
        std::memset(mDry, 0, sizeof(mDry));
        std::memset(mWet, 0, sizeof(mWet));
        mLastWet[0] = mLastWet[1] = 0.f;
        mWrite = 0;
        mPhase = 0.0;
    }

    // Takes a phase from 0 up to 1 and returns -1 to 1. The triangle of case 1 starts at its top:
    // phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
    static double Wave(int shape, double phase)
    {
        switch (shape)
        {
        case 1: return 4.0 * std::fabs(phase - 0.5) - 1.0;
        case 2: return phase < 0.5 ? 1.0 : -1.0;
        default: return std::sin(kTwoPi * phase);
        }
    }

    bool Render(VelquinProcessData& d)
    {
        const uint32_t n = d.mNumSamples;
        const uint32_t outs = d.mOutputs ? std::min<uint32_t>(d.mNumOutputs, 2) : 0;
        const uint32_t ins = d.mInputs ? std::min<uint32_t>(d.mNumInputs, 2) : 0;
        const double sr = mSampleRate;
        // An exponential scale from 0.05 Hz at 0 to 10 Hz at 1; the middle, 0.5, gives about 0.71
        // Hz.
        const double rateHz = 0.05 * std::pow(200.0, static_cast<double>(mRate.load(std::memory_order_relaxed)));
        const double increment = rateHz / sr;
        const double depth = mDepth.load(std::memory_order_relaxed);
        const float mix = mMix.load(std::memory_order_relaxed);
        // Scaled to at most 0.9, so the loop gain stays below one and the echoes die away.
        const float feedback = 0.9f * mFeedback.load(std::memory_order_relaxed);
        // Rounds 0 to 1 onto three shapes: below 0.25 is 0, from 0.25 up to 0.75 is 1, and the
        // rest is 2.
        const int shape = std::min(2, static_cast<int>(mWaveform.load(std::memory_order_relaxed) * 2.f + 0.5f));
        // Two short of the ring's size, so that neither the read position nor the neighbour used
        // for interpolation runs past the oldest sample.
        const double maxDelay = static_cast<double>(kLineSize - 2);
        const double baseDelay = std::min(maxDelay, kLatencySamples + kBaseDelaySeconds * sr);
        const double sweep = kSweepSeconds * sr * depth;
        // A host that gives fewer streams gets only those; the displays read the left channel.
        const auto streamAt = [&d](uint32_t index) -> float* {
            return d.mFeedbackStreams && index < d.mNumFeedbackStreams ? d.mFeedbackStreams[index] : nullptr;
        };
        float* stream = streamAt(kLfoStream);
        float* outputStream = streamAt(kOutputStream);
        float* inputStream = streamAt(kInputStream);

        uint32_t nextEvent = 0;
        float inputPeak = 0.f;
        float outputPeak = 0.f;
        for (uint32_t i = 0; i < n; ++i)
        {
            for (; nextEvent < mPendingMidiCount; ++nextEvent)
            {
                const ProcessorMidiEvent& e = mPendingMidi[nextEvent];
                // An offset outside the block is moved to its nearest sample: in a block of 64, -3
                // becomes 0 and 70 becomes 63. The break below relies on events arriving in time
                // order, as a later one holds back those queued behind it.
                const int32_t at = std::min<int32_t>(std::max<int32_t>(e.mOffset, 0), static_cast<int32_t>(n) - 1);
                if (at > static_cast<int32_t>(i))
                    break;
                // A note-on restarts the LFO. One with velocity 0 is a note-off in MIDI and is
                // passed over.
                if ((e.Status() & 0xF0) == 0x90 && e.Data2() != 0)
                    mPhase = 0.0;
            }
            for (uint32_t c = 0; c < 2; ++c)
            {
                float x = 0.f;
                if (ins > 0)
                {
                    // A single input channel feeds both delay lines.
                    const float* in = d.mInputs[std::min(c, ins - 1)];
                    x = in ? in[i] : 0.f;
                }
                // The second channel runs a quarter cycle ahead, which gives the stereo width:
                // with the sine at phase 0 the left is at 0 and the right at 1.
                const double phase = std::fmod(mPhase + 0.25 * c, 1.0);
                const double lfo = Wave(shape, phase);
                // The LFO moves the delay between baseDelay at its lowest and baseDelay + sweep at
                // its highest.
                const double delay = std::min(maxDelay, baseDelay + sweep * (0.5 + 0.5 * lfo));
                const double readPos = static_cast<double>(mWrite) - delay;
                const double floorPos = std::floor(readPos);
                const float frac = static_cast<float>(readPos - floorPos);
                // The position is often negative, and converting a negative double straight to
                // unsigned is undefined, hence the step through int64_t. With mWrite at 10 and a
                // delay of 100.25, the position is -90.25, its floor -91, i0 is 4005 and frac is
                // 0.75.
                const uint32_t i0 = static_cast<uint32_t>(static_cast<int64_t>(floorPos)) & kLineMask;
                const uint32_t i1 = (i0 + 1) & kLineMask;
                inputPeak = std::max(inputPeak, std::fabs(x));
                mDry[c][mWrite] = x;
                // The dry path is held back by the latency the engine reports, so a host that
                // compensates for it keeps the dry signal in line.
                const float dry = mDry[c][(mWrite - kLatencySamples) & kLineMask];
                const float wet = mWet[c][i0] + (mWet[c][i1] - mWet[c][i0]) * frac;
                float fb = x + feedback * wet;
                // What is stored here comes round again through the feedback, so a NaN or infinity
                // would stay in the loop for good, and a decaying tail would sink into slow
                // denormal numbers.
                if (!std::isfinite(fb) || std::fabs(fb) < 1e-30f)
                    fb = 0.f;
                mWet[c][mWrite] = fb;
                mLastWet[c] = wet;
                const float out = (1.f - mix) * dry + mix * wet;
                outputPeak = std::max(outputPeak, std::fabs(out));
                if (c < outs && d.mOutputs[c])
                    d.mOutputs[c][i] = out;
                if (c == 0)
                {
                    if (stream)
                        stream[i] = static_cast<float>(0.5 + 0.5 * lfo);
                    if (outputStream)
                        outputStream[i] = out;
                    if (inputStream)
                        inputStream[i] = x;
                }
            }
            // Advances after both channels are done, because they share the write position and the
            // phase.
            mWrite = (mWrite + 1) & kLineMask;
            mPhase += increment;
            if (mPhase >= 1.0)
                mPhase -= std::floor(mPhase);
        }
        // Offsets count from the start of this block, so no event may be left over for the next.
        mPendingMidiCount = 0;

        const float lfoNow = static_cast<float>(0.5 + 0.5 * Wave(shape, mPhase));
        mLfoOut.store(lfoNow, std::memory_order_relaxed);
        mOutParams[0] = ProcessorParamChange{kLfoOut, 0, lfoNow};
        // Entry 0 is overwritten each block, so an uncollected LFO value is replaced and does not
        // pile up.
        mOutParamCount = 1;
        // The meters' levels; a block without samples (a host's flush) has none to tell.
        if (n > 0)
        {
            mInputLevel.store(Clamp01(inputPeak), std::memory_order_relaxed);
            mOutputLevel.store(Clamp01(outputPeak), std::memory_order_relaxed);
            mOutParams[1] = ProcessorParamChange{kInputLevel, 0, Clamp01(inputPeak)};
            mOutParams[2] = ProcessorParamChange{kOutputLevel, 0, Clamp01(outputPeak)};
            mOutParamCount = kOutputParameterCount;
        }
        if (mReportRequested)
        {
            mReportRequested = false;
            WriteReport(shape);
            ProcessorParamData& m = mOutMessages[0];
            m.mId = kReport;
            m.mSize = std::strlen(mReport);
            // Points at the member text and not at a copy, so the message changes when the next
            // report is written.
            m.mData = mReport;
            mOutMessageCount = 1;
        }
        // An empty block succeeds without outputs. Samples with no output channel return false,
        // although the lines and the LFO have moved on.
        return n == 0 || outs > 0;
    }

    bool mInitialized = false;
    float mSampleRate = 44100.f;
    // Atomic because setters and Render may run on different threads without a lock.
    std::atomic<float> mRate{kDefaultRate};
    std::atomic<float> mDepth{kDefaultDepth};
    std::atomic<float> mMix{kDefaultMix};
    std::atomic<float> mFeedback{kDefaultFeedback};
    std::atomic<float> mWaveform{kDefaultWaveform};
    std::atomic<float> mLfoOut{0.5f};
    std::atomic<float> mInputLevel{0.f};
    std::atomic<float> mOutputLevel{0.f};
    // "rate=0.710 depth=0.500 mix=0.500 feedback=0.000 wave=0": three decimals with a point whatever the
    // host's locale, written in place since this runs on the audio thread.
    void WriteReport(int shape)
    {
        char* out = mReport;
        // Keeps back one byte for the terminating zero, which to_chars does not write.
        char* const end = mReport + sizeof(mReport) - 1;
        const auto append = [&](const char* label, double value, bool fixed) {
            const std::size_t length = std::min(std::strlen(label), static_cast<std::size_t>(end - out));
            out = std::copy_n(label, length, out);
            const std::to_chars_result written =
                fixed ? std::to_chars(out, end, value, std::chars_format::fixed, 3)
                      : std::to_chars(out, end, static_cast<long long>(value));
            // A number that does not fit is dropped and the text continues right after its label.
            if (written.ec == std::errc())
                out = written.ptr;
        };
        append("rate=", mRate.load(), true);
        append(" depth=", mDepth.load(), true);
        append(" mix=", mMix.load(), true);
        append(" feedback=", mFeedback.load(), true);
        append(" wave=", shape, false);
        *out = '\0';
    }

    bool mReportRequested = false;
    char mReport[128] = {};

    float mDry[2][kLineSize];
    float mWet[2][kLineSize];
    float mLastWet[2] = {};
    uint32_t mWrite = 0;
    double mPhase = 0.0;

    ProcessorMidiEvent mPendingMidi[kMaxPendingMidi];
    uint32_t mPendingMidiCount = 0;

    // Raised when a caller takes any of the outputs and lowered by StartOutputs, which clears all
    // three counts together.
    bool mOutputsCollected = false;
    ProcessorParamChange mOutParams[kOutputParameterCount];
    uint32_t mOutParamCount = 0;
    ProcessorParamData mOutMessages[1];
    uint32_t mOutMessageCount = 0;
    ProcessorMidiEvent mOutMidi[kMaxOutputEvents];
    uint32_t mOutMidiCount = 0;
};

class StandInFactory final : public IProcessorFactory
{
public:
    StandInFactory()
    {
        std::snprintf(mVersion, sizeof(mVersion), "%s", "1.0.0");
        std::snprintf(mVendor, sizeof(mVendor), "%s", "Redero");
        std::snprintf(mName, sizeof(mName), "%s", "TESSARIN-Q Engine");
    }
    // Returns null when memory runs out, as no exception should cross the library's boundary; the
    // caller tests for it and owns the engine.
    IProcessor* CreateProcessor() override { return new (std::nothrow) StandInProcessor(); }
};

} // namespace
} // namespace TessarinQEngine

// The library's only export. The caller owns the factory and deletes it through its destructor.
extern "C" __attribute__((visibility("default"))) IProcessorFactory* GetProcessorFactory()
{
    return new (std::nothrow) TessarinQEngine::StandInFactory();
}
