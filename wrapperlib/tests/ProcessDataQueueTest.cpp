// The process-data manager's queues, byte pool, feedback streams, snapshot tables and life cycle.
#include "ProcessDataTestSupport.h"

#include "wrapperlib/src/VelquinProcessor/ProcessDataManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace EngineTest;
using Velquin::WrapperLib::AudioThreadDrops;
using Velquin::WrapperLib::FeedbackStream;
using Velquin::WrapperLib::OutputMessage;
using Velquin::WrapperLib::OutputMessageQueue;
using Velquin::WrapperLib::ProcessDataManager;
using Velquin::WrapperLib::QueueSet;
namespace Sizes = Velquin::WrapperLib::ProcessDataSizes;

namespace {

// Counts how many copies a queue takes before it refuses one, which is its capacity if it starts
// empty. The limit ends the loop for a queue that never refuses, so such a queue fails the
// comparison instead of hanging the test.
template <typename Queue, typename T>
size_t PushUntilFull(Queue& queue, const T& item)
{
    size_t pushed = 0;
    while (queue.push(item) && pushed < 100000)
        ++pushed;
    return pushed;
}

TEST(ProcessDataQueueTest, EachQueueHoldsExactlyItsCapacity)
{
    ProcessDataManager manager;
    QueueSet& set = manager.GetQueueSet(0);
    // The count has to equal the constant itself: a ring that gives up one place to tell full from
    // empty would come out one short.
    EXPECT_EQ(PushUntilFull(set.mMessageInputQueue, ProcessorParamData{}), Sizes::kMessageInput);
    EXPECT_EQ(PushUntilFull(set.mMessageReleaseQueue, ProcessorParamData{}), Sizes::kMessageRelease);
    EXPECT_EQ(PushUntilFull(set.mParamInputQueue, ProcessorParamChange{}), Sizes::kParamInput);
    EXPECT_EQ(PushUntilFull(set.mDeferredParamQueue, ProcessorParamChange{}), Sizes::kDeferredParams);
    EXPECT_EQ(PushUntilFull(set.mMidiInputQueue, ProcessorMidiEvent{}), Sizes::kMidiInput);
    EXPECT_EQ(PushUntilFull(set.mParamOutputQueue, ProcessorParamChange{}), Sizes::kParamOutput);
    // The checks above compare with named constants and would follow any change of them; this one
    // pins an actual number.
    EXPECT_EQ(Sizes::kMessageInput, 4096u);
    manager.ClearSlotQueues(0);
    // The queue was filled to the brim above, so a failing pop shows that clearing the set emptied
    // it.
    ProcessorParamChange change;
    EXPECT_FALSE(set.mParamInputQueue.pop(change));
}

TEST(ProcessDataQueueTest, OutputMessagesFillTheBytePoolInOrderAndWrap)
{
    auto queue = std::make_unique<OutputMessageQueue>();
    std::vector<char> payload(3000, 'x');
    for (int i = 0; i < 11; ++i)
    {
        ASSERT_EQ(queue->Push(i, payload.data(), payload.size()), OutputMessageQueue::PushResult::kPool);
    }
    // Messages lie back to back without padding or a header, so the write position is simply 11 *
    // 3000.
    EXPECT_EQ(queue->GetWritePosition(), 33000u);

    // Nothing released yet (free position 0): the twelfth finds the pool full and is dropped, never put
    // into a block of the heap.
    EXPECT_EQ(queue->Push(11, payload.data(), payload.size()), OutputMessageQueue::PushResult::kDropped);

    // Once the first two are released (free position 6000 > 3000) the next goes to the block's start.
    for (int i = 0; i < 2; ++i)
    {
        OutputMessage message;
        ASSERT_TRUE(queue->Pop(message));
        // A popped message points straight into the pool, at the offset where its bytes were
        // written. That is why it must be released before the space can be used again.
        EXPECT_EQ(static_cast<uint8_t*>(message.mData) - queue->GetPool(), i * 3000);
        queue->Release(message);
    }
    // Releasing moves the free position to the end of the released message, here 2 * 3000.
    EXPECT_EQ(queue->GetFreePosition(), 6000u);
    EXPECT_EQ(queue->Push(13, payload.data(), payload.size()), OutputMessageQueue::PushResult::kPool);
    // The message went to offset 0, so the write position is now behind the free position, and the
    // room left is 6000 - 3000 = 3000 bytes.
    EXPECT_EQ(queue->GetWritePosition(), 3000u);

    // Longer than the room before the free position: dropped.
    std::vector<char> large(3073, 'y');
    EXPECT_EQ(queue->Push(14, large.data(), large.size()), OutputMessageQueue::PushResult::kDropped);

    // Drain in order: pool messages up to 30000, then the wrapped one at 0.
    OutputMessage message;
    std::vector<int32_t> ids;
    while (queue->Pop(message))
    {
        ids.push_back(message.mId);
        EXPECT_EQ(std::string(static_cast<char*>(message.mData), 3), "xxx");
        queue->Release(message);
    }
    // Messages 11 and 14 were dropped and leave no gap or placeholder; 13 comes last although its
    // bytes lie at the start of the pool.
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 13}));
    // The wrapped message ended at 3000, so free and write position meet again and the pool is
    // empty.
    EXPECT_EQ(queue->GetFreePosition(), 3000u);

    // A message longer than the tail past the wrap position takes the pool where it has room for it.
    EXPECT_EQ(queue->Push(15, large.data(), large.size()), OutputMessageQueue::PushResult::kPool);
    std::vector<char> huge(OutputMessageQueue::kPoolBytes, 'h');
    // Message 15 is still waiting in the pool, so a message of the pool's full length finds no
    // room. The pop that follows must return 15, untouched by the failed push.
    EXPECT_EQ(queue->Push(16, huge.data(), huge.size()), OutputMessageQueue::PushResult::kDropped);
    ASSERT_TRUE(queue->Pop(message));
    EXPECT_EQ(message.mId, 15);
    // The whole text is compared through one pointer, which shows that a message stays in one
    // piece and is not split at the end of the pool.
    EXPECT_EQ(std::string(static_cast<char*>(message.mData), large.size()), std::string(large.begin(), large.end()));
    queue->Release(message);
}

TEST(ProcessDataQueueTest, PoolRefusesDoubleFreeAndPopBeforeRelease)
{
    auto queue = std::make_unique<OutputMessageQueue>();
    // Seven letters and the terminating zero fill the array exactly.
    const char data[8] = "message";
    queue->Push(1, data, sizeof(data));
    queue->Push(2, data, sizeof(data));
    OutputMessage first, second;
    ASSERT_TRUE(queue->Pop(first));
    queue->Release(first);
    try
    {
        // Release takes the message as it is, and the caller's copy still carries the data
        // pointer, so the queue itself has to notice the repetition.
        queue->Release(first);
        // FAIL returns from the test instead of throwing, so the catch below cannot swallow it.
        FAIL() << "second release accepted";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "double free");
    }

    // Message 2 is still queued and is the one popped next; this push leaves another behind it, so
    // the refused pop is due to the unreleased message and not to an empty queue.
    queue->Push(3, data, sizeof(data));
    ASSERT_TRUE(queue->Pop(second)); // not released before the next pop
    try
    {
        OutputMessage third;
        queue->Pop(third);
        FAIL() << "pop before release accepted";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "forgot to free");
    }
    try
    {
        // An empty message is refused with a text of its own, even though a popped message is
        // still waiting for its release at this point.
        queue->Release(OutputMessage{});
        FAIL() << "release without data accepted";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_STREQ(e.what(), "invalid free");
    }
}

TEST(ProcessDataQueueTest, FullQueueDropsBeforeAnythingIsAllocated)
{
    auto queue = std::make_unique<OutputMessageQueue>();
    std::vector<char> large(5000, 'z');
    // One-byte messages use up the places in the queue while hardly touching the pool.
    for (uint32_t i = 0; i < Sizes::kMessageOutput; ++i)
        ASSERT_NE(queue->Push(0, "a", 1), OutputMessageQueue::PushResult::kQueueFull);
    // The result names the full queue, not a drop for lack of room: the places are checked before
    // the 5000 bytes are looked at.
    EXPECT_EQ(queue->Push(0, large.data(), large.size()), OutputMessageQueue::PushResult::kQueueFull);
    // A message without data of a non-zero size is unusable.
    auto other = std::make_unique<OutputMessageQueue>();
    // A fresh queue has free places, so this refusal can come from the missing data alone.
    EXPECT_EQ(other->Push(0, nullptr, 10), OutputMessageQueue::PushResult::kDropped);
    OutputMessage message;
    // Pop and Release have to alternate, since a second pop before the release throws.
    while (queue->Pop(message))
        queue->Release(message);
}

TEST(ProcessDataQueueTest, FeedbackStreamHoldsTwoHundredMillisecondsOfValuesOnceADisplayReadsIt)
{
    FeedbackStream stream;
    EXPECT_EQ(stream.GetQueue(), nullptr);
    stream.SetSampleRate(0.f); // same rate as at creation: still no queue
    // Asking for the waiting count is what marks the stream as read by a display. At rate 0 there
    // is still no ring to create, but the mark stays and takes effect when the rate arrives.
    EXPECT_EQ(stream.GetWaiting(), 0u);
    EXPECT_EQ(stream.GetQueue(), nullptr);
    FeedbackStream unread;
    unread.SetSampleRate(48000.f);
    // No display has read it: no ring, and what the audio thread writes is dropped.
    EXPECT_EQ(unread.GetQueue(), nullptr);
    // The capacity follows from the rate even without a ring: 48000 * 0.2 = 9600.
    EXPECT_EQ(unread.GetCapacity(), 9600u);
    const std::vector<float> before(64, 1.0f);
    EXPECT_EQ(unread.Write(before.data(), before.size()), 0u);
    // This call finds nothing, because the earlier write was dropped and not kept for later, but
    // it creates the ring that the next write fills.
    EXPECT_EQ(unread.GetWaiting(), 0u);
    ASSERT_NE(unread.GetQueue(), nullptr);
    EXPECT_EQ(unread.Write(before.data(), before.size()), 64u);

    stream.SetSampleRate(48000.f);
    // Read once above, at rate 0: its ring comes with the rate.
    ASSERT_NE(stream.GetQueue(), nullptr);
    EXPECT_EQ(stream.GetWaiting(), 0u);
    EXPECT_EQ(stream.GetCapacity(), 9600u);
    const FeedbackStream::Queue* queue = stream.GetQueue();
    stream.SetSampleRate(48000.f);
    // Setting an unchanged rate keeps the ring, so a running display does not lose what is
    // waiting.
    EXPECT_EQ(stream.GetQueue(), queue);

    std::vector<float> values(10000, 0.25f);
    // Write takes what fits and returns that number; the last 400 of the 10000 values are refused.
    EXPECT_EQ(stream.Write(values.data(), values.size()), 9600u);
    std::vector<float> read(100);
    EXPECT_EQ(stream.Read(read.data(), read.size()), 100u);
    EXPECT_EQ(read[99], 0.25f);
    stream.SetSampleRate(44100.f);
    EXPECT_EQ(stream.GetCapacity(), 8820u);
    EXPECT_NE(stream.GetQueue(), nullptr) << "a stream already read gets its new ring at once";
    // The new ring of 44100 * 0.2 = 8820 values starts empty: the 9500 still unread at the old
    // rate are gone.
    EXPECT_EQ(stream.Read(read.data(), read.size()), 0u);
}

// A display reads while the audio thread writes: every value arrives once, in order, none torn.
TEST(FeedbackStreamTsan, AReaderSeesEveryValueInOrderWhileTheAudioThreadWrites)
{
    FeedbackStream stream;
    stream.SetSampleRate(8000.f); // 1,600 values: the writer often finds it full
    // Every whole number up to this total has an exact float, so a value can serve as its own
    // position and be compared without tolerance.
    constexpr int kTotal = 200000;
    std::thread audio([&stream] {
        float block[64];
        int next = 0;
        while (next < kTotal)
        {
            const int count = std::min(64, kTotal - next);
            for (int i = 0; i < count; ++i)
                block[i] = static_cast<float>(next + i);
            // Write may take a part of the block or nothing, so the position advances by what was
            // accepted and the rest is built again in the next round. This also covers the time
            // before the first read, when there is no ring and writes return 0.
            next += static_cast<int>(stream.Write(block, static_cast<size_t>(count)));
            if (next % 4096 < 64)
                std::this_thread::yield();
        }
    });
    std::vector<float> read(700);
    int expected = 0;
    bool inOrder = true;
    while (expected < kTotal && inOrder)
    {
        // The first call here creates the ring while the writer is already running, so that step
        // is part of what the two threads race over.
        const size_t waiting = stream.GetWaiting();
        // Asks for one value more than was reported, so a read has to stop at what is really
        // there. The minimum keeps it within the 700 places of the buffer.
        const size_t got = stream.Read(read.data(), std::min(waiting + 1, read.size()));
        for (size_t i = 0; i < got && inOrder; ++i)
            inOrder = read[i] == static_cast<float>(expected++);
        if (got == 0)
            std::this_thread::yield();
    }
    audio.join();
    // The counter has already moved past the value that failed, hence the subtraction.
    EXPECT_TRUE(inOrder) << "value " << expected - 1 << " out of order";
    EXPECT_EQ(expected, kTotal);
    EXPECT_EQ(stream.GetWaiting(), 0u);
}

TEST(ProcessDataQueueTest, ResizingFeedbackStreamsKeepsTheAddressesOfThoseThatStay)
{
    ProcessDataManager manager;
    manager.ResizeFeedbackStreams(1, 3, 48000.f);
    ASSERT_EQ(manager.GetFeedbackStreamCount(1), 3u);
    FeedbackStream* first = manager.GetFeedbackStream(1, 0);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(manager.GetFeedbackStream(1, i)->GetCapacity(), 9600u);

    manager.ResizeFeedbackStreams(1, 1, 48000.f);
    EXPECT_EQ(manager.GetFeedbackStreamCount(1), 1u);
    // An index past the new count gives null, so a caller can tell a removed stream from an
    // existing one.
    EXPECT_EQ(manager.GetFeedbackStream(1, 1), nullptr);

    // Growing again: the display widgets still hold the first entry's address.
    for (uint32_t count = 2; count < 40; ++count)
    {
        manager.ResizeFeedbackStreams(1, count, 44100.f);
        // Growing one at a time gives the container many chances to move its entries; the streams
        // themselves have to stay where they are.
        ASSERT_EQ(manager.GetFeedbackStream(1, 0), first);
    }
    // The streams that stay also take the new rate, not just the added ones.
    EXPECT_EQ(first->GetCapacity(), 8820u);
    EXPECT_EQ(manager.GetFeedbackStream(1, 38)->GetCapacity(), 8820u);
    EXPECT_EQ(manager.GetFeedbackStreamCount(4), 0u);
    // Nothing is checked afterwards: the point is that the call returns without touching memory
    // that does not belong to a set.
    manager.ResizeFeedbackStreams(4, 2, 48000.f); // no such queue set: ignored
}

TEST(ProcessDataQueueTest, SecondSetUpIsReportedAndRebinds)
{
    EngineLog log;
    FakeController first;
    ProcessDataManager manager;
    EXPECT_FALSE(manager.IsSetUp());
    manager.SetUp(&first);
    EXPECT_FALSE(log.Contains("should not happen"));
    // Made after the first set-up: a fake controller starts the process's descriptor array afresh.
    FakeController second;
    manager.SetUp(&second);
    EXPECT_TRUE(log.Contains("second call to this function processDataManager::SetUp should not happen"));
    // The line names its source file and, after the colon, a position in it; the number is left
    // out here because it moves with every edit. The function's full name is checked next.
    EXPECT_TRUE(log.Contains("ProcessDataManager.cpp:"));
    EXPECT_TRUE(log.Contains("[ Velquin::WrapperLib::ProcessDataManager::SetUp ]"));
    // The second call is reported but still carried out, so later calls use the new controller.
    EXPECT_EQ(manager.GetController(), &second);
    EXPECT_TRUE(manager.IsSetUp());
}

TEST(ProcessDataQueueTest, SlotValuesComeFromTheController)
{
    FakeController controller;
    const uint32_t cutoff = controller.AddParam(0, "Cutoff");
    // The manager finds this parameter by its name while reading slot 0. No parameter with a
    // matching name for notes is added, so that id stays at -1 below.
    const uint32_t soundsOff = controller.AddParam(0, "VST3_CtrlAllSoundsOff");
    // The last argument puts the parameter among those whose value is kept as raw bytes, so its
    // float is set through SetRawFloat and not in mFloats.
    const uint32_t gain = controller.AddParam(0, "Gain", true);
    const uint32_t blob = controller.AddParam(0, "Blob", true);
    const uint32_t slot1 = controller.AddParam(1, "Drive");
    controller.mFloats[cutoff] = 0.3f;
    controller.SetRawFloat(gain, 0.7f);
    controller.SetRaw(blob, "12345678", 8);
    controller.mFloats[slot1] = 0.9f;

    ProcessDataManager manager;
    manager.SetUp(&controller);
    manager.SetUpSlotValues(0);
    EXPECT_FLOAT_EQ(manager.GetSnapshotValue(cutoff), 0.3f);
    EXPECT_FLOAT_EQ(manager.GetSnapshotValue(gain), 0.7f);
    EXPECT_EQ(manager.GetAllSoundsOffId(), static_cast<int32_t>(soundsOff));
    EXPECT_EQ(manager.GetAllNotesOffId(), -1);

    // Data that is not 4 bytes keeps the previous value.
    manager.SetSnapshotValue(blob, 0.125f);
    manager.SetUpSlotValues(0);
    EXPECT_FLOAT_EQ(manager.GetSnapshotValue(blob), 0.125f);

    // A slot without an instrument, or beyond the slots, changes nothing.
    manager.SetUpSlotValues(2);
    manager.SetUpSlotValues(7);
    EXPECT_EQ(manager.GetSnapshotValue(Velquin::MakeGlobalParamId(2, 0)), 0.f);
    // Values are read slot by slot, so slot 1 needs a call of its own before its value appears.
    manager.SetUpSlotValues(1);
    EXPECT_FLOAT_EQ(manager.GetSnapshotValue(slot1), 0.9f);
    // Slot 1 has a single parameter, so the entry at index 5 was never filled and reads 0.
    EXPECT_EQ(manager.GetSnapshotValue(Velquin::MakeGlobalParamId(1, 5)), 0.f);
}

TEST(ProcessDataQueueTest, ClearingASetFreesWhatItHolds)
{
    ProcessDataManager manager;
    QueueSet& set = manager.GetQueueSet(2);
    for (int i = 0; i < 3; ++i)
    {
        ProcessorParamData message;
        message.mSize = 64;
        // Pushing copies the pointer and not the block, so the release queue needs a block of its
        // own: one block in both queues would be freed twice. Three rounds leave six blocks for
        // ClearSlotQueues to free.
        message.mData = std::malloc(64);
        set.mMessageInputQueue.push(message);
        message.mData = std::malloc(64);
        set.mMessageReleaseQueue.push(message);
    }
    std::vector<char> large(4000, 'q');
    // Output messages live in the queue's byte pool, not in blocks of the caller, so clearing has
    // to pop and release them instead.
    set.mMessageOutputQueue.Push(1, large.data(), large.size());
    set.mMessageOutputQueue.Push(2, "abc", 3);
    set.mMidiInputQueue.push(Midi(0x90, 1, 2, 0));
    manager.ClearSlotQueues(2);
    manager.ClearSlotQueues(9); // no such set
    OutputMessage output;
    // A pop after clearing returns false and does not throw, so no message was left popped but
    // unreleased.
    EXPECT_FALSE(set.mMessageOutputQueue.Pop(output));
    ProcessorParamData data;
    EXPECT_FALSE(set.mMessageInputQueue.pop(data));
    EXPECT_FALSE(set.mMessageReleaseQueue.pop(data));
    ProcessorMidiEvent event;
    EXPECT_FALSE(set.mMidiInputQueue.pop(event));
    // Leaks would show under the sanitizer at exit.
}

// The refusal is counted, and the drain tick writes the count out once.
TEST(ProcessDataQueueTest, FullParameterOutputQueueRefusesAndCounts)
{
    EngineLog log;
    ProcessDataManager manager;
    // The last argument picks the queue set, and every push up to the capacity has to succeed.
    for (uint32_t i = 0; i < Sizes::kParamOutput; ++i)
        ASSERT_TRUE(manager.AddParameterPacketOnOutputQueue({i, 0, 0.5f}, 1));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(manager.AddParameterPacketOnOutputQueue({1, 0, 0.5f}, 1));
    // The refusals happen on the path used by the audio thread, so they raise a counter and write
    // no text; the log line appears when Report is called.
    EXPECT_FALSE(log.Contains("No more space available in the parameter output queue"));
    EXPECT_EQ(manager.GetDrops().Total(AudioThreadDrops::kParamOutputQueueFull), 3u);
    // The result is 1 although three packets were refused: it does not count the drops. The second
    // call finds nothing new and returns 0, so the same refusals are not written out twice.
    EXPECT_EQ(manager.GetDrops().Report(), 1);
    EXPECT_TRUE(log.Contains("No more space available in the parameter output queue: 3 on the audio thread since the last report"));
    EXPECT_EQ(manager.GetDrops().Report(), 0);
    // There is no set 4, so this refusal has nothing to do with a full queue.
    EXPECT_FALSE(manager.AddParameterPacketOnOutputQueue({1, 0, 0.5f}, 4));
}

TEST(ProcessDataQueueTest, MessageManagerLivesAsLongAsTheManagersThatCreatedIt)
{
    // Asserted rather than expected: if a message manager existed already, the managers below
    // would not be the ones creating it and the later checks would mean nothing.
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    {
        ProcessDataManager first;
        EXPECT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
        {
            // Ends before the outer manager does, and must leave the shared message manager alone
            // while the outer one needs it.
            ProcessDataManager second;
        }
        EXPECT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    }
    EXPECT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);

    // A message manager someone else owns stays.
    juce::MessageManager::getInstance();
    {
        ProcessDataManager manager;
    }
    EXPECT_NE(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    // Objects registered for deletion at shutdown go first, while the message manager they may
    // depend on still exists. Deleting it afterwards leaves the process without one, as the check
    // at the top of this test requires.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
}

} // namespace
