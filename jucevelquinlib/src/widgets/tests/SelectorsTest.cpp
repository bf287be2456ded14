// The voice modulator's lighting and 300 ms fall-back, the parameter label's texts, the hoverable knob's
// strips, size and hit circle, the spinner's steps, the copy icon's status colours and pulse, the
// modulable button's amount toggles, feedback and tooltips, and every refusal at build.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"

#include "jucevelquinlib/src/widgets/CopyIcon.h"
#include "jucevelquinlib/src/widgets/HoverableSlider.h"
#include "jucevelquinlib/src/widgets/ModulableButton.h"
#include "jucevelquinlib/src/widgets/ParamLabel.h"
#include "jucevelquinlib/src/widgets/Spinner.h"
#include "jucevelquinlib/src/widgets/VoiceModulator.h"

#include <boost/any.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::CopyIcon;
using JuceVelquinLib::HoverableSlider;
using JuceVelquinLib::ModulableButton;
using JuceVelquinLib::ParamLabel;
using JuceVelquinLib::Spinner;
using JuceVelquinLib::VoiceModulator;

// Builds each widget from a short XML string over a shared parameter table, then drives it by
// setting parameters, calling timer callbacks and sending mouse events. No test waits for real
// time: one callback stands for one elapsed period. Results are read back from the widget's state,
// the table's values and its journal of gestures, or the pixels of a painted image. The last test
// builds faulty XML and compares the messages.
constexpr std::int32_t kVoice = 10;
constexpr std::int32_t kFirstVoice = 100; // 100 ... 107
constexpr std::int32_t kLevel = 20;
constexpr std::int32_t kCutoff = 21;
constexpr std::int32_t kPower = 30;
constexpr std::int32_t kAmount = 31;
constexpr std::int32_t kFeedback = 32;
constexpr std::int32_t kThreeItems = 33;

constexpr juce::uint32 kIdle = 0xFF202020u;
constexpr juce::uint32 kLit = 0xFF30C0FFu;
// What PaintImage lays under every drawing.
constexpr juce::uint32 kPaper = 0xFFD8D8D8u;

std::string Int(int n)
{
    return juce::String(n).toStdString();
}

// Eight indicators of 10 x 10 in a row.
std::string Voices(const std::string& attributes, const std::string& params)
{
    // Where the parameters are named decides the mode: a param attribute in the opening tag gives
    // the single mode, a list of multiple_params elements ahead of the children gives the list
    // mode.
    std::string xml = R"(<voicemodulator title="VM" x="0" y="0" w="80" h="10" )" + attributes + ">" + params;
    for (int k = 0; k < 8; ++k)
        xml += "<smartcomponent title=\"V" + Int(k) + "\" x=\"" + Int(10 * k)
               + "\" y=\"0\" w=\"10\" h=\"10\" fg-color=\"FF202020\"/>";
    return xml + "</voicemodulator>";
}

// The names run in the same order as the children, so Voice5 belongs to V5.
std::string VoiceList()
{
    std::string params;
    for (int k = 0; k < 8; ++k)
        params += "<multiple_params param=\"Voice" + Int(k) + "\"/>";
    return params;
}

class SelectorsTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kVoice, "Voice");
        for (int k = 0; k < 8; ++k)
            AddParam(kFirstVoice + k, "Voice" + Int(k));
        AddParam(kLevel, "Level", 0.5f);
        AddParam(kCutoff, "Cutoff", 0.0f);
        // The button tests need an on/off parameter of exactly two items both for the value and
        // for the amount.
        AddParam(kPower, "Power", 1.0f).items = {"Off", "On"};
        AddParam(kAmount, "Amount", 0.0f).items = {"Off", "On"};
        // Four items sit at 0, 1/3, 2/3 and 1, which is why the feedback test sets thirds.
        AddParam(kFeedback, "Feedback", 0.0f).items = {"Off", "Not Assigned Off", "Not Assigned On", "On"};
        // Three items fit neither the on/off role nor the four-state feedback role, so the refusal
        // test can use this one for both.
        AddParam(kThreeItems, "Three", 0.0f).items = {"A", "B", "C"};
        // Three frames each: normal 100 wide (a red disc), hover 120 wide (blue everywhere).
        for (int frame = 1; frame <= 3; ++frame)
        {
            // The XML asks for knob_3.png, while the files written are knob_31.png to knob_33.png:
            // the frame number goes in front of the extension.
            WriteImage("knob_3" + Int(frame) + ".png", 100, 100, [](juce::Graphics& g) {
                g.setColour(juce::Colours::red);
                g.fillEllipse(0.0f, 0.0f, 100.0f, 100.0f);
            });
            WriteImage("big_3" + Int(frame) + ".png", 120, 120, [](juce::Graphics& g) { g.fillAll(juce::Colours::blue); });
            // As large as the normal frames, so a knob using this strip is 100 wide and its pixels
            // match the coordinates of the hit tests one to one.
            WriteImage("same_3" + Int(frame) + ".png", 100, 100, [](juce::Graphics& g) { g.fillAll(juce::Colours::blue); });
        }
    }
    void TearDown() override
    {
        // A test may end without a root or without ever showing it, so both are checked before the
        // window is taken off the desktop.
        if (mRoot != nullptr && mRoot->isOnDesktop())
            mRoot->removeFromDesktop();
        WidgetFixture::TearDown();
    }

    // Builds and shows the root: the modulator lights only while it shows.
    bool Shown(const std::string& components)
    {
        if (!Build(components))
            return false;
        mRoot->setVisible(true);
        mRoot->addToDesktop(0);
        return true;
    }

    // The colour a voice indicator has now: the modulator lights a child by changing its
    // foreground fill.
    juce::uint32 Fg(const std::string& child) const { return Find<UI::SmartComponent>(child)->GetForegroundFill().getARGB(); }

    // Goes through the table's notifying setter, so the tests can read a widget's reaction
    // straight after the call.
    void Set(std::int32_t id, float value) { mTable.SetValue(0, id, value); }
    float Value(std::int32_t id) { return mTable.Get(id).value; }

    // Null when the component has no signal of that name. A signal of another signature makes
    // any_cast throw instead.
    template <typename Sig>
    boost::signals2::signal<Sig>* SignalOf(UI::SmartComponent& component, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        if (!component.GetSignal(name, entry))
            return nullptr;
        return boost::any_cast<boost::signals2::signal<Sig>*>(entry.value);
    }

    // Null when the build fails, so the caller can assert and print Error(). The parameters go in
    // as child elements and the optional attributes into the opening tag.
    ModulableButton* ModButton(const std::string& params, const std::string& attributes = std::string())
    {
        if (!Build(R"(<modbutton title="MB" x="0" y="0" w="40" h="20" )" + attributes + ">" + params
                   + "</modbutton>"))
            return nullptr;
        return Find<ModulableButton>("MB");
    }
    // The order of the names gives each parameter its role: the on/off value first, then the
    // modulation amount, then the optional feedback.
    static std::string Params(const std::vector<std::string>& names)
    {
        std::string xml;
        for (const std::string& name : names)
            xml += "<multiple_params param=\"" + name + "\"/>";
        return xml;
    }
    // The pointer over the button, as a real click has it.
    static void Click(UI::SmartComponent& component)
    {
        component.SetForcedHover(true);
        component.mouseDown(MouseEventAt(component, 5.0f, 5.0f));
        component.mouseUp(MouseEventAt(component, 5.0f, 5.0f));
    }
};

// ---- Voice modulator ----

TEST_F(SelectorsTest, SingleModeLightsTheNearestChildAndReleasesTheOneBefore)
{
    ASSERT_TRUE(Shown(Voices(R"(param="Voice" active-color="FF30C0FF")", ""))) << Error();
    VoiceModulator* modulator = Find<VoiceModulator>("VM");
    ASSERT_NE(modulator, nullptr);
    EXPECT_FALSE(modulator->IsListMode());
    // 3.5 goes to 4: halves away from zero.
    const std::pair<float, int> cases[] = {{0.0f, 0}, {1.0f, 7}, {0.5f, 4}, {0.3f, 2}};
    // Nothing is lit before the first case, so there is no earlier child to check yet.
    int before = -1;
    for (const auto& [value, child] : cases)
    {
        // The value is scaled over the eight children as value x 7 and rounded: 0.3 gives 2.1 and
        // lights child 2, 1.0 gives child 7.
        Set(kVoice, value);
        EXPECT_EQ(modulator->GetCurrentIndex(), child) << value;
        EXPECT_EQ(Fg("V" + Int(child)), kLit) << value;
        if (before != -1)
        {
            // The child before goes dark as soon as another is lit, with no timer callback in
            // between.
            EXPECT_FALSE(modulator->IsLit(static_cast<std::size_t>(before))) << value;
            EXPECT_EQ(Fg("V" + Int(before)), kIdle) << value;
        }
        before = child;
    }
    // 300 ms without a refresh.
    EXPECT_TRUE(modulator->IsReleaseRunning());
    // The callback stands for the 300 ms running out. Child 2, lit by the last case, falls back to
    // its own colour and the timer stops.
    modulator->timerCallback();
    EXPECT_FALSE(modulator->IsReleaseRunning());
    EXPECT_EQ(Fg("V2"), kIdle);
}

TEST_F(SelectorsTest, ListModeLightsAtOneKeepsTheLastLitWhileItReportsAndReleasesTheOthersAtOnce)
{
    ASSERT_TRUE(Shown(Voices(R"(active-color="FF30C0FF")", VoiceList()))) << Error();
    VoiceModulator* modulator = Find<VoiceModulator>("VM");
    ASSERT_NE(modulator, nullptr);
    EXPECT_TRUE(modulator->IsListMode());
    // In list mode each child follows its own parameter, so two can be lit together, and the index
    // names the one lit last.
    Set(kFirstVoice + 5, 1.0f);
    Set(kFirstVoice + 3, 1.0f);
    EXPECT_TRUE(modulator->IsLit(5));
    EXPECT_TRUE(modulator->IsLit(3));
    EXPECT_EQ(modulator->GetCurrentIndex(), 3);
    // Child 5 is not the one lit last: its drop releases it now.
    Set(kFirstVoice + 5, 0.5f);
    EXPECT_FALSE(modulator->IsLit(5));
    EXPECT_EQ(Fg("V5"), kIdle);
    // A second report of the last lit restarts the fall-back and keeps it lit.
    mTable.Notify(0, kFirstVoice + 3);
    EXPECT_TRUE(modulator->IsLit(3));
    EXPECT_TRUE(modulator->IsReleaseRunning());
    // With no further report the last lit child is released by the timer, although its parameter
    // still holds 1.
    modulator->timerCallback();
    EXPECT_FALSE(modulator->IsLit(3));
    EXPECT_EQ(Fg("V3"), kIdle);
}

TEST_F(SelectorsTest, AModulatorLightsNothingWhileHiddenAndWithoutActiveColourPaintsTransparent)
{
    // Built but not put on the desktop, so the modulator is not showing when the first value
    // arrives. The index stays at -1, its value when no child has been lit.
    ASSERT_TRUE(Build(Voices(R"(param="Voice")", ""))) << Error();
    VoiceModulator* modulator = Find<VoiceModulator>("VM");
    Set(kVoice, 1.0f);
    EXPECT_EQ(modulator->GetCurrentIndex(), -1);
    mRoot->setVisible(true);
    mRoot->addToDesktop(0);
    // Once shown, value 0 lights child 0. The child was built with an opaque grey, so the fully
    // transparent colour shows that it was lit, with no active colour given.
    Set(kVoice, 0.0f);
    EXPECT_EQ(Fg("V0"), 0x00000000u);
}

// ---- Parameter label ----

TEST_F(SelectorsTest, ALabelShowsTheTruncatedValueInItsRangeAndTheUnit)
{
    // The number is min + value x (max - min), cut off rather than rounded: 0.999 of 0 to 100 is
    // 99.9 and shows 99, and 0.5 of 20 to 20000 is 9990 + 20 = 10010. The space before the unit
    // stays when there is no unit, hence "-12 ".
    struct Case
    {
        const char* range;
        float value;
        const char* text;
    } cases[] = {
        {R"(min-val="0" max-val="100" unit="%")", 0.5f, "50 %"},
        {R"(min-val="0" max-val="100" unit="%")", 0.999f, "99 %"},
        {R"(min-val="20" max-val="20000" unit="Hz")", 0.5f, "10010 Hz"},
        {R"(min-val="-12" max-val="12")", 0.0f, "-12 "},
    };
    for (const Case& c : cases)
    {
        // 0.25 is none of the case values, so the Set after the build is always a real change that
        // the label has to follow.
        Set(kLevel, 0.25f);
        ASSERT_TRUE(Build(std::string(R"(<param-label title="L" x="0" y="0" w="60" h="20" param="Level" )") + c.range
                          + "/>"))
            << Error();
        Set(kLevel, c.value);
        EXPECT_EQ(Find<ParamLabel>("L")->GetText(), c.text) << c.range << " " << c.value;
    }
}

// ---- Hoverable knob ----

TEST_F(SelectorsTest, AHoverableKnobTakesTheWiderStripsSizeAndDrawsTheNormalFrameCentredAtItsShare)
{
    // The XML gives no width or height: the knob takes them from its strips, and here the hover
    // strip is the larger one.
    ASSERT_TRUE(Build(R"(<hoverable_knob title="K" x="0" y="0" param="Cutoff" image="knob_3.png" hover-image="big_3.png" fg-color="00000000"/>)"))
        << Error();
    HoverableSlider* knob = Find<HoverableSlider>("K");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getWidth(), 120);
    EXPECT_EQ(knob->getHeight(), 120);
    // Draws the knob alone onto the paper colour, so a pixel the knob leaves out can be told from
    // a painted one.
    const auto paint = [&] { return PaintImage(120, 120, [&](juce::Graphics& g) { knob->Draw(g); }); };
    // Unhovered: the red disc of 100 x 100 centred (offset 10), nothing in the corner.
    juce::Image away = paint();
    EXPECT_EQ(away.getPixelAt(60, 60).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(away.getPixelAt(5, 60).getARGB(), kPaper);
    // The centred disc begins at x = 10, so x = 5 is still paper and x = 12 is already red.
    EXPECT_EQ(away.getPixelAt(12, 60).getRed(), 255);
    knob->mouseEnter(MouseEventAt(*knob, 60.0f, 60.0f));
    EXPECT_EQ(knob->GetCurrentImageKey(), "hover-image");
    // The hover frame fills all 120 x 120 pixels, so even the corner turns blue.
    EXPECT_EQ(paint().getPixelAt(2, 2).getARGB(), 0xFF0000FFu);
    knob->mouseExit(MouseEventAt(*knob, 200.0f, 200.0f));
    EXPECT_EQ(knob->GetCurrentImageKey(), "image");
}

TEST_F(SelectorsTest, TheHitCircleFollowsHitRadiusAndTheAlphaTestTheOpaquePixels)
{
    // The centre is (50, 50) and the radius is 50 x sqrt(hit-radius). At 0.5, x = 85 is 35 away
    // and hits, while x = 86 is 36 away and misses. At 4 the radius is 100, so (14, 14), about
    // 50.9 away, lies inside the circle but just outside the disc of radius 50; there only the
    // alpha test refuses it. A value of -2 acts like a missing attribute.
    struct Case
    {
        const char* attributes;
        int x;
        int y;
        bool hits;
    } cases[] = {
        // Radius 50 x sqrt(0.5), about 35.4.
        {R"(hit-radius="0.5" alpha-hit-test="0")", 85, 50, true},
        {R"(hit-radius="0.5" alpha-hit-test="0")", 86, 50, false},
        {R"(hit-radius="0.5" alpha-hit-test="0")", 50, 14, false},
        {R"(alpha-hit-test="0")", 99, 50, true},
        {R"(hit-radius="-2" alpha-hit-test="0")", 99, 50, true},
        // The red disc's edge: inside the circle, but a transparent pixel of the frame.
        {R"(hit-radius="4" alpha-hit-test="1")", 14, 14, false},
        {R"(hit-radius="4" alpha-hit-test="1")", 50, 50, true},
        {R"(hit-radius="4" alpha-hit-test="0")", 14, 14, true},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Build(std::string(R"(<hoverable_knob title="K" x="0" y="0" param="Cutoff" image="knob_3.png" hover-image="same_3.png" )")
                          + c.attributes + "/>"))
            << Error();
        HoverableSlider* knob = Find<HoverableSlider>("K");
        // The coordinates above hold only for a knob that is 100 wide, so the size is checked
        // before the hit.
        ASSERT_EQ(knob->getWidth(), 100);
        EXPECT_EQ(knob->hitTest(c.x, c.y), c.hits) << c.attributes << " " << c.x << "," << c.y;
    }
}

TEST_F(SelectorsTest, AHoverableKnobDragIsOneGesture)
{
    ASSERT_TRUE(Build(R"(<hoverable_knob title="K" x="0" y="0" param="Cutoff" image="knob_3.png" hover-image="same_3.png"/>)"))
        << Error();
    HoverableSlider* knob = Find<HoverableSlider>("K");
    // Drops what the build may have written, so the journal holds only this drag.
    mTable.journal.clear();
    // The button going down opens the gesture and its release closes it; the two moves in between
    // must not open another. Dragging up from y = 50 to 10 raises the value from 0.
    knob->mouseDown(MouseEventAt(*knob, 50.0f, 50.0f));
    knob->mouseDrag(MouseEventAt(*knob, 50.0f, 30.0f));
    knob->mouseDrag(MouseEventAt(*knob, 50.0f, 10.0f));
    knob->mouseUp(MouseEventAt(*knob, 50.0f, 10.0f));
    EXPECT_GT(Value(kCutoff), 0.0f);
    // 21 is the id of Cutoff.
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 21", "end 21"}));
}

// ---- Spinner ----

TEST_F(SelectorsTest, ASpinnerTurnsOnceAPeriodOnlyWhileVisibleAndStopsUpright)
{
    // The period is an expression, here 2 seconds. At 20 ms a tick that makes 100 ticks a turn, so
    // each tick adds 2 pi / 100 = pi / 50, and 25 ticks make a quarter turn.
    ASSERT_TRUE(Build(R"(<spinner title="S" x="0" y="0" w="20" h="20" text="*" period="1 + 1"/>)")) << Error();
    Spinner* spinner = Find<Spinner>("S");
    ASSERT_NE(spinner, nullptr);
    const float pi = juce::MathConstants<float>::pi;
    EXPECT_FLOAT_EQ(spinner->GetAngleStep(), pi / 50.0f);
    EXPECT_TRUE(spinner->IsTicking());
    for (int tick = 0; tick < 25; ++tick)
        spinner->timerCallback();
    EXPECT_NEAR(spinner->GetAngle(), pi / 2.0f, 1e-4f);
    // 100 ticks of 20 ms: one whole turn in 2 s.
    for (int tick = 0; tick < 75; ++tick)
        spinner->timerCallback();
    // Rounding can leave the sum of 100 steps slightly below or above a full turn. Adding 0.001
    // before the remainder keeps a value just below 2 pi from reading as almost a whole turn.
    EXPECT_NEAR(std::fmod(spinner->GetAngle() + 1e-3f, 2.0f * pi), 0.0f, 2e-3f);
    spinner->setVisible(false);
    EXPECT_FALSE(spinner->IsTicking());
    spinner->setVisible(true);
    EXPECT_TRUE(spinner->IsTicking());
    // One more tick makes sure that the angle is not 0, so the 0 checked below must come from
    // stopping.
    spinner->timerCallback();
    UI::SignalSlotEntry slot;
    ASSERT_TRUE(spinner->GetSlot("SetSpinning", slot));
    boost::any_cast<std::function<void(int)>>(slot.value)(0);
    EXPECT_FALSE(spinner->IsTicking());
    EXPECT_EQ(spinner->GetAngle(), 0.0f);
    // Showing the spinner again must not restart it after it was switched off: it ticks only when
    // it is both visible and spinning.
    spinner->setVisible(false);
    spinner->setVisible(true);
    EXPECT_FALSE(spinner->IsTicking());
    // Any number other than 0 switches it on, not just 1.
    boost::any_cast<std::function<void(int)>>(slot.value)(3);
    EXPECT_TRUE(spinner->IsTicking());

    ASSERT_TRUE(Build(R"(<spinner title="S" x="0" y="0" w="20" h="20" spinning="0" period="2"/>)")) << Error();
    EXPECT_FALSE(Find<Spinner>("S")->IsTicking());
}

// ---- Copy icon ----

TEST_F(SelectorsTest, ACopyIconColoursItsTextAndDiscByTheStatusOfItsOwnPartial)
{
    // The index may be an expression, here 3. It counts from 1 while UpdateStatus counts partials
    // from 0, so this icon answers to partial 2.
    ASSERT_TRUE(Build(R"(<copyicon title="C" x="0" y="0" w="20" h="20" index="1 + 2" hover="1" hover-color="FF00FF00"
        default-color="FF111111" selected-color="FF222222" active-color="FF333333" default-circle-color="FF444444"
        active-circle-color="FF806040"/>)"))
        << Error();
    CopyIcon* icon = Find<CopyIcon>("C");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetIndex(), 3);
    // Divided by 1.3 and truncated, alpha kept.
    EXPECT_EQ(icon->GetOnCircleColour().getARGB(), 0xFF624931u);
    EXPECT_EQ(icon->GetActiveCircleColour().getARGB(), 0xFF624931u);
    // Status 1 takes the selected text colour and 3 the active one, both with the darkened disc.
    // Status 2 keeps the default text but has the hover colour on its disc, 0 is the resting look,
    // and an unknown status such as 7 leaves both transparent.
    struct Case
    {
        int status;
        juce::uint32 text;
        juce::uint32 disc;
    } cases[] = {
        {1, 0xFF222222u, 0xFF624931u}, {3, 0xFF333333u, 0xFF624931u}, {2, 0xFF111111u, 0xFF00FF00u},
        {0, 0xFF111111u, 0xFF444444u}, {7, 0x00000000u, 0x00000000u},
    };
    for (const Case& c : cases)
    {
        icon->UpdateStatus(2, c.status);
        EXPECT_EQ(icon->GetStatus(), c.status);
        EXPECT_EQ(icon->GetTextColour().getARGB(), c.text) << c.status;
        EXPECT_EQ(icon->GetDiscColour().getARGB(), c.disc) << c.status;
    }
    // Another partial's status is not its own.
    icon->UpdateStatus(1, 3);
    // Partials 1 and 3 lie on both sides of the icon's own, so an index off by one in either
    // direction would change the 7 left by the last case.
    icon->UpdateStatus(3, 3);
    EXPECT_EQ(icon->GetStatus(), 7);
    // Back at rest, so the hover colour seen next comes from the pointer and not from the status.
    icon->UpdateStatus(2, 0);
    icon->mouseEnter(MouseEventAt(*icon, 5.0f, 5.0f));
    EXPECT_EQ(icon->GetDiscColour().getARGB(), 0xFF00FF00u);
    icon->mouseExit(MouseEventAt(*icon, 50.0f, 50.0f));
    EXPECT_EQ(icon->GetDiscColour().getARGB(), 0xFF444444u);
}

TEST_F(SelectorsTest, ACopyIconPulsesThreeFadesOfTwentySixStepsThenTakesItsColoursBackAndHides)
{
    ASSERT_TRUE(Build(R"(<copyicon title="C" x="0" y="0" w="20" h="20" index="2" show-on-copy="1"
        default-color="FF000000" selected-color="FF222222" active-color="FFFFFFFF" default-circle-color="FF000000"
        active-circle-color="FFFFFFFF"/>)"))
        << Error();
    CopyIcon* icon = Find<CopyIcon>("C");
    // Index 2 answers to partial 1. With show-on-copy the icon is visible at status 3 and hidden
    // at 0.
    icon->UpdateStatus(1, 3);
    EXPECT_TRUE(icon->isVisible());
    icon->UpdateStatus(1, 0);
    EXPECT_FALSE(icon->isVisible());
    // Shown by hand, because status 0 has just hidden it; the end of the pulse must hide it again.
    icon->setVisible(true);
    icon->StartHighlight();
    EXPECT_TRUE(icon->IsHighlightRunning());
    icon->timerCallback(); // t = 0
    EXPECT_EQ(icon->GetTextColour().getARGB(), 0xFF000000u);
    for (int step = 1; step < 13; ++step)
        icon->timerCallback(); // t = 0.48
    // Each callback moves the fade on by 0.04, so the thirteenth stands at 0.48 and the red of
    // black to white is 0.48 x 255, about 122.
    EXPECT_NEAR(icon->GetTextColour().getRed(), 122, 2);
    for (int step = 13; step < 26; ++step)
        icon->timerCallback(); // t = 1: the first fade ends
    EXPECT_EQ(icon->GetTextColour().getARGB(), 0xFFFFFFFFu);
    // The disc fades towards the darkened circle colour: 255 / 1.3 is 196, or 0xC4.
    EXPECT_EQ(icon->GetDiscColour().getARGB(), 0xFFC4C4C4u);
    // These 51 steps bring the count to 77. Three fades of 26 steps are 78, so the pulse is still
    // running here and the next callback ends it.
    for (int step = 26; step < 77; ++step)
        icon->timerCallback();
    EXPECT_TRUE(icon->IsHighlightRunning());
    icon->timerCallback();
    EXPECT_FALSE(icon->IsHighlightRunning());
    EXPECT_EQ(icon->GetTextColour().getARGB(), 0xFF000000u);
    EXPECT_FALSE(icon->isVisible());
}

// ---- Modulable button ----

TEST_F(SelectorsTest, WhileAssignedAClickTogglesTheAmountInOneGestureAndLeavesTheValue)
{
    // Only two parameters are given, so the button has no feedback and none of the disabling that
    // goes with it.
    ModulableButton* button = ModButton(Params({"Power", "Amount"}));
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_FALSE(button->HasFeedback());
    std::vector<int> reported;
    SignalOf<void(int)>(*button, "HasModulation")->connect([&](int on) { reported.push_back(on); });
    button->SetAssigned(true);
    // Any amount above 0 goes to 0 and only 0 goes to 1, so the in-between 0.4 is switched off
    // rather than on.
    const std::pair<float, float> cases[] = {{0.4f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}};
    for (const auto& [before, after] : cases)
    {
        Set(kAmount, before);
        mTable.journal.clear();
        Click(*button);
        EXPECT_FLOAT_EQ(Value(kAmount), after) << before;
        // The single pair carries id 31, the amount. A click that also touched the on/off value
        // would add lines with id 30.
        EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 31", "end 31"})) << before;
        EXPECT_FLOAT_EQ(Value(kPower), 1.0f);
    }
    // The last case switched the amount off, so the last report is 0.
    EXPECT_EQ(reported.back(), 0);
    // Not assigned: a plain on/off button again.
    button->SetAssigned(false);
    // Power goes from 1 to 0 while the amount keeps its 0: the same click now works on the other
    // parameter.
    Click(*button);
    EXPECT_FLOAT_EQ(Value(kPower), 0.0f);
    EXPECT_FLOAT_EQ(Value(kAmount), 0.0f);
}

TEST_F(SelectorsTest, AFeedbackOfOneOrTwoDisablesTheButtonUntilASourceIsSelectedAndNamesItInTheTooltip)
{
    WriteImage("assigned_off.png", 10, 10, [](juce::Graphics& g) { g.fillAll(juce::Colours::orange); });
    ModulableButton* button =
        ModButton(Params({"Power", "Amount", "Feedback"}), R"(img-assigned-off="assigned_off.png")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_TRUE(button->isEnabled());
    // Power stays at 1 in every case, so the "Off" of the first tooltip can only come from the
    // feedback. At 1/3 and 2/3 the button is disabled and its tooltip names the source, unless a
    // source is assigned; the assigned state also adds the line for the amount.
    struct Case
    {
        float feedback;
        bool assigned;
        bool enabled;
        std::vector<std::string> tips;
    } cases[] = {
        {1.0f / 3.0f, false, false, {"Live Power: Off (Controlled by an ASSIGN source)"}},
        {2.0f / 3.0f, false, false, {"Live Power: On (Controlled by an ASSIGN source)"}},
        {2.0f / 3.0f, true, true, {"Live Power: On", "Live Amount: Off"}},
        {1.0f, false, true, {"Live Power: On"}},
        {0.0f, true, true, {"Live Power: On", "Live Amount: Off"}},
    };
    for (const Case& c : cases)
    {
        Set(kFeedback, c.feedback);
        // Feedback and assignment together decide whether the button is enabled, so both are set
        // before anything is read.
        button->SetAssigned(c.assigned);
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.feedback << " " << c.assigned;
        std::vector<UI::TooltipEntry> entries;
        button->AddTooltipEntries(entries);
        std::vector<std::string> tips;
        for (const UI::TooltipEntry& entry : entries)
            tips.push_back(entry.name + ": " + entry.text);
        EXPECT_EQ(tips, c.tips) << c.feedback << " " << c.assigned;
    }
    Set(kFeedback, 1.0f / 3.0f);
    button->SetAssigned(false);
    // The assigned-off image, drawn as the disabled button draws its images.
    const auto drawn = [&] { return PaintImage(40, 20, [&](juce::Graphics& g) { button->Draw(g); }); };
    // Any colour other than the paper will do, since only the presence of the image matters here.
    EXPECT_NE(drawn().getPixelAt(20, 10).getARGB(), kPaper);
    // Disabled: a click changes nothing.
    Click(*button);
    EXPECT_FLOAT_EQ(Value(kPower), 1.0f);
    // Without a source's drive it draws its state image: none here.
    Set(kFeedback, 1.0f);
    // The button was built with no other image, so the paper shows through where the orange was.
    EXPECT_EQ(drawn().getPixelAt(20, 10).getARGB(), kPaper);
}

// ---- Refusals ----

TEST_F(SelectorsTest, EveryRefusalNamesItsCause)
{
    // Both strings are unfinished XML: the knob's tag is still open for more attributes, while the
    // button's tag is closed and waits for its parameters and end tag.
    const std::string knob = R"(<hoverable_knob title="K" x="0" y="0" param="Cutoff" )";
    const std::string button = R"(<modbutton title="MB" x="0" y="0" w="40" h="20">)";
    struct Case
    {
        std::string xml;
        std::string error;
    } cases[] = {
        {R"(<voicemodulator title="VM" x="0" y="0" w="10" h="10" param="Voice"/>)",
         "VoiceModulator VM: needs at least one child to light"},
        {R"(<param-label title="L" x="0" y="0" w="10" h="10" param="Level" max-val="3"/>)",
         "Attribute (min-val) required not defined"},
        {R"(<param-label title="L" x="0" y="0" w="10" h="10" param="Level" min-val="3"/>)",
         "Attribute (max-val) required not defined"},
        {knob + R"(image="none_3.png" hover-image="big_3.png"/>)",
         "Can't find image strip none_3.png for slider K"},
        {knob + R"(image="knob_3.png"/>)", "Attribute (hover-image) required not defined"},
        {knob + R"(image="knob_3.png" hover-image="gone_3.png"/>)",
         "Can't find hover image strip gone_3.png for slider K"},
        {R"(<spinner title="S" x="0" y="0" w="10" h="10"/>)", "Attribute (period) required not defined"},
        {R"(<spinner title="S" x="0" y="0" w="10" h="10" period="0"/>)",
         "Spinner S: period must be above 0 seconds, not 0"},
        {R"(<spinner title="S" x="0" y="0" w="10" h="10" period="1 - 3"/>)",
         "Spinner S: period must be above 0 seconds, not -2"},
        {R"(<spinner title="S" x="0" y="0" w="10" h="10" period="2s"/>)", "Unknown character in expression 2s"},
        {button + Params({"Power"}) + "</modbutton>",
         "ModulableButton need a param for the on/off value and a param for the modulation."},
        {button + Params({"Power", "Three"}) + "</modbutton>",
         "ModulableButton: Mod Amount must be a On/Off parameter."},
        {button + Params({"Power", "Amount", "Three"}) + "</modbutton>",
         "ModulableButton: Feedback param must have 4 discrete values: Off, Not Assigned Off, Note Assigned On, "
         "and On."},
    };
    // Each case breaks one rule. The expression "1 - 3" is worked out first and then refused as
    // -2, while "2s" already fails as an expression. "Three" is refused in second place for not
    // being on/off and in third for not having four values.
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.xml)) << c.xml;
        // The text only has to occur somewhere in the error, so words around it do not matter.
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
