// The peak text and the clip light beside a level meter, built from GUI XML, their timers driven by the
// test: the texts, full scale at 0.999, the reset modes and times, double-click and click, the squeezed
// light, and the build errors.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/VuMeterClip.h"
#include "jucevelquinlib/src/widgets/VuMeterPeakDisplay.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::VuMeterClip;
using JuceVelquinLib::VuMeterPeakDisplay;

// The same numbers are expected back from GetLevelIds and GetResetModeId, so the ids registered in
// SetUp and those checks move together.
constexpr std::int32_t kLeft = 3;
constexpr std::int32_t kRight = 4;
constexpr std::int32_t kMode = 5;

// The normalised value of a reset-mode index among four.
float ModeValue(int index)
{
    // The divisor is the number of modes less one: index 0 gives 0, index 1 gives 0.333 and index
    // 3 gives 1. Another entry in the Mode items of SetUp would need a new divisor here.
    return static_cast<float>(index) / 3.0f;
}

class VuMeterPeakClipTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kLeft, "Left");
        AddParam(kRight, "Right");
        // Index 1: no automatic reset until the test picks one.
        AddParam(kMode, "Mode", ModeValue(1)).items = {"Fast", "Hold", "1.5 s", "3 s"};
        // Both images have the 40 x 20 size of the clip widget, and only the lit one is red, so a
        // red pixel in a painted image shows where the lit image lies.
        WriteImage("lightOn.png", 40, 20, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); });
        WriteImage("lightOff.png", 40, 20, [](juce::Graphics& g) { g.fillAll(juce::Colours::darkgrey); });
    }

    // Attributes go into the opening tag, children between the tags. A refused build gives null,
    // which is why the tests assert the pointer and print Error() before using it.
    VuMeterPeakDisplay* Peak(const std::string& attributes, const std::string& children)
    {
        if (!Build(R"(<vumeterpeak title="P" x="0" y="0" w="60" h="20" )" + attributes + ">" + children +
                   "</vumeterpeak>"))
            return nullptr;
        return Find<VuMeterPeakDisplay>("P");
    }
    // The display takes its levels from the children and its reset mode from its own param
    // attribute. Passing attributes replaces the default whole, so a caller has to repeat
    // param="Mode", as PeakTexts does.
    VuMeterPeakDisplay* TwoLevels(const std::string& attributes = R"(param="Mode")")
    {
        return Peak(attributes, R"(<multiple_params param="Left"/><multiple_params param="Right"/>)");
    }

    VuMeterClip* Clip(const std::string& attributes, const std::string& children = std::string())
    {
        if (!Build(R"(<vumeterclip title="C" x="0" y="0" w="40" h="20" img-on="lightOn.png" img-off="lightOff.png" )" +
                   attributes + ">" + children + "</vumeterclip>"))
            return nullptr;
        return Find<VuMeterClip>("C");
    }
    // Unlike the peak display, the clip gets level and reset mode both as children, told apart by
    // their titles.
    VuMeterClip* ClipWithMode(const std::string& attributes = std::string())
    {
        return Clip(attributes, R"(<multiple_params param="Left" title="Peak"/>)"
                                R"(<multiple_params param="Mode" title="Reset Mode"/>)");
    }

    // Writes to the parameter table and not to the widget, so the tests also cover the widget
    // noticing the change.
    void Set(std::int32_t id, float value) { mTable.SetValue(0, id, value); }
};

TEST_F(VuMeterPeakClipTest, PeakTexts)
{
    struct Case
    {
        float value;
        std::string displayDb;
        std::string text;
    };
    // The number is 20 * log10(value) with one decimal: 0.5 gives -6.02, shown as -6.0, and 0.9995
    // gives -0.004, shown as -0.0. Numbers end in a line break, with or without the unit, while
    // CLIP and -inf do not.
    const Case cases[] = {
        {0.5f, "1", "-6.0 dB\n"}, {0.5f, "0", "-6.0\n"},      {0.9995f, "1", "-0.0 dB\n"},
        {1.0f, "1", "CLIP"},      {0.0f, "1", "-inf"},        {0.1f, "1", "-20.0 dB\n"},
    };
    for (const Case& c : cases)
    {
        // Back to silence before each build, otherwise the new display would meet the level left
        // by the case before.
        Set(kLeft, 0.0f);
        VuMeterPeakDisplay* display = TwoLevels(R"(param="Mode" display-dB=")" + c.displayDb + "\"");
        ASSERT_NE(display, nullptr) << Error();
        EXPECT_EQ(display->GetText(), "-inf") << "a new display";
        Set(kLeft, c.value);
        // Mode index 1 never refreshes by itself, so without the double-click a level such as 0.5
        // would leave the text at -inf.
        display->mouseDoubleClick(MouseEventAt(*display, 5.0f, 5.0f));
        EXPECT_EQ(display->GetText(), c.text) << c.value << " display-dB " << c.displayDb;
    }
}

TEST_F(VuMeterPeakClipTest, FullScaleShowsAtOnceAndLowerLevelsWaitForTheRefresh)
{
    VuMeterPeakDisplay* display = TwoLevels();
    ASSERT_NE(display, nullptr) << Error();
    EXPECT_EQ(display->GetLevelIds(), (std::vector<std::int32_t>{kLeft, kRight}));
    EXPECT_EQ(display->GetResetModeId(), kMode);
    Set(kLeft, 0.998f);
    EXPECT_EQ(display->GetText(), "-inf") << "below 0.999 nothing shows by itself";
    // The limit itself counts as full scale for showing at once, but 0.999 is still -0.009 dB, so
    // the text is a number and CLIP waits for 1.0.
    Set(kLeft, 0.999f);
    EXPECT_EQ(display->GetText(), "-0.0 dB\n");
    Set(kRight, 1.0f);
    EXPECT_EQ(display->GetText(), "CLIP");
    // Index 1: no refresh; the clipped text stays until a double-click shows the greater level.
    Set(kRight, 0.25f);
    Set(kLeft, 0.5f);
    EXPECT_FALSE(display->isTimerRunning());
    EXPECT_EQ(display->GetText(), "CLIP");
    display->mouseDoubleClick(MouseEventAt(*display, 5.0f, 5.0f));
    // 0.5 on the left gives -6.0; the right level of 0.25 would give -12.0 and the sum of both
    // about -2.5.
    EXPECT_EQ(display->GetText(), "-6.0 dB\n");
    Set(kLeft, 0.0f);
    Set(kRight, 0.0f);
    display->mouseDoubleClick(MouseEventAt(*display, 5.0f, 5.0f));
    EXPECT_EQ(display->GetText(), "-inf");
}

TEST_F(VuMeterPeakClipTest, PeakResetModes)
{
    struct Case
    {
        std::vector<int> indices; // set in turn
        bool automatic;
        int time;
    };
    // Indices 2 and 3 set their time and turn the automatic reset on, index 0 sets the time to 0.
    // Index 1 only turns it off and keeps the time: 3 then 1 leaves 3000, 0 then 1 leaves 0, and 1
    // alone leaves the initial 1500.
    const Case cases[] = {
        {{2}, true, 1500}, {{3}, true, 3000}, {{0}, false, 0}, {{1}, false, 1500}, {{3, 1}, false, 3000},
        {{0, 1}, false, 0},
    };
    for (const Case& c : cases)
    {
        // The display is built under index 1, which leaves its time alone. Without this the case
        // {1} would start from index 0 of the case before and find 0 instead of 1500.
        Set(kMode, ModeValue(1));
        VuMeterPeakDisplay* display = TwoLevels();
        ASSERT_NE(display, nullptr) << Error();
        for (const int index : c.indices)
            Set(kMode, ModeValue(index));
        EXPECT_EQ(display->IsAutomaticReset(), c.automatic) << c.indices.back();
        EXPECT_EQ(display->GetResetTime(), c.time) << c.indices.back();
    }

    // Index 2: a level below full scale starts one refresh 1500 ms later; more levels do not restart it.
    Set(kMode, ModeValue(2));
    VuMeterPeakDisplay* display = TwoLevels();
    ASSERT_NE(display, nullptr) << Error();
    Set(kLeft, 1.0f);
    EXPECT_FALSE(display->isTimerRunning()) << "full scale stops a refresh";
    Set(kLeft, 0.5f);
    EXPECT_TRUE(display->isTimerRunning());
    EXPECT_EQ(display->getTimerInterval(), 1500);
    Set(kLeft, 0.25f);
    EXPECT_EQ(display->GetText(), "CLIP");
    // The refresh shows the level of this moment, 0.25 or -12.0 dB, and not the 0.5 that started
    // the timer. It runs once and stops.
    display->timerCallback();
    EXPECT_EQ(display->GetText(), "-12.0 dB\n");
    EXPECT_FALSE(display->isTimerRunning());
}

TEST_F(VuMeterPeakClipTest, ClipLightsAtFullScaleAndGoesOutAfterItsResetTime)
{
    struct Case
    {
        float value;
        bool lit;
    };
    // 0.999 already lights the clip, although the peak text still shows -0.0 dB there.
    for (const Case& c : {Case{0.999f, true}, Case{0.9989f, false}, Case{1.0f, true}})
    {
        Set(kLeft, 0.0f);
        VuMeterClip* clip = Clip(R"(param="Left")");
        ASSERT_NE(clip, nullptr) << Error();
        Set(kLeft, c.value);
        EXPECT_EQ(clip->IsLit(), c.lit) << c.value;
        EXPECT_EQ(clip->GetToggleState(), c.lit) << c.value;
    }

    // reset-time 1500 without a reset mode: the countdown starts at the first low level, once.
    VuMeterClip* clip = Clip(R"(param="Left" reset-time="1500")");
    ASSERT_NE(clip, nullptr) << Error();
    EXPECT_TRUE(clip->IsAutomaticReset());
    Set(kLeft, 1.0f);
    // No countdown runs during full scale, so the light cannot go out while the level still clips.
    EXPECT_FALSE(clip->isTimerRunning());
    Set(kLeft, 0.5f);
    ASSERT_TRUE(clip->isTimerRunning());
    EXPECT_EQ(clip->getTimerInterval(), 1500);
    Set(kLeft, 0.4f);
    EXPECT_TRUE(clip->IsLit()) << "a further low level changes nothing";
    clip->timerCallback();
    EXPECT_FALSE(clip->IsLit());
    EXPECT_FALSE(clip->GetToggleState());
    EXPECT_FALSE(clip->isTimerRunning());
}

TEST_F(VuMeterPeakClipTest, ClipResetModesAndTheClick)
{
    struct Case
    {
        int index;
        int time;
    };
    // The indices differ from the peak display's: index 0 is an automatic reset after 200 ms, and
    // index 1 sets the time to 0. Here the reset is automatic exactly when the time is above 0.
    for (const Case& c : {Case{0, 200}, Case{1, 0}, Case{2, 1500}, Case{3, 3000}})
    {
        Set(kMode, ModeValue(c.index));
        VuMeterClip* clip = ClipWithMode();
        ASSERT_NE(clip, nullptr) << Error();
        EXPECT_EQ(clip->GetResetTime(), c.time) << c.index;
        EXPECT_EQ(clip->IsAutomaticReset(), c.time > 0) << c.index;
    }

    // Index 1 keeps the light on however long the level stays low; a click puts it out and toggles nothing.
    Set(kMode, ModeValue(1));
    VuMeterClip* clip = ClipWithMode();
    ASSERT_NE(clip, nullptr) << Error();
    Set(kLeft, 1.0f);
    Set(kLeft, 0.1f);
    EXPECT_FALSE(clip->isTimerRunning());
    EXPECT_TRUE(clip->IsLit());
    // A whole click over the light, release included (a toggle button's release would turn it on again).
    clip->SetForcedHover(true);
    clip->mouseDown(MouseEventAt(*clip, 5.0f, 5.0f));
    clip->mouseUp(MouseEventAt(*clip, 5.0f, 5.0f));
    EXPECT_FALSE(clip->IsLit());
    EXPECT_FALSE(clip->GetToggleState());
    // The second click meets a dark light, the state in which a toggling button would switch on.
    clip->mouseDown(MouseEventAt(*clip, 5.0f, 5.0f));
    clip->mouseUp(MouseEventAt(*clip, 5.0f, 5.0f));
    EXPECT_FALSE(clip->GetToggleState()) << "a click never lights it";
}

TEST_F(VuMeterPeakClipTest, TheLightIsSqueezedByOneMargin)
{
    struct Case
    {
        std::string attributes;
        juce::Rectangle<int> lit; // where the image lands on 40 x 20
    };
    // The vertical margin cuts the width: 0.25 of 40 takes 10 pixels from the left and right. The
    // horizontal one cuts the height: 0.25 of 20 takes 5 from top and bottom. With both given, the
    // vertical one alone applies.
    const Case cases[] = {
        {R"(glow-margin-vertical="0.25")", {10, 0, 20, 20}},
        {R"(glow-margin-horizontal="0.25")", {0, 5, 40, 10}},
        {R"(glow-margin-vertical="0.25" glow-margin-horizontal="0.25")", {10, 0, 20, 20}},
        {"", {0, 0, 40, 20}},
    };
    for (const Case& c : cases)
    {
        VuMeterClip* clip = Clip(R"(param="Left" )" + c.attributes);
        ASSERT_NE(clip, nullptr) << Error();
        Set(kLeft, 1.0f);
        const juce::Image image = PaintImage(40, 20, [&](juce::Graphics& g) { clip->Draw(g); });
        // The first four points lie one pixel inside the edges of the squeezed areas, the last
        // four outside one of them, and none on an edge pixel.
        for (const juce::Point<int> p : {juce::Point<int>(11, 10), juce::Point<int>(28, 10), juce::Point<int>(20, 6),
                                         juce::Point<int>(20, 13), juce::Point<int>(8, 10), juce::Point<int>(32, 10),
                                         juce::Point<int>(20, 2), juce::Point<int>(20, 17)})
            EXPECT_EQ(image.getPixelAt(p.x, p.y) == juce::Colours::red, c.lit.contains(p))
                << c.attributes << " at " << p.x << "," << p.y;
        Set(kLeft, 0.0f);
    }
}

TEST_F(VuMeterPeakClipTest, BuildErrors)
{
    struct Case
    {
        std::string xml;
        std::string error;
    };
    // In the first case param="Left" names the reset mode, not a level, so without children the
    // display has none. The missing image is reported with the title of the widget, not the file
    // name.
    const Case cases[] = {
        {R"(<vumeterpeak title="P" x="0" y="0" w="60" h="20" param="Left"/>)", "vumeterpeak P lists no level parameter"},
        {R"(<vumeterpeak title="P" x="0" y="0" w="60" h="20" param="Mode" reset-time="1.5">)"
         R"(<multiple_params param="Left"/></vumeterpeak>)",
         "reset-time of P is no whole number: 1.5"},
        {R"(<vumeterpeak title="P" x="0" y="0" w="60" h="20" param="Mode" display-dB="yes">)"
         R"(<multiple_params param="Left"/></vumeterpeak>)",
         "Invalid argument for attribute display-dB"},
        {R"(<vumeterclip title="C" x="0" y="0" w="40" h="20" param="Left" img-on="none.png"/>)",
         "Can't find image for button C"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.xml)) << c.xml;
        // Only a part of the message is compared, so text around it may change freely.
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.xml << ": " << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
