/*
 * Copies chosen knobs and components as fakes on a container and animates those copies, leaving
 * the real ones alone. Create checks the XML, builds the mover and has GetComponents lay the
 * hidden fakes over their originals. StartAnimation sets the start and target values, shows the
 * container and starts the timer; timerCallback then advances the fakes until it hides the
 * container again. The fakes hold plain pointers to their originals, so onSmartComponentDestroyed
 * must drop them as soon as one of these goes.
 */
#include "jucevelquinlib/src/actions/KnobMover.h"

#include "basictools/CException.h"
#include "basictools/xml_tools/StringAliases.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/actions/ActionXml.h"
#include "jucevelquinlib/src/widgets/Slider.h"

#include <algorithm>
#include <cmath>

namespace Velquin::JuceVelquinLib {

using DeclarativeUI::SmartComponent;

namespace {

constexpr char kImage[] = "image";

// Maps a position of 0 to 1 onto a zero-based frame. With 64 frames, 0.5 gives 32, and 1.0 gives
// 64, which is clamped to 63.
int FrameIndex(int frames, float position)
{
    // Without frames the upper bound below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (frames <= 0)
        return 0;
    return std::clamp(static_cast<int>(static_cast<float>(frames) * position), 0, frames - 1);
}

} // namespace

// ---- Fakes ----

KnobMover::FakeSlider::FakeSlider(Slider* slider)
    : SmartComponent("Fake " + slider->getName().toStdString()), mSlider(slider)
{
}

// A rotary knob, or a fader that has frames, shows the frame for its current position. A fader
// without frames slides a single image along its track, and other styles draw nothing.
void KnobMover::FakeSlider::Draw(juce::Graphics& g)
{
    if (mSlider == nullptr)
        return;
    const SliderStyle style = mSlider->GetStyle();
    const int frames = mSlider->GetImageCount();
    const int w = getWidth();
    const int h = getHeight();
    const bool fader = style == kVerticalFader || style == kHorizontalFader;
    if (style == kRotaryKnob || (fader && frames > 0))
    {
        // The strip is asked for frames counted from 1, hence the + 1 on the zero-based index.
        const juce::Image frame =
            mSlider->GetImageFromStrip(kImage, static_cast<std::uint32_t>(FrameIndex(frames, current) + 1));
        if (frame.isValid())
            g.drawImage(frame, 0, 0, w, h, 0, 0, frame.getWidth(), frame.getHeight());
        return;
    }
    if (!fader)
        return;
    const juce::Image image = mSlider->GetImage(kImage);
    // An invalid image has no size, and the scaling below divides by its width or height.
    if (!image.isValid())
        return;
    if (style == kVerticalFader)
    {
        // The image is scaled to the full width with its proportions kept. A 40 x 20 image in a
        // fake 20 wide and 100 high becomes 10 high; at 0.5 its top is at 0.5 * (100 - 10) = 45.
        // Position 1 is at the top.
        const int t = static_cast<int>(static_cast<float>(image.getHeight()) * static_cast<float>(w)
                                       / static_cast<float>(image.getWidth()));
        g.drawImage(image, 0, static_cast<int>((1.0f - current) * static_cast<float>(h - t)), w, t, 0, 0,
                    image.getWidth(), image.getHeight());
    }
    else
    {
        // The same with the axes swapped, except that position 0 is at the left, so the position
        // is not inverted.
        const int l = static_cast<int>(static_cast<float>(image.getWidth()) * static_cast<float>(h)
                                       / static_cast<float>(image.getHeight()));
        g.drawImage(image, static_cast<int>(static_cast<float>(w - l) * current), 0, l, h, 0, 0, image.getWidth(),
                    image.getHeight());
    }
}

KnobMover::FakeComponent::FakeComponent(SmartComponent* real)
    : SmartComponent("Fake " + real->getName().toStdString()), mReal(real)
{
}

// Runs the original's own Draw on the fake's graphics, so the copy shows the original's state at
// each repaint, not a snapshot.
void KnobMover::FakeComponent::Draw(juce::Graphics& g)
{
    if (mReal != nullptr)
        mReal->Draw(g);
}

// ---- Mover ----

std::unique_ptr<KnobMover> KnobMover::Create(XmlNode* node, const std::string& name, SmartComponent* container,
                                             DeclarativeUI::XmlBuildContext& context)
{
    const int timeMs = ActionXml::LeadingInt(ActionXml::Required(node, "time-ms"));
    const int nbStep = ActionXml::LeadingInt(ActionXml::Required(node, "nb-step"));
    const std::string type = ActionXml::Required(node, "type");
    if (type != "show" && type != "hide")
        VTHROW("Invalid type for knob mover: valid types are 'show' and 'hide'.");
    // The period and each step's turn divide by it.
    if (nbStep < 1)
        VTHROW("knob-mover " + name + ": nb-step must be at least 1, not " + ActionXml::IntText(nbStep));
    auto mover = std::make_unique<KnobMover>(name, container, timeMs, nbStep, type);
    mover->GetComponents(node, context);
    return mover;
}

KnobMover::KnobMover(const std::string& name, SmartComponent* container, int timeMs, int nbStep,
                     const std::string& type)
    : ISmartComponentListener(name), mContainer(container), mTimeMs(timeMs), mNbStep(nbStep), mType(type)
{
    // Needed for onSmartComponentDestroyed to hear of the container's end and clear the pointer
    // that the timer and StartAnimation test.
    mListening.Listen(mContainer);
    RegisterSlot<void()>("StartAnimation", [this] { StartAnimation(); });
    RegisterSlot<void()>("StopAnimation", [this] { stopTimer(); });
    RegisterSignal<void()>("AnimationEnded", &mEnded);
    RegisterSignal<void()>("AnimationLastStep", &mLastStep);
}

KnobMover::~KnobMover()
{
    stopTimer();
    ClearFakes();
}

// A JUCE component leaves its parent when destroyed, so this also takes the fakes off the
// container.
void KnobMover::ClearFakes()
{
    mFakeSliders.clear();
    mFakeComponents.clear();
}

void KnobMover::GetComponents(XmlNode* node, DeclarativeUI::XmlBuildContext& context)
{
    ClearFakes();
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are skipped.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string tag(child->name(), child->name_size());
        if (tag != "knob" && tag != "smartcomponent")
            VTHROW("[Fake Animator] Unknown node " + tag);
        const std::string title = ApplyStringAliases(ActionXml::Required(child, "title"), context.mStringConstants);
        SmartComponent* real = context.FindComponent(title);
        if (real == nullptr)
            VTHROW("The child component " + title + " has not been found.");
        if (tag == "knob")
        {
            auto* slider = dynamic_cast<Slider*>(real);
            if (slider == nullptr)
                VTHROW("The child component " + title + " is not a slider.");
            mFakeSliders.push_back(std::make_unique<FakeSlider>(slider));
        }
        else
            mFakeComponents.push_back(std::make_unique<FakeComponent>(real));
        // A copied component that goes takes the fakes with it.
        mListening.Listen(real);
    }
    const auto lay = [this](SmartComponent& fake, const SmartComponent& real) {
        // The bounds are relative to the original's parent, so a fake covers its original only
        // when the container has the same origin as that parent.
        fake.setBounds(real.getBounds());
        mContainer->addChildComponent(fake);
        fake.toFront(false);
        fake.juce::Component::setVisible(false);
    };
    // Each fake goes to the front as it is laid, so the component fakes end up above the knob
    // fakes.
    for (const auto& fake : mFakeSliders)
        lay(*fake, *fake->GetSlider());
    for (const auto& fake : mFakeComponents)
        lay(*fake, *fake->GetReal());
    mContainer->juce::Component::setVisible(false);
}

float KnobMover::RealPosition(const FakeSlider& fake)
{
    Slider* slider = fake.GetSlider();
    return slider == nullptr ? 0.5f : slider->QuantizeNormalizedValue(slider->GetParameterController(-1)->GetValue());
}

// The original may have moved or been resized since the fakes were laid, so each start copies its
// bounds again.
void KnobMover::FollowBounds(SmartComponent& fake, const SmartComponent& real)
{
    if (fake.getBounds() != real.getBounds())
        fake.setBounds(real.getBounds());
    fake.juce::Component::setVisible(true);
}

void KnobMover::StartAnimation()
{
    stopTimer();
    if (mContainer == nullptr)
        return;
    const bool show = mType == "show";
    for (const auto& fake : mFakeSliders)
    {
        const float real = RealPosition(*fake);
        // Showing turns from the centre, 0.5, to the real position; hiding goes the other way.
        // With a real position of 0.9 and 5 steps, each tick of a show adds (0.9 - 0.5) / 5 =
        // 0.08.
        fake->start = fake->current = show ? 0.5f : real;
        fake->target = show ? real : 0.5f;
        FollowBounds(*fake, *fake->GetSlider());
    }
    for (const auto& fake : mFakeComponents)
    {
        fake->setAlpha(show ? 0.0f : 1.0f);
        FollowBounds(*fake, *fake->GetReal());
    }
    mContainer->juce::Component::setVisible(true);
    // Integer division: 300 ms in 7 steps gives 42 ms a tick. With more steps than milliseconds it
    // gives 0, which JUCE raises to 1 ms.
    startTimer(mTimeMs / mNbStep);
}

void KnobMover::timerCallback()
{
    if (mContainer == nullptr)
    {
        stopTimer();
        return;
    }
    // The first nb-step - 1 ticks move the fakes and the next one ends the animation. With nb-step
    // 5, steps 0 to 3 move, AnimationLastStep fires at step 3, and the fifth tick ends. With
    // nb-step 1 the first tick ends at once and AnimationLastStep never fires.
    if (mStep >= mNbStep - 1)
    {
        stopTimer();
        for (const auto& fake : mFakeSliders)
            fake->juce::Component::setVisible(false);
        mEnded();
        mStep = 0;
        // A handler of the signal may have destroyed the container, which sets this pointer to
        // null; the same holds after AnimationLastStep below.
        if (mContainer != nullptr)
            mContainer->juce::Component::setVisible(false);
        return;
    }
    if (mStep == mNbStep - 2)
        mLastStep();
    if (mContainer == nullptr)
        return;
    for (const auto& fake : mFakeSliders)
        fake->current += (fake->target - fake->start) / static_cast<float>(mNbStep);
    // The alpha is computed from the step, not accumulated as the knob positions are: with 5 steps
    // a show gives 0, 0.2, 0.4, 0.6 and a hide 1, 0.8, 0.6, 0.4.
    float x = static_cast<float>(mStep) / static_cast<float>(mNbStep);
    if (mType == "hide")
        x = 1.0f - x;
    for (const auto& fake : mFakeComponents)
        fake->setAlpha(x); // JUCE keeps it as a byte and repaints only when it changes
    // Changing a fake knob's position is a plain field write that repaints nothing by itself.
    mContainer->repaint();
    ++mStep;
}

void KnobMover::onSmartComponentDestroyed(SmartComponent* component)
{
    // The fakes copy what may be gone: they go, and the container is forgotten when it is the one going.
    stopTimer();
    mListening.Forget(component);
    ClearFakes();
    // When only a copied component went, the container stays: a later start still runs its ticks
    // and signals, but with no fakes.
    if (component == mContainer)
        mContainer = nullptr;
}

} // namespace Velquin::JuceVelquinLib
