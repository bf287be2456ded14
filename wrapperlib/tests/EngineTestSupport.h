/*
 * Lets a test play both neighbours of the hosting code: the host that supplies a block and the
 * engine that receives it. HostBlock owns the buffers and fills the record a handler is given,
 * while FakeFactory passes a FakeEngine to the code under test. Parameter changes and MIDI sent to
 * that engine collect in a pending record; the next block call adds the audio and transport it
 * sees, then files the record in a list the test can inspect. The engine's public fields set its
 * answers and failures, and should be set before the call they are meant to affect.
 */
#pragma once
// Test doubles and helpers for the engine hosting tests: a recording engine, host blocks, a log
// capture and the path of the built stand-in engine.
#include "basictools/Log.h"
#include "basictools/tests/LogCapture.h"
#include "platform/engine/ProcessorInterface.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>
#include <xmmintrin.h>

namespace EngineTest {

using namespace Velquin::Processor;

// The build must define the macro as a string literal, or this header does not compile.
inline std::string StandInEnginePath()
{
    return VELQUIN_STANDIN_ENGINE_PATH;
}

// The shared log capture with the channels of engine hosting turned on.
class EngineLog : public Velquin::Testing::LogCapture
{
public:
    EngineLog()
        : Velquin::Testing::LogCapture("process debug\ninit debug\nexternal debug\ninternal debug\n"
                                       "parameters debug\nmidi debug\nmessage debug\nexit debug\nparam debug\n")
    {
    }
    size_t Count(const std::string& text) const { return Matching(text).size(); }
    // Joins the captured lines without adding separators, for use as the message of a failed
    // assertion.
    std::string All() const
    {
        std::string all;
        for (const std::string& line : Lines())
            all += line;
        return all;
    }
};

// What one engine block received.
struct BlockRecord
{
    // Holds id and value in order of arrival, without sample offsets, since SetParameter receives
    // none.
    std::vector<std::pair<uint32_t, float>> params;
    std::vector<ProcessorMidiEvent> midi;
    ProcessorTransport transport;
    ProcessorTransport transport2;
    float position = 0.f;
    uint32_t samples = 0;
    uint32_t inputs = 0;
    bool inputTable = false;
    // Meant for comparing addresses: it tells whether the engine was given the host's own buffer
    // or a copy. The samples themselves are kept in inputData.
    const float* firstInput = nullptr; // where the engine read its first input channel
    std::vector<std::vector<float>> inputData;
    std::vector<std::vector<float>> sideChainData;
    // The SSE control register as it was inside the block, which shows the rounding and denormal
    // modes the engine ran under.
    unsigned mxcsr = 0;
};

// The latency an engine answers; a version-1 engine is never asked.
template <typename Base, bool = std::is_base_of<IProcessor_V4, Base>::value>
struct LatencyAnswer : Base
{
    // Declared in the general template so that both kinds of engine have the field. The override
    // cannot stand here, because a Base without GetLatencySamples would not compile.
    uint32_t latencyAnswer = 7;
};
// Chosen when Base derives from IProcessor_V4; it inherits the field from the general form and
// adds only the override.
template <typename Base>
struct LatencyAnswer<Base, true> : LatencyAnswer<Base, false>
{
    uint32_t GetLatencySamples() override { return this->latencyAnswer; }
};

// An engine that records every call. Output = input (one block late through the rebufferizer);
// feedback stream s carries the block number. Base chooses the interface (IProcessor_V4 or a
// version-1 IProcessor).
template <typename Base>
class FakeEngine : public LatencyAnswer<Base>
{
public:
    static constexpr bool kV4 = std::is_base_of<IProcessor_V4, Base>::value;

    // The version is just the number reported in the info, while Base decides which interface
    // exists, so a test can combine the two freely.
    explicit FakeEngine(uint32_t version = 4, uint32_t blockSize = 64, uint32_t params = 2)
    {
        ProcessorInfo& info = Info();
        info.mParameterNumber = params;
        info.mOutputChannels = 2;
        info.mInputChannels = 2;
        info.mFeedbackStreams = 1;
        info.mBlockSize = blockSize;
        info.mInterfaceVersion = version;
        info.mSideChainChannels = 0;
        // Kept apart from the info so that a test can let GetBlockSize answer something other than
        // mInfo.mBlockSize announces.
        mBlockSizeAnswer = blockSize;
        for (uint32_t i = 0; i < params; ++i)
            paramNames.push_back("P" + std::to_string(i));
    }

    // The branch not taken is discarded at compile time, so mInfo is never looked up in a Base
    // that lacks it. Callers can use this for either interface.
    ProcessorInfo& Info()
    {
        if constexpr (kV4)
            return this->mInfo;
        else
            return mOwnInfo;
    }

    ProcessorInfo* GetInfo() override { return &Info(); }
    // Renders without filing a record, so blocks does not grow and the block number written to the
    // feedback streams stays the same.
    bool Process(VelquinProcessData* data) override
    {
        ++directProcessCalls;
        Render(*data);
        return true;
    }
    bool SetUpProcessing(ProcessorSetup* setup) override
    {
        ++setUpCalls;
        lastSampleRate = setup->mSampleRate;
        return true;
    }
    bool Init(IProcessorHandler* handler, bool legacy) override
    {
        // The handler is stored even if initAnswer makes the call fail.
        this->mHandler = handler;
        lastLegacy = legacy;
        return initAnswer;
    }
    bool Terminate() override
    {
        ++terminateCalls;
        // Runs inside the call, after it was counted and before it returns, so a test can act or
        // wait while the host is still in Terminate.
        if (onTerminate)
            onTerminate();
        return terminateAnswer;
    }
    bool SetState(void*, uint32_t, uint32_t) override { return true; }
    bool GetState(void*, uint32_t*, uint32_t) override { return true; }
    // An id is an index into the 64 values; from 64 on the call fails and leaves the caller's
    // value untouched.
    bool GetParameterValue(uint32_t id, float* value) override
    {
        if (id >= values.size())
            return false;
        *value = values[id];
        return true;
    }
    // Recorded for the block only between BeginParameterChanges and EndParameterChanges. An id of
    // 64 or more is still recorded, counted and accepted, but its value is not kept.
    bool SetParameter(uint32_t id, float value) override
    {
        if (inBlockChanges)
            current.params.emplace_back(id, value);
        if (id < values.size())
            values[id] = value;
        ++setParameterCalls;
        return true;
    }
    bool GetParameterData(uint32_t, void*, uint32_t*) override { return false; }
    bool SetParameterData(uint32_t id, const void*, uint32_t* size) override
    {
        // A null size is recorded as 0.
        dataCalls.emplace_back(id, size ? *size : 0u);
        return true;
    }
    // Without paramIds, index 1 answers id 11. If paramIds is set it needs an entry for each index
    // asked for, as paramNames does; an index beyond valuesNb reports 0 values.
    bool GetParameterInfo(uint32_t index, uint32_t* id, ProcessorParamInfo* info) override
    {
        if (index >= failParamInfoFrom)
            return false;
        // Copied before anything is written, so the test sees what the caller had put into the
        // structure.
        seenInfoPresets.push_back(*info);
        *id = paramIds.empty() ? 10 + index : paramIds[index];
        std::snprintf(info->mName, sizeof(info->mName), "%s", paramNames[index].c_str());
        info->mValuesNb = index < valuesNb.size() ? valuesNb[index] : 0;
        return true;
    }
    bool ProcessMidiEvent(ProcessorMidiEvent* event) override
    {
        // Unlike parameters, MIDI is recorded whether or not changes are open, and it lands in the
        // next block to be filed.
        current.midi.push_back(*event);
        return true;
    }
    bool BeginParameterChanges() override
    {
        inBlockChanges = true;
        return true;
    }
    bool EndParameterChanges() override
    {
        inBlockChanges = false;
        return true;
    }
    // Hands out the engine's own storage. The list is not cleared afterwards, so each call returns
    // the same items until the test changes outParams.
    bool GetOutputParameters(ProcessorParamChange** items, uint32_t* count) override
    {
        *items = outParams.data();
        *count = static_cast<uint32_t>(outParams.size());
        return true;
    }
    bool GetOutputMessages(ProcessorParamData** items, uint32_t* count) override
    {
        *items = nullptr;
        *count = 0;
        return true;
    }
    bool GetOutputMidiEvents(ProcessorMidiEvent** items, uint32_t* count) override
    {
        *items = outMidi.data();
        *count = static_cast<uint32_t>(outMidi.size());
        return true;
    }
    uint32_t GetBlockSize(float) override
    {
        ++blockSizeQueries;
        return mBlockSizeAnswer;
    }
    bool ProcessBlockV3(VelquinProcessData* data) override
    {
        // The separate counters let a test see which of the two block calls the host chose.
        ++v3Blocks;
        return Block(data);
    }
    bool ProcessBlock(VelquinProcessData* data) override
    {
        ++v4Blocks;
        return Block(data);
    }

    // Both block calls end here. The order matters: the input is copied before Render writes, so
    // the record stays true even if outputs share the input buffers.
    bool Block(VelquinProcessData* data)
    {
        current.transport = data->mTransport;
        current.transport2 = data->mTransport2;
        current.position = data->mMusicalPosition;
        current.samples = data->mNumSamples;
        current.inputs = data->mNumInputs;
        current.inputTable = data->mInputs != nullptr;
        current.firstInput = data->mInputs && data->mNumInputs > 0 ? data->mInputs[0] : nullptr;
        current.mxcsr = _mm_getcsr();
        for (uint32_t c = 0; data->mInputs && c < data->mNumInputs; ++c)
            current.inputData.emplace_back(data->mInputs[c], data->mInputs[c] + data->mNumSamples);
        for (uint32_t c = 0; data->mSideChain && c < data->mNumSideChain; ++c)
            current.sideChainData.emplace_back(data->mSideChain[c], data->mSideChain[c] + data->mNumSamples);
        // The number is that of the block about to be filed, counted from 0: refusing {1} refuses
        // the second call. A refused block is filed too, so it uses up its number.
        const bool refused = refusedBlocks.count(blocks.size()) > 0;
        if (!refused)
            Render(*data);
        if (leaveOutputMidi)
        {
            // Replaces the host's pointer with the engine's own array instead of writing into the
            // host's buffer, and does so for a refused block as well.
            data->mOutputMidiEvents = leftMidi.data();
            data->mNumOutputMidiEvents = static_cast<uint32_t>(leftMidi.size());
        }
        // Filed and reset before the throw, so a failing block is still on record and the next one
        // starts empty.
        blocks.push_back(current);
        current = BlockRecord{};
        if (throwInBlock)
            throw std::runtime_error("engine failure");
        return !refused;
    }

    // Outputs without a matching input are filled with zeros: with one input and two outputs,
    // channel 1 is silent. Feedback carries 0 in the first block, as the block is filed only
    // afterwards. Null tables are skipped.
    void Render(VelquinProcessData& d)
    {
        for (uint32_t c = 0; d.mOutputs && c < d.mNumOutputs; ++c)
            for (uint32_t i = 0; i < d.mNumSamples; ++i)
                d.mOutputs[c][i] = (d.mInputs && c < d.mNumInputs) ? d.mInputs[c][i] : 0.f;
        for (uint32_t s = 0; d.mFeedbackStreams && s < d.mNumFeedbackStreams; ++s)
            for (uint32_t i = 0; i < d.mNumSamples; ++i)
                d.mFeedbackStreams[s][i] = static_cast<float>(blocks.size());
    }

    ProcessorInfo mOwnInfo;
    uint32_t mBlockSizeAnswer = 64;
    bool initAnswer = true;
    bool terminateAnswer = true;
    bool lastLegacy = false;
    bool throwInBlock = false;
    bool leaveOutputMidi = false;
    std::set<size_t> refusedBlocks; // engine blocks (by number) refused without writing anything
    uint32_t failParamInfoFrom = ~0u;
    std::function<void()> onTerminate;
    std::vector<std::string> paramNames;
    std::vector<uint32_t> paramIds;
    std::vector<uint32_t> valuesNb;
    std::vector<ProcessorParamInfo> seenInfoPresets;
    std::vector<float> values = std::vector<float>(64, 0.f);
    std::vector<ProcessorParamChange> outParams;
    std::vector<ProcessorMidiEvent> outMidi;
    std::vector<ProcessorMidiEvent> leftMidi;
    std::vector<std::pair<uint32_t, uint32_t>> dataCalls;
    std::vector<BlockRecord> blocks;
    // The record being gathered: changes and MIDI enter it ahead of the block call that completes
    // it.
    BlockRecord current;
    bool inBlockChanges = false;
    int setUpCalls = 0, terminateCalls = 0, blockSizeQueries = 0, v3Blocks = 0, v4Blocks = 0, directProcessCalls = 0,
        setParameterCalls = 0;
    float lastSampleRate = 0.f;
};

using FakeEngineV4 = FakeEngine<IProcessor_V4>;
using FakeEngineV1 = FakeEngine<IProcessor>;

// A factory around an engine the test owns (CreateProcessor hands it over once).
class FakeFactory : public IProcessorFactory
{
public:
    explicit FakeFactory(IProcessor* engine)
        : mEngine(engine)
    {
        std::snprintf(mName, sizeof(mName), "%s", "Fake");
    }
    // The first call gives the engine away and later calls return null, which also lets a test see
    // how a factory without an engine is handled.
    IProcessor* CreateProcessor() override
    {
        IProcessor* engine = mEngine;
        mEngine = nullptr;
        return engine;
    }

private:
    // Not deleted by the factory, even if CreateProcessor was never called.
    IProcessor* mEngine;
};

// A host block: channel buffers and the record pointing at them.
struct HostBlock
{
    HostBlock(uint32_t samples, uint32_t inputs = 2, uint32_t outputs = 2, uint32_t feedback = 1)
        : in(inputs, std::vector<float>(samples, 0.f))
        , out(outputs, std::vector<float>(samples, 0.f))
        , fb(feedback, std::vector<float>(samples, 0.f))
    {
        for (auto& c : in)
            inPtr.push_back(c.data());
        for (auto& c : out)
            outPtr.push_back(c.data());
        for (auto& c : fb)
            fbPtr.push_back(c.data());
        // The pointer tables are complete by now and the vectors keep their size, so these
        // addresses hold as long as the block lives. A copy of the block would still point at the
        // buffers of the original.
        data.mInputs = inputs ? inPtr.data() : nullptr;
        data.mNumInputs = inputs;
        data.mOutputs = outPtr.data();
        data.mNumOutputs = outputs;
        data.mFeedbackStreams = feedback ? fbPtr.data() : nullptr;
        data.mNumFeedbackStreams = feedback;
        data.mNumSamples = samples;
        data.mTransport.mSampleRate = data.mTransport2.mSampleRate = 48000.f;
    }
    // The changes are moved into the block so that the record points at storage that lives as long
    // as it does; a second call replaces the first list.
    void SetChanges(std::vector<ProcessorParamChange> changes)
    {
        params = std::move(changes);
        data.mParamChanges = params.data();
        data.mNumParamChanges = static_cast<uint32_t>(params.size());
    }
    void SetMidi(std::vector<ProcessorMidiEvent> events)
    {
        midi = std::move(events);
        data.mMidiEvents = midi.data();
        data.mNumMidiEvents = static_cast<uint32_t>(midi.size());
    }

    std::vector<std::vector<float>> in, out, fb;
    std::vector<float*> inPtr, outPtr, fbPtr;
    std::vector<ProcessorParamChange> params;
    std::vector<ProcessorMidiEvent> midi;
    VelquinProcessData data;
};

inline ProcessorMidiEvent Midi(uint8_t status, uint8_t d1, uint8_t d2, int32_t offset)
{
    ProcessorMidiEvent e;
    e.mMessage = ProcessorMidiEvent::Pack(status, d1, d2);
    e.mOffset = offset;
    // One status byte and two data bytes.
    e.mLength = 3;
    return e;
}

// A latch for two threads.
class Latch
{
public:
    // Stays open for good, so a Wait that comes later returns at once.
    void Open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mCondition.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // The condition is tested under the lock before sleeping and after each wake-up, so
        // neither an early Open nor a spurious wake-up is misread.
        mCondition.wait(lock, [this] { return mOpen; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mOpen = false;
};

} // namespace EngineTest
