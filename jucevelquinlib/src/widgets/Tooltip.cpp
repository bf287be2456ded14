/*
 * Lays out, places and draws the two tooltip windows. The bubble makes its text layout first,
 * since its size and position follow from it; a hide request only sets a time that a periodic
 * check compares with the clock. The speech bubble takes its anchor, then its entries: these fix
 * the width, the width helps decide the side of the anchor, and the side tells Draw where the
 * arrow goes.
 */
#include "jucevelquinlib/src/widgets/Tooltip.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::TooltipEntry;

namespace {

constexpr float kBubbleFontHeight = 14.0f;
constexpr float kBubbleMaxWidth = 256.0f;
constexpr int kBubbleMargin = 16;
constexpr int kAnchorGap = 5;
constexpr std::uint32_t kNoColour = 0x00FFFFFFu;

} // namespace

// ---- Tooltip ----

Tooltip::Tooltip(Clock clock)
    : mClock(clock ? std::move(clock) : Clock([] { return juce::Time::getMillisecondCounter(); }))
{
    // The bubble's drop shadow would be drawn outside the temporary window.
    setComponentEffect(nullptr);
    setAlwaysOnTop(true);
}

void Tooltip::ShowText(juce::Component* target, const std::string& text)
{
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::centred);
    attributed.append(juce::String::fromUTF8(text.c_str()), juce::Font(kBubbleFontHeight));
    mLayout.createLayout(attributed, kBubbleMaxWidth);
    if (target != nullptr)
        setPosition(target);
    toFront(false);
    addToDesktop(kTooltipWindowFlags);
    setVisible(true);
    // A finished fade leaves the component hidden with alpha 0, so both are set back.
    setAlpha(1.0f);
    repaint();
}

void Tooltip::ScheduleHide(int delayMs)
{
    // A new request replaces the earlier time, while a running timer keeps its rhythm. With the
    // timer started at 1000 and a delay of 200, the checks come near 1077, 1154 and 1231, and the
    // last one starts the fade.
    mHideTime = Now() + static_cast<std::uint32_t>(std::max(0, delayMs));
    if (!isTimerRunning())
        startTimer(kCheckMs);
}

void Tooltip::getContentSize(int& width, int& height)
{
    width = static_cast<int>(mLayout.getWidth()) + kBubbleMargin;
    height = static_cast<int>(mLayout.getHeight()) + kBubbleMargin;
}

void Tooltip::paintContent(juce::Graphics& g, int width, int height)
{
    g.setColour(findColour(juce::TooltipWindow::textColourId, false));
    mLayout.draw(g, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
}

void Tooltip::timerCallback()
{
    // Counter differences stay right across the counter's wrap.
    if (mHideTime == 0 || static_cast<std::int32_t>(Now() - mHideTime) <= 0)
        return;
    stopTimer();
    juce::Desktop::getInstance().getAnimator().fadeOut(this, kFadeMs);
}

// ---- TooltipComponent ----

TooltipComponent::TooltipComponent(const std::string& name) : SmartComponent(name)
{
    setOpaque(false);
}

void TooltipComponent::SetAnchor(juce::Rectangle<int> anchor, juce::Point<int> offset)
{
    mAnchor = anchor;
    mPopupOffset = offset;
    mFlipped = false;
    // UpdatePosition may flip the popup while it still has the width of the previous text, so the
    // next SetEntries clears the flip once more and decides with the new width.
    mResetFlip = true;
}

void TooltipComponent::SetLook(juce::Colour background, juce::Colour text, std::int32_t justification)
{
    mBackgroundColour = background;
    SetForegroundColour(text);
    mJustification = justification;
}

void TooltipComponent::SetEntries(const std::vector<TooltipEntry>& entries)
{
    if (entries.empty())
        return;
    const auto highlighted =
        std::find_if(entries.begin(), entries.end(), [](const TooltipEntry& e) { return e.flags != 0; });
    const TooltipEntry& entry = highlighted != entries.end() ? *highlighted : entries.front();
    // Set before the test for text: an entry without text still changes the colour, but leaves the
    // text and the size alone.
    SetForegroundColour(entry.colour == kNoColour ? mDefaultColour : juce::Colour(entry.colour));
    if (entry.text.empty())
        return;

    const float height = static_cast<float>(getHeight());
    mGeometryHeight = height;
    mArrowInset = mArrowDepth = height * 0.33333334f;
    const juce::String text = juce::String::fromUTF8(entry.text.c_str());
    const float textWidth = std::ceil(GetEffectiveFont().getStringWidthFloat(text));
    // The body is at least twice as wide as high, and the arrow comes on top. At height 30 the
    // arrow takes 10: a text 50 wide gives 71 + 10 = 81, one 20 wide gives 60 + 10 = 70.
    const int width = static_cast<int>(std::max(0.7f * height + textWidth, 2.0f * height) + mArrowDepth);
    setBounds(getX(), getY(), width, getHeight());
    if (mResetFlip)
    {
        mFlipped = false;
        mResetFlip = false;
    }
    UpdatePosition();
    SetRoundedCornerSizePixels(0.15f * height);
    SetText(entry.text);
    repaint();
}

void TooltipComponent::UpdatePosition()
{
    if (mPopupOffset.x != kNoOffset || mPopupOffset.y != kNoOffset)
    {
        const float scale = GetScale();
        setTopLeftPosition(mAnchor.getX() + static_cast<int>(static_cast<float>(mPopupOffset.x) * scale),
                           mAnchor.getY() + static_cast<int>(static_cast<float>(mPopupOffset.y) * scale));
        return;
    }
    int x = mAnchor.getRight() + kAnchorGap;
    const int centreY = mAnchor.getY() + mAnchor.getHeight() / 2;
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(juce::Point<int>(x, centreY));
    const auto covers = [this, centreY](int left) {
        const juce::Rectangle<int> area(left, centreY - getHeight() / 2, getWidth(), getHeight());
        return std::any_of(mObstacles.begin(), mObstacles.end(),
                           [&](const juce::Rectangle<int>& obstacle) { return obstacle.intersects(area); });
    };
    const int leftX = mAnchor.getX() - kAnchorGap - getWidth();
    // A flip holds until the anchor is set again, so a changing text does not make the popup jump
    // from side to side. With an anchor at x 100, 40 wide, and a popup 50 wide, the right place is
    // 145 and the left one 45. When both sides are covered, the obstacles cause no flip.
    if (mFlipped || (display != nullptr && display->totalArea.getRight() < x + getWidth()) ||
        (covers(x) && !covers(leftX)))
    {
        mFlipped = true;
        x = mAnchor.getX() - kAnchorGap - getWidth();
    }
    setBounds(x, centreY - getHeight() / 2, getWidth(), getHeight());
}

void TooltipComponent::Draw(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float d = mArrowDepth;
    const float i = mArrowInset;
    const juce::Rectangle<float> body(mFlipped ? 0.0f : d, 0.0f, w - d, h);
    juce::Path shape;
    // The tip touches the window's edge and the base lies on the body's side. At height 30 the
    // base runs from y 10 to 20, with the tip at 15.
    if (mFlipped)
        shape.addTriangle(w, mGeometryHeight * 0.5f, w - d, mGeometryHeight - i, w - d, i);
    else
        shape.addTriangle(0.0f, mGeometryHeight * 0.5f, d, i, d, mGeometryHeight - i);
    shape.addRoundedRectangle(body, GetRoundedCornerSizePixels());
    g.setColour(mBackgroundColour);
    g.fillPath(shape);
    g.setColour(mTextColour);
    g.setFont(GetEffectiveFont());
    g.drawText(juce::String::fromUTF8(GetText().c_str()), body, juce::Justification::centred, true);
}

void TooltipComponent::timerCallback()
{
    // juce::Timer repeats until stopped, and one period is the whole delay.
    stopTimer();
}

} // namespace Velquin::JuceVelquinLib
