// The effect screens built from GUI XML: the distortion screen's drive table and interpolation, its line
// at the view's scale and its curve; the reverb screen's room sizes, fill opacity, colour and refusals.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/EffectScreens.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::DistortionScreen;
using JuceVelquinLib::ReverbScreen;

// The XML in these tests names a parameter by its title, while mTable.SetValue takes its id as the
// second argument. Ids 1, 2 and 3 below therefore stand for Drive, Size and Amount, and must stay
// in step with SetUp.
class EffectScreensTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(1, "Drive", 0.5f);
        AddParam(2, "Size", 0.0f);
        AddParam(3, "Amount", 0.0f);
    }
};

TEST_F(EffectScreensTest, DrivesFollowTheTableBetweenItsSteps)
{
    // Inputs outside 0..1 expect the end values: -0.1 gives 1.0 as 0.0 does, and 1.5 gives 6.0 as
    // 1.0 does. The middle rows rule out one straight ramp, which would give 1 + 5 * 0.5 = 3.5 at
    // 0.5 where 2.6 is expected.
    const struct
    {
        float value;
        float drive;
    } cases[] = {{-0.1f, 1.0f}, {0.0f, 1.0f}, {0.5f, 2.6f}, {0.95f, 5.725f}, {1.0f, 6.0f}, {1.5f, 6.0f},
                 {0.25f, 1.65f}, {0.1f, 1.2f}};
    for (const auto& c : cases)
        EXPECT_NEAR(DistortionScreen::DriveOf(c.value), c.drive, 1e-4f) << c.value;
}

TEST_F(EffectScreensTest, TheDistortionCurveFollowsItsParameterAndTheViewScale)
{
    ASSERT_TRUE(Build(R"(<distortion-screen title="D" x="0" y="0" w="100" h="100" param="Drive"
                           bg-color="FF000000" fg-color="FFFFFFFF"/>)"))
        << Error();
    auto* screen = Find<DistortionScreen>("D");
    ASSERT_NE(screen, nullptr);
    // GetDrive returns the parameter's own value, 0.5, and not the table's drive for it, 2.6. The
    // next two lines show that a change in the parameter table reaches the built screen without a
    // rebuild.
    EXPECT_FLOAT_EQ(screen->GetDrive(), 0.5f);
    mTable.SetValue(0, 1, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetDrive(), 1.0f);

    // Four quadrants with a 3-pixel cross left unpainted; the curve through the middle.
    const juce::Image image = PaintImage(100, 100, [&](juce::Graphics& g) { screen->paintEntireComponent(g, false); });
    EXPECT_EQ(image.getPixelAt(10, 10).getARGB(), 0xFF000000u);
    // Row 50 lies in the horizontal arm of the cross. The expected grey appears nowhere in the
    // XML: it is the ground that PaintImage supplies.
    EXPECT_EQ(image.getPixelAt(10, 50).getARGB(), 0xFFD8D8D8u) << "the cross shows what lies under";
    EXPECT_EQ(image.getPixelAt(50, 51).getARGB(), 0xFFFFFFFFu) << "the curve crosses the middle";
    // Drive was set to 1.0 above, which DriveOf maps to 6.0, the top of its range. With a flatter
    // curve the left end would lie higher, and this pixel would not be bright.
    EXPECT_GT(image.getPixelAt(2, 99).getBrightness(), 0.5f) << "left end near the foot (steep drive)";

    // Without a view the thickness stays; in a view at scale 2 it doubles.
    screen->UpdateChildrenBounds();
    EXPECT_FLOAT_EQ(screen->GetLineThickness(), 3.0f);
    UI::OpenGLRenderContext view;
    view.SetScale(2.0f);
    // The thickness is read only after UpdateChildrenBounds has run with the context attached, so
    // the scale of 2 turns 3.0 into 6.0.
    screen->SetRenderContext(&view);
    screen->UpdateChildrenBounds();
    EXPECT_FLOAT_EQ(screen->GetLineThickness(), 6.0f);
    // The view is a local of this test, while the screen belongs to the fixture and outlives the
    // test body. Detaching it here keeps the screen from holding a pointer to a destroyed view.
    screen->SetRenderContext(nullptr);
}

TEST_F(EffectScreensTest, TheRoomGrowsWithSizeAndFillsWithAmount)
{
    ASSERT_TRUE(Build(R"(<reverb-screen title="R" x="0" y="0" w="200" h="100">
                           <multiple_params param="Size"/><multiple_params param="Amount"/></reverb-screen>)"))
        << Error();
    auto* screen = Find<ReverbScreen>("R");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetColour().getARGB(), 0xFF808080u) << "grey without a colour";
    EXPECT_TRUE(screen->GetClickOnMouseDown());

    // Size 0 gives a room half as wide and half as high as the 200 by 100 component, centred in
    // it: 100 by 50 at (50, 25). Size 1 fills the component.
    const struct
    {
        float size;
        juce::Rectangle<float> bounds;
    } sizes[] = {{0.0f, {50, 25, 100, 50}}, {1.0f, {0, 0, 200, 100}}};
    for (const auto& c : sizes)
    {
        mTable.SetValue(0, 2, c.size);
        const juce::Rectangle<float> bounds = screen->BuildRoom().getBounds();
        EXPECT_NEAR(bounds.getX(), c.bounds.getX(), 0.5f) << c.size;
        EXPECT_NEAR(bounds.getY(), c.bounds.getY(), 0.5f) << c.size;
        EXPECT_NEAR(bounds.getRight(), c.bounds.getRight(), 1.0f) << c.size;
        EXPECT_NEAR(bounds.getBottom(), c.bounds.getBottom(), 1.0f) << c.size;
    }
    // Amount 1 gives about half opacity, and larger amounts stop at the 8-bit limit: at 127 per
    // unit, 3.0 would reach 381 and is held at 255.
    EXPECT_EQ(ReverbScreen::FillAlpha(0.0f), 0);
    EXPECT_EQ(ReverbScreen::FillAlpha(1.0f), 127);
    EXPECT_EQ(ReverbScreen::FillAlpha(3.0f), 255);
    // The loop above left Size at 1.0, so the room covers the whole component and the centre pixel
    // read below lies well inside it.
    mTable.SetValue(0, 3, 1.0f);
    EXPECT_FLOAT_EQ(screen->GetAmount(), 1.0f);
    const juce::Image image = PaintImage(200, 100, [&](juce::Graphics& g) { screen->paintEntireComponent(g, false); });
    // Grey at alpha 127 over the light ground: between the two.
    const juce::Colour filled = image.getPixelAt(100, 50);
    // The mean of 216 and 128 is 172. Alpha 127 of 255 is slightly under one half, hence the
    // tolerance of 2.
    EXPECT_NEAR(filled.getRed(), (0xD8 + 0x80) / 2, 2) << "the filled room";
}

TEST_F(EffectScreensTest, RefusedReverbScreens)
{
    const struct
    {
        // A single param attribute supplies one parameter where the screen needs two, so the build
        // must fail with a message that names the screen by its title.
        const char* xml;
        const char* error;
    } cases[] = {
        {R"(<reverb-screen title="R" x="0" y="0" w="20" h="20" param="Size"/>)",
         "reverb-screen R needs two parameters (size, amount)"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(c.xml)) << c.xml;
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
    // The colour comes from the node or its style.
    ASSERT_TRUE(Build(R"(<reverb-screen title="R" x="0" y="0" w="20" h="20" predefined-style="room">
                           <multiple_params param="Size"/><multiple_params param="Amount"/></reverb-screen>)",
                      R"(<predefined-styles><predefined-style title="room" color="FF102030"/></predefined-styles>)"))
        << Error();
    // The node itself has no colour attribute, so this value can only come from the style, and it
    // replaces the default grey checked in the test above.
    EXPECT_EQ(Find<ReverbScreen>("R")->GetColour().getARGB(), 0xFF102030u);
}

} // namespace
} // namespace Velquin::Testing
