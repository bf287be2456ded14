// The cost of hosting the stand-in engine: handler + rebufferizer per host block against calling the
// engine directly on the same audio in its own 64-sample blocks, and the process-data queues' push
// and pop throughput.
#include "basictools/SysPaths.h"
#include "engines/StandInEngine.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataQueues.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace Velquin::Processor;
using Velquin::DynamicLibrary;
using Velquin::WrapperLib::FixedQueue;
using Velquin::WrapperLib::OutputMessageQueue;
using Velquin::WrapperLib::PlugInHandler;

namespace {

// Goes both into the setup given to SetUpProcessing and into the two transports of every Block, so
// that the engine is configured for the rate its blocks state.
constexpr float kSampleRate = 48000.f;

// Stereo host buffers with a test signal and the record pointing at them.
struct Block
{
    // The vectors get their final size here and must not be resized later: inPtr, outPtr and fbPtr
    // hold their raw addresses, and data points at those arrays and at change. A copied Block
    // would still point into the one it was copied from.
    explicit Block(uint32_t n)
        : in(2, std::vector<float>(n)), out(2, std::vector<float>(n)), fb(1, std::vector<float>(n))
    {
        // A sawtooth-like pattern from -0.5 to 0.49, the same on both channels: i = 1 gives -0.43,
        // i = 15 gives 105 % 100 = 5 and so -0.45. It repeats every 100 samples.
        for (uint32_t i = 0; i < n; ++i)
            in[0][i] = in[1][i] = static_cast<float>((i * 7) % 100) / 100.f - 0.5f;
        inPtr = {in[0].data(), in[1].data()};
        outPtr = {out[0].data(), out[1].data()};
        fbPtr = {fb[0].data()};
        data.mInputs = inPtr.data();
        data.mOutputs = outPtr.data();
        data.mFeedbackStreams = fbPtr.data();
        data.mNumInputs = data.mNumOutputs = 2;
        data.mNumFeedbackStreams = 1;
        data.mNumSamples = n;
        data.mTransport.mSampleRate = data.mTransport2.mSampleRate = kSampleRate;
        // One mix change in the middle of the block: n = 441 puts it at sample 220.
        change = {TessarinQEngine::kMix, static_cast<int32_t>(n / 2), 0.5f};
        data.mParamChanges = &change;
        data.mNumParamChanges = 1;
    }
    std::vector<std::vector<float>> in, out, fb;
    std::vector<float*> inPtr, outPtr, fbPtr;
    ProcessorParamChange change;
    VelquinProcessData data;
};

struct Engine
{
    // ok stays false if any step fails, and without a factory handler stays null too. A benchmark
    // therefore has to check ok before it touches handler.
    Engine()
    {
        factory = PlugInHandler::LoadFactory(library, VELQUIN_STANDIN_ENGINE_PATH);
        if (!factory)
            return;
        handler = std::make_unique<PlugInHandler>(factory->mName, factory);
        ProcessorSetup setup{kSampleRate};
        // SetUpProcessing runs only after Init has succeeded.
        ok = handler->Init(nullptr, false) && handler->SetUpProcessing(&setup);
    }
    // The handler goes before the factory it was made with. The library member outlives both,
    // since members are destroyed after this body and library, declared first, goes last.
    ~Engine()
    {
        handler.reset();
        delete factory;
    }
    DynamicLibrary library;
    IProcessorFactory* factory = nullptr;
    std::unique_ptr<PlugInHandler> handler;
    bool ok = false;
};

// The baseline for BM_HandlerRebuffered: the handler only loads and sets up the engine, and the
// timed loop cuts the host block into engine blocks itself.
void BM_EngineDirect(benchmark::State& state)
{
    Engine engine;
    if (!engine.ok)
    {
        state.SkipWithError("stand-in engine not loaded");
        return;
    }
    IProcessor* processor = engine.handler->GetProcessor();
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    const uint32_t engineBlock = engine.handler->GetInfo()->mBlockSize;
    Block block(n);
    // Keeps the transport and channel counts of the host block. The pointer arrays are replaced by
    // local ones that the loop moves along, and the parameter change is taken out because the loop
    // hands it over through SetParameter.
    VelquinProcessData chunk = block.data;
    chunk.mParamChanges = nullptr;
    chunk.mNumParamChanges = 0;
    float* in[2];
    float* out[2];
    float* fb[1];
    chunk.mInputs = in;
    chunk.mOutputs = out;
    chunk.mFeedbackStreams = fb;
    for (auto _ : state)
    {
        for (uint32_t pos = 0; pos < n; pos += engineBlock)
        {
            // True for exactly one chunk, the one that holds the change. With engine blocks of 64
            // and n = 441, offset 220 falls in the chunk at 192, and the value is set before that
            // chunk's first sample, not at 220 itself.
            if (pos <= static_cast<uint32_t>(block.change.mOffset) &&
                static_cast<uint32_t>(block.change.mOffset) < pos + engineBlock)
                processor->SetParameter(block.change.mId, block.change.mValue);
            for (int c = 0; c < 2; ++c)
            {
                in[c] = block.in[c].data() + pos;
                out[c] = block.out[c].data() + pos;
            }
            fb[0] = block.fb[0].data() + pos;
            // The last chunk may be short: n = 100 gives 64 and then 36 samples.
            chunk.mNumSamples = std::min(engineBlock, n - pos);
            processor->ProcessBlock(&chunk);
        }
        benchmark::DoNotOptimize(block.out[0].data());
    }
    // An item is one sample frame, not one per channel, so the rates compare across block sizes
    // and with the other audio benchmarks here.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
// 32 is less than a 64-sample engine block, 100 and 441 are no multiples of it, 512 and 4096 are
// whole multiples.
BENCHMARK(BM_EngineDirect)->Arg(32)->Arg(100)->Arg(441)->Arg(512)->Arg(4096);

// The whole host block goes through the handler in one call, with its parameter change still in
// the record.
void BM_HandlerRebuffered(benchmark::State& state)
{
    Engine engine;
    if (!engine.ok)
    {
        state.SkipWithError("stand-in engine not loaded");
        return;
    }
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    Block block(n);
    for (auto _ : state)
    {
        // Process gets the same record each time, so output counts left by one call must not enter
        // the next.
        block.data.mNumOutputParams = block.data.mNumOutputMessages = block.data.mNumOutputMidiEvents = 0;
        engine.handler->Process(&block.data);
        benchmark::DoNotOptimize(block.out[0].data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_HandlerRebuffered)->Arg(32)->Arg(100)->Arg(441)->Arg(512)->Arg(4096);

// A near-free engine (copies input to output) shows what hosting itself costs per host block.
class PassThroughEngine final : public IProcessor_V4
{
public:
    // The block size of 64 is repeated in GetBlockSize, in GetLatencySamples and as the step of
    // BM_PassThroughDirect; change them together.
    PassThroughEngine()
    {
        mInfo.mParameterNumber = 1;
        mInfo.mOutputChannels = mInfo.mInputChannels = 2;
        mInfo.mFeedbackStreams = 1;
        mInfo.mBlockSize = 64;
        mInfo.mInterfaceVersion = 4;
    }
    ProcessorInfo* GetInfo() override { return &mInfo; }
    bool Process(VelquinProcessData* d) override { return ProcessBlock(d); }
    bool SetUpProcessing(ProcessorSetup*) override { return true; }
    bool Init(IProcessorHandler* handler, bool) override
    {
        mHandler = handler;
        return true;
    }
    bool Terminate() override { return true; }
    bool SetState(void*, uint32_t, uint32_t) override { return false; }
    bool GetState(void*, uint32_t*, uint32_t) override { return false; }
    // The id is ignored: one value answers for every parameter.
    bool GetParameterValue(uint32_t, float* v) override
    {
        *v = mValue;
        return true;
    }
    bool SetParameter(uint32_t, float v) override
    {
        mValue = v;
        return true;
    }
    bool GetParameterData(uint32_t, void*, uint32_t*) override { return false; }
    bool SetParameterData(uint32_t, const void*, uint32_t*) override { return false; }
    // Reports the same parameter for any index, under the id that Block's change uses.
    bool GetParameterInfo(uint32_t, uint32_t* id, ProcessorParamInfo* info) override
    {
        *id = TessarinQEngine::kMix;
        info->mName[0] = 'M';
        info->mName[1] = 0;
        return true;
    }
    bool ProcessMidiEvent(ProcessorMidiEvent*) override { return true; }
    bool BeginParameterChanges() override { return true; }
    bool EndParameterChanges() override { return true; }
    // Sets the count to 0 and returns true in one expression; the array pointer is left unwritten.
    bool GetOutputParameters(ProcessorParamChange**, uint32_t* count) override { return (*count = 0) == 0; }
    bool GetOutputMessages(ProcessorParamData**, uint32_t* count) override { return (*count = 0) == 0; }
    bool GetOutputMidiEvents(ProcessorMidiEvent**, uint32_t* count) override { return (*count = 0) == 0; }
    uint32_t GetBlockSize(float) override { return 64; }
    bool ProcessBlockV3(VelquinProcessData* d) override { return ProcessBlock(d); }
    // Inputs are indexed by output channel, so given inputs must be at least as many as the
    // outputs. Parameter changes, mValue and the feedback streams play no part, which leaves the
    // copy as the only cost.
    bool ProcessBlock(VelquinProcessData* d) override
    {
        for (uint32_t c = 0; c < d->mNumOutputs; ++c)
            std::memcpy(d->mOutputs[c], d->mInputs ? d->mInputs[c] : d->mOutputs[c], d->mNumSamples * sizeof(float));
        return true;
    }
    uint32_t GetLatencySamples() override { return 64; }

private:
    float mValue = 0.f;
};

class OneEngineFactory final : public IProcessorFactory
{
public:
    // The caller gets a new engine each time; the factory keeps no pointer to it.
    IProcessor* CreateProcessor() override { return new PassThroughEngine(); }
};

// Needs no Init or SetUpProcessing, as this engine's ProcessBlock depends on neither. The
// difference to BM_PassThroughRebuffered is the cost of the handler.
void BM_PassThroughDirect(benchmark::State& state)
{
    PassThroughEngine engine;
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    Block block(n);
    VelquinProcessData chunk = block.data;
    float* in[2];
    float* out[2];
    chunk.mInputs = in;
    chunk.mOutputs = out;
    for (auto _ : state)
    {
        for (uint32_t pos = 0; pos < n; pos += 64)
        {
            for (int c = 0; c < 2; ++c)
            {
                in[c] = block.in[c].data() + pos;
                out[c] = block.out[c].data() + pos;
            }
            // 64u rather than 64, because std::min needs both arguments to be of one type.
            chunk.mNumSamples = std::min(64u, n - pos);
            engine.ProcessBlock(&chunk);
        }
        benchmark::DoNotOptimize(block.out[0].data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_PassThroughDirect)->Arg(32)->Arg(100)->Arg(441)->Arg(512)->Arg(4096);

void BM_PassThroughRebuffered(benchmark::State& state)
{
    // Declared before the handler, which is given its address, and so destroyed after it.
    OneEngineFactory factory;
    PlugInHandler handler("PassThrough", &factory);
    ProcessorSetup setup{kSampleRate};
    if (!handler.Init(nullptr, false) || !handler.SetUpProcessing(&setup))
    {
        state.SkipWithError("pass-through engine refused");
        return;
    }
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    Block block(n);
    for (auto _ : state)
    {
        handler.Process(&block.data);
        benchmark::DoNotOptimize(block.out[0].data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_PassThroughRebuffered)->Arg(32)->Arg(100)->Arg(441)->Arg(512)->Arg(4096);

// One thread: push a batch, then pop it (the audio thread's pattern within one block).
void BM_ParamQueuePushPop(benchmark::State& state)
{
    // The largest batch, 10000, stays below the capacity of 16384, so the result of push needs no
    // check.
    auto queue = std::make_unique<FixedQueue<ProcessorParamChange, 16384>>();
    const int batch = static_cast<int>(state.range(0));
    ProcessorParamChange change{1, 0, 0.5f};
    ProcessorParamChange out;
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
        {
            change.mOffset = i;
            queue->push(change);
        }
        // Emptied completely, so that every iteration starts with the same empty queue.
        while (queue->pop(out))
            benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * batch);
}
BENCHMARK(BM_ParamQueuePushPop)->Arg(1)->Arg(100)->Arg(10000);

// A producer thread against the consuming benchmark thread.
void BM_ParamQueueTwoThreads(benchmark::State& state)
{
    // The producer starts before the timed loop and may already have filled part of the queue by
    // then.
    auto queue = std::make_unique<FixedQueue<ProcessorParamChange, 16384>>();
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        ProcessorParamChange change{2, 0, 0.25f};
        // Relaxed order is enough: the flag only ends the loop and no other data is read on the
        // strength of it. A refused push is retried after a yield.
        while (!stop.load(std::memory_order_relaxed))
            if (!queue->push(change))
                std::this_thread::yield();
    });
    ProcessorParamChange out;
    int64_t popped = 0;
    for (auto _ : state)
    {
        // i advances only on a successful pop, so an iteration is exactly 1024 entries and
        // includes the time spent waiting for the producer.
        for (int i = 0; i < 1024;)
            if (queue->pop(out))
            {
                ++i;
                ++popped;
            }
    }
    // The flag has to be set before the join, or the producer would never return; the join has to
    // come before the queue is destroyed. Entries still queued are not counted.
    stop = true;
    producer.join();
    state.SetItemsProcessed(popped);
}
// Wall-clock time, because the work is shared with a second thread that this thread may have to
// wait for.
BENCHMARK(BM_ParamQueueTwoThreads)->UseRealTime();

void BM_MidiQueuePushPop(benchmark::State& state)
{
    auto queue = std::make_unique<FixedQueue<ProcessorMidiEvent, 1024>>();
    ProcessorMidiEvent event;
    // A three-byte note-on: status 0x90, key 60, velocity 100.
    event.mMessage = ProcessorMidiEvent::Pack(0x90, 60, 100);
    event.mLength = 3;
    ProcessorMidiEvent out;
    for (auto _ : state)
    {
        for (int i = 0; i < 128; ++i)
            queue->push(event);
        while (queue->pop(out))
            benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 128);
}
BENCHMARK(BM_MidiQueuePushPop);

// Engine output messages through the byte pool: push (copy into the pool), pop, release.
void BM_OutputMessagePool(benchmark::State& state)
{
    auto queue = std::make_unique<OutputMessageQueue>();
    std::vector<uint8_t> payload(static_cast<size_t>(state.range(0)), 0x5A);
    Velquin::WrapperLib::OutputMessage message;
    for (auto _ : state)
    {
        for (int i = 0; i < 8; ++i) // 8 x 3000 bytes still fit the pool
            queue->Push(7, payload.data(), payload.size());
        // Each message is released before the next pop overwrites the record, so the pool is free
        // again for the next iteration's eight pushes.
        while (queue->Pop(message))
            queue->Release(message);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 8);
    // Payload bytes are counted once per message: 8 x 3000 = 24000 for an iteration at the largest
    // size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 8 * state.range(0));
}
BENCHMARK(BM_OutputMessagePool)->Arg(16)->Arg(256)->Arg(3000);

} // namespace
