/*
 * Keeps an undo history as a list of transactions, each a group of changes, with mCurrent counting
 * the applied ones. AddChange merges a new change into the latest transaction or starts another,
 * depending on timing, open transactions and parameter gestures. Undo and Redo go through
 * GoToTransaction, which walks change by change towards mTarget. A change that cannot be applied
 * yet suspends the walk, which resumes through the message thread; mBusy stays set until EndGoTo,
 * and new changes are dropped meanwhile.
 */
#include "jucevelquinlib/src/Preset/UndoSystem.h"

#include "basictools/Log.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace Velquin::JuceVelquinLib {

namespace {

const std::string kInitialStateName = "Initial State";
const std::string kEmptyTransactionName = "<Empty Transaction>";
const std::string kDescriptionSeparator = " | ";

std::int64_t SteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// --- UndoTransaction

void UndoTransaction::AddChange(std::unique_ptr<UndoableChange> change)
{
    // Tries the newest change first. A merge that cancels out removes the entry, which may leave
    // the transaction empty for PurgeEmptyTransactions to collect.
    for (std::size_t i = mChanges.size(); i-- > 0;)
    {
        if (!mChanges[i]->MergeWith(*change))
            continue;
        if (mChanges[i]->IsNoOp())
            mChanges.erase(mChanges.begin() + static_cast<std::ptrdiff_t>(i));
        // Counts the changes now in effect. A newly recorded change has already happened, so the
        // whole transaction is applied.
        mApplied = static_cast<std::int32_t>(mChanges.size());
        return;
    }
    mChanges.push_back(std::move(change));
    mApplied = static_cast<std::int32_t>(mChanges.size());
}

bool UndoTransaction::HasPresetLoad() const
{
    return std::any_of(mChanges.begin(), mChanges.end(), [](const auto& c) { return c->IsPresetLoad(); });
}

// --- UndoSystem

UndoSystem::UndoSystem(Clock clock)
    : mClock(clock ? std::move(clock) : Clock(&SteadyNowNs))
    , mSelf(std::make_shared<UndoSystem*>(this))
{
}

UndoSystem::~UndoSystem()
{
    // Makes the weak pointers held by posted callbacks expire, so a walk still waiting does not
    // touch the destroyed object.
    mSelf.reset();
}

std::int64_t UndoSystem::Now() const
{
    return mClock();
}

bool UndoSystem::IsWithin(std::int64_t now, std::int64_t then, float milliseconds)
{
    // Times are in nanoseconds, the window in milliseconds. The limit is exclusive: with a window
    // of 2 ms, a difference of 1,999,999 ns is within and 2,000,000 ns is not.
    return static_cast<float>(now - then) < milliseconds * 1000000.0f;
}

bool UndoSystem::WouldDiscardChangeAt(std::int64_t now) const
{
    // Changes are refused during a walk and shortly after its last step, while the system is
    // disabled, and for a while after Clear.
    return mBusy || IsWithin(now, mLastStepTime, kMergeWindowMs) || !mEnabled ||
           IsWithin(now, mClearTime, kQuietAfterClearMs);
}

void UndoSystem::AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo,
                                 const std::string& description)
{
    AddChange(std::make_unique<LambdaUndoableChange>(std::move(redo), std::move(undo), description));
}

void UndoSystem::AddChange(std::unique_ptr<UndoableChange> change)
{
    if (!change)
        return;
    const std::int64_t now = Now();
    // A refused change is destroyed here without a trace; a pending name survives for the next
    // change.
    if (WouldDiscardChangeAt(now))
        return;
    // Must be worked out before mLastChangeTime is overwritten, or every change would look like
    // part of a burst.
    const bool burst = IsWithin(now, mLastChangeTime, kMergeWindowMs);
    mLastChangeTime = now;
    // A name that is still fresh forces a new transaction to carry it. An expired one is dropped
    // below without effect.
    if (mPendingNameSet && IsWithin(now, mPendingNameTime, kMergeWindowMs))
    {
        mNewTransactionRequested = true;
        mCurrentName = mPendingName;
    }
    mPendingNameSet = false;

    // Merging needs an applied transaction, nothing to redo and no request for a new one. Beyond
    // that one reason is enough: an open transaction, a quick succession, new transactions being
    // disallowed, or a gesture that has already recorded its first change.
    const bool merge = CanUndo() && !CanRedo() && !mNewTransactionRequested &&
                       (mTransactionOpen || burst || !mNewTransactionsAllowed ||
                        (!mParamsInEdit.empty() && !mGestureStart));
    if (merge)
    {
        mTransactions[static_cast<std::size_t>(mCurrent) - 1]->AddChange(std::move(change));
    }
    else
    {
        // With 5 transactions of which 2 are applied, the last 3 are dropped here, and the new one
        // becomes number 3.
        mTransactions.resize(static_cast<std::size_t>(mCurrent)); // the redo tail goes
        auto transaction = std::make_unique<UndoTransaction>();
        transaction->mName = mCurrentName;
        // The requested order counts only between BeginTransaction and EndTransaction; a change
        // outside them gets reverse order.
        transaction->mUndoInReverseOrder = mTransactionOpen ? mNextUndoOrder : true;
        transaction->AddChange(std::move(change));
        mTransactions.push_back(std::move(transaction));
        mCurrent = static_cast<std::int32_t>(mTransactions.size());
        // Cleared so that the next change of an open transaction joins this one instead of
        // starting another.
        mNewTransactionRequested = false;
        mCurrentName.clear();
    }
    mGestureStart = false;
    // Needed after a merge that cancelled out, which can leave a transaction without changes.
    PurgeEmptyTransactions();
    NotifyListeners();
}

std::string UndoSystem::GetTransactionName(std::uint32_t index) const
{
    // Index 0 is the state before any change, so transaction n is stored at n - 1. An index past
    // the end gives an empty string.
    if (index == 0)
        return kInitialStateName;
    if (index > mTransactions.size())
        return std::string();
    const UndoTransaction& transaction = *mTransactions[index - 1];
    if (!transaction.mName.empty())
        return transaction.mName;
    if (transaction.mChanges.empty())
        return kEmptyTransactionName;
    std::string name;
    // Without a name of its own, the transaction is called after its changes: descriptions "A" and
    // "B" give "A | B".
    for (const auto& change : transaction.mChanges)
    {
        if (!name.empty())
            name += kDescriptionSeparator;
        name += change->GetDescription();
    }
    return name;
}

void UndoSystem::Undo()
{
    if (CanUndo())
        GoToTransaction(static_cast<std::uint32_t>(mCurrent - 1));
}

void UndoSystem::Redo()
{
    if (CanRedo())
        GoToTransaction(static_cast<std::uint32_t>(mCurrent + 1));
}

void UndoSystem::Clear()
{
    // With mBusy set, a change or walk requested while the transactions are being destroyed is
    // turned away.
    mBusy = true;
    mTransactions.clear();
    mCurrent = 0;
    mTarget = 0;
    mBusy = false;
    ++mGoToSerial; // a walk waiting for the message thread has nothing left to walk
    mRetriedChange = nullptr;
    // Starts the quiet period in which WouldDiscardChangeAt refuses new changes.
    mClearTime = Now();
    NotifyListeners();
}

// The index is the number of transactions that shall be applied at the end: 0 undoes everything,
// the list's size redoes everything. A request during a walk is ignored.
void UndoSystem::GoToTransaction(std::uint32_t index)
{
    if (index > mTransactions.size() || mBusy)
        return;
    mTarget = static_cast<std::int32_t>(index);
    mBusy = true;
    ++mGoToSerial;
    mRetriedChange = nullptr;
    // Once per walk: a resumed walk must not undo the same preset load twice.
    if (mCurrent > mTarget)
        SkipToPresetLoadBackwards();
    else if (mCurrent < mTarget)
        SkipToPresetLoadForwards();
    ContinueGoTo();
}

// Looks for the earliest preset load in the range to undo. What was recorded after it need not be
// undone one by one, so those changes are marked as undone without calling them.
void UndoSystem::SkipToPresetLoadBackwards()
{
    for (std::int32_t j = mTarget; j < mCurrent; ++j)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<std::size_t>(j)];
        if (!transaction.HasPresetLoad())
            continue;
        const auto& changes = transaction.mChanges;
        std::int32_t applied = 0;
        if (transaction.mUndoInReverseOrder)
        {
            // In reverse order the walk starts at the first load and goes down: with the load at
            // index 1 of 4 changes, applied becomes 2, and indices 1 and 0 are undone.
            const auto first = std::find_if(changes.begin(), changes.end(),
                                            [](const auto& c) { return c->IsPresetLoad(); });
            applied = static_cast<std::int32_t>(first - changes.begin()) + 1;
        }
        else
        {
            // In recorded order the walk goes up, so it starts at the last load: with the load at
            // index 2 of 4 changes, applied is 4 - 2 = 2, and indices 2 and 3 are undone.
            const auto last = std::find_if(changes.rbegin(), changes.rend(),
                                           [](const auto& c) { return c->IsPresetLoad(); });
            const auto lastIndex = static_cast<std::int32_t>(changes.size() - 1) -
                                   static_cast<std::int32_t>(last - changes.rbegin());
            applied = static_cast<std::int32_t>(changes.size()) - lastIndex;
        }
        // The minimum keeps a partly undone transaction from having changes undone again.
        transaction.mApplied = std::min(transaction.mApplied, applied);
        // Undoing the preset load restores everything recorded after it.
        while (mCurrent > j + 1)
        {
            mTransactions[static_cast<std::size_t>(mCurrent) - 1]->mApplied = 0;
            --mCurrent;
        }
        return;
    }
}

// Looks for the latest preset load on the way to the target. With 1 transaction applied, target 5
// and a load in the one stored at index 3, those at 1 and 2 are marked as applied and the walk
// begins at 3.
void UndoSystem::SkipToPresetLoadForwards()
{
    for (std::int32_t j = mTarget - 1; j >= mCurrent; --j)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<std::size_t>(j)];
        if (!transaction.HasPresetLoad())
            continue;
        const auto& changes = transaction.mChanges;
        const auto last = std::find_if(changes.rbegin(), changes.rend(),
                                       [](const auto& c) { return c->IsPresetLoad(); });
        const auto lastIndex =
            static_cast<std::int32_t>(changes.size() - 1) - static_cast<std::int32_t>(last - changes.rbegin());
        // Redo continues at index mApplied, so this makes the load the next change to run. The
        // maximum avoids repeating changes already applied.
        transaction.mApplied = std::max(transaction.mApplied, lastIndex);
        // Redoing the preset load sets the whole state that the records before it built.
        for (std::int32_t k = mCurrent; k < j; ++k)
        {
            UndoTransaction& skipped = *mTransactions[static_cast<std::size_t>(k)];
            skipped.mApplied = static_cast<std::int32_t>(skipped.mChanges.size());
        }
        mCurrent = j;
        return;
    }
}

void UndoSystem::ContinueGoTo()
{
    bool reached = false;
    try
    {
        reached = StepTowardsTarget();
    }
    catch (...)
    {
        // The history stays usable: the walk ends where it stands instead of leaving the system busy.
        mLastStepTime = Now();
        EndGoTo();
        // Reaches the caller of GoToTransaction, or the handlers in the posted callback if the
        // walk had been resumed.
        throw;
    }
    if (reached)
        EndGoTo();
    else
        ScheduleContinueGoTo();
}

bool UndoSystem::StepTowardsTarget()
{
    return mCurrent > mTarget ? WalkBackwards() : WalkForwards();
}

// Returns false when a change could not be undone yet. mApplied and mCurrent then mark the exact
// place, so the next call retries that same change.
bool UndoSystem::WalkBackwards()
{
    while (mCurrent > mTarget)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<std::size_t>(mCurrent) - 1];
        bool interrupted = false;
        while (transaction.mApplied > 0)
        {
            const std::size_t count = transaction.mChanges.size();
            // With 3 changes applied, reverse order visits 2, 1, 0, and recorded order visits 3 -
            // 3 = 0, then 1, then 2.
            const std::size_t index = transaction.mUndoInReverseOrder
                                          ? static_cast<std::size_t>(transaction.mApplied) - 1
                                          : count - static_cast<std::size_t>(transaction.mApplied);
            UndoableChange& change = *transaction.mChanges[index];
            if (!change.Undo() && !GiveUpOn(&change))
            {
                interrupted = true;
                break;
            }
            mRetriedChange = nullptr;
            --transaction.mApplied;
        }
        // Also set when interrupted, so that changes arriving just after a step are still refused.
        mLastStepTime = Now();
        if (interrupted)
            return false;
        // Reached only when the transaction is completely undone; an interrupted one still counts
        // as applied.
        --mCurrent;
    }
    return true;
}

// Redoes in the recorded order whatever mUndoInReverseOrder says, and stops and resumes like
// WalkBackwards.
bool UndoSystem::WalkForwards()
{
    while (mCurrent < mTarget)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<std::size_t>(mCurrent)];
        bool interrupted = false;
        while (static_cast<std::size_t>(transaction.mApplied) < transaction.mChanges.size())
        {
            UndoableChange& change = *transaction.mChanges[static_cast<std::size_t>(transaction.mApplied)];
            if (!change.Redo() && !GiveUpOn(&change))
            {
                interrupted = true;
                break;
            }
            mRetriedChange = nullptr;
            ++transaction.mApplied;
        }
        mLastStepTime = Now();
        if (interrupted)
            return false;
        ++mCurrent;
    }
    return true;
}

bool UndoSystem::GiveUpOn(const UndoableChange* change)
{
    const std::int64_t now = Now();
    // The first failure of a change only starts its clock. Later failures of the same change
    // return false until kGiveUpRetryMs has passed; then true lets the walk count it as done and
    // move on.
    if (change != mRetriedChange)
    {
        mRetriedChange = change;
        mRetryStartTime = now;
        return false;
    }
    if (IsWithin(now, mRetryStartTime, kGiveUpRetryMs))
        return false;
    VLOG(LogChannel::kPreset, CLog::kError, "Undo: passed over a change that could not be applied: ",
         change->GetDescription());
    return true;
}

void UndoSystem::ScheduleContinueGoTo()
{
    std::weak_ptr<UndoSystem*> weakSelf = mSelf;
    // Clear and GoToTransaction raise mGoToSerial, so a callback posted for an earlier walk
    // recognises that it is out of date.
    const std::uint64_t serial = mGoToSerial;
    const bool posted = juce::MessageManager::callAsync([weakSelf, serial] {
        const std::shared_ptr<UndoSystem*> self = weakSelf.lock();
        if (!self)
            return;
        UndoSystem& system = **self;
        if (!system.mBusy || system.mGoToSerial != serial)
            return;
        // Nothing may escape into the message loop. ContinueGoTo has already ended the walk when
        // an exception arrives here, so logging is enough.
        try
        {
            system.ContinueGoTo();
        }
        catch (const std::exception& e)
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Undo: a change failed: ", e.what());
        }
        catch (...)
        {
            VLOG(LogChannel::kPreset, CLog::kError, "Undo: a change failed");
        }
    });
    // Without a callback nobody would reset mBusy, and the system would refuse changes and walks
    // from then on.
    if (!posted)
    {
        VLOG(LogChannel::kPreset, CLog::kError, "Undo: no message thread to resume on; the walk stops here");
        EndGoTo();
    }
}

void UndoSystem::EndGoTo()
{
    mBusy = false;
    // A walk that ended early gives up its old target and settles where it stands.
    mTarget = mCurrent;
    mRetriedChange = nullptr;
    // Comes after mBusy is reset, so a listener may start another walk from its callback.
    NotifyListeners();
}

// Creates nothing yet: the name and order wait for the first change, so a transaction without
// changes leaves no entry. A pending name is dropped in favour of this one.
void UndoSystem::BeginTransaction(const std::string& name, bool undoInReverseOrder)
{
    mTransactionOpen = true;
    mNewTransactionRequested = true;
    mNextUndoOrder = undoInReverseOrder;
    mCurrentName = name;
    mPendingNameSet = false;
}

void UndoSystem::EndTransaction(bool allowMerge)
{
    mTransactionOpen = false;
    // With allowMerge, a change that follows quickly can still join the closed transaction;
    // otherwise the next one starts its own.
    mNewTransactionRequested = !allowMerge;
    mCurrentName.clear();
}

void UndoSystem::SetNextTransactionName(const std::string& name)
{
    // An open transaction keeps the name it was given by BeginTransaction.
    if (mTransactionOpen)
        return;
    mPendingName = name;
    mPendingNameSet = true;
    mPendingNameTime = Now();
}

bool UndoSystem::HasPendingTransactionName() const
{
    return mPendingNameSet && IsWithin(Now(), mPendingNameTime, kMergeWindowMs);
}

bool UndoSystem::NextChangeStartsTransaction() const
{
    const std::int64_t now = Now();
    // False can therefore also mean that the change would not be recorded at all.
    if (WouldDiscardChangeAt(now))
        return false;
    if (!CanUndo() || CanRedo() || mNewTransactionRequested)
        return true;
    if (mTransactionOpen || IsWithin(now, mLastChangeTime, kMergeWindowMs))
        return false;
    return mParamsInEdit.empty() || mGestureStart;
}

void UndoSystem::SetTransactionUndoOrder(bool undoInReverseOrder)
{
    if (WouldDiscardChangeAt(Now()))
        return;
    // While a new transaction is still due, the order is kept for it; otherwise it goes to the
    // newest existing one.
    if (mNewTransactionRequested)
        mNextUndoOrder = undoInReverseOrder;
    else if (!mTransactions.empty())
        mTransactions.back()->mUndoInReverseOrder = undoInReverseOrder;
}

void UndoSystem::SetTransactionFlag(bool flag)
{
    // An open transaction takes it whatever the time; its first change may not have come yet.
    if (!mTransactionOpen)
        SetTransactionUndoOrder(flag);
    else if (mNewTransactionRequested || mTransactions.empty())
        mNextUndoOrder = flag;
    else
        mTransactions.back()->mUndoInReverseOrder = flag;
}

void UndoSystem::BeginParameterEdit(std::int32_t globalId)
{
    // Only the first parameter touched starts a gesture; one that joins while others are held
    // continues it.
    if (mParamsInEdit.empty())
        mGestureStart = true;
    mParamsInEdit.insert(globalId);
}

void UndoSystem::EndParameterEdit(std::int32_t globalId)
{
    mParamsInEdit.erase(globalId);
    // If the gesture recorded a change, its end counts as activity, so a late change within the
    // merge window still joins it.
    if (!mGestureStart)
        mLastChangeTime = Now();
    // Takes effect once the last parameter is released; until then the call returns at once.
    PurgeEmptyTransactions();
}

void UndoSystem::NotifyListeners()
{
    // A copy: a listener may remove itself while it is told.
    const std::set<Listener*> listeners = mListeners;
    // Checked against the live set, because an earlier listener may have removed this one, whose
    // pointer in the copy may no longer be valid.
    for (Listener* listener : listeners)
        if (mListeners.count(listener))
            listener->OnUndoSystemChanged();
}

void UndoSystem::PurgeEmptyTransactions()
{
    // Not during a gesture (its merged change may come back), nor during a walk (indices in use).
    if (!mParamsInEdit.empty() || mBusy)
        return;
    bool removed = false;
    // Runs from the back, so erasing an entry does not shift those still to be visited.
    for (std::size_t i = mTransactions.size(); i-- > 0;)
    {
        if (!mTransactions[i]->mChanges.empty())
            continue;
        mTransactions.erase(mTransactions.begin() + static_cast<std::ptrdiff_t>(i));
        // Removing an applied transaction lowers the count: with mCurrent 3 and an empty entry at
        // index 1, it becomes 2. An entry in the redo part leaves it alone.
        if (static_cast<std::int32_t>(i) < mCurrent)
            --mCurrent;
        removed = true;
    }
    if (removed)
        NotifyListeners();
}

} // namespace Velquin::JuceVelquinLib
