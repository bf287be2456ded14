#pragma once
// The queues between the controller side, the audio thread and the message thread: one queue set
// per slot, every queue a single-producer single-consumer lock-free queue of fixed capacity, plus
// the byte pool of the engine's output messages and the feedback streams that display widgets read.
// Thread: each queue has one producer thread and one consumer thread at a time (see each member).
#include "basictools/IFeedbackStream.h"
#include "platform/engine/ProcessorInterface.h"
#include "wrapperlib/src/VelquinProcessor/UninitStorage.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velquin {
namespace WrapperLib {

namespace ProcessDataSizes {
constexpr uint32_t kQueueSets = 4; // slots 0..2, and a fourth set only the keyboard path fills
constexpr uint32_t kEngineParams = 16384;
constexpr uint32_t kEngineMessages = 4096;
constexpr uint32_t kEngineMidiInput = 1024;
constexpr uint32_t kEngineMidiOutput = 256;
constexpr uint32_t kParamInput = 16384;
constexpr uint32_t kMessageInput = 4096;
constexpr uint32_t kDeferredParams = 1792;
constexpr uint32_t kMidiInput = 1024;
constexpr uint32_t kMessageOutput = 512;
constexpr uint32_t kParamOutput = 512;
constexpr uint32_t kMessageRelease = 4096;
} // namespace ProcessDataSizes

// The sample offset of an engine value read back between blocks (it has no place in a block): on the
// parameter output queue it marks a value in the engine's units, the engine's current one, that the drain
// forwards only when it differs from the parameter's and not while a preset loads.
constexpr int32_t kReadBackOffset = -1;

template <typename T, uint32_t N>
using FixedQueue = boost::lockfree::spsc_queue<T, boost::lockfree::capacity<N>>;

// The parameter output queue, with the number of values ever pushed and popped: a value's place in that
// order tells the drain whether it was read before a host value reached the engine.
// Thread: push on the audio thread; pop on the message thread.
class ParamOutputQueue
{
public:
    bool push(const Processor::ProcessorParamChange& change)
    {
        if (!mQueue.push(change))
            return false;
        mPushed.fetch_add(1, std::memory_order_release);
        return true;
    }
    bool pop(Processor::ProcessorParamChange& change)
    {
        if (!mQueue.pop(change))
            return false;
        mPopped.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    // Room for that many more values. Thread: audio.
    size_t WriteAvailable() const { return mQueue.write_available(); }
    // The place the next value pushed takes. Thread: audio.
    uint64_t NextPlace() const { return mPushed.load(std::memory_order_relaxed); }
    // The place of the value popped last. Thread: message.
    uint64_t LastPoppedPlace() const { return mPopped.load(std::memory_order_relaxed) - 1; }

private:
    FixedQueue<Processor::ProcessorParamChange, ProcessDataSizes::kParamOutput> mQueue;
    std::atomic<uint64_t> mPushed{0};
    std::atomic<uint64_t> mPopped{0};
};

// An engine output message on its way to the message thread.
struct OutputMessage
{
    int32_t mId = -1;        // global parameter id
    bool mFromPool = false;  // the data lies in the queue's byte pool, else in a malloc block (none today)
    uint64_t mSize = 0;
    void* mData = nullptr;
    bool mReadBack = false;  // read back between blocks, not output by the engine in one
};

// mMessageOutputQueue with its byte pool. Messages take pool space in queue order and give it back in
// the same order: the consumer releases each message before it pops the next. A message the pool has no
// room for is dropped: the audio thread never allocates.
// Thread: Push on the audio thread; Pop and Release on the message thread.
class OutputMessageQueue
{
public:
    static constexpr uint64_t kPoolBytes = 35841;
    static constexpr uint64_t kWrapAbove = 32768;   // a position above this wraps to the block's start
    static constexpr uint64_t kMaxPoolMessage = 3072; // always fits past kWrapAbove; longer ones when room

    enum class PushResult
    {
        kPool,      // copied into the pool
        kDropped,   // the pool had no room for it, or the data was unusable
        kQueueFull, // no cell left
    };

    OutputMessageQueue();
    OutputMessageQueue(const OutputMessageQueue&) = delete;
    OutputMessageQueue& operator=(const OutputMessageQueue&) = delete;

    PushResult Push(int32_t globalId, const void* data, uint64_t size, bool readBack = false);
    bool HasRoom() const { return mQueue.write_available() > 0; }
    size_t GetRoom() const { return mQueue.write_available(); }

    // Throws std::logic_error("forgot to free") when a pool message does not start where the previous
    // release left the free position (the previous message was not released).
    bool Pop(OutputMessage& message);
    // Throws std::logic_error("invalid free") for no data, ("double free") for a pool message that is
    // not the next one to release.
    void Release(const OutputMessage& message);

    uint64_t GetWritePosition() const { return mWrite; }
    uint64_t GetFreePosition() const { return mFree.load(std::memory_order_acquire); }
    const uint8_t* GetPool() const { return mPool.data(); }

private:
    FixedQueue<OutputMessage, ProcessDataSizes::kMessageOutput> mQueue;
    // Inside the object, so that it lies in the set's pages and only what messages reached is touched;
    // a message's bytes are copied in before the message is queued, so it is never zeroed.
    UninitArray<uint8_t, kPoolBytes> mPool;
    uint64_t mWrite = 0;             // audio thread only
    std::atomic<uint64_t> mFree{0};  // written by the message thread, read by the audio thread
};

// One engine feedback stream: 200 ms of values for the display widgets. The ring is made when a display first
// reads the stream (Read or GetWaiting): an instance whose editor never showed a display holds none, and the
// audio thread's values are dropped until then.
// Thread: SetSampleRate on the controller's or message thread while no block runs for the slot;
// Write on the audio thread (without the busy flag); Read and GetWaiting by the display widgets (message thread).
class FeedbackStream final : public IFeedbackStream
{
public:
    using Queue = boost::lockfree::spsc_queue<float>;

    FeedbackStream() = default;
    ~FeedbackStream();
    FeedbackStream(const FeedbackStream&) = delete;
    FeedbackStream& operator=(const FeedbackStream&) = delete;

    // A new queue of int(rate * 0.2) values once a display has read the stream; the same rate keeps the
    // queue (so 0 creates none).
    void SetSampleRate(float rate);
    float GetSampleRate() const override { return mSampleRate; }
    // Null until a display reads the stream.
    Queue* GetQueue() const { return mQueue.load(std::memory_order_acquire); }
    size_t GetCapacity() const { return mCapacity; }

    // Pushes as many of the values as there is room for; the number pushed. Inline: the tear-down calls it
    // for every stream of every block.
    size_t Write(const float* values, size_t count)
    {
        Queue* queue = mQueue.load(std::memory_order_acquire);
        return queue && values ? queue->push(values, count) : 0;
    }
    // Takes the busy flag, pops up to `count` values in one bulk pop, gives the flag back.
    size_t Read(float* values, size_t count) override;
    size_t GetWaiting() override;

private:
    void Acquire();
    void ReleaseFlag() { mBusy.store(0, std::memory_order_release); }
    // Makes the ring on a display's first read (busy flag held).
    Queue* Open();

    std::atomic<int32_t> mBusy{0};
    std::atomic<Queue*> mQueue{nullptr}; // owned
    bool mOpened = false;
    size_t mCapacity = 0;
    float mSampleRate = 0.f;
};

// Everything that travels for one slot. The manager places each set in pages of its own and never
// zeroes it: the arrays, the queues' cells and the byte pool are written before they are read, so
// what a slot never uses (most of the fixed capacities) stays untouched and costs no resident memory.
struct QueueSet
{
    // Plain storage the engine's process record points into; only the counts of the record say what
    // holds a value.
    UninitArray<Processor::ProcessorParamChange, ProcessDataSizes::kEngineParams> mEngineParams;
    UninitArray<Processor::ProcessorParamData, ProcessDataSizes::kEngineMessages> mEngineMessages;
    UninitArray<Processor::ProcessorMidiEvent, ProcessDataSizes::kEngineMidiInput> mEngineMidiInput;
    UninitArray<Processor::ProcessorMidiEvent, ProcessDataSizes::kEngineMidiOutput> mEngineMidiOutput;

    // Controller side -> audio thread.
    FixedQueue<Processor::ProcessorParamChange, ProcessDataSizes::kParamInput> mParamInputQueue;
    FixedQueue<Processor::ProcessorParamData, ProcessDataSizes::kMessageInput> mMessageInputQueue;
    // Audio thread (set-up of any slot) -> audio thread (set-up of this slot).
    FixedQueue<Processor::ProcessorParamChange, ProcessDataSizes::kDeferredParams> mDeferredParamQueue;
    // Controller side -> audio thread.
    FixedQueue<Processor::ProcessorMidiEvent, ProcessDataSizes::kMidiInput> mMidiInputQueue;
    // Audio thread -> message thread.
    OutputMessageQueue mMessageOutputQueue;
    // Global ids; the engines' output values and, with kReadBackOffset, the values read back from them.
    ParamOutputQueue mParamOutputQueue;
    FixedQueue<Processor::ProcessorParamData, ProcessDataSizes::kMessageRelease> mMessageReleaseQueue;

    // One entry per engine feedback stream. Entries are held by pointer so that the address handed to
    // the display widgets stays valid while other entries are added or removed.
    std::vector<std::unique_ptr<FeedbackStream>> mFeedbackStreams;
};

} // namespace WrapperLib
} // namespace Velquin
