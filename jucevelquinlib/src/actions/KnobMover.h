#pragma once
// Plays a short animation over copies ("fakes") of chosen knobs and components laid on a container: with
// type "show" every fake knob turns from its centre to the real knob's position and every fake component
// fades in; "hide" plays it backwards. The container is visible only while the animation plays.
// Slots "StartAnimation" and "StopAnimation"; signals "AnimationLastStep" and "AnimationEnded".
// The mover owns the fakes; when the container or a copied component goes, the fakes go with it.
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/actions/ActionListening.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class XmlBuildContext;
}

class Slider;

class KnobMover : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  public juce::Timer
{
public:
    class FakeSlider : public DeclarativeUI::SmartComponent
    {
    public:
        explicit FakeSlider(Slider* slider);
        void Draw(juce::Graphics& g) override;
        Slider* GetSlider() const { return mSlider; }

        float target = 0.0f;
        float start = 1.0f;
        float current = 1.0f;

    private:
        Slider* mSlider;
    };

    class FakeComponent : public DeclarativeUI::SmartComponent
    {
    public:
        explicit FakeComponent(DeclarativeUI::SmartComponent* real);
        void Draw(juce::Graphics& g) override;
        DeclarativeUI::SmartComponent* GetReal() const { return mReal; }

    private:
        DeclarativeUI::SmartComponent* mReal;
    };

    // Throws CException for a missing or bad attribute ("nb-step" under 1 included), an unknown child or
    // component, and a "knob" that is no slider.
    static std::unique_ptr<KnobMover> Create(XmlNode* node, const std::string& name,
                                             DeclarativeUI::SmartComponent* container,
                                             DeclarativeUI::XmlBuildContext& context);

    KnobMover(const std::string& name, DeclarativeUI::SmartComponent* container, int timeMs, int nbStep,
              const std::string& type);
    ~KnobMover() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    void GetComponents(XmlNode* node, DeclarativeUI::XmlBuildContext& context);
    void StartAnimation();

    const std::vector<std::unique_ptr<FakeSlider>>& GetFakeSliders() const { return mFakeSliders; }
    const std::vector<std::unique_ptr<FakeComponent>>& GetFakeComponents() const { return mFakeComponents; }
    int GetStep() const { return mStep; }

private:
    void ClearFakes();
    static float RealPosition(const FakeSlider& fake);
    static void FollowBounds(DeclarativeUI::SmartComponent& fake, const DeclarativeUI::SmartComponent& real);

    DeclarativeUI::SmartComponent* mContainer;
    int mTimeMs;
    int mNbStep;
    std::string mType;
    std::vector<std::unique_ptr<FakeSlider>> mFakeSliders;
    std::vector<std::unique_ptr<FakeComponent>> mFakeComponents;
    int mStep = 0;
    boost::signals2::signal<void()> mEnded;
    boost::signals2::signal<void()> mLastStep;
    ActionListening mListening{*this};
};

} // namespace Velquin::JuceVelquinLib
