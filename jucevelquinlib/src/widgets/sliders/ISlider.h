#pragma once
// The base of every composed slider ("slider", "softbar", "softknob", ... elements): a smart component bound
// to one or more parameters, carrying the settings record that its element gives (ISliderAttribute). It turns
// mouse drags, clicks, double clicks and the wheel into slider-space values (1 - the parameter's value when
// reversed), runs them through the composition's hooks (SliderComposer, Sliders.h) and writes them through
// the parameter binding; it follows its parameters for painting and offers the views' drawing operations
// that features draw with, so that a feature looks right on every view.
//
// Gestures: every write reaches the host between BeginEdit and EndEdit of that same parameter. The slider
// keeps the gestures it opened: a mouse press closes its own at the release (whatever the hooks answered),
// a wheel turn is one gesture ended by a short pause, the mouse leaving or a press, the animated return to
// the default is one gesture (a press stops it), and a write outside all of these is a gesture of its own.
// Disabling the slider, rebinding an entry and destroying the slider close what is open.
//
// Views derive from ISlider, take the constructor's four arguments, declare `static constexpr char
// kViewName[]` and, when they have attributes of their own, a static GetAttributeTable() that starts from
// their base's table.
// Thread: message (JUCE's mouse callbacks, paint and timers; the registry is built under a static's guard).
#include "basictools/math/mapping/Mapping.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class IMidiAssignmentManager;

namespace DeclarativeUI {
class AttributeRegistry;
class ParametersAttributes;
class XmlBuildContext;
} // namespace DeclarativeUI

// Names of the slider base's attributes, slots and signal.
namespace SliderNames {
inline constexpr char kAutomaticResetMs[] = "automatic-reset-ms";
inline constexpr char kHoverAnimation[] = "hover-animation";
inline constexpr char kHorizontal[] = "horizontal";
inline constexpr char kReverse[] = "reverse";
inline constexpr char kMapping[] = "mapping";
inline constexpr char kMappingMin[] = "mapping-min";
inline constexpr char kMappingMax[] = "mapping-max";
inline constexpr char kMappingPrecision[] = "mapping-precision";
inline constexpr char kShowStandardTooltip[] = "show-standard-tooltip";
inline constexpr char kSliderTooltip[] = "slider-tooltip";
inline constexpr char kMappingPrecisionFineTune[] = "mapping-precision-finetune";
inline constexpr char kFineTune[] = "fine-tune";
inline constexpr char kFollowMouse[] = "follow-mouse";
inline constexpr char kUnboundedDrag[] = "unbounded-drag";
inline constexpr char kDragReleasePos[] = "drag-release-pos";
inline constexpr char kMoveInParent[] = "move-in-parent";
inline constexpr char kValueWrap[] = "value-wrap";
inline constexpr char kDiscreteValueOffset[] = "discrete-value-offset";
inline constexpr char kUseWheel[] = "use-wheel";
inline constexpr char kDiscreteWheel[] = "discrete-wheel";
inline constexpr char kSetParamIdxToPaint[] = "SetParamIdxToPaint";
inline constexpr char kDisableWheel[] = "DisableWheel";
inline constexpr char kSetSliderTooltip[] = "SetSliderTooltip";
inline constexpr char kReverseSlot[] = "Reverse";
inline constexpr char kValueScaledChanged[] = "ValueScaledChanged";
} // namespace SliderNames

// Where the pointer reappears after an unbounded drag.
enum DragReleasePos : std::int32_t
{
    kReleaseAtClick = 0,
    kReleaseAtMiddle = 1,
    kReleaseAtValue = 2,
    kReleaseClipToBounds = 3,
};

// What a mouse hook is asked about (InterceptMouseEvent's kind).
enum InterceptKind : std::int32_t
{
    kInterceptMouseDown = 0,
    kInterceptMouseUp = 1,
    kInterceptDrag = 2,
    kInterceptDoubleClick = 3,
    kInterceptWheelDrag = 4,
    kInterceptMouseMove = 5,
};

// Modifier bits of mouse events (JUCE's ModifierKeys flags).
enum MouseModifierBits : std::int32_t
{
    kModShift = 1,
    kModCtrl = 2,
    kModAlt = 4,
    kModLeft = 16,
    kModRight = 32,
    kModMiddle = 64,
};

// ComputeNewValue's answer: value -1 means no answer; snapped when a step or zone caught the value.
struct ComputedValue
{
    float value = -1.0f;
    bool snapped = false;
};

// A region along the travel (DrawHighlightedRegion): minimum, maximum, mean, and where along a history
// (0..1, newest at 1) the minimum and the maximum were seen.
struct FeedbackStats
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    float mean = 0.0f;
    float minimumPosition = 0.0f;
    float maximumPosition = 0.0f;
};

// What the slider's element says, read before the slider exists (ISlider::ParseSliderAttributes).
struct ISliderAttribute
{
    std::int32_t mOrientation = 0; // 1 horizontal, anything else vertical
    MappingTools::Mapping mMapping;
    std::int32_t mMappingPrecision = -1;
    std::int32_t mMappingPrecisionFineTune = -1;
    std::int32_t mAutomaticResetMs = -1;
    std::int32_t mDiscreteValueOffset = 0;
    bool mHoverAnimation = false;
    bool mHasOwnMapping = false;
    bool mHasPrecision = false;
    bool mFineTune = true;
    bool mFollowMouse = false;
    bool mReverse = false;
    bool mValueWrap = false;
    bool mUseWheel = false;
    bool mDiscreteWheel = false;
    bool mUnboundedDrag = true;
    bool mMoveInParent = false;
    bool mShowStandardTooltip = true;
    std::string mSliderTooltip;
    std::int32_t mDragReleasePos = kReleaseAtClick;
};

// "click" 0, "middle" 1, "value" 2, "clip-to-bounds" 3 (exact); else CException
// "<element>: unknown drag-release-pos : '<text>'".
std::int32_t ParseDragReleasePos(const std::string& text, const std::string& elementName);
// "+"-separated "left", "right", "middle", "ctrl", "cmd", "shift", "alt" as modifier bits; "any" clears
// what came before it. Else CException "unknown mouse modifier '<piece>'".
std::int32_t ParseMouseModifiers(const std::string& text);
// The attribute (element, then style) through the aliases and ParseMouseModifiers; the default when it is
// absent or empty.
std::int32_t GetMouseModifierAttribute(const std::string& name, const XmlNode* node, const XmlNode* style,
                                       std::int32_t defaultValue, DeclarativeUI::XmlBuildContext& context);
// "linear": the curve of an own mapping that names none.
const std::string& GetLinearMappingName();
// The evaluation's message, then "Failed to evaluate expression <expression>", on "gui" at error level.
void LogExpressionFailure(const std::string& message, const std::string& expression);

class ISlider : public DeclarativeUI::SmartComponent,
                public DeclarativeUI::IViewControlled,
                public ISliderAttribute
{
public:
    static constexpr char kViewName[] = "slider";
    // How long a wheel turn's gesture stays open after its last notch.
    static constexpr int kDefaultWheelGesturePauseMs = 400;

    // The factory (Sliders.cpp): the composition of the element's view and "type". Records "ISlider" and the
    // kind when the context records used names. Throws CException for an unknown view or type and lets the
    // creator's errors through; the caller owns the result.
    static ISlider* Create(XmlNode* node, const std::string& name, IMidiAssignmentManager* midi,
                           DeclarativeUI::XmlBuildContext& context);
    // Reads the element's slider attributes into a record that holds the defaults. Throws CException.
    static void ParseSliderAttributes(const XmlNode* node, DeclarativeUI::XmlBuildContext& context,
                                      ISliderAttribute& record);
    // The "slider" table, built once.
    static const DeclarativeUI::AttributeRegistry& GetAttributeTable();

    // Binds the ids (the first is the main parameter) and copies the record. Throws CException for no ids
    // or no generator.
    ISlider(const std::string& name, const ISliderAttribute& record,
            DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);
    // Closes every gesture still open, then stops the timers.
    ~ISlider() override;
    ISlider(const ISlider&) = delete;
    ISlider& operator=(const ISlider&) = delete;

    // ---- Operations the views override (defaults draw and read nothing) ----
    virtual void SetParamIdxToPaint(std::size_t index);
    virtual juce::Rectangle<float> GetThumbBounds(float value, int size) const;
    virtual void DrawSpan(juce::Graphics& g, float from, float length, juce::Colour a, juce::Colour b, bool twoSided);
    virtual void DrawRange(juce::Graphics& g, float from, float to, juce::Colour a, juce::Colour b, std::int32_t flags);
    virtual void DrawMarker(juce::Graphics& g, float value, juce::Colour a, juce::Colour b, std::int32_t paramId);
    virtual void RepaintBetween(float a, float b);
    virtual void RepaintArea(juce::Range<float> first, juce::Range<float> second);
    // Defaults to DrawMarker at the region's mean.
    virtual void DrawHighlightedRegion(juce::Graphics& g, const FeedbackStats& region, juce::Colour a, juce::Colour b,
                                       std::int32_t paramId);
    virtual void ReadViewAttributes(XmlNode* node, DeclarativeUI::XmlBuildContext& context);
    // True consumes the event; the hook may redirect the gesture by changing the id.
    virtual bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);
    // Whether the features may see the event at all.
    virtual bool FeaturesInterceptMouse(const juce::MouseEvent& event);
    // Normalised value per pixel; 1000 = no answer (-1000: the default, reversed).
    virtual float GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId);
    virtual ComputedValue ComputeNewValue(float value, float delta, std::int32_t paramId);
    // Writes a slider-space value (discrete steps, precision rounding, reverse) inside a gesture of that
    // parameter and emits the value signals; answers the slider-space value written. Rounding a text that
    // cannot be read back throws std::invalid_argument / std::out_of_range.
    virtual float SetValueFromGui(float value, std::int32_t paramId, const MappingTools::Mapping& mapping, bool fine);
    bool IsHovered() const override;

    // ---- Drag operations (also for views and features) ----
    // Opens the parameter's gesture and anchors a drag at the event.
    void StartDrag(const juce::MouseEvent& event, std::int32_t paramId, float value);
    float MouseDrag(const juce::MouseEvent& event, std::int32_t paramId, float value, float sensitivity, bool apply,
                    bool restart);
    float GetDragSensitivity(const juce::MouseEvent& event, std::int32_t paramId);
    float GetDragOffset(const juce::MouseEvent& event) const;
    // The current parameter, coarse rounding.
    void SetCurrentValue(float value);
    float ApplyValue(float value, std::int32_t paramId, bool useOwnMapping, bool fine);
    // Through ComputeNewValue with no delta, then ApplyValue (own mapping, coarse); -1 = current parameter.
    void SetValueThroughFeatures(float value, std::int32_t paramId = -1);
    void MoveInParent(float value);

    // ---- Values and state for views and features ----
    // Slider space: 1 - p when reversed.
    float ToSliderSpace(float normalized) const { return mReverse ? 1.0f - normalized : normalized; }
    // The parameter's value in slider space (-1: the current parameter).
    float GetSliderValue(std::int32_t paramId);
    std::int32_t GetCurrentParamId();
    std::int32_t GetPaintedParamId();
    // Any learn mode on the entry of that id (the first entry when none has it).
    bool IsInLearnMode(std::int32_t paramId) const;
    // Design pixels to pixels: the height over the reference height; 1 before the reference is known.
    float GetDesignScale() const;

    // ---- Gestures ----
    // Opens a gesture on the parameter unless one is open; a write outside a press, a wheel turn or the reset
    // animation closes its own gesture right after.
    void OpenGesture(std::int32_t paramId);
    void CloseAllGestures();
    std::size_t GetOpenGestureCount() const { return mGestures.size(); }
    void SetWheelGesturePauseMs(int ms) { mWheelGesturePauseMs = ms; }
    juce::Timer& GetResetTimer() { return mResetTimer; }
    juce::Timer& GetHoverTimer() { return mHoverTimer; }
    juce::Timer& GetWheelGestureTimer() { return mWheelTimer; }
    std::int32_t GetResetDurationMs() const { return mResetTimer.mDurationMs; }

    // ---- JUCE ----
    void mouseMove(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;

    // ---- SmartComponent ----
    // Hidden, it ends what it holds open, as when disabled.
    void OnShowingChanged(bool showing) override;
    // Records the reference height.
    void UpdateAfterChildrenLoading() override;
    // A slider draws only what its view and features draw.
    void Draw(juce::Graphics& g) override;
    const DeclarativeUI::AttributeRegistry& GetAttributeRegistry() const override;

    // ---- Binding ----
    void UpdateViewFromModel(std::int32_t paramId) override;
    void UpdateViewFromModelValue(std::int32_t paramId, float value) override;
    std::string GetParamValueAsString(std::int32_t paramId) override;
    void AddTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries) override;
    void OnParamIdChanged(std::size_t index, std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;
    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    bool CreateSignal(DeclarativeUI::Signals* component, const std::string& name) override;
    bool CreateSlot(DeclarativeUI::Slots* component, const std::string& name) override;

    // The creator's step after construction: the element's parameter family, MIDI learn and the tooltip
    // registration (undone by the destructor).
    void ApplyParameterAttributes(const XmlNode* node, const std::string& name, IMidiAssignmentManager* midi,
                                  DeclarativeUI::XmlBuildContext& context,
                                  const DeclarativeUI::ParametersAttributes& parameters);

    // ---- State that views and features read and write ----
    std::size_t mParamIdxToPaint = 0;
    float mPaintedValue = -1.0f;
    float mGhostValue = -1.0f;
    std::int32_t mDisplayState = 0; // 0 normal, 1 only the features paint, 2 no main value span
    float mGuiOldValueNormalized = 0.0f;
    std::int32_t mDragParamId = -1;
    float mDragSensitivity = 0.0f;
    float mDragStartScreenPos = 0.0f;
    float mDragStartPos = 0.0f;
    bool mIncrementalDrag = false;
    float mWheelPosition = 0.0f;
    bool mOutOfRange = false;
    std::int32_t mDragKind = kInterceptDrag;
    float mRoundingDelta = 0.0f;
    bool mIsDragging = false;
    std::int32_t mInitialHeight = 0;
    std::int32_t mLastMouseParamId = -1;
    float mHoverAlpha = 0.0f;
    // Set while another component sweeps over this slider (a click-and-drag gesture): the slider's own drags
    // change nothing, its listeners still hear them. A press clears it.
    bool mIgnoreOwnDrag = false;

protected:
    // Who a gesture belongs to, which decides what closes it.
    enum class GestureOwner : std::int32_t
    {
        kMouse,
        kWheel,
        kReset,
        kOneShot,
    };

    void CloseGestures(GestureOwner owner);
    // Starts the hover fade in or out.
    void StartHoverFade(bool fadeIn);
    // Ends the reset animation and its gesture.
    void StopResetAnimation();
    void EndWheelGesture();

    std::unique_ptr<boost::signals2::signal<void(double, double)>> mValueScaledChanged;

private:
    // Ends the gestures, the reset animation and the press it holds: no release is coming.
    void LetGo();

    class ISliderTimerReset : public juce::Timer
    {
    public:
        explicit ISliderTimerReset(ISlider& slider) : mSlider(slider) {}
        void timerCallback() override;

        ISlider& mSlider;
        std::int32_t mDurationMs = 0;
        std::int32_t mRemainingSteps = 0;
        float mStartValue = 0.0f;
    };

    class ISliderTimerHover : public juce::Timer
    {
    public:
        explicit ISliderTimerHover(ISlider& slider) : mSlider(slider) {}
        void timerCallback() override;

        ISlider& mSlider;
        bool mFadeIn = true;
    };

    class WheelGestureTimer : public juce::Timer
    {
    public:
        explicit WheelGestureTimer(ISlider& slider) : mSlider(slider) {}
        void timerCallback() override;

        ISlider& mSlider;
    };

    struct OpenedGesture
    {
        DeclarativeUI::IParameterController* controller;
        std::int32_t paramId;
        GestureOwner owner;
    };

    GestureOwner CurrentOwner() const;
    void PlacePointerAfterDrag(const juce::MouseEvent& event);
    void StartResetAnimation();
    void ResetTick();
    void HoverTick();

    std::vector<OpenedGesture> mGestures;
    bool mMousePressed = false;
    bool mInWheel = false;
    bool mInReset = false;
    int mWheelGesturePauseMs = kDefaultWheelGesturePauseMs;
    ISliderTimerReset mResetTimer;
    ISliderTimerHover mHoverTimer;
    WheelGestureTimer mWheelTimer;
};

} // namespace Velquin::JuceVelquinLib
