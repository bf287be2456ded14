#pragma once
// The undo and redo buttons of the editor ("undosystemdisplay"): three Button children that the GUI XML
// places inside it, "Undo", "Redo" and "ShowHistory". Undo and Redo step through the plug-in's edit
// history and are enabled only when there is a step to take; their tooltips name that transaction.
// ShowHistory is left to the GUI XML's connections. The display follows every change of the history.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/Preset/IPresetManager.h"

#include <string>

namespace Velquin::JuceVelquinLib {

class Button;

// Adds (or removes) a listener of the history; the listeners live on the undo system that implements it.
// Nothing for a null history.
void ListenToUndoSystem(IPresetManager::IUndoSystem* undoSystem, IPresetManager::IUndoSystem::Listener* listener,
                        bool listen);

class UndoSystemDisplay : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public IPresetManager::IUndoSystem::Listener
{
public:
    // Tooltips of this many bytes or more are cut.
    static constexpr std::size_t kMaxTooltipBytes = 150;

    // Without an undo system both buttons stay disabled.
    UndoSystemDisplay(const std::string& name, IPresetManager::IUndoSystem* undoSystem);
    ~UndoSystemDisplay() override;

    // Finds the three buttons (throws CException naming a missing one) and shows the history's state.
    void UpdateAfterChildrenLoading() override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void OnUndoSystemChanged() override;

    // "Undo \"name\"" (or "Redo ...") cut to fit a tooltip; the bare word when there is no step to take.
    static std::string StepText(const std::string& word, bool possible, const std::string& transaction);
    // The text itself below kMaxTooltipBytes; otherwise its first 147 bytes, never splitting a UTF-8
    // character, then "...".
    static std::string CutTooltip(const std::string& text);

private:
    Button* FindButton(const std::string& name);
    void ForgetButtons();

    IPresetManager::IUndoSystem* mUndoSystem; // not owned
    Button* mUndoButton = nullptr;
    Button* mRedoButton = nullptr;
    Button* mShowHistoryButton = nullptr;
};

} // namespace Velquin::JuceVelquinLib
