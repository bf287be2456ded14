// The level meter built from GUI XML, its 40 ms ticks driven by the test: the level scale, the fall to
// zero, the peak's hold and fall, the frames of an image series and of a peak series, the drawing of a
// plain bar with its cursor, and every build error.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/VuMeter.h"

#include <cmath>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::VuMeter;

constexpr std::int32_t kLevel = 3;
constexpr float kDrawnZero = 1e-5f;

class VuMeterTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kLevel, "Level", 0.0f);
    }

    VuMeter* One(const std::string& attributes, const std::string& geometry = R"(x="0" y="0" w="20" h="100")",
                 const std::string& sections = std::string())
    {
        if (!Build("<vumeter title=\"M\" " + geometry + " param=\"Level\" " + attributes + "/>", sections))
            return nullptr;
        return Find<VuMeter>("M");
    }

    void Set(float value) { mTable.SetValue(0, kLevel, value); }

    static void Ticks(VuMeter& meter, int count)
    {
        for (int i = 0; i < count; ++i)
            meter.timerCallback();
    }

    // One frame of a series: a solid colour of that size.
    void WriteFrame(const std::string& name, int width, int height, juce::Colour colour)
    {
        WriteImage(name, width, height, [colour](juce::Graphics& g) { g.fillAll(colour); });
    }

    static juce::Image Paint(VuMeter& meter)
    {
        return PaintImage(meter.getWidth(), meter.getHeight(), [&](juce::Graphics& g) { meter.Draw(g); });
    }
};

TEST(VuMeterScale, IsPiecewiseLinearInDecibelsAndJoins)
{
    struct Case
    {
        float value;
        float level;
    };
    const Case cases[] = {
        {1.0f, 1.0f},         {0.1f, 0.5f},        {0.031622775f, 0.3f},   {0.01f, 0.15f},
        {0.0031622776f, 0.075f}, {0.001f, 0.05f},  {0.00031622776f, 0.0f}, {0.0f, 0.0f},
        {-1.0f, 0.0f},        {0.5f, 0.849485f},   {2.0f, 1.150515f},      {0.0005f, 0.019897f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VuMeter::LevelScale(c.value), c.level, 1e-4f) << c.value;
    // No step anywhere from -80 dB to +6 dB: the pieces meet and never fall.
    float previous = 0.0f;
    for (float db = -80.0f; db <= 6.0f; db += 0.01f)
    {
        const float level = VuMeter::LevelScale(std::pow(10.0f, db / 20.0f));
        EXPECT_GE(level, previous - 1e-6f) << db << " dB";
        EXPECT_LT(level - previous, 0.01f) << db << " dB";
        previous = level;
    }
    EXPECT_TRUE(std::isfinite(VuMeter::LevelScale(std::nanf(""))));
}

TEST_F(VuMeterTest, WithoutTheMappingTheLevelScaleApplies)
{
    VuMeter* meter = One(R"(go-back-to-zero="0")");
    ASSERT_NE(meter, nullptr) << Error();
    Set(0.1f);
    EXPECT_NEAR(meter->GetLevel(), 0.5f, 1e-5f);
}

TEST_F(VuMeterTest, TheParameterMappingGivesTheLevelOverItsRange)
{
    mExtras.mappings[kLevel] = MappingTools::Mapping(-10.0f, 10.0f);
    VuMeter* meter = One(R"(go-back-to-zero="0" use-param-mapping="1")");
    ASSERT_NE(meter, nullptr) << Error();
    // 0.75 of -10..10 is 5, over a range of 20.
    Set(0.75f);
    EXPECT_NEAR(meter->GetLevel(), 0.25f, 1e-5f);
    // A mapping without range shows nothing rather than a division by zero.
    mExtras.mappings[kLevel] = MappingTools::Mapping(1.0f, 1.0f);
    Set(0.5f);
    EXPECT_EQ(meter->GetLevel(), 0.0f);
}

TEST_F(VuMeterTest, EachMaximumFallsToZeroInTimeToZeroTicks)
{
    struct Case
    {
        const char* attributes;
        float afterMaximum; // the model update that brings 1.0 already takes one step down
        int ticksToZero;    // timer ticks after the value went back to 0
    };
    const Case cases[] = {
        {"", 0.9f, 8},                           // 400 ms by default: 10 steps
        {R"(time-to-zero="200")", 0.8f, 3},      // 5 steps
        {R"(time-to-zero="1000")", 0.96f, 23},   // 25 steps
        {R"(time-to-zero="70")", 0.0f, 0},       // 1 step: the maximum is taken away at once
        {R"(time-to-zero="30")", 0.0f, 0},       // 0 steps: the bar stays at 0
        {R"(time-to-zero="10*40")", 0.9f, 8},    // an expression
    };
    for (const Case& c : cases)
    {
        VuMeter* meter = One(std::string(R"(use-param-mapping="1" )") + c.attributes);
        ASSERT_NE(meter, nullptr) << Error();
        Set(1.0f);
        EXPECT_NEAR(meter->GetLevel(), c.afterMaximum, 1e-5f) << c.attributes;
        // Held at the maximum, the bar stays there.
        Ticks(*meter, 3);
        EXPECT_NEAR(meter->GetLevel(), c.afterMaximum, 1e-5f) << c.attributes;
        Set(0.0f);
        int ticks = 0;
        while (meter->GetLevel() > kDrawnZero && ticks < 100)
        {
            const float before = meter->GetLevel();
            meter->timerCallback();
            ++ticks;
            EXPECT_LT(meter->GetLevel(), before) << c.attributes;
        }
        EXPECT_EQ(ticks, c.ticksToZero) << c.attributes;
        Ticks(*meter, 5);
        EXPECT_EQ(meter->GetLevel(), 0.0f) << c.attributes;
    }
}

TEST_F(VuMeterTest, WithoutGoBackToZeroTheBarFollowsTheValueAndNoTimerRuns)
{
    VuMeter* meter = One(R"(use-param-mapping="1" go-back-to-zero="0")");
    ASSERT_NE(meter, nullptr) << Error();
    EXPECT_FALSE(meter->isTimerRunning());
    const float values[] = {0.7f, 0.2f, 0.2f, 1.0f, 0.0f};
    for (const float value : values)
    {
        Set(value);
        EXPECT_FLOAT_EQ(meter->GetLevel(), value);
        Ticks(*meter, 2);
        EXPECT_FLOAT_EQ(meter->GetLevel(), value);
    }
    VuMeter* falling = One(R"(use-param-mapping="1")");
    ASSERT_NE(falling, nullptr) << Error();
    EXPECT_TRUE(falling->isTimerRunning());
    EXPECT_EQ(falling->getTimerInterval(), 40);
}

TEST_F(VuMeterTest, ThePeakHoldsThenFallsThenBothReachZero)
{
    struct Case
    {
        const char* hold;
        int heldTicks; // ticks after the drop with the peak still at 1
    };
    const Case cases[] = {{"400", 7}, {"800", 17}, {"200", 2}};
    for (const Case& c : cases)
    {
        VuMeter* meter = One(std::string(R"(use-param-mapping="1" show-peak="1" time-show-peak=")") + c.hold + "\"");
        ASSERT_NE(meter, nullptr) << Error();
        Set(1.0f);
        EXPECT_EQ(meter->GetLevel(), 1.0f);
        EXPECT_EQ(meter->GetPeakLevel(), 1.0f);
        Set(0.0f);
        // The level eases down by a fifth of the way at each step.
        EXPECT_NEAR(meter->GetLevel(), 0.8f, 1e-5f) << c.hold;
        Ticks(*meter, c.heldTicks);
        EXPECT_EQ(meter->GetPeakLevel(), 1.0f) << c.hold;
        EXPECT_NEAR(meter->GetLevel(), std::pow(0.8f, static_cast<float>(c.heldTicks + 1)), 1e-4f) << c.hold;
        meter->timerCallback();
        EXPECT_LT(meter->GetPeakLevel(), 1.0f) << c.hold;
        // It closes on the level over time-to-zero (10 more ticks), then follows it.
        Ticks(*meter, 9);
        EXPECT_GT(meter->GetPeakLevel() - meter->GetLevel(), 1e-3f) << c.hold;
        meter->timerCallback();
        EXPECT_NEAR(meter->GetPeakLevel(), meter->GetLevel(), 1e-6f) << c.hold;
        int ticks = 0;
        float peak = meter->GetPeakLevel();
        while ((meter->GetPeakLevel() > kDrawnZero || meter->GetLevel() > kDrawnZero) && ticks < 400)
        {
            meter->timerCallback();
            ++ticks;
            EXPECT_LE(meter->GetPeakLevel(), peak) << c.hold;
            EXPECT_GE(meter->GetPeakLevel(), meter->GetLevel() - 1e-6f) << c.hold;
            peak = meter->GetPeakLevel();
        }
        EXPECT_LT(ticks, 400) << c.hold;
        EXPECT_TRUE(std::isfinite(meter->GetLevel()) && std::isfinite(meter->GetPeakLevel())) << c.hold;
    }
}

TEST_F(VuMeterTest, AFrameSeriesShowsTheLevelsFrameAndRepaintsOnlyWhenItChanges)
{
    const juce::Colour colours[] = {juce::Colours::red, juce::Colours::orange, juce::Colours::yellow,
                                    juce::Colours::green, juce::Colours::blue};
    for (int i = 0; i < 5; ++i)
        WriteFrame("seg" + std::to_string(i + 1) + ".png", 20, 100, colours[i]);
    mExtras.mappings[kLevel] = MappingTools::Mapping(0.0f, 2.0f);
    VuMeter* meter = One(R"(fg-image="seg.png" image-nb="5" use-param-mapping="1" go-back-to-zero="0")");
    ASSERT_NE(meter, nullptr) << Error();
    EXPECT_EQ(meter->GetImageCount(), 5);
    struct Case
    {
        float value; // the level is the value with the mapping 0..2 over its range
        int frame;
    };
    const Case cases[] = {{0.0f, 1}, {0.19f, 1}, {0.2f, 2}, {0.5f, 3}, {0.99f, 5}, {1.0f, 5}, {0.75f, 4}};
    for (const Case& c : cases)
    {
        // The frame follows at the next step.
        Set(c.value);
        meter->timerCallback();
        EXPECT_EQ(meter->GetCurrentFrame(), c.frame) << c.value;
        // The whole area shows that frame.
        EXPECT_EQ(Paint(*meter).getPixelAt(10, 5), colours[c.frame - 1]) << c.value;
    }
    const int repaints = meter->GetRepaintRequests();
    for (const float value : {0.76f, 0.79f, 0.77f})
    {
        Set(value);
        meter->timerCallback();
    }
    EXPECT_EQ(meter->GetRepaintRequests(), repaints) << "same frame, nothing to repaint";
    Set(0.81f);
    meter->timerCallback();
    EXPECT_EQ(meter->GetRepaintRequests(), repaints + 1);
}

TEST_F(VuMeterTest, APeakSeriesIsLaidFromTheHighestFrameWithItsOverlap)
{
    for (int i = 1; i <= 4; ++i)
        WriteFrame("pk" + std::to_string(i) + ".png", 10 + i, 10, juce::Colours::white);
    for (int i = 1; i <= 5; ++i)
        WriteFrame("bar" + std::to_string(i) + ".png", 40, 10, juce::Colours::grey);
    struct Case
    {
        const char* attributes;
        std::vector<float> starts; // of entries 0..3 (frames 1..4)
        std::vector<float> sizes;
    };
    const Case cases[] = {
        // Vertical: every frame 10 high, overlapping by 2: 10 + 8 + 8 + 8 = 34.
        {"", {24.0f / 34, 16.0f / 34, 8.0f / 34, 0.0f}, {10.0f / 34, 10.0f / 34, 10.0f / 34, 10.0f / 34}},
        // Horizontal: the widths 11..14, the highest frame at the left end: 12 + 11 + 10 + 11 = 44.
        {R"(horizontal="1")", {33.0f / 44, 23.0f / 44, 12.0f / 44, 0.0f},
         {11.0f / 44, 12.0f / 44, 13.0f / 44, 14.0f / 44}},
    };
    for (const Case& c : cases)
    {
        VuMeter* meter =
            One(std::string(R"(fg-image="bar.png" image-nb="5" peak-image="pk.png" peak-image-overlap="2" )") +
                    c.attributes,
                R"(x="0" y="0" w="40" h="10")");
        ASSERT_NE(meter, nullptr) << Error();
        const auto& frames = meter->GetPeakFrames();
        ASSERT_EQ(frames.size(), 4u) << c.attributes;
        for (std::size_t j = 0; j < frames.size(); ++j)
        {
            EXPECT_NEAR(frames[j].start, c.starts[j], 1e-5f) << c.attributes << " entry " << j;
            EXPECT_NEAR(frames[j].size, c.sizes[j], 1e-5f) << c.attributes << " entry " << j;
            EXPECT_TRUE(frames[j].image.isValid());
        }
    }
}

TEST_F(VuMeterTest, APlainBarIsABgColourRectangleWithItsCursorAndNothingElse)
{
    struct Case
    {
        const char* attributes;
        juce::Rectangle<int> bar;    // filled
        juce::Rectangle<int> cursor; // filled, empty when none
    };
    // After a maximum of 1 and a drop to 0.5: level 0.9 (eased), peak 1 held, cursor 3 % of the length.
    const Case cases[] = {
        {R"(show-peak="1" peak-cursor-size="3")", {0, 10, 20, 90}, {0, 0, 20, 3}},
        {R"(show-peak="1" peak-cursor-size="3" invert="1")", {0, 0, 20, 90}, {0, 0, 20, 3}},
    };
    for (const Case& c : cases)
    {
        VuMeter* meter = One(std::string(R"(bg-color="FFFF0000" use-param-mapping="1" )") + c.attributes);
        ASSERT_NE(meter, nullptr) << Error();
        Set(1.0f);
        Set(0.5f);
        ASSERT_NEAR(meter->GetLevel(), 0.9f, 1e-5f);
        const juce::Image image = Paint(*meter);
        for (int y = 0; y < 100; ++y)
        {
            const bool filled = c.bar.contains(10, y) || c.cursor.contains(10, y);
            EXPECT_EQ(image.getPixelAt(10, y), filled ? juce::Colours::red : juce::Colour(0xFFD8D8D8u))
                << c.attributes << " y " << y;
        }
    }
    // Horizontal: the bar from the left, the cursor ending at the peak.
    VuMeter* wide = One(R"(bg-color="FFFF0000" use-param-mapping="1" show-peak="1" horizontal="1" peak-cursor-size="10")",
                        R"(x="0" y="0" w="100" h="20")");
    ASSERT_NE(wide, nullptr) << Error();
    EXPECT_FLOAT_EQ(wide->GetPeakCursorFraction(), 0.1f);
    Set(1.0f);
    Set(0.0f);
    ASSERT_NEAR(wide->GetLevel(), 0.8f, 1e-5f);
    const juce::Image image = Paint(*wide);
    EXPECT_EQ(image.getPixelAt(79, 10), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(85, 10), juce::Colour(0xFFD8D8D8u));
    EXPECT_EQ(image.getPixelAt(90, 10), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(99, 10), juce::Colours::red);
}

TEST_F(VuMeterTest, TheCursorSettingsAreReadWheneverShowPeakIsGiven)
{
    struct Case
    {
        const char* attributes;
        float fraction;
    };
    const Case cases[] = {
        {R"(peak-cursor-size="10")", 0.03f},                  // no "show-peak": the default 3 px
        {R"(show-peak="0" peak-cursor-size="10")", 0.1f},     // "0" still reads it
        {R"(show-peak="1" peak-cursor-size="5*2")", 0.1f},
        {R"(show-peak="1" horizontal="1")", 0.15f},           // 3 px of a 20 px wide bar
    };
    for (const Case& c : cases)
    {
        VuMeter* meter = One(c.attributes);
        ASSERT_NE(meter, nullptr) << Error();
        EXPECT_FLOAT_EQ(meter->GetPeakCursorFraction(), c.fraction) << c.attributes;
    }
}

TEST_F(VuMeterTest, BuildErrorsNameTheImageOrTheAttribute)
{
    WriteFrame("ok.png", 20, 100, juce::Colours::red);
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    const Case cases[] = {
        {R"(fg-image="none.png")", "Can't find image none.png for vumeter M"},
        {R"(fg-image="none.png" image-nb="3")", "Can't find image strip none.png for vumeter M"},
        {R"(fg-image="ok.png" peak-image="nopeak.png")", "Can't find image nopeak.png for vumeter M"},
        {R"(horizontal="yes")",
         "Invalid argument for attribute horizontal in node vumeter: required 0 or 1 instead of : yes"},
        {R"(show-peak="true")",
         "Invalid argument for attribute show-peak in node vumeter: required 0 or 1 instead of : true"},
        {R"(use-param-mapping="2")",
         "Invalid argument for attribute use-param-mapping in node vumeter: required 0 or 1 instead of : 2"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(One(c.attributes), nullptr) << c.attributes;
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << ": " << Error();
    }
    EXPECT_EQ(One(R"(time-to-zero="4+")"), nullptr);
    // The default peak of a single image is that image.
    VuMeter* meter = One(R"(fg-image="ok.png")");
    ASSERT_NE(meter, nullptr) << Error();
    EXPECT_TRUE(meter->HasImage("peak-image"));
}

} // namespace
} // namespace Velquin::Testing
