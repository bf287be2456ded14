// The audio path allocates nothing in steady state: handler, rebufferizer and the stand-in engine
// run with parameter changes, data changes and MIDI while every heap allocation is counted.
#include "EngineAllocationCounter.h"
#include "basictools/Sanitizers.h"
#include "EngineTestSupport.h"
#include "ProcessDataTestSupport.h"

#include "basictools/Log.h"
#include "basictools/SysPaths.h"
#include "basictools/tests/LogCapture.h"
#include "engines/StandInEngine.h"
#include "wrapperlib/src/VelquinProcessor/PlugInHandler.h"
#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace EngineTest;
using Velquin::DynamicLibrary;
using Velquin::WrapperLib::PlugInHandler;

// The zero counts expected by the other tests mean something only if the counter does notice
// allocations, so that is checked here.
TEST(EngineNoAllocTest, TheCounterSeesAllocationsAndLocks)
{
    std::vector<int>* made = nullptr;
    uint64_t counted = 0;
    std::mutex mutex;
    {
        CountAllocations scope;
        // The vector is deleted after the scope has ended, so only its creation falls into the
        // count.
        made = new std::vector<int>(100);
        void* raw = std::malloc(16);
        std::free(raw);
        counted = scope.Count();
        // Checked before the mutex is touched, which shows that allocating and freeing are not
        // taken for locks.
        EXPECT_EQ(scope.Locks(), 0u);
        {
            const std::lock_guard<std::mutex> lock(mutex);
        }
        if (mutex.try_lock())
            mutex.unlock();
        // The guard and the successful try_lock count once each, giving 2; where the build cannot
        // count locks the answer must stay 0.
        EXPECT_EQ(scope.Locks(), LocksAreCounted() ? 2u : 0u);
    }
    delete made;
#if defined(VELQUIN_ASAN)
    EXPECT_GE(counted, 3u); // the vector, its storage, and the malloc through the sanitizer's hook
#else
    // Only the vector object and its storage are relied on here; the plain malloc may go
    // uncounted.
    EXPECT_GE(counted, 2u);
#endif
}

// The audio path asks the log before its error reports; with logging on, the question costs no allocation,
// for a configured channel as for one the configuration does not name.
TEST(EngineNoAllocTest, LogQuestionsAllocateNothing)
{
    // The configuration names one channel at info level. So "process" answers yes to info and no
    // to debug, while a channel it does not name answers no to a notice and yes to an error.
    Velquin::Testing::LogCapture log("process info\n");
    CLog& instance = CLog::Instance();
    bool answers[4] = {};
    uint64_t counted = 0;
    {
        // The answers go into a plain array and are checked after the scope, so that nothing the
        // test macros do can enter the count.
        CountAllocations scope;
        answers[0] = instance.IsEnabled("process", CLog::kInfo);
        answers[1] = instance.IsEnabled("process", CLog::kDebug);
        answers[2] = instance.IsEnabled("not configured", CLog::kNotice);
        answers[3] = instance.IsEnabled("not configured", CLog::kError);
        counted = scope.Count();
    }
    EXPECT_EQ(counted, 0u);
    EXPECT_TRUE(answers[0]);
    EXPECT_FALSE(answers[1]);
    EXPECT_FALSE(answers[2]);
    EXPECT_TRUE(answers[3]);
}

// Host blocks of the given sizes, with changes, data and MIDI in every block, run through a handler of the
// stand-in engine while every heap allocation is counted.
void ExpectSteadyBlocksAllocateNothing(std::initializer_list<uint32_t> sizes)
{
    // Declared first so that it is destroyed last: the code of the factory and of the engine lies
    // in this library and must stay loaded until both are gone.
    DynamicLibrary library;
    IProcessorFactory* factory = PlugInHandler::LoadFactory(library, StandInEnginePath());
    ASSERT_NE(factory, nullptr);
    {
        PlugInHandler handler(factory->mName, factory);
        ASSERT_TRUE(handler.Init(nullptr, false));
        ProcessorSetup setup{48000.f};
        ASSERT_TRUE(handler.SetUpProcessing(&setup));

        std::vector<std::unique_ptr<HostBlock>> blocks;
        for (uint32_t n : sizes)
        {
            auto block = std::make_unique<HostBlock>(n, 2, 2, TessarinQEngine::kFeedbackStreamCount);
            // A ramp that repeats every 50 samples, from -0.5 up to 49 / 50 - 0.5 = 0.48, so the
            // engine works on a signal and not on silence.
            for (uint32_t i = 0; i < n; ++i)
                block->in[0][i] = block->in[1][i] = (i % 50) / 50.f - 0.5f;
            // The changes lie at the first, middle and last sample; for n = 512 the offsets are 0,
            // 256 and 511. Offset n - 1 is the largest one still inside the block.
            block->SetChanges({{TessarinQEngine::kMix, 0, 0.2f},
                               {TessarinQEngine::kMix, static_cast<int32_t>(n / 2), 0.8f},
                               {TessarinQEngine::kRate, static_cast<int32_t>(n - 1), 0.3f}});
            block->SetMidi({Midi(0x90, 60, 100, 0), Midi(0x80, 60, 0, static_cast<int32_t>(n - 1))});
            blocks.push_back(std::move(block));
        }
        // Lives outside the lambda because each block's record keeps a pointer to it through all
        // the rounds.
        ProcessorParamData ask;
        ask.mId = TessarinQEngine::kReport;

        auto runAll = [&] {
            for (auto& block : blocks)
            {
                block->data.mParamData = &ask;
                block->data.mNumParamData = 1;
                // The records are used again in each round, so the output counts of the round
                // before are cleared first.
                block->data.mNumOutputParams = block->data.mNumOutputMessages = block->data.mNumOutputMidiEvents = 0;
                if (!handler.Process(&block->data))
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(runAll()); // first use of every path
        uint64_t counted = 0;
        bool ok = true;
        {
            CountAllocations scope;
            // With five sizes, 20 rounds make 100 counted host blocks. A failed block ends the
            // loop, and the result is asserted only after the scope has closed.
            for (int round = 0; round < 20 && ok; ++round)
                ok = runAll();
            counted = scope.Count();
        }
        EXPECT_TRUE(ok);
        EXPECT_EQ(counted, 0u);
    }
    // The handler has ended with the inner block and the library is still open, so the factory's
    // destructor can run.
    delete factory;
}

// Sizes that do not fit the 64-sample engine block leave a rest to carry over: 100 leaves 36 and
// 441 leaves 57.
TEST(EngineNoAllocTest, HandlerRebufferizerAndEngineAllocateNothingInSteadyState)
{
    // Every host block size of the benchmark.
    ExpectSteadyBlocksAllocateNothing({32u, 100u, 441u, 512u, 4096u});
}

// All three sizes are multiples of 64 (8, 64 and 2 engine blocks), so no host block leaves a rest
// that would shift the next one.
TEST(EngineNoAllocTest, TheEngineOnTheHostBuffersAllocatesNothing)
{
    // Whole engine blocks (64 samples at 48 kHz) from the first sample on: the engine works on the host's
    // own buffers.
    ExpectSteadyBlocksAllocateNothing({512u, 4096u, 128u});
}

// Drives the data manager directly, without an engine: one lambda does the work of the audio
// thread and another empties the queues as the message thread would.
TEST(EngineNoAllocTest, QueuesAndMidiRoutingAllocateNothingOnTheAudioThread)
{
    using Velquin::WrapperLib::ProcessDataManager;
    FakeController controller;
    controller.AddParam(1, "Drive");
    controller.AddSetting(kSlot1Transpose, "Slot1_Transpose", 49, 26);
    controller.AddSetting(kSlot1MidiChannel, "Slot1_MidiChannel", 17, 0);
    controller.mControllerIds[0][kKeyboardNote1] = 1000;
    controller.mControllerIds[1][kKeyboardNote1] = 61000;
    ProcessDataManager manager;
    manager.SetUp(&controller);
    manager.ResizeFeedbackStreams(1, 1, 48000.f);
    manager.SetUpSlotValues(1);
    auto& set = manager.GetQueueSet(1);
    FakeEventList host;
    // Pitches run from 40 to 79 and start over at i = 40; each note ends one sample after it
    // began, which makes 128 events in all.
    for (int i = 0; i < 64; ++i)
    {
        host.NoteOn(0, static_cast<int16_t>(40 + i % 40), 0.8f, i);
        host.NoteOff(0, static_cast<int16_t>(40 + i % 40), i + 1);
    }
    std::vector<float> feedback(512, 0.5f);
    const char message[64] = "engine message";

    auto block = [&] {
        VelquinProcessData record;
        // The record points at arrays that belong to the queue set, so building it needs no
        // storage of its own.
        record.mMidiEvents = set.mEngineMidiInput.data();
        record.mOutputMidiEvents = set.mEngineMidiOutput.data();
        for (int i = 0; i < 100; ++i)
            set.mParamInputQueue.push({1, i, 0.5f});
        for (int i = 0; i < 16; ++i)
            set.mMidiInputQueue.push(Midi(0x90, 60, 100, i));
        ProcessorParamChange change;
        // Each change overwrites entry 0, because the cost of the queue is what matters here and
        // not the values.
        while (set.mParamInputQueue.pop(change))
            set.mEngineParams[0] = change;
        ProcessorMidiEvent event;
        while (set.mMidiInputQueue.pop(event))
            manager.ProcessMidiEventInSlots(1, record, event, true);
        manager.AddHostMidiEvents(&host, record, 1);
        record.mOutputMidiEvents[0] = Midi(0x90, 62, 100, 3);
        record.mNumOutputMidiEvents = 1;
        manager.MirrorKeyboardNotes(record, 1);
        for (int i = 0; i < 8; ++i)
            set.mMessageOutputQueue.Push(7, message, sizeof(message));
        manager.GetFeedbackStream(1, 0)->Write(feedback.data(), feedback.size());
        manager.AddParameterPacketOnOutputQueue({5, 0, 0.25f}, 1);
        return record.mNumMidiEvents;
    };
    // The message thread's side, between blocks (not counted).
    auto drain = [&] {
        Velquin::WrapperLib::OutputMessage out;
        while (set.mMessageOutputQueue.Pop(out))
            set.mMessageOutputQueue.Release(out);
        ProcessorParamChange change;
        while (set.mParamOutputQueue.pop(change))
        {
        }
        // This allocation is allowed, since draining runs outside the counted scope.
        std::vector<float> values(10000);
        manager.GetFeedbackStream(1, 0)->Read(values.data(), values.size());
    };
    // The first block runs uncounted as a warm-up. At one event each, the 16 queued events would
    // give just 16, so a larger count shows that host notes arrived as well.
    ASSERT_GT(block(), 16u);
    drain();
    uint64_t counted = 0;
    for (int round = 0; round < 20; ++round)
    {
        {
            // The scope closes before drain() runs, so the counts of the 20 rounds add up the
            // audio side alone.
            CountAllocations scope;
            block();
            counted += scope.Count();
        }
        drain();
    }
    EXPECT_EQ(counted, 0u);
}

} // namespace
