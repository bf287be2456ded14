#include "jucevelquinlib/src/widgets/sliders/ISlider.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/DeclarativeUI/AttributeValue.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

std::int32_t ParseDragReleasePos(const std::string&, const std::string&) { return 0; }
std::int32_t ParseMouseModifiers(const std::string&) { return 0; }
std::int32_t GetMouseModifierAttribute(const std::string&, const XmlNode*, const XmlNode*, std::int32_t defaultValue,
                                       XmlBuildContext&)
{
    return defaultValue;
}
const std::string& GetLinearMappingName()
{
    static const std::string name = "linear";
    return name;
}
void LogExpressionFailure(const std::string&, const std::string&) {}

void ISlider::ParseSliderAttributes(const XmlNode*, XmlBuildContext&, ISliderAttribute&) {}
const AttributeRegistry& ISlider::GetAttributeTable()
{
    static const AttributeRegistry registry("slider", SmartComponent::GetSmartComponentRegistry());
    return registry;
}

ISlider::ISlider(const std::string& name, const ISliderAttribute& record, IParameterControllerGenerator* generator,
                 const std::vector<std::int32_t>& ids)
    : SmartComponent(name), IViewControlled(generator, ids, this), ISliderAttribute(record), mResetTimer(*this),
      mHoverTimer(*this), mWheelTimer(*this)
{
}
ISlider::~ISlider() = default;

void ISlider::SetParamIdxToPaint(std::size_t index) { mParamIdxToPaint = index; }
juce::Rectangle<float> ISlider::GetThumbBounds(float, int) const { return {}; }
void ISlider::DrawSpan(juce::Graphics&, float, float, juce::Colour, juce::Colour, bool) {}
void ISlider::DrawRange(juce::Graphics&, float, float, juce::Colour, juce::Colour, std::int32_t) {}
void ISlider::DrawMarker(juce::Graphics&, float, juce::Colour, juce::Colour, std::int32_t) {}
void ISlider::RepaintBetween(float, float) { repaint(); }
void ISlider::RepaintArea(juce::Range<float>, juce::Range<float>) { repaint(); }
void ISlider::DrawHighlightedRegion(juce::Graphics& g, const FeedbackStats& region, juce::Colour a, juce::Colour b,
                                    std::int32_t paramId)
{
    DrawMarker(g, region.mean, a, b, paramId);
}
void ISlider::ReadViewAttributes(XmlNode*, XmlBuildContext&) {}
bool ISlider::InterceptMouseEvent(std::int32_t, const juce::MouseEvent&, std::int32_t&) { return false; }
bool ISlider::FeaturesInterceptMouse(const juce::MouseEvent&) { return true; }
float ISlider::GetSensitivity(const juce::MouseEvent&, std::int32_t) { return 1000.0f; }
ComputedValue ISlider::ComputeNewValue(float value, float delta, std::int32_t) { return {value + delta, false}; }
float ISlider::SetValueFromGui(float value, std::int32_t, const MappingTools::Mapping&, bool) { return value; }
bool ISlider::IsHovered() const { return isMouseOver(false); }

void ISlider::StartDrag(const juce::MouseEvent&, std::int32_t, float) {}
float ISlider::MouseDrag(const juce::MouseEvent&, std::int32_t, float value, float, bool, bool) { return value; }
float ISlider::GetDragSensitivity(const juce::MouseEvent&, std::int32_t) { return 0.004f; }
float ISlider::GetDragOffset(const juce::MouseEvent&) const { return 0.0f; }
void ISlider::SetCurrentValue(float) {}
float ISlider::ApplyValue(float value, std::int32_t, bool, bool) { return value; }
void ISlider::SetValueThroughFeatures(float, std::int32_t) {}
void ISlider::MoveInParent(float) {}
float ISlider::GetSliderValue(std::int32_t) { return 0.0f; }
std::int32_t ISlider::GetCurrentParamId() { return -1; }
std::int32_t ISlider::GetPaintedParamId() { return -1; }
bool ISlider::IsInLearnMode(std::int32_t) const { return false; }
float ISlider::GetDesignScale() const { return 1.0f; }
void ISlider::OpenGesture(std::int32_t) {}
void ISlider::CloseAllGestures() {}

void ISlider::mouseMove(const juce::MouseEvent& event) { SmartComponent::mouseMove(event); }
void ISlider::mouseEnter(const juce::MouseEvent& event) { SmartComponent::mouseEnter(event); }
void ISlider::mouseExit(const juce::MouseEvent& event) { SmartComponent::mouseExit(event); }
void ISlider::mouseDown(const juce::MouseEvent& event) { SmartComponent::mouseDown(event); }
void ISlider::mouseDrag(const juce::MouseEvent& event) { SmartComponent::mouseDrag(event); }
void ISlider::mouseUp(const juce::MouseEvent& event) { SmartComponent::mouseUp(event); }
void ISlider::mouseDoubleClick(const juce::MouseEvent& event) { SmartComponent::mouseDoubleClick(event); }
void ISlider::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void ISlider::enablementChanged() { SmartComponent::enablementChanged(); }

void ISlider::UpdateAfterChildrenLoading() { mInitialHeight = getHeight(); }
void ISlider::Draw(juce::Graphics&) {}
const AttributeRegistry& ISlider::GetAttributeRegistry() const { return GetAttributeTable(); }

void ISlider::UpdateViewFromModel(std::int32_t) {}
void ISlider::UpdateViewFromModelValue(std::int32_t, float value) { mGhostValue = value; }
std::string ISlider::GetParamValueAsString(std::int32_t) { return {}; }
void ISlider::AddTooltipEntries(std::vector<TooltipEntry>& entries) { IViewControlled::AddTooltipEntries(entries); }
void ISlider::OnParamIdChanged(std::size_t, std::int32_t) {}
void ISlider::OnParamIdChanging(std::size_t) {}
bool ISlider::CreateSignal(Signals* component, const std::string& name)
{
    return IViewControlled::CreateSignal(component, name);
}
bool ISlider::CreateSlot(Slots* component, const std::string& name) { return IViewControlled::CreateSlot(component, name); }
void ISlider::ApplyParameterAttributes(const XmlNode*, const std::string&, IMidiAssignmentManager*, XmlBuildContext&,
                                       const ParametersAttributes&)
{
}

void ISlider::CloseGestures(GestureOwner) {}
void ISlider::StartHoverFade(bool) {}
void ISlider::StopResetAnimation() {}
void ISlider::EndWheelGesture() {}
ISlider::GestureOwner ISlider::CurrentOwner() const { return GestureOwner::kOneShot; }
void ISlider::PlacePointerAfterDrag(const juce::MouseEvent&) {}
void ISlider::StartResetAnimation() {}
void ISlider::ResetTick() {}
void ISlider::HoverTick() {}
void ISlider::ISliderTimerReset::timerCallback() { mSlider.ResetTick(); }
void ISlider::ISliderTimerHover::timerCallback() { mSlider.HoverTick(); }
void ISlider::WheelGestureTimer::timerCallback() { mSlider.EndWheelGesture(); }

} // namespace Velquin::JuceVelquinLib
