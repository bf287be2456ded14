#include "wrapperlib/src/VelquinProcessor/ProcessDataQueues.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace Velquin {
namespace WrapperLib {

OutputMessageQueue::OutputMessageQueue() {}

OutputMessageQueue::PushResult OutputMessageQueue::Push(int32_t globalId, const void* data, uint64_t size,
                                                        bool readBack)
{
    if (!HasRoom())
        return PushResult::kQueueFull;
    if (!data && size > 0)
        return PushResult::kDropped;

    OutputMessage message;
    message.mId = globalId;
    message.mSize = size;
    message.mReadBack = readBack;
    const uint64_t w = mWrite;
    const uint64_t f = mFree.load(std::memory_order_acquire);
    const uint64_t end = w + size;
    if (w < f)
    {
        if (w <= kWrapAbove && end < f)
        {
            message.mData = mPool.data() + w;
            mWrite = end;
        }
    }
    else if (w <= kWrapAbove)
    {
        // A message longer than the tail past kWrapAbove fits only where the pool still has room for it.
        if (end <= kPoolBytes)
        {
            message.mData = mPool.data() + w;
            mWrite = end;
        }
    }
    else if (size < f)
    {
        message.mData = mPool.data();
        mWrite = size;
    }
    // No room: the message is dropped, never copied into a block of the heap on this thread.
    if (!message.mData)
        return PushResult::kDropped;
    message.mFromPool = true;
    if (size)
        std::memcpy(message.mData, data, size);
    if (!mQueue.push(message))
        return PushResult::kQueueFull; // only this thread pushes and a cell was free: cannot happen
    return PushResult::kPool;
}

bool OutputMessageQueue::Pop(OutputMessage& message)
{
    if (!mQueue.pop(message))
        return false;
    if (message.mFromPool)
    {
        const uint64_t f = mFree.load(std::memory_order_acquire);
        const uint64_t expected = f <= kWrapAbove ? f : 0;
        if (message.mData != mPool.data() + expected)
            throw std::logic_error("forgot to free");
    }
    return true;
}

void OutputMessageQueue::Release(const OutputMessage& message)
{
    if (!message.mData)
        throw std::logic_error("invalid free");
    if (!message.mFromPool)
    {
        std::free(message.mData);
        return;
    }
    const uint64_t f = mFree.load(std::memory_order_acquire);
    const uint64_t start = f <= kWrapAbove ? f : 0;
    if (message.mData != mPool.data() + start)
        throw std::logic_error("double free");
    mFree.exchange(start + message.mSize, std::memory_order_acq_rel);
}

FeedbackStream::~FeedbackStream()
{
    delete mQueue.load(std::memory_order_acquire);
}

void FeedbackStream::SetSampleRate(float rate)
{
    if (rate == mSampleRate)
        return;
    mSampleRate = rate;
    Acquire();
    const double wanted = std::isfinite(rate) && rate > 0.f ? std::floor(static_cast<double>(rate) * 0.2) : 0.0;
    mCapacity = static_cast<size_t>(wanted);
    Queue* fresh = mOpened && mCapacity > 0 ? new Queue(mCapacity) : nullptr;
    // The old queue goes while no reader holds it and no block runs.
    delete mQueue.exchange(fresh, std::memory_order_acq_rel);
    ReleaseFlag();
}

FeedbackStream::Queue* FeedbackStream::Open()
{
    mOpened = true;
    Queue* queue = mQueue.load(std::memory_order_acquire);
    if (!queue && mCapacity > 0)
    {
        queue = new Queue(mCapacity);
        mQueue.store(queue, std::memory_order_release);
    }
    return queue;
}

size_t FeedbackStream::Read(float* values, size_t count)
{
    Acquire();
    Queue* queue = Open();
    const size_t taken = queue && values ? queue->pop(values, count) : 0;
    ReleaseFlag();
    return taken;
}

size_t FeedbackStream::GetWaiting()
{
    Acquire();
    Queue* queue = Open();
    const size_t waiting = queue ? queue->read_available() : 0;
    ReleaseFlag();
    return waiting;
}

void FeedbackStream::Acquire()
{
    while (mBusy.exchange(1, std::memory_order_acquire) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace WrapperLib
} // namespace Velquin
