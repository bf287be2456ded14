#pragma once
// A combobox whose choice is made in a panel designed elsewhere in the GUI XML instead of a menu: one
// button per item (panel name + "_Item" + 1, 2, ...) and an optional close button (panel name +
// "_Close"). A click on the combobox shows the panel beside it (explicit coordinates or a placement code);
// a click on an item button sets the parameter in one edit gesture and closes the panel after a delay.
// The panel is a popup: opaque and in front while open. Any listened component that goes makes the
// combobox forget the panel and its buttons.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/widgets/Combobox.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;

class ComboboxCustom : public Combobox, public DeclarativeUI::ISmartComponentListener, public juce::Timer
{
public:
    static constexpr std::int32_t kExplicitPlacement = 128;

    // Explicit coordinates (-1: unset).
    ComboboxCustom(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::int32_t paramId, DeclarativeUI::SmartComponent* panel, float x, float y, bool relative,
                   bool changePosition);
    // A placement code with its padding.
    ComboboxCustom(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::int32_t paramId, DeclarativeUI::SmartComponent* panel, std::int32_t placement,
                   std::int32_t padding);
    ~ComboboxCustom() override;

    // "combobox-custom". Throws CException on bad attributes or a missing panel.
    static ComboboxCustom* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    // "0" is 128; otherwise one or two parts ("C" or side and mode letters) or'ed. Throws CException.
    static std::int32_t ParsePlacement(const std::string& text);
    static std::int32_t ParsePlacementPair(char side, char mode);

    void InitCustomComponent();
    void CollectItems();
    void OpenCustomComponent();
    void RefreshItems();
    // The panel's top-left for a placement code, clamped inside its parent (float arithmetic).
    static juce::Point<float> ComputePlacement(std::int32_t code, float padding, juce::Rectangle<float> combobox,
                                               juce::Point<float> panelSize, juce::Point<float> parentSize);

    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    bool canSmartComponentChangeVisibility(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    bool IsOpen() const { return mIsOpen; }
    DeclarativeUI::SmartComponent* GetCustomComponent() const { return mCustomComponent.getComponent(); }
    // Item buttons by item index; null where an item has none. Kept as smart components: a button being
    // destroyed is no Button any more while its listeners hear of it.
    const std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>>& GetItems() const { return mItems; }
    std::int32_t GetPlacement() const { return mPlacement; }
    float GetCompX() const { return mCompX; }
    float GetCompY() const { return mCompY; }
    std::int32_t GetCloseTimerMs() const { return mCloseTimerMs; }

private:
    // Whatever "show-popup" says, the panel opens.
    void OpenChoice() override;
    void RefuseClick(bool takenByLearn, bool validController) override;
    // The item of a listened button chosen: one edit gesture of the parameter, then the panel stays open
    // (refreshed) or closes after its delay; false when the component is no item button.
    bool ChooseItemOf(DeclarativeUI::SmartComponent* component, bool keepOpen);
    void ClosePanel();
    void PlacePanel();
    // The component the panel is placed in: its owner, also while it is lifted in front.
    juce::Component* PanelHome() const;
    void StopListening(DeclarativeUI::SmartComponent* except);

    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mCustomComponent;
    std::string mCustomCompText;
    float mCompX = -1.0f;
    float mCompY = -1.0f;
    bool mRelativeToCombobox = false;
    bool mChangeCompPos = true;
    std::int32_t mPlacement = kExplicitPlacement;
    std::int32_t mPaddingAroundComp = 0;
    bool mIsOpen = false;
    bool mCloseOnClick = true;
    bool mCloseOnDoubleClick = false;
    bool mSetItemText = false;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mItems;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mCloseButton;
    std::int32_t mCloseTimerMs = 300;
};

} // namespace Velquin::JuceVelquinLib
