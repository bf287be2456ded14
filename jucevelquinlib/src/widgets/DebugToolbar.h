#pragma once
// The designer's strip over the editor, shown when the GUI XML's "sharedcomponents" holds "debugtoolbar":
// it hears every named component, selects the one alt+clicked (its debug highlight on) and shows it in its
// two tools, the "Component Mover" and the "Component Param Editor"; "Save" writes the typed display
// names (the view, which hears the buttons too, writes the bounds) and "Rebuild" rebuilds the GUI.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/IDebugToolbar.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class SmartComponentMover;
class SmartComponentParamEditor;

class DebugToolbar : public DeclarativeUI::ISmartComponentListener,
                     public DeclarativeUI::SmartComponent,
                     public DeclarativeUI::IDebugToolbar
{
public:
    static constexpr int kWidth = 1400;
    static constexpr int kHeight = 60;

    DebugToolbar();
    ~DebugToolbar() override;

    // IDebugToolbar. Attaching makes new tools and the buttons "Save" and "Rebuild"; null leaves none.
    void AttachListener(DeclarativeUI::ISmartComponentListener* listener) override;
    void ListenToComponents(const std::map<std::string, DeclarativeUI::SmartComponent*>& components) override;
    DeclarativeUI::SmartComponent* GetSelected() const override { return mSelected; }
    void SetDescriptionPathSource(std::function<std::string()> source) override;

    void AddButton(const std::string& text);
    SmartComponentMover* GetMover() const { return mMover.get(); }
    SmartComponentParamEditor* GetParamEditor() const { return mParamEditor.get(); }
    const std::vector<std::unique_ptr<Button>>& GetButtons() const { return mButtons; }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    // The arrow keys after an alt+click move the selection: the toolbar holds the focus then.
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

private:
    void Select(DeclarativeUI::SmartComponent* component);
    // Both tools show the selection (null: nothing).
    void RefreshTools();
    void StopListening();
    // "Save" and "Rebuild" side by side from x 900, or stacked at the right edge of a narrower strip.
    void LayoutButtons();

    DeclarativeUI::SmartComponent* mSelected = nullptr;
    DeclarativeUI::ISmartComponentListener* mListener = nullptr;
    std::unique_ptr<SmartComponentMover> mMover;
    std::unique_ptr<SmartComponentParamEditor> mParamEditor;
    std::vector<std::unique_ptr<Button>> mButtons;
    // The components this toolbar listens to, until they go.
    std::set<DeclarativeUI::SmartComponent*> mHeard;
    std::function<std::string()> mDescriptionPath;
};

} // namespace Velquin::JuceVelquinLib
