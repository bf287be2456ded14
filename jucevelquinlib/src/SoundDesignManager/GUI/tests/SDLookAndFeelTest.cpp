// The sound design tool's drawing: the fold arrow, square buttons rounded away from a connected edge, and
// the white scroll bar; and that an instance of its own leaves the editor's shared look and feel alone.
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/SDLookAndFeel.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"

#include <gtest/gtest.h>

#include <memory>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using Velquin::Testing::PaintImage;

constexpr juce::uint32 kWhite = 0xFFFFFFFFu;

bool IsWhite(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB() == kWhite;
}

TEST(SDLookAndFeelTest, TheFoldArrowPointsDownAndTurnsHalfARadianWhenOn)
{
    SDLookAndFeel look;
    juce::ToggleButton button;
    button.setSize(12, 12);
    const struct
    {
        bool on;
        bool belowTheMiddle; // (6, 8): inside the arrow that points down
        bool upperRight;     // (8, 2)
        bool lowerLeft;      // (2, 8): inside the turned arrow only
    } cases[] = {{false, true, true, false}, {true, false, false, true}};
    for (const auto& c : cases)
    {
        button.setToggleState(c.on, juce::dontSendNotification);
        const juce::Image image =
            PaintImage(12, 12, [&](juce::Graphics& g) { look.drawToggleButton(g, button, false, false); });
        EXPECT_EQ(IsWhite(image, 6, 8), c.belowTheMiddle) << c.on;
        EXPECT_EQ(IsWhite(image, 8, 2), c.upperRight) << c.on;
        EXPECT_EQ(IsWhite(image, 2, 8), c.lowerLeft) << c.on;
    }
}

// Corners: square on a connected side, rounded (size 6) on the other; a free button is square all round.
TEST(SDLookAndFeelTest, ButtonsAreSquareExceptAwayFromAConnectedEdge)
{
    SDLookAndFeel look;
    juce::TextButton button;
    button.setSize(60, 20);
    const juce::Colour fill(0xFF3060C0u);
    const juce::Colour background(0xFFD8D8D8u);
    const struct
    {
        int flags;
        bool leftCornerFilled;
        bool rightCornerFilled;
    } cases[] = {
        {0, true, true},
        {juce::Button::ConnectedOnLeft, true, false},
        {juce::Button::ConnectedOnRight, false, true},
    };
    for (const auto& c : cases)
    {
        button.setConnectedEdges(c.flags);
        const juce::Image image = PaintImage(
            60, 20, [&](juce::Graphics& g) { look.drawButtonBackground(g, button, fill, false, false); });
        EXPECT_EQ(image.getPixelAt(0, 0) != background, c.leftCornerFilled) << c.flags;
        EXPECT_EQ(image.getPixelAt(59, 19) != background, c.rightCornerFilled) << c.flags;
        // The middle holds the colour, its saturation lowered without focus.
        const juce::Colour middle = image.getPixelAt(30, 10);
        EXPECT_NEAR(middle.getSaturation(), fill.getSaturation() * 0.9f, 0.02f) << c.flags;
    }
}

TEST(SDLookAndFeelTest, TheScrollBarIsAWhiteThumbInABlackSlot)
{
    SDLookAndFeel look;
    juce::ScrollBar bar(true);
    const juce::Image image = PaintImage(
        16, 100, [&](juce::Graphics& g) { look.drawScrollbar(g, bar, 0, 0, 16, 100, true, 30, 40, false, false); });
    EXPECT_TRUE(IsWhite(image, 0, 0));                     // outside the rounded slot
    EXPECT_EQ(image.getPixelAt(8, 10).getBrightness(), 0.0f); // the slot
    EXPECT_GT(image.getPixelAt(4, 50).getBrightness(), 0.9f); // the thumb
}

TEST(SDLookAndFeelTest, LooksOfItsParts)
{
    SDLookAndFeel look;
    juce::ScrollBar vertical(true);
    juce::ScrollBar horizontal(false);
    juce::TextButton button;
    button.setSize(60, 20);
    juce::ToggleButton arrow;
    arrow.setSize(24, 24);
    const juce::Image image = PaintImage(240, 140, [&](juce::Graphics& g) {
        g.fillAll(juce::Colour(0xFF27272Du));
        look.drawScrollbar(g, vertical, 10, 10, 16, 120, true, 40, 50, false, false);
        look.drawScrollbar(g, horizontal, 40, 114, 190, 16, false, 60, 80, false, false);
        const int edges[] = {0, juce::Button::ConnectedOnLeft, juce::Button::ConnectedOnRight};
        for (int i = 0; i < 3; ++i)
        {
            const juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(40 + 64 * i, 10);
            button.setConnectedEdges(edges[i]);
            look.drawButtonBackground(g, button, juce::Colour(0xFF47464Du), false, false);
        }
        for (const bool on : {false, true})
        {
            const juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(on ? 90 : 50, 50);
            arrow.setToggleState(on, juce::dontSendNotification);
            look.drawToggleButton(g, arrow, false, false);
        }
    });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "sound_design_look_and_feel", 12, 10));
}

// The tool's own instances come and go while the editor's shared colours and fonts stay.
TEST(SDLookAndFeelTest, AnInstanceOfItsOwnLeavesTheSharedResources)
{
    AColour::Instance();
    AFont::Instance();
    std::make_unique<SDLookAndFeel>().reset();
    EXPECT_TRUE(AColour::Exists());
    EXPECT_TRUE(AFont::Exists());
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
