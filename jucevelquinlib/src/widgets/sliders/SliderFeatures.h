#pragma once
// The features of composed sliders: mixins laid after a view in SliderComposer (Sliders.h). A feature has
// no virtual hook: it declares the hooks it needs as plain members under these names, and the composition
// calls them in template order (a feature without a hook takes no part):
//   static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
//   void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
//                       const DeclarativeUI::ParametersAttributes& parameters);
//   void Paint(juce::Graphics& g);
//   bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);
//   float GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId);          // 1000 = no answer
//   ComputedValue ComputeNewValue(float value, float delta, std::int32_t paramId);     // -1 = no answer
//   void UpdateViewFromModel(std::int32_t paramId);
//   void UpdateViewFromModelValue(std::int32_t paramId, float value);
//   void AddTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries);
// A feature reaches its slider only through GetSlider and GetComponent, and opens edit gestures only
// through the slider (StartDrag, OpenGesture, SetValueFromGui), so that the slider can close them.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipEntry.h"
#include "jucevelquinlib/src/widgets/Highlightable.h"
#include "jucevelquinlib/src/widgets/ModulationManagerDest.h"
#include "jucevelquinlib/src/widgets/sliders/ISlider.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

class SliderFeature
{
public:
    virtual ~SliderFeature() = default;
    // The composed slider that holds this feature.
    virtual ISlider& GetSlider() = 0;
    virtual DeclarativeUI::SmartComponent& GetComponent() = 0;
};

// The feature of the plain type: nothing at all.
class WithNoFeature : public SliderFeature
{
};

// ---- Fader thumb, ghost, secondary parameter and engine feedback ----

namespace DeclarativeUI {
class ParametersAttributes;
class XmlBuildContext;
struct TooltipEntry;
} // namespace DeclarativeUI
class MidiAssignable;

// The source file the features' configuration errors name.
inline constexpr char kSliderFeaturesSource[] = "jucevelquinlib/src/widgets/sliders/SliderFeatures";

enum FaderShape : std::int32_t
{
    kFaderRectangle = 0,
    kFaderCircle = 1,
    kFaderMoustacheBox = 2, // also any other value
};

// A thumb at the value (an image stretched into it, or a shape in a colour), jump-to-mouse on a press
// outside it, and a slower drag for stepped parameters on vertical sliders.
class WithFader : public SliderFeature
{
public:
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    // "rectangle", "circle", "moustache-box" (exact); else CException "<node>: Fader shape <text> doesn't exists.".
    static std::int32_t ParseFaderShape(const std::string& text, const std::string& nodeName);
    // Throws CException for a missing thumb, an unknown image or shape, glow with an inner shadow.
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    void Paint(juce::Graphics& g);
    // Never consumes; a plain press outside the thumb first moves the value under the pointer.
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);
    float GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId);

    std::int32_t mFaderShape = kFaderRectangle;
    float mFaderSize = 0.0f;
    float mFaderExternalBoxSize = 0.0f;
    juce::Colour mFaderColour{0x00000000u};
    bool mFaderGlow = false;
    float mFaderGlowSize = 17.0f;
    float mFaderInnerShadowRadius = 0.0f;
    float mFaderCornersSize = 0.0f;
    bool mJumpToMouse = true;
    bool mFaderWithText = false;

private:
    // The thumb for the painted parameter's slider-space value at the scaled size.
    juce::Rectangle<float> ThumbAt(float value, float designSize);
    void DrawShape(juce::Graphics& g, juce::Rectangle<float> thumb, juce::Colour colour,
                   const MidiAssignable& midi);
};

// A span from the value to the last value the binding reported for the slider (its ghost value).
class WithGhost : public SliderFeature
{
public:
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    void Paint(juce::Graphics& g);
    void UpdateViewFromModelValue(std::int32_t paramId, float value);

    juce::Colour mGhostColour{0x3fffffffu};
};

// A second parameter (the entry titled "secondary"): Shift or right-button gestures edit it, shown during
// the drag or, with "show-both-params", as a marker beside the main value.
class WithSecondaryParam : public SliderFeature
{
public:
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    // Throws CException when no entry is titled "secondary".
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    void Paint(juce::Graphics& g);
    // Never consumes; redirects a modified gesture to the secondary parameter.
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);
    float GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId);
    void AddTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries);
    void UpdateViewFromModel(std::int32_t paramId);

    juce::Colour mSecondaryColour{0xffffffffu};
    bool mShowBoth = false;
    bool mHideSecondaryTooltip = false;
    std::int32_t mSecondaryIndex = 0;
    bool mEditingSecondary = false;
    float mShownSecondaryValue = -1.0f;

private:
    std::int32_t SecondaryId();
    float SecondaryValue();
};

// A value the engine feeds back (the entry titled "feedback"): a marker at a plain parameter's value, or
// the range and mean of a rolling history of a data parameter's samples. "assigned" switches it.
class WithFeedback : public SliderFeature
{
public:
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    // Throws CException for an unknown data type, a float window not of whole floats, a window outside the block.
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    void Paint(juce::Graphics& g);
    void UpdateViewFromModel(std::int32_t paramId);
    void SetFeedbackShown(bool shown);
    // Minimum, maximum (the oldest sample left out), their positions (newest at 1) and the mean.
    static FeedbackStats ComputeStats(const std::vector<float>& history, std::uint64_t capacity,
                                      std::uint32_t smoothWindow, bool reverse);

    bool mFeedbackReverse = false;
    bool mHideMain = false;
    std::uint32_t mSmoothWindow = 0;
    bool mOverModulation = false;
    std::int32_t mDataType = 0; // 0 float samples, 1 byte samples
    std::uint64_t mConfiguredDataOffset = 0;
    std::uint64_t mDataOffset = 0;
    std::uint64_t mDataSize = 0;
    std::uint64_t mHistorySize = 0; // 0: marker mode
    juce::Colour mFeedbackColour{0xffff0000u};
    bool mShown = true;
    std::int32_t mFeedbackParamIdx = -1;
    std::int32_t mAssignedParamIdx = -1;
    FeedbackStats mStats;
    std::vector<float> mHistory;

private:
    // The samples of the current window (the whole block when the window does not fit).
    std::vector<float> ReadWindow();
    float FeedbackMarkerValue();

protected:
    // Whether the main value stays hidden when the feedback is not shown (a modulation span drawn instead).
    virtual bool MainHiddenWithoutFeedback() { return false; }
};

// ---- Value rules, magnets, cover, alpha and sensitivity features ----

// Magnetic stretches: the travel is cut into "zone" children (from, to, val or val-from/val-to,
// skip-at-drag-start, tooltip) that map travel onto values linearly or hold one value (a magnet).
class WithMagnetism : public SliderFeature
{
public:
    struct Zone
    {
        float travelFrom = 0.0f;
        float travelTo = 0.0f;
        float valFrom = 0.0f;
        float valTo = 0.0f;
        bool skipAtDragStart = false;
        std::string tooltipText;
    };

    // Throws CException on a malformed or missing zone.
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);
    ComputedValue ComputeNewValue(float value, float delta, std::int32_t paramId);
    void AddTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries);

    // Null only for an empty list.
    const Zone* FindZoneForValue(float value) const;
    const Zone* FindZoneForTravel(float position) const;
    const std::vector<Zone>& GetZones() const { return mZones; }

private:
    std::vector<Zone> mZones;
    bool mAtDragStart = false;
    bool mJustLeftStart = false;
    float mStartValue = -1.0f;
    std::string mName;
};

// Covers the slider with "hidding-color" while the painted value sits at its default, unless pressed or typed into.
class WithHideOnDefaultValue : public SliderFeature
{
public:
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    // The entries of both features of its type (AddHiddenAndVaryingAttributes).
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    void Paint(juce::Graphics& g);
    // The colour Paint fills with now (transparent white: no cover).
    juce::Colour GetCoverColour();

    juce::Colour mCoverColor{0xFF555555u};
};

// The alpha of "bg-color" follows the painted value's distance from "alpha-origin".
class WithVaryingColor : public SliderFeature
{
public:
    // Throws CException for alphas or an origin outside 0..1.
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    void UpdateViewFromModel(std::int32_t paramId);

    float mAlphaOrigin = 0.5f;
    float mMinAlpha = 0.5f;
    float mMaxAlpha = 1.0f;
    float mAlphaRange = 1.0f;
};

// The table entries of the type that joins the cover and the varying alpha.
void AddHiddenAndVaryingAttributes(DeclarativeUI::AttributeRegistry& registry);

// The drag sensitivity follows the value (or its distance from the default) through a mapping curve.
class WithMappedSensitivity : public SliderFeature
{
public:
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    // Throws CException for sensitivities not above 0 or an unknown curve.
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    float GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId);

    bool mBipolarSensitivity = false;
    MappingTools::Mapping mSensitivityMapping;
};

// Keeps a dragged value below "constrain-upper" (minus a margin) and above "constrain-lower" (plus one).
class WithParamConstrainer : public SliderFeature
{
public:
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    // Throws CException when neither titled parameter exists.
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    void UpdateViewFromModel(std::int32_t paramId);
    ComputedValue ComputeNewValue(float value, float delta, std::int32_t paramId);

    float mUpperMargin = 0.0f;
    float mLowerMargin = 0.0f;
    std::int32_t mUpperParamIdx = -1;
    std::int32_t mLowerParamIdx = -1;
    float mUpperBound = 1.0f;
    float mLowerBound = 0.0f;

private:
    std::int32_t IdAt(std::int32_t index);
};

// A double-click resets to "custom-reset-value" (slider orientation); the slot "UseCustomReset" toggles it.
class WithCustomResetValue : public SliderFeature
{
public:
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);

    float mCustomResetValue = 0.5f;
    bool mUseCustomReset = true;
};

// Drags snap to "steps" equally spaced real values of the parameter's mapping; slot "SetNbDiscretizationSteps".
class WithDiscretization : public SliderFeature
{
public:
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    ComputedValue ComputeNewValue(float value, float delta, std::int32_t paramId);

    std::int32_t mNbDiscretizationSteps = -1;
};

// Copies the released value into the parameter titled "secondary" once per gesture; a double-click gives it
// the edited parameter's default.
class WithNotifyOnMouseUp : public SliderFeature
{
public:
    // Throws CException without a "secondary" parameter.
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);

    std::int32_t mSecondaryParamIdx = 0;
};

// The entry index of the parameter titled so in the element's parameter list, -1 when absent.
std::int32_t EntryOfParamTitle(const DeclarativeUI::ParametersAttributes& parameters, const std::string& title);

// ---- end of the value rules block ----

// ---- Modulation display, switch and highlighted region ----

// The amount by which a modulation source moves the slider's parameter (the entry titled "mod-amount",
// 0.5 = none): drawn as a span from the value, dragged instead of the value (chosen by modifiers) with dead
// zones at no amount and where the modulated range meets an end, listed in the tooltip and announced on
// "HasModulation". Keeps the engine feedback display of its base.
class WithModulationDisplay : public WithFeedback, public ModulationManagerDest
{
public:
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    // Throws CException (the feedback's errors first) when no entry is titled "mod-amount".
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    void Paint(juce::Graphics& g);
    // Never consumes; while assigned, redirects the gestures the modifiers give to the amount.
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);
    float GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId);
    // The dead zones of an amount drag; the flag asks the slider to restart the drag from the answer.
    ComputedValue ComputeNewValue(float value, float delta, std::int32_t paramId);
    void AddTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries);
    void UpdateViewFromModel(std::int32_t paramId);

    std::int32_t GetAmountParamIndex() override { return mAmountParamIdx; }
    std::int32_t GetActivatedParamIndex() override { return mActivatedParamIdx; }
    std::int32_t GetAssignedParamIndex() override { return mAssignedParamIdx; }
    // With "use-dest-index-as-feedback-offset", the feedback window of that destination.
    void SetDestinationIndex(std::uint64_t index) override;
    float GetNeutralAmount() override { return 0.5f; }
    void SetAssigned(bool assigned) override;

    juce::Colour mModColour{0xffe88723u};
    juce::Colour mInactiveColour{0xffa0a0a0u};
    juce::Colour mNoAmountColour{0xffa0a0a0u};
    juce::Colour mHoverColour{0x00ffffffu};
    std::int32_t mAmountClickSet = 0;
    std::int32_t mBaseClickSet = kModShift;
    bool mAmountReverse = false;
    bool mShowEmpty = false;
    bool mDestIndexAsOffset = false;
    float mRangeMultiplier = 1.0f;
    float mDeadZone = 0.075f;
    std::int32_t mAmountParamIdx = 0;
    std::int32_t mActivatedParamIdx = 0;
    bool mAssigned = false;
    bool mBipolar = false;
    bool mAlwaysOn = false;
    boost::signals2::signal<void(int)> mHasModulationSignal;

protected:
    bool MainHiddenWithoutFeedback() override { return mAssigned; }

private:
    std::int32_t AmountId();
    float AmountValue();
    bool IsActivated();
    void UpdateDisplayState();
    // The slots' colour: a hexadecimal AARRGGBB text, else logged and left as it was.
    void SetColourFromText(juce::Colour& colour, const std::string& text, const char* slot);
};

// A switch at one end of the travel (the entry titled "Switch"): dragging or wheeling past that end turns
// it on and shows "switch-img" in place of the view; dragging back, a click or a double-click turns it off.
class WithSwitch : public SliderFeature
{
public:
    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    // Throws CException for a missing image, both ends given, no "Switch" entry.
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    // Consumes drags and the wheel steps that toggle; leaves gestures on the switch parameter alone.
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);
    void UpdateViewFromModel(std::int32_t paramId);
    void Paint(juce::Graphics& g);
    void AddTooltipEntries(std::vector<DeclarativeUI::TooltipEntry>& entries);
    // The on value as a truth value (1 or 0), the off value the other.
    void SetOnStateFromTable(double value);

    bool mSwitchOn = false;
    bool mSwitchOnMin = true;
    float mSwitchOnState = 1.0f;
    float mSwitchOffState = 0.0f;
    std::string mTooltipOn;
    std::string mTooltipOff;
    float mSwitchSensitivity = 0.0f;
    std::int32_t mSwitchParamIdx = -1;
    float mDragAnchor = 0.0f;

private:
    std::int32_t SwitchId();
    float SwitchEnd() const { return mSwitchOnMin ? 0.0f : 1.0f; }
    // Turns the switch on or off by writing its parameter; the display state follows.
    void Toggle(bool on, float position);
};

// A highlighted range of the travel kept in the 8-byte data entry titled "highlighted-region" (see
// Highlightable), shown and edited with the mouse as "highlight-on", "highlight-edit" and "highlight-hover"
// allow; "HasHighlight" tells whether there is one to act on.
class WithHighlightedRegion : public SliderFeature, public Highlightable
{
public:
    // What the data entry holds: two finite floats, else no range.
    struct Region
    {
        float min = -1.0f;
        float max = -1.0f;
        bool IsSet() const { return !(min == -1.0f && max == -1.0f); }
    };

    static void AddAttributes(DeclarativeUI::AttributeRegistry& registry);
    // Throws CException when the entry is missing or not 8 bytes of data.
    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context,
                        const DeclarativeUI::ParametersAttributes& parameters);
    // Consumes presses, drags and double-clicks on an editable range.
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId);
    void UpdateViewFromModel(std::int32_t paramId);
    void Paint(juce::Graphics& g);

    std::uint32_t GetHighlightParamId() override;
    void AddHighlight() override;
    void RemoveHighlight() override;

    bool IsHighlightShown();
    bool IsHighlightEditable();
    // Writes the range (with notification) unless it is the one held already.
    void SetRegion(float min, float max);
    void UpdateHasHighlight();
    // The entry's range; a block of another size or with a value that is not finite is no range, logged
    // once per slider.
    Region ReadRegion();

    juce::Colour mHighlightColour{0xffffff00u};
    bool mEditRange = true;
    std::int32_t mRegionParamIdx = -1;
    std::int32_t mHighlightOnIdx = -1;
    std::int32_t mHighlightEditIdx = -1;
    std::int32_t mHighlightHoverIdx = -1;
    float mRegionMin = -1.0f;
    float mRegionMax = -1.0f;
    bool mEditingMin = false;
    boost::signals2::signal<void(int)> mHasHighlightSignal;
    bool mHasHighlight = false;

private:
    std::int32_t RegionId();
    // A flag entry's slider-space value, -1 when the entry is absent.
    float FlagValue(std::int32_t index);
    bool IsHovered();

    std::string mName;
    bool mBadRegionLogged = false;
};

// ---- end of the modulation, switch and region block ----

} // namespace Velquin::JuceVelquinLib
