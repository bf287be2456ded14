#pragma once
// One press-and-drag sweeping over a group of buttons or sliders ("click_and_drag_selector"): the buttons
// crossed take the pressed button's toggle state, and each slider crossed takes the value under the pointer
// as if it had been pressed there (its own gesture, ended at the release). The watched components click on
// mouse down. Off the sliders the pointer is projected onto the pressed slider's row or column, so a sweep
// over a row of faders needs no exact height.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/actions/ActionListening.h"
#include "jucevelquinlib/src/widgets/Slider.h"
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Button;

class ClickAndDragSelector : public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);

    ClickAndDragSelector(const std::string& name, DeclarativeUI::SmartComponent* parent);
    ~ClickAndDragSelector() override;

    // Throws CException for a component that does not click on mouse down.
    void AddChild(DeclarativeUI::SmartComponent* component);

    float GetDragValue() const { return mDragValue; }
    std::size_t GetWatchedCount() const { return mWatched.size(); }

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;

private:
    template <typename T>
    T* At(juce::Point<int> point) const;
    void DragButtons(DeclarativeUI::SmartComponent* source, Button* button);
    void DragSliders(Slider* source, const juce::MouseEvent& event, juce::Point<int> point);
    void DragISliders(ISlider* source, const juce::MouseEvent& event, juce::Point<int> point);

    DeclarativeUI::SmartComponent* mParent;
    std::vector<DeclarativeUI::SmartComponent*> mWatched;
    bool mDragStarted = false;
    float mDragValue = -1.0f;
    bool mBusy = false;
    // Sliders reached may be any under the parent, watched or not: they are held so that one going is seen.
    juce::Component::SafePointer<Slider> mLastSlider;
    std::vector<juce::Component::SafePointer<Slider>> mTouchedSliders;
    juce::Component::SafePointer<ISlider> mLastISlider;
    std::vector<juce::Component::SafePointer<ISlider>> mTouchedISliders;
    ActionListening mListening;
};

} // namespace Velquin::JuceVelquinLib
