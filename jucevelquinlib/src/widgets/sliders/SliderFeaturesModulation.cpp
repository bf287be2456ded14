// The modulation display (SliderFeatures.h).
#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipEntry.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"
#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsSupport.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <optional>

namespace Velquin::JuceVelquinLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;
using DeclarativeUI::AttributeRegistry;
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::TooltipEntry;
using DeclarativeUI::XmlBuildContext;

namespace {

// Attribute names. AddAttributes registers each one and ReadAttributes looks it up again by the
// same constant, so both places stay in step when a name changes here.
constexpr char kModColor[] = "mod-color";
constexpr char kModInactiveColor[] = "mod-inactive-color";
constexpr char kModNoAmountColor[] = "mod-no-amount-color";
constexpr char kModHoverColor[] = "mod-hover-color";
constexpr char kModAmountClick[] = "mod-amount-click";
constexpr char kModBaseClick[] = "mod-base-click";
constexpr char kModReverse[] = "mod-reverse";
constexpr char kModRangeMultiplier[] = "mod-range-multiplier";
constexpr char kModDeadZone[] = "mod-dead-zone";
constexpr char kShowEmptyAmount[] = "show-empty-amount";
constexpr char kDestIndexAsOffset[] = "use-dest-index-as-feedback-offset";
constexpr char kAssignAlwaysOn[] = "mod-assign-always-on";
// Titles searched among the slider's parameters. The amount must be present or ReadAttributes
// throws; the activation parameter may be missing.
constexpr char kAmountTitle[] = "mod-amount";
constexpr char kActivatedTitle[] = "mod-activated";

// Returned by GetSensitivity when it gives no sensitivity of its own. With a reversed amount it
// can come back as -1000, so a test for it has to look at the magnitude.
constexpr float kNoAnswer = 1000.0f;
// 1/375 per pixel, as a float.
constexpr float kAmountSensitivity = 0.0026666666f;

// A modifier-set entry: an int that the table may also take as modifier text ("shift+ctrl").
template <typename C>
void AddModifierMember(AttributeRegistry& registry, const std::string& name, std::int32_t C::*member,
                       std::int32_t defaultValue)
{
    // The converter gives the table a way to read modifier text; its second argument is not needed
    // and is ignored.
    registry.AddIntMemberWithConverter(name, member, defaultValue,
                                       [](const std::string& text, const std::string&) { return ParseMouseModifiers(text); });
}

// Number of modifiers in a set. InterceptMouseEvent uses it to decide which of two matching sets
// asks for more.
int CountBits(std::int32_t set)
{
    return static_cast<int>(std::bitset<32>(static_cast<std::uint32_t>(set)).count());
}

// "AARRGGBB", with or without "0x"; nothing for any other text.
std::optional<juce::Colour> ParseStrictHexColour(const std::string& text)
{
    std::string_view digits(text);
    // The prefix is dropped only when something follows it, so a bare "0x" stays whole and is
    // refused at the 'x'.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    // Eight digits fill 32 bits exactly; the limit keeps the shift below from pushing digits out
    // at the top.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(c));
        if (digit < 0)
            return std::nullopt;
        // Digits enter from the right, so a short text leaves the high bits at zero: "ff0000"
        // becomes 0x00ff0000, a red with alpha 0 that draws nothing. Opaque red needs "ffff0000".
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return juce::Colour(value);
}

} // namespace

void WithModulationDisplay::AddAttributes(AttributeRegistry& registry)
{
    // The feedback attributes come first, as this feature extends WithFeedback and shares its
    // members.
    WithFeedback::AddAttributes(registry);
    registry.AddColourMemberWithDefault(kModColor, &WithModulationDisplay::mModColour, juce::Colour(0xffe88723u))
        .AddColourMemberWithDefault(kModInactiveColor, &WithModulationDisplay::mInactiveColour, juce::Colour(0xffa0a0a0u))
        .AddColourMemberWithDefault(kModNoAmountColor, &WithModulationDisplay::mNoAmountColour, juce::Colour(0xffa0a0a0u))
        .AddColourMemberWithDefault(kModHoverColor, &WithModulationDisplay::mHoverColour, juce::Colour(0x00ffffffu));
    // With these defaults the amount needs no modifier and the base needs shift: a plain press
    // edits the amount, a shift press the base value.
    AddModifierMember(registry, kModAmountClick, &WithModulationDisplay::mAmountClickSet, 0);
    AddModifierMember(registry, kModBaseClick, &WithModulationDisplay::mBaseClickSet, kModShift);
    registry.AddBoolMember(kModReverse, &WithModulationDisplay::mAmountReverse, false)
        .AddFloatMember(kModRangeMultiplier, &WithModulationDisplay::mRangeMultiplier, 1.0f)
        .AddFloatMember(kModDeadZone, &WithModulationDisplay::mDeadZone, 0.075f)
        .AddBoolMember(kShowEmptyAmount, &WithModulationDisplay::mShowEmpty, false)
        .AddBoolMember(kDestIndexAsOffset, &WithModulationDisplay::mDestIndexAsOffset, false)
        .AddBoolMember(kAssignAlwaysOn, &WithModulationDisplay::mAlwaysOn, false);
}

void WithModulationDisplay::ReadAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                           const ParametersAttributes& parameters)
{
    // Reads the feedback part first, then the modulation part, then connects signals and slots.
    // Each colour, set and number passes its member's present value as the fallback, so what the
    // table set earlier stays when neither the node nor its style gives the attribute.
    WithFeedback::ReadAttributes(node, name, context, parameters);
    ISlider& slider = GetSlider();
    const XmlNode* style = ViewStyleNode(node, context);
    mModColour = ViewColourAttribute(kModColor, node, style, mModColour, context);
    mInactiveColour = ViewColourAttribute(kModInactiveColor, node, style, mInactiveColour, context);
    mNoAmountColour = ViewColourAttribute(kModNoAmountColor, node, style, mNoAmountColour, context);
    mHoverColour = ViewColourAttribute(kModHoverColor, node, style, mHoverColour, context);
    mAmountClickSet = GetMouseModifierAttribute(kModAmountClick, node, style, mAmountClickSet, context);
    mBaseClickSet = GetMouseModifierAttribute(kModBaseClick, node, style, mBaseClickSet, context);

    // Kept as an index into the slider's parameters. AmountId turns it into an id, and painting,
    // mouse handling and tooltips depend on it, so a missing entry stops the build here.
    mAmountParamIdx = EntryOfParamTitle(parameters, kAmountTitle);
    if (mAmountParamIdx == -1)
        throw CException("(" + name + ") : WithModulationDisplay requires a multiple-param with title \"" +
                             kAmountTitle + "\" ",
                         kSliderFeaturesSource, __LINE__);
    // May stay -1, in which case IsActivated answers true.
    mActivatedParamIdx = EntryOfParamTitle(parameters, kActivatedTitle);

    mAmountReverse = Utils::GetBoolAttributeWithMax(kModReverse, node, style, mAmountReverse, context);
    mRangeMultiplier = Utils::GetOptionalFloatAttribute(kModRangeMultiplier, node, style, mRangeMultiplier, context);
    mDeadZone = Utils::GetOptionalFloatAttribute(kModDeadZone, node, style, mDeadZone, context);
    mShowEmpty = Utils::GetBoolAttributeWithMax(kShowEmptyAmount, node, style, mShowEmpty, context);
    mDestIndexAsOffset = Utils::GetBoolAttributeWithMax(kDestIndexAsOffset, node, style, mDestIndexAsOffset, context);
    mAlwaysOn = Utils::GetBoolAttributeWithMax(kAssignAlwaysOn, node, style, mAlwaysOn, context);

    slider.RegisterSignal("HasModulation", &mHasModulationSignal);
    // The slots capture this, so they may be called only while this feature is alive.
    slider.RegisterSlot<void(const std::string&)>(
        "SetModColor", [this](const std::string& text) { SetColourFromText(mModColour, text, "SetModColor"); });
    slider.RegisterSlot<void(const std::string&)>("SetModHoverColor", [this](const std::string& text) {
        SetColourFromText(mHoverColour, text, "SetModHoverColor");
    });
    // The flag is stored even when nothing is assigned; a repaint would show no difference then,
    // and the next assigned paint picks the flag up.
    slider.RegisterSlot<void()>("SetAmountUnipolar", [this] {
        mBipolar = false;
        if (mAssigned)
            GetComponent().repaint();
    });
    slider.RegisterSlot<void()>("SetAmountBipolar", [this] {
        mBipolar = true;
        if (mAssigned)
            GetComponent().repaint();
    });
    // Comes last: turning the assignment on reads the amount and sends "HasModulation", so the
    // amount index and the signal have to be in place already.
    SetAssigned(mAlwaysOn);
}

void WithModulationDisplay::SetColourFromText(juce::Colour& colour, const std::string& text, const char* slot)
{
    // Parsed into a separate value first, so a bad text leaves the colour as it was.
    const std::optional<juce::Colour> parsed = ParseStrictHexColour(text);
    if (!parsed)
    {
        // A slot runs inside another component's callback: nothing may leave it.
        VLOG(LogChannel::kGui, CLog::kError,
             GetComponent().getName().toStdString() + ": " + slot + " needs a hexadecimal colour, got '" + text + "'");
        return;
    }
    colour = *parsed;
    if (mAssigned)
        GetComponent().repaint();
}

std::int32_t WithModulationDisplay::AmountId()
{
    return GetSlider().GetParamIdFromIdx(mAmountParamIdx);
}

float WithModulationDisplay::AmountValue()
{
    ISlider& slider = GetSlider();
    return slider.GetSliderValue(AmountId());
}

bool WithModulationDisplay::IsActivated()
{
    // Without an activation parameter the modulation counts as active.
    if (mActivatedParamIdx == -1)
        return true;
    ISlider& slider = GetSlider();
    return slider.GetSliderValue(slider.GetParamIdFromIdx(mActivatedParamIdx)) > 0.5f;
}

void WithModulationDisplay::UpdateDisplayState()
{
    // The whole "or" is the condition of the choice: state 2 when modulation is assigned, or when
    // feedback is shown and hides the main value, otherwise 0. Call this after a change to any of
    // these flags.
    GetSlider().mDisplayState = mAssigned || (mShown && mHideMain) ? 2 : 0;
}

void WithModulationDisplay::Paint(juce::Graphics& g)
{
    // Painted at this point, the feedback lies beneath the modulation span.
    if (!mOverModulation)
        WithFeedback::Paint(g);
    if (!mAssigned)
        return;
    ISlider& slider = GetSlider();
    const float amount = AmountValue();
    // Equals 2 * amount - 1, so the amount's 0 to 1 becomes a span of -1 to 1 with 0.5 as none:
    // 0.75 gives 0.25 + 0.75 - 0.5 = 0.5. An amount of exactly 0.5 gives exactly 0, which the
    // comparisons below rely on.
    float span = ((amount - 0.5f) + amount) - 0.5f;
    if (mAmountReverse)
        span = -span;
    if (span == 0.0f && !mShowEmpty)
        return;
    // The inactive colour wins over the others, then the hover colour, then the one chosen by the
    // span. A hover colour with alpha 0, as the default has, switches the hover effect off.
    juce::Colour colour = span != 0.0f ? mModColour : mNoAmountColour;
    if (!IsActivated())
        colour = mInactiveColour;
    else if (mHoverColour.getAlpha() != 0 && slider.IsHovered())
        colour = mHoverColour;
    const juce::Colour overlay = EntryOf(slider, AmountId()).midi.GetLearnOverlayColour();
    // The span starts at the base value, which is what -1 asks for. With base 0.3, amount 0.75 and
    // multiplier 1 it covers 0.5 and ends at 0.8.
    slider.DrawSpan(g, slider.GetSliderValue(-1), span * mRangeMultiplier, colour, overlay, mBipolar);
    if (mOverModulation)
        WithFeedback::Paint(g);
}

// Redirects the event to the amount by changing paramId. It returns false on every path, so the
// event is never consumed here and goes on with the chosen parameter.
bool WithModulationDisplay::InterceptMouseEvent(std::int32_t, const juce::MouseEvent& event, std::int32_t& paramId)
{
    if (!mAssigned)
        return false;
    const std::int32_t mods = event.mods.getRawFlags();
    // Every modifier of the amount set must be held; extra ones do not matter, and an empty set
    // matches any event.
    if ((mAmountClickSet & ~mods) != 0)
        return false;
    // When the base set is held too, the larger set wins and a tie goes to the base. With shift
    // for the base and shift+ctrl for the amount, holding both keys compares 1 with 2 and picks
    // the amount. Two empty sets leave the event with the base.
    if ((mBaseClickSet & ~mods) == 0 && CountBits(mBaseClickSet) >= CountBits(mAmountClickSet))
        return false;
    const std::int32_t amountId = AmountId();
    if (amountId != -1)
        paramId = amountId;
    return false;
}

float WithModulationDisplay::GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId)
{
    // The base value and an unassigned amount keep the slider's own sensitivity.
    if (!mAssigned || paramId != AmountId())
        return kNoAnswer;
    // Fine-tune modifiers: the slider's own fine sensitivity, in the amount's direction.
    const float magnitude = (event.mods.getRawFlags() & (kModCtrl | kModRight)) == 0 ? kAmountSensitivity : kNoAnswer;
    // The negative sign makes the drag follow the mirrored span that Paint draws for a reversed
    // amount.
    return mAmountReverse ? -magnitude : magnitude;
}

// Adds dead zones to an amount drag: one at the centre, where there is no modulation, and one at
// each amount that brings the modulated end to 0 or 1. The result carries the adjusted amount and
// a restart flag, set when the drag has really left or passed a stop.
ComputedValue WithModulationDisplay::ComputeNewValue(float value, float delta, std::int32_t paramId)
{
    const float dz = mDeadZone;
    // A dead zone of 0 turns the stops off, and other parameters have none.
    if (paramId != AmountId() || dz == 0.0f)
        return {};
    const float v = value;
    float e = v + delta;
    bool restart = false;
    bool centre = true;
    // No amount: the drag holds at 0.5 for dz of travel after crossing it.
    if (v > 0.5f && e <= 0.5f)
    {
        // With a dead zone of 0.075, a move from 0.52 to 0.48 gives min(0.555, 0.5) = 0.5 and
        // holds. A move to 0.40 gives 0.475, which is below 0.49, so the drag is through and
        // restarts.
        e = std::min(e + dz, 0.5f);
        restart = e < 0.49f;
    }
    else if (v < 0.5f && e >= 0.5f)
    {
        // The mirror case, coming from below: the dead zone is taken off, but the result never
        // falls under 0.5.
        e = std::max(e - dz, 0.5f);
        restart = e > 0.51f;
    }
    else if (v == 0.5f)
        restart = std::fabs(delta) > 0.01f;
    else
        centre = false;

    const float b = GetSlider().GetSliderValue(-1);
    // Near either end of the base the centre stop and a range stop fall together: at b = 0 the low
    // stop is 0.5, at b = 1 the high stop is 0.5. Returning here keeps the dead zone from being
    // applied twice to one move.
    if (centre && (b < 0.02f || b > 0.98f))
        return {e, restart};

    // The end of the modulated range (b + 2a - 1) holds at 0 and at 1 likewise.
    const bool lowOld = 2.0f * v + b < 1.0f;
    // The end passes 1 when b + 2v - 1 > 1, which is 2v + b > 2; the low test is the same
    // rearrangement for 0.
    const bool highOld = 2.0f * v + b > 2.0f;
    bool lowNew = 2.0f * e + b < 1.0f;
    bool highNew = 2.0f * e + b > 2.0f;
    // The amounts that put the end exactly on 0 and on 1. For b = 0.3 they are 0.35 and 0.85: 0.3
    // + 0.7 - 1 = 0 and 0.3 + 1.7 - 1 = 1.
    const float lowAmount = (1.0f - b) * 0.5f;
    const float highAmount = 1.0f - b * 0.5f;
    // The branches exclude each other, so a move is held at one range end at most, even if it
    // jumps over both.
    if (lowNew && !lowOld)
    {
        e = std::min(e + dz, lowAmount);
        // The state is judged again after the hold, with a margin of 0.02 so that resting on the
        // stop does not count as crossing. With b = 0.3 and dead zone 0.075, a move from 0.36 to
        // 0.30 is held at 0.35, where the sum is 1.0 and not low. A move to 0.25 becomes 0.325,
        // the sum is 0.95, and the drag is past the stop.
        lowNew = 2.0f * e + b - 0.98f < 0.0f;
    }
    else if (lowOld && !lowNew)
    {
        e = std::max(e - dz, lowAmount);
        // On the way back up the margin lies on the other side: the amount still counts as low
        // until the sum reaches 1.02.
        lowNew = 2.0f * e + b - 0.01f < 1.01f;
    }
    else if (lowNew == lowOld && highNew && !highOld)
    {
        e = std::max(e - dz, highAmount);
        highNew = 2.0f * e + b - 0.01f > 2.01f;
    }
    else if (lowNew == lowOld && highOld && !highNew)
    {
        e = std::min(e + dz, highAmount);
        highNew = 2.0f * e + b - 0.98f > 1.0f;
    }
    // Any range end whose state changed after the holds restarts the drag, as does leaving the
    // centre.
    return {e, restart || lowOld != lowNew || highOld != highNew};
}

void WithModulationDisplay::AddTooltipEntries(std::vector<TooltipEntry>& entries)
{
    if (!mAssigned)
        return;
    ISlider& slider = GetSlider();
    const std::int32_t id = AmountId();
    TooltipEntry entry;
    entry.id = id;
    entry.name = slider.GetParamDisplayName(id);
    entry.text = slider.GetParamValueText(id);
    // Uses the plain modulation colour, even while the span is painted in the inactive or hover
    // colour.
    entry.colour = mModColour.getARGB();
    // Reversed, the amount reads with the opposite sign.
    if (mAmountReverse && !entry.text.empty())
    {
        // "-12 %" becomes "12 %" and "12 %" becomes "-12 %". A text whose number is 0 gets no
        // sign, so "-0" does not appear.
        if (entry.text.front() == '-')
            entry.text.erase(0, 1);
        else if (ParseLeadingDouble(entry.text) > 0.0)
            entry.text.insert(0, 1, '-');
    }
    entries.push_back(std::move(entry));
}

void WithModulationDisplay::UpdateViewFromModel(std::int32_t paramId)
{
    WithFeedback::UpdateViewFromModel(paramId);
    if (mAssignedParamIdx != -1)
        UpdateDisplayState();
    if (!mAssigned)
        return;
    ISlider& slider = GetSlider();
    // Past this point the update concerns the amount or its activation, the two parameters that
    // decide the signal below.
    if (paramId != AmountId() &&
        (mActivatedParamIdx == -1 || paramId != slider.GetParamIdFromIdx(mActivatedParamIdx)))
        return;
    GetComponent().repaint();
    // Sent on each such update, not just on a change, so listeners can receive the same value
    // twice in a row.
    mHasModulationSignal(AmountValue() != 0.5f && IsActivated() ? 1 : 0);
}

void WithModulationDisplay::SetAssigned(bool assigned)
{
    // Repeating the current state costs no repaint and sends no signal.
    if (assigned == mAssigned)
        return;
    // Stored before the rest, since the signal's value and UpdateDisplayState both read it.
    // Unassigning sends 0 whatever the amount is.
    mAssigned = assigned;
    GetComponent().repaint();
    mHasModulationSignal(mAssigned && AmountValue() != 0.5f ? 1 : 0);
    UpdateDisplayState();
}

void WithModulationDisplay::SetDestinationIndex(std::uint64_t index)
{
    if (!mDestIndexAsOffset)
        return;
    // Each destination has its own slot of mDataSize after the configured start. With size 4,
    // start 16 and index 3 the offset is 3 * 4 + 16 = 28.
    mDataOffset = index * mDataSize + mConfiguredDataOffset;
    // The history and statistics were gathered at the old offset and would mix two destinations if
    // kept.
    mHistory.clear();
    mStats.minimum = -1.0f;
    mStats.maximum = -1.0f;
    mStats.mean = -1.0f;
    if (mShown)
        GetComponent().repaint();
}

} // namespace Velquin::JuceVelquinLib
