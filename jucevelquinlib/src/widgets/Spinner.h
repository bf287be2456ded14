#pragma once
// A drawable text (typically an icon glyph) that turns one revolution per period while it spins and is
// visible ("spinner"), on a 20 ms timer. The slot "SetSpinning"(n) starts it (n != 0) or stops it and puts
// the text upright. Other widgets make spinners in code with a period. A period of 0 or less is refused.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>

#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Spinner : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    static constexpr int kTickMs = 20;

    // The factory of "spinner"; "period" is required and positive (CException).
    static Spinner* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    // `periodSeconds` per revolution; 0 or less (or not a number) throws CException.
    Spinner(const std::string& name, double periodSeconds);
    ~Spinner() override;

    void SetSpinning(int spinning);
    bool IsSpinning() const { return mSpinning; }
    bool IsTicking() const { return isTimerRunning(); }
    float GetAngleStep() const { return mAngleStep; }
    double GetPeriod() const { return mPeriodSeconds; }
    float GetAngle() const { return mTextRotation; }

    void visibilityChanged() override;
    void timerCallback() override;

private:
    void StartWhenVisible();
    void Stop();

    bool mSpinning = true;
    double mPeriodSeconds = 0.0;
    float mAngleStep = 0.0f;
};

} // namespace Velquin::JuceVelquinLib
