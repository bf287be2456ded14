#pragma once
// The simple slider of the widget library ("knob", "fader"): one bound parameter, drawn from a numbered
// image sequence, a cursor image on a track, colour bars, a glyph band or the value as text, chosen by
// "style". Drags, clicks on a fader track, the double-click reset, the inline value editor and the glide
// back to the default reach the parameter through its binding as begin / set / end edit.
// Thread: message.
#include "basictools/math/mapping/Mapping.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

enum SliderStyle : std::int32_t
{
    kRotaryKnob = 0,
    kVerticalFader = 1,
    kVerticalBar = 2,
    kVerticalFaderAndBar = 3,
    kHorizontalFader = 4,
    kHorizontalBar = 5,
    kHorizontalFaderAndBar = 6,
    kDraggableText = 7,
    kDraggableIcon = 8,
};

// What the slider's element says, read before the slider exists.
struct SSliderAttribute
{
    std::string image;
    std::int32_t imageCount = 0;
    SliderStyle style = kRotaryKnob;
    MappingTools::Mapping mapping;
    std::int32_t precision = -1;
    std::int32_t finePrecision = -1;
    std::int32_t resetMs = -1;
    std::int32_t cursorSize = 0;
    bool reverse = false;
    bool hasMapping = false;
    std::int32_t discreteValueOffset = 0;
    float origin = 0.0f;
    bool fineTune = true;
    bool followMouse = false;
    bool unboundedDrag = true;
    bool circular = false;
    bool showGhost = false;
    float innerWidth = 1.0f;
    std::int32_t shiftPx = 0;
    std::int32_t croppingMin = 0;
    std::int32_t croppingMax = 0;
};

class Slider : public DeclarativeUI::SmartComponent,
               public DeclarativeUI::IViewControlled,
               public juce::TextEditor::Listener
{
public:
    // The factory of "knob" and "fader": the slider with its image, size, focus colours and parameter
    // attributes. Every failure is a CException; the caller owns the result.
    static Slider* Create(XmlNode* element, const std::string& name, DeclarativeUI::XmlBuildContext& context);
    // Reads the record; also used by the creators of the slider's subclasses.
    static SSliderAttribute GetSliderAttribute(const XmlNode* element, DeclarativeUI::XmlBuildContext& context);

    Slider(const std::string& name, const SSliderAttribute& attributes,
           DeclarativeUI::IParameterControllerGenerator* generator, std::int32_t paramId);
    ~Slider() override;

    // Applies a displayed value (0..1) coming from the user to the parameter.
    virtual void SetNormalizedValue(float value);
    // Pixels of mouse travel for the whole range; sets whether the drag runs fine-tuned.
    virtual float GetDragSensitivity(const juce::MouseEvent& event);

    // The parameter value as the slider shows it: snapped to the discrete steps, reversed when set.
    float QuantizeNormalizedValue(float value);

    // ---- JUCE ----
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void inputAttemptWhenModal() override;

    // ---- SmartComponent ----
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void SetSizeFromImage(const std::string& key) override;

    // ---- Binding ----
    void UpdateViewFromModel(std::int32_t paramId) override;
    void UpdateViewFromModelValue(std::int32_t paramId, float value) override;
    std::string GetParamValueAsString(std::int32_t paramId) override;
    // A continuous value as its text: the mapped value at the mapping's precision, or at its fine
    // precision when the value has a finer part.
    static std::string MappedValueText(const MappingTools::Mapping& mapping, float normalized);
    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    bool CreateSignal(DeclarativeUI::Signals* component, const std::string& name) override;
    bool CreateSlot(DeclarativeUI::Slots* component, const std::string& name) override;

    // ---- Text editor (kDraggableText) ----
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& editor) override;
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void ShowTextEditor(bool show);

    // ---- Drawing parts ----
    void DrawImageSequence(juce::Graphics& g, const std::string& key);
    void DrawCursor(juce::Graphics& g, float value);
    juce::Rectangle<int> GetCursorBounds(const juce::Image& image, float value) const;

    // Read access for tests and subclasses.
    SliderStyle GetStyle() const { return mStyle; }
    std::int32_t GetImageCount() const { return mImageCount; }
    std::int32_t GetDiscreteCount() const { return mDiscreteCount; }
    std::int32_t GetFrameIndex() const { return mFrameIndex; }
    std::int32_t GetGhostFrameIndex() const { return mGhostFrameIndex; }
    float GetGhostValue() const { return mGhostValue; }
    bool IsReversed() const { return mReverse; }
    float GetInnerWidth() const { return mInnerWidth; }
    const MappingTools::Mapping& GetMapping() const { return mMapping; }
    std::int32_t GetResetTime() const { return mResetTimer.mResetMs; }
    juce::Timer& GetResetTimer() { return mResetTimer; }
    bool IsEditOpen() const { return mEditOpen; }
    // A gesture another component opened on the slider's parameter: the slider's release, or its going,
    // closes it as its own.
    void MarkEditOpen() { mEditOpen = true; }
    // Closes the open gesture, whoever opened it.
    void CloseEdit();
    juce::Colour GetFocusedBackgroundColour() const { return mFocusedBackgroundColour; }
    juce::Colour GetFocusedBorderColour() const { return mFocusedBorderColour; }
    bool GetTypeValue() const { return mTypeValue; }
    std::int32_t GetReferenceHeight() const { return mReferenceHeight; }
    juce::TextEditor* GetTextEditor() const { return mTextEditor.get(); }
    std::int32_t GetDiscreteValueOffset() const { return mDiscreteValueOffset; }
    bool GetFollowMouse() const { return mFollowMouse; }
    bool GetFineTune() const { return mFineTune; }

    // A gesture handed from another component (a click-and-drag sweep): while ignore-own-drag is set the
    // slider's own drags change nothing; without keep-grip a press on a fader takes the value under the
    // pointer even next to the thumb.
    bool GetIgnoreOwnDrag() const { return mIgnoreOwnDrag; }
    void SetIgnoreOwnDrag(bool ignore) { mIgnoreOwnDrag = ignore; }
    bool GetKeepGrip() const { return mKeepGrip; }
    void SetKeepGrip(bool keep) { mKeepGrip = keep; }
    bool GetUnboundedDrag() const { return mUnboundedDrag; }
    void SetUnboundedDrag(bool unbounded) { mUnboundedDrag = unbounded; }

protected:
    // For subclasses that change the current parameter or decide the drag sensitivity themselves.
    void SetDiscreteCount(std::int32_t count) { mDiscreteCount = count; }
    void SetFineTuneActive(bool active) { mFineTuneActive = active; }

private:
    // Glides the value back to the default after a release, in steps of at most 10 ms.
    class TimerReset : public juce::Timer
    {
    public:
        explicit TimerReset(Slider& owner) : mOwner(owner) {}
        void timerCallback() override;
        // At a mouse up: stop, count the steps and start from the displayed value.
        void Arm();

        Slider& mOwner;
        std::int32_t mResetMs = 0;
        std::int32_t mStepsLeft = 0;
        float mReleaseValue = 0.0f;
    };

    DeclarativeUI::IParameterController* Current() { return GetParameterController(-1); }
    float DisplayedValue() { return QuantizeNormalizedValue(Current()->GetValue()); }
    bool IsVertical() const;
    bool IsHorizontal() const;
    bool IsFader() const;
    bool IsEnabledHere() const;
    bool InLearnMode() const;
    // The learn overlay of the first parameter entry; sets the overlay colour on g when it applies.
    bool PaintLearnOverlay(juce::Graphics& g) const;
    // The frame (from 1) that the value shows among n images.
    static std::int32_t FrameFor(float value, std::int32_t count);
    float RoundingDelta(float value) const;
    void PutPointerBackOnValue(const juce::MouseEvent& event);
    // The offset and size of a bar across the given length: centred, the inner width's share of it.
    std::pair<int, int> InnerSpan(int length) const;
    juce::Colour BarGhostColour() const;
    void DrawBand(juce::Graphics& g, float value);
    void DrawVerticalBar(juce::Graphics& g, float value);
    void DrawHorizontalBar(juce::Graphics& g, float value);
    void DrawText(juce::Graphics& g);
    void DrawIcon(juce::Graphics& g, float value);
    void ApplyEditorColours();

    bool mMoved = false;
    std::int32_t mImageCount = 0;
    std::int32_t mDiscreteCount = -1;
    std::int32_t mDragSteps = -1;
    float mGuiOldValueNormalized = 0.0f;
    float mLastMouseX = 0.0f;
    float mLastMouseY = 0.0f;
    SliderStyle mStyle = kRotaryKnob;
    bool mReverse = false;
    bool mCircular = false;
    std::int32_t mCursorSize = 0;
    MappingTools::Mapping mMapping;
    float mRoundingDelta = 0.0f;
    bool mFineTuneActive = false;
    bool mFineTune = true;
    bool mFollowMouse = false;
    TimerReset mResetTimer;
    std::int32_t mDiscreteValueOffset = 0;
    float mOrigin = 0.0f;
    std::int32_t mFrameIndex = 1;
    std::int32_t mCroppingMin = 0;
    std::int32_t mCroppingMax = 0;
    std::unique_ptr<boost::signals2::signal<void(double, double)>> mValueScaledChanged;
    std::unique_ptr<juce::TextEditor> mTextEditor;
    juce::Colour mFocusedBackgroundColour{0x00FFFFFFu};
    juce::Colour mFocusedBorderColour{0x00FFFFFFu};
    bool mTypeValue = false;
    bool mShowGhost = false;
    float mGhostValue = -1.0f;
    std::int32_t mGhostFrameIndex = 1;
    float mInnerWidth = 1.0f;
    std::int32_t mShiftPx = 0;
    std::int32_t mReferenceHeight = 0;
    bool mUnboundedDrag = true;
    bool mEditOpen = false;
    bool mIgnoreOwnDrag = false;
    bool mKeepGrip = true;
};

} // namespace Velquin::JuceVelquinLib
