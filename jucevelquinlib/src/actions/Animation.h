#pragma once
// A short animation of one component when it is shown or hidden, when a toggle button switches on or off,
// or when the slot "TrigAnimation" asks for it: numbered frame images drawn in place of the component,
// and an eased fade of its opacity, played over "time-ms" in "nb-step" frames. A "show" animation makes
// the component visible at once and plays on it; a "hide" animation keeps it on screen until the end.
// Signals "AnimationStarted", "AnimationLastStep" and "AnimationEnded".
// Thread: message.
#include "basictools/xml_tools/XmlTools.h"
#include "jucevelquinlib/src/DeclarativeUI/ISmartComponentListener.h"
#include "jucevelquinlib/src/DeclarativeUI/Signals.h"
#include "jucevelquinlib/src/actions/Easing.h"

#include <boost/signals2/signal.hpp>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Velquin::JuceVelquinLib {

namespace DeclarativeUI {
class SmartComponent;
class XmlBuildContext;
} // namespace DeclarativeUI

class Animation : public DeclarativeUI::ISmartComponentListener,
                  public DeclarativeUI::Slots,
                  public DeclarativeUI::Signals,
                  public juce::Timer
{
public:
    struct Attributes
    {
        int timeMs = 0;
        int nbStep = 0;
        EasingType easing = kEasingLinear;
        bool reverse = false;
        bool drawAsImage = false;
        std::string type;
        std::string imgPath;
        std::string imgExt = ".png";
        float alphaBegin = -1.0f;
        float alphaEnd = -1.0f;
        bool trigOnSignal = false;
        bool trigEvenOnFirstTime = false;
        bool loop = false;
        bool realTime = false;
    };

    // Reads and checks the node: required attributes, at least 2 frames, every frame image present.
    // Throws CException.
    static Attributes GetAnimationAttributes(XmlNode* node, const std::string& name,
                                             DeclarativeUI::XmlBuildContext& context);
    // Throws CException for a type other than "show", "hide", "on" and "off", and for "on"/"off" on a
    // component that is no button.
    static std::unique_ptr<Animation> Create(XmlNode* node, const std::string& name,
                                             DeclarativeUI::SmartComponent* component,
                                             DeclarativeUI::XmlBuildContext& context);

    Animation(const std::string& name, DeclarativeUI::SmartComponent* component, const Attributes& attributes);
    ~Animation() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override {}
    void onSmartComponentStateChanged(DeclarativeUI::SmartComponent* component) override;
    bool canSmartComponentChangeVisibility(DeclarativeUI::SmartComponent* component, bool visible) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    // Whether the normal show or hide may go on.
    bool StartAnimation(bool visible);

    // The image file of frame k (0-based).
    std::string FrameFile(int frame) const;
    std::string FrameKey(int frame) const;
    int GetFrame() const { return mFrame; }
    bool GetShownState() const { return mShownState; }
    const Attributes& GetAttributes() const { return mAttributes; }
    DeclarativeUI::SmartComponent* GetComponent() const { return mComponent; }

private:
    void Tick();
    void SetComponentVisible(bool visible);

    DeclarativeUI::SmartComponent* mComponent;
    Attributes mAttributes;
    std::int64_t mStartTime = 0;
    bool mFirstRequestSeen = false;
    int mFrame = -1;
    bool mShownState = false;
    bool mPendingVisibility = false;
    boost::signals2::signal<void()> mStarted;
    boost::signals2::signal<void()> mLastStep;
    boost::signals2::signal<void()> mEnded;
};

} // namespace Velquin::JuceVelquinLib
