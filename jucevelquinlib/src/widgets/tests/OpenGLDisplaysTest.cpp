// The widgets drawn through the editor's OpenGL view, as tables: the OpenGL knob's value angles, rings,
// bipolar arcs, learn tint and outline and its attributes; the circular bands viewer's band angles, radii,
// level and easing, its closed curve, the band a missing parameter reads and every refusal. Their pictures
// are in the displays gallery.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/Midi/GUI/MidiAssignable.h"
#include "jucevelquinlib/src/widgets/CircularBandsViewer.h"
#include "jucevelquinlib/src/widgets/OpenGLSlider.h"

#include <cmath>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::CircularBandsViewer;
using JuceVelquinLib::MidiAssignable;
using JuceVelquinLib::OpenGLSlider;

// Full-precision pi that the expected angles below are written in; the knob's sweep and the bands'
// angles are both in radians.
constexpr float kPi = juce::MathConstants<float>::pi;

class OpenGLKnobTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The knob's XML names its parameter "Drive", while the tests write it through the table
        // under the id 1 given here, so both must stay in step with Make and mTable.SetValue.
        AddParam(1, "Drive", 0.0f);
    }
    // Splices the attributes into a fixed knob node and finds the widget by its title. A refused
    // node gives nullptr, and the reason is then read from Error().
    OpenGLSlider* Make(const std::string& attributes)
    {
        if (!Build(R"(<opengl_knob title="K" x="0" y="0" w="64" h="64" param="Drive" )" + attributes + "/>"))
            return nullptr;
        return Find<OpenGLSlider>("K");
    }
};

TEST_F(OpenGLKnobTest, ValueAnglesAndTheRingsOfAFrame)
{
    // The angle runs linearly over 5/3 pi, which is 300 degrees, starting at 2/3 pi. For 0.5 that
    // gives 2/3 pi + 5/6 pi = 1.5 pi, the middle from which the bipolar arcs grow.
    EXPECT_NEAR(OpenGLSlider::ValueAngle(0.0f), 2.0f * kPi / 3.0f, 1e-5f);
    EXPECT_NEAR(OpenGLSlider::ValueAngle(0.5f), 1.5f * kPi, 1e-5f);
    EXPECT_NEAR(OpenGLSlider::ValueAngle(1.0f), 7.0f * kPi / 3.0f, 1e-5f);

    const juce::Colour b(OpenGLSlider::kBodyColour), s(OpenGLSlider::kHighlightColour), d(0xFF3070FFu);
    struct Case
    {
        const char* name;
        float value;
        bool bipolar;
        // Four rings are always expected, and the pointer comes last. A unipolar knob adds track
        // and arc, giving 7 even when the arc is empty. A bipolar one adds the centre dot, giving
        // 6 at the middle, and track and arc as well elsewhere, giving 8.
        std::size_t rings;      // body, highlight, two end dots, [track, arc], [centre dot], pointer
        float arcFrom, arcTo;   // the value arc (rings[5]) when there is one
        // The pointer is pi/25 wide and slides across its own angle as the value grows: it starts
        // value * pi/25 before the angle and ends (1 - value) * pi/25 after it. At 0 it begins
        // exactly on the sweep's start and at 1 it ends exactly on the sweep's end, so it never
        // sticks out.
        float pointerFrom, pointerTo;
    } cases[] = {
        {"unipolar at 0: empty arc", 0.0f, false, 7, 2 * kPi / 3, 2 * kPi / 3, 2 * kPi / 3, 2 * kPi / 3 + kPi / 25},
        {"unipolar at 1: the whole arc", 1.0f, false, 7, 2 * kPi / 3, 7 * kPi / 3, 7 * kPi / 3 - kPi / 25, 7 * kPi / 3},
        {"bipolar at 0.5: only the centre dot", 0.5f, true, 6, 0, 0, 1.5f * kPi - 0.5f * kPi / 25,
         1.5f * kPi + 0.5f * kPi / 25},
        {"bipolar below the middle", 0.2f, true, 8, OpenGLSlider::ValueAngle(0.2f), 1.5f * kPi,
         OpenGLSlider::ValueAngle(0.2f) - 0.2f * kPi / 25, OpenGLSlider::ValueAngle(0.2f) + 0.8f * kPi / 25},
        {"bipolar above the middle", 0.8f, true, 8, 1.5f * kPi, OpenGLSlider::ValueAngle(0.8f),
         OpenGLSlider::ValueAngle(0.8f) - 0.8f * kPi / 25, OpenGLSlider::ValueAngle(0.8f) + 0.2f * kPi / 25},
    };
    for (const Case& c : cases)
    {
        const auto rings = OpenGLSlider::Rings(c.value, c.bipolar, b, s, d);
        ASSERT_EQ(rings.size(), c.rings) << c.name;
        EXPECT_EQ(rings[0].innerColour, b) << c.name;
        EXPECT_NEAR(rings[1].a0, kPi / 3, 1e-6f);
        EXPECT_NEAR(rings[2].cx, 0.24609375f, 1e-7f);
        // Only frames with 7 or 8 rings hold a track at index 4 and an arc at index 5. In the
        // 6-ring frame those places belong to the centre dot and the pointer, so the check must be
        // skipped there.
        if (c.rings >= 7)
        {
            // The arc runs from the smaller angle to the larger one. Below the middle it therefore
            // starts at the value and ends at 1.5 pi, and above the middle the two ends change
            // places.
            EXPECT_NEAR(rings[5].a0, c.arcFrom, 1e-5f) << c.name;
            EXPECT_NEAR(rings[5].a1, c.arcTo, 1e-5f) << c.name;
            EXPECT_EQ(rings[4].outerColour, d.interpolatedWith(b, 0.7f)) << c.name << ": the track's tint";
        }
        if (c.bipolar)
        {
            // The centre dot sits just before the pointer whatever the ring count, hence the index
            // from the end: 4 of 6 rings, or 6 of 8.
            EXPECT_NEAR(rings[c.rings - 2].cy, 0.0390625f, 1e-7f) << c.name << ": the centre dot";
        }
        EXPECT_NEAR(rings.back().a0, c.pointerFrom, 1e-5f) << c.name;
        EXPECT_NEAR(rings.back().a1, c.pointerTo, 1e-5f) << c.name;
        EXPECT_EQ(rings.back().segments, 2);
    }
}

TEST_F(OpenGLKnobTest, AttributesLearnTintAndOutline)
{
    // The bipolar attribute is evaluated as an expression, so "2-1" yields 1 and switches it on.
    OpenGLSlider* knob = Make(R"(disc_color="FF3070FF" bipolar="2-1")");
    ASSERT_NE(knob, nullptr) << Error();
    EXPECT_TRUE(knob->IsOpenGLRendered());
    EXPECT_TRUE(knob->GetOpenGLAttributes().bipolar);
    EXPECT_EQ(knob->GetOpenGLAttributes().discColour.getARGB(), 0xFF3070FFu);
    // The test calls no view update between this write and the read, so the drawn value has to
    // follow the table by itself.
    mTable.SetValue(0, 1, 0.25f);
    EXPECT_FLOAT_EQ(knob->GetDrawnValue(), 0.25f);

    knob = Make("");
    ASSERT_NE(knob, nullptr) << Error();
    EXPECT_FALSE(knob->GetOpenGLAttributes().bipolar);
    EXPECT_EQ(knob->GetOpenGLAttributes().discColour.getAlpha(), 0) << "transparent without disc_color";

    // Learn mode: tinted halfway towards the overlay at full alpha; the outline while selected and enabled.
    const juce::Colour overlay(MidiAssignable::kLearnUnassigned);
    EXPECT_EQ(OpenGLSlider::Tinted(juce::Colour(OpenGLSlider::kBodyColour), overlay),
              juce::Colour(OpenGLSlider::kBodyColour).interpolatedWith(overlay.withAlpha(1.0f), 0.5f));
    // The overlay here is white with zero alpha and must leave the body colour as it is. Forcing
    // its alpha to full, as for the overlay above, would instead pull the body halfway to white.
    EXPECT_EQ(OpenGLSlider::Tinted(juce::Colour(OpenGLSlider::kBodyColour), juce::Colour(0x00FFFFFFu)).getARGB(),
              OpenGLSlider::kBodyColour);
    // A reference into the knob's own entry, so the flags set here are the ones the knob reads.
    // UpdateViewFromModel follows each change before the outline is asked for.
    MidiAssignable& midi = knob->GetEntries()[0].midi;
    midi.mMidiLearnOn = true;
    midi.mIsSelected = true;
    knob->UpdateViewFromModel(1);
    EXPECT_TRUE(knob->HasLearnOutline());
    // Both learn flags stay set, so disabling the knob is the one thing that takes the outline
    // away.
    knob->setEnabled(false);
    knob->UpdateViewFromModel(1);
    EXPECT_FALSE(knob->HasLearnOutline());

    EXPECT_EQ(Make(R"(bipolar="x1")"), nullptr);
    EXPECT_NE(Error().find("Unknown character in expression x1"), std::string::npos) << Error();
}

class BandsViewerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Level0 to Level7 get the ids 1 to 8 and the values 0.0 to 0.7, so a band's value tells
        // which parameter it was read from.
        for (std::int32_t i = 0; i < 8; ++i)
            AddParam(i + 1, "Level" + std::to_string(i), 0.1f * static_cast<float>(i));
    }
    // The number of listed parameters is independent of the nb-bands attribute, so a test can list
    // fewer or more of them than there are bands.
    CircularBandsViewer* Make(const std::string& attributes, int params)
    {
        std::string children;
        for (int i = 0; i < params; ++i)
            children += "<multiple_params param=\"Level" + std::to_string(i) + "\" title=\"Band" + std::to_string(i) +
                        "\"/>";
        if (!Build(R"(<circular-bands-view title="V" x="0" y="0" w="200" h="100" )" + attributes + ">" + children +
                   "</circular-bands-view>"))
            return nullptr;
        return Find<CircularBandsViewer>("V");
    }
};

TEST_F(BandsViewerTest, BandAnglesStartHalfAStepRightOfTheBottom)
{
    const std::vector<float> four = CircularBandsViewer::BandAngles(4);
    ASSERT_EQ(four.size(), 4u);
    // Four bands are 90 degrees apart and the first lies half a step in: 45, 135, 225 and 315
    // degrees.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(four[i], (45.0f + 90.0f * static_cast<float>(i)) * kPi / 180.0f, 1e-6f);
    // Angle 0 points to the bottom centre in GL coordinates (y up), angles growing to the right.
    const auto curve = CircularBandsViewer::BuildCurve({1, 1, 1, 1}, {0, kPi / 2, kPi, 1.5f * kPi}, 100, 100, 2);
    // At value 1 the radius is 0.46 of the 100 pixel side, so 46 around the centre (50, 50). Angle
    // 0 lands at y = 50 - 46 = 4 and a quarter turn at x = 50 + 46 = 96.
    EXPECT_NEAR(curve.bandPoints[0].x, 50.0f, 1e-4f);
    EXPECT_NEAR(curve.bandPoints[0].y, 4.0f, 1e-4f);
    EXPECT_NEAR(curve.bandPoints[1].x, 96.0f, 1e-4f);
}

TEST_F(BandsViewerTest, RadiiLevelAndEasingOfEqualBands)
{
    struct Case
    {
        float value;
        // The radius grows linearly from 0.035 to 0.46 of the smaller side, so a band at 0 still
        // keeps the curve open. Level and easing are not linear: 0.5 gives 0.875 and then
        // 0.9921875, while 0 and 1 stay where they are.
        float radius; // of min(W, H) = m
        float level;
        float eased;
    } cases[] = {
        {0.0f, 0.035f, 0.0f, 0.0f},
        {0.5f, 0.5f * 0.425f + 0.035f, 0.875f, 0.9921875f},
        {1.0f, 0.46f, 1.0f, 1.0f},
    };
    const std::vector<float> angles = CircularBandsViewer::BandAngles(8);
    for (const Case& c : cases)
    {
        // The area is deliberately not square. The height of 100 sets the scale, so a value of 0.5
        // gives a radius of 24.75 pixels around (100, 50).
        const auto curve = CircularBandsViewer::BuildCurve(std::vector<float>(8, c.value), angles, 200, 100, 2);
        const juce::Point<float> centre(100, 50);
        for (const auto& p : curve.bandPoints)
            EXPECT_NEAR(p.getDistanceFrom(centre), c.radius * 100.0f, 1e-3f) << c.value;
        // Flattened: 20 points per band and the first again; a circle within the Bezier approximation.
        ASSERT_EQ(curve.polyline.size(), 8u * 20u + 1u);
        EXPECT_NEAR(curve.polyline.back().x, curve.polyline.front().x, 1e-4f);
        EXPECT_NEAR(curve.polyline.back().y, curve.polyline.front().y, 1e-4f);
        // Points between the bands may miss the circle by 0.2 percent of the radius, about 0.05
        // pixels at 24.75, whereas the band points themselves are held to 0.001.
        for (const auto& p : curve.polyline)
            EXPECT_NEAR(p.getDistanceFrom(centre), c.radius * 100.0f, c.radius * 100.0f * 0.002f) << c.value;
        EXPECT_FALSE(curve.outline.empty());
        EXPECT_NEAR(curve.level, c.level, 1e-6f) << c.value;
        EXPECT_NEAR(CircularBandsViewer::Eased(curve.level), c.eased, 1e-6f) << c.value;
    }
}

TEST_F(BandsViewerTest, BandsReadTheirParametersAndAMissingOneTheFirst)
{
    CircularBandsViewer* viewer = Make(R"(nb-bands="4.5" curve-color="FF20C0FF")", 3);
    ASSERT_NE(viewer, nullptr) << Error();
    // The count is cut down to a whole number: 4.5 makes four bands, of which only three have a
    // parameter here.
    EXPECT_EQ(viewer->GetBandCount(), 4u);
    EXPECT_TRUE(viewer->IsOpenGLRendered());
    EXPECT_EQ(viewer->GetCurveColour().getARGB(), 0xFF20C0FFu);
    const std::vector<float> values = viewer->GetBandValues();
    ASSERT_EQ(values.size(), 4u);
    EXPECT_FLOAT_EQ(values[1], 0.1f);
    EXPECT_FLOAT_EQ(values[2], 0.2f);
    EXPECT_FLOAT_EQ(values[3], 0.0f) << "no parameter: the first listed";
    // Writing the first parameter moves band 3 too. This tells a real fallback to Level0 from a
    // fixed default, since both would have read 0 above.
    mTable.SetValue(0, 1, 0.9f);
    EXPECT_FLOAT_EQ(viewer->GetBandValues()[3], 0.9f);
    EXPECT_TRUE(viewer->NeedsRebuild());

    // A fractional count names one band more: "Band4" is a title it takes.
    ASSERT_NE(Make(R"(nb-bands="4.5")", 5), nullptr) << Error();
    // With a whole count of 4 the titles end at Band3, so the fifth child is refused.
    EXPECT_EQ(Make(R"(nb-bands="4")", 5), nullptr);
    EXPECT_NE(Error().find("V : unsupported parameter Band4"), std::string::npos) << Error();
    // Without its own colour: red; a style's colour is not read.
    CircularBandsViewer* plain = Make(R"(nb-bands="8")", 8);
    ASSERT_NE(plain, nullptr) << Error();
    EXPECT_EQ(plain->GetCurveColour().getARGB(), 0xFFFF0000u);
}

TEST_F(BandsViewerTest, RefusedNodes)
{
    const struct
    {
        const char* attributes;
        int params;
        const char* error;
    } cases[] = {
        {R"(nb-bands="3")", 4, "V: You must have at least 4 bands"},
        {"", 4, "V: You must have at least 4 bands"},
        {R"(nb-bands="8")", 0, "V: circular-bands-view lists no band parameter"},
    };
    for (const auto& c : cases)
    {
        // Make has to run before Error() is read, because it is the failed build that leaves the
        // message.
        EXPECT_EQ(Make(c.attributes, c.params), nullptr) << c.error;
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
