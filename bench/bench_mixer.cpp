// PlugInsMixer::Process per host block of 512 samples, for 1 and 3 slots of the stand-in engine, with
// parameter packets queued by the controller side and host MIDI events, against the stand-in engine
// called directly on the same audio (its own 64-sample blocks, the same changes and events).
#include "wrapperlib/tests/MixerTestSupport.h"
#include "wrapperlib/tests/ProcessDataTestSupport.h"

#include "basictools/SysPaths.h"

#include <benchmark/benchmark.h>

using namespace MixerTest;

namespace {

// Times the mixer's Process beside bare engine calls, with both cases registered over the same
// argument sets so that their rows can be compared pair by pair. The mixer case builds its path
// once, refills the parameter queue with the clock stopped, then times a single Process call on
// the host block. The direct case creates one engine per slot through the factory and walks each
// through the same number of samples, handing over parameters and MIDI itself inside the timing.
constexpr std::uint32_t kHostBlock = 512;

// Even steps start a note and the odd step after each ends it: i = 2 plays pitch 38 at sample 2, i
// = 3 releases 38 at sample 3. Pitches stay within 36 to 82. Offsets wrap at the block length, so
// 1024 events put two on each sample and none falls outside the block.
void FillEvents(EngineTest::FakeEventList& events, std::int64_t count)
{
    events.events.clear();
    for (std::int64_t i = 0; i < count; ++i)
    {
        if (i % 2 == 0)
            events.NoteOn(0, static_cast<std::int16_t>(36 + i % 48), 0.8f, static_cast<std::int32_t>(i % kHostBlock));
        else
            events.NoteOff(0, static_cast<std::int16_t>(36 + (i - 1) % 48), static_cast<std::int32_t>(i % kHostBlock));
    }
}

// Args: slots, queued packets per slot, host MIDI events.
void BM_MixerProcess(benchmark::State& state)
{
    const auto slots = static_cast<std::uint32_t>(state.range(0));
    const auto packets = state.range(1);
    AudioPath path(slots);
    path.controller->GetControllerState().mProcessCalled = true;
    EngineTest::FakeEventList events;
    FillEvents(events, state.range(2));
    HostBlock host(kHostBlock);
    host.Fill(0.25f);
    // The host data keeps only a pointer, so the list must live as long as the loop; the same
    // events are played in every iteration.
    host.data.inputEvents = &events;
    for (auto _ : state)
    {
        // Queueing is the controller side's work and stays out of the timing; it is repeated for
        // each iteration so that every Process call is preceded by the same number of pushes.
        state.PauseTiming();
        for (std::int64_t i = 0; i < packets; ++i)
        {
            const float value = static_cast<float>(i % 100) / 100.f;
            // Each value goes to every slot before the next value is queued, so 100 packets with 3
            // slots make 300 pushes.
            for (std::uint32_t s = 0; s < slots; ++s)
                path.processData->PushParamDataFromProcessorNotify(VstId(s, kDepth), &value, sizeof(value), *path.manager);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(path.mixer->Process(host.data));
    }
}

// The same work with the engines called directly: per slot, the host block in 64-sample engine blocks.
void BM_EngineDirect(benchmark::State& state)
{
    const auto slots = static_cast<std::uint32_t>(state.range(0));
    const auto packets = state.range(1);
    const auto midi = state.range(2);
    Velquin::DynamicLibrary library;
    Velquin::Processor::IProcessorFactory* factory =
        PlugInHandler::LoadFactory(library, EngineTest::StandInEnginePath());
    std::vector<Velquin::Processor::IProcessor*> engines;
    Velquin::Processor::ProcessorSetup setup;
    setup.mSampleRate = 44100.f;
    for (std::uint32_t s = 0; s < slots; ++s)
    {
        engines.push_back(factory->CreateProcessor());
        engines.back()->Init(nullptr, false);
        engines.back()->GetBlockSize(44100.f);
        engines.back()->SetUpProcessing(&setup);
    }
    const std::uint32_t engineBlock = TessarinQEngine::BlockSizeForRate(44100.f);
    std::vector<float> in(engineBlock, 0.25f), outL(engineBlock), outR(engineBlock), feedback(engineBlock);
    // Both input channels read one buffer, holding the same 0.25 level as the mixer's host block.
    // All engines share these buffers in turn, so each overwrites the previous one's output and
    // nothing is summed.
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    float* streams[1] = {feedback.data()};
    Velquin::Processor::VelquinProcessData data;
    data.mInputs = inputs;
    data.mOutputs = outputs;
    data.mNumInputs = data.mNumOutputs = 2;
    data.mNumSamples = engineBlock;
    data.mFeedbackStreams = streams;
    data.mNumFeedbackStreams = 1;
    Velquin::Processor::ProcessorMidiEvent event;
    event.mLength = 3;
    for (auto _ : state)
    {
        for (auto* engine : engines)
        {
            // With 64-sample engine blocks this makes 8 passes; the host block has to be a
            // multiple of the engine block for both cases to cover equal audio.
            for (std::uint32_t done = 0; done < kHostBlock; done += engineBlock)
            {
                engine->BeginParameterChanges();
                // All changes land in the first engine block, while the begin and end calls
                // bracket every block, changed or not.
                if (done == 0)
                    for (std::int64_t i = 0; i < packets; ++i)
                        engine->SetParameter(TessarinQEngine::kDepth, static_cast<float>(i % 100) / 100.f);
                engine->EndParameterChanges();
                // Spreads the events evenly over the engine blocks: 1024 * 64 / 512 gives 128 per
                // block, 1024 in total. The division truncates, so a count below 8 would send
                // none.
                for (std::int64_t i = 0; i < midi * engineBlock / kHostBlock; ++i)
                {
                    event.mMessage = Velquin::Processor::ProcessorMidiEvent::Pack(i % 2 ? 0x80 : 0x90, 60, 100);
                    engine->ProcessMidiEvent(&event);
                }
                benchmark::DoNotOptimize(engine->ProcessBlock(&data));
            }
        }
    }
    // Engines go before the factory that made them, and both before the library object, which
    // leaves scope only at return.
    for (auto* engine : engines)
    {
        engine->Terminate();
        delete engine;
    }
    delete factory;
}

// Makes 2 * 3 * 2 = 12 argument sets, in the order in which both cases read their ranges.
void Args(benchmark::internal::Benchmark* b)
{
    for (std::int64_t slots : {1, 3})
        for (std::int64_t packets : {0, 100, 10000})
            for (std::int64_t midi : {0, 1024})
                b->Args({slots, packets, midi});
}

} // namespace

BENCHMARK(BM_MixerProcess)->Apply(Args)->ArgNames({"slots", "packets", "midi"});
BENCHMARK(BM_EngineDirect)->Apply(Args)->ArgNames({"slots", "packets", "midi"});
