/*
 * Checks that SnapshotPublisher keeps replaced snapshots while a ReadGuard may still point at them
 * and frees them afterwards. One test steps through this in a single thread; the other lets two
 * readers race a writer and looks for snapshots that are inconsistent or go backwards. Numbers
 * repeats one value 64 times, so that Whole() can spot a mixture.
 */
#include "basictools/SnapshotPublisher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Velquin::SnapshotPublisher;

namespace {

// A snapshot whose parts must always agree; a torn or freed one would not.
struct Numbers
{
    Numbers() = default;
    explicit Numbers(int v) : value(v), values(64, v) {}
    int value = 0;
    std::vector<int> values = std::vector<int>(64, 0);
};

bool Whole(const Numbers& n)
{
    for (int v : n.values)
        if (v != n.value)
            return false;
    return true;
}

} // namespace

TEST(SnapshotPublisher, ReplacedSnapshotsLiveWhileAReaderMayHoldThem)
{
    SnapshotPublisher<Numbers> publisher;
    {
        const SnapshotPublisher<Numbers>::ReadGuard reader(publisher);
        EXPECT_EQ(reader->value, 0);
        publisher.Publish(std::make_unique<const Numbers>(1));
        publisher.Publish(std::make_unique<const Numbers>(2));
        // Publishing 1 retires the initial snapshot 0, and publishing 2 retires 1. Both stay while
        // a guard exists, although no reader ever held 1.
        EXPECT_EQ(publisher.GetRetiredCount(), 2u);
        // The reader keeps what it saw; a new reader sees the latest.
        EXPECT_TRUE(Whole(*reader));
        EXPECT_EQ(reader->value, 0);
        const SnapshotPublisher<Numbers>::ReadGuard second(publisher);
        EXPECT_EQ(second->value, 2);
        publisher.Reclaim();
        EXPECT_EQ(publisher.GetRetiredCount(), 2u);
    }
    publisher.Reclaim();
    EXPECT_EQ(publisher.GetRetiredCount(), 0u);
    publisher.Publish(std::make_unique<const Numbers>(3));
    EXPECT_EQ(publisher.GetRetiredCount(), 0u); // no reader inside: freed at once
}

TEST(SnapshotPublisherTsan, ReadersAlwaysSeeAWholeSnapshot)
{
    SnapshotPublisher<Numbers> publisher;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<long> reads{0};
    auto read = [&] {
        int last = 0;
        while (!done.load(std::memory_order_acquire))
        {
            const SnapshotPublisher<Numbers>::ReadGuard snapshot(publisher);
            // The writer publishes rising values, so a smaller value than the last one seen by
            // this thread would mean a step back to an older snapshot.
            if (!Whole(*snapshot) || snapshot->value < last)
                torn.fetch_add(1);
            last = snapshot->value;
            reads.fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::thread reader1(read);
    std::thread reader2(read);
    std::thread writer([&] {
        for (int i = 1; i <= 3000; ++i)
            publisher.Publish(std::make_unique<const Numbers>(i));
        // Set after the last Publish(); the readers loop until they see it, so their joins depend
        // on the writer finishing.
        done.store(true, std::memory_order_release);
    });
    writer.join();
    reader1.join();
    reader2.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
    // The guards ended with the reader threads, so nothing retired has to be kept.
    publisher.Reclaim(true);
    EXPECT_EQ(publisher.GetRetiredCount(), 0u);
}
