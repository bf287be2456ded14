/*
 * Plays numbered frames and an opacity fade on one component, paced by a JUCE timer. Create turns
 * the XML node into checked attributes, and the constructor registers the animation as the
 * component's listener. A visibility request, the TrigAnimation slot or a toggle change then
 * resets mFrame and calls Tick, which draws a frame, advances mFrame and rearms the timer until
 * the frame count is passed. mShownState keeps the visibility last accepted and decides at the end
 * whether the component is hidden.
 */
#include "jucevelquinlib/src/actions/Animation.h"

#include "basictools/CException.h"
#include "basictools/Log.h"
#include "basictools/LogChannels.h"
#include "basictools/StringUtils.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/SmartComponent.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/VelquinImageManager.h"
#include "jucevelquinlib/src/actions/ActionClock.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/widgets/Button.h"

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

Animation::Attributes Animation::GetAnimationAttributes(XmlNode* node, const std::string& name,
                                                        DeclarativeUI::XmlBuildContext& context)
{
    Attributes a;
    a.timeMs = ActionXml::LeadingInt(ActionXml::Required(node, "time-ms"));
    a.nbStep = ActionXml::LeadingInt(ActionXml::Required(node, "nb-step"));
    a.type = ActionXml::Required(node, "type");
    // Fewer than two frames have no period between them and no fade position.
    if (a.nbStep < 2)
        VTHROW("Animation " + name + ": nb-step must be at least 2, not " + ActionXml::IntText(a.nbStep));
    if (const XmlAttribute* path = ActionXml::Find(node, "img-path"))
    {
        a.imgPath = ApplyStringAliases(std::string(path->value(), path->value_size()),
                                                      context.mStringConstants);
        // The extension is written without its dot: "jpg" becomes ".jpg". Without the attribute
        // the default ".png" stays.
        if (const XmlAttribute* ext = ActionXml::Find(node, "img-ext"))
            a.imgExt = "." + std::string(ext->value(), ext->value_size());
    }
    a.reverse = ActionXml::Bool(node, "reverse", name, false);
    const bool fading = ActionXml::Bool(node, "alpha-fading", name, false);
    a.drawAsImage = ActionXml::Bool(node, "draw-as-image", name, false);
    if (fading)
    {
        // alpha-fading only presets the two ends, 0 to 1 for "show" and 1 to 0 for the other
        // types; alpha-begin and alpha-end below override them. Tick fades only when both are at
        // least 0, so giving just one of them without alpha-fading leaves the other at -1 and the
        // opacity untouched.
        a.alphaBegin = a.type == "show" ? 0.0f : 1.0f;
        a.alphaEnd = a.type == "show" ? 1.0f : 0.0f;
    }
    if (const XmlAttribute* begin = ActionXml::Find(node, "alpha-begin"))
        a.alphaBegin = static_cast<float>(ParseLeadingDouble(std::string(begin->value(), begin->value_size())));
    if (const XmlAttribute* end = ActionXml::Find(node, "alpha-end"))
        a.alphaEnd = static_cast<float>(ParseLeadingDouble(std::string(end->value(), end->value_size())));
    a.easing = GetEasingTypeFromName(ActionXml::Text(node, "easing"));
    a.trigOnSignal = ActionXml::Bool(node, "trig-on-signal", name, false);
    a.trigEvenOnFirstTime = ActionXml::Bool(node, "trig-even-on-first-time", name, false);
    a.loop = ActionXml::Bool(node, "loop", name, false);
    a.realTime = ActionXml::Bool(node, "real-time", name, false);
    // Files are numbered from 1, so a path ending in "fade" with 3 steps needs fade1, fade2 and
    // fade3. A missing one stops the build here instead of showing up while playing.
    if (!a.imgPath.empty())
        for (int n = 1; n <= a.nbStep; ++n)
        {
            const std::string file = a.imgPath + ActionXml::IntText(n) + a.imgExt;
            std::string key;
            if (!VelquinImageManager::Instance().FindImageFile(file, key, false, false))
                VTHROW("Can't find image " + file + " for animation. ");
        }
    return a;
}

std::unique_ptr<Animation> Animation::Create(XmlNode* node, const std::string& name, SmartComponent* component,
                                             DeclarativeUI::XmlBuildContext& context)
{
    const Attributes attributes = GetAnimationAttributes(node, name, context);
    if (attributes.type == "on" || attributes.type == "off")
    {
        if (dynamic_cast<Button*>(component) == nullptr)
            VTHROW(name + " should be a button to have access to type on or off");
    }
    else if (attributes.type != "show" && attributes.type != "hide")
        VTHROW("Type not known for animation " + name + ". Enabled are show or hide");
    return std::make_unique<Animation>(name, component, attributes);
}

Animation::Animation(const std::string& name, SmartComponent* component, const Attributes& attributes)
    : ISmartComponentListener(name), mComponent(component), mAttributes(attributes)
{
    // From here the component calls back into this object, until the destructor removes the
    // listener or the component reports its own destruction.
    mComponent->AddListener(this);
    if (!mAttributes.imgPath.empty())
        for (int k = 0; k < mAttributes.nbStep; ++k)
            mComponent->AddImage(FrameKey(k), FrameFile(k), true);
    RegisterSignal<void()>("AnimationStarted", &mStarted);
    RegisterSignal<void()>("AnimationLastStep", &mLastStep);
    RegisterSignal<void()>("AnimationEnded", &mEnded);
    // Without trig-on-signal the slot does nothing. With it, the slot plays the request that
    // canSmartComponentChangeVisibility withheld and stored in mPendingVisibility.
    RegisterSlot<void()>("TrigAnimation", [this] {
        if (mAttributes.trigOnSignal)
            StartAnimation(mPendingVisibility);
    });
}

Animation::~Animation()
{
    stopTimer();
    if (mComponent != nullptr)
        mComponent->RemoveListener(this);
}

// Keys follow the playing position, not the file number, so Tick needs no knowledge of the reverse
// setting. The animation's name in front keeps differently named animations on one component
// apart.
std::string Animation::FrameKey(int frame) const
{
    return GetName() + mAttributes.imgPath + ActionXml::IntText(frame);
}

std::string Animation::FrameFile(int frame) const
{
    // With 5 steps, frame 0 reads file 1 and frame 4 file 5; reversed, frame 0 reads file 5 and
    // frame 4 file 1.
    const int n = mAttributes.reverse ? mAttributes.nbStep - frame : frame + 1;
    return mAttributes.imgPath + ActionXml::IntText(n) + mAttributes.imgExt;
}

void Animation::SetComponentVisible(bool visible)
{
    // Past the component's own setVisible, which would ask this animation again.
    mComponent->juce::Component::setVisible(visible);
    // As the component's own setVisible is passed by, these two notices are given here, after the
    // visibility flag has changed.
    mComponent->NoteOpenGLContentVisibility(visible);
    mComponent->OnShowingChanged(DeclarativeUI::IsShowingInWindow(*mComponent));
}

// Returning true lets the component change its visibility the normal way; false means the request
// is dropped, held back or already carried out by the animation.
bool Animation::canSmartComponentChangeVisibility(SmartComponent* component, bool visible)
{
    if (component != mComponent)
        return true;
    // The first request normally sets the initial state without playing. trig-even-on-first-time
    // lets it go on to the checks below.
    if (!mFirstRequestSeen)
    {
        mFirstRequestSeen = true;
        if (!mAttributes.trigEvenOnFirstTime)
        {
            mShownState = visible;
            return true;
        }
    }
    if (visible == mShownState)
        return false;
    if (!mAttributes.trigOnSignal)
        return StartAnimation(visible);
    // A "hide" animation shows its component at once but holds a hide request until the slot is
    // called; a "show" animation does the reverse.
    mPendingVisibility = visible;
    if ((visible && mAttributes.type == "hide") || (!visible && mAttributes.type == "show"))
    {
        mShownState = visible;
        return true;
    }
    return false;
}

bool Animation::StartAnimation(bool visible)
{
    if (mComponent == nullptr)
        return true;
    // The frames are fetched before mStartTime is taken, so the time this needs does not count as
    // playing time.
    if (!mAttributes.imgPath.empty())
        for (int k = 0; k < mAttributes.nbStep; ++k)
            mComponent->GetImage(FrameKey(k));
    mShownState = visible;
    VLOG(LogChannel::kGui, CLog::kNotice, "I'm visible " + ActionXml::IntText(mShownState ? 1 : 0) + " :"
                                              + mComponent->getName().toStdString() + " for animation " + GetName());
    mFrame = 0;
    mStartTime = ActionClock::NowNanoseconds();
    stopTimer();
    const std::string& type = mAttributes.type;
    if (visible)
    {
        // The component has to be on screen before the first frame is drawn. A "hide" animation
        // has nothing to play on showing and lets the normal change proceed.
        SetComponentVisible(true);
        if (type == "hide")
            return true;
        if (type != "show")
            return false;
    }
    else if (type != "hide")
        return true;
    if (mAttributes.drawAsImage)
    {
        mComponent->SetSnapshotActive(true);
        mComponent->RequestSnapshot();
    }
    mStarted();
    Tick();
    return false;
}

void Animation::onSmartComponentStateChanged(SmartComponent* component)
{
    auto* button = dynamic_cast<Button*>(component);
    if (button == nullptr || component != mComponent)
        return;
    const bool on = button->GetToggleState();
    if ((on && mAttributes.type == "on") || (!on && mAttributes.type == "off"))
    {
        // A toggle during playback starts again from the first frame.
        mFrame = 0;
        stopTimer();
        Tick();
    }
}

void Animation::onSmartComponentDestroyed(SmartComponent* component)
{
    if (component != mComponent)
        return;
    stopTimer();
    // The cleared pointer stops the destructor from calling RemoveListener on a component that is
    // gone, and makes Tick and StartAnimation return early.
    mComponent = nullptr;
}

void Animation::timerCallback()
{
    Tick();
}

void Animation::Tick()
{
    if (mComponent == nullptr)
        return;
    const int steps = mAttributes.nbStep;
    if (mAttributes.realTime)
    {
        // In real time the frame comes from the clock, not from the count of ticks: 130 ms into
        // 400 ms with 10 steps gives 3.25, so frame 3. Late ticks skip frames instead of
        // stretching the animation.
        const auto elapsedMs = static_cast<float>((ActionClock::NowNanoseconds() - mStartTime) / 1000000);
        mFrame = static_cast<int>(elapsedMs / static_cast<float>(mAttributes.timeMs) * static_cast<float>(steps));
    }
    if (mFrame >= 0 && mFrame < steps)
    {
        if (mFrame == steps - 1)
            mLastStep();
        // A handler of mLastStep may have destroyed the component, which clears mComponent.
        if (mComponent == nullptr)
            return;
        if (mAttributes.alphaBegin >= 0.0f && mAttributes.alphaEnd >= 0.0f)
        {
            // The divisor is steps - 1 so that the last frame lands on alphaEnd: from 0 to 1 in 5
            // steps, frame 2 gives 0.5 and frame 4 gives 1. At least 2 steps are required, so it
            // is never zero.
            const float position = mAttributes.alphaBegin + (mAttributes.alphaEnd - mAttributes.alphaBegin)
                                                                * static_cast<float>(mFrame)
                                                                / static_cast<float>(steps - 1);
            mComponent->setAlpha(ComputeEasing(position, mAttributes.easing));
        }
        if (!mAttributes.imgPath.empty() && !mAttributes.drawAsImage)
            mComponent->SetCachedImage(mComponent->GetImage(FrameKey(mFrame)));
        mComponent->repaint();
        ++mFrame;
        // 300 ms in 4 steps puts 100 ms between frames. The timer also runs once more after the
        // last frame, and that tick finds mFrame equal to steps and ends the animation.
        startTimer(mAttributes.timeMs / (steps - 1));
        return;
    }
    mEnded();
    if (mComponent == nullptr)
        return;
    mFrame = -1;
    if (mAttributes.drawAsImage)
    {
        mComponent->RequestSnapshot();
        mComponent->SetSnapshotActive(false);
    }
    // The timer must stop before the loop check, because StartAnimation arms it again for the next
    // pass.
    stopTimer();
    if (!mShownState)
        SetComponentVisible(false);
    if (mAttributes.loop)
        StartAnimation(mShownState);
    else
    {
        // The empty image takes the last frame away, so the component is repainted without it.
        mComponent->SetCachedImage(juce::Image());
        mComponent->repaint();
    }
}

} // namespace Velquin::JuceVelquinLib
