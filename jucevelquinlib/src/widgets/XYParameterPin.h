#pragma once
// Two widgets that edit an X and a Y parameter (Y growing upward) by position.
// The pad ("vocalfilter") is round: a drag puts a dot inside the circle in its middle and draws a
// translucent circle about the centre through the dot. It resizes its children with itself and passes the
// reset to defaults on to them; its slot "initcurrentxy" moves a pad never moved to X 0.6, Y 0.4.
// The pin ("xyparameterpin") is a child, usually an image, that its parameters place inside its parent and
// that can be dragged; with "time-ms" it glides to a place set from elsewhere, in 20 ms steps.
// A drag is one held gesture per parameter until the release (or until the widget goes); the pad's reset
// and "initcurrentxy" write as host writes of their own (begin, set, end). A pin as large as its parent
// keeps its value along that axis.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/widgets/IMultiPointEnvelopeEditor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class VocalFilterComponentXY : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    // The factory of "vocalfilter"; throws CException with fewer than two parameters.
    static VocalFilterComponentXY* Create(XmlNode* node, const std::string& name,
                                          DeclarativeUI::XmlBuildContext& context);

    VocalFilterComponentXY(const std::string& name, const std::vector<std::int32_t>& ids,
                           DeclarativeUI::IParameterControllerGenerator* generator);
    ~VocalFilterComponentXY() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void UpdateAfterChildrenLoading() override;
    void Draw(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void ResetToDefault(bool notify) override;

    void InitCurrentXY();
    float GetDotX() const { return mX; }
    float GetDotY() const { return mY; }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

private:
    void Refresh();

    std::vector<std::int32_t> mParamIds;
    float mX = 0.5f;
    float mY = 0.5f;
    bool mIsDragging = false;
    std::int32_t mReferenceHeight = 0;
    EditGestures mGestures;
};

class XYParameterPin;

class XYParameterPinTimer : public juce::Timer
{
public:
    explicit XYParameterPinTimer(XYParameterPin* pin) : mPin(pin) {}
    void timerCallback() override;

private:
    XYParameterPin* mPin;
};

class XYParameterPin : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kStepMs = 20;

    // The factory of "xyparameterpin"; throws CException with fewer than two parameters or a "time-ms" below
    // 0, and stoi's standard errors for a "time-ms" that is no number or out of range.
    static XYParameterPin* Create(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context);

    XYParameterPin(const std::string& name, const std::vector<std::int32_t>& ids,
                   DeclarativeUI::IParameterControllerGenerator* generator);
    ~XYParameterPin() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void parentSizeChanged() override;
    void UpdateChildrenBounds() override;
    bool GetUserFlag() const override { return false; }
    void UpdateViewFromModel(std::int32_t paramId) override;
    void ResetToDefault(bool notify) override;

    // With `animate`, a pin placed before glides there over "time-ms" (when given); else it jumps.
    void UpdatePosition(bool animate);
    // One step of the glide at `nowNs`; false once the target is reached (the timer stops).
    bool Step(std::int64_t nowNs);
    void SetTimeMs(std::int32_t timeMs);
    // The clock of the glides, in nanoseconds (the high-resolution counter unless a test sets another).
    void SetClock(std::function<std::int64_t()> clock) { mClock = std::move(clock); }
    std::int64_t Now() const { return mClock(); }
    std::int32_t GetTimeMs() const { return mTimeMs; }
    bool IsGliding() const { return mTimer != nullptr && mTimer->isTimerRunning(); }
    const std::set<std::int32_t>& GetOpenGestures() const { return mGestures.GetOpen(); }

private:
    DeclarativeUI::SmartComponent* Parent();
    float Value(std::size_t axis);

    std::unique_ptr<XYParameterPinTimer> mTimer;
    DeclarativeUI::SmartComponent* mParent = nullptr;
    std::vector<std::int32_t> mParamIds;
    float mX = 0.0f;
    float mY = 0.0f;
    std::int32_t mTimeMs = 0;
    std::int32_t mAnimStartX = 0;
    std::int32_t mAnimStartY = 0;
    std::int32_t mAnimTargetX = 0;
    std::int32_t mAnimTargetY = 0;
    bool mPositionedOnce = false;
    std::int64_t mAnimStartTimeNs = 0;
    std::int32_t mDragStartX = 0;
    std::int32_t mDragStartY = 0;
    std::function<std::int64_t()> mClock;
    EditGestures mGestures;
};

} // namespace Velquin::JuceVelquinLib
