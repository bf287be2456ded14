// The module's own JUCE message thread: started by the first holder, stopped by the last, and the
// message-manager lock that lets a host thread act as the message thread.
#include "wrapperlib/src/VST3/PluginMessageThread.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace Velquin::WrapperLib;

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
