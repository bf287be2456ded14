// Drawable painting: each look read from a GUI XML element, painted in software and compared with its
// approved image; the border and glow edge cases; skins.
#include "DrawableTestSupport.h"
#include "ImageCheck.h"

#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

namespace Velquin::JuceVelquinLib {
namespace {

using DeclarativeUI::XmlBuildContext;
using Testing::MatchesApproved;
using Testing::PaintImage;
using Testing::ReadDrawable;
using Testing::SameImage;
using Testing::ThrownMessage;

// Images have the size of the parent that the drawables are laid out in, so a look without a
// position or size of its own fills the whole image.
constexpr int kWidth = Testing::kParentWidth;
constexpr int kHeight = Testing::kParentHeight;

enum class Paint
{
    Draw,            // ADrawable::Draw
    Gradient,        // the background with its gradient
    GradientHovered, // the same while hovered
    Pressed,         // the background pressed, then the border
    Ellipsis,        // the text asking for an ellipsis
};

// The name is used twice, for the approved image and for the test, so it must be unique and hold
// just letters, digits and underscores, which GoogleTest requires of parameter names.
struct Look
{
    const char* name;
    const char* attributes;
    Paint paint = Paint::Draw;
};

// Paints one look into a fresh image. The switch has no default, so a new Paint value without a
// case here would give an image with nothing drawn on it.
juce::Image PaintLook(ADrawable& drawable, Paint paint)
{
    return PaintImage(kWidth, kHeight, [&](juce::Graphics& g) {
        switch (paint)
        {
        case Paint::Draw: drawable.Draw(g); break;
        // The two flags are pressed and then hovered, and the last argument asks for the gradient.
        // The hovered case differs from this one in a single flag.
        case Paint::Gradient: drawable.DrawBackground(g, false, false, kNoColour, true); break;
        case Paint::GradientHovered: drawable.DrawBackground(g, false, true, kNoColour, true); break;
        case Paint::Pressed:
            drawable.DrawBackground(g, true, false, kNoColour, false);
            drawable.DrawBorder(g);
            break;
        case Paint::Ellipsis:
            drawable.DrawBackground(g, false, false, kNoColour, false);
            drawable.DrawText(g, true);
            break;
        }
    });
}

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of Look.
// Without it, a failing parameter would be printed as raw bytes.
void PrintTo(const Look& look, std::ostream* out)
{
    *out << look.name;
}

class DrawableLooks : public ::testing::TestWithParam<Look>
{
};

TEST_P(DrawableLooks, MatchApprovedImage)
{
    // A context for each look, so nothing read for one look can reach the next.
    XmlBuildContext context;
    auto drawable = ReadDrawable(GetParam().attributes, context);
    EXPECT_TRUE(MatchesApproved(PaintLook(*drawable, GetParam().paint), GetParam().name));
}

// A box with a margin of 10 at the left and top. The space at the end lets callers append further
// attributes directly.
constexpr char kBox[] = R"(x="10" y="10" w="140" h="60" bg-color="FF3A6EA5" )";

// A new look needs an approved image under its name. Entries without a Paint go through Draw,
// which leaves the gradient out, so the gradient looks name their own way of painting.
const Look kLooks[] = {
    {"gradient_down", R"(bg-color="FF3A6EA5" gradient-size="1")", Paint::Gradient},
    {"gradient_colour_right", R"(bg-color="FF3A6EA5" gradient-color="FFF0C040" gradient-direction="right"
        gradient-size="0.8")", Paint::Gradient},
    {"gradient_inverted_on_hover", R"(bg-color="FF3A6EA5" gradient-color="FFF0C040" gradient-direction="up"
        gradient-size="1" grad-invert-hover="1")", Paint::GradientHovered},
    {"tab_without_bottom_border", R"(x="10" y="10" w="140" h="60" bg-color="FF3A6EA5" rounded-corners="t"
        rounded-corners-size="14" border-bottom="0" border-color="FFFFFFFF" border-thickness="3")"},
    {"rounded_bottom_left", R"(x="10" y="10" w="140" h="60" bg-color="FF3A6EA5" rounded-corners="bl"
        rounded-corners-size="16" border-color="FF102030" border-thickness="2")"},
    // The outlines are drawn from the graphics' origin: these looks cover their parent.
    {"gradient_outline", R"(bg-color="FF3A6EA5" grad-outline-color="FFE0E0E0"
        rounded-corners-size="10" border="1" border-thickness="3" border-color="00000000")"},
    {"gradient_outline_pressed", R"(bg-color="FF3A6EA5"
        grad-outline-color="FFE0E0E0" rounded-corners-size="10" border="1" border-thickness="3"
        border-color="00000000")", Paint::Pressed},
    {"vertical_outline", R"(bg-color="FF3A6EA5" grad-vertical-outline="1"
        rounded-corners-size="10")"},
    {"dashed_border", R"(x="10" y="10" w="140" h="60" bg-color="FF3A6EA5" border-color="FFFFFF00"
        border-thickness="2" border-dash-length="6")"},
    {"inner_shadow_down_position", R"(x="10" y="10" w="140" h="60" bg-color="FFC0C8D0" border-color="FF404040"
        border-thickness="2" inner-shadow-radius="4")"},
    {"inner_shadow_backlight", R"(x="10" y="10" w="140" h="60" bg-color="FFC0C8D0" border-color="FF404040"
        border-thickness="2" inner-shadow-radius="5" inner-shadow="backlight" rounded-corners-size="8")"},
    {"inner_shadow_linear_backlight", R"(x="10" y="10" w="140" h="60" bg-color="FFC0C8D0"
        border-color="FF404040" border-thickness="2" inner-shadow-radius="6" inner-shadow="linear-backlight")"},
    {"text_rotated_about_centre", R"(bg-color="FF3A6EA5" text="Turned" text-color="FFFFFFFF" fontsize="14"
        text-rotate="30")"},
    {"text_rotated_about_left", R"(bg-color="FF3A6EA5" text="Turned" text-color="FFFFFFFF" fontsize="14"
        text-x="40" text-y="30" text-w="80" text-h="20" text-rotate="30" text-rotate-style="left")"},
    {"text_fitted_two_lines", R"(bg-color="FF3A6EA5" text="A rather long caption that must fit in the box"
        text-color="FFFFFFFF" fontsize="30" text-fitted="1" fitted-max-lines="2")"},
    {"text_multiline_ellipsis", R"(bg-color="FF3A6EA5" text="Words wrap over lines and the last whole word that fits ends in dots when the text is too tall for its box"
        text-color="FFFFFFFF" fontsize="12" text-multiline="1" text-x="8" text-y="8" text-w="144" text-h="40"
        text-justify="tl")", Paint::Ellipsis},
    {"text_multiline_bottom", R"(bg-color="FF3A6EA5" text="Two short lines at the bottom"
        text-color="FFFFFFFF" fontsize="12" text-multiline="1" text-w="80" text-justify="b")"},
    {"text_glow", R"(bg-color="FF202830" text="Glow" text-color="FF80E0FF" fontsize="28" text-glow="1")"},
    {"text_upper_case", R"(bg-color="FF3A6EA5" text="upper case" text-color="FFFFFFFF" fontsize="16"
        uppercase="0" text-justify="l")"},
};

// The names make the tests readable, as in Drawing/DrawableLooks.MatchApprovedImage/gradient_down,
// where GoogleTest would otherwise number them. Moving entries in the table then does not rename a
// test.
INSTANTIATE_TEST_SUITE_P(Drawing, DrawableLooks, ::testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawablePainting, InvisibleBackgroundStillDrawsBorderAndTextButNoGradientOutline)
{
    XmlBuildContext context;
    // The alpha of 00 makes the background fully transparent, while the outline colour is opaque.
    // If the outline did not depend on the background, it would show in the comparison.
    auto invisible = ReadDrawable(std::string(R"(bg-color="00FF0000" grad-outline-color="FFFFFFFF" )") +
                                      R"(border-color="FF000000" border-thickness="2" text="x" text-color="FF000000")",
                                  context);
    auto bare = ReadDrawable(R"(border-color="FF000000" border-thickness="2" text="x" text-color="FF000000")", context);
    // Paint::Gradient calls DrawBackground alone, so this compares the background step by itself.
    // The next comparison takes in the border and the text too.
    EXPECT_TRUE(SameImage(PaintLook(*invisible, Paint::Gradient), PaintLook(*bare, Paint::Gradient)));
    EXPECT_TRUE(SameImage(PaintLook(*invisible, Paint::Draw), PaintLook(*bare, Paint::Draw)));
    // Two blank images would also be equal, so this makes sure that the border and text are really
    // painted.
    EXPECT_FALSE(SameImage(PaintLook(*bare, Paint::Draw), PaintImage(kWidth, kHeight, [](juce::Graphics&) {})));
}

TEST(DrawablePainting, DrawNeverPaintsTheGradient)
{
    XmlBuildContext context;
    // The gradient has full size and a colour far from the background's, so any trace of it in
    // Draw would change the image.
    auto gradient = ReadDrawable(R"(bg-color="FF3A6EA5" gradient-color="FFF0C040" gradient-size="1")", context);
    auto plain = ReadDrawable(R"(bg-color="FF3A6EA5")", context);
    EXPECT_TRUE(SameImage(PaintLook(*gradient, Paint::Draw), PaintLook(*plain, Paint::Draw)));
}

TEST(DrawablePainting, ZeroDashLengthDrawsASolidBorderAndReturns)
{
    XmlBuildContext context;
    // A dash of length zero makes no progress along the outline, so walking it dash by dash would
    // not end. The border has to come out as if no dash length were given.
    auto dashed = ReadDrawable(std::string(kBox) + R"(border-color="FFFFFF00" border-thickness="2" border-dash-length="0")",
                               context);
    auto solid = ReadDrawable(std::string(kBox) + R"(border-color="FFFFFF00" border-thickness="2")", context);
    // Painted on a thread of its own so that a dashing that never ends fails the test instead of hanging it.
    auto painting = std::async(std::launch::async, [&] { return PaintLook(*dashed, Paint::Draw); });
    // The image is fetched once the future is ready, as get() would wait without a limit. A future
    // also gives its result just once, so it is used directly in the comparison.
    ASSERT_EQ(painting.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(SameImage(painting.get(), PaintLook(*solid, Paint::Draw)));
}

TEST(DrawablePainting, GlowInABoxWithoutHeightDrawsThePlainText)
{
    XmlBuildContext context;
    // Both drawables share these attributes, so the glow is the one difference between them.
    const std::string text = R"(bg-color="FF202830" text="Glow" text-color="FF80E0FF" fontsize="20" text-y="40" )";
    // The text box starts at the bottom edge: it has no height left.
    auto glowing = ReadDrawable(text + R"(text-glow="1")", context, false, kWidth, 40);
    // The last argument makes the parent 40 high. With text-y at 40, the text box has 40 - 40 = 0
    // left, which leaves a glow no area to work on.
    auto plain = ReadDrawable(text, context, false, kWidth, 40);
    EXPECT_TRUE(SameImage(PaintLook(*glowing, Paint::Draw), PaintLook(*plain, Paint::Draw)));
}

TEST(DrawablePainting, GlowNeedsAVisibleTextColour)
{
    XmlBuildContext context;
    // The colour parts are those of a bright blue, but the alpha is 00. Neither the glow nor the
    // letters may show, so the result equals the bare background.
    auto glowing = ReadDrawable(R"(bg-color="FF202830" text="Glow" text-color="0080E0FF" text-glow="1")", context);
    auto background = ReadDrawable(R"(bg-color="FF202830")", context);
    EXPECT_TRUE(SameImage(PaintLook(*glowing, Paint::Draw), PaintLook(*background, Paint::Draw)));
}

TEST(DrawablePainting, ZeroBorderThicknessDrawsNoBorderAndNoOutline)
{
    XmlBuildContext context;
    // The border is switched on and both colours are opaque, so the thickness of 0 is the one
    // thing that can hold back the border and the outline.
    auto drawable = ReadDrawable(std::string(kBox) + R"(border="1" border-thickness="0" border-color="FFFFFFFF" )"
                                                     R"(grad-outline-color="FFFFFFFF")",
                                 context);
    auto plain = ReadDrawable(kBox, context);
    EXPECT_TRUE(SameImage(PaintLook(*drawable, Paint::Draw), PaintLook(*plain, Paint::Draw)));
}

// Both drawables hold the same single line, so the bounds may differ in position but not in
// height.
TEST(DrawablePainting, TextBoundsFollowTheJustification)
{
    XmlBuildContext context;
    auto top = ReadDrawable(R"(text="One line" fontsize="12" text-multiline="1" text-justify="t")", context);
    auto bottom = ReadDrawable(R"(text="One line" fontsize="12" text-multiline="1" text-justify="b")", context);
    const juce::Rectangle<float> high = top->GetTextBounds();
    const juce::Rectangle<float> low = bottom->GetTextBounds();
    EXPECT_FLOAT_EQ(high.getY(), 0.0f);
    // At the top the bounds start at exactly 0. At the bottom they may miss the parent's edge by
    // up to one pixel.
    EXPECT_NEAR(low.getBottom(), static_cast<float>(kHeight), 1.0f);
    EXPECT_FLOAT_EQ(high.getHeight(), low.getHeight());
}

// ---- Skins ----

class DrawableSkins : public ::testing::Test
{
protected:
    // Makes one skin, "night", with one style, "title", in green. The tests below rely on nothing
    // else being defined.
    void SetUp() override
    {
        const Testing::Xml xml(R"(<skin name="night"><style name="title" color="FF00FF00"/></skin>)");
        AColour::Instance().ReadSkin(xml.Root(), context);
    }
    // AColour is one shared instance, so the skin read in SetUp would otherwise stay for the tests
    // that follow.
    void TearDown() override { AColour::Destroy(); }
    XmlBuildContext context;
};

TEST_F(DrawableSkins, RecolourTheTextByItsStyle)
{
    // The skin must be chosen before the drawable is read, because the style is looked up during
    // reading. The black given in the XML then yields to the style's green.
    context.mCurrentSkin = "night";
    auto drawable = ReadDrawable(R"(text="x" text-color="FF000000" text-color-style="title")", context);
    EXPECT_EQ(drawable->GetTextColour(), juce::Colour(0xFF00FF00u));
}

TEST_F(DrawableSkins, ReportMissingSkinsAndStyles)
{
    // This drawable names no style, so there is nothing to look up and even a skin that does not
    // exist raises no error.
    auto unstyled = ReadDrawable(R"(text="x")", context);
    EXPECT_EQ(ThrownMessage([&] { unstyled->ApplySkin("absent"); }), "<nothing thrown>");
    context.mCurrentSkin = "day";
    // The style name is good, but no skin called "day" was read, so the error concerns the skin.
    EXPECT_EQ(ThrownMessage([&] { ReadDrawable(R"(text-color-style="title")", context); }), "invalid map<K, T> key");
    context.mCurrentSkin = "night";
    // Here the skin exists and lacks the style, which gives a different message from the unknown
    // skin above.
    EXPECT_EQ(ThrownMessage([&] { ReadDrawable(R"(text-color-style="subtitle")", context); }),
              "This font style doesn't exist");
}

} // namespace
} // namespace Velquin::JuceVelquinLib
