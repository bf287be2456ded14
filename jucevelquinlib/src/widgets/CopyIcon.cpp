/*
 * Builds an icon from XML and keeps its two shown colours, text and disc, in step with a status
 * number. A signal slot brings in status changes, while the mouse and a timer change the shown
 * colours only for a time. ApplyStatusColours links them: it maps the status to colours and stores
 * the pair that a finished pulse restores, so code that changes the status has to call it too.
 */
#include "jucevelquinlib/src/widgets/CopyIcon.h"

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/widgets/SelectorAttributes.h"

#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// Scales red, green and blue by 1/1.3 and cuts the fraction, so 255 (196.15) becomes 196; alpha
// stays as it was.
juce::Colour Darkened(juce::Colour colour)
{
    const auto part = [](std::uint8_t c) { return static_cast<std::uint8_t>(static_cast<float>(c) * 0.7692308f); };
    return juce::Colour(part(colour.getRed()), part(colour.getGreen()), part(colour.getBlue()), colour.getAlpha());
}

} // namespace

CopyIcon* CopyIcon::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    const auto attribute = [&](const char* attr) { return UIBuilderUtils::GetAttribute(attr, node, style); };
    // A missing colour attribute gives full transparency and not an error.
    const auto colour = [&](const char* attr) {
        const XmlAttribute* a = attribute(attr);
        return a != nullptr ? AColour::GetColourFromAttribute(a, context) : juce::Colour(0x00000000u);
    };
    const auto isOne = [&](const char* attr) {
        const XmlAttribute* a = attribute(attr);
        return a != nullptr && SelectorAttributes::LeadingInt(*a) == 1;
    };
    // Counts from 1, while the signal's items count from 0; the attribute may be an expression
    // over the number constants.
    std::int32_t index = 1;
    if (const XmlAttribute* a = attribute("index"))
        index = SelectorAttributes::TruncatedInt(
            ArithmeticExpression::evaluate(std::string(a->value(), a->value_size()), context.mNumberConstants));
    // Owned here until release(), so a colour that throws below does not leak the icon; after that
    // the caller owns it.
    auto icon = std::make_unique<CopyIcon>(name, index, isOne("hover"), isOne("show-on-copy"));
    icon->SetColours({colour("default-color"), colour("selected-color"), colour("active-color"),
                      colour("default-circle-color"), colour("active-circle-color")});
    return icon.release();
}

CopyIcon::CopyIcon(const std::string& name, std::int32_t index, bool hover, bool showOnCopy)
    : SmartComponent(name), mIndex(index), mHover(hover), mShowOnCopy(showOnCopy)
{
    RegisterSlot<void(int, int)>("UpdateStatus", [this](int item, int status) { UpdateStatus(item, status); });
}

CopyIcon::~CopyIcon()
{
    stopTimer();
}

void CopyIcon::SetColours(const CopyIconColours& colours)
{
    mDefaultColour = colours.defaultColour;
    mSelectedColour = colours.selectedColour;
    mActiveColour = colours.activeColour;
    mDefaultCircleColour = colours.defaultCircleColour;
    mOnCircleColour = Darkened(colours.activeCircleColour);
    // Both discs share one colour, so in status 3 the pulse fades only the text.
    mActiveCircleColour = mOnCircleColour;
    ApplyStatusColours();
}

void CopyIcon::SetDisc(juce::Colour colour)
{
    SetAttribute("bg-color", AttributeValue(colour));
}

void CopyIcon::UpdateStatus(std::int32_t item, std::int32_t status)
{
    // The row shares one signal: each icon takes only its own partial.
    if (item + 1 != mIndex)
        return;
    // Compares the old status with the new one, so this has to run before mStatus is overwritten.
    // A change from 1 to 2 leaves the visibility alone.
    if (mShowOnCopy)
    {
        if (status == kShownStatus && mStatus != kShownStatus)
            setVisible(true);
        else if (status != kShownStatus && mStatus == kShownStatus && mCopyMode != 1)
            setVisible(false);
    }
    mStatus = status;
    ApplyStatusColours();
    repaint();
}

void CopyIcon::ApplyStatusColours()
{
    juce::Colour text(0x00000000u);
    juce::Colour disc(0x00000000u);
    switch (mStatus)
    {
    case 0:
        text = mDefaultColour;
        disc = mDefaultCircleColour;
        break;
    case 1:
        text = mSelectedColour;
        disc = mOnCircleColour;
        break;
    case 2:
        text = mDefaultColour;
        disc = mHover ? GetBackgroundColour() : mDefaultCircleColour;
        break;
    case kShownStatus:
        text = mActiveColour;
        disc = mActiveCircleColour;
        break;
    default:
        break;
    }
    SetForegroundColour(text);
    SetDisc(disc);
    // Outside status 3 the pulse fades from this pair, so a status change in the middle of a pulse
    // moves its start colours from the next tick on.
    mCurrentTextColour = text;
    mCurrentDiscColour = disc;
}

void CopyIcon::StartHighlight()
{
    mAnimating = true;
    mAnimationCycles = 0;
    mAnimationStep = 0;
    startTimer(kAnimationTickMs);
}

void CopyIcon::mouseEnter(const juce::MouseEvent& event)
{
    if (mHover)
    {
        // Resets the text and the stored pair first; the SetDisc after it changes only the shown
        // disc, so the stored disc colour stays that of the status.
        ApplyStatusColours();
        SetDisc(GetBackgroundColour());
    }
    SmartComponent::mouseEnter(event);
}

void CopyIcon::mouseExit(const juce::MouseEvent& event)
{
    if (mHover)
        ApplyStatusColours();
    SmartComponent::mouseExit(event);
}

void CopyIcon::Draw(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(mBackgroundColour);
    // Leaves an eighth of the size free on each side: 80 by 80 gives a disc of 60 that starts at
    // 10.
    g.fillEllipse(0.125f * w, 0.125f * h, 0.75f * w, 0.75f * h);
    DrawText(g, false);
}

void CopyIcon::timerCallback()
{
    if (!mAnimating)
    {
        stopTimer();
        return;
    }
    // The step runs from 0 to 25, so one fade takes 26 ticks: at step 25 t reaches 1, the step
    // restarts and the cycle is counted. Three cycles are 78 ticks, about 1.56 s.
    float t = static_cast<float>(mAnimationStep) * 0.04f;
    ++mAnimationStep;
    if (t >= 1.0f)
    {
        t = 1.0f;
        mAnimationStep = 0;
        ++mAnimationCycles;
    }
    const bool selected = mStatus == kShownStatus;
    SetForegroundColour((selected ? mSelectedColour : mCurrentTextColour).interpolatedWith(mActiveColour, t));
    SetDisc((selected ? mOnCircleColour : mCurrentDiscColour).interpolatedWith(mActiveCircleColour, t));
    if (mAnimationCycles >= kAnimationCycles)
    {
        stopTimer();
        mAnimationCycles = 0;
        SetForegroundColour(mCurrentTextColour);
        SetDisc(mCurrentDiscColour);
        // The same hiding rule as in UpdateStatus, applied once the pulse is over.
        if (mShowOnCopy && mStatus != kShownStatus && mCopyMode != 1)
            setVisible(false);
    }
    repaint();
}

} // namespace Velquin::JuceVelquinLib
