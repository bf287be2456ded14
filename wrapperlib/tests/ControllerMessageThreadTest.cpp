// The module's own JUCE message thread: started by the first holder, stopped by the last, and the
// message-manager lock that lets a host thread act as the message thread.
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include "LogCapture.h"

#include "wrapperlib/tests/WaitableEventHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Velquin::WrapperLib;
using Velquin::Testing::gGrantWindow;

namespace {

// Runs a function on the message thread and waits for it.
template <typename Function>
bool RunOnMessageThread(Function function)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync([&] {
        function();
        done.signal();
    });
    return done.wait(5000);
}

} // namespace

TEST(ControllerMessageThread, FirstHolderStartsItLastStopsItAndGivesTheRoleBack)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const std::thread::id testThread = std::this_thread::get_id();
    {
        PluginMessageThread::Ref first;
        EXPECT_TRUE(PluginMessageThread::IsRunning());
        {
            PluginMessageThread::Ref second;
            EXPECT_EQ(PluginMessageThread::GetRefCount(), 2);
        }
        EXPECT_TRUE(PluginMessageThread::IsRunning()) << "the first holder still holds it";
        EXPECT_FALSE(PluginMessageThread::IsCallerOnMessageThread());

        std::thread::id ranOn;
        bool onMessageThread = false;
        ASSERT_TRUE(RunOnMessageThread([&] {
            ranOn = std::this_thread::get_id();
            onMessageThread = PluginMessageThread::IsCallerOnMessageThread();
        }));
        EXPECT_NE(ranOn, testThread);
        EXPECT_TRUE(onMessageThread);
    }
    EXPECT_FALSE(PluginMessageThread::IsRunning());
    EXPECT_EQ(PluginMessageThread::GetRefCount(), 0);
    EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
}

TEST(ControllerMessageThread, AccessScopeMakesTheCallerTheMessageThreadWhileTheLoopWaits)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PluginMessageThread::Ref ref;
    std::atomic<bool> ranMeanwhile{false};
    {
        ScopedMessageThreadAccess access;
        EXPECT_TRUE(PluginMessageThread::IsCallerOnMessageThread());
        juce::MessageManager::callAsync([&] { ranMeanwhile = true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(ranMeanwhile) << "the loop waits while the lock is held";
    }
    EXPECT_FALSE(PluginMessageThread::IsCallerOnMessageThread());
    EXPECT_TRUE(RunOnMessageThread([] {}));
    EXPECT_TRUE(ranMeanwhile);
}

// Threads taking the access over and over while the loop runs messages of its own: each scope has the
// loop to itself, and no lock is touched after its holder is done (the sanitizers watch the grant).
TEST(ControllerMessageThread, ManyThreadsTakingTheAccessOverAndOverTsan)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PluginMessageThread::Ref ref;
    constexpr int kThreads = 6;
    constexpr int kRounds = 1000;
    int shared = 0; // written only on the message thread or under the access
    std::atomic<int> posted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
            {
                {
                    ScopedMessageThreadAccess access;
                    ++shared;
                }
                if (i % 8 == 0 && juce::MessageManager::callAsync([&shared] { ++shared; }))
                    ++posted;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(RunOnMessageThread([] {}));
    EXPECT_EQ(shared, kThreads * kRounds + posted.load());
}

// A holder done while the message thread is still inside the grant: the lock it held is not freed under
// the grant's signal (AddressSanitizer watches the write).
TEST(ControllerMessageThread, AHolderDoneBeforeTheGrantReturnsLeavesTheLockToTheMessageThread)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PluginMessageThread::Ref ref;
    ASSERT_TRUE(RunOnMessageThread([] {}));
    gGrantWindow.mEvent = nullptr;
    gGrantWindow.mSignalling = false;
    gGrantWindow.mLetGo = false;
    gGrantWindow.mWaiter = std::this_thread::get_id();
    // The grant comes only once this thread waits for it.
    juce::MessageManager::callAsync([] {
        for (int i = 0; i < 10000 && gGrantWindow.mEvent.load() == nullptr; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    {
        ScopedMessageThreadAccess access;
        EXPECT_TRUE(PluginMessageThread::IsCallerOnMessageThread());
    }
    gGrantWindow.mWaiter = std::thread::id();
    EXPECT_TRUE(gGrantWindow.mSignalling.load()) << "the grant took another road";
    gGrantWindow.mLetGo = true;
    EXPECT_TRUE(RunOnMessageThread([] {}));
}

TEST(ControllerMessageThread, AnExceptionInAMessageIsLoggedAndTheLoopGoesOn)
{
    Velquin::Testing::LogCapture log("internal error\n");
    juce::ScopedJuceInitialiser_GUI juce;
    PluginMessageThread::Ref ref;
    juce::MessageManager::callAsync([] { throw std::runtime_error("broken handler"); });
    EXPECT_TRUE(RunOnMessageThread([] {}));
    EXPECT_TRUE(PluginMessageThread::IsRunning());
    EXPECT_TRUE(log.Contains("broken handler"));
}

TEST(ControllerMessageThread, WithoutMessageManagerTheCallerActsAlone)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_TRUE(PluginMessageThread::IsCallerOnMessageThread());
    ScopedMessageThreadAccess access; // nothing to lock, and no wait
    EXPECT_TRUE(PluginMessageThread::IsCallerOnMessageThread());
}
