/*
 * Turns a timer into a moving parameter value: the settings are read and checked from XML, the
 * constructor derives the number of steps and starts the timer, and each callback works out one
 * step and writes it to the first bound parameter. With a second parameter, the period and the
 * step count are worked out again on every tick, so moving it takes effect in mid-cycle. The step
 * counter and the last value carry over between ticks; the square wave depends on that last value.
 */
#include "jucevelquinlib/src/actions/FunctionGenerator.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/actions/ParamWrites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string_view>

namespace Velquin::JuceVelquinLib {

namespace {

using Settings = FunctionGeneratorSettings;

// The position of a name is its numeric type, so the order must match
// FunctionGeneratorSettings::Type: "sine" sits at 3, as kSine does.
constexpr std::array<std::string_view, 8> kTypeNames = {"square", "linear",      "exponential", "sine",
                                                        "cosine", "pure-sine",   "pure-cosine", "random"};
constexpr float kTwoPi = 6.2831855f;

} // namespace

// The increment must stay below half the period, in whole-number division, so a cycle has at least
// two steps: with a period of 1000, 499 passes and 500 throws.
FunctionGeneratorSettings FunctionGenerator::ReadSettings(const XmlNode* node)
{
    Settings settings;
    settings.incrementTime = ActionXml::LeadingInt(ActionXml::Required(node, "increment-time"));
    settings.functionTime = ActionXml::LeadingInt(ActionXml::Required(node, "function-time"));
    // Also refuses a period of 0 or below, which would give no step to divide by.
    if (settings.incrementTime >= settings.functionTime / 2 || settings.incrementTime < 1)
        VTHROW("Invalid increment time for this action");
    const std::string type = ActionXml::Required(node, "function-type");
    const auto found = std::find(kTypeNames.begin(), kTypeNames.end(), type);
    if (found == kTypeNames.end())
        VTHROW("Invalid function type : " + type);
    settings.type = static_cast<std::int32_t>(found - kTypeNames.begin());
    settings.reverse = ActionXml::Bool(node, "reverse", "reverse", false);
    if (ActionXml::Find(node, "max-time") != nullptr)
        settings.maxTime = ActionXml::LeadingInt(ActionXml::Text(node, "max-time"));
    // "min-val" makes "max-val" required; "max-val" alone is not read and the range stays 0..1. A
    // range of -0.5 to 1.5 is cut to 0..1.
    if (ActionXml::Find(node, "min-val") != nullptr)
    {
        const auto low = static_cast<float>(ParseLeadingDouble(ActionXml::Text(node, "min-val")));
        const auto high = static_cast<float>(ParseLeadingDouble(ActionXml::Required(node, "max-val")));
        if (high < low)
            VTHROW("Invalid range : min is higher than max");
        settings.minValue = low > 0.0f ? low : 0.0f;
        settings.maxValue = high >= 1.0f ? 1.0f : high;
    }
    return settings;
}

std::unique_ptr<DeclarativeUI::ISmartComponentListener>
FunctionGenerator::Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context)
{
    const DeclarativeUI::ParametersAttributes params(node, name, context);
    // The constructor needs the target at index 0; the parameter that sets the period, if there is
    // one, comes at index 1.
    const std::vector<std::int32_t> ids = params.ids.empty() ? std::vector<std::int32_t>{params.id} : params.ids;
    const Settings settings = ReadSettings(node);
    return std::make_unique<FunctionGenerator>(name, settings, context.mBuilder, ids);
}

FunctionGenerator::FunctionGenerator(const std::string& name, const FunctionGeneratorSettings& settings,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<std::int32_t>& ids)
    : IViewControlled(generator, ids, nullptr), ISmartComponentListener(name), mIncrementTime(settings.incrementTime),
      mFunctionTime(settings.functionTime), mMaxTime(settings.maxTime), mReverse(settings.reverse),
      mMinValue(settings.minValue), mMaxValue(settings.maxValue), mEffectiveType(settings.type),
      mConfiguredType(settings.type), mIds(ids)
{
    if (mIds.size() > 2)
        VTHROW("Too many parameters attached to this function, only 2 parameters can be used");
    // Replaces the configured period, so it must come before the steps are counted.
    if (mIds.size() == 2)
        ReadSpeed();
    mValue = mReverse ? mMaxValue : mMinValue;
    mSteps = static_cast<std::int32_t>(std::floor(static_cast<double>(mFunctionTime) / mIncrementTime));
    startTimer(mIncrementTime);
}

FunctionGenerator::~FunctionGenerator()
{
    // The base class would stop the timer only after the members of this class are gone.
    stopTimer();
}

void FunctionGenerator::ReadSpeed()
{
    DeclarativeUI::IParameterController* speed = ParamWrites::BoundController(*this, mIds[1]);
    const float v = speed != nullptr ? speed->GetValue() : 0.0f;
    // A higher value means a shorter period: 1 gives one increment, 0 the full maximum. With 50
    // and 10000, 0.5 gives 9950 * 0.5 + 50 = 5025. Without a controller the value counts as 0.
    const float time = static_cast<float>(mMaxTime - mIncrementTime) * (1.0f - v) + static_cast<float>(mIncrementTime);
    // At least one tick: a period of 0 would leave no step.
    mFunctionTime = std::max(mIncrementTime, static_cast<std::int32_t>(time));
}

float FunctionGenerator::ValueAt(std::int32_t step) const
{
    const float lo = mMinValue;
    const float hi = mMaxValue;
    const float n = static_cast<float>(step);
    const float steps = static_cast<float>(std::max(1, mSteps));
    switch (mEffectiveType)
    {
    // Flips on each tick whatever the step; a value left by another shape, if not lo, goes to lo
    // first.
    case Settings::kSquare: return mValue != lo ? lo : hi;
    case Settings::kLinear:
    {
        // Step 5 of 20 over 0.2..0.8 gives x = 0.15, so 0.35 rising or 0.65 in reverse.
        const float x = n / steps * (hi - lo);
        return mReverse ? hi - x : lo + x;
    }
    case Settings::kExponential:
    {
        // At the last step exp(-5) still leaves about 0.7 % of the range, so the curve ends just
        // short of its goal.
        const float e = std::exp(-5.0f * n / steps);
        const float v = mReverse ? e * (hi - lo) + lo : (1.0f - e) * (hi - lo) + lo;
        return std::clamp(v, lo, hi);
    }
    case Settings::kSine: return (std::sin(kTwoPi * n / steps) * (hi - lo) + (hi + lo)) * 0.5f;
    case Settings::kCosine: return (std::cos(kTwoPi * n / steps) * (hi - lo) + (hi + lo)) * 0.5f;
    case Settings::kPureSine: return std::sin(kTwoPi * n / steps) * (hi - lo);
    case Settings::kPureCosine: return std::cos(kTwoPi * n / steps) * (hi - lo);
    default: return lo + (hi - lo) * juce::Random::getSystemRandom().nextFloat();
    }
}

float FunctionGenerator::StartValue() const
{
    switch (mEffectiveType)
    {
    case Settings::kSquare: return ValueAt(0);
    case Settings::kSine: return mMinValue + (mMaxValue - mMinValue) * 0.5f;
    case Settings::kCosine: return mMaxValue;
    default: return mReverse ? mMaxValue : mMinValue;
    }
}

void FunctionGenerator::Tick()
{
    if (mIds.size() == 2)
    {
        ReadSpeed();
        mSteps = static_cast<std::int32_t>(std::floor(static_cast<double>(mFunctionTime) / mIncrementTime));
        // With the period near one increment there is a single step, too few for a curve; the
        // configured type returns once the period grows.
        mEffectiveType = mSteps < 2 ? static_cast<std::int32_t>(Settings::kSquare) : mConfiguredType;
    }
    // With 20 steps, the first cycle writes steps 0 to 20; the next tick writes the start value in
    // place of step 0 and goes on from step 1. A period shortened in mid-cycle can also end the
    // cycle here.
    if (mStepCounter > mSteps)
    {
        mStepCounter = 0;
        mValue = StartValue();
    }
    else
        mValue = ValueAt(mStepCounter);
    ++mStepCounter;
    // "pure-sine" and "pure-cosine" swing below 0; a normalised value never leaves 0..1.
    ParamWrites::WriteValue(*this, mIds[0], std::clamp(mValue, 0.0f, 1.0f), true);
}

void FunctionGenerator::timerCallback()
{
    try
    {
        // The counter moves on before the write, so after a failed write the next tick takes the
        // next step.
        Tick();
    }
    catch (const std::exception& e)
    {
        VLOG(LogChannel::kGui, CLog::kError, "[FunctionGenerator] ", ISmartComponentListener::GetName(), ": ", e.what());
    }
}

} // namespace Velquin::JuceVelquinLib
