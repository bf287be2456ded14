// Magnets, the hide cover, the varying alpha, mapped sensitivity, constraints, custom reset, steps and the
// mouse-up notifier (SliderFeatures.h).
#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;
using UIBuilderUtils::GetAttribute;

namespace {

constexpr float kLargestFloat = std::numeric_limits<float>::max();
// Stands for an absent "val". A zone that spells out val="-100" is therefore read as one without
// "val" and must give "val-from" and "val-to".
constexpr float kNoVal = -100.0f;

float ReadNumber(const char* attribute, const XmlNode* node, const XmlNode* style, float defaultValue,
                 const XmlBuildContext& context)
{
    return UIBuilderUtils::GetOptionalFloatAttribute(attribute, node, style, defaultValue, context, kLargestFloat);
}

// The start belongs to the zone and the end does not, so neighbours that share a border don't both
// claim it: a zone from 0.2 to 0.5 holds 0.2 and 0.49 but not 0.5. The separate equality test lets
// a zone with a single value, where both ends are equal, hold exactly that value.
bool HoldsValue(const WithMagnetism::Zone& zone, float x)
{
    return x == zone.valFrom || (zone.valFrom < x && x < zone.valTo);
}

// The zone text's "{expression:precision}" fields filled from the variables; throws what the evaluator
// throws, and for a precision that is not a decimal integer.
std::string FillFields(const std::string& text, const ArithmeticExpression::Constants& variables)
{
    std::string out = text;
    std::size_t open = out.find('{');
    while (open != std::string::npos)
    {
        // A brace that is never closed ends the work, and the rest of the text stays as it is
        // written.
        const std::size_t close = out.find('}', open);
        if (close == std::string::npos)
            break;
        // Without a colon this is npos, which is larger than any position, so the test against
        // close fails and precision stays -1. A colon behind the closing brace belongs to later
        // text and fails the same test.
        const std::size_t colon = out.find(':', open);
        int precision = -1;
        std::size_t end = close;
        if (colon < close)
        {
            end = colon;
            std::size_t digits = colon + 1;
            // In "{nval*100:1}" the expression is "nval*100" and the precision 1. The scan stops
            // at the closing brace at the latest, and characters between the digits and the brace
            // are ignored.
            while (digits < out.size() && out[digits] >= '0' && out[digits] <= '9')
                ++digits;
            // A sign or a letter right after the colon ends up here too, since no digit was
            // passed.
            if (digits == colon + 1)
                VTHROW("No precision after ':' in field " + out.substr(open, close - open + 1));
            // More decimals than a float carries say nothing more.
            precision = static_cast<int>(std::min(ParseNumber<double>(out.substr(colon + 1, digits - colon - 1)), 32.0));
        }
        const double result = ArithmeticExpression::evaluate(out.substr(open + 1, end - open - 1), variables);
        const std::string field = FormatFloat(static_cast<float>(result), precision);
        out.replace(open, close - open + 1, field);
        // The replacement shifts all that follows, so close and end are stale by now. The search
        // goes on behind the inserted text, which is thus not scanned for braces itself.
        open = out.find('{', open + field.size());
    }
    return out;
}

} // namespace

// Returns -1 for an unknown title, which the callers test for or keep as a mark for "not bound".
// With an untitled first child and a second one titled "secondary", the name has index 0 but the
// entry returned is 1.
std::int32_t EntryOfParamTitle(const ParametersAttributes& parameters, const std::string& title)
{
    const std::int32_t index = parameters.IndexOfParamName(title);
    if (index < 0)
        return -1;
    // Untitled children have entries but no names: the name's own entry, not its position among names.
    const auto at = static_cast<std::size_t>(index);
    return at < parameters.nameEntries.size() ? static_cast<std::int32_t>(parameters.nameEntries[at]) : index;
}

// ---- WithMagnetism ----

void WithMagnetism::ReadAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                   const ParametersAttributes&)
{
    mName = name;
    const XmlNode* style = ViewStyleNode(node, context);
    const std::string where = "zone (" + name + ")";
    const std::string prefix = "(" + name + ") WithMagnetism: ";
    // Reads and checks one zone. It serves the node's own zones and those of the style, so both
    // obey the same rules.
    const auto readZone = [&](XmlNode* element) {
        Zone zone;
        zone.travelFrom =
            UIBuilderUtils::GetRequiredFloatAttribute("from", element, nullptr, context, where, kLargestFloat);
        zone.travelTo = UIBuilderUtils::GetRequiredFloatAttribute("to", element, nullptr, context, where, kLargestFloat);
        const float val = ReadNumber("val", element, nullptr, kNoVal, context);
        if (val != kNoVal)
            zone.valFrom = zone.valTo = val;
        else
        {
            zone.valFrom =
                UIBuilderUtils::GetRequiredFloatAttribute("val-from", element, nullptr, context, where, kLargestFloat);
            zone.valTo =
                UIBuilderUtils::GetRequiredFloatAttribute("val-to", element, nullptr, context, where, kLargestFloat);
        }
        zone.skipAtDragStart = GetOptionalBoolAttributeWithConstants(
            GetAttribute("skip-at-drag-start", element, nullptr), "zone",
            context.mNumberConstants, false);
        // One travel position can give only one value. Equal travel ends are legal as long as the
        // value is single too, and the next test lets them pass.
        if (zone.travelFrom == zone.travelTo && zone.valFrom != zone.valTo)
            VTHROW(prefix + "punctual zone can't have a val-from and a val-to");
        if (zone.travelFrom > zone.travelTo)
            VTHROW(prefix + "zone attribute 'to' must be greater than attribute 'from'.");
        // The drag-start shortcut in ComputeNewValue sits in the branch for single-value zones, so
        // the flag would not move the start position of a zone that spans values.
        if (zone.valFrom != zone.valTo && zone.skipAtDragStart)
            VTHROW(prefix + "skip-at-drag-start is only for zones with a single 'val'.");
        if (const XmlAttribute* tooltip = element->first_attribute("tooltip"))
            zone.tooltipText = ApplyStringAliases(std::string(tooltip->value(), tooltip->value_size()),
                                                  context.mStringConstants);
        mZones.push_back(std::move(zone));
    };
    UIBuilderUtils::ForEachExpandedChild(node, context, "zone", readZone, 0);
    // Zones of the style are added to those of the node and don't merely stand in when it has
    // none.
    if (style != nullptr)
        for (XmlNode* child = style->first_node("zone"); child != nullptr; child = child->next_sibling("zone"))
            readZone(child);
    // FindZoneForValue walks the zones in this order and ComputeNewValue takes the last one's end
    // as the wrap period. The tie rule puts a punctual zone before a span that starts at the same
    // place: with 0.5 to 0.5 and 0.5 to 0.8, position 0.5 finds the punctual one.
    std::sort(mZones.begin(), mZones.end(), [](const Zone& a, const Zone& b) {
        return a.travelFrom < b.travelFrom || (a.travelFrom == b.travelFrom && a.travelTo < b.travelTo);
    });
    // With at least one zone present, FindZoneForValue has a zone to return for any value.
    if (mZones.empty())
        VTHROW(prefix + "need at least one <zone>.");
    // A single zone with a text of its own turns the standard tooltip off for the whole slider.
    // AddTooltipEntries then covers the zones without text.
    GetSlider().mShowStandardTooltip =
        std::all_of(mZones.begin(), mZones.end(), [](const Zone& zone) { return zone.tooltipText.empty(); });
}

// Looks first for a zone that holds the value, then for the nearest one, which relies on values
// rising along the travel order. With single-value zones at 0 and 0.5, a value of 0.3 is 0.3 from
// the lower and 0.2 from the upper, so the upper is returned; 0.2 gives the lower. A tie goes to
// the lower zone.
const WithMagnetism::Zone* WithMagnetism::FindZoneForValue(float value) const
{
    for (const Zone& zone : mZones)
        if (HoldsValue(zone, value))
            return &zone;
    const Zone* below = nullptr;
    for (const Zone& zone : mZones)
    {
        // The distance downwards counts from the end of the lower zone and the distance upwards
        // from the start of the upper one, so the width of a zone doesn't matter.
        if (zone.valFrom < value)
            below = &zone;
        else if (below == nullptr || std::fabs(zone.valFrom - value) < std::fabs(value - below->valTo))
            return &zone;
    }
    return below;
}

// Null means that the position lies in a gap between zones, where ComputeNewValue uses the travel
// position itself as the value.
const WithMagnetism::Zone* WithMagnetism::FindZoneForTravel(float position) const
{
    for (const Zone& zone : mZones)
        if (position == zone.travelFrom || (zone.travelFrom < position && position < zone.travelTo))
            return &zone;
    return nullptr;
}

// Only watches the gesture and returns false in each case, leaving the event to the slider. It
// keeps two flags for ComputeNewValue: one holds while the value is still the one of the press,
// the other during the single drag event that first finds it changed.
bool WithMagnetism::InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent&, std::int32_t& paramId)
{
    ISlider& slider = GetSlider();
    const std::int32_t painted = slider.GetPaintedParamId();
    if (paramId != painted)
    {
        // Lies outside the range from 0 to 1, so no normalized value equals it by chance.
        mStartValue = -1.0f;
        return false;
    }
    const float value = slider.GetSliderValue(painted);
    if (kind == kInterceptMouseDown)
    {
        mStartValue = value;
        mAtDragStart = true;
        mJustLeftStart = false;
    }
    else if (kind == kInterceptDrag)
    {
        // The old flag is needed for both lines below. Pressed at 0.5, a drag event at 0.5 leaves
        // the start flag on; the next at 0.52 clears it and sets mJustLeftStart; the one after
        // finds both off.
        const bool wasAtStart = mAtDragStart;
        mAtDragStart = wasAtStart && value == mStartValue;
        mJustLeftStart = wasAtStart && !mAtDragStart;
    }
    return false;
}

// Turns the value into a position along the mouse travel, adds the delta there and turns the
// result back into a value. A zone with travel 0.4 to 0.6 and value 0.5 starts at its middle: a
// delta of 0.05 reaches 0.55 and still gives 0.5, while 0.15 reaches 0.65 and leaves the zone.
// Other parameters than the painted one get an empty answer.
ComputedValue WithMagnetism::ComputeNewValue(float value, float delta, std::int32_t paramId)
{
    ISlider& slider = GetSlider();
    if (paramId != slider.GetPaintedParamId())
        return ComputedValue{};
    const Zone* anchor = FindZoneForValue(value);
    float position = value;
    if (anchor != nullptr)
    {
        // For zones that span values this is a linear map: with travel 0.5 to 1 and values 0.8 to
        // 1, the value 0.9 sits at position 0.75. A delta of 0.1 moves it to 0.85, which maps back
        // to 0.94. The tests before it keep equal ends out of the division.
        if (anchor->travelFrom == anchor->travelTo)
            position = anchor->travelFrom;
        else if (anchor->valFrom != anchor->valTo)
            position = (value - anchor->valFrom) / (anchor->valTo - anchor->valFrom) *
                           (anchor->travelTo - anchor->travelFrom) +
                       anchor->travelFrom;
        else if ((mAtDragStart || mJustLeftStart) && anchor->skipAtDragStart)
            position = delta > 0.0f ? anchor->travelTo : anchor->travelFrom;
        else
            position = (anchor->travelTo + anchor->travelFrom) * 0.5f;
    }
    position += delta;
    if (slider.mValueWrap && !mZones.empty())
    {
        // Travel wraps at the end of the last zone, which need not be 1. fmod keeps the sign of
        // its first argument, so with a period of 1 a position of -0.1 stays -0.1 and the addition
        // below brings it to 0.9.
        const float period = mZones.back().travelTo;
        position = std::fmod(position, period);
        if (position < 0.0f)
            position += period;
    }
    ComputedValue answer;
    answer.value = position;
    if (const Zone* target = FindZoneForTravel(position))
    {
        // Both conditions yield one fixed value, and the first also keeps a zero travel width out
        // of the division below.
        if (target->travelFrom == target->travelTo || target->valFrom == target->valTo)
            answer.value = target->valFrom;
        else
            answer.value = (position - target->travelFrom) / (target->travelTo - target->travelFrom) *
                               (target->valTo - target->valFrom) +
                           target->valFrom;
    }
    // Set only for the drag event that leaves the start value, and only when the zone the value
    // came from asks for the skip.
    answer.snapped = anchor != nullptr && anchor->skipAtDragStart && mJustLeftStart;
    return answer;
}

void WithMagnetism::AddTooltipEntries(std::vector<TooltipEntry>& entries)
{
    ISlider& slider = GetSlider();
    IParameterController* controller = slider.GetParameterController(-1);
    const float stored = controller->GetValue();
    // Zones are written in the slider's orientation, while the parameter's mapping below takes the
    // value as stored. On a reversed slider the two differ, so they must not be swapped.
    const float v = slider.ToSliderSpace(stored);
    const Zone* zone = FindZoneForValue(v);
    if (zone == nullptr || zone->tooltipText.empty())
    {
        // The qualified name calls this very version, past any override, so the call can't come
        // back into the features.
        slider.ISlider::AddTooltipEntries(entries);
        return;
    }
    ArithmeticExpression::Constants variables;
    variables["nval"] = v;
    // How far the value is through its zone, from 0 to 1. A zone with a single value has no width
    // to divide by and gives 1.
    variables["zval"] = zone->valFrom != zone->valTo ? (v - zone->valFrom) / (zone->valTo - zone->valFrom) : 1.0;
    const std::int32_t count = controller->GetNbDiscreteValues();
    if (count >= 1)
    {
        // With 4 discrete values, 0.6 gives 2.4 and so step 2. The top value 1.0 would give 4,
        // which the next line limits to 3 before the display offset is added.
        const auto step = static_cast<std::int32_t>(std::floor(static_cast<double>(count) * v));
        variables["mval"] = std::max(0, std::min(step, count - 1)) + slider.mDiscreteValueOffset;
    }
    else
        variables["mval"] = (slider.mHasOwnMapping ? slider.mMapping : controller->GetMapping()).NormalizedToValue(stored);
    TooltipEntry entry;
    try
    {
        entry.text = FillFields(zone->tooltipText, variables);
    }
    catch (const std::exception&)
    {
        // A faulty expression is logged and the entry left out; the slider's standard entries are
        // not added in its place.
        LogExpressionFailure(mName, zone->tooltipText);
        return;
    }
    entry.id = slider.GetPaintedParamId();
    entry.name = slider.GetDisplayName(-1);
    entries.push_back(std::move(entry));
}

// ---- WithHideOnDefaultValue and WithVaryingColor ----

void AddHiddenAndVaryingAttributes(AttributeRegistry& registry)
{
    // The alpha defaults are repeated in WithVaryingColor::ReadAttributes, so change them in both
    // places.
    registry.AddColourMemberWithDefault("hidding-color", &WithHideOnDefaultValue::mCoverColor, juce::Colour(0xFF555555u))
        .AddFloatMember("min-alpha", &WithVaryingColor::mMinAlpha, 0.5f)
        .AddFloatMember("max-alpha", &WithVaryingColor::mMaxAlpha, 1.0f)
        .AddFloatMember("alpha-origin", &WithVaryingColor::mAlphaOrigin, 0.5f);
}

void WithHideOnDefaultValue::AddAttributes(AttributeRegistry& registry)
{
    // Registers the alpha entries of WithVaryingColor as well, not just the colour of this
    // feature.
    AddHiddenAndVaryingAttributes(registry);
}

void WithHideOnDefaultValue::ReadAttributes(XmlNode* node, const std::string&, XmlBuildContext& context,
                                            const ParametersAttributes&)
{
    mCoverColor = ViewColourAttribute("hidding-color", node, ViewStyleNode(node, context), mCoverColor, context);
}

// Gives the cover colour only while the value is exactly the default, no mouse button is down on
// the slider and no child component has the keyboard focus. Otherwise the result is fully
// transparent, which Paint takes as nothing to draw.
juce::Colour WithHideOnDefaultValue::GetCoverColour()
{
    ISlider& slider = GetSlider();
    const std::int32_t painted = slider.GetPaintedParamId();
    // Both in the slider's orientation, so that a reversed slider hides at its default too.
    const float value = slider.GetSliderValue(painted);
    const float defaultValue = slider.ToSliderSpace(slider.GetParamDefaultValue(painted));
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus on the slider itself doesn't count as typing; only a component inside it, at any
    // depth, does.
    const bool typing = focused != nullptr && focused != &slider && slider.isParentOf(focused);
    if (!slider.isMouseButtonDown(false) && value == defaultValue && !typing)
        return mCoverColor;
    return juce::Colour(0x00FFFFFFu);
}

void WithHideOnDefaultValue::Paint(juce::Graphics& g)
{
    const juce::Colour colour = GetCoverColour();
    if (colour.isTransparent())
        return;
    ISlider& slider = GetSlider();
    // The cover stops short of the border, so a bordered slider keeps its frame while its content
    // is hidden.
    const float inset = slider.GetAttribute("border").ToBool() ? slider.GetBorderThicknessPixels() : 0.0f;
    const juce::Rectangle<float> area =
        slider.getLocalBounds().toFloat().reduced(inset);
    const float radius = slider.GetRoundedCornerSizePixels();
    g.setColour(colour);
    if (radius > 0.0f)
        g.fillRoundedRectangle(area, radius);
    else
        g.fillRect(area);
}

void WithVaryingColor::ReadAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                      const ParametersAttributes&)
{
    const XmlNode* style = ViewStyleNode(node, context);
    const std::string prefix = "(" + name + ") WithVaryingColor: ";
    mMinAlpha = ReadNumber("min-alpha", node, style, 0.5f, context);
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(mMinAlpha >= 0.0f && mMinAlpha <= 1.0f))
        VTHROW(prefix + "Invalid min alpha");
    mMaxAlpha = ReadNumber("max-alpha", node, style, 1.0f, context);
    if (!(mMinAlpha >= 0.0f && mMaxAlpha <= 1.0f && mMaxAlpha >= mMinAlpha))
        VTHROW(prefix + "Invalid max alpha");
    mAlphaOrigin = ReadNumber("alpha-origin", node, style, 0.5f, context);
    if (!(mAlphaOrigin >= 0.0f && mAlphaOrigin <= 1.0f))
        VTHROW(prefix + "Invalid alpha origin");
    // The distance from the origin at which the alpha reaches its maximum. With the defaults it is
    // max(0.5 - 0.5, 1 - 0.5) = 0.5, so a value of 0.75 is halfway and gets alpha 0.75, and 1.0
    // gets alpha 1. It is zero only if all three attributes are equal.
    mAlphaRange = std::max(mAlphaOrigin - mMinAlpha, mMaxAlpha - mAlphaOrigin);
}

void WithVaryingColor::UpdateViewFromModel(std::int32_t paramId)
{
    ISlider& slider = GetSlider();
    if (paramId != slider.GetPaintedParamId())
        return;
    float distance = std::fabs(slider.GetSliderValue(paramId) - mAlphaOrigin) / mAlphaRange;
    // A zero range gives NaN at the origin and infinity elsewhere. These become 0 and 1, and as
    // the two alphas are then equal, the result is the same.
    distance = std::isnan(distance) ? 0.0f : std::clamp(distance, 0.0f, 1.0f);
    const float alpha = distance * (mMaxAlpha - mMinAlpha) + mMinAlpha;
    // The factor just below 256 splits the range into nearly equal steps without reaching 256,
    // which would not fit the byte: alpha 0.5 gives 127.
    const auto byte = static_cast<std::uint8_t>(alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : static_cast<int>(alpha * 255.996f));
    // Only the alpha changes. The colour is read back from the attribute each time, so a new
    // background colour set meanwhile is kept.
    slider.SetAttribute("bg-color", AttributeValue(slider.GetAttribute("bg-color").ToColour().withAlpha(byte)));
    slider.repaint();
}

// ---- WithMappedSensitivity ----

void WithMappedSensitivity::AddAttributes(AttributeRegistry& registry)
{
    registry.AddBoolMember("bipolar-sensitivity", &WithMappedSensitivity::mBipolarSensitivity, false);
}

void WithMappedSensitivity::ReadAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                           const ParametersAttributes&)
{
    const XmlNode* style = ViewStyleNode(node, context);
    const std::string prefix = "(" + name + ") WithMappedSensitivity: ";
    const float minimum = ReadNumber("min-sensitivity", node, style, 0.004f, context);
    if (!(minimum > 0.0f))
        VTHROW(prefix + "Invalid min sensitivity");
    const float maximum = ReadNumber("max-sensitivity", node, style, 0.004f, context);
    if (!(maximum > 0.0f))
        VTHROW(prefix + "Invalid max sensitivity");
    const std::string curve =
        UIBuilderUtils::GetStringAttribute("sensitivity-mapping", node, style, "linear", context.mStringConstants);
    mSensitivityMapping =
        MappingTools::Mapping(minimum, maximum, MappingTools::PotardMappingUtils::GetMappingFromString(curve));
    mBipolarSensitivity = GetOptionalBoolAttributeWithConstants(
        GetAttribute("bipolar-sensitivity", node, style), "bipolar-sensitivity",
        context.mNumberConstants, false);
}

// Looks the sensitivity up from the current value, so it changes along the way. In bipolar mode
// the distance from the default counts, each side scaled to reach 1 at its end: with a default of
// 0.25, both 0.7 and 0.1 give 0.6.
float WithMappedSensitivity::GetSensitivity(const juce::MouseEvent& event, std::int32_t paramId)
{
    ISlider& slider = GetSlider();
    float v = slider.GetSliderValue(paramId);
    if (mBipolarSensitivity && slider.GetParameterController(paramId)->IsResetable() != 0)
    {
        const float d = slider.ToSliderSpace(slider.GetParamDefaultValue(paramId));
        // At the default itself the fold is 0, also where it would divide 0 by 0 (a default at an end).
        if (v == d)
            v = 0.0f;
        else
            v = v > d ? (v - d) / (1.0f - d) : (d - v) / d;
    }
    float s = mSensitivityMapping.NormalizedToValue(MappingTools::ClampNormalized(v));
    // Fine adjustment at a sixteenth of the speed: 0.004 becomes 0.00025. Holding both the key and
    // the button doesn't reduce it twice.
    if (event.mods.isCtrlDown() || event.mods.isRightButtonDown())
        s *= 0.0625f;
    return s;
}

// ---- WithParamConstrainer ----

void WithParamConstrainer::AddAttributes(AttributeRegistry& registry)
{
    registry.AddFloatMember("constrain-upper-margin", &WithParamConstrainer::mUpperMargin, 0.0f)
        .AddFloatMember("constrain-lower-margin", &WithParamConstrainer::mLowerMargin, 0.0f);
}

void WithParamConstrainer::ReadAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                          const ParametersAttributes& parameters)
{
    mUpperParamIdx = EntryOfParamTitle(parameters, "constrain-upper");
    mLowerParamIdx = EntryOfParamTitle(parameters, "constrain-lower");
    // One bound is enough. The index of the other stays -1, which IdAt passes on as -1.
    if (mUpperParamIdx == -1 && mLowerParamIdx == -1)
        VTHROW("(" + name +
               ") WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" or "
               "\"constrain-lower\"");
    const XmlNode* style = ViewStyleNode(node, context);
    mUpperMargin = ReadNumber("constrain-upper-margin", node, style, 0.0f, context);
    mLowerMargin = ReadNumber("constrain-lower-margin", node, style, 0.0f, context);
}

std::int32_t WithParamConstrainer::IdAt(std::int32_t index)
{
    return index == -1 ? -1 : GetSlider().GetParamIdFromIdx(index);
}

// Keeps the limits as the bounding parameters move, with the margin already worked in: an upper
// parameter at 0.8 with a margin of 0.1 limits the value to 0.7. ComputeNewValue reads only these
// stored limits, so they are as fresh as the last update.
void WithParamConstrainer::UpdateViewFromModel(std::int32_t paramId)
{
    ISlider& slider = GetSlider();
    if (paramId == IdAt(mUpperParamIdx))
        mUpperBound = slider.GetSliderValue(paramId) - mUpperMargin;
    else if (paramId == IdAt(mLowerParamIdx))
        mLowerBound = slider.GetSliderValue(paramId) + mLowerMargin;
}

ComputedValue WithParamConstrainer::ComputeNewValue(float value, float delta, std::int32_t paramId)
{
    // The bounding parameters themselves are not limited by this feature and get an empty answer.
    if (paramId == IdAt(mUpperParamIdx) || paramId == IdAt(mLowerParamIdx))
        return ComputedValue{};
    // The lower bound is applied last and wins if the two cross: with an upper bound of 0.3 and a
    // lower one of 0.6 the result is 0.6. std::clamp would be undefined for such bounds.
    return ComputedValue{std::max(std::min(value + delta, mUpperBound), mLowerBound), false};
}

// ---- WithCustomResetValue ----

void WithCustomResetValue::AddAttributes(AttributeRegistry& registry)
{
    registry.AddFloatMember("custom-reset-value", &WithCustomResetValue::mCustomResetValue, 0.5f);
}

void WithCustomResetValue::ReadAttributes(XmlNode* node, const std::string&, XmlBuildContext& context,
                                          const ParametersAttributes&)
{
    mCustomResetValue = ReadNumber("custom-reset-value", node, ViewStyleNode(node, context), 0.5f, context);
    // The custom value takes effect only while this slot has switched it on; 0 and negative
    // arguments switch it off. The slot holds this object's address, so it must not be called once
    // the feature is gone.
    GetComponent().RegisterSlot<void(int)>("UseCustomReset", [this](int on) { mUseCustomReset = on > 0; });
}

bool WithCustomResetValue::InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId)
{
    if (kind != kInterceptDoubleClick || !mUseCustomReset)
        return false;
    ISlider& slider = GetSlider();
    // A parameter that can't be reset, or a click with Ctrl held, is left to the slider's own
    // handling.
    if (slider.GetParameterController(paramId)->IsResetable() == 0 || event.mods.isCtrlDown())
        return false;
    slider.ApplyValue(mCustomResetValue, paramId, true, false);
    return true;
}

// ---- WithDiscretization ----

void WithDiscretization::AddAttributes(AttributeRegistry& registry)
{
    registry.AddIntMember("steps", &WithDiscretization::mNbDiscretizationSteps, -1);
}

void WithDiscretization::ReadAttributes(XmlNode* node, const std::string&, XmlBuildContext& context,
                                        const ParametersAttributes&)
{
    mNbDiscretizationSteps =
        UIBuilderUtils::GetOptionalIntAttribute("steps", node, ViewStyleNode(node, context), -1, context);
    GetComponent().RegisterSlot<void(int)>("SetNbDiscretizationSteps",
                                           [this](int steps) { mNbDiscretizationSteps = steps; });
}

ComputedValue WithDiscretization::ComputeNewValue(float value, float delta, std::int32_t)
{
    // Without movement the value goes back untouched, even if it lies off the grid.
    if (delta == 0.0f)
        return ComputedValue{value, false};
    const float sum = value + delta;
    // Covers the default of -1, which means no steps, and keeps a count of 1 from dividing by zero
    // below.
    if (mNbDiscretizationSteps < 2)
        return ComputedValue{sum, false};
    const MappingTools::Mapping mapping = GetSlider().GetParameterController(-1)->GetMapping();
    const float hi = mapping.NormalizedToValue(1.0f);
    const float lo = mapping.NormalizedToValue(0.0f);
    // The grid is even in the parameter's mapped units, not in the normalized value. For a linear
    // mapping from 0 to 10 and 5 steps k is 0.4: a sum of 0.3 maps to 3, times k is 1.2, rounds to
    // 1 and gives 2.5, which is 0.25 normalized.
    const float k = 1.0f / ((hi - lo) / static_cast<float>(mNbDiscretizationSteps - 1));
    const float snapped = std::round(mapping.NormalizedToValue(sum) * k) / k;
    const float result = mapping.ValueToNormalized(snapped);
    return ComputedValue{result, result != value};
}

// ---- WithNotifyOnMouseUp ----

void WithNotifyOnMouseUp::ReadAttributes(XmlNode*, const std::string& name, XmlBuildContext&,
                                         const ParametersAttributes& parameters)
{
    mSecondaryParamIdx = EntryOfParamTitle(parameters, "secondary");
    if (mSecondaryParamIdx == -1)
        VTHROW("(" + name + ") WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" ");
}

bool WithNotifyOnMouseUp::InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent&, std::int32_t& paramId)
{
    ISlider& slider = GetSlider();
    const std::int32_t secondary = slider.GetParamIdFromIdx(mSecondaryParamIdx);
    // Each copy is a write of its own gesture on "secondary"; the slider closes the press's gesture itself.
    if (kind == kInterceptMouseUp)
    {
        // Copies the value only at the end of the drag, so "secondary" doesn't follow the moves in
        // between. Returning true marks the event as handled.
        slider.ApplyValue(slider.GetSliderValue(paramId), secondary, true, false);
        return true;
    }
    if (kind == kInterceptDoubleClick)
        slider.ApplyValue(slider.ToSliderSpace(slider.GetParamDefaultValue(paramId)), secondary, true, false);
    return false;
}

} // namespace Velquin::JuceVelquinLib
