#pragma once
// One record of the edit history: it can take itself back and put itself into effect again, and it
// carries the text that the history list shows. Parameter changes and preset loads have their own
// records; LambdaUndoableChange runs two functions given by the caller.
// Thread: message (records are replayed there).
#include <functional>
#include <string>

namespace Velquin::JuceVelquinLib {

class UndoableChange
{
public:
    explicit UndoableChange(std::string description = std::string())
        : mDescription(std::move(description))
    {
    }
    virtual ~UndoableChange() = default;
    UndoableChange(const UndoableChange&) = delete;
    UndoableChange& operator=(const UndoableChange&) = delete;

    // True when done; false when the change must be asked again later.
    virtual bool Redo() = 0;
    virtual bool Undo() = 0;
    // Absorbs a later change of the same target; the caller then deletes the later one.
    virtual bool MergeWith(const UndoableChange& later) { return false; }
    // The change no longer changes anything (a merge brought it back to where it started).
    virtual bool IsNoOp() const { return false; }
    // A preset load: undoing it restores the whole earlier state, so a go-to may skip the records
    // that came after it.
    virtual bool IsPresetLoad() const { return false; }

    const std::string& GetDescription() const { return mDescription; }

protected:
    std::string mDescription;
};

class LambdaUndoableChange : public UndoableChange
{
public:
    LambdaUndoableChange(std::function<bool()> redo, std::function<bool()> undo, std::string description)
        : UndoableChange(std::move(description))
        , mRedo(std::move(redo))
        , mUndo(std::move(undo))
    {
    }

    // An empty function throws std::bad_function_call.
    bool Redo() override { return mRedo(); }
    bool Undo() override { return mUndo(); }

private:
    std::function<bool()> mRedo;
    std::function<bool()> mUndo;
};

} // namespace Velquin::JuceVelquinLib
