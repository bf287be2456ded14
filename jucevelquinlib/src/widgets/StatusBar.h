#pragma once
// The status bars ("statusbar", "progressbar", "circularstatusbar"): a JUCE progress bar child, a filled
// span with a percentage or a status text, or an arc. A value from 0 to 1 is a fraction done, any other an
// indeterminate amount. Unbound bars are driven through SetProgress and Hide; bound ones
// (StatusBarControlled) show themselves while their progress parameter runs and hide "time-to-hide" ms
// after it has finished. Timer 0 is the hide delay, timer 1 the polling of the shown value.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class IStatusBar : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    enum TimerId : int
    {
        kHideTimer = 0,
        kPollTimer = 1,
    };

    explicit IStatusBar(const std::string& name);
    ~IStatusBar() override;

    // Shows `value` as a fraction done, without a text of its own.
    void SetProgress(double value);

    using SmartComponent::Hide;
    virtual void Hide();
    virtual bool IsShown() const = 0;
    virtual void ShowStatus(const double* progress, bool showPercentage, const std::string& status) = 0;

    void Draw(juce::Graphics& g) override;
    // Exceptions end here (logged): this is JUCE's callback.
    void timerCallback(int timerId) override;

    double GetValue() const { return mValue; }
    const std::string& GetStatusText() const { return mStatusText; }

    static bool IsFraction(double value) { return value >= 0.0 && value <= 1.0; }

protected:
    virtual void OnTimer(int timerId);
    void DrawPlainBackground(juce::Graphics& g);

    double mValue = 0.0;
    std::string mStatusText;
};

// "statusbar": a juce::ProgressBar child, rebuilt at every ShowStatus.
class StatusBar : public IStatusBar
{
public:
    // The tag's factory: bound when "param" names a parameter. Throws CException; the caller owns it.
    static IStatusBar* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    explicit StatusBar(const std::string& name);
    ~StatusBar() override;

    using IStatusBar::Hide;
    void Hide() override;
    bool IsShown() const override { return mBar != nullptr; }
    void ShowStatus(const double* progress, bool showPercentage, const std::string& status) override;

    juce::ProgressBar* GetBar() const { return mBar.get(); }

private:
    std::unique_ptr<juce::ProgressBar> mBar;
    // juce::ProgressBar keeps a reference: the value it shows lives here when the caller's pointer is null.
    double mNoProgress = -1.0;
};

// The bars that draw themselves and poll the value they show every mPollPeriod ms while shown and visible.
class IPollingStatusBar : public IStatusBar
{
public:
    explicit IPollingStatusBar(const std::string& name);

    using IStatusBar::Hide;
    void Hide() override;
    bool IsShown() const override { return mShown; }
    void ShowStatus(const double* progress, bool showPercentage, const std::string& status) override;
    void visibilityChanged() override;

    void SetConcatenate(bool concatenate) { mConcatenate = concatenate; }
    bool GetConcatenate() const { return mConcatenate; }
    const double* GetSource() const { return mSource; }

    // The percentage text: "status: " when concatenating, then the rounded percentage of a fraction.
    static std::string PercentText(double value, bool concatenate, const std::string& status);

protected:
    void OnTimer(int timerId) override;

    const double* mSource = nullptr;
    double mLastValue = 0.0;
    bool mShown = false;
    bool mShowPercentage = false;
    bool mConcatenate = false;
    std::int32_t mPollPeriod = 100;
};

// "progressbar": a filled span in "fg-color", sliding while the amount is indeterminate.
class ProgressBar : public IPollingStatusBar
{
public:
    // 100-nanosecond ticks of the system clock; tests give their own.
    using Clock = std::function<std::int64_t()>;

    static IStatusBar* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    explicit ProgressBar(const std::string& name);

    void Draw(juce::Graphics& g) override;

    void SetFullHide(bool fullHide) { mFullHide = fullHide; }
    bool GetFullHide() const { return mFullHide; }
    void SetClock(Clock clock) { mClock = std::move(clock); }
    // The filled span from x0 to x1 for the value at that clock, in a bar `width` wide.
    static std::pair<float, float> FilledSpan(double value, float width, std::int64_t ticks);
    static std::int64_t SystemTicks();

private:
    bool mFullHide = false;
    Clock mClock = &ProgressBar::SystemTicks;
};

// "circularstatusbar": an arc from twelve o'clock, clockwise; only the text while indeterminate.
class CircularStatusBar : public IPollingStatusBar
{
public:
    static IStatusBar* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    explicit CircularStatusBar(const std::string& name);

    void Draw(juce::Graphics& g) override;

    void SetArc(float radius, float thickness)
    {
        mRadius = radius;
        mThickness = thickness;
    }
    float GetRadius() const { return mRadius; }
    float GetThickness() const { return mThickness; }

private:
    float mRadius = 0.0f;
    float mThickness = 1.0f;
};

// A status bar bound to a progress parameter and, with exactly two ids, a status text parameter (data).
template <typename Bar>
class StatusBarControlled : public Bar, public DeclarativeUI::IViewControlled
{
public:
    // Throws CException when the first parameter is data or the second one is not.
    StatusBarControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<std::int32_t>& ids, std::int32_t timeToHide);

    void UpdateViewFromModel(std::int32_t paramId) override;

    std::int32_t GetProgressParamId() const { return mProgressParamId; }
    std::int32_t GetStatusParamId() const { return mStatusParamId; }
    std::int32_t GetTimeToHide() const { return mTimeToHide; }

private:
    // Repaints and arms the hide delay unless it is already running.
    void ScheduleHide();

    std::int32_t mProgressParamId = -1;
    std::int32_t mStatusParamId = -1;
    std::int32_t mTimeToHide;
};

extern template class StatusBarControlled<StatusBar>;
extern template class StatusBarControlled<ProgressBar>;
extern template class StatusBarControlled<CircularStatusBar>;

} // namespace Velquin::JuceVelquinLib
