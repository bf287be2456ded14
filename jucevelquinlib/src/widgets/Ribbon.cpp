/*
 * Turns mouse drags into values of one parameter and draws a thumb image for a while after that
 * parameter changes. mouseDown stores the reference x, mouseDrag passes the pointer through
 * ValueAt to Send, and mouseUp hands over to EndGesture. BeginEdit comes before the first value
 * and EndEdit after the return to 0.5, with mGestureOpen keeping the pair matched. Drawing follows
 * the other direction: UpdateViewFromModel starts the timer, Draw places the thumb with ThumbX,
 * and timerCallback hides it.
 */
#include "jucevelquinlib/src/widgets/Ribbon.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr char kSource[] = "jucevelquinlib/src/widgets/Ribbon";

} // namespace

Ribbon* Ribbon::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    const XmlAttribute* attribute = node->first_attribute(kImageKey);
    if (attribute == nullptr)
        throw CException(std::string("Attribute (") + kImageKey + ") required not defined", kSource, __LINE__);
    const std::string image =
        ApplyStringAliases(std::string(attribute->value(), attribute->value_size()), context.mStringConstants);
    auto ribbon = std::make_unique<Ribbon>(name, context.mBuilder, parameters.id);
    if (!image.empty() && !ribbon->AddImage(kImageKey, image, true))
        throw CException("Can't find image " + image + " for ribbon " + name, "Velquin::JuceVelquinLib::Ribbon::Create",
                         __LINE__);
    return ribbon.release();
}

Ribbon::Ribbon(const std::string& name, IParameterControllerGenerator* generator, std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

Ribbon::~Ribbon()
{
    // The gesture is closed while the controller is still reachable; stopTimer comes second so
    // that a timer started by this last change is stopped too.
    EndGesture();
    stopTimer();
}

int Ribbon::Travel() const
{
    const juce::Image image = GetImage(kImageKey);
    return getWidth() - (image.isValid() ? image.getWidth() : 0);
}

int Ribbon::Reference() const
{
    // -1 marks no press, and 0.5 then sits in the middle of the travel.
    return mMouseDownX >= 0 ? mMouseDownX : Travel() / 2;
}

// With a travel of 200 and the finger down at 50, a drag to 150 gives (200 - 50 + 150) / 400 =
// 0.75.
float Ribbon::ValueAt(int x) const
{
    const int n = Travel();
    x = std::max(std::min(x, n), 0);
    const float value = static_cast<float>(n - Reference() + x) / static_cast<float>(2 * n);
    // No room to travel gives no finite value: 0.
    if (!(value >= 0.0f))
        return 0.0f;
    return std::min(value, 1.0f);
}

// Inverse of ValueAt: with the same 200 and 50, 0.75 gives 0.75 * 400 + 50 - 200 = 150.
int Ribbon::ThumbX(float value) const
{
    const int n = Travel();
    const double position = static_cast<double>(value) * 2.0 * n + Reference() - n;
    // A double outside the int range must not be cast, so NaN, infinity and huge positions become
    // 0 first.
    int x = std::isfinite(position) && std::abs(position) < 1e9 ? static_cast<int>(position) : 0;
    x = std::min(x, n);
    return x < 1 ? 0 : x;
}

void Ribbon::Send(float value)
{
    IParameterController* controller = GetParameterController(-1);
    if (!mGestureOpen)
    {
        controller->BeginEdit();
        mGestureOpen = true;
    }
    SetValueOnActive(value, true);
}

void Ribbon::EndGesture()
{
    if (!mGestureOpen)
        return;
    SetValueOnActive(0.5f, true);
    mGestureOpen = false;
    GetParameterController(-1)->EndEdit();
}

void Ribbon::mouseDown(const juce::MouseEvent& event)
{
    // The base handler may delete this component, so no member is touched before the check.
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseDown(event);
    if (alive.shouldBailOut() || !isEnabled())
        return;
    mMouseDownX = event.getMouseDownX();
}

void Ribbon::mouseDrag(const juce::MouseEvent& event)
{
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseDrag(event);
    if (alive.shouldBailOut() || !isEnabled())
        return;
    Send(ValueAt(event.x));
}

void Ribbon::mouseUp(const juce::MouseEvent& event)
{
    const juce::Component::BailOutChecker alive(this);
    SmartComponent::mouseUp(event);
    if (alive.shouldBailOut())
        return;
    // A click without a drag still centres the parameter, in a gesture of its own.
    if (!mGestureOpen)
    {
        // Disabling in mid-drag has already closed the gesture through enablementChanged, and this
        // release must not open another.
        if (!isEnabled())
            return;
        GetParameterController(-1)->BeginEdit();
        mGestureOpen = true;
    }
    EndGesture();
}

void Ribbon::enablementChanged()
{
    SmartComponent::enablementChanged();
    if (!isEnabled())
        EndGesture();
}

void Ribbon::UpdateViewFromModel(std::int32_t)
{
    mShowing = true;
    // Starting a running timer restarts its count, so the thumb stays visible while changes keep
    // coming.
    startTimer(kShowMs);
    repaint();
}

void Ribbon::timerCallback()
{
    stopTimer();
    mShowing = false;
    mMouseDownX = -1;
    repaint();
}

void Ribbon::Draw(juce::Graphics& g)
{
    const juce::Image image = GetImage(kImageKey);
    if (!mShowing || !image.isValid())
        return;
    const float value = GetParameterController(-1)->GetValue();
    g.drawImage(image, ThumbX(value), 0, image.getWidth(), getHeight(), 0, 0, image.getWidth(), image.getHeight());
}

} // namespace Velquin::JuceVelquinLib
