/*
 * Ties three named button children to an undo history and keeps two of them in step with it.
 * Loading the children finds the buttons, subscribes to them and to the history, then shows the
 * first state. A click runs one step on the history; a change notice from the history goes through
 * OnUndoSystemChanged, which refreshes enablement and tooltips. The button pointers are shared by
 * these paths and turn null when a button is destroyed, so the handlers test them before use.
 */
#include "jucevelquinlib/src/widgets/UndoSystemDisplay.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/Preset/UndoSystem.h"
#include "jucevelquinlib/src/widgets/Button.h"

namespace Velquin::JuceVelquinLib {

namespace {
constexpr const char* kLocation = "Velquin::JuceVelquinLib::UndoSystemDisplay::UpdateAfterChildrenLoading";
// Together with the three bytes of "..." a cut tooltip stays within 150 bytes.
constexpr std::size_t kKeptTooltipBytes = 147;
} // namespace

void ListenToUndoSystem(IPresetManager::IUndoSystem* undoSystem, IPresetManager::IUndoSystem::Listener* listener,
                        bool listen)
{
    // The cast gives null for a null history and for another implementation of the interface;
    // neither gets a listener. It reads the object itself, so the history must still be alive when
    // a listener is removed, the destructor's call included.
    auto* system = dynamic_cast<UndoSystem*>(undoSystem);
    if (system == nullptr)
        return;
    if (listen)
        system->AddListener(listener);
    else
        system->RemoveListener(listener);
}

UndoSystemDisplay::UndoSystemDisplay(const std::string& name, IPresetManager::IUndoSystem* undoSystem)
    : SmartComponent(name), ISmartComponentListener(name + "_Listener"), mUndoSystem(undoSystem)
{
}

UndoSystemDisplay::~UndoSystemDisplay()
{
    ListenToUndoSystem(mUndoSystem, this, false);
    ForgetButtons();
}

Button* UndoSystemDisplay::FindButton(const std::string& name)
{
    auto* button = dynamic_cast<Button*>(GetChildByName(name, false));
    if (button == nullptr)
        throw CException("undosystemdisplay " + getName().toStdString() + " needs a button child named \"" + name
                             + "\"",
                         kLocation, __LINE__);
    return button;
}

void UndoSystemDisplay::UpdateAfterChildrenLoading()
{
    ForgetButtons();
    // The three lookups come before the first assignment: a missing button throws while the slots
    // are still null, and no listener has been added yet.
    Button* undo = FindButton("Undo");
    Button* redo = FindButton("Redo");
    Button* showHistory = FindButton("ShowHistory");
    mUndoButton = undo;
    mRedoButton = redo;
    mShowHistoryButton = showHistory;
    // ShowHistory is listened to although its clicks are ignored: the destruction notice is what
    // clears its slot.
    for (Button* button : {mUndoButton, mRedoButton, mShowHistoryButton})
        button->AddListener(this);
    ListenToUndoSystem(mUndoSystem, this, true);
    // The listener hears of later changes; the present state has to be fetched once by hand.
    OnUndoSystemChanged();
}

void UndoSystemDisplay::ForgetButtons()
{
    for (Button* button : {mUndoButton, mRedoButton, mShowHistoryButton})
        if (button != nullptr)
            button->RemoveListener(this);
    mUndoButton = mRedoButton = mShowHistoryButton = nullptr;
}

void UndoSystemDisplay::onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component)
{
    // A button removed from the GUI takes the others' wiring with it rather than leave a dangling one.
    if (component == mUndoButton || component == mRedoButton || component == mShowHistoryButton)
    {
        for (Button** slot : {&mUndoButton, &mRedoButton, &mShowHistoryButton})
            if (*slot == component)
                *slot = nullptr;
    }
}

void UndoSystemDisplay::onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent&)
{
    if (mUndoSystem == nullptr || component == nullptr || component == mShowHistoryButton)
        return;
    try
    {
        if (component == mUndoButton)
        {
            mUndoSystem->Undo();
            // The slot held the clicked button a moment ago; it is tested again because Undo() may
            // run code that destroys the button and so clears the slot.
            if (mUndoButton != nullptr)
                mUndoButton->SetToggleState(false);
        }
        else if (component == mRedoButton)
        {
            mUndoSystem->Redo();
            if (mRedoButton != nullptr)
                mRedoButton->SetToggleState(false);
        }
    }
    catch (const std::exception& error)
    {
        VLOG(LogChannel::kGui, CLog::kError, getName().toStdString() + ": " + error.what());
    }
}

std::string UndoSystemDisplay::CutTooltip(const std::string& text)
{
    if (text.size() < kMaxTooltipBytes)
        return text;
    // A text of 149 bytes passes whole, one of 150 is cut to at most 147 plus the dots.
    return text.substr(0, Utf8CutLength(text, kKeptTooltipBytes)) + "...";
}

std::string UndoSystemDisplay::StepText(const std::string& word, bool possible, const std::string& transaction)
{
    return CutTooltip(possible ? word + " \"" + transaction + "\"" : word);
}

void UndoSystemDisplay::OnUndoSystemChanged()
{
    const bool canUndo = mUndoSystem != nullptr && mUndoSystem->CanUndo();
    const bool canRedo = mUndoSystem != nullptr && mUndoSystem->CanRedo();
    // The current index names the step Undo would take back, the next one the step Redo would
    // bring: at index 3 the tooltips name transactions 3 and 4. With neither step possible the
    // history, which may be null, is not asked.
    const auto current = canUndo || canRedo ? static_cast<std::uint32_t>(mUndoSystem->GetCurrentTransactionIndex()) : 0u;
    if (mUndoButton != nullptr)
    {
        mUndoButton->setEnabled(canUndo);
        mUndoButton->SetTooltipText(StepText("Undo", canUndo, canUndo ? mUndoSystem->GetTransactionName(current) : ""));
    }
    if (mRedoButton != nullptr)
    {
        mRedoButton->setEnabled(canRedo);
        mRedoButton->SetTooltipText(
            StepText("Redo", canRedo, canRedo ? mUndoSystem->GetTransactionName(current + 1) : ""));
    }
}

} // namespace Velquin::JuceVelquinLib
