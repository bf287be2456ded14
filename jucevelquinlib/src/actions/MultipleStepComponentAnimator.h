#pragma once
// Moves and resizes components through sequences of steps, each from an initial to a final rectangle
// given as fractions of a root component's size, in its own time and easing curve. Forwards runs every
// component's steps in order from initial to final, backwards the other way; a change of direction in the
// middle of a step turns that step back. Driven by the slots "animate" and "animateVoid", or by a
// "Position" parameter (the direction) and a "Disable" parameter (jump to the end rectangles). Signals
// "mscompanim_isrunning", "mscompanim_ended" and "mscompanim_direction". A 40 ms timer ticks; positions
// follow the actions' clock. A component that goes is forgotten; with the root everything is.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/IViewControlled.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/ActionListening.h"
#include "jucevelquinlib/src/actions/Easing.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class SmartComponent;
class XmlBuildContext;
} // namespace DeclarativeUI

class MultipleStepComponentAnimator : public DeclarativeUI::ISmartComponentListener,
                                      public DeclarativeUI::Slots,
                                      public DeclarativeUI::Signals,
                                      public DeclarativeUI::IViewControlled,
                                      public juce::Timer
{
public:
    struct AnimationStep
    {
        float initialX = 0.0f;
        float initialY = 0.0f;
        float initialWidth = 0.0f;
        float initialHeight = 0.0f;
        float finalX = 0.0f;
        float finalY = 0.0f;
        float finalWidth = 0.0f;
        float finalHeight = 0.0f;
        float timeMs = 0.0f;
        EasingType easing = kEasingLinear;
        bool drawAsImage = true;
        bool toFront = false;
    };

    struct StepState
    {
        int stepIndex = 0;
        int direction = 1;
        float from[4] = {0, 0, 0, 0};
        float to[4] = {0, 0, 0, 0};
        float timeMs = 0.0f;
        EasingType easing = kEasingLinear;
        std::int64_t lastTick = 0;
        double elapsed = 0.0;
        bool animating = false;
    };

    // An "ms-component-animator" node. Throws CException, also for more parameters than titles.
    static std::unique_ptr<MultipleStepComponentAnimator> Create(XmlNode* node, const std::string& name,
                                                                 DeclarativeUI::XmlBuildContext& context);

    MultipleStepComponentAnimator(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                  const std::vector<std::int32_t>& ids, DeclarativeUI::SmartComponent* root);
    ~MultipleStepComponentAnimator() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void InitAfterAllGUILoaded() override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    void timerCallback() override;

    // Direction 1 forwards, 0 backwards.
    void Animate(int direction);

    bool IsDisabled() const { return mDisabled; }
    const std::map<DeclarativeUI::SmartComponent*, StepState>& GetStates() const { return mStates; }

    using Signals::CreateSignal;
    using Slots::CreateSlot;
    using IViewControlled::CreateSignal;
    using IViewControlled::CreateSlot;

private:
    void AddComponent(DeclarativeUI::SmartComponent* component, std::vector<AnimationStep> steps);
    void StartComponent(DeclarativeUI::SmartComponent* component, int direction);
    void StartNextStep(DeclarativeUI::SmartComponent* component, int direction, int index);
    void Advance(DeclarativeUI::SmartComponent* component, StepState& state, std::int64_t now);
    // The rectangle of fractions in pixels of the root, given to the component and recorded by the root.
    void Place(DeclarativeUI::SmartComponent* component, const float (&rect)[4]);
    void Stop();

    DeclarativeUI::SmartComponent* mRoot;
    std::int32_t mDisableParamId = -1;
    std::int32_t mPositionParamId = -1;
    bool mDisabled = false;
    bool mOneWay = false;
    bool mFirstUpdate = true;
    bool mDirection = false;
    std::map<DeclarativeUI::SmartComponent*, StepState> mStates;
    std::map<DeclarativeUI::SmartComponent*, std::vector<AnimationStep>> mSteps;
    std::map<DeclarativeUI::SmartComponent*, unsigned> mInitSteps;
    boost::signals2::signal<void(int)> mIsRunning;
    boost::signals2::signal<void()> mEnded;
    boost::signals2::signal<void(int)> mDirectionSignal;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
