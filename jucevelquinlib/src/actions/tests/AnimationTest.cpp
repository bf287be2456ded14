// Image animations built from GUI XML: frames in order at the period time-ms / (nb-step − 1), the reverse
// numbering, the fade, the first request let through, the signal-triggered start, the build refusals, and
// the component, the animation or the whole GUI going mid-animation.
#include "ActionTestSupport.h"

#include "jucevelquinlib/src/actions/Animation.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Animation;
using Lines = std::vector<std::string>;

// Frame n of anim/logo_ is filled with this colour.
juce::Colour FrameColour(int n)
{
    return juce::Colour(static_cast<juce::uint8>(40 * n), static_cast<juce::uint8>(0x20), static_cast<juce::uint8>(0x80));
}

class AnimationTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mEnv.MakeDir("gui/anim");
        for (int n = 1; n <= 4; ++n)
            WriteImage("anim/logo_" + std::to_string(n) + ".png", 10, 10,
                       [n](juce::Graphics& g) { g.fillAll(FrameColour(n)); });
    }
    // A component "Logo" (hidden at first when `hidden`) with the animation "Anim" of these attributes.
    bool BuildAnimation(const std::string& attributes, bool hidden = true, const std::string& component = "Logo")
    {
        return Build(std::string("<smartcomponent title=\"Logo\" x=\"0\" y=\"0\" w=\"20\" h=\"20\" bg-color=\"FF000000\"") +
                         (hidden ? " hide=\"1\"" : "") + "/><button title=\"Btn\" x=\"30\" y=\"0\" w=\"20\" h=\"20\"/>",
                     "<actions><animation title=\"Anim\" component=\"" + component + "\" " + attributes +
                         "/></actions>");
    }
    Animation* Anim() const { return dynamic_cast<Animation*>(mBuilder->GetContext().FindAction("Anim")); }
    UI::SmartComponent* Logo() const { return Find<UI::SmartComponent>("Logo"); }
    juce::Colour Shown() const
    {
        return PaintImage(20, 20, [this](juce::Graphics& g) { Logo()->Draw(g); }).getPixelAt(10, 10);
    }
    void WatchAll(SignalJournal& journal)
    {
        for (const char* name : {"AnimationStarted", "AnimationLastStep", "AnimationEnded"})
            journal.Watch(*Anim(), name);
    }
};

constexpr char kShow[] = R"(time-ms="300" nb-step="4" type="show" img-path="anim/logo_")";

TEST_F(AnimationTest, AShowPlaysItsFramesAtTheirTimesThenDrawsNormallyAgain)
{
    ASSERT_TRUE(BuildAnimation(kShow)) << Error();
    SignalJournal journal;
    WatchAll(journal);
    Logo()->Show(""); // the first request is let through: it is normally the build's own
    EXPECT_TRUE(Logo()->isVisible());
    EXPECT_EQ(Anim()->GetFrame(), -1);
    Logo()->Hide(""); // hiding a show animation is at once
    EXPECT_FALSE(Logo()->isVisible());
    EXPECT_TRUE(journal.Take().empty());

    Logo()->Show("");
    EXPECT_TRUE(Logo()->isVisible());
    // Frame 1 at 0 ms, then one frame per 100 ms tick; the last frame signals, the tick after it ends.
    const std::vector<Lines> signals = {{"AnimationStarted"}, {}, {}, {"AnimationLastStep"}};
    for (int n = 1; n <= 4; ++n)
    {
        if (n > 1)
            Anim()->timerCallback();
        EXPECT_EQ(Shown(), FrameColour(n)) << "frame " << n;
        EXPECT_EQ(journal.Take(), signals[static_cast<std::size_t>(n - 1)]) << "frame " << n;
        EXPECT_TRUE(Anim()->isTimerRunning());
        EXPECT_EQ(Anim()->getTimerInterval(), 100);
    }
    Anim()->timerCallback();
    EXPECT_EQ(journal.Take(), Lines{"AnimationEnded"});
    EXPECT_FALSE(Anim()->isTimerRunning());
    EXPECT_EQ(Anim()->GetFrame(), -1);
    EXPECT_EQ(Shown(), juce::Colour(0xFF000000u));
    EXPECT_TRUE(Logo()->isVisible());
}

TEST_F(AnimationTest, ReverseNumbersTheFilesBackwards)
{
    ASSERT_TRUE(BuildAnimation(std::string(kShow) + R"( reverse="1" trig-even-on-first-time="1")")) << Error();
    EXPECT_EQ(Anim()->FrameFile(0), "anim/logo_4.png");
    // With trig-even-on-first-time the very first show plays.
    Logo()->Show("");
    EXPECT_EQ(Shown(), FrameColour(4));
    Anim()->timerCallback();
    EXPECT_EQ(Shown(), FrameColour(3));
}

TEST_F(AnimationTest, RealTimeFramesFollowTheClockNotTheTicks)
{
    SteppedClock clock;
    ASSERT_TRUE(BuildAnimation(std::string(kShow) + R"( real-time="1" trig-even-on-first-time="1")")) << Error();
    Logo()->Show("");
    EXPECT_EQ(Shown(), FrameColour(1));
    // A late tick skips the frames whose time has passed: 160 ms of 300 is frame int(4 × 160 / 300) = 2.
    clock.AdvanceMs(160);
    Anim()->timerCallback();
    EXPECT_EQ(Shown(), FrameColour(3));
    clock.AdvanceMs(140);
    Anim()->timerCallback();
    EXPECT_EQ(Anim()->GetFrame(), -1); // 300 ms: past the last frame, ended
}

TEST_F(AnimationTest, AHideFadesOutAndHidesAtTheEnd)
{
    ASSERT_TRUE(BuildAnimation(R"(time-ms="300" nb-step="4" type="hide" alpha-fading="1")", false)) << Error();
    Logo()->Show(""); // first request: shown state taken over
    Logo()->Hide("");
    std::vector<float> alphas{Logo()->getAlpha()};
    for (int tick = 0; tick < 3; ++tick)
    {
        EXPECT_TRUE(Logo()->isVisible()) << tick;
        Anim()->timerCallback();
        alphas.push_back(Logo()->getAlpha());
    }
    // JUCE keeps the opacity in 8 bits.
    const std::vector<float> expected{1.0f, 170.0f / 255.0f, 85.0f / 255.0f, 0.0f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(alphas[i], expected[i], 1e-6f) << i;
    EXPECT_TRUE(Logo()->isVisible());
    Anim()->timerCallback();
    EXPECT_FALSE(Logo()->isVisible());
    EXPECT_EQ(Logo()->getAlpha(), 0.0f); // nothing restores it
    // Showing a hide animation's component is at once.
    Logo()->Show("");
    EXPECT_TRUE(Logo()->isVisible());
    EXPECT_FALSE(Anim()->isTimerRunning());
}

TEST_F(AnimationTest, TrigOnSignalWaitsForTheSlot)
{
    ASSERT_TRUE(BuildAnimation(std::string(kShow) + R"( trig-on-signal="1")")) << Error();
    Logo()->Hide("");
    Logo()->Show("");
    EXPECT_FALSE(Logo()->isVisible());
    CallSlot<void()>(*Anim(), "TrigAnimation");
    EXPECT_TRUE(Logo()->isVisible());
    EXPECT_EQ(Shown(), FrameColour(1));
}

TEST_F(AnimationTest, OnAndOffPlayWhenTheButtonSwitches)
{
    ASSERT_TRUE(BuildAnimation(R"(time-ms="100" nb-step="2" type="on" alpha-begin="0.5" alpha-end="1")", false, "Btn"))
        << Error();
    auto* button = Find<JuceVelquinLib::Button>("Btn");
    button->SetToggleState(true);
    EXPECT_NEAR(button->getAlpha(), 128.0f / 255.0f, 1e-6f);
    EXPECT_TRUE(Anim()->isTimerRunning());
    Anim()->timerCallback();
    EXPECT_EQ(button->getAlpha(), 1.0f);
}

TEST_F(AnimationTest, BadNodesAreRefusedNamingWhatIsWrong)
{
    struct Row
    {
        std::string attributes;
        std::string component;
        std::string error;
    };
    const Row rows[] = {
        {R"(nb-step="4" type="show")", "Logo", "Attribute (time-ms) required not defined"},
        {R"(time-ms="300" type="show")", "Logo", "Attribute (nb-step) required not defined"},
        {R"(time-ms="300" nb-step="4")", "Logo", "Attribute (type) required not defined"},
        {R"(time-ms="300" nb-step="4" type="show" img-path="anim/logo_" img-ext="jpg")", "Logo",
         "Can't find image anim/logo_1.jpg for animation. "},
        {R"(time-ms="300" nb-step="1" type="show")", "Logo", "Animation Anim: nb-step must be at least 2, not 1"},
        {R"(time-ms="300" nb-step="0" type="show")", "Logo", "Animation Anim: nb-step must be at least 2, not 0"},
        {R"(time-ms="300" nb-step="4" type="on")", "Logo", "Anim should be a button to have access to type on or off"},
        {R"(time-ms="300" nb-step="4" type="fade")", "Logo", "Type not known for animation Anim. Enabled are show or hide"},
        {R"(time-ms="300" nb-step="4" type="show")", "Nowhere", "Widget (Nowhere) not found on node Anim"},
    };
    for (const Row& row : rows)
    {
        EXPECT_FALSE(BuildAnimation(row.attributes, true, row.component)) << row.error;
        EXPECT_EQ(Error(), row.error);
    }
    juce::File(juce::String(mFolder + "/anim/logo_3.png")).deleteFile();
    EXPECT_FALSE(BuildAnimation(kShow));
    EXPECT_EQ(Error(), "Can't find image anim/logo_3.png for animation. ");
}

TEST_F(AnimationTest, NothingIsLeftRunningWhenTheComponentTheAnimationOrTheGuiGoesMidAnimation)
{
    ASSERT_TRUE(BuildAnimation(std::string(kShow) + R"( trig-even-on-first-time="1")")) << Error();
    Logo()->Show("");
    ASSERT_TRUE(Anim()->isTimerRunning());
    // The component goes: the animation stops and forgets it.
    Animation* anim = Anim();
    UI::SmartComponent* logo = Logo();
    mBuilder->GetContext().mComponents.erase("Logo");
    mRoot->RemoveOwnedChild(logo);
    EXPECT_FALSE(anim->isTimerRunning());
    EXPECT_EQ(anim->GetComponent(), nullptr);
    anim->timerCallback();
    CallSlot<void()>(*anim, "TrigAnimation");

    // The GUI is rebuilt mid-animation: the animation goes before its component.
    ASSERT_TRUE(BuildAnimation(std::string(kShow) + R"( trig-even-on-first-time="1")")) << Error();
    Logo()->Show("");
    ASSERT_TRUE(Anim()->isTimerRunning());
    ASSERT_TRUE(BuildAnimation(kShow)) << Error();
    EXPECT_FALSE(Anim()->isTimerRunning());

    // The components go first, mid-animation, then the animation.
    Logo()->Show("");
    Logo()->Hide("");
    Logo()->Show("");
    ASSERT_TRUE(Anim()->isTimerRunning());
    anim = Anim();
    mRoot->DeleteOwnedChildren();
    EXPECT_FALSE(anim->isTimerRunning());
    mBuilder.reset();
}

} // namespace
} // namespace Velquin::Testing
