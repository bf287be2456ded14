/*
 * Implements a slider bound to a parameter, shown as a knob, fader, bar, draggable text or icon.
 * Create turns XML attributes into a record, builds the slider from it and loads its images.
 * Mouse, double-click, typed text and the reset timer all write through SetNormalizedValue, which
 * reverses, snaps or rounds the value, passes it to the controller and fires the signals. Model
 * changes enter through UpdateViewFromModel, which picks the image frame and repaints; Draw then
 * branches on the style. mEditOpen pairs BeginEdit with EndEdit across press, release and
 * destruction.
 */
#include "jucevelquinlib/src/widgets/Slider.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <tuple>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kValueScaledChanged[] = "ValueScaledChanged";
// The order matters: GetSliderAttribute casts the position found here straight to SliderStyle, so
// a new name must sit at its enumerator's place.
constexpr std::array<const char*, 9> kStyleNames = {
    "kRotaryKnob",      "kVerticalFader",         "kVerticalBar",  "kVerticalFaderAndBar", "kHorizontalFader",
    "kHorizontalBar",   "kHorizontalFaderAndBar", "kDraggableText", "kDraggableIcon"};

bool IsNoColourValue(juce::Colour colour)
{
    // kNoColour serves as the mark for "not set", and the whole ARGB value is compared, not just
    // the alpha.
    return colour.getARGB() == kNoColour.getARGB();
}

std::int32_t ClampIndex(std::int32_t index, std::int32_t count)
{
    // An empty range answers 0, since std::clamp is undefined when its upper bound lies below its
    // lower one. Otherwise the top value folds into the last step: index 5 of 5 becomes 4.
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

// The number that the text of `value` with that many decimals reads as.
float Rounded(float value, std::int32_t decimals)
{
    return ParseNumberPrefix<float>(FormatFloat(value, decimals)).value;
}

void DrawWholeImage(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, bool fill)
{
    // With `fill` true JUCE uses the image's alpha as a mask and paints the current colour or
    // gradient through it, which is how the drawing methods below tint an image. With false it
    // draws the image's own pixels at the current opacity.
    g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, image.getWidth(),
                image.getHeight(), fill);
}

// "image-nb", or the number after the last "_" of the image's file name.
bool ReadImageCount(const XmlAttribute* count, const std::string& image, const XmlBuildContext& context,
                    std::int32_t& result)
{
    // An explicit count wins over the file name. Text that is not an integer is first resolved
    // through the string constants; std::stoi throws if the outcome still does not start with a
    // number.
    if (count != nullptr)
    {
        const std::string text(count->value(), count->value_size());
        if (SmartComponent::IsInteger(text))
            result = std::stoi(text);
        else
            result = std::stoi(ApplyStringAliases(text, context.mStringConstants));
        return true;
    }
    std::string stem = image;
    const std::size_t dot = stem.rfind('.');
    const std::size_t backslash = stem.rfind('\\');
    // The extension is cut only when the dot comes after the last backslash, so a dot in a folder
    // name is left alone. "skins\v1.2\knob_64.png" loses ".png" and yields the suffix "64".
    if (dot != std::string::npos && (backslash == std::string::npos || dot > backslash))
        stem.resize(dot);
    const std::size_t underscore = stem.rfind('_');
    const std::string suffix = underscore == std::string::npos ? stem : stem.substr(underscore + 1);
    // Without an underscore, or with a suffix that is not a number, `result` keeps its earlier
    // value and the caller decides whether that is an error.
    if (underscore == std::string::npos || !SmartComponent::IsInteger(suffix))
        return false;
    result = std::stoi(suffix);
    return true;
}

} // namespace

// ---- Attributes and factory ----

SSliderAttribute Slider::GetSliderAttribute(const XmlNode* element, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(element->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // Lookups through `find` consider both the element and its predefined style, so a style can
    // supply any attribute read this way.
    const auto find = [&](const char* name) { return UIBuilderUtils::GetAttribute(name, element, style); };
    const auto text = [](const XmlAttribute* a) { return std::string(a->value(), a->value_size()); };
    const std::string label(element->name(), element->name_size());
    SSliderAttribute record;

    if (const XmlAttribute* a = find("style"))
    {
        const std::string name = text(a);
        const auto known = std::find(kStyleNames.begin(), kStyleNames.end(), name);
        // An unknown name is logged and is not fatal; the record keeps the style it was
        // constructed with.
        if (known == kStyleNames.end())
            VLOG(LogChannel::kDescription, CLog::kWarning,
                 "unknown style :" + name + ", set it to default value kRotaryKnob");
        else
            record.style = static_cast<SliderStyle>(known - kStyleNames.begin());
    }
    if (const XmlAttribute* a = find("inner-width"))
        record.innerWidth = static_cast<float>(ParseLeadingDouble(text(a)));
    if (const XmlAttribute* a = find("shift-px"))
        record.shiftPx = static_cast<std::int32_t>(ParseLeadingDouble(text(a)));
    if (const XmlAttribute* a = find("style-reverse"))
        record.reverse = GetBoolAttribute(a, label);
    if (const XmlAttribute* a = find("circular"))
        record.circular = GetBoolAttribute(a, label);
    if (const XmlAttribute* a = find("fine-tune"))
        record.fineTune = GetBoolAttribute(a, label);
    if (const XmlAttribute* a = find("follow-mouse"))
        record.followMouse = GetBoolAttribute(a, label);
    if (const XmlAttribute* a = find("unbounded-drag"))
        record.unboundedDrag = GetBoolAttributeWithConstants(a, label, context.mNumberConstants);

    if (const XmlAttribute* a = find("image"))
    {
        // Aliases are resolved first, because the frame count may have to be read from the final
        // file name.
        record.image = ApplyStringAliases(text(a), context.mStringConstants);
        // ReadImageCount stands first in the condition so that the count is read for every style.
        // A missing count is an error for the rotary knob alone; other styles go on with the
        // record's initial count. The style must therefore have been read before this point.
        if (!ReadImageCount(find("image-nb"), record.image, context, record.imageCount) && record.style == kRotaryKnob)
            VTHROW("Attribute (image-nb) required not defined");
    }
    if (const XmlAttribute* a = find("show-ghost"))
        record.showGhost = GetBoolAttributeWithConstants(a, label, context.mNumberConstants);

    const XmlAttribute* curve = find("mapping");
    const XmlAttribute* minimum = find("mapping-min");
    const XmlAttribute* maximum = find("mapping-max");
    // Any one of the three attributes asks for a mapping of the slider's own. Both bounds are then
    // required, while the curve falls back to "linear": giving just "mapping-min" throws for the
    // missing "mapping-max".
    if (curve != nullptr || minimum != nullptr || maximum != nullptr)
    {
        const std::string curveName = curve != nullptr ? text(curve) : std::string("linear");
        if (minimum == nullptr)
            VTHROW("Attribute (mapping-min) required not defined");
        if (maximum == nullptr)
            VTHROW("Attribute (mapping-max) required not defined");
        record.mapping = MappingTools::Mapping(static_cast<float>(ParseLeadingDouble(text(minimum))),
                                               static_cast<float>(ParseLeadingDouble(text(maximum))),
                                               MappingTools::PotardMappingUtils::GetMappingFromString(curveName));
        record.hasMapping = true;
    }
    // std::atoi answers 0 for text that is not a number, which means no decimals. It differs from
    // -1, which the constructor takes as "not given".
    if (const XmlAttribute* a = find("mapping-precision"))
        record.precision = std::atoi(text(a).c_str());
    if (const XmlAttribute* a = find("mapping-precision-finetune"))
        record.finePrecision = std::atoi(text(a).c_str());

    // The default of -1 tells the constructor to leave the timer's own delay alone.
    record.resetMs = UIBuilderUtils::GetOptionalIntAttribute("automatic-reset-ms", element, style, -1, context);
    record.cursorSize = UIBuilderUtils::GetOptionalIntAttribute("fader-cursor-size", element, style, 0, context);
    record.discreteValueOffset =
        UIBuilderUtils::GetOptionalIntAttribute("discrete-value-offset", element, style, 0, context);
    record.origin = UIBuilderUtils::GetOptionalFloatAttribute("origin", element, style, 0.0f, context);
    if (const XmlAttribute* a = find("cropping-min"))
        record.croppingMin = std::atoi(text(a).c_str());
    if (const XmlAttribute* a = find("cropping-max"))
        record.croppingMax = std::atoi(text(a).c_str());
    return record;
}

Slider* Slider::Create(XmlNode* element, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(element->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const ParametersAttributes parameters(element, name, context);
    const SSliderAttribute record = GetSliderAttribute(element, context);
    // The unique_ptr owns the slider until the end, so a throw from any later step deletes it. The
    // final release hands ownership to the caller.
    auto slider = std::make_unique<Slider>(name, record, context.mBuilder, parameters.id);

    if (!record.image.empty())
    {
        // Fewer than two frames means one plain image; from two on the file is loaded as a strip.
        // Both go under kImageKey, where the drawing code looks for them, and a file that can't be
        // loaded stops the build.
        if (record.imageCount < 2)
        {
            if (!slider->AddImage(kImageKey, record.image, true))
                VTHROW("Can't find image " + record.image + " for slider " + name);
        }
        else if (!slider->SetImage(kImageKey, record.image))
            VTHROW("Can't find image strip " + record.image + " for slider " + name);
    }
    const XmlAttribute* focusedBackground = UIBuilderUtils::GetAttribute("focused-bg-color", element, style);
    const XmlAttribute* focusedBorder = UIBuilderUtils::GetAttribute("focused-border-color", element, style);
    // The two focus colours work as a pair: if one is missing, the other is ignored and both
    // fields stay as they were.
    if (focusedBackground != nullptr && focusedBorder != nullptr)
    {
        slider->mFocusedBackgroundColour = AColour::GetColourFromAttribute(focusedBackground, context);
        slider->mFocusedBorderColour = AColour::GetColourFromAttribute(focusedBorder, context);
    }
    if (UIBuilderUtils::GetAttribute("type-value", element, style) != nullptr)
        slider->mTypeValue = true;
    // This must follow the image loading, since the size is taken from the image stored under
    // kImageKey.
    slider->SetSizeFromImage(kImageKey);
    // A sweep over several sliders (click_and_drag_selector) starts from a press that clicks.
    if (const XmlAttribute* click = element->first_attribute("istrigonmousedown"))
        slider->SetClickOnMouseDown(GetBoolAttribute(click, "istrigonmousedown"));

    ParametersAttributes::ApplyTo(element, name, context, parameters, *slider, true);
    MidiAssignable::Init(*slider, context.mBuilder != nullptr ? context.mBuilder->GetMidiAssignmentManager() : nullptr,
                         slider.get());
    RegisterParamTooltip(slider.get(), *slider, context.mParamTooltipManager, parameters);
    return slider.release();
}

Slider::Slider(const std::string& name, const SSliderAttribute& attributes, IParameterControllerGenerator* generator,
               std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this), mResetTimer(*this)
{
    // The attributes are copied before the controller is asked for anything, because the first
    // UpdateViewFromModel below already depends on the style and the image count.
    mImageCount = attributes.imageCount;
    mStyle = attributes.style;
    mReverse = attributes.reverse;
    mCircular = attributes.circular;
    mCursorSize = attributes.cursorSize;
    mFineTune = attributes.fineTune;
    mDiscreteValueOffset = attributes.discreteValueOffset;
    mOrigin = attributes.origin;
    mShowGhost = attributes.showGhost;
    // A share outside 0 to 1, or NaN, becomes the full width: 1.5 and -0.2 both give 1. InnerSpan
    // and DrawIcon rely on this range.
    mInnerWidth = attributes.innerWidth > 1.0f || attributes.innerWidth < 0.0f || std::isnan(attributes.innerWidth)
                      ? 1.0f
                      : attributes.innerWidth;
    mShiftPx = attributes.shiftPx;
    mFollowMouse = attributes.followMouse;
    mCroppingMin = attributes.croppingMin;
    mCroppingMax = attributes.croppingMax;
    mUnboundedDrag = attributes.unboundedDrag;
    // This is the default; Create may replace it afterwards from "istrigonmousedown".
    SetClickOnMouseDown(true);

    if (mStyle == kDraggableText)
    {
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        // The draggable text style is the one that gets an editor. Elsewhere a null mTextEditor
        // means that the slider has no text entry.
        mTextEditor = std::make_unique<juce::TextEditor>();
        // Input is limited to six characters out of digits, minus and dot. The final `true` makes
        // the editor own the filter and delete it.
        mTextEditor->setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(6, "-0.123456789"), true);
        mTextEditor->setSelectAllWhenFocused(true);
        mTextEditor->setColour(juce::TextEditor::textColourId, juce::Colour(0xFFFF0000u));
        mTextEditor->setColour(juce::TextEditor::highlightColourId, juce::Colour(0x66FF9900u));
        mTextEditor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        // addChildComponent leaves the editor hidden; ShowTextEditor shows it on demand.
        addChildComponent(mTextEditor.get());
    }
    else
        SetTooltipPopup(true);

    // The step count is taken from the controller once, here. An offset makes sense for numbered
    // steps alone, so a non-zero one on a continuous parameter is refused.
    if (Current()->IsDiscrete() != 0)
        mDiscreteCount = Current()->GetNbDiscreteValues();
    else if (mDiscreteValueOffset != 0)
        VTHROW("The slider attribute discrete-value-offset can be used only for discrete parameters.");

    RegisterSlot<void(int)>("Reverse", [this](int value) { mReverse = value > 0; });
    // A step count of -1 switches stepped dragging off, as mouseDrag tests for that value.
    RegisterSlot<void(int)>("SetNbDiscretizationSteps", [this](int steps) { mDragSteps = steps; });
    RegisterSlot<void(const std::string&)>("SetImage", [this](const std::string& image) { SetImage(kImageKey, image); });

    // The controller's mapping comes first and the "mapping" attributes may then replace it. The
    // precision attributes follow last, so they apply to whichever mapping won.
    mMapping = Current()->GetMapping();
    mGuiOldValueNormalized = DisplayedValue();
    UpdateViewFromModel(paramId);
    if (attributes.hasMapping)
        mMapping = attributes.mapping;
    if (attributes.precision != -1)
    {
        mMapping.mPrecision = attributes.precision;
        // Without a fine precision both precisions are equal, so RoundingDelta gives 0 and fine
        // tuning shows no extra decimals. A fine precision given without the normal one is not
        // used.
        mMapping.mPrecisionFineTune = attributes.finePrecision == -1 ? attributes.precision : attributes.finePrecision;
    }
    if (attributes.resetMs != -1)
        mResetTimer.mResetMs = attributes.resetMs;
}

Slider::~Slider()
{
    // A slider that goes during a drag (its editor closed or rebuilt) never sees the mouse release.
    if (mEditOpen)
        Current()->EndEdit();
    if (mTextEditor)
    {
        // The listener goes first, so that a focus loss caused by removing the editor does not
        // call back into a slider under destruction.
        mTextEditor->removeListener(this);
        removeChildComponent(mTextEditor.get());
    }
    mTextEditor.reset();
    mValueScaledChanged.reset();
    mResetTimer.stopTimer();
}

// ---- Helpers ----

bool Slider::IsVertical() const
{
    // The draggable icon counts as vertical, so a press on it can jump to the clicked height. Knob
    // and draggable text are neither vertical nor horizontal.
    return mStyle == kVerticalFader || mStyle == kVerticalBar || mStyle == kVerticalFaderAndBar ||
           mStyle == kDraggableIcon;
}

bool Slider::IsHorizontal() const
{
    return mStyle == kHorizontalFader || mStyle == kHorizontalBar || mStyle == kHorizontalFaderAndBar;
}

bool Slider::IsFader() const
{
    return mStyle == kVerticalFader || mStyle == kVerticalFaderAndBar || mStyle == kHorizontalFader ||
           mStyle == kHorizontalFaderAndBar;
}

bool Slider::IsEnabledHere() const
{
    // JUCE's isEnabled already answers false under a disabled parent.
    return isEnabled();
}

bool Slider::InLearnMode() const
{
    // The first entry decides for the whole slider; with no entries there is nothing to learn.
    // While this is true, presses and drags leave the value alone.
    const auto& entries = GetEntries();
    if (entries.empty())
        return false;
    const MidiAssignable& midi = entries.front().midi;
    return midi.mMidiLearnOn || midi.mMapAssignModeOn || midi.mMacroAssignOn;
}

bool Slider::PaintLearnOverlay(juce::Graphics& g) const
{
    const auto& entries = GetEntries();
    // After a true answer the callers fill with whatever colour the context then holds, so no
    // setColour may come between this call and their fill.
    return !entries.empty() && entries.front().midi.PaintLearnOverlay(g);
}

std::int32_t Slider::FrameFor(float value, std::int32_t count)
{
    // Frames are numbered from 1. With 64 frames, 0 gives 1, 0.5 gives 33, and 1 gives index 64,
    // which is clamped to 63 and so yields 64.
    return ClampIndex(static_cast<std::int32_t>(static_cast<float>(count) * value), count) + 1;
}

float Slider::RoundingDelta(float value) const
{
    // This is the part of a value that shows at the fine precision but not at the normal one: 2.31
    // with 2 and 1 decimals gives 2.31 - 2.3, about 0.01. mouseDown stores it so that a normal
    // drag keeps it.
    return Rounded(value, mMapping.mPrecisionFineTune) - Rounded(value, mMapping.mPrecision);
}

std::string Slider::MappedValueText(const MappingTools::Mapping& mapping, float normalized)
{
    const float u = mapping.NormalizedToValue(normalized);
    // The fine decimals appear only when they carry something: with precisions 1 and 2, 2.31 reads
    // "2.31" while 2.3 reads "2.3".
    const bool fine = std::fabs(Rounded(u, mapping.mPrecisionFineTune) - Rounded(u, mapping.mPrecision)) > 0.0f;
    return FormatFloat(u, fine ? mapping.mPrecisionFineTune : mapping.mPrecision);
}

float Slider::QuantizeNormalizedValue(float value)
{
    if (mDiscreteCount > 0)
    {
        const std::int32_t k = Current()->GetNbDiscreteValues();
        // The value is snapped to one of k evenly spaced steps from 0 to 1. With 4 steps 0.5 gives
        // index 2 and so 2/3; feeding 2/3 back gives 2.67, again index 2, so snapping twice
        // changes nothing. A single step is 0, which avoids dividing by zero.
        const std::int32_t i = ClampIndex(static_cast<std::int32_t>(static_cast<float>(k) * value), k);
        value = mDiscreteCount == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(mDiscreteCount - 1);
    }
    // The result is meant for SetNormalizedValue, which reverses again, so a controller value
    // passed through both ends up unreversed.
    if (mReverse)
        value = 1.0f - value;
    return value;
}

void Slider::CloseEdit()
{
    if (!mEditOpen)
        return;
    // The flag is cleared before the call, so a nested call arriving during EndEdit finds the
    // gesture closed and does not end it twice.
    mEditOpen = false;
    Current()->EndEdit();
}

// ---- Values from the user ----

void Slider::SetNormalizedValue(float c)
{
    // `c` is a position on the slider, and from here on the value is in the parameter's own
    // direction. A caller that starts from a parameter value has to reverse it beforehand.
    if (mReverse)
        c = 1.0f - c;
    float value = c;
    if (mDiscreteCount >= 1)
    {
        const std::int32_t k = mDiscreteCount;
        // The range is cut into k equal parts, and the chosen index is spread back over 0 to 1.
        // With 5 steps 0.5 gives 2.5, so index 2 and value 2/4. The index signal fires before the
        // parameter is written.
        const std::int32_t index = ClampIndex(static_cast<std::int32_t>(static_cast<float>(k) * c), k);
        value = k == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(k - 1);
        if (mDiscreteParameterValueChanged)
            (*mDiscreteParameterValueChanged)(index);
    }
    else if (mMapping.mPrecision != -1)
    {
        // Rounding is done in mapped units, the ones the user reads, and the result is mapped
        // back. A precision of -1 skips this and passes the position on unrounded.
        const float u = mMapping.NormalizedToValue(c);
        float w = Rounded(u, mMapping.mPrecision);
        if (mFineTuneActive)
            w = Rounded(u, mMapping.mPrecisionFineTune);
        else if (mRoundingDelta != 0.0f)
            w += mRoundingDelta;
        value = mMapping.ValueToNormalized(w);
    }
    // The id is read before the write, so the signals below name the parameter that was current
    // when the value was sent.
    const std::int32_t paramId = Current()->GetParamId();
    SetValueOnActive(value, true);
    // The signals carry the value after reversal and rounding, not the raw position. A signal that
    // nobody asked for is null and is skipped.
    if (mValueScaledChanged)
        (*mValueScaledChanged)(paramId, mMapping.NormalizedToValue(value));
    if (mParameterValueChanged)
        (*mParameterValueChanged)(value);
    if (mParameterValueChangedWithParamId)
        (*mParameterValueChangedWithParamId)(paramId, value);
}

float Slider::GetDragSensitivity(const juce::MouseEvent& event)
{
    // The result is the distance in pixels that covers the full range. The call also sets
    // mFineTuneActive, which SetNormalizedValue reads, so mouseDrag must call this before it
    // writes a value.
    mFineTuneActive = false;
    // With the slider's own length as the distance, the value keeps pace with the pointer. This
    // returns before the fine-tune test, so such a slider has no fine drag.
    if (mFollowMouse && mStyle != kDraggableText && mStyle != kDraggableIcon)
        return static_cast<float>(IsHorizontal() ? getWidth() : getHeight());
    if (mFineTune && (event.mods.isCtrlDown() || event.mods.isRightButtonDown()))
    {
        mFineTuneActive = true;
        // Fine tuning is 16 times slower than the normal 250 pixels: a drag of 40 pixels moves the
        // value by 0.01.
        return 4000.0f;
    }
    if (mDiscreteCount > 0 && mStyle == kVerticalFader)
        return 2.0f * static_cast<float>(getHeight());
    return 250.0f;
}

// ---- Mouse ----

void Slider::mouseDown(const juce::MouseEvent& event)
{
    if (!IsEnabledHere())
        return;
    // A second button pressed during a drag arrives here with the gesture open and must not begin
    // another.
    if (!mEditOpen)
    {
        Current()->BeginEdit();
        mEditOpen = true;
    }
    // This is taken before the press can move the value, so it describes the value the user starts
    // from.
    mRoundingDelta = RoundingDelta(mMapping.NormalizedToValue(DisplayedValue()));
    Current()->SelectForAssignment(event.mods.isRightButtonDown(), false);
    // In learn mode the press selects the parameter without changing it. The gesture opened above
    // stays open until mouseUp ends it.
    if (InLearnMode())
        return;

    // mCursorSize refers to the height at load time and is scaled to the current one: 20 pixels at
    // a reference of 100 become 40 at height 200.
    const float reference = static_cast<float>(mReferenceHeight > 0 ? mReferenceHeight : getHeight());
    const float cursorLength =
        reference > 0.0f ? static_cast<float>(getHeight()) / reference * static_cast<float>(mCursorSize) : 0.0f;
    const juce::Point<float> screen = localPointToGlobal(event.getEventRelativeTo(this).position);
    mLastMouseX = screen.x;
    mLastMouseY = screen.y;

    // A press can jump to the clicked place. With mKeepGrip set that needs a known cursor size and
    // a click beyond half a cursor from the value: a 20 pixel cursor on a length of 200 tolerates
    // 0.05. Without mKeepGrip a fader, bar or icon jumps on any press.
    if ((IsVertical() || IsHorizontal()) && (cursorLength > 0.0f || !mKeepGrip))
    {
        const juce::Point<float> local = event.getEventRelativeTo(this).position;
        const float length = static_cast<float>(IsVertical() ? getHeight() : getWidth());
        // The vertical case is flipped because y grows downwards while the value grows upwards.
        const float clicked = IsVertical() ? std::clamp(1.0f - local.y / static_cast<float>(getHeight()), 0.0f, 1.0f)
                                           : std::clamp(local.x / static_cast<float>(getWidth()), 0.0f, 1.0f);
        if (!mKeepGrip || std::fabs(clicked - DisplayedValue()) > cursorLength * 0.5f / length)
            SetNormalizedValue(clicked);
    }
    // The drag continues from here, so it has to be read after a possible jump.
    mGuiOldValueNormalized = DisplayedValue();

    juce::MouseInputSource source = event.source;
    // JUCE then lets the drag run on past the screen edges. mouseUp switches this off again.
    if (mUnboundedDrag && source.canDoUnboundedMovement() && !source.isUnboundedMouseMovementEnabled())
        source.enableUnboundedMouseMovement(true);
    SmartComponent::mouseDown(event);
}

void Slider::mouseDrag(const juce::MouseEvent& event)
{
    if (!IsEnabledHere())
        return;
    // The listeners still hear the drag: the sweep that set the flag follows it.
    if (InLearnMode() || mIgnoreOwnDrag)
    {
        SmartComponent::mouseDrag(event);
        return;
    }
    const float sensitivity = GetDragSensitivity(event);
    const juce::Point<float> p = localPointToGlobal(event.getEventRelativeTo(this).position);
    // Moving up or right raises the value; screen y shrinks upwards, hence the swapped operands.
    const float offset = IsHorizontal() ? p.x - mLastMouseX : mLastMouseY - p.y;
    // Once set, the flag holds until mouseUp, which uses it to tell a drag from a plain click.
    if (!mMoved)
        mMoved = offset != 0.0f;
    const float d = offset / sensitivity;
    float v = mGuiOldValueNormalized + d;
    bool apply = true;
    if (mDragSteps != -1)
    {
        const std::int32_t n = mDragSteps;
        // Stepped dragging waits for a tenth of the range, 25 pixels at the normal sensitivity.
        // Until then the stored pointer position is left alone, so small movements add up instead
        // of being lost.
        if (std::fabs(d) < 0.1f)
            apply = false;
        else
        {
            // One step is taken from the old value whatever the distance: with 3 steps, 0.5 is
            // index 1, and a drag upwards gives 2/2 = 1. The clamp holds it at the ends, and a
            // single step stays at 0.
            const std::int32_t i = ClampIndex(static_cast<std::int32_t>(static_cast<float>(n) * mGuiOldValueNormalized), n);
            const std::int32_t target = d > 0.0f ? i + 1 : i - 1;
            v = n - 1 == 0 ? 0.0f : std::clamp(static_cast<float>(target) / static_cast<float>(n - 1), 0.0f, 1.0f);
        }
    }
    if (apply)
    {
        // A circular slider wraps instead of stopping: 1.25 becomes 0.25 and -0.25 becomes 0.75.
        // This has to precede the clamps, which would hold the value at the end.
        if (mCircular)
        {
            if (v > 1.0f)
                v = std::fmod(v, 1.0f);
            else if (v < 0.0f)
                v = 1.0f - std::fmod(-v, 1.0f);
        }
        // The pointer has no edge to stop it here, so without this clamp the remembered value
        // could run far past the end and the user would have to drag all that way back before the
        // slider moved.
        if (mUnboundedDrag)
            v = std::clamp(v, 0.0f, 1.0f);
        // The unrounded value is remembered, not the one written. Movements smaller than a step or
        // a decimal therefore accumulate over several events.
        mGuiOldValueNormalized = v;
        mLastMouseX = p.x;
        mLastMouseY = p.y;
        SetNormalizedValue(std::clamp(v, 0.0f, 1.0f));
    }
    // The check comes first so that the message is not built on each drag event while the channel
    // is off.
    if (CLog::Instance().IsEnabled(LogChannel::kGuiEvent, CLog::kNotice))
        VLOG(LogChannel::kGuiEvent, CLog::kNotice,
             "Slider::MouseDrag mGuiOldValueNormalized=" + FormatNumber(mGuiOldValueNormalized) +
                 " - mParamFloatValue=" + FormatNumber(DisplayedValue()),
             VLOG_NAMED("sensitivity", sensitivity), VLOG_NAMED("mouseDiff", d), VLOG_NAMED("offset", offset));
    SmartComponent::mouseDrag(event);
}

void Slider::mouseUp(const juce::MouseEvent& event)
{
    // A gesture begun ends even when the slider was disabled meanwhile: the host would keep it open.
    if (mEditOpen)
    {
        Current()->EndEdit();
        mEditOpen = false;
    }
    if (!IsEnabledHere())
        return;
    // A two-step slider acts as a switch when clicked without moving: any value above 0 goes to 0,
    // and 0 goes to 1.
    if (mDragSteps == 2 && !mMoved)
        SetNormalizedValue(DisplayedValue() > 0.0f ? 0.0f : 1.0f);
    juce::MouseInputSource source = event.source;
    if (mUnboundedDrag && source.canDoUnboundedMovement())
    {
        // Unbounded movement ends before the pointer is placed, so the position set below is the
        // one that stays. After a plain click the pointer is left where it is.
        source.enableUnboundedMouseMovement(false);
        if (IsEnabledHere() && mMoved)
            PutPointerBackOnValue(event);
    }
    // The flag is cleared after its last use above, ready for the next press.
    mMoved = false;
    SmartComponent::mouseUp(event);
    mResetTimer.Arm();
}

void Slider::PutPointerBackOnValue(const juce::MouseEvent& event)
{
    const float a = DisplayedValue();
    const int w = getWidth();
    const int h = getHeight();
    juce::Rectangle<int> cursor;
    // With a single cursor image the pointer goes to the centre of the drawn cursor. The other
    // cases estimate the place from the value.
    if (IsFader() && mImageCount == 0 && HasImage(kImageKey))
        if (const juce::Image image = GetImage(kImageKey); image.isValid())
            cursor = GetCursorBounds(image, a);
    int x = w / 2;
    int y = h / 2;
    // `g` is a margin kept at both ends. With length 200 and margin 10, 0.5 gives 100 and 1 gives
    // 190; the vertical cases subtract this from the height, so 1 lies 10 pixels below the top.
    const auto along = [a](int length, int g) { return g + static_cast<int>(static_cast<float>(length - 2 * g) * a); };
    switch (mStyle)
    {
    case kVerticalBar:
    case kDraggableIcon:
    {
        const int g = static_cast<int>(h * 0.05f);
        y = h - along(h, g);
        break;
    }
    case kVerticalFader:
    case kVerticalFaderAndBar:
        if (!cursor.isEmpty())
            std::tie(x, y) = std::make_pair(cursor.getCentreX(), cursor.getCentreY());
        else
        {
            const int g = static_cast<int>(std::max(mCursorSize * 0.5f, h * 0.05f));
            y = h - along(h, g);
        }
        break;
    case kHorizontalBar:
        x = along(w, static_cast<int>(w * 0.05f));
        break;
    case kHorizontalFader:
    case kHorizontalFaderAndBar:
        if (!cursor.isEmpty())
            std::tie(x, y) = std::make_pair(cursor.getCentreX(), cursor.getCentreY());
        else
            x = along(w, static_cast<int>(std::max(mCursorSize * 0.5f, w * 0.05f)));
        break;
    // Knob and draggable text have no place that stands for a value, so the pointer goes to the
    // centre.
    default:
        break;
    }
    juce::MouseInputSource source = event.source;
    source.setScreenPosition(localPointToGlobal(juce::Point<int>(x, y)).toFloat());
}

void Slider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (InLearnMode())
        return;
    IParameterController* controller = Current();
    // A double click either resets or opens the text editor. Draggable text opens the editor if
    // its controller can't be reset or if "type-value" was given; other sliders reset, or leave
    // the value alone if the controller can't be reset.
    if (mStyle != kDraggableText || (controller->IsResetable() != 0 && !mTypeValue))
    {
        if (controller->IsResetable() != 0)
        {
            float value = controller->GetDefaultValue();
            if (event.mods.isCtrlDown())
            {
                // With Ctrl the current value is kept but loses its fine decimals: with both
                // fine-tune states cleared, SetNormalizedValue rounds 2.31 to 2.3 at one decimal.
                mFineTuneActive = false;
                mRoundingDelta = 0.0f;
                value = controller->GetValue();
            }
            // Controller values are in the parameter's own direction, so they pass through
            // QuantizeNormalizedValue, whose reversal cancels the one in SetNormalizedValue.
            SetNormalizedValue(QuantizeNormalizedValue(value));
        }
    }
    else if (IsEnabledHere())
        ShowTextEditor(true);
    SmartComponent::mouseDoubleClick(event);
}

bool Slider::hitTest(int x, int y)
{
    // The pixel test is for knobs and vertical faders, and only while GetAlphaHitTest is false.
    // Otherwise the whole rectangle reacts, as it does when there is no image to look at.
    if (GetAlphaHitTest() || (mStyle != kRotaryKnob && mStyle != kVerticalFader))
        return true;
    const juce::Image image = GetImageFromStrip(kImageKey, static_cast<std::uint32_t>(mFrameIndex));
    if (!image.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // The point is scaled from component to image pixels: with an image 64 wide on a component 128
    // wide, x 100 reads pixel 50.
    const int px = static_cast<int>(static_cast<double>(image.getWidth()) / getWidth() * x);
    const int py = static_cast<int>(static_cast<double>(image.getHeight()) / getHeight() * y);
    if (px < 0 || py < 0 || px >= image.getWidth() || py >= image.getHeight())
        return false;
    // Pixels with less than about a quarter opacity, such as soft edges, let the click through.
    return image.getPixelAt(px, py).getAlpha() >= 64;
}

void Slider::inputAttemptWhenModal()
{
    // While the editor is open the slider is modal, so JUCE reports a click elsewhere here. The
    // editor closes and the typed text is dropped.
    if (mTextEditor && mTextEditor->isVisible())
        ShowTextEditor(false);
}

// ---- Reset timer ----

void Slider::TimerReset::Arm()
{
    stopTimer();
    // The glide takes one step per started 10 ms: 100 ms gives 10 steps, 25 ms gives 3. It runs
    // from the value shown at release, and a delay of zero or less starts no timer.
    mStepsLeft = static_cast<std::int32_t>(std::ceil(mResetMs * 0.1));
    mReleaseValue = mOwner.DisplayedValue();
    if (mResetMs > 0)
        startTimer(std::min(mResetMs, 10));
}

void Slider::TimerReset::timerCallback()
{
    // The timer is stopped on entry and started again for each further step, so returning early
    // ends the glide.
    stopTimer();
    const std::int32_t steps = static_cast<std::int32_t>(std::ceil(mResetMs * 0.1));
    float target = mOwner.GetParamDefaultValue(-1);
    // A reversed slider glides to its default too: the target is taken as the slider shows it.
    if (mOwner.mReverse)
        target = mOwner.QuantizeNormalizedValue(target);
    const std::int32_t k = mStepsLeft;
    // This is a straight line from the release value to the target. With 10 steps from 1 to 0 the
    // calls write 0.9, 0.8 and so on; at k = 1 the factor is 0, so the last call lands on the
    // target itself.
    mOwner.SetNormalizedValue(target + (mReleaseValue - target) * static_cast<float>(k - 1) /
                                           static_cast<float>(std::max(steps, 1)));
    if (k <= 1)
        return;
    // The interval is kept between 1 and 10 ms. For a 100 ms reset the first restart comes after 1
    // ms and the following ones after 10 ms.
    startTimer(std::max(1, std::min(10, mResetMs - 10 * k)));
    mStepsLeft = k - 1;
}

// ---- Text entry ----

void Slider::ShowTextEditor(bool show)
{
    if (!mTextEditor)
        return;
    if (show)
    {
        if (!IsNoColourValue(mFocusedBackgroundColour))
            mTextEditor->setColour(juce::TextEditor::backgroundColourId, mFocusedBackgroundColour);
        // The text is filled in while the editor is still hidden, so it opens on the current
        // value.
        mTextEditor->setText(GetParamValueAsString(-1), true);
        mTextEditor->setVisible(true);
        // JUCE ignores a listener that is already registered, so opening the editor repeatedly
        // does not multiply the callbacks.
        mTextEditor->addListener(this);
        if (!isCurrentlyModal(false))
            enterModalState(false);
        mTextEditor->grabKeyboardFocus();
        mTextEditor->setCaretVisible(true);
        return;
    }
    if (!IsNoColourValue(mFocusedBackgroundColour))
        mTextEditor->setColour(juce::TextEditor::backgroundColourId, mBackgroundColour);
    // Hiding the editor can take its focus and lead back here through textEditorFocusLost. The
    // modal state has been left by then, and repeating the remaining steps changes nothing.
    if (isCurrentlyModal(false))
        exitModalState(0);
    mTextEditor->setVisible(false);
    mTextEditor->setCaretVisible(false);
}

void Slider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    const std::string text = editor.getText().toStdString();
    try
    {
        float value = 0.0f;
        if (mDiscreteCount < 1)
        {
            // GetParamValueAsString builds the continuous text from the controller's value, so the
            // reversal below is needed to cancel the one in SetNormalizedValue. Discrete text
            // comes from the displayed value and needs none.
            value = mMapping.ValueToNormalized(ParseNumber<float>(text));
            // The text shows the parameter's own value: a typed one is not reversed.
            if (mReverse)
                value = 1.0f - value;
        }
        else
        {
            // The offset added for display is taken off again. With 5 steps and offset 1, typing 3
            // gives 2/4 and is shown as 3 afterwards. Numbers below the offset select the first
            // step, and SetNormalizedValue clamps those past the end to the last.
            const std::int32_t n = std::stoi(text);
            value = mDiscreteCount == 1 ? 0.0f
                                        : static_cast<float>(std::max(n - mDiscreteValueOffset, 0)) /
                                              static_cast<float>(mDiscreteCount - 1);
        }
        // A typed value is a gesture of its own, unless a mouse press still has one open; then it
        // joins that one and leaves the ending to mouseUp.
        const bool gesture = !mEditOpen;
        if (gesture)
            Current()->BeginEdit();
        SetNormalizedValue(value);
        if (gesture)
            Current()->EndEdit();
    }
    catch (const std::invalid_argument& e)
    {
        // Text that can't be read leaves the parameter unchanged. The editor closes below in
        // either case.
        VLOG(LogChannel::kGui, CLog::kNotice, std::string("typed value refused: invalid_argument: ") + e.what());
    }
    catch (const std::out_of_range& e)
    {
        VLOG(LogChannel::kGui, CLog::kNotice, std::string("typed value refused: out_of_range: ") + e.what());
    }
    ShowTextEditor(false);
}

void Slider::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Escape discards the text, as does losing the focus: the return key is the one way to apply
    // it.
    ShowTextEditor(false);
}

void Slider::textEditorFocusLost(juce::TextEditor&)
{
    ShowTextEditor(false);
}

void Slider::ApplyEditorColours()
{
    if (!mTextEditor)
        return;
    // If neither focus colour is set, the colours given in the constructor remain and just the
    // font is updated.
    if (!IsNoColourValue(mFocusedBackgroundColour) || !IsNoColourValue(mFocusedBorderColour))
    {
        // Selected text is drawn in the background colour on a highlight of the border colour, so
        // the pair appears inverted.
        const juce::Colour highlighted =
            IsNoColourValue(mFocusedBackgroundColour) ? mBackgroundColour : mFocusedBackgroundColour;
        mTextEditor->setColour(juce::TextEditor::highlightedTextColourId, highlighted);
        mTextEditor->setColour(juce::TextEditor::outlineColourId, mFocusedBorderColour);
        mTextEditor->setColour(juce::TextEditor::focusedOutlineColourId, mFocusedBorderColour);
        mTextEditor->setColour(juce::CaretComponent::caretColourId, mFocusedBorderColour);
        mTextEditor->setColour(juce::TextEditor::highlightColourId, mFocusedBorderColour);
        mTextEditor->setColour(juce::TextEditor::textColourId, GetTextColour());
    }
    mTextEditor->applyFontToAllText(GetEffectiveFont());
}

// ---- Builder hooks ----

void Slider::UpdateAfterChildrenLoading()
{
    // This height is the reference against which cursor size, shift and cropping are scaled when
    // the slider is resized later. While it is 0 its users take the current height instead.
    mReferenceHeight = getHeight();
    ApplyEditorColours();
    // The range test counts on SliderStyle listing the fader and bar styles side by side, in the
    // order of kStyleNames.
    if (mStyle >= kVerticalFader && mStyle <= kHorizontalFaderAndBar && !GetAlphaHitTest() && mImageCount <= 1)
    {
        VLOG(LogChannel::kGui, CLog::kError,
             "The Fader/Bar slider " + getName().toStdString() +
                 " with only one image should have the attribute alpha-hit-test to 0. The fader/bar is not supported "
                 "in the hittest.");
        SetAttribute("alpha-hit-test", AttributeValue(false));
    }
}

void Slider::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (!mTextEditor)
        return;
    mTextEditor->setBounds(getLocalBounds());
    juce::Font font = GetEffectiveFont();
    // The font is capped at 2 pixels more than the editor's height: a 20 pixel font in a 15 pixel
    // editor is set to 17. `font` is a local copy, so the slider's own font keeps its size.
    font.setHeight(std::min(font.getHeight(), static_cast<float>(mTextEditor->getHeight() + 2)));
    mTextEditor->applyFontToAllText(font);
}

void Slider::SetSizeFromImage(const std::string& key)
{
    if (mImageCount < 2)
    {
        SmartComponent::SetSizeFromImage(key);
        return;
    }
    int w = 0;
    int h = 0;
    if (!GetImageSize(key, static_cast<unsigned>(mFrameIndex), w, h))
        return;
    // A strip sizes the slider by its current frame. Dimensions that are already set win, so just
    // a missing width or height is taken from the image.
    setBounds(getX(), getY(), getWidth() <= 0 ? w : getWidth(), getHeight() <= 0 ? h : getHeight());
}

// ---- Binding ----

void Slider::UpdateViewFromModel(std::int32_t)
{
    if (mStyle == kDraggableText)
    {
        IParameterController* controller = Current();
        if (controller->IsDiscrete() != 0)
        {
            const std::int32_t k = controller->GetNbDiscreteValues();
            const std::int32_t i = ClampIndex(static_cast<std::int32_t>(static_cast<float>(k) * DisplayedValue()), k);
            const std::vector<std::string> items = controller->GetItemList();
            // The text is set only when the item differs, and an index beyond the list leaves the
            // old text in place.
            if (static_cast<std::size_t>(i) < items.size() && items[static_cast<std::size_t>(i)] != GetText())
                SetText(items[static_cast<std::size_t>(i)]);
        }
        repaint();
        return;
    }
    if (mImageCount == 0)
    {
        // Without frames the picture is drawn from the value itself, so any change calls for a
        // repaint.
        mFrameIndex = 1;
        repaint();
        return;
    }
    const std::int32_t frame = FrameFor(DisplayedValue(), mImageCount);
    // With a strip, values that fall on the same frame look alike and need no repaint: of 64
    // frames, 0.5 and 0.505 both show frame 33.
    if (frame == mFrameIndex)
        return;
    mFrameIndex = frame;
    repaint();
}

void Slider::UpdateViewFromModelValue(std::int32_t, float value)
{
    if (!mShowGhost)
        return;
    // A negative value is stored as the mark for "no ghost"; the drawing methods test for 0 or
    // more.
    mGhostValue = value;
    if (value < 0.0f || mStyle == kDraggableText)
        return;
    const std::int32_t frame = mImageCount == 0 ? 1 : FrameFor(value, mImageCount);
    if (frame == mGhostFrameIndex && mImageCount != 0)
        return;
    mGhostFrameIndex = frame;
    repaint();
}

std::string Slider::GetParamValueAsString(std::int32_t)
{
    // Continuous text uses the controller's own value, while discrete text counts steps of the
    // displayed one: with 5 steps and offset 1, 0.5 gives index 2 and the text "3".
    if (mDiscreteCount < 1)
        return MappedValueText(mMapping, Current()->GetValue());
    const std::int32_t k = Current()->GetNbDiscreteValues();
    const std::int32_t i = ClampIndex(static_cast<std::int32_t>(static_cast<float>(k) * DisplayedValue()), k);
    return std::to_string(i + mDiscreteValueOffset);
}

bool Slider::CreateSignal(Signals* component, const std::string& name)
{
    if (name == kValueScaledChanged && component != nullptr)
    {
        // The signal is created on the first request and reused afterwards. The slider keeps
        // ownership and registers a plain pointer, so the signal must live as long as that
        // registration is used.
        if (!mValueScaledChanged)
            mValueScaledChanged = std::make_unique<boost::signals2::signal<void(double, double)>>();
        component->RegisterSignal(name, mValueScaledChanged.get());
        return true;
    }
    return IViewControlled::CreateSignal(component, name);
}

bool Slider::CreateSlot(Slots* component, const std::string& name)
{
    return IViewControlled::CreateSlot(component, name);
}

// ---- Drawing ----

void Slider::Draw(juce::Graphics& g)
{
    // The methods below fall back on one another: DrawCursor without a single image goes to
    // DrawImageSequence, and that without frames goes to DrawBand, so a slider without images
    // still shows its value.
    const float v = DisplayedValue();
    switch (mStyle)
    {
    case kRotaryKnob:
        DrawImageSequence(g, kImageKey);
        break;
    case kVerticalFader:
    case kHorizontalFader:
        DrawCursor(g, v);
        break;
    case kVerticalBar:
    case kVerticalFaderAndBar:
        DrawVerticalBar(g, v);
        break;
    case kHorizontalBar:
    case kHorizontalFaderAndBar:
        DrawHorizontalBar(g, v);
        break;
    case kDraggableText:
        DrawText(g);
        break;
    case kDraggableIcon:
        DrawIcon(g, v);
        break;
    }
}

void Slider::DrawImageSequence(juce::Graphics& g, const std::string& key)
{
    const juce::Image image = GetImageFromStrip(key, static_cast<std::uint32_t>(mFrameIndex));
    if (!image.isValid() || mImageCount <= 0)
    {
        DrawBand(g, DisplayedValue());
        return;
    }
    const juce::Rectangle<int> all = getLocalBounds();
    // Drawn images take the opacity of the current colour, so it is reset before the frame is
    // painted. The later layers cover the earlier ones: learn overlay, ghost, hover, foreground
    // and, last, the disabled tint.
    g.setOpacity(1.0f);
    DrawWholeImage(g, image, all, false);
    if (PaintLearnOverlay(g))
        DrawWholeImage(g, image, all, true);
    if (mShowGhost && mGhostValue >= 0.0f)
    {
        // Only the alpha of this colour counts for the ghost, which is drawn from its own pixels
        // at about half opacity.
        g.setColour(mBackgroundColour.withAlpha(static_cast<std::uint8_t>(0x7F)));
        const juce::Image ghost = GetImageFromStrip(key, static_cast<std::uint32_t>(mGhostFrameIndex));
        if (ghost.isValid())
            DrawWholeImage(g, ghost, all, false);
    }
    // The qualified call takes the base class's colour and bypasses any override. A fully
    // transparent one means no hover effect.
    const juce::Colour hover = SmartComponent::GetBackgroundColour();
    if (isEnabled() && IsHovered() && hover.getAlpha() != 0)
    {
        g.setColour(hover);
        DrawWholeImage(g, image, all, true);
    }
    g.setColour(GetForegroundFill());
    DrawWholeImage(g, image, all, true);
    if (!isEnabled() && GetDisableColour().getAlpha() != 0)
    {
        g.setColour(GetDisableColour());
        DrawWholeImage(g, image, all, true);
    }
}

void Slider::DrawBand(juce::Graphics& g, float v)
{
    const int w = getWidth();
    const int h = getHeight();
    // The band spans from the origin, measured from the top, to the value, measured from the
    // bottom. At height 100 with origin 0.5, 0.75 covers 25 to 50 and 0.25 covers 50 to 75. It is
    // at least one pixel high, so a value on the origin stays visible.
    const int y1 = static_cast<int>((1.0f - v) * static_cast<float>(h));
    const int y0 = static_cast<int>(static_cast<float>(h) * mOrigin);
    const juce::Rectangle<int> band(0, std::min(y1, y0), w, std::max(std::abs(y1 - y0), 1));
    g.setColour(mBackgroundColour);
    g.fillRect(band);
    const juce::Colour foreground = GetForegroundFill();
    if (IsNoColourValue(foreground))
    {
        DrawBorder(g);
        return;
    }
    // The gradient is strongest at the value and fades out towards the origin, whichever of the
    // two lies higher.
    if (GetAttribute("bg-gradient").ToBool())
        g.setGradientFill(juce::ColourGradient(foreground, 0.0f, static_cast<float>(y1), kNoColour, 0.0f,
                                               static_cast<float>(y0), false));
    else
        g.setColour(foreground);
    g.fillRect(band);
    DrawBorder(g);
}

std::pair<int, int> Slider::InnerSpan(int length) const
{
    if (mInnerWidth >= 1.0f)
        return {0, length};
    // The pair is offset and size of a centred strip: length 100 with a share of 0.5 gives 25 and
    // 50.
    const int size = static_cast<int>(std::ceil(static_cast<float>(length) * mInnerWidth));
    return {(length - size) / 2, size};
}

juce::Colour Slider::BarGhostColour() const
{
    return GetForegroundFill().withAlpha(static_cast<std::uint8_t>(0x7F)).contrasting(0.1f);
}

void Slider::DrawVerticalBar(juce::Graphics& g, float v)
{
    const int w = getWidth();
    const int h = getHeight();
    g.saveState();
    const auto [x, bw] = InnerSpan(w);
    g.setColour(mBackgroundColour);
    g.fillRect(x, 0, bw, h);
    // The bar grows from the bottom: at height 200, 0.25 gives 50 pixels starting at y 150.
    const int m = static_cast<int>(static_cast<float>(h) * v);
    const int top = h - m;
    // A strip is not used as bar artwork, so from two frames on the bar is a plain fill.
    const juce::Image image = mImageCount < 2 ? GetImage(kImageKey) : juce::Image();
    if (mStyle == kVerticalBar && image.isValid())
    {
        g.setOpacity(1.0f);
        DrawWholeImage(g, image, {x, top, bw, m}, false);
        if (PaintLearnOverlay(g))
            DrawWholeImage(g, image, {x, top, w, h}, true);
    }
    else
    {
        g.setColour(GetForegroundFill());
        g.fillRect(x, top, bw, m);
        if (PaintLearnOverlay(g))
            g.fillRect(x, top, bw, m);
        if (mStyle == kVerticalBar && mShowGhost && mGhostValue >= 0.0f && mGhostValue != v)
        {
            const int a = static_cast<int>(static_cast<float>(h) * mGhostValue);
            g.setColour(BarGhostColour());
            // Only the useful part of the ghost is painted. A ghost below the value lies over the
            // bar in its full height; one above it fills just the gap. At height 100 with value
            // 0.25 and ghost 0.75 the gap is 25 to 75.
            if (top < h - a)
                g.fillRect(x, h - a, bw, a);
            else
                g.fillRect(x, h - a, bw, top - (h - a));
        }
    }
    // The state is restored before the cursor is drawn, so the bar's colours and opacity don't
    // carry over. For the combined style the ghost is left to DrawCursor.
    g.restoreState();
    if (mStyle == kVerticalFaderAndBar)
        DrawCursor(g, v);
}

void Slider::DrawHorizontalBar(juce::Graphics& g, float v)
{
    const int w = getWidth();
    const int h = getHeight();
    g.saveState();
    const int fw = static_cast<int>(static_cast<float>(w) * v);
    const auto [y, bh] = InnerSpan(h);
    g.setColour(mBackgroundColour);
    g.fillRect(0, y, w, bh);
    const juce::Image image = mImageCount < 2 ? GetImage(kImageKey) : juce::Image();
    if (mStyle == kHorizontalBar && image.isValid())
    {
        g.setOpacity(1.0f);
        DrawWholeImage(g, image, {0, y, fw, bh}, false);
        if (PaintLearnOverlay(g))
            DrawWholeImage(g, image, {0, y, w, h}, true);
    }
    else
    {
        // The plain fill runs between origin and value, on either side: at width 200 with origin
        // 0.5, 0.25 covers 50 to 100. The image variant above starts at the left edge instead.
        const int u = static_cast<int>(static_cast<float>(w) * mOrigin);
        const juce::Rectangle<int> bar(std::min(fw, u), y, std::abs(fw - u), bh);
        g.setColour(GetForegroundFill());
        g.fillRect(bar);
        if (PaintLearnOverlay(g))
            g.fillRect(bar);
        if (mStyle == kHorizontalBar && mShowGhost && mGhostValue >= 0.0f && mGhostValue != v)
        {
            const int b = bar.getWidth();
            const int c = static_cast<int>(static_cast<float>(w) * mGhostValue);
            g.setColour(BarGhostColour());
            if (c < b)
                g.fillRect(0, y, c, bh);
            else
                g.fillRect(b, y, c - b, bh);
        }
    }
    g.restoreState();
    if (mStyle == kHorizontalFaderAndBar)
        DrawCursor(g, v);
}

void Slider::DrawText(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    DrawBackground(g, false, false, kNoColour, false);
    g.setColour(GetTextColour());
    g.setFont(GetEffectiveFont());
    // Discrete parameters show the item name that UpdateViewFromModel stored, while continuous
    // ones are formatted anew on each paint.
    const std::string text = Current()->IsDiscrete() != 0 ? GetText() : GetParamValueAsString(-1);
    g.drawText(juce::String::fromUTF8(text.c_str()), 0, 0, w, h, juce::Justification(mJustification), true);
    if (PaintLearnOverlay(g))
        g.fillRect(0, 0, w, h);
    if (!isEnabled() && GetDisableColour().getAlpha() != 0)
    {
        g.setColour(GetDisableColour());
        g.fillRect(0, 0, w, h);
    }
}

void Slider::DrawIcon(juce::Graphics& g, float v)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Font font = GetEffectiveFont();
    const float e = font.getHeight();
    const int y1 = static_cast<int>((1.0f - v) * static_cast<float>(h));
    const int y0 = static_cast<int>(static_cast<float>(h) * mOrigin);
    int bw = w;
    int bx = 0;
    if (mInnerWidth < 1.0f)
    {
        bw = static_cast<int>(std::ceil(static_cast<float>(w) * mInnerWidth));
        bx = bw / 2;
    }
    g.setColour(mBackgroundColour);
    g.fillRect(0, 0, w, h);
    if (!IsNoColourValue(GetForegroundFill()))
    {
        g.setColour(GetForegroundFill());
        // As in DrawBand, a height of at least one pixel keeps the band visible when the value
        // sits on the origin.
        g.fillRect(bx, std::min(y1, y0), bw, std::max(std::abs(y1 - y0), 1));
    }
    g.setColour(GetTextColour());
    g.setFont(font);
    // Half the font height is subtracted to centre the text on the value's line, so at either end
    // half of it lies outside the slider.
    g.drawText(juce::String::fromUTF8(GetText().c_str()), 0, y1 - static_cast<int>(e * 0.5f), std::min(h, w),
               static_cast<int>(e), juce::Justification(mJustification), false);
}

void Slider::DrawCursor(juce::Graphics& g, float v)
{
    // A single moving cursor is used when there is no frame count. Otherwise the strip's frames
    // already show the cursor in its positions.
    const juce::Image image = mImageCount <= 0 ? GetImage(kImageKey) : juce::Image();
    if (!image.isValid())
    {
        DrawImageSequence(g, kImageKey);
        return;
    }
    const juce::Rectangle<int> r = GetCursorBounds(image, v);
    g.setOpacity(1.0f);
    DrawWholeImage(g, image, r, false);
    if (PaintLearnOverlay(g))
        DrawWholeImage(g, image, r, true);
    if (mShowGhost && mGhostValue >= 0.0f && mGhostValue != v)
    {
        g.setColour(mBackgroundColour.withAlpha(static_cast<std::uint8_t>(0x7F)));
        // The ghost has the cursor's size and is moved along the free travel, which is the
        // slider's length minus the cursor's. The vertical case is flipped so that higher values
        // lie further up.
        juce::Rectangle<int> ghost = r;
        if (IsHorizontal())
            ghost.setX(static_cast<int>(static_cast<float>(getWidth() - r.getWidth()) * mGhostValue));
        else
            ghost.setY(static_cast<int>(static_cast<float>(getHeight() - r.getHeight()) * (1.0f - mGhostValue)));
        DrawWholeImage(g, image, ghost, false);
    }
    const juce::Colour hover = SmartComponent::GetBackgroundColour();
    if (isEnabled() && IsHovered() && hover.getAlpha() != 0)
    {
        g.setColour(hover);
        DrawWholeImage(g, image, r, true);
    }
}

juce::Rectangle<int> Slider::GetCursorBounds(const juce::Image& image, float v) const
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float iw = static_cast<float>(image.getWidth());
    const float ih = static_cast<float>(image.getHeight());
    if (mStyle != kVerticalFader && mStyle != kVerticalFaderAndBar)
    {
        // The cursor fills the slider's height and keeps the image's proportions: a 20 by 40 image
        // at height 30 is 15 wide. Its width is taken off the travel, so at value 1 it ends flush
        // with the right edge.
        const int cw = static_cast<int>(iw * h / ih);
        return {static_cast<int>((w - static_cast<float>(cw)) * v), 0, cw, getHeight()};
    }
    // The vertical case is the counterpart: the cursor fills the width, and `t` is the travel left
    // over. With a travel of 100, 0.75 puts the top of the cursor at 25.
    const int ch = static_cast<int>(ih * w / iw);
    const float t = h - static_cast<float>(ch);
    int y = static_cast<int>((1.0f - v) * t);
    int x = 0;
    int width = getWidth();
    const float reference = static_cast<float>(mReferenceHeight > 0 ? mReferenceHeight : getHeight());
    if (mShiftPx != 0 && reference > 0.0f)
    {
        // The shift slides the cursor sideways as it travels. The width shrinks by the same
        // amount, so it stays inside: at the reference height a shift of 10 on a width of 50 gives
        // a 40 wide cursor whose x runs from 0 to 10 as the value rises. A negative shift runs the
        // other way.
        const int s = std::abs(static_cast<int>(static_cast<float>(mShiftPx) * h / reference));
        x = mShiftPx > 0 ? static_cast<int>(static_cast<float>(s) * v) : static_cast<int>(static_cast<float>(s) * (1.0f - v));
        width -= s;
    }
    if ((mCroppingMin != 0 || mCroppingMax != 0) && reference > 0.0f && t != 0.0f)
    {
        const float q = h / reference;
        const float a = q * static_cast<float>(mCroppingMin);
        const float b = q * static_cast<float>(mCroppingMax);
        // The travel is stretched past both ends: y 0 maps to -a and y t maps to t + b. With t
        // 100, a 10 and b 15 the cursor runs from -10 to 115. This divides by t, hence the test
        // for zero above.
        y = static_cast<int>(((b + a) / t + 1.0f) * static_cast<float>(y) - a);
    }
    return {x, y, width, ch};
}

} // namespace Velquin::JuceVelquinLib
