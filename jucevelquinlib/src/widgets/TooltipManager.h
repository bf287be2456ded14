#pragma once
// The tooltip managers: they watch registered widgets and hand the hovered one to their display, the
// "text_tooltip" bubble or the message area. The base decides when: entering a widget shows its tooltip at
// once, then a 50 ms cycle shows it again (so a dragged knob's value follows) until a hide stops it. The
// subclasses decide what: TextTooltipManager shows a widget's "tooltip" text; ParamTooltipManager the
// name and value of its bound parameters, and arms the message area's value popup.
// The display and the registered widgets are not owned; a widget that goes is forgotten.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipEntry.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipServices.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class MessageManager;
class MessageManagerControlled;
class Tooltip;

template <typename T>
class TooltipManager : public juce::Timer,
                       public DeclarativeUI::ISmartComponentListener,
                       public DeclarativeUI::ITooltipRegistry<T>
{
public:
    static constexpr int kCycleMs = 50;
    static constexpr int kHideDelayMs = 50;

    // `display`: a Tooltip or a MessageManager.
    explicit TooltipManager(juce::Component* display);
    ~TooltipManager() override;
    TooltipManager(const TooltipManager&) = delete;
    TooltipManager& operator=(const TooltipManager&) = delete;

    virtual void ShowTooltip(T* value) = 0;

    void RegisterTooltip(DeclarativeUI::SmartComponent* widget, T* value) override;
    // The text tooltips always hide after 50 ms, whatever is asked.
    void HideTooltip(int delayMs) override;
    // Stops the cycle and forgets the hovered widget without touching the display.
    void Forget();
    void timerCallback() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* widget) override;

    bool IsRegistered(DeclarativeUI::SmartComponent* widget) const { return mRegistered.count(widget) != 0; }
    DeclarativeUI::SmartComponent* GetHovered() const { return mHovered; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    bool IsEnabled() const { return mEnabled; }
    juce::Component* GetDisplay() const { return mDisplay; }

protected:
    MessageManager* MessageDisplay() const;
    MessageManagerControlled* ControlledDisplay() const;
    Tooltip* BubbleDisplay() const;
    // The registered value of the widget, or null.
    T* Find(DeclarativeUI::SmartComponent* widget) const;
    // Makes the widget current and shows its tooltip now.
    void Enter(DeclarativeUI::SmartComponent* widget);

    bool mEnabled = true;
    juce::Component* mDisplay;
    std::map<DeclarativeUI::SmartComponent*, T*> mRegistered;
    DeclarativeUI::SmartComponent* mHovered = nullptr;
};

class TextTooltipManager : public TooltipManager<DeclarativeUI::SmartComponent>
{
public:
    using TooltipManager::TooltipManager;

    void ShowTooltip(DeclarativeUI::SmartComponent* widget) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
};

class ParamTooltipManager : public TooltipManager<DeclarativeUI::IViewControlled>
{
public:
    using TooltipManager::TooltipManager;

    void ShowTooltip(DeclarativeUI::IViewControlled* binding) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* widget, const juce::MouseEvent& event) override;

private:
    // The binding of a parameter-bound widget with its tooltip on, or null.
    DeclarativeUI::IViewControlled* ShownBinding(DeclarativeUI::SmartComponent* widget) const;
    // With a controlled message area: the widget becomes current and its engine description is asked for.
    void AskEngine(DeclarativeUI::SmartComponent* widget);

    std::vector<DeclarativeUI::TooltipEntry> mPopupEntries;
    std::vector<DeclarativeUI::TooltipEntry> mTextEntries;
};

extern template class TooltipManager<DeclarativeUI::SmartComponent>;
extern template class TooltipManager<DeclarativeUI::IViewControlled>;

// The arrangement of a "text_tooltip" element (a bubble and its text manager) or of a "messagemanager"
// element (the message area and both managers). Throws CException on bad attributes.
std::unique_ptr<DeclarativeUI::ITooltipArrangement> MakeBubbleTooltips();
std::unique_ptr<DeclarativeUI::ITooltipArrangement> MakeMessageArea(XmlNode* node,
                                                                    DeclarativeUI::XmlBuildContext& context);

} // namespace Velquin::JuceVelquinLib
