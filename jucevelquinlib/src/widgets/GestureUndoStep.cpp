/*
 * Finds the undo system through the generator and keeps a transaction open on it from Open to
 * Close. A non-null mUndo means that this object began the transaction and therefore has to end
 * it.
 */
#include "jucevelquinlib/src/widgets/GestureUndoStep.h"

#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"
#include "jucevelquinlib/src/Preset/IUndoSystem.h"

#include <exception>
#include <utility>

namespace Velquin::JuceVelquinLib {

void GestureUndoStep::Open(DeclarativeUI::IParameterControllerGenerator* generator)
{
    if (mUndo != nullptr)
        return;
    // Each link of this chain may be missing, and any null leaves the step closed.
    auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(generator);
    IPresetManager* presets = builder != nullptr ? builder->GetPresetManager() : nullptr;
    IUndoSystem* undo = presets != nullptr ? presets->GetUndoSystem() : nullptr;
    // A transaction opened by someone else is theirs to close.
    if (undo == nullptr || undo->IsTransactionOpen())
        return;
    undo->BeginTransaction("", true);
    mUndo = undo;
}

void GestureUndoStep::Close()
{
    // Cleared before the call, so a second Close does nothing, even after a failure.
    IUndoSystem* undo = std::exchange(mUndo, nullptr);
    if (undo == nullptr)
        return;
    // Close also runs from the destructor, where an escaping exception would end the program.
    try
    {
        undo->EndTransaction(false);
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "closing a gesture's undo step failed: ", e.what());
    }
}

} // namespace Velquin::JuceVelquinLib
