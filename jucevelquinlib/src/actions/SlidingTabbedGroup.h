#pragma once
// A tabbed group bound to a parameter whose pages slide: when the parameter selects another tab, the old
// page slides out and the new one in over "time-ms", in 50 ms timer steps along an easing curve
// ("sliding_tabbed_group"). Pages are expected at (0, 0) of a common parent; a page that is a
// BlurableComponent is motion-blurred while it moves. A slide shorter than two steps switches at once.
// Signals, slots and clicks are those of the bound tabbed group; the end of a slide emits "SwitchVisible"
// and "ChangeFinishedForComponent" with the old index, then "ChangeFinished".
// Thread: message.
#include "jucevelquinlib/src/actions/Easing.h"
#include "jucevelquinlib/src/actions/TabbedGroup.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace Velquin::JuceVelquinLib {

class SlidingTabbedGroupControlled : public TabbedGroupControlled, public juce::Timer
{
public:
    static constexpr int kInterval = 50;

    SlidingTabbedGroupControlled(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                                 std::int32_t paramId);
    ~SlidingTabbedGroupControlled() override;

    // Builds the group of a "sliding_tabbed_group" node; its first "default" child names the parameter.
    // Throws CException.
    static std::unique_ptr<TabbedGroup> Create(XmlNode* node, const std::string& name,
                                               DeclarativeUI::UIBuilder& builder);

    void ReadAttributes(XmlNode* node, const std::string& name, DeclarativeUI::XmlBuildContext& context) override;
    void UpdateViewFromModel(std::int32_t paramId) override;
    // Slides to the tab the parameter names; the arguments are not used.
    void SetActive(int index, bool byClick) override;
    void onSmartComponentDestroyed(DeclarativeUI::SmartComponent* component) override;
    void timerCallback() override;

    // The blur of a page that is a BlurableComponent; other pages are left alone.
    static void SetMotionBlur(DeclarativeUI::SmartComponent* page, float amount, bool horizontal);
    static void StopMotionBlur(DeclarativeUI::SmartComponent* page);

    int GetTimeMs() const { return mTimeMs; }
    int GetSteps() const { return mSteps; }
    EasingType GetEasing() const { return mEasing; }
    int GetFromIndex() const { return mFromIndex; }
    int GetToIndex() const { return mToIndex; }
    int GetStep() const { return mStep; }
    bool IsReverse() const { return mReverse; }
    bool IsCircularOrder() const { return mCircularOrder; }
    bool IsHorizontal() const { return mHorizontal; }

private:
    // Shows the page of the index and hides every other visible page.
    void ShowOnly(int index);
    void SyncButtons(int index);
    // Ends the blur of the two pages still alive.
    void StopBlurs();
    // "SwitchVisible" and "ChangeFinishedForComponent" of the page that left; false when a slot destroyed
    // the group meanwhile.
    bool EmitSlideEnd(int leaving);

    int mTimeMs = 0;
    int mSteps = 1;
    EasingType mEasing = kEasingLinear;
    int mFromIndex = 0;
    int mToIndex = 0;
    int mStep = 0;
    float mLastEased = 0.0f;
    bool mReverse = true;
    bool mStarted = false;
    bool mCircularOrder = false;
    bool mHorizontal = false;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

} // namespace Velquin::JuceVelquinLib
