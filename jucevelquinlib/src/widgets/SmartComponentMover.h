#pragma once
// The debug toolbar's "Component Mover": shows the selected component's name and bounds and moves it by
// an alt-drag, by the arrow keys (one pixel, kept inside its parent) or by bounds typed and confirmed with
// Return. Drags and keys also record the bounds relative to the parent, so that they survive its resize.
// Thread: message.
#include "jucevelquinlib/src/widgets/DebugToolbarComponent.h"

namespace Velquin::JuceVelquinLib {

class SmartComponentMover : public DebugToolbarComponent
{
public:
    static constexpr char kName[] = "Component Mover";

    explicit SmartComponentMover(const std::string& name);

    void RefreshFromComponent() override;

    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    bool keyPressed(const juce::KeyPress& key) override;
    // A text that is no expression is logged and leaves the bounds as they are.
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

private:
    // Moves the selection to (x, y) kept inside its parent (or its display) and records the bounds
    // relative to a smart parent.
    void MoveSelectedTo(int x, int y);

    int mSavedX = 0;
    int mSavedY = 0;
};

} // namespace Velquin::JuceVelquinLib
