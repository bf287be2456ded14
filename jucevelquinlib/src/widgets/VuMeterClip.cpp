/*
 * Runs a clip light whose lit state is held in mLit and mirrored in the button's toggle state.
 * Create reads the element, then applies the reset mode through UpdateViewFromModel, the same path
 * later parameter changes take: the reset-mode id selects a reset time, and other ids make it read
 * the peak. A peak at full scale lights the light and cancels the timer, and the first lower one
 * starts the timer if automatic reset is on. The timer and a click both end in GoOut.
 */
#include "jucevelquinlib/src/widgets/VuMeterClip.h"

#include "jucevelquinlib/src/DeclarativeUI/IParameterController.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilder.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib {

using namespace DeclarativeUI;

namespace {

// The light comes on from this level up, so a peak a little short of 1 already counts.
constexpr float kFullScale = 0.999f;

} // namespace

VuMeterClip* VuMeterClip::Create(XmlNode* node, const std::string& name, XmlBuildContext& context)
{
    const ParametersAttributes parameters(node, name, context);
    std::int32_t peakId = -1;
    std::int32_t resetModeId = -1;
    for (std::size_t i = 0; i < parameters.names.size(); ++i)
    {
        // nameEntries[i] is the position in ids that title i belongs to, so titles and ids need
        // not run in step. An id whose title is not found stays -1.
        const std::int32_t id = parameters.ids[parameters.nameEntries[i]];
        if (parameters.names[i] == "Reset Mode")
            resetModeId = id;
        else if (parameters.names[i] == "Peak")
            peakId = id;
    }
    // A lone "param" is the level the light follows.
    std::vector<std::int32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id != -1)
        ids.push_back(parameters.id);
    const ToggleAttribute toggle = GetToggleAttribute(node, context);
    auto clip = std::make_unique<VuMeterClip>(name, context.mBuilder, ids, peakId, resetModeId);
    SetToggleAttributes(clip.get(), toggle);
    const XmlNode* style = UIBuilderUtils::GetStyleNode(node->first_attribute(kPredefinedStyleAttribute),
                                                        context.mPredefinedStyles, context.mStringConstants);
    // This comes before the reset mode is read below, so a mode parameter replaces the attribute's
    // time.
    clip->SetResetTime(UIBuilderUtils::CheckedInt32(
        UIBuilderUtils::GetOptionalDoubleAttribute("reset-time", node, style, 0.0, context), "reset-time"));
    clip->mGlowMarginVertical =
        UIBuilderUtils::GetOptionalFloatAttribute("glow-margin-vertical", node, style, 0.0f, context);
    clip->mGlowMarginHorizontal =
        UIBuilderUtils::GetOptionalFloatAttribute("glow-margin-horizontal", node, style, 0.0f, context);
    // The reset mode's current index, before any change of it arrives.
    if (resetModeId != -1)
        clip->UpdateViewFromModel(resetModeId);
    return clip.release();
}

VuMeterClip::VuMeterClip(const std::string& name, IParameterControllerGenerator* generator,
                         const std::vector<std::int32_t>& ids, std::int32_t peakId, std::int32_t resetModeId)
    : Button(name, true), IViewControlled(generator, ids, this), mPeakId(peakId), mResetModeId(resetModeId)
{
}

VuMeterClip::~VuMeterClip()
{
    stopTimer();
}

void VuMeterClip::SetResetTime(std::int32_t milliseconds)
{
    mResetTime = milliseconds;
    // With a time of 0 a lit light stays on until it is clicked.
    mAutomaticReset = milliseconds > 0;
    if (mAutomaticReset)
        startTimer(milliseconds);
    else
        stopTimer();
}

void VuMeterClip::GoOut()
{
    mLit = false;
    SetToggleState(false, false);
}

void VuMeterClip::UpdateViewFromModel(std::int32_t paramId)
{
    if (paramId == mResetModeId && mResetModeId != -1)
    {
        mResetModeIndex = GetParameterController(paramId)->GetDiscreteIndex();
        switch (mResetModeIndex)
        {
        case 0: SetResetTime(200); break;
        case 2: SetResetTime(1500); break;
        case 3: SetResetTime(3000); break;
        default: SetResetTime(0); break;
        }
        return;
    }
    const float value = GetParameterController(mPeakId)->GetValue();
    if (value >= kFullScale)
    {
        // A new clip cancels a running countdown, so the light holds until the level has dropped
        // again. For peaks of 1.0, 0.5 and 0.4 the timer starts at 0.5, and isTimerRunning keeps
        // 0.4 from restarting it.
        stopTimer();
        mLit = true;
        SetToggleState(true, false);
    }
    else if (mLit && mAutomaticReset && !isTimerRunning())
        startTimer(mResetTime);
}

void VuMeterClip::timerCallback()
{
    GoOut();
    // A juce::Timer repeats until it is stopped; this makes it fire once per countdown.
    stopTimer();
}

void VuMeterClip::mouseDown(const juce::MouseEvent&)
{
    GoOut();
}

void VuMeterClip::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
}

void VuMeterClip::Draw(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    juce::Graphics::ScopedSaveState saved(g);
    // Margins are fractions of the size, and the vertical one wins when both are set. With a width
    // of 100 and a margin of 0.25, inner is 50: the images are scaled by 0.5 across and shifted by
    // 25 to stay centred.
    if (mGlowMarginVertical > 0.0f && w > 0)
    {
        const int inner = static_cast<int>((1.0f - 2.0f * mGlowMarginVertical) * static_cast<float>(w));
        g.addTransform(juce::AffineTransform::scale(static_cast<float>(inner) / static_cast<float>(w), 1.0f)
                           .translated(static_cast<float>((w - inner) / 2), 0.0f));
    }
    else if (mGlowMarginHorizontal > 0.0f && h > 0)
    {
        const int inner = static_cast<int>((1.0f - 2.0f * mGlowMarginHorizontal) * static_cast<float>(h));
        g.addTransform(juce::AffineTransform::scale(1.0f, static_cast<float>(inner) / static_cast<float>(h))
                           .translated(0.0f, static_cast<float>((h - inner) / 2)));
    }
    DrawImages(g, GetStateImage(mState));
}

} // namespace Velquin::JuceVelquinLib
