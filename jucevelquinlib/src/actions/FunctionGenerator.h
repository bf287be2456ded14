#pragma once
// Writes a periodic function of time into one parameter on a fixed timer ("function-generator"): square,
// ramp, exponential, sine, cosine or random, between a low and a high value; an optional second parameter
// sets the period, from one tick (a square wave) to "max-time". It never reads its target back. Every
// value is kept within 0..1, and every write reaches the host as a gesture of its own.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

struct FunctionGeneratorSettings
{
    enum Type : std::int32_t
    {
        kSquare,
        kLinear,
        kExponential,
        kSine,
        kCosine,
        kPureSine,
        kPureCosine,
        kRandom
    };

    std::int32_t functionTime = 0;
    std::int32_t incrementTime = 0;
    std::int32_t maxTime = 10000;
    std::int32_t type = kLinear;
    bool reverse = false;
    float minValue = 0.0f;
    float maxValue = 1.0f;
};

class FunctionGenerator : public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::Slots,
                          public juce::Timer
{
public:
    // Throws CException with the attribute errors; the caller owns the result.
    static std::unique_ptr<DeclarativeUI::ISmartComponentListener> Create(XmlNode* node, const std::string& name,
                                                                         DeclarativeUI::XmlBuildContext& context);
    static FunctionGeneratorSettings ReadSettings(const XmlNode* node);

    // Throws CException for more than two parameters. Starts the timer.
    FunctionGenerator(const std::string& name, const FunctionGeneratorSettings& settings,
                      DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<std::int32_t>& ids);
    ~FunctionGenerator() override;

    void UpdateViewFromModel(std::int32_t) override {}
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    // One tick; exceptions end in the log here: this is JUCE's callback.
    void timerCallback() override;

    // The value of the effective type at step n of N, before clamping.
    float ValueAt(std::int32_t n) const;
    float StartValue() const;

    float GetValue() const { return mValue; }
    std::int32_t GetSteps() const { return mSteps; }
    std::int32_t GetFunctionTime() const { return mFunctionTime; }
    std::int32_t GetEffectiveType() const { return mEffectiveType; }

private:
    void ReadSpeed();
    void Tick();

    float mValue = 0.0f;
    std::int32_t mStepCounter = 0;
    std::int32_t mIncrementTime;
    std::int32_t mFunctionTime;
    std::int32_t mMaxTime;
    bool mReverse;
    float mMinValue;
    float mMaxValue;
    std::int32_t mSteps = 0;
    std::int32_t mEffectiveType;
    std::int32_t mConfiguredType;
    std::vector<std::int32_t> mIds;
};

} // namespace Velquin::JuceVelquinLib
