/*
 * Turns a text by a fixed angle on each timer tick while the spinning flag is set and the
 * component is visible. The flag and the visibility change independently, and the timer is started
 * or stopped from both sides, so either may come first. Stopping resets the angle, hiding does
 * not.
 */
#include "jucevelquinlib/src/widgets/Spinner.h"

#include "basictools/CException.h"
#include "basictools/StringUtils.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

Spinner* Spinner::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    bool spinning = true;
    if (const XmlAttribute* a = UIBuilderUtils::GetAttribute("spinning", node, style))
        spinning = GetBoolAttribute(a, name);
    const XmlAttribute* period = UIBuilderUtils::GetAttribute("period", node, style);
    CheckRequiredAttribute(period, __FILE__, __LINE__, "period");
    const double seconds = ArithmeticExpression::evaluate(std::string(period->value(), period->value_size()),
                                                          context.mNumberConstants);
    // Held by a unique_ptr so that a throw before the release does not leak the spinner; the
    // caller then owns it.
    auto spinner = std::make_unique<Spinner>(name, seconds);
    spinner->SetSpinning(spinning ? 1 : 0);
    return spinner.release();
}

Spinner::Spinner(const std::string& name, double periodSeconds) : SmartComponent(name)
{
    // The step divides by the period: nothing else would turn at a finite speed.
    if (!(periodSeconds > 0.0) || std::isinf(periodSeconds))
        VTHROW("Spinner " + name + ": period must be above 0 seconds, not "
               + FormatNumber(periodSeconds, NumberFormat::kGeneral, 6));
    mPeriodSeconds = periodSeconds;
    // One turn of 2 pi takes period * 1000 / 20 ticks, and the 40 is twice kTickMs, so the two
    // must change together. A period of 1 second gives about 0.1257 radians per tick, 50 ticks per
    // turn.
    mAngleStep = static_cast<float>(40.0 * juce::MathConstants<double>::pi / (periodSeconds * 1000.0));
    RegisterSlot<void(int)>("SetSpinning", [this](int spinning) { SetSpinning(spinning); });
}

Spinner::~Spinner()
{
    stopTimer();
}

void Spinner::StartWhenVisible()
{
    // Starting a running timer would reset its interval, so repeated SetSpinning(1) calls leave it
    // alone.
    if (isVisible() && !isTimerRunning())
        startTimer(kTickMs);
}

void Spinner::Stop()
{
    stopTimer();
    mTextRotation = 0.0f;
    repaint();
}

void Spinner::SetSpinning(int spinning)
{
    mSpinning = spinning != 0;
    if (mSpinning)
        StartWhenVisible();
    else
        Stop();
}

void Spinner::visibilityChanged()
{
    SmartComponent::visibilityChanged();
    // The flag outlives hiding, so showing the component again resumes the turn from the angle it
    // had.
    if (mSpinning && isVisible())
        startTimer(kTickMs);
    else
        stopTimer();
}

void Spinner::timerCallback()
{
    // The remainder keeps the angle below one turn: 6.2 + 0.1257 becomes about 0.0425.
    mTextRotation = std::fmod(mTextRotation + mAngleStep, juce::MathConstants<float>::twoPi);
    mTextRotationStyle = 0;
    repaint();
}

} // namespace Velquin::JuceVelquinLib
