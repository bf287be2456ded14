#pragma once
// The bar editor ("histogram"): one parameter per bar (harmonic levels or phases). The user draws on the
// bars with a pencil, a line, a reset to the baseline or a scale; restriction modes lock the bars outside a
// harmonic series; slots fill the bars with the spectra of basic waves and replay them growing from the
// baseline. Signed bars grow up or down from the middle.
// A drag holds one edit gesture per bar it writes until the mouse goes up (or the histogram is disabled or
// goes); a slot, "Reset" and a double-click give each bar they write its own begin / set / end.
// Thread: message (the animation timer too).
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"

#include <boost/dynamic_bitset.hpp>
#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Histogram : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled, public juce::Timer
{
public:
    enum Tool : std::int32_t
    {
        kPencil = 0,
        kLine = 1,
        kBaseline = 2,
        kScale = 3,
        kByModifiers = 4,
    };

    // The factory of "histogram". Throws CException (parameters, a count below 1 or unlike the parameters,
    // "shift" no number); the caller owns it.
    static Histogram* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    Histogram(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              const std::vector<std::int32_t>& ids, std::int32_t barsCount, bool isSigned, float shift,
              bool feedbackMode);
    ~Histogram() override;

    void SetRestriction(std::int32_t mode);
    void SetTool(std::int32_t tool) { mTool = tool; }
    void SetTooltipLabel(const std::string& label) { mTooltipLabel = label; }

    // The preset slots: write every bar (restricted ones too), each in a gesture of its own.
    void Reset();
    void Animate();
    void SineHarmonics();
    void SawtoothHarmonics();
    void TriangleHarmonics();
    void SquareHarmonics();
    void TrianglePhases();

    void mouseMove(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void Draw(juce::Graphics& g) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void OnParamIdChanging(std::size_t index) override;
    void timerCallback() override;

    using SmartComponent::CreateSignal;
    using SmartComponent::CreateSlot;
    bool CreateSignal(DeclarativeUI::Signals* component, const std::string& name) override;
    bool CreateSlot(DeclarativeUI::Slots* component, const std::string& name) override;

    const std::vector<float>& GetValues() const { return mValues; }
    bool IsRestricted(std::int32_t bar) const { return mRestricted.test(static_cast<std::size_t>(bar)); }
    std::int32_t GetRestrictionMode() const { return mRestrictionMode; }
    std::int32_t GetTool() const { return mTool; }
    float GetBaseline() const { return mBaseline; }
    bool IsAnimating() const { return isTimerRunning(); }
    // The bars whose gesture is open.
    const std::set<std::int32_t>& GetOpenGestures() const { return mOpenGestures; }
    // (bar, level) under a point; bar -1 without bars or width.
    std::pair<std::int32_t, float> GetBarAndLevel(float x, float y) const;

private:
    void SetBar(std::int32_t bar, float level);
    void ApplyTool(float x, float y, const juce::MouseEvent& event);
    void UpdateTooltip(float x);
    // Opens the bar's gesture once per drag.
    void Touch(std::int32_t bar);
    void CloseGestures();
    // Writes each bar's value with notification, each in a gesture of its own, then repaints.
    void WriteAllBars();
    void Fill(const std::function<float(std::int32_t)>& level);
    float Shifted(float value, std::int32_t bar) const;
    // Runs a slot, logging what it throws.
    void Guarded(const char* what, const std::function<void()>& body);

    std::vector<std::int32_t> mParamIds;
    std::vector<float> mValues;
    std::vector<float> mPressValues;
    boost::dynamic_bitset<> mRestricted;
    std::int32_t mBarsCount = 0;
    bool mSigned = false;
    float mShift = 0.0f;
    bool mPressed = false;
    bool mDragged = false;
    std::int32_t mPressBar = -1;
    std::int32_t mCurrentBar = -1;
    float mPressLevel = 0.0f;
    float mCurrentLevel = 0.0f;
    float mLastY = 0.0f;
    std::int32_t mTool = kPencil;
    std::int32_t mRestrictionMode = 0;
    float mBaseline = 0.0f;
    std::vector<float> mAnimTargets;
    std::int32_t mAnimStep = 0;
    bool mFeedbackMode = false;
    std::string mTooltipLabel;
    std::set<std::int32_t> mOpenGestures;
    std::unique_ptr<boost::signals2::signal<void()>> mAnimationTriggered;
};

} // namespace Velquin::JuceVelquinLib
