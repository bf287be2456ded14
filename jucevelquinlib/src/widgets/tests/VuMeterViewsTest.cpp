// The soft and image level meters built from GUI XML, their 40 ms steps driven by the test: the ppm scale
// and thresholds, the release, the peak's hold and fall, the drawn segments, clipping, backlight and peak
// marker, the frames and peak cells of image strips, and every build error.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/VuMeterViews.h"

#include <cmath>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ImageVuMeter;
using JuceVelquinLib::IVuMeter;
using JuceVelquinLib::SoftVuMeter;

constexpr std::int32_t kLevel = 3;
const juce::Colour kBack(0xFF000000u);
const juce::Colour kLow(0xFF00C000u);
const juce::Colour kHigh(0xFFFFFF00u);
const juce::Colour kClip(0xFFFF00FFu);

// Full scale, and the level of -6 dB.
constexpr float kMinus6Db = 0.50118723f;

class VuMeterViewsTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kLevel, "Level", 0.0f);
    }

    template <typename Meter>
    Meter* One(const std::string& tag, const std::string& attributes, const std::string& children = std::string(),
               const std::string& geometry = R"(x="0" y="0" w="20" h="100")")
    {
        if (!Build("<" + tag + " title=\"M\" " + geometry + " param=\"Level\" " + attributes + ">" + children + "</" +
                   tag + ">"))
            return nullptr;
        return Find<Meter>("M");
    }

    // A green bar turning yellow at -6 dB, magenta over the whole bar from full scale.
    SoftVuMeter* Coloured(const std::string& attributes, const std::string& geometry = R"(x="0" y="0" w="20" h="100")")
    {
        return One<SoftVuMeter>("softvumeter",
                                R"(fg-color="FF00C000" bg-color="FF000000" separation-thickness="0" )" + attributes,
                                R"(<optionnalcolor threshold="-6" color="FFFFFF00"/>)"
                                R"(<optionnalclippingcolor threshold="0" color="FFFF00FF"/>)",
                                geometry);
    }

    void Set(float value) { mTable.SetValue(0, kLevel, value); }
    // A change and the step after it (a meter whose timer runs only moves on its steps).
    void Show(IVuMeter& meter, float value)
    {
        Set(value);
        meter.timerCallback();
    }

    static void Steps(IVuMeter& meter, int count)
    {
        for (int i = 0; i < count; ++i)
            meter.timerCallback();
    }

    static juce::Image Paint(juce::Component& meter, const std::function<void(juce::Graphics&)>& draw)
    {
        return PaintImage(meter.getWidth(), meter.getHeight(), draw);
    }
    static juce::Image Paint(SoftVuMeter& meter)
    {
        return Paint(meter, [&](juce::Graphics& g) { meter.Draw(g); });
    }
    static juce::Image Paint(ImageVuMeter& meter)
    {
        return Paint(meter, [&](juce::Graphics& g) { meter.Draw(g); });
    }

    // What PaintImage shows where nothing is drawn.
    static juce::Colour Canvas()
    {
        return PaintImage(1, 1, [](juce::Graphics&) {}).getPixelAt(0, 0);
    }

    void WriteFrame(const std::string& name, int width, int height, juce::Colour colour)
    {
        WriteImage(name, width, height, [colour](juce::Graphics& g) { g.fillAll(colour); });
    }
};

TEST_F(VuMeterViewsTest, PpmScaleAndThresholdPositions)
{
    SoftVuMeter* meter = Coloured(R"(release-time="0")");
    ASSERT_NE(meter, nullptr) << Error();
    struct Case
    {
        float level;
        float position;
    };
    const Case cases[] = {
        {0.1f, 0.5f},       {1.0f, 1.0f},         {2.0f, 1.150515f},   {kMinus6Db, 0.85f}, {0.0003f, 0.0f},
        {0.0f, 0.0f},       {-1.0f, 0.0f},        {0.001f, 0.05f},     {0.01f, 0.15f},     {0.031622775f, 0.3f},
        {0.0031622776f, 0.075f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(meter->MapLevelToPosition(c.level), c.position, 1e-4f) << c.level;
    EXPECT_EQ(meter->MapLevelToPosition(std::nanf("")), 0.0f);
    // Between -60 and -50 dB the scale climbs slowest: 0.025 over those 10 dB.
    EXPECT_NEAR(meter->MapLevelToPosition(0.0031622776f) - meter->MapLevelToPosition(0.001f), 0.025f, 1e-4f);

    ASSERT_EQ(meter->GetThresholds().size(), 1u);
    EXPECT_NEAR(meter->GetThresholds()[0].position, 0.85f, 1e-4f);
    EXPECT_EQ(meter->GetThresholds()[0].colour, kHigh);
    EXPECT_NEAR(meter->GetClippingPosition(), 1.0f, 1e-5f);
}

TEST_F(VuMeterViewsTest, TheParamMappingGivesTheValueOverTheRange)
{
    mExtras.mappings[kLevel] = MappingTools::Mapping(0.0f, 2.0f);
    SoftVuMeter* meter = One<SoftVuMeter>("softvumeter", R"(vu-mapping="param")");
    ASSERT_NE(meter, nullptr) << Error();
    EXPECT_NEAR(meter->MapLevelToPosition(0.25f), 0.25f, 1e-5f);
    EXPECT_NEAR(meter->MapLevelToPosition(1.0f), 1.0f, 1e-5f);
}

TEST_F(VuMeterViewsTest, DefaultReleaseFallsOverTheFullScaleInTenSteps)
{
    SoftVuMeter* meter = One<SoftVuMeter>("softvumeter", "");
    ASSERT_NE(meter, nullptr) << Error();
    EXPECT_EQ(meter->GetReleaseSteps(), 10);
    EXPECT_FALSE(meter->IsPeakEnabled()) << "no cursor size, no peak";
    EXPECT_TRUE(meter->isTimerRunning());
    Set(1.0f);
    Steps(*meter, 1);
    EXPECT_FLOAT_EQ(meter->GetDisplayedPosition(), 1.0f) << "rises at once";
    Set(0.0f);
    for (int step = 1; step <= 10; ++step)
    {
        Steps(*meter, 1);
        EXPECT_NEAR(meter->GetDisplayedPosition(), 1.0f - 0.1f * static_cast<float>(step), 1e-5f) << step;
    }
    Steps(*meter, 1);
    EXPECT_EQ(meter->GetDisplayedPosition(), 0.0f);

    // A fall stops at the target, never below it.
    Set(1.0f);
    Steps(*meter, 1);
    Set(0.1f); // position 0.5
    Steps(*meter, 4);
    EXPECT_NEAR(meter->GetDisplayedPosition(), 0.6f, 1e-5f);
    Steps(*meter, 2);
    EXPECT_FLOAT_EQ(meter->GetDisplayedPosition(), 0.5f);
}

TEST_F(VuMeterViewsTest, WithoutReleaseOrPeakTheBarFollowsEveryChangeAndNoTimerRuns)
{
    SoftVuMeter* meter = One<SoftVuMeter>("softvumeter", R"(release-time="39")");
    ASSERT_NE(meter, nullptr) << Error();
    EXPECT_EQ(meter->GetReleaseSteps(), 0);
    EXPECT_FALSE(meter->isTimerRunning());
    Set(1.0f);
    EXPECT_FLOAT_EQ(meter->GetDisplayedPosition(), 1.0f);
    Set(0.1f);
    EXPECT_FLOAT_EQ(meter->GetDisplayedPosition(), 0.5f) << "drops at once";
}

TEST_F(VuMeterViewsTest, ThePeakHoldsThenFallsAtTheReleaseSpeedDownToTheTarget)
{
    // 200 ms: 5 steps of hold; 400 ms: 10 steps over the full scale.
    SoftVuMeter* meter = One<SoftVuMeter>("softvumeter", R"(peak-hold-time="200" peak-cursor-size="4")");
    ASSERT_NE(meter, nullptr) << Error();
    ASSERT_TRUE(meter->IsPeakEnabled());
    Set(1.0f);
    Steps(*meter, 1);
    Set(0.1f); // position 0.5
    const float expected[] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.5f};
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        Steps(*meter, 1);
        EXPECT_NEAR(meter->GetPeakPosition(), expected[i], 1e-5f) << "step " << i + 1;
    }
    // A rise takes the peak along at once and holds again.
    Set(1.0f);
    Steps(*meter, 1);
    EXPECT_FLOAT_EQ(meter->GetPeakPosition(), 1.0f);
    Set(0.0f);
    Steps(*meter, 5);
    EXPECT_FLOAT_EQ(meter->GetPeakPosition(), 1.0f);

    // A hold time alone (no cursor) keeps the soft meter's peak off.
    SoftVuMeter* plain = One<SoftVuMeter>("softvumeter", R"(peak-hold-time="200")");
    ASSERT_NE(plain, nullptr) << Error();
    EXPECT_FALSE(plain->IsPeakEnabled());
}

TEST_F(VuMeterViewsTest, SegmentsTakeTheirThresholdColoursAndClippingTakesTheWholeBar)
{
    SoftVuMeter* meter = Coloured(R"(release-time="0" peak-hold-time="400" peak-cursor-size="4")");
    ASSERT_NE(meter, nullptr) << Error();
    // Level at position 0.5: green up to y = 50, the background above.
    Show(*meter, 0.1f);
    juce::Image image = Paint(*meter);
    EXPECT_EQ(image.getPixelAt(10, 99), kLow);
    EXPECT_EQ(image.getPixelAt(10, 52), kLow);
    EXPECT_EQ(image.getPixelAt(10, 40), kBack);

    // Position 0.95: green below the -6 dB threshold (y = 15), yellow above it.
    Show(*meter, std::pow(10.0f, -0.1f));
    image = Paint(*meter);
    EXPECT_EQ(image.getPixelAt(10, 90), kLow);
    EXPECT_EQ(image.getPixelAt(10, 10), kHigh);
    EXPECT_EQ(image.getPixelAt(10, 2), kBack);

    // Full scale: every segment clips.
    Show(*meter, 1.0f);
    image = Paint(*meter);
    EXPECT_EQ(image.getPixelAt(10, 90), kClip);
    EXPECT_EQ(image.getPixelAt(10, 5), kClip);

    // The level drops, the peak stays at full scale: still clipping, and the marker takes the colour of the
    // last threshold below the peak.
    Show(*meter, 0.1f);
    image = Paint(*meter);
    EXPECT_EQ(image.getPixelAt(10, 90), kClip);
    EXPECT_EQ(image.getPixelAt(10, 40), kBack);
    EXPECT_EQ(image.getPixelAt(10, 0), kHigh) << "marker at the top, 4 pixels centred on y = 0";
    EXPECT_EQ(image.getPixelAt(10, 3), kBack);
}

TEST_F(VuMeterViewsTest, AMarkerOnlyShowsAboveTheBar)
{
    SoftVuMeter* meter = Coloured(R"(release-time="0" peak-cursor-size="4")");
    ASSERT_NE(meter, nullptr) << Error();
    Show(*meter, 0.1f);
    // The peak equals the level: no marker, the bar ends at y = 50.
    const juce::Image image = Paint(*meter);
    EXPECT_EQ(image.getPixelAt(10, 48), kBack);
    EXPECT_FLOAT_EQ(meter->GetPeakPosition(), meter->GetDisplayedPosition());
}

TEST_F(VuMeterViewsTest, OrientationInversionGapsGlowAndBacklight)
{
    // Horizontal grows from the left, inverted from the right.
    SoftVuMeter* horizontal = Coloured(R"(release-time="0" horizontal="1")", R"(x="0" y="0" w="100" h="20")");
    ASSERT_NE(horizontal, nullptr) << Error();
    Set(0.1f);
    juce::Image image = Paint(*horizontal);
    EXPECT_EQ(image.getPixelAt(10, 10), kLow);
    EXPECT_EQ(image.getPixelAt(60, 10), kBack);
    SoftVuMeter* inverted = Coloured(R"(release-time="0" horizontal="1" invert="1")", R"(x="0" y="0" w="100" h="20")");
    ASSERT_NE(inverted, nullptr) << Error();
    Set(0.1f);
    image = Paint(*inverted);
    EXPECT_EQ(image.getPixelAt(90, 10), kLow);
    EXPECT_EQ(image.getPixelAt(40, 10), kBack);

    // A 4-pixel gap between segments; the vertical bar itself starts flush with the bottom.
    SoftVuMeter* gapped = One<SoftVuMeter>(
        "softvumeter", R"(fg-color="FF00C000" bg-color="FF000000" separation-thickness="4" release-time="0")",
        R"(<optionnalcolor threshold="-6" color="FFFFFF00"/>)");
    ASSERT_NE(gapped, nullptr) << Error();
    Set(1.0f);
    image = Paint(*gapped);
    EXPECT_EQ(image.getPixelAt(10, 99), kLow);
    EXPECT_EQ(image.getPixelAt(10, 15), kBack) << "the gap at the threshold (y = 15)";
    EXPECT_EQ(image.getPixelAt(10, 10), kHigh);
    EXPECT_EQ(image.getPixelAt(10, 0), kBack) << "half a gap at the full end";

    // Glow 0.25 keeps the middle half of the width for the track, a faint glow beside it.
    SoftVuMeter* glowing = One<SoftVuMeter>("softvumeter",
        R"(fg-color="FF00C000" separation-thickness="0" release-time="0" glow="0.25" backlight="3")");
    ASSERT_NE(glowing, nullptr) << Error();
    Set(1.0f);
    image = Paint(*glowing);
    const juce::Colour canvas = Canvas();
    const juce::Colour edge = image.getPixelAt(5, 50);
    const juce::Colour centre = image.getPixelAt(10, 50);
    const juce::Colour side = image.getPixelAt(1, 50);
    EXPECT_LT(edge.getRed(), 40) << "the track starts at x = 5";
    EXPECT_LT(image.getPixelAt(14, 50).getRed(), 40) << "and ends at x = 14";
    EXPECT_LT(std::abs(side.getRed() - canvas.getRed()), 40) << "only the glow outside the track";
    EXPECT_NE(side, canvas);
    EXPECT_LT(side.getRed(), image.getPixelAt(0, 50).getRed()) << "the glow fades outwards";
    // The backlight lightens the middle of the track towards 255 - 255 / 4 in red and blue.
    EXPECT_GT(centre.getRed(), 120);
}

TEST_F(VuMeterViewsTest, ACroppedImageShowsThePartUnderTheLevel)
{
    WriteFrame("bar.png", 20, 100, juce::Colours::red);
    ImageVuMeter* meter = One<ImageVuMeter>("imagevumeter", R"(fg-image="bar.png" release-time="0")");
    ASSERT_NE(meter, nullptr) << Error();
    Show(*meter, 0.1f);
    const juce::Image image = Paint(*meter);
    EXPECT_EQ(image.getPixelAt(10, 60), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(10, 40), Canvas());
    EXPECT_TRUE(meter->IsPeakEnabled()) << "an image meter needs no cursor size";
}

TEST_F(VuMeterViewsTest, AStripShowsTheLevelsFrameAndThePeakOnItsOwnCell)
{
    // Five frames: frame k lights the first k - 1 of four cells.
    for (int k = 1; k <= 5; ++k)
        WriteFrame("seg" + std::to_string(k) + ".png", 20, 100, juce::Colour::greyLevel(0.1f * k).withAlpha(1.0f));
    WriteFrame("dot.png", 4, 4, juce::Colours::white);
    mExtras.mappings[kLevel] = MappingTools::Mapping(0.0f, 1.0f);
    struct Case
    {
        float value;
        int levelFrame;
    };
    const Case cases[] = {{0.0f, 1}, {0.19f, 1}, {0.2f, 2}, {0.5f, 3}, {0.79f, 4}, {1.0f, 5}};
    ImageVuMeter* meter = One<ImageVuMeter>("imagevumeter", R"(vu-mapping="param" fg-image="seg.png" image-nb="5")");
    ASSERT_NE(meter, nullptr) << Error();
    for (const Case& c : cases)
    {
        Set(c.value);
        Steps(*meter, 20);
        EXPECT_EQ(meter->GetLevelFrame(), c.levelFrame) << c.value;
    }

    // Horizontal, 100 wide: four cells of 25; a peak at 0.6 (frame 4, cell 3) lights x 50..75.
    ImageVuMeter* wide = One<ImageVuMeter>(
        "imagevumeter", R"(vu-mapping="param" fg-image="seg.png" image-nb="5" peak-image="dot.png" horizontal="1" release-time="0")",
        "", R"(x="0" y="0" w="100" h="20")");
    ASSERT_NE(wide, nullptr) << Error();
    EXPECT_TRUE(wide->GetPeakSegments().empty());
    Set(0.6f);
    Steps(*wide, 1);
    Set(0.0f);
    Steps(*wide, 1);
    EXPECT_EQ(wide->GetPeakFrame(), 2);
    const juce::Image image = Paint(*wide);
    EXPECT_EQ(image.getPixelAt(60, 10), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(45, 10), juce::Colour::greyLevel(0.1f).withAlpha(1.0f)) << "the cell below";
    EXPECT_EQ(image.getPixelAt(80, 10), juce::Colour::greyLevel(0.1f).withAlpha(1.0f)) << "the cell above";

    // The vertical strip's cell of the same peak: y 25..50.
    ImageVuMeter* tall = One<ImageVuMeter>("imagevumeter",
                                           R"(vu-mapping="param" fg-image="seg.png" image-nb="5" peak-image="dot.png" release-time="0")");
    ASSERT_NE(tall, nullptr) << Error();
    Set(0.6f);
    Steps(*tall, 1);
    Set(0.0f);
    Steps(*tall, 1);
    const juce::Image column = Paint(*tall);
    EXPECT_EQ(column.getPixelAt(10, 40), juce::Colours::white);
    EXPECT_NE(column.getPixelAt(10, 60), juce::Colours::white);
}

TEST_F(VuMeterViewsTest, AStripWithoutPeakImageTakesItsLastFrameAsPeakSegments)
{
    for (int k = 1; k <= 10; ++k)
        WriteFrame("led" + std::to_string(k) + ".png", 20, 10, juce::Colours::orange);
    ImageVuMeter* meter = One<ImageVuMeter>("imagevumeter", R"(fg-image="led.png" image-nb="10")");
    ASSERT_NE(meter, nullptr) << Error();
    // "led10.png" is a single image: no segments, and a marker cut from it.
    EXPECT_TRUE(meter->GetPeakSegments().empty());
    EXPECT_TRUE(meter->GetImage("peak-image").isValid());
}

TEST_F(VuMeterViewsTest, BuildErrors)
{
    WriteFrame("ok.png", 20, 100, juce::Colours::red);
    struct Case
    {
        std::string tag;
        std::string attributes;
        std::string children;
        std::string error;
    };
    const Case cases[] = {
        {"softvumeter", R"(vu-mapping="PPM")", "",
         "vu-mappingargument for component Mis not a valid vu-meter mapping."},
        {"imagevumeter", R"(vu-mapping="db")", "", "vu-mappingargument for component Mis not a valid vu-meter mapping."},
        {"softvumeter", "", R"(<optionnalcolor threshold="-6"/>)", "Attribute (color) required not defined"},
        {"softvumeter", "", R"(<optionnalclippingcolor/>)", "Attribute (color) required not defined"},
        {"softvumeter", R"(horizontal="yes")", "", "Invalid argument for attribute horizontal"},
        {"imagevumeter", R"(fg-image="none.png" image-nb="3")", "", "Can't find image strip none.png for vumeter M"},
        {"imagevumeter", R"(fg-image="none.png")", "", "Can't find image none.png for vumeter M"},
        {"imagevumeter", R"(fg-image="ok.png" peak-image="gone.png")", "", "Can't find image gone.png for vumeter M"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(One<IVuMeter>(c.tag, c.attributes, c.children), nullptr) << c.attributes << c.children;
        EXPECT_NE(Error().find(c.error), std::string::npos) << c.attributes << c.children << ": " << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
