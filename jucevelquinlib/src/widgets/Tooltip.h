#pragma once
// The two floating tooltip displays. Both are temporary desktop windows that ignore keys, so they may
// reach past the editor.
// - Tooltip: the bubble of "text_tooltip", pointing at the hovered widget; fades out once its hide time
//   has passed (checked every 77 ms once a hide was asked for).
// - TooltipComponent: the message area's speech bubble beside the hovered widget, showing one entry's
//   value text. Its timer is only a delay: while it runs, the delay has not passed.
// Thread: message.
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/TooltipEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib {

// Desktop style of both displays: a temporary window that ignores key presses.
inline constexpr int kTooltipWindowFlags = juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses;

class Tooltip : public juce::BubbleComponent, public juce::Timer
{
public:
    // The millisecond counter; tests give their own.
    using Clock = std::function<std::uint32_t()>;
    static constexpr int kCheckMs = 77;
    static constexpr int kFadeMs = 150;

    explicit Tooltip(Clock clock = Clock());

    // Shows the text beside the target at once; a fade already scheduled stays scheduled.
    void ShowText(juce::Component* target, const std::string& text);
    // Fades out `delayMs` from now, at the first check after that.
    void ScheduleHide(int delayMs);
    std::uint32_t GetHideTime() const { return mHideTime; }
    std::uint32_t Now() const { return mClock(); }
    const juce::TextLayout& GetLayout() const { return mLayout; }

    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics& g, int width, int height) override;
    void timerCallback() override;

private:
    juce::TextLayout mLayout;
    std::uint32_t mHideTime = 0;
    Clock mClock;
};

class TooltipComponent : public DeclarativeUI::SmartComponent, public juce::Timer
{
public:
    static constexpr std::int32_t kNoOffset = DeclarativeUI::SmartComponent::kUnsetPopupPosition;

    explicit TooltipComponent(const std::string& name);

    // Shows the first highlighted entry, else the first; an empty list changes nothing.
    void SetEntries(const std::vector<DeclarativeUI::TooltipEntry>& entries);
    // Beside the anchor (left of it near the screen's right edge), or at the anchor plus the scaled offset.
    void UpdatePosition();
    void Draw(juce::Graphics& g) override;
    void timerCallback() override;

    // Set by the message area before UpdatePosition.
    void SetAnchor(juce::Rectangle<int> anchor, juce::Point<int> offset);
    // The other controls beside the anchor, in screen pixels: the popup goes left of the anchor when its
    // right side would cover one of them and its left side none.
    void SetObstacles(std::vector<juce::Rectangle<int>> obstacles) { mObstacles = std::move(obstacles); }
    bool IsFlipped() const { return mFlipped; }
    juce::Rectangle<int> GetAnchor() const { return mAnchor; }
    void SetDefaultColour(juce::Colour colour) { mDefaultColour = colour; }
    juce::Colour GetDefaultColour() const { return mDefaultColour; }
    void SetLook(juce::Colour background, juce::Colour text, std::int32_t justification);
    juce::Colour GetBackground() const { return mBackgroundColour; }
    float GetArrowDepth() const { return mArrowDepth; }

private:
    juce::Colour mDefaultColour{juce::Colours::white};
    float mGeometryHeight = 0.0f;
    float mArrowInset = 0.0f;
    float mArrowDepth = 0.0f;
    juce::Rectangle<int> mAnchor;
    juce::Point<int> mPopupOffset{kNoOffset, kNoOffset};
    std::vector<juce::Rectangle<int>> mObstacles;
    bool mFlipped = false;
    bool mResetFlip = false;
};

} // namespace Velquin::JuceVelquinLib
