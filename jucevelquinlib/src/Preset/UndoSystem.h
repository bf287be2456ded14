#pragma once
// The edit history of one plug-in instance: a list of transactions, each a group of changes that the
// user perceives as one step (one knob gesture, a burst of changes less than 120 ms apart, a named
// transaction, a preset load), and a position in it. Undo, redo and go-to move the position change by
// change; a change that answers "not yet" interrupts the walk, which resumes on the message thread.
// Times come from a clock in nanoseconds that the owner may replace (tests drive it by hand).
// Thread: message. No lock: the controller records from the message thread.
#include "jucevelquinlib/src/Preset/IUndoSystem.h"
#include "jucevelquinlib/src/Preset/UndoableChange.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class UndoTransaction
{
public:
    // Offers the change to the recorded ones, last first; the first that accepts absorbs it (and is
    // dropped when that makes it a no-op). Otherwise the change is appended.
    void AddChange(std::unique_ptr<UndoableChange> change);
    bool HasPresetLoad() const;

    std::vector<std::unique_ptr<UndoableChange>> mChanges;
    std::int32_t mApplied = 0; // changes in effect while the history moves
    std::string mName;
    bool mUndoInReverseOrder = true; // redo always runs first to last
};

class UndoSystem : public IUndoSystem
{
public:
    // Monotonic time in nanoseconds.
    using Clock = std::function<std::int64_t()>;
    static constexpr float kMergeWindowMs = 120.0f;
    static constexpr float kQuietAfterClearMs = 3000.0f;
    // A change that keeps answering "not yet" for this long is passed over, so that a walk ends.
    static constexpr float kGiveUpRetryMs = 2000.0f;

    // An empty clock reads std::chrono::steady_clock.
    explicit UndoSystem(Clock clock = Clock());
    ~UndoSystem() override;
    UndoSystem(const UndoSystem&) = delete;
    UndoSystem& operator=(const UndoSystem&) = delete;

    void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo,
                         const std::string& description) override;
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    std::int32_t GetCurrentTransactionIndex() const override { return mCurrent; }
    std::size_t GetNbTransactions() const override { return mTransactions.size(); }
    std::string GetTransactionName(std::uint32_t index) const override;
    void Undo() override;
    bool CanUndo() const override { return mCurrent > 0; }
    void Redo() override;
    bool CanRedo() const override { return static_cast<std::size_t>(mCurrent) < mTransactions.size(); }
    bool IsBusy() const override { return mBusy; }
    void Clear() override;
    // An exception thrown by a change ends the walk where it stands and goes to the caller.
    void GoToTransaction(std::uint32_t index) override;
    void BeginTransaction(const std::string& name, bool undoInReverseOrder) override;
    void EndTransaction(bool allowMerge) override;
    void SetNextTransactionName(const std::string& name) override;
    void OpenTransaction() override { mTransactionOpen = true; }
    void TouchLastChange() override { mLastChangeTime = Now(); }
    bool IsTransactionOpen() const override { return mTransactionOpen; }
    bool HasPendingTransactionName() const override;
    bool NextChangeStartsTransaction() const override;
    void SetTransactionUndoOrder(bool undoInReverseOrder) override;
    void SetTransactionFlag(bool flag) override;
    void SetNewTransactionsAllowed(bool allowed) override { mNewTransactionsAllowed = allowed; }
    bool AreNewTransactionsAllowed() const override { return mNewTransactionsAllowed; }

    // Records one change; the system owns it from here on (a discarded or merged change is deleted).
    void AddChange(std::unique_ptr<UndoableChange> change);
    void AddListener(Listener* listener) { mListeners.insert(listener); }
    // A listener removes itself before it is destroyed.
    void RemoveListener(Listener* listener) { mListeners.erase(listener); }
    // The controller's gesture hooks: changes of a parameter between the two merge.
    void BeginParameterEdit(std::int32_t globalId);
    void EndParameterEdit(std::int32_t globalId);
    void NotifyListeners();
    void PurgeEmptyTransactions();

    const UndoTransaction& GetTransaction(std::size_t index) const { return *mTransactions[index]; }

private:
    std::int64_t Now() const;
    static bool IsWithin(std::int64_t now, std::int64_t then, float milliseconds);
    // Step 1 of AddChange: an echo of an undo step, or recording is off or quiet.
    bool WouldDiscardChangeAt(std::int64_t now) const;
    void ContinueGoTo();
    // Runs the walk until the target or the first change that answers "not yet" (false).
    bool StepTowardsTarget();
    bool WalkBackwards();
    bool WalkForwards();
    // A change answered "not yet": true when it has been failing too long and is to be passed over.
    bool GiveUpOn(const UndoableChange* change);
    void SkipToPresetLoadBackwards();
    void SkipToPresetLoadForwards();
    void ScheduleContinueGoTo();
    void EndGoTo();

    Clock mClock;
    std::set<Listener*> mListeners;
    std::int32_t mCurrent = 0;
    std::int32_t mTarget = 0;
    std::vector<std::unique_ptr<UndoTransaction>> mTransactions;
    bool mBusy = false;
    bool mTransactionOpen = false;
    bool mNextUndoOrder = true;
    bool mNewTransactionRequested = false;
    bool mEnabled = true;
    bool mNewTransactionsAllowed = true;
    std::string mCurrentName;
    std::set<std::int32_t> mParamsInEdit;
    bool mGestureStart = false;
    std::int64_t mLastChangeTime = 0;
    std::int64_t mLastStepTime = 0;
    std::string mPendingName;
    bool mPendingNameSet = false;
    std::int64_t mPendingNameTime = 0;
    std::int64_t mClearTime = 0;

    // The change that answered "not yet" last, and since when; a retry of another change starts anew.
    const UndoableChange* mRetriedChange = nullptr;
    std::int64_t mRetryStartTime = 0;
    // Posted continuations hold a weak reference: none runs once the system is gone, and one posted
    // before a Clear or before its walk ended carries an outdated walk number and does nothing.
    std::shared_ptr<UndoSystem*> mSelf;
    std::uint64_t mGoToSerial = 0;
};

} // namespace Velquin::JuceVelquinLib
