// The shadow and glow decorators and the blurable page: attributes and their refusals, the shadow that a
// button child or a hidden child takes away, geometry that follows the height, the glow's rounded corners,
// and the motion blur's sizes, snapshot, mouse settings and OpenGL needs.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/BlurableComponent.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/Glower.h"
#include "jucevelquinlib/src/widgets/Shadower.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BlurableComponent;
using JuceVelquinLib::Button;
using JuceVelquinLib::Glower;
using JuceVelquinLib::Shadower;

// The grey PaintImage paints under everything.
constexpr int kPaper = 0xD8;

// Both helpers give fixed titles, "D" to the decorator and "C" to its child, so a test can look
// either of them up again with Find after the build.
class DecoratorsTest : public WidgetFixture
{
protected:
    // A 100 x 100 decorator at the origin over the given children.
    template <typename T>
    T* One(const std::string& tag, const std::string& attributes, const std::string& children)
    {
        // A refused build turns into a null pointer here, so callers must assert on the result
        // before using it and can print Error() as the reason.
        if (!Build("<" + tag + " title=\"D\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" " + attributes + ">" + children +
                   "</" + tag + ">"))
            return nullptr;
        return Find<T>("D");
    }
    // The child covers x from 20 to 80 and y from 20 to 60. Pixel and path positions in the tests
    // below are worked out from these edges, so changing the numbers here moves every sampled
    // point.
    static std::string Child(const std::string& tag = "smartcomponent", const std::string& extra = std::string())
    {
        return "<" + tag + " title=\"C\" x=\"20\" y=\"20\" w=\"60\" h=\"40\" " + extra + "/>";
    }
};

TEST_F(DecoratorsTest, ShadowerReadsItsSizesAsFractionsOfItsHeight)
{
    struct Case
    {
        const char* attributes;
        // The expected values are written in pixels for the height of 100 that One() builds. The
        // getters return fractions of that height, so a radius of 10 is read back as 0.1. Alpha is
        // no length and is compared undivided.
        float radius, offsetX, offsetY, alpha; // in pixels, as read
    };
    const Case cases[] = {
        {"", 4.0f, 2.0f, 2.0f, 0.4f},
        {R"(radius="10" off-x="-3" off-y="5" alpha="0.8")", 10.0f, -3.0f, 5.0f, 0.8f},
    };
    for (const Case& c : cases)
    {
        Shadower* shadower = One<Shadower>("shadower", c.attributes, Child());
        ASSERT_NE(shadower, nullptr) << Error();
        EXPECT_FLOAT_EQ(shadower->GetRadius(), c.radius / 100.0f) << c.attributes;
        EXPECT_FLOAT_EQ(shadower->GetOffsetX(), c.offsetX / 100.0f) << c.attributes;
        EXPECT_FLOAT_EQ(shadower->GetOffsetY(), c.offsetY / 100.0f) << c.attributes;
        EXPECT_FLOAT_EQ(shadower->GetAlpha(), c.alpha) << c.attributes;
        // Twice the height, twice the shadow.
        const juce::DropShadow at100 = shadower->GetDropShadow();
        // The first shadow was taken by value, so it still holds the old sizes after the resize.
        // With a radius of 10 and offsets of -3 and 5, the second must come out at 20, -6 and 10,
        // which shows that the pixels are derived again from the stored fractions.
        shadower->setSize(200, 200);
        const juce::DropShadow at200 = shadower->GetDropShadow();
        EXPECT_EQ(at200.radius, 2 * at100.radius) << c.attributes;
        EXPECT_EQ(at200.offset, at100.offset * 2) << c.attributes;
    }
}

TEST_F(DecoratorsTest, ShadowAlphaIsClampedLikeAFloatOpacity)
{
    // Half opacity gives 127 and not 128, because the scaled value is cut off and not rounded.
    // Values beyond either end stop at 255 or 0 and do not wrap around.
    for (const auto& [alpha, expected] : std::vector<std::pair<std::string, int>>{
             {"1.5", 255}, {"1", 255}, {"0.5", 127}, {"0", 0}, {"-2", 0}})
    {
        Shadower* shadower = One<Shadower>("shadower", "alpha=\"" + alpha + "\"", Child());
        ASSERT_NE(shadower, nullptr) << Error();
        EXPECT_EQ(shadower->GetDropShadow().colour.getAlpha(), expected) << alpha;
        // The alpha is put back to full before comparing, so this looks at the colour channels
        // alone and holds for the fully transparent rows as well.
        EXPECT_EQ(shadower->GetDropShadow().colour.withAlpha(std::uint8_t{255}), juce::Colours::black);
    }
}

TEST_F(DecoratorsTest, AButtonChildOnOrAHiddenChildTakesTheShadowAway)
{
    // With offsets of 4 the shadow's rectangle spans 24 to 84 across and 24 to 64 down. Pixel (81,
    // 61) is therefore inside the shadow but outside the child, whose right and bottom edges are
    // at 80 and 60.
    Shadower* shadower = One<Shadower>("shadower", R"(radius="6" off-x="4" off-y="4" alpha="1")",
                                       Child("button", R"(monostable="0")"));
    ASSERT_NE(shadower, nullptr) << Error();
    ASSERT_TRUE(shadower->IsChildAButton());
    auto* button = Find<Button>("C");
    ASSERT_NE(button, nullptr);
    // Just right of the child's bottom right corner, within the offset shadow.
    const auto shade = [&] {
        // Paints the decorator together with its children into an image, so the check sees the
        // real drawing and not just the flag that IsShadowVisible reports.
        const juce::Image image =
            PaintImage(100, 100, [&](juce::Graphics& g) { shadower->paintEntireComponent(g, false); });
        // The result is how much darker the pixel is than the paper. The shadow is black, so any
        // one channel would do, and exactly 0 means that nothing was painted there.
        return kPaper - image.getPixelAt(81, 61).getRed();
    };
    EXPECT_TRUE(shadower->IsShadowVisible());
    EXPECT_GT(shade(), 100);
    button->SetToggleState(true);
    EXPECT_FALSE(shadower->IsShadowVisible());
    EXPECT_EQ(shade(), 0);
    button->SetToggleState(false);
    EXPECT_TRUE(shadower->IsShadowVisible());
    // The toggle was switched off first, so the hidden state alone has to account for the missing
    // shadow here.
    button->setVisible(false);
    EXPECT_FALSE(shadower->IsShadowVisible());
    button->setVisible(true);
    EXPECT_TRUE(shadower->IsShadowVisible());

    // A plain child's state changes nothing.
    shadower = One<Shadower>("shadower", "", Child());
    ASSERT_NE(shadower, nullptr) << Error();
    EXPECT_FALSE(shadower->IsChildAButton());
    // Calls the state notification directly. The handler has to accept a child that is no button
    // and leave the shadow as it was.
    shadower->onSmartComponentStateChanged(Find<UI::SmartComponent>("C"));
    EXPECT_TRUE(shadower->IsShadowVisible());
}

TEST_F(DecoratorsTest, RefusedDecorators)
{
    // Both children are valid by themselves, so only their number can make the build fail.
    const std::string two = Child() + R"(<smartcomponent title="C2" x="0" y="0" w="5" h="5"/>)";
    struct Case
    {
        std::string tag, attributes, children, error;
    };
    const Case cases[] = {
        {"shadower", "", "", "Shadower component D must have only one child."},
        {"shadower", "", two, "Shadower component D must have only one child."},
        {"glower", R"(glow-thickness="4" glow-color="FFFF0000")", "", "Glower component D must have only one child."},
        {"glower", R"(glow-thickness="4" glow-color="FFFF0000")", two, "Glower component D must have only one child."},
        {"glower", R"(glow-color="FFFF0000")", Child(), "D: Attribute (glow-thickness) required not defined"},
        {"glower", R"(glow-thickness="4")", Child(), "D: Attribute (glow-color) required not defined"},
        {"glower", R"(glow-thickness="4" glow-color="nocolour")", Child(), ""}, // as the colour reader refuses it
    };
    for (const Case& c : cases)
    {
        // Uses Build directly because the refusal itself is the expected result. The message is
        // then searched for as a part of Error(), which leaves room for other text around it.
        EXPECT_FALSE(Build("<" + c.tag + " title=\"D\" x=\"0\" y=\"0\" w=\"100\" h=\"100\" " + c.attributes + ">" +
                           c.children + "</" + c.tag + ">"))
            << c.error;
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

TEST_F(DecoratorsTest, TheGlowFollowsTheChildsRoundedCorners)
{
    struct Case
    {
        const char* corners;
        bool topLeft, topRight, bottomLeft, bottomRight; // rounded
    };
    // Each letter names a side and rounds both corners on it. "br" is thus the bottom side plus
    // the right side, which makes three rounded corners and leaves only the top left one square.
    const Case cases[] = {
        {R"(rounded-corners="t")", true, true, false, false},
        {R"(rounded-corners="l")", true, false, true, false},
        {R"(rounded-corners="br")", false, true, true, true},
        {"", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        // A size alone rounds every corner.
        const std::string size = *c.corners != '\0' ? R"( rounded-corners-size="12")" : "";
        Glower* glower = One<Glower>("glower", R"(glow-thickness="10" glow-color="FF40C0FF")",
                                     Child("smartcomponent", c.corners + size));
        ASSERT_NE(glower, nullptr) << Error();
        EXPECT_FLOAT_EQ(glower->GetGlowThickness(), 0.1f);
        EXPECT_EQ(glower->GetGlowColour(), juce::Colour(0xFF40C0FFu));
        const juce::Path path = glower->GetGlowPath();
        // The outline keeps the child's full rectangle even when rounded, since two radii of 12
        // fit into the height of 40 and the arcs still touch every side.
        EXPECT_EQ(path.getBounds(), juce::Rectangle<float>(20.0f, 20.0f, 60.0f, 40.0f)) << c.corners;
        // A point one pixel inside a corner lies outside a rounded outline.
        EXPECT_EQ(!path.contains(21.0f, 21.0f), c.topLeft) << c.corners;
        // The points are one pixel in from the edges at 80 and 60. With a radius of 12 the arc's
        // centre is 12 pixels in from both edges, so such a point is 11 away on each axis, about
        // 15.6 in all, and falls outside the arc. A square corner contains it.
        EXPECT_EQ(!path.contains(79.0f, 21.0f), c.topRight) << c.corners;
        EXPECT_EQ(!path.contains(21.0f, 59.0f), c.bottomLeft) << c.corners;
        EXPECT_EQ(!path.contains(79.0f, 59.0f), c.bottomRight) << c.corners;
    }
    // The glow is painted around the outline, its size following the height.
    Glower* glower = One<Glower>("glower", R"(glow-thickness="10" glow-color="FFFF0000")", Child());
    ASSERT_NE(glower, nullptr) << Error();
    // How much the glow darkens the green `above` pixels over the middle of the child's top edge, the glower `size` pixels square.
    const auto glowAbove = [&](int size, int above) {
        glower->setSize(size, size);
        // The child's bounds are read after the resize, so the sampled pixel follows the child to
        // wherever the new layout puts it.
        const juce::Rectangle<int> child = Find<UI::SmartComponent>("C")->getBoundsInParent();
        const juce::Image image =
            PaintImage(size, size, [&](juce::Graphics& g) { glower->paintEntireComponent(g, false); });
        // The glow is pure red and has no green in it, so the green channel drops as the glow gets
        // stronger. The red channel would not drop and could not serve as a measure.
        return kPaper - image.getPixelAt(child.getCentreX(), child.getY() - above).getGreen();
    };
    // At a height of 100 the thickness is 10 pixels, so 3 pixels out is well within the glow and
    // 20 pixels out is beyond it. The latter is row 0, the last one still inside the image. At 200
    // the thickness grows to 20.
    EXPECT_GT(glowAbove(100, 3), 16);
    EXPECT_EQ(glowAbove(100, 20), 0);
    EXPECT_GT(glowAbove(200, 8), glowAbove(100, 8)) << "twice the height, twice the reach";
}

TEST_F(DecoratorsTest, TheBlurSizeIsFourPercentOfTheProgressAlongTheMotion)
{
    ASSERT_TRUE(Build(R"(<blurable-component title="P" x="0" y="0" w="400" h="250">)"
                      R"(<smartcomponent title="K" x="0" y="0" w="10" h="10"/></blurable-component>)"))
        << Error();
    auto* page = Find<BlurableComponent>("P");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsOpenGLRendered());
    struct Step
    {
        // Each amount counts by itself and not as the difference from the step before: 0.04 x 0.25
        // x 400 is 4, and the last step gives 0.04 x 0.5 x 400 = 8 although 0.2 came before it.
        float amount;
        bool horizontal;
        // Mode 1 is the horizontal blur, 2 the vertical one, and 0 is reported once the blur has
        // ended. An amount of 0 keeps the mode of its direction.
        int mode;
        float size;
    };
    // 0.04 x the change x 400 wide or 250 high.
    const Step steps[] = {{0.25f, true, 1, 4.0f}, {0.0f, true, 1, 0.0f}, {0.2f, false, 2, 2.0f}, {0.5f, true, 1, 8.0f}};
    for (const Step& step : steps)
    {
        page->SetMotionBlur(step.amount, step.horizontal);
        EXPECT_EQ(page->GetBlurMode(), step.mode) << step.amount;
        EXPECT_NEAR(page->GetBlurAmount(), step.size, 1e-4) << step.amount;
        // Only the first step takes a snapshot. The later steps run without an update, so a
        // request made by any of them would still be pending after the loop.
        if (&step == &steps[0])
        {
            page->UpdateNow();
            ASSERT_TRUE(page->IsSnapshotTaken());
        }
    }
    // Direction changes took no new snapshot.
    EXPECT_FALSE(page->IsBlurSnapshotRequested());
    // The child is hidden for as long as the blur lasts, and EndMotionBlur has to make it visible
    // again.
    EXPECT_FALSE(Find<UI::SmartComponent>("K")->isVisible());
    page->EndMotionBlur();
    EXPECT_EQ(page->GetBlurMode(), 0);
    EXPECT_TRUE(Find<UI::SmartComponent>("K")->isVisible());
    EXPECT_TRUE(page->GetBlurSnapshot().isValid()) << "kept until the next blur";
}

TEST_F(DecoratorsTest, EveryTransitionSnapshotsThePageAsItIsThen)
{
    ASSERT_TRUE(Build(R"(<blurable-component title="P" x="0" y="0" w="100" h="100">)"
                      R"(<smartcomponent title="K" x="0" y="0" w="40" h="40" bg-color="FF00FF00"/>)"
                      R"(</blurable-component>)"))
        << Error();
    auto* page = Find<BlurableComponent>("P");
    for (const std::uint32_t colour : {0xFFFF0000u, 0xFF0000FFu})
    {
        // The background changes between the two rounds, so a snapshot reused from the first round
        // would show red where blue is expected.
        page->SetAttribute("bg-color", juce::Colour(colour));
        page->SetMotionBlur(0.1f, true);
        // Until the new snapshot is taken the live page shows, not the last transition's picture.
        EXPECT_FALSE(page->IsSnapshotTaken());
        page->UpdateNow();
        ASSERT_TRUE(page->IsSnapshotTaken());
        // The child covers only the top left 40 x 40 pixels. Position (70, 70) shows the page's
        // own background, and (20, 20) shows the child, which must be in the picture in both
        // rounds even though blurring hides it.
        EXPECT_EQ(page->GetBlurSnapshot().getPixelAt(70, 70).getARGB(), colour);
        EXPECT_EQ(page->GetBlurSnapshot().getPixelAt(20, 20).getARGB(), 0xFF00FF00u);
        page->EndMotionBlur();
    }
}

TEST_F(DecoratorsTest, WhileBlurredNothingTakesTheMouseAndTheSettingsComeBack)
{
    ASSERT_TRUE(Build(R"(<blurable-component title="P" x="0" y="0" w="100" h="100"/>)")) << Error();
    auto* page = Find<BlurableComponent>("P");
    ASSERT_NE(page, nullptr);
    const auto settings = [page] {
        bool self = false;
        bool children = false;
        page->getInterceptsMouseClicks(self, children);
        return std::make_pair(self, children);
    };
    // A page that never blurred keeps what it has.
    page->setInterceptsMouseClicks(true, true);
    // Ending a blur that never began must not write back any saved settings. Two different
    // settings are tried, so a fixed default written here would fail one of them.
    page->EndMotionBlur();
    EXPECT_EQ(settings(), std::make_pair(true, true));
    page->setInterceptsMouseClicks(false, true);
    page->EndMotionBlur();
    EXPECT_EQ(settings(), std::make_pair(false, true));
    for (const auto& before : {std::make_pair(true, false), std::make_pair(false, true), std::make_pair(true, true)})
    {
        page->setInterceptsMouseClicks(before.first, before.second);
        page->SetMotionBlur(0.1f, true);
        EXPECT_EQ(settings(), std::make_pair(false, false));
        // A second call during the same blur finds the settings already at false and false. If it
        // saved those as the ones to restore, the page would stay deaf to the mouse after
        // EndMotionBlur.
        page->SetMotionBlur(0.1f, false);
        page->EndMotionBlur();
        EXPECT_EQ(settings(), before);
    }
}

TEST_F(DecoratorsTest, OnlyItsChildrenDecideWhetherThePageNeedsOpenGL)
{
    struct Case
    {
        const char* children;
        // A plain child makes the answer false, while a nested blurable page makes it true even
        // when it is hidden.
        bool needs;
    };
    const Case cases[] = {
        {"", true},
        {R"(<smartcomponent title="K" x="0" y="0" w="10" h="10"/>)", false},
        {R"(<blurable-component title="G" x="0" y="0" w="10" h="10"/>)", true},
        {R"(<blurable-component title="G" x="0" y="0" w="10" h="10" hide="1"/>)", true},
        // A cached component is no OpenGL-drawn content of its own.
        {R"(<opengl-smartcomponent title="C" x="0" y="0" w="10" h="10"/>)", false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Build(std::string(R"(<blurable-component title="P" x="0" y="0" w="100" h="100">)") + c.children +
                          "</blurable-component>"))
            << Error();
        EXPECT_EQ(Find<BlurableComponent>("P")->HasOpenGLRenderedDescendant(), c.needs) << c.children;
    }
}

} // namespace
} // namespace Velquin::Testing
