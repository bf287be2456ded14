#pragma once
// The interface of objects that watch smart components (actions, groups, widgets): the component's mouse,
// text, geometry and visibility events reach them in the order of the component's listener set.
// A listener may remove itself or others, or delete the component, from inside any notice.
// Thread: message.
#include <string>

namespace juce {
class MouseEvent;
}

namespace Velquin::JuceVelquinLib::DeclarativeUI {

class SmartComponent;

class ISmartComponentListener
{
public:
    explicit ISmartComponentListener(std::string name = std::string()) : mListenerName(std::move(name)) {}
    virtual ~ISmartComponentListener() = default;

    virtual void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) = 0;
    virtual void onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseMove(SmartComponent*, const juce::MouseEvent&) {}
    // A button-like widget changed its state.
    virtual void onSmartComponentStateChanged(SmartComponent*) {}
    virtual void onSmartComponentTextChanged(SmartComponent*) {}
    virtual void onSmartComponentEditFinished(SmartComponent*, bool) {}
    virtual void onSmartComponentReturnKeyPressed(SmartComponent*) {}
    virtual void onSmartComponentResized(SmartComponent*) {}
    virtual void onSmartComponentReserved(SmartComponent*) {}
    virtual void onSmartComponentMoved(SmartComponent*) {}
    // False vetoes the change.
    virtual bool canSmartComponentChangeVisibility(SmartComponent*, bool /*visible*/) { return true; }
    virtual void onSmartComponentVisibilityChanged(SmartComponent*, bool /*showing*/) {}
    virtual void onSmartComponentDestroyed(SmartComponent*) {}
    // Once the whole editor is built.
    virtual void InitAfterAllGUILoaded() {}

    std::string GetName() const { return mListenerName; }

private:
    std::string mListenerName;
};

} // namespace Velquin::JuceVelquinLib::DeclarativeUI
