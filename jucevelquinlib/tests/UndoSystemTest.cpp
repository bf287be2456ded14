// The undo system: grouping of changes into transactions by time, gestures and names; undo, redo and
// go-to with the preset-load shortcut; walks that resume on the message thread.
#include "UndoTestSupport.h"

#include "jucevelquinlib/src/Preset/UndoSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velquin::JuceVelquinLib;
using VelquinTest::CallLog;
using VelquinTest::FakeClock;
using VelquinTest::RecordingChange;

namespace {

using Names = std::vector<std::string>;

class UndoSystemTest : public ::testing::Test
{
protected:
    // A change named after a target, at the given time after the previous one.
    void Add(const std::string& name, std::int64_t afterMs = 500, int target = -1, float before = 0.0f,
             float after = 1.0f, bool presetLoad = false)
    {
        mClock.AdvanceMs(afterMs);
        mUndo.AddChange(std::make_unique<RecordingChange>(mLog, name, target, before, after, presetLoad));
    }
    void AddPresetLoad(const std::string& name) { Add(name, 500, -1, 0.0f, 1.0f, true); }
    std::vector<std::string> TransactionNames()
    {
        std::vector<std::string> names;
        for (std::uint32_t i = 1; i <= mUndo.GetNbTransactions(); ++i)
            names.push_back(mUndo.GetTransactionName(i));
        return names;
    }
    void Wait(std::int64_t ms) { mClock.AdvanceMs(ms); }

    FakeClock mClock;
    CallLog mLog;
    UndoSystem mUndo{mClock.Get()};
};

TEST_F(UndoSystemTest, ChangesCloserThanTheMergeWindowFormOneTransaction)
{
    Add("a");
    Add("b", 50);
    Add("c", 200);
    EXPECT_EQ(Names({"a | b", "c"}), TransactionNames());
    EXPECT_EQ(2, mUndo.GetCurrentTransactionIndex());
    EXPECT_EQ("Initial State", mUndo.GetTransactionName(0));
    EXPECT_EQ("", mUndo.GetTransactionName(3)); // beyond the history
}

TEST_F(UndoSystemTest, ChangesRightAfterAnUndoStepOrAClearAreDiscarded)
{
    struct Case
    {
        const char* what;
        bool clear;
        std::int64_t waitMs;
        Names expected;
    };
    const Case cases[] = {
        {"echo of an undo", false, 100, {"a", "b"}},
        {"after the merge window", false, 130, {"a", "late"}},
        {"quiet after clear", true, 2999, {}},
        {"after the quiet period", true, 3001, {"late"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UndoSystem undo(mClock.Get());
        for (const char* name : {"a", "b"})
        {
            mClock.AdvanceMs(500);
            undo.AddChange(std::make_unique<RecordingChange>(mLog, name));
        }
        if (c.clear)
            undo.Clear();
        else
            undo.Undo();
        mClock.AdvanceMs(c.waitMs);
        undo.AddChange(std::make_unique<RecordingChange>(mLog, "late"));
        Names names;
        for (std::uint32_t i = 1; i <= undo.GetNbTransactions(); ++i)
            names.push_back(undo.GetTransactionName(i));
        EXPECT_EQ(c.expected, names);
    }
}

TEST_F(UndoSystemTest, DisabledRecordingDiscardsChanges)
{
    mUndo.SetEnabled(false);
    Add("a");
    EXPECT_EQ(0u, mUndo.GetNbTransactions());
    mUndo.SetEnabled(true);
    Add("b");
    EXPECT_EQ(1u, mUndo.GetNbTransactions());
}

TEST_F(UndoSystemTest, UndoRedoWalkTheHistoryAndANewChangeDropsTheRedoTail)
{
    Add("a");
    Add("b");
    Add("c");
    mUndo.Undo();
    EXPECT_EQ(CallLog({"undo c"}), mLog);
    EXPECT_TRUE(mUndo.CanRedo());
    mUndo.Redo();
    mUndo.Undo();
    EXPECT_EQ(CallLog({"undo c", "redo c", "undo c"}), mLog);

    Add("d");
    EXPECT_EQ(Names({"a", "b", "d"}), TransactionNames());
    EXPECT_FALSE(mUndo.CanRedo());
    EXPECT_EQ(3, mUndo.GetCurrentTransactionIndex());
}

TEST_F(UndoSystemTest, UndoAtTheStartAndRedoAtTheEndDoNothing)
{
    mUndo.Undo();
    mUndo.Redo();
    Add("a");
    mUndo.Redo();
    mUndo.GoToTransaction(5);
    EXPECT_TRUE(mLog.empty());
    mUndo.Undo();
    mUndo.Undo();
    EXPECT_EQ(CallLog({"undo a"}), mLog);
    EXPECT_EQ(0, mUndo.GetCurrentTransactionIndex());
}

TEST_F(UndoSystemTest, AGestureMergesItsChangesAndDropsAKnobTurnedBackToWhereItWas)
{
    mUndo.BeginParameterEdit(7);
    Add("knob", 500, 7, 0.2f, 0.5f);
    Add("knob", 400, 7, 0.5f, 0.2f); // later than the merge window, but inside the gesture
    // The merged change became a no-op; its empty transaction waits for the end of the gesture.
    ASSERT_EQ(1u, mUndo.GetNbTransactions());
    EXPECT_EQ("<Empty Transaction>", mUndo.GetTransactionName(1));
    mUndo.EndParameterEdit(7);
    EXPECT_EQ(0u, mUndo.GetNbTransactions());
    EXPECT_EQ(0, mUndo.GetCurrentTransactionIndex());
}

TEST_F(UndoSystemTest, AGestureThatRecordedAChangeMergesTheNextChangeWithinTheWindow)
{
    mUndo.BeginParameterEdit(7);
    Add("knob", 500, 7, 0.2f, 0.5f);
    Wait(1000);
    mUndo.EndParameterEdit(7); // touches the last change time
    Add("other", 100);
    EXPECT_EQ(Names({"knob | other"}), TransactionNames());
    EXPECT_FALSE(mUndo.NextChangeStartsTransaction());
    Wait(200);
    EXPECT_TRUE(mUndo.NextChangeStartsTransaction());
}

TEST_F(UndoSystemTest, ANamedTransactionHoldsItsChangesAndTheNextChangeOpensANewOne)
{
    Add("before");
    mUndo.BeginTransaction("Randomize", true);
    EXPECT_TRUE(mUndo.IsTransactionOpen());
    for (int i = 0; i < 10; ++i)
        Add("p" + std::to_string(i), 500);
    mUndo.EndTransaction(false);
    Add("after", 10);
    EXPECT_EQ(Names({"before", "Randomize", "after"}), TransactionNames());
    EXPECT_EQ(10u, mUndo.GetTransaction(1).mChanges.size());
}

TEST_F(UndoSystemTest, EndTransactionWithMergeLetsABurstJoinIt)
{
    mUndo.BeginTransaction("Convert", true);
    Add("a");
    mUndo.EndTransaction(true);
    Add("b", 50);
    EXPECT_EQ(Names({"Convert"}), TransactionNames());
}

TEST_F(UndoSystemTest, APendingNameNamesTheNextTransactionForTheMergeWindowOnly)
{
    Add("a");
    mUndo.SetNextTransactionName("Regen");
    EXPECT_TRUE(mUndo.HasPendingTransactionName());
    Add("b", 50); // would merge with "a" by time, but the name opens a transaction
    mUndo.SetNextTransactionName("Stale");
    Wait(130);
    EXPECT_FALSE(mUndo.HasPendingTransactionName());
    Add("c", 0);
    EXPECT_EQ(Names({"a", "Regen", "c"}), TransactionNames());

    mUndo.BeginTransaction("Open", true);
    mUndo.SetNextTransactionName("Ignored");
    EXPECT_FALSE(mUndo.HasPendingTransactionName());
    mUndo.EndTransaction(false);
}

TEST_F(UndoSystemTest, UndoOrderOfATransaction)
{
    mUndo.BeginTransaction("forward", false);
    Add("a");
    Add("b");
    mUndo.EndTransaction(false);
    Add("c");
    mUndo.SetTransactionUndoOrder(false); // the last transaction now undoes first to last too
    Add("d", 50);
    mUndo.GoToTransaction(0);
    EXPECT_EQ(CallLog({"undo c", "undo d", "undo a", "undo b"}), mLog);
    mLog.clear();
    mUndo.GoToTransaction(2);
    EXPECT_EQ(CallLog({"redo a", "redo b", "redo c", "redo d"}), mLog);
}

TEST_F(UndoSystemTest, TheTransactionFlagIsTheUndoOrderOfTheOpenOrLastTransaction)
{
    // Open, before and after its first change, even right after an undo step.
    Add("x");
    mUndo.Undo();
    mUndo.BeginTransaction("open", true);
    mUndo.SetTransactionFlag(false);
    Add("a", 200);
    Add("b", 0);
    mUndo.SetTransactionFlag(false);
    mUndo.EndTransaction(false);
    // None open: the last transaction, unless a change now would be dropped.
    Add("c");
    Add("d", 50);
    mUndo.Undo();
    mUndo.Redo();
    mUndo.SetTransactionFlag(false); // within the merge window after a step: dropped
    Wait(200);
    mLog.clear();
    mUndo.GoToTransaction(0);
    EXPECT_EQ(CallLog({"undo d", "undo c", "undo a", "undo b"}), mLog);
    mUndo.GoToTransaction(2);
    Wait(200);
    mUndo.SetTransactionFlag(false);
    mLog.clear();
    mUndo.GoToTransaction(0);
    EXPECT_EQ(CallLog({"undo c", "undo d", "undo a", "undo b"}), mLog);
}

TEST_F(UndoSystemTest, GoingBackOverAPresetLoadSkipsTheUndoOfEverythingAfterIt)
{
    Add("a");
    mUndo.BeginTransaction("load", true);
    Add("before load");
    AddPresetLoad("preset");
    Add("after load");
    mUndo.EndTransaction(false);
    Add("b");
    Add("c");
    mUndo.GoToTransaction(0);
    EXPECT_EQ(CallLog({"undo preset", "undo before load", "undo a"}), mLog);
    EXPECT_EQ(0, mUndo.GetCurrentTransactionIndex());
    EXPECT_FALSE(mUndo.IsBusy());

    mLog.clear();
    mUndo.GoToTransaction(4);
    EXPECT_EQ(CallLog({"redo preset", "redo after load", "redo b", "redo c"}), mLog);
    EXPECT_EQ(4, mUndo.GetCurrentTransactionIndex());

    // Steps that do not cross the load undo change by change.
    mLog.clear();
    mUndo.GoToTransaction(2);
    EXPECT_EQ(CallLog({"undo c", "undo b"}), mLog);
}

TEST_F(UndoSystemTest, ListenersHearEveryChangeOfTheHistoryAndMayLeaveWhileTold)
{
    struct Listener : IUndoSystem::Listener
    {
        UndoSystem* undo = nullptr;
        int calls = 0;
        bool leave = false;
        void OnUndoSystemChanged() override
        {
            ++calls;
            if (leave)
                undo->RemoveListener(this);
        }
    } stays, leaves;
    stays.undo = leaves.undo = &mUndo;
    leaves.leave = true;
    mUndo.AddListener(&stays);
    mUndo.AddListener(&leaves);
    Add("a");
    mUndo.Undo();
    mUndo.Clear();
    EXPECT_EQ(3, stays.calls);
    EXPECT_EQ(1, leaves.calls);
}

TEST_F(UndoSystemTest, AChangeThatThrowsEndsTheWalkAndLeavesTheHistoryUsable)
{
    Add("a");
    bool fail = true;
    mClock.AdvanceMs(500);
    mUndo.AddLambdaChange([] { return true; },
                          [&] {
                              if (fail)
                                  throw std::runtime_error("The preset Browser Controller hasn't been created yet");
                              return true;
                          },
                          "throws");
    EXPECT_THROW(mUndo.Undo(), std::runtime_error);
    EXPECT_FALSE(mUndo.IsBusy());
    EXPECT_EQ(2, mUndo.GetCurrentTransactionIndex());

    fail = false;
    mClock.AdvanceMs(500);
    mUndo.Undo();
    EXPECT_EQ(1, mUndo.GetCurrentTransactionIndex());
    mClock.AdvanceMs(500);
    Add("b"); // recording works again
    EXPECT_EQ(2u, mUndo.GetNbTransactions());
}

TEST_F(UndoSystemTest, AnEmptyLambdaThrowsBadFunctionCall)
{
    mClock.AdvanceMs(500);
    mUndo.AddLambdaChange(nullptr, nullptr, "empty");
    EXPECT_THROW(mUndo.Undo(), std::bad_function_call);
    EXPECT_FALSE(mUndo.IsBusy());
}

// --- Walks that resume on the message thread.

class UndoSystemMessageThreadTest : public UndoSystemTest
{
protected:
    juce::ScopedJuceInitialiser_GUI mJuce;
};

TEST_F(UndoSystemMessageThreadTest, AChangeThatIsNotReadyIsAskedAgainOnTheMessageThread)
{
    int tries = 0;
    Add("a");
    mClock.AdvanceMs(500);
    mUndo.AddLambdaChange([] { return true; }, [&] { return ++tries >= 3; }, "slow");
    mUndo.Undo();
    EXPECT_TRUE(mUndo.IsBusy());
    EXPECT_EQ(1, tries);
    mClock.AdvanceMs(500);
    Add("ignored while busy");
    EXPECT_EQ(2u, mUndo.GetNbTransactions());

    ASSERT_TRUE(VelquinTest::RunMessageLoopUntil([&] { return !mUndo.IsBusy(); }));
    EXPECT_EQ(3, tries);
    EXPECT_EQ(1, mUndo.GetCurrentTransactionIndex());
}

TEST_F(UndoSystemMessageThreadTest, AChangeThatKeepsFailingIsPassedOverAndTheWalkEnds)
{
    int tries = 0;
    Add("a");
    mClock.AdvanceMs(500);
    mUndo.AddLambdaChange([] { return true; },
                          [&] {
                              ++tries;
                              mClock.AdvanceMs(300); // the clock moves while the message thread turns
                              return false;
                          },
                          "never");
    mUndo.GoToTransaction(0);
    ASSERT_TRUE(VelquinTest::RunMessageLoopUntil([&] { return !mUndo.IsBusy(); }));
    EXPECT_EQ(0, mUndo.GetCurrentTransactionIndex());
    EXPECT_EQ(CallLog({"undo a"}), mLog);
    EXPECT_GE(tries, 7); // 2000 ms of tries at 300 ms each
    EXPECT_LE(tries, 9);
}

TEST_F(UndoSystemMessageThreadTest, AResumedWalkDoesNotRunOnceTheSystemIsGoneOrCleared)
{
    for (const bool destroy : {true, false})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "cleared");
        int tries = 0;
        auto undo = std::make_unique<UndoSystem>(mClock.Get());
        mClock.AdvanceMs(500);
        undo->AddLambdaChange([] { return true; }, [&] { return ++tries > 100; }, "slow");
        undo->Undo();
        ASSERT_TRUE(undo->IsBusy());
        if (destroy)
            undo.reset();
        else
            undo->Clear();
        VelquinTest::RunMessageLoop(30);
        EXPECT_EQ(1, tries);
        if (undo)
        {
            EXPECT_FALSE(undo->IsBusy());
        }
    }
}

TEST_F(UndoSystemMessageThreadTest, AThrowOnTheMessageThreadIsLoggedAndEndsTheWalk)
{
    int tries = 0;
    mClock.AdvanceMs(500);
    mUndo.AddLambdaChange([] { return true; },
                          [&]() -> bool {
                              if (++tries == 1)
                                  return false;
                              throw std::runtime_error("gone");
                          },
                          "flaky");
    mUndo.Undo();
    ASSERT_TRUE(VelquinTest::RunMessageLoopUntil([&] { return !mUndo.IsBusy(); }));
    EXPECT_EQ(2, tries);
    EXPECT_EQ(1, mUndo.GetCurrentTransactionIndex());
}

} // namespace
