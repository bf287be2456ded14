#pragma once
// The step sequencer ("step-sequencer"): one slider child per step, each bound to its step's parameter, and
// the sequencer's own parameters: the length (number of active steps), the playing position, then one link
// parameter per step (link on) and one accent parameter per step (accent on). A press on the steps draws
// with one of four tools: draw, line, erase (also the right button with the draw tool) and plain slider
// handling (also ctrl with the draw tool). The current step, accents and links colour and widen the
// sliders; an axis, a trail behind the current step and a veil over the inactive steps are painted over.
// Host writes: during a press every step the sequencer sets holds one edit gesture (marked on its slider)
// until any mouse-up, and the press is one undo step. A press cut by a rebuild, a hidden or disabled
// sequencer or its going closes them at once. The "EraseAll" and "Randomize" slots write each step as
// begin / set / end (a step already held by a press is only set).
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/GestureUndoStep.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Slider;

struct StepSequencerAttributes
{
    juce::Colour accentColour{0x00000000u};
    juce::Colour currentColour{0x00000000u};
    juce::Colour axisColour{0x00000000u};
    bool drawGradient = true;
    float gradientAlpha = 0.3f;
    bool glowOnAxis = false;
    std::int64_t maxStep = 0;
    std::int64_t minStep = 0;
    bool link = true;
    bool accent = true;
    bool uniformStepsColour = false;
};

class StepSequencer : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DeclarativeUI::ISmartComponentListener
{
public:
    enum Tool : std::int32_t
    {
        kDraw = 0,
        kLine = 1,
        kErase = 2,
        kSlider = 3,
    };

    // The factory of "step-sequencer": the record, the widget, MIDI learn and the tooltip. Throws
    // CException (see the constructor).
    static StepSequencer* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    static StepSequencerAttributes GetStepSequencerAttributes(const XmlNode* node,
                                                              DeclarativeUI::XmlBuildContext& context);

    // Throws CException for fewer than 2 steps, a min-step outside 0..max-step and a parameter list
    // shorter than its layout (2 + one per step for links and for accents).
    StepSequencer(const std::string& name, const StepSequencerAttributes& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);
    ~StepSequencer() override;

    // Throws CException when the number of children is not max-step.
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void PaintOverlay(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void OnShowingChanged(bool showing) override;
    void enablementChanged() override;

    void UpdateViewFromModel(std::int32_t paramId) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& event) override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;

    // Sets step i (clamped to 0..1) inside the press's gesture of its slider; nothing past the steps or
    // for a child that is no slider.
    void SetStepValue(std::size_t step, float value);
    // The current tool at (x, y) of the widget.
    void ApplyEdit(int x, int y);
    void ReadParameters();
    void UpdateSteps();
    std::size_t FindStepAtX(int x) const;

    // The slots.
    void SelectCurrentTool(int tool);
    void EraseAll();
    void Randomize();
    // Ends a press without its release: every gesture the sequencer opened and its undo step closed.
    void CancelPress();

    std::int32_t GetTool() const { return mTool; }
    std::int32_t GetSavedTool() const { return mSavedTool; }
    std::int64_t GetCurrentStep() const { return mCurrentStep; }
    std::int64_t GetActiveSteps() const { return mActiveSteps; }
    std::int64_t GetMaxStep() const { return mMaxStep; }
    std::size_t GetFirstAccentParamIndex() const { return mFirstAccentParamIndex; }
    const std::vector<int>& GetBaseWidths() const { return mBaseWidths; }
    std::size_t GetEditedCount() const { return mEditedSliders.size(); }
    bool IsUndoStepOpen() const { return mUndoStep.IsOpen(); }
    juce::Colour GetStepBackgroundColour() const { return mStepBackgroundColour; }

private:
    Slider* SliderAt(std::size_t step) const;
    float ParamValue(std::size_t position);
    // The step under x, never past the last.
    std::int64_t StepAt(int x) const;
    // Ends every gesture of mEditedSliders.
    void CloseEditedSliders();
    // Drags on the sliders change their values (on) or only the sequencer sees them (off).
    void SetSlidersHandleMouse(bool on);
    void Refresh();
    void DetachChildren();

    std::vector<float> mLinkValues;
    std::vector<int> mBaseWidths;
    std::vector<float> mAccentValues;
    std::int32_t mTool = kDraw;
    std::int32_t mSavedTool = kDraw;
    std::uint64_t mRampStartStep = 0;
    float mRampStartValue = 0.0f;
    std::int64_t mEditStep = 0;
    float mEditValue = 0.0f;
    std::int64_t mCurrentStep = 0;
    std::int64_t mActiveSteps = 0;
    std::int64_t mMaxStep = 0;
    std::int64_t mMinStep = 0;
    std::vector<std::int32_t> mParamIds;
    juce::Colour mStepBackgroundColour;
    juce::Colour mStepColour;
    juce::Colour mAccentColour;
    juce::Colour mCurrentColour;
    juce::Colour mInactiveColour;
    juce::Colour mAxisColour;
    float mGradientAlpha = 0.3f;
    bool mDrawGradient = true;
    bool mGlowOnAxis = false;
    bool mUniformStepsColour = false;
    std::size_t mLengthParamIndex = 0;
    std::size_t mPositionParamIndex = 1;
    std::size_t mFirstLinkParamIndex = 2;
    std::size_t mFirstAccentParamIndex = 2;
    bool mLink = true;
    bool mAccent = true;
    std::vector<juce::Component::SafePointer<Slider>> mEditedSliders;
    std::vector<juce::Component::SafePointer<DeclarativeUI::SmartComponent>> mListenedChildren;
    GestureUndoStep mUndoStep;
};

} // namespace Velquin::JuceVelquinLib
