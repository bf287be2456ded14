// The switch at the end of the travel (SliderFeatures.h).
#include "basictools/CException.h"
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipEntry.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/sliders/SliderFeatures.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViewsSupport.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributeRegistry;
using DeclarativeUI::AttributesHolder;
using DeclarativeUI::AttributeValue;
using DeclarativeUI::ParametersAttributes;
using DeclarativeUI::TooltipEntry;
using DeclarativeUI::XmlBuildContext;

namespace {

// Names shared by the attribute table and ReadAttributes. The image name also serves as the key
// under which the image is added and fetched for painting.
constexpr char kSwitchImg[] = "switch-img";
constexpr char kSwitchSensitivity[] = "switch-sensitivity";
constexpr char kSwitchOnMin[] = "switch-on-min";
constexpr char kSwitchOnMax[] = "switch-on-max";
constexpr char kSwitchOnState[] = "switch-on-state";
constexpr char kTooltipOn[] = "tooltip-on";
constexpr char kTooltipOff[] = "tooltip-off";
constexpr char kSwitchTitle[] = "Switch";

} // namespace

void WithSwitch::AddAttributes(AttributeRegistry& registry)
{
    registry.AddImageAttribute(kSwitchImg)
        .AddFloatMember(kSwitchSensitivity, &WithSwitch::mSwitchSensitivity, 0.0f)
        .AddBoolMember(kSwitchOnMin, &WithSwitch::mSwitchOnMin, true);
    // Registered by hand because writing this attribute has to set two members, the on state and
    // its opposite.
    registry.Set(kSwitchOnState,
                 {AttributeKind::Double, 1.0,
                  [](const AttributesHolder& h) {
                      return AttributeValue(static_cast<double>(AttributeRegistry::Cast<WithSwitch>(h).mSwitchOnState));
                  },
                  [](AttributesHolder& h, const AttributeValue& v) {
                      AttributeRegistry::Cast<WithSwitch>(h).SetOnStateFromTable(v.ToDouble());
                  },
                  nullptr, 0});
    registry.AddStringMember(kTooltipOn, &WithSwitch::mTooltipOn).AddStringMember(kTooltipOff, &WithSwitch::mTooltipOff);
}

void WithSwitch::SetOnStateFromTable(double value)
{
    // Any non-zero number counts as 1, so 0.5 from the table gives on = 1 and off = 0, while 0
    // gives an inverted switch with on = 0 and off = 1.
    mSwitchOnState = value != 0.0 ? 1.0f : 0.0f;
    mSwitchOffState = mSwitchOnState == 1.0f ? 0.0f : 1.0f;
}

void WithSwitch::ReadAttributes(XmlNode* node, const std::string& name, XmlBuildContext& context,
                                const ParametersAttributes& parameters)
{
    ISlider& slider = GetSlider();
    const XmlNode* style = ViewStyleNode(node, context);
    if (const XmlAttribute* image = Utils::GetAttribute(kSwitchImg, node, style))
    {
        // The text as written is kept for the error message, since the resolved name may differ
        // once string constants are applied.
        const std::string written(image->value(), image->value_size());
        const std::string resolved = Utils::GetStringAttribute(kSwitchImg, node, style, "", context.mStringConstants);
        if (!slider.AddImage(kSwitchImg, resolved, true))
            throw CException("Can't find switch image " + written + " for component " + name, kSliderFeaturesSource,
                             __LINE__);
    }

    const XmlAttribute* onMin = Utils::GetAttribute(kSwitchOnMin, node, style);
    const XmlAttribute* onMax = Utils::GetAttribute(kSwitchOnMax, node, style);
    // Both attributes set the same member, so having the two at once is refused, even when they
    // agree.
    if (onMin != nullptr && onMax != nullptr)
        throw CException("Can't have both switch-on-min & switch-on-max in Switch Slider " + name,
                         kSliderFeaturesSource, __LINE__);
    // "switch-on-max" is stored negated. With neither attribute, the end set through the table
    // stays.
    if (onMin != nullptr)
        mSwitchOnMin = GetBoolAttributeWithConstants(onMin, name, context.mNumberConstants);
    else if (onMax != nullptr)
        mSwitchOnMin = !GetBoolAttributeWithConstants(onMax, name, context.mNumberConstants);

    mSwitchOnState = Utils::GetOptionalFloatAttribute(kSwitchOnState, node, style, 1.0f, context, kMaxFloatAttribute);
    mSwitchOffState = mSwitchOnState == 1.0f ? 0.0f : 1.0f;
    mSwitchSensitivity =
        Utils::GetOptionalFloatAttribute(kSwitchSensitivity, node, style, 0.15f, context, kMaxFloatAttribute);

    // The index must be known before SwitchId is used, which happens at the end of this method.
    mSwitchParamIdx = EntryOfParamTitle(parameters, kSwitchTitle);
    if (mSwitchParamIdx < 0)
        throw CException("Can't find switch parameter for component " + name, kSliderFeaturesSource, __LINE__);

    // Read only when present, so a text set through the table is not replaced by an empty one.
    if (Utils::GetAttribute(kTooltipOn, node, style) != nullptr)
        mTooltipOn = Utils::GetStringAttribute(kTooltipOn, node, style, "", context.mStringConstants);
    if (Utils::GetAttribute(kTooltipOff, node, style) != nullptr)
        mTooltipOff = Utils::GetStringAttribute(kTooltipOff, node, style, "", context.mStringConstants);

    // A switch a preset or the host left on shows so when the editor opens; the creator's first model
    // update is the main parameter's. Nothing is written while building.
    if (slider.GetSliderValue(SwitchId()) == mSwitchOnState)
    {
        mSwitchOn = true;
        slider.mDisplayState = 1;
    }
}

std::int32_t WithSwitch::SwitchId()
{
    return GetSlider().GetParamIdFromIdx(mSwitchParamIdx);
}

// Puts the switch in the given state and writes it to the switch parameter. The main value is not
// touched.
void WithSwitch::Toggle(bool on, float position)
{
    ISlider& slider = GetSlider();
    mSwitchOn = on;
    // Restarts the overdrag count at the toggle point, so switching back takes a full new drag of
    // mSwitchSensitivity.
    mDragAnchor = position;
    // Inside the press's gesture, or a wheel turn's, or one of its own: the slider closes it.
    slider.ApplyValue(on ? mSwitchOnState : mSwitchOffState, SwitchId(), true, false);
    slider.mDisplayState = on ? 1 : 0;
}

// Drives the switch by dragging the main value past its end. Drags are handled here completely,
// wheel turns only when they toggle, and the other events are passed on.
bool WithSwitch::InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent& event, std::int32_t& paramId)
{
    ISlider& slider = GetSlider();
    const std::int32_t switchId = SwitchId();
    // An event already aimed at the switch parameter needs no translation.
    if (paramId == switchId)
        return false;
    const juce::Point<int> screen = event.getScreenPosition();
    const bool horizontal = slider.mOrientation == 1;
    const float position = static_cast<float>(horizontal ? screen.x : screen.y);
    const float end = SwitchEnd();
    switch (kind)
    {
    case kInterceptMouseDown:
        mDragAnchor = position;
        // The press's gesture on the switch too; the slider closes it at the release.
        slider.OpenGesture(switchId);
        return false;
    case kInterceptMouseUp:
        // A press released without a drag writes the off state. A drag has already settled the
        // switch on its way.
        if (!event.mouseWasDraggedSinceMouseDown())
            Toggle(false, mDragAnchor);
        return false;
    case kInterceptDrag:
    {
        // Screen y grows downwards, so the vertical case is turned round to make upward travel
        // positive: anchor 300 and position 290 give 10.
        const float distance = horizontal ? position - mDragAnchor : mDragAnchor - position;
        const float current = slider.GetSliderValue(paramId);
        const float delta = slider.GetDragSensitivity(event, paramId) * distance;
        const float computed = slider.ComputeNewValue(current, delta, paramId).value;
        // The NaN test comes first because clamp would let a NaN through to the parameter.
        const float next = std::isnan(computed) ? 0.0f : std::clamp(computed, 0.0f, 1.0f);
        if (!mSwitchOn)
        {
            // Written when the value moves or is not yet at the end. When both are at the end
            // nothing is left to write, and the distance counts towards the switch instead.
            if (next != end || current != end)
                slider.ApplyValue(next, paramId, true, false);
            // Pinned at the end: the overdrag since the anchor counts.
            else if (std::fabs(delta) > mSwitchSensitivity)
                Toggle(true, position);
            // The anchor follows the mouse only while the value moves. Held at the end it stays
            // put, so delta grows from event to event; with a sensitivity of 0.15 the switch turns
            // on once delta passes 0.15 in size. Moving the anchor each time would keep delta
            // small and the switch out of reach.
            if (next != current)
                mDragAnchor = position;
        }
        else if ((mSwitchOnMin ? delta : -delta) > mSwitchSensitivity)
            Toggle(false, position);
        GetComponent().repaint();
        // The drag is consumed even when nothing changed. While the switch is on the main value
        // rests at its end, and a drag away from that end only turns the switch off.
        return true;
    }
    case kInterceptDoubleClick:
        // Returns false in either case, so the double click still reaches the main value.
        if (mSwitchOn)
        {
            // The display state follows when the value comes back.
            mSwitchOn = false;
            slider.ApplyValue(mSwitchOffState, switchId, true, false);
        }
        return false;
    case kInterceptWheelDrag:
    {
        const float current = slider.GetSliderValue(paramId);
        const float step = slider.GetDragOffset(event);
        if (!mSwitchOn)
        {
            const bool past = mSwitchOnMin ? current == 0.0f && step <= 0.0f : current == 1.0f && step > 0.0f;
            // Short of the end, the wheel moves the main value as usual.
            if (!past)
                return false;
            Toggle(true, position);
            return true;
        }
        if (current == end)
            return false;
        // This turn is used up by the switch, so the main value stays at its end until the next
        // one.
        Toggle(false, position);
        return true;
    }
    default:
        return false;
    }
}

void WithSwitch::UpdateViewFromModel(std::int32_t paramId)
{
    ISlider& slider = GetSlider();
    if (paramId != SwitchId())
        return;
    // Exact comparison with the on state: any other value counts as off.
    mSwitchOn = slider.GetSliderValue(paramId) == mSwitchOnState;
    const std::int32_t painted = slider.GetPaintedParamId();
    // Keeps the rule that a switch that is on has its main value at the switch end, also when the
    // switch was changed from outside. The test avoids a write when the value is there already.
    if (mSwitchOn && slider.GetSliderValue(painted) != SwitchEnd())
        slider.ApplyValue(SwitchEnd(), painted, true, false);
    slider.mDisplayState = mSwitchOn ? 1 : 0;
    GetComponent().repaint();
}

void WithSwitch::Paint(juce::Graphics& g)
{
    if (!mSwitchOn)
        return;
    DeclarativeUI::SmartComponent& component = GetComponent();
    const juce::Image image = component.GetImage(kSwitchImg);
    // The image is optional, so a switch without one simply draws nothing here.
    if (!image.isValid())
        return;
    // The whole image is stretched over the component, whatever its own size.
    g.drawImage(image, 0, 0, component.getWidth(), component.getHeight(), 0, 0, image.getWidth(), image.getHeight(),
                false);
}

void WithSwitch::AddTooltipEntries(std::vector<TooltipEntry>& entries)
{
    // Without any switch texts the entries gathered so far stay as they are.
    if (mTooltipOn.empty() && mTooltipOff.empty())
        return;
    ISlider& slider = GetSlider();
    const std::int32_t id = SwitchId();
    const float value = slider.GetSliderValue(id);
    const std::string& text = value != 0.0f ? mTooltipOn : mTooltipOff;
    // With a text for one state only, the other state keeps the usual entries.
    if (text.empty())
        return;
    // The switch text takes the place of the last entry and is not listed beside it.
    if (!entries.empty())
        entries.pop_back();
    TooltipEntry entry;
    entry.id = id;
    entry.name = slider.GetParamDisplayName(id);
    entry.text = text;
    entries.push_back(std::move(entry));
}

} // namespace Velquin::JuceVelquinLib
