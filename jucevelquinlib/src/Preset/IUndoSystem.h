#pragma once
// The edit history as the GUI and the preset code see it: undo, redo, go to a transaction, named
// transactions and the recording switch. The preset manager exposes it as IPresetManager::IUndoSystem.
// Thread: message (the controller records from the thread on which a parameter changes).
#include <cstdint>
#include <functional>
#include <string>

namespace Velquin::JuceVelquinLib {

class IUndoSystem
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // After every change of the history.
        virtual void OnUndoSystemChanged() = 0;
    };

    virtual ~IUndoSystem() = default;

    // Records a change made of two functions; each answers false when it must be asked again later.
    virtual void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo,
                                 const std::string& description) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual std::int32_t GetCurrentTransactionIndex() const = 0;
    virtual std::size_t GetNbTransactions() const = 0;
    // "Initial State" for 0; for i > 0 the name of transaction i - 1, or its changes' descriptions.
    virtual std::string GetTransactionName(std::uint32_t index) const = 0;
    virtual void Undo() = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual bool CanRedo() const = 0;
    // A go-to is running (or the history is being cleared); nothing is recorded meanwhile.
    virtual bool IsBusy() const = 0;
    // The recording switch and the applying state under the names the actions use.
    bool IsRecording() const { return IsEnabled(); }
    void SetRecording(bool recording) { SetEnabled(recording); }
    bool IsApplying() const { return IsBusy(); }
    virtual void Clear() = 0;
    virtual void GoToTransaction(std::uint32_t index) = 0;
    // The changes up to EndTransaction form one transaction under this name.
    virtual void BeginTransaction(const std::string& name, bool undoInReverseOrder) = 0;
    virtual void EndTransaction(bool allowMerge) = 0;
    // Names the transaction that a change within the next 120 ms opens.
    virtual void SetNextTransactionName(const std::string& name) = 0;
    virtual void OpenTransaction() = 0;
    // The next change within the merge window joins the last transaction.
    virtual void TouchLastChange() = 0;
    virtual bool IsTransactionOpen() const = 0;
    virtual bool HasPendingTransactionName() const = 0;
    virtual bool NextChangeStartsTransaction() const = 0;
    virtual void SetTransactionUndoOrder(bool undoInReverseOrder) = 0;
    // The flag stored with a transaction is its undo order: the open transaction takes it; with none open,
    // the last one, when a change arriving now would still be recorded.
    virtual void SetTransactionFlag(bool flag) { SetTransactionUndoOrder(flag); }
    // Off: time alone opens no new transaction, later changes join the last one (a tutorial runs).
    virtual void SetNewTransactionsAllowed(bool allowed) { (void)allowed; }
    virtual bool AreNewTransactionsAllowed() const { return true; }
};

} // namespace Velquin::JuceVelquinLib
