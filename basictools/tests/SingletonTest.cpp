/*
 * Checks that a singleton is constructed once under concurrent first use, can be created again
 * after it is gone, and stays absent when its constructor throws, and that CException puts file
 * and line into its text. The small services count their constructions and deletions in globals,
 * which the tests read back. The plain services live until Destroy(), the counted one until its
 * last reference goes.
 */
#include "basictools/CException.h"
#include "basictools/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> gPlainConstructed{0};
struct PlainService : CSingleton<PlainService>
{
    PlainService()
    {
        ++gPlainConstructed;
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // widen the creation race
    }
};

// These totals run on across the tests and are not reset, so each test notes them at its start and
// checks the difference.
std::atomic<int> gCounted{0};
std::atomic<int> gCountedDeleted{0};
struct CountedService : CRefCountedSingleton<CountedService>
{
    CountedService() { ++gCounted; }
    ~CountedService() override { ++gCountedDeleted; }
};

// The first construction sees 1, lowers it to 0 and throws; the second sees 0 and succeeds.
int gThrowsLeft = 1;
struct FlakyService : CSingleton<FlakyService>
{
    FlakyService()
    {
        if (gThrowsLeft-- > 0)
            throw std::runtime_error("not yet");
    }
};

} // namespace

TEST(CException, TextCarriesFileAndLine)
{
    EXPECT_STREQ(Velquin::CException("m", "f", 3).what(), "m(f:3)");
    EXPECT_STREQ(Velquin::CException("trailing ", "a/b.cpp", 12).what(), "trailing (a/b.cpp:12)");
    try
    {
        VTHROW("boom");
    }
    catch (const std::exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("boom(" __FILE__ ":"), std::string::npos);
    }
}

TEST(Singleton, ConcurrentFirstUseConstructsOnce)
{
    std::vector<std::thread> threads;
    std::vector<PlainService*> seen(8, nullptr);
    // Each thread writes only its own element of a vector sized beforehand, so no lock is needed;
    // the joins come before the reads.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &seen] { seen[i] = &PlainService::Instance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(gPlainConstructed.load(), 1);
    for (auto* p : seen)
        EXPECT_EQ(p, seen[0]);
    PlainService::Destroy();
    EXPECT_FALSE(PlainService::Exists());
    PlainService::Instance();
    EXPECT_EQ(gPlainConstructed.load(), 2);
    PlainService::Destroy();
}

TEST(Singleton, ThrowingConstructorLeavesSlotEmpty)
{
    EXPECT_THROW(FlakyService::Instance(), std::runtime_error);
    EXPECT_FALSE(FlakyService::Exists());
    EXPECT_NO_THROW(FlakyService::Instance());
    FlakyService::Destroy();
}

TEST(RefCountedSingleton, LastReferenceDeletesAndNextCreatesAgain)
{
    const int created = gCounted, deleted = gCountedDeleted;
    {
        CountedService::Ref a;
        CountedService::Ref b;
        EXPECT_EQ(gCounted, created + 1);
        EXPECT_EQ(&*a, &*b);
    }
    EXPECT_EQ(gCountedDeleted, deleted + 1);
    {
        CountedService::Ref c;
        EXPECT_EQ(gCounted, created + 2);
    }
    EXPECT_EQ(gCountedDeleted, deleted + 2);
}

TEST(RefCountedSingleton, DeferredRefTakesReferenceOnFirstUseOnly)
{
    const int created = gCounted, deleted = gCountedDeleted;
    {
        CountedService::DeferredRef unused;
    }
    EXPECT_EQ(gCounted, created);
    EXPECT_EQ(gCountedDeleted, deleted);
    {
        CountedService::DeferredRef deferred;
        deferred.Get();
        // The second Get() reuses the reference taken by the first, so the count stays at 1.
        deferred.Get();
        EXPECT_EQ(CountedService::RefCount(), 1);
    }
    EXPECT_EQ(gCountedDeleted, deleted + 1);
}

TEST(RefCountedSingleton, ConcurrentRefsNeverDoubleDelete)
{
    const int created = gCounted, deleted = gCountedDeleted;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] {
            for (int n = 0; n < 200; ++n)
            {
                CountedService::Ref r;
                (void)&*r;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(CountedService::RefCount(), 0);
    // How often the service is built depends on how the 1600 references overlap, so only the
    // balance of constructions and deletions is fixed.
    EXPECT_EQ(gCounted - created, gCountedDeleted - deleted);
    EXPECT_FALSE(CountedService::Exists());
}
