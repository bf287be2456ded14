#pragma once
// One undo step over a mouse gesture that writes several parameters or one parameter several times (a
// glissando, a zone drag): opened at the press unless a transaction is open already, closed at the release
// or wherever the gesture is cut (rebuild, hidden, disabled, destroyed), so that no later change joins it.
// Thread: message.
namespace Velquin::JuceVelquinLib {

class IUndoSystem;

namespace DeclarativeUI {
class IParameterControllerGenerator;
}

class GestureUndoStep
{
public:
    // The generator is the UI builder, whose preset manager holds the edit history; without one (tests
    // on a bare generator) no transaction is opened.
    GestureUndoStep() = default;
    explicit GestureUndoStep(DeclarativeUI::IParameterControllerGenerator* generator) : mGenerator(generator) {}
    ~GestureUndoStep() { Close(); }
    GestureUndoStep(const GestureUndoStep&) = delete;
    GestureUndoStep& operator=(const GestureUndoStep&) = delete;

    // Nothing when one is open here or elsewhere, or without a history.
    void Open() { Open(mGenerator); }
    void Open(DeclarativeUI::IParameterControllerGenerator* generator);
    void Close();
    bool IsOpen() const { return mUndo != nullptr; }

private:
    DeclarativeUI::IParameterControllerGenerator* mGenerator = nullptr;
    // Kept: the builder may be gone before the step is closed (the editor closing).
    IUndoSystem* mUndo = nullptr;
};

} // namespace Velquin::JuceVelquinLib
