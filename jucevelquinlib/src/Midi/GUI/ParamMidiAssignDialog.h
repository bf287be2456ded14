#pragma once
// The "MIDI Control Setup" panel that opens beside a control clicked while MIDI learn is on: the
// parameter's name, the controller assigned to it, its range (two vertical sliders) and relative mode, and
// a button that removes the assignment. A speech bubble drawn inside the editor whose arrow points at the
// control; the learning itself is the controller's, the panel refreshes from the announcements of changed
// assignments and hides when learn mode goes off. Every edit goes to the user configurations.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Velquin::JuceVelquinLib {

class Button;
class IMidiAssignmentManager;

class ParamMidiAssignDialog : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::IViewControlled,
                              public juce::Button::Listener,
                              public juce::Slider::Listener
{
public:
    static constexpr int kWidth = 310;
    static constexpr int kHeight = 120;
    // The dialog's size plus the gap between the arrow's tip and the control.
    static constexpr int kHorizontalRoom = 330;
    static constexpr int kVerticalRoom = 140;

    // `ids`: the assignment announcement parameter, then the learn-mode parameter.
    ParamMidiAssignDialog(IMidiAssignmentManager* manager, DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<std::int32_t>& ids);
    ~ParamMidiAssignDialog() override;

    // Refreshes every child from mParamId and the manager's user configuration.
    void UpdateFromAssignment();
    // Moves the dialog beside the control (left before right, above before below) and points the arrow.
    void PlaceNextToComponent(juce::Component& control);

    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    // Clears the learn selection first, so that later controllers are no longer learned.
    void Hide(const std::string& text) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;

    std::int32_t mParamId = -1; // the parameter shown; the view sets it before refreshing

    // For the view's tests and the editor checks.
    juce::Label& GetTitleLabel() { return mTitleLabel; }
    juce::Label& GetParamNameLabel() { return mParamNameLabel; }
    juce::Label& GetStatusLabel() { return mStatusLabel; }
    juce::Label& GetControllerLabel() { return mControllerLabel; }
    juce::Label& GetMinLabel() { return mMinLabel; }
    juce::Label& GetMaxLabel() { return mMaxLabel; }
    juce::TextButton& GetUnassignButton() { return mUnassignButton; }
    juce::ToggleButton& GetRelativeToggle() { return mRelativeToggle; }
    juce::Slider& GetMinSlider() { return mMinSlider; }
    juce::Slider& GetMaxSlider() { return mMaxSlider; }
    juce::BubbleMessageComponent& GetBubble() { return mBubble; }
    Button* GetCloseButton() const { return mCloseButton.get(); }
    juce::Component& GetFrame() { return mFrame; }
    std::int32_t GetCC() const { return mCC; }
    std::int32_t GetChannel() const { return mChannel; }
    bool IsPlacedLeft() const { return mPlacedLeft; }
    bool IsPlacedAbove() const { return mPlacedAbove; }

    // The outline of the panel and of its header, arrow included.
    juce::Path GetBodyPath() const;
    juce::Path GetHeaderPath() const;

private:
    void ShowBubble(juce::Slider& slider);

    juce::Label mTitleLabel;
    std::unique_ptr<Button> mCloseButton;
    juce::BubbleMessageComponent mBubble;
    juce::Label mParamNameLabel;
    juce::Label mLearningLabel;
    juce::Label mStatusLabel;
    juce::Label mControllerLabel;
    juce::Label mMinLabel;
    juce::Label mMaxLabel;
    juce::TextButton mUnassignButton;
    juce::ToggleButton mRelativeToggle;
    juce::Slider mMinSlider;
    juce::Slider mMaxSlider;
    juce::Component mFrame;
    IMidiAssignmentManager* mManager; // not owned
    std::int32_t mCC = -1;
    std::int32_t mChannel = -1;
    bool mPlacedLeft = true;
    bool mPlacedAbove = true;
};

} // namespace Velquin::JuceVelquinLib
