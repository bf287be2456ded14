#pragma once
// Hands an immutable snapshot from writers to real-time readers without locks on the reading side.
//
// Readers (any thread, including the audio thread) take a ReadGuard: one counter increment, one pointer
// load and one decrement; they never block, allocate or free. Writers (never the audio thread) publish a
// new snapshot by swapping the pointer, and free the snapshots they replaced once they see no reader inside
// a read section; a replaced snapshot that may still be read stays retired until a later publish or
// Reclaim finds the readers gone. Writers serialise among themselves on a mutex.
//
// Thread: ReadGuard any; Publish, Reclaim and the destructor never on a real-time thread, and never while
// the same thread holds a ReadGuard (a writer may wait for every read section to end). The destructor
// requires that no reader is inside a read section.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Velquin {

template <typename T>
class SnapshotPublisher
{
public:
    explicit SnapshotPublisher(std::unique_ptr<const T> initial) : mCurrent(initial.release()) {}
    SnapshotPublisher() : SnapshotPublisher(std::make_unique<const T>()) {}
    ~SnapshotPublisher() { delete mCurrent.load(std::memory_order_acquire); }
    SnapshotPublisher(const SnapshotPublisher&) = delete;
    SnapshotPublisher& operator=(const SnapshotPublisher&) = delete;

    // Keeps the snapshot it saw alive for its own lifetime. Short-lived: a writer that retires many
    // snapshots waits for all read sections to end.
    class ReadGuard
    {
    public:
        explicit ReadGuard(const SnapshotPublisher& publisher) : mReaders(publisher.mReaders)
        {
            // The increment is ordered before the pointer load (both sequentially consistent), so a writer
            // that later reads a zero count knows this reader has either finished or seen a newer pointer.
            mReaders.fetch_add(1, std::memory_order_seq_cst);
            mSnapshot = publisher.mCurrent.load(std::memory_order_seq_cst);
        }
        ~ReadGuard() { mReaders.fetch_sub(1, std::memory_order_release); }
        ReadGuard(const ReadGuard&) = delete;
        ReadGuard& operator=(const ReadGuard&) = delete;

        const T& operator*() const { return *mSnapshot; }
        const T* operator->() const { return mSnapshot; }
        const T* Get() const { return mSnapshot; }

    private:
        std::atomic<std::uint32_t>& mReaders;
        const T* mSnapshot = nullptr;
    };

    void Publish(std::unique_ptr<const T> next)
    {
        std::lock_guard<std::mutex> lock(mWriterMutex);
        const T* previous = mCurrent.exchange(next.release(), std::memory_order_seq_cst);
        mRetired.emplace_back(previous);
        ReclaimLocked(mRetired.size() > kMaxRetired);
    }

    // Frees what no reader can hold any more; with wait, spins (yielding) until that is everything.
    void Reclaim(bool wait = false)
    {
        std::lock_guard<std::mutex> lock(mWriterMutex);
        ReclaimLocked(wait);
    }

    std::size_t GetRetiredCount() const
    {
        std::lock_guard<std::mutex> lock(mWriterMutex);
        return mRetired.size();
    }

private:
    static constexpr std::size_t kMaxRetired = 16;

    void ReclaimLocked(bool wait)
    {
        if (mRetired.empty())
            return;
        while (mReaders.load(std::memory_order_seq_cst) != 0)
        {
            if (!wait)
                return;
            std::this_thread::yield();
        }
        mRetired.clear();
    }

    std::atomic<const T*> mCurrent;
    mutable std::atomic<std::uint32_t> mReaders{0};
    mutable std::mutex mWriterMutex;
    std::vector<std::unique_ptr<const T>> mRetired; // replaced snapshots, owned by the writers
};

} // namespace Velquin
