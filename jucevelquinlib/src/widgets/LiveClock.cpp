/*
 * Turns parameter updates into a short history of angles and paints it as a dial with a trail and
 * a hand. UpdateViewFromModel puts the newest angle at the front and bounds the length; Draw reads
 * that history and never changes it. Angles are clockwise from the top, so the pie segments and
 * the hand agree.
 */
#include "jucevelquinlib/src/widgets/LiveClock.h"

#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kMarkShade = 0.71428573f;
constexpr float kThickness = 0.11f;
constexpr float kInset = 0.1f;

void StrokeLine(juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float thickness)
{
    juce::Path line;
    line.startNewSubPath(from);
    line.lineTo(to);
    g.strokePath(line, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace

LiveClock::LiveClock(const std::string& name, IParameterControllerGenerator* generator, std::int32_t paramId)
    : SmartComponent(name), IViewControlled(generator, paramId, this)
{
}

// The registry is built at the first call and shared by all clocks; it extends that of
// SmartComponent.
const AttributeRegistry& LiveClock::GetAttributeRegistry() const
{
    static const AttributeRegistry registry("liveclock", SmartComponent::GetSmartComponentRegistry());
    return registry;
}

void LiveClock::UpdateViewFromModel(std::int32_t)
{
    IParameterController* controller = GetParameterController(-1);
    if (controller == nullptr)
        return;
    const float angle = controller->GetValue() * kTwoPi;
    mHistory.push_front(angle);
    if (mHistory.size() > kHistorySize)
        mHistory.pop_back();
    // Going back (a wrap past twelve) moves the older angles one turn back, so the trail runs forwards.
    if (mHistory.size() >= 2 && mHistory[1] > angle)
        for (std::size_t i = 1; i < mHistory.size(); ++i)
            mHistory[i] -= kTwoPi;
    repaint();
}

void LiveClock::Draw(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Colour background = GetAttribute("bg-color").ToColour();
    const juce::Colour foreground = GetAttribute("fg-color").ToColour();
    g.setColour(background);
    g.fillEllipse(0.0f, 0.0f, w, h);
    const auto shade = [](std::uint8_t c) { return static_cast<std::uint8_t>(static_cast<float>(c) * kMarkShade); };
    g.setColour(juce::Colour(shade(background.getRed()), shade(background.getGreen()), shade(background.getBlue()),
                             background.getAlpha()));
    StrokeLine(g, {w / 2.0f, 1.0f}, {w / 2.0f, h / 2.0f}, kThickness * w);
    if (mHistory.empty())
        return;
    const float r = kInset * w;
    const std::size_t n = mHistory.size();
    // Runs from the oldest pair to the newest, so newer segments cover older ones. With four
    // angles, i = 1 joins entries 3 and 2 at a quarter of the alpha, and i = 3 joins 1 and 0 at
    // three quarters. A single angle draws no segment, just the hand.
    for (std::size_t i = 1; i < n; ++i)
    {
        const float share = static_cast<float>(i) / static_cast<float>(n);
        const int alpha = std::min(255, static_cast<int>(std::lround(foreground.getAlpha() * share)));
        juce::Path segment;
        segment.addPieSegment(r, r, w - 2.0f * r, h - 2.0f * r, mHistory[n - i], mHistory[n - i - 1], 0.0f);
        g.setColour(foreground.withAlpha(static_cast<std::uint8_t>(alpha)));
        g.fillPath(segment);
    }
    const float theta = mHistory.front();
    g.setColour(foreground);
    // Screen y grows downwards, hence the minus before the cosine: angle 0 points up and a quarter
    // turn points right.
    StrokeLine(g, {w / 2.0f, h / 2.0f}, {w / 2.0f + std::sin(theta) * (w / 2.0f - r), h / 2.0f - std::cos(theta) * (h / 2.0f - r)},
               kThickness * w);
}

} // namespace Velquin::JuceVelquinLib
