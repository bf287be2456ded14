// The icon of a button: the icon record's reader and its refusals (text and location), the automatic
// layout beside, above or below the text, an explicit box, rotation, the icon-button look and the glyph
// swaps of the state; and the "button" and "buttoncontrolled" registries read and written by name.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/ButtonControlled.h"
#include "jucevelquinlib/src/widgets/CircularButton.h"

#include <boost/any.hpp>

#include <cmath>
#include <functional>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::AFont;
using JuceVelquinLib::Button;

// The three bytes are the UTF-8 form of the code point, so the constant can be pasted straight
// into the XML and compared byte for byte with the icon text read back. The code point lies in
// Unicode's private use area, where a glyph exists just in fonts that define one.
constexpr char kGlyph[] = "\xef\x80\x93"; // U+F013, a cog of the icon font

// Builds one button per call from a line of XML and reads the result back through the public
// getters, with the shipped fonts at hand for as long as the test runs.
class ButtonIconTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The font state is dropped before the base fixture starts, so that a test begins without
        // what an earlier one left there. TearDown mirrors the order: the base fixture goes first,
        // the fonts last.
        AFont::Destroy();
        WidgetFixture::SetUp();
    }
    void TearDown() override
    {
        WidgetFixture::TearDown();
        AFont::Destroy();
    }

    // The attributes are pasted in unescaped and must bring their own quotes. Null comes back when
    // the build is refused, so callers test the pointer and print Error(). The default box of 200
    // by 40 sets the fractions expected below: 20 pixels across are 0.1, 10 pixels down are 0.25.
    // A later call builds anew, and the tests then go on with the new pointer alone.
    Button* One(const std::string& attributes, const std::string& tag = "icon-button", int width = 200)
    {
        if (!Build("<" + tag + R"( title="B" x="0" y="0" w=")" + std::to_string(width) + R"(" h="40" )" + attributes +
                   "/>"))
            return nullptr;
        return Find<Button>("B");
    }

    // The glyph's width as a fraction of the button, as the layout measures it.
    static float GlyphShare(const Button& button)
    {
        // The width is rounded up to whole pixels before the division: a glyph of 17.2 pixels on a
        // button of 200 counts as 18 / 200 = 0.09. Without the same rounding here the expected
        // boxes would miss by more than the 1e-5 the layout test allows.
        const Button::TextAttribute& icon = button.GetIcon();
        return std::ceil(icon.iconFont.getStringWidthFloat(juce::String::fromUTF8(icon.iconText.c_str()))) /
               static_cast<float>(button.getWidth());
    }

    // As a member of the fixture it is constructed before SetUp and destroyed after TearDown, so
    // it outlives both calls of AFont::Destroy.
    ShippedFontsFolder mFonts;
};

TEST_F(ButtonIconTest, TheReaderFillsTheRecord)
{
    Button* button = One(std::string(R"(icon-text=")") + kGlyph + R"(" icon-fontsize="20" icon-rotation="90")");
    ASSERT_NE(button, nullptr) << Error();
    const Button::TextAttribute& icon = button->GetIcon();
    EXPECT_TRUE(icon.isIcon);
    EXPECT_EQ(icon.iconFontName, "fontawesome-webfont.ttf");
    EXPECT_EQ(icon.iconFont.getTypefaceName(), "FontAwesome");
    EXPECT_EQ(icon.iconText, kGlyph);
    // The size as read stays in pixels next to the derived ratio: 20 read on a width of 200 gives
    // 0.1.
    EXPECT_FLOAT_EQ(icon.iconSizeRead, 20.0f);
    // Pixels become a fraction of the width once loaded; the font follows the width.
    EXPECT_FLOAT_EQ(icon.iconSizeRatio, 0.1f);
    // The height is the ratio times the width again, 0.1 * 200 = 20.
    EXPECT_FLOAT_EQ(icon.iconFont.getHeight(), 20.0f);
    // The attribute is in degrees, the record in radians: 90 becomes pi / 2.
    EXPECT_NEAR(icon.rotation, 3.1415927f / 2.0f, 1e-6f);
    // The icon-button look, under the element's own colours.
    EXPECT_EQ(button->GetHoverColour(), juce::Colour(0x44FFFFFFu));
    EXPECT_EQ(button->GetDrawableBackground(), juce::Colour(0xFF000000u));
    EXPECT_EQ(button->GetDisableColour(), juce::Colour(0x7FFFFFFFu));
    // A second button shows the precedence: the black background of the icon look is a default,
    // which a colour given on the element replaces.
    button = One(R"(bg-color="FF334455")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_EQ(button->GetDrawableBackground(), juce::Colour(0xFF334455u));
    // "is-icon" on a plain button, also through a constant; without it no icon.
    EXPECT_TRUE(One(R"(is-icon="1")", "button")->GetIcon().isIcon);
    EXPECT_FALSE(One("", "button")->GetIcon().isIcon);
}

TEST_F(ButtonIconTest, RefusedIconAttributes)
{
    // A case passes when no button comes back and the error holds both the message and the place
    // it was raised.
    struct Case
    {
        const char* attributes;
        const char* error;
        // Searched with an opening parenthesis in front, so a function name has to stand first
        // inside the brackets of the error text.
        const char* location;
    };
    // The messages are matched as exact substrings, spacing included, so rewording one in the
    // reader means changing it here too. The first two rows each pair one explicit box attribute
    // with one of the automatic layout; the third pairs the common margin with a one-sided one.
    const Case cases[] = {
        {R"(icon-x="2" vertical-icon="1")",
         "icon-button: icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and text-before-icon.",
         "Velquin::JuceVelquinLib::Button::GetIconAttribute"},
        {R"(icon-h="2" icon-margin="3")",
         "icon-button: icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and text-before-icon.",
         "Velquin::JuceVelquinLib::Button::GetIconAttribute"},
        {R"(icon-margin="2" icon-margin-after="3")",
         "icon-button: Can't set icon-margin if icon-margin-before or icon-margin-after is set.",
         "Velquin::JuceVelquinLib::Button::GetIconAttribute"},
        {R"(icon-rotation="400")", "attribute icon-rotation too big: 400", ""},
        {R"(vertical-icon="yes")", "vertical-icon", ""},
        {R"(hover-active-color="transparentwhite")",
         "Cannot use transparentwhite colour for attribute hover-active-color on component icon-buttonas it is the "
         "default value",
         "Velquin::JuceVelquinLib::Button::GetToggleAttribute"},
        {R"(img-off="nothing.png")", "Can't find image for button B",
         "Velquin::JuceVelquinLib::Button::SetToggleAttributes"},
    };
    for (const Case& c : cases)
    {
        // Null alone would also come from a button that was built but not found; the two searches
        // in the error text tell a refusal from that.
        EXPECT_EQ(One(c.attributes), nullptr) << c.attributes;
        const std::string raw = mBuilder->GetLastError();
        EXPECT_NE(raw.find(c.error), std::string::npos) << c.attributes << "\n" << raw;
        EXPECT_NE(raw.find(std::string("(") + c.location), std::string::npos) << c.attributes << "\n" << raw;
    }
}

// The glyph's width depends on the font, so the expected boxes are functions of its measured share
// m instead of fixed numbers. Values of x and w are fractions of the button's width, y and h of
// its height.
TEST_F(ButtonIconTest, AutomaticLayout)
{
    struct Case
    {
        const char* attributes;
        // Expected boxes from m, the glyph's share of the width, and W = 200.
        std::function<float(float)> iconX, iconW, iconY, iconH, textX, textW, textY, textH;
    };
    // Two helpers keep the table readable: k makes a function that ignores m and returns a
    // constant, f turns a lambda into the std::function the fields hold.
    const auto k = [](float v) { return [v](float) { return v; }; };
    const auto f = [](std::function<float(float)> g) { return g; };
    // Worked with m = 0.1. Glyph first: the margin is min(0.45, 0.04) = 0.04, since 8 / 200 =
    // 0.04; the icon box starts at 0 and includes that margin, so it is 0.14 wide, and the text
    // runs from 0.18 over 0.82. The min matters for a glyph wider than 0.92 of the button, where
    // half the remaining space is less than 8 pixels. Text first with a margin of 10: 0.05 on both
    // sides of the glyph, which starts at 0.85 and leaves the text 0.8.
    const Case cases[] = {
        // The glyph alone: centred, or from the margin before.
        {"", f([](float m) { return (1 - m) / 2; }), f([](float m) { return m; }), k(0), k(1), k(0), k(0), k(0), k(0)},
        {R"(icon-margin-before="20")", k(0.1f), f([](float m) { return m; }), k(0), k(1), k(0), k(0), k(0), k(0)},
        // Beside the text, glyph first: the default margins of 8 pixels.
        {R"(text="Open")", k(0), f([](float m) { return std::min((1 - m) / 2, 0.04f) + m; }), k(0), k(1),
         f([](float m) { return std::min((1 - m) / 2, 0.04f) + m + 0.04f; }),
         f([](float m) { return 1 - (std::min((1 - m) / 2, 0.04f) + m + 0.04f); }), k(0), k(1)},
        // Text first: the glyph at the right, after its margin.
        {R"(text="Open" text-before-icon="1" icon-margin="10")", f([](float m) { return 1 - m - 0.05f; }),
         f([](float m) { return m; }), k(0), k(1), k(0), f([](float m) { return 1 - m - 0.1f; }), k(0), k(1)},
        // Above the text, and below it.
        {R"(text="Open" vertical-icon="1")", f([](float m) { return (1 - m) / 2; }), f([](float m) { return m; }),
         k(0.1f), k(0.5f), k(0), k(1), k(0.45f), k(0.5f)},
        {R"(text="Open" vertical-icon="1" text-before-icon="1")", f([](float m) { return (1 - m) / 2; }),
         f([](float m) { return m; }), k(0.45f), k(0.5f), k(0), k(1), k(0.1f), k(0.5f)},
    };
    for (const Case& c : cases)
    {
        Button* button = One(std::string(R"(icon-text=")") + kGlyph + R"(" icon-fontsize="20" )" + c.attributes);
        ASSERT_NE(button, nullptr) << c.attributes << Error();
        const float m = GlyphShare(*button);
        // With a share of 0 the width checks would compare 0 with 0 and pass without a glyph, so
        // the case stops here.
        ASSERT_GT(m, 0.0f);
        const Button::TextAttribute& icon = button->GetIcon();
        // Four floats in the order x, y, width, height, which is why index 2 is compared with
        // textW and index 1 with textY.
        const float* text = button->GetTextBox();
        EXPECT_NEAR(icon.x, c.iconX(m), 1e-5f) << c.attributes;
        EXPECT_NEAR(icon.w, c.iconW(m), 1e-5f) << c.attributes;
        EXPECT_NEAR(icon.y, c.iconY(m), 1e-5f) << c.attributes;
        EXPECT_NEAR(icon.h, c.iconH(m), 1e-5f) << c.attributes;
        // The first two rows have no text, so their zeros in the text columns are fillers that are
        // not compared.
        if (button->GetText().empty())
            continue; // the text box is the drawable's own
        EXPECT_NEAR(text[0], c.textX(m), 1e-5f) << c.attributes;
        EXPECT_NEAR(text[2], c.textW(m), 1e-5f) << c.attributes;
        EXPECT_NEAR(text[1], c.textY(m), 1e-5f) << c.attributes;
        EXPECT_NEAR(text[3], c.textH(m), 1e-5f) << c.attributes;
    }
}

TEST_F(ButtonIconTest, AnExplicitBoxRunsToTheEdgesItDoesNotGive)
{
    // Just the left edge and the height are given. 50 / 200 puts x at 0.25 and the width takes the
    // rest, 0.75; y falls to the top, and 10 / 40 makes the height 0.25.
    Button* button = One(std::string(R"(icon-text=")") + kGlyph + R"(" icon-x="50" icon-h="10")");
    ASSERT_NE(button, nullptr) << Error();
    const Button::TextAttribute& icon = button->GetIcon();
    EXPECT_FALSE(icon.automaticLayout);
    EXPECT_FLOAT_EQ(icon.x, 0.25f);
    EXPECT_FLOAT_EQ(icon.w, 0.75f);
    EXPECT_FLOAT_EQ(icon.y, 0.0f);
    EXPECT_FLOAT_EQ(icon.h, 0.25f);
    // A resize keeps the fractions.
    button->setSize(400, 80);
    // The box moves with the button: 0.25 of the new width of 400 is 100 pixels, no longer the 50
    // of the XML.
    EXPECT_FLOAT_EQ(button->GetIcon().x, 0.25f);
}

TEST_F(ButtonIconTest, TheGlyphIsDrawnInItsBoxAndRotated)
{
    // A glyph in the left half of a white-on-black button; turned by half a turn about its box's centre it
    // stays in that half, and a quarter turn keeps it centred.
    const std::string glyph = std::string(R"(icon-text=")") + kGlyph + R"(" icon-fontsize="30" text-color="FFFFFFFF" )";
    // The box covers x from 0 to 100 and its centre is at x = 50, so half a turn maps it onto
    // itself. Turning about the button's centre at x = 100 would carry the glyph into the right
    // half, which the second count would catch.
    for (const char* rotation : {"0", "180"})
    {
        Button* button = One(glyph + R"(icon-x="0" icon-w="100" icon-rotation=")" + rotation + "\"");
        ASSERT_NE(button, nullptr) << Error();
        const juce::Image image = PaintImage(200, 40, [&](juce::Graphics& g) { button->Draw(g); });
        int left = 0;
        int right = 0;
        // Pixels are counted by half because the glyph's exact shape depends on the font. The 0.5
        // threshold leaves out the dim, smoothed edge pixels.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.5f)
                    ++(x < 100 ? left : right);
        EXPECT_GT(left, 20) << rotation;
        EXPECT_EQ(right, 0) << rotation;
    }
    // No glyph text: nothing but the background.
    Button* button = One(R"(text-color="FFFFFFFF")");
    ASSERT_NE(button, nullptr) << Error();
    const juce::Image image = PaintImage(200, 40, [&](juce::Graphics& g) { button->Draw(g); });
    // The middle of the button is where the automatic layout would centre a lone glyph, so a stray
    // one would show up at this pixel.
    EXPECT_EQ(image.getPixelAt(100, 20), juce::Colour(0xFF000000u));
}

TEST_F(ButtonIconTest, TheStateSwapsTheGlyph)
{
    // "text-active" on an icon button is its glyph for "on"; with "icon-text-active" too, it is the text.
    Button* button = One(R"(monostable="0" icon-text="A" text-active="B")");
    ASSERT_NE(button, nullptr) << Error();
    // The button has no text of its own, so "B" must arrive as the glyph while GetText stays
    // empty. Switching off brings back "A", so the glyph for "off" has to survive the swap.
    button->SetToggleState(true);
    EXPECT_EQ(button->GetIcon().iconText, "B");
    EXPECT_EQ(button->GetText(), "");
    button->SetToggleState(false);
    EXPECT_EQ(button->GetIcon().iconText, "A");

    button = One(R"(monostable="0" text="off" icon-text="A" text-active="on" icon-text-active="B")");
    ASSERT_NE(button, nullptr) << Error();
    button->SetToggleState(true);
    EXPECT_EQ(button->GetIcon().iconText, "B");
    EXPECT_EQ(button->GetText(), "on");
    button->SetToggleState(false);
    EXPECT_EQ(button->GetIcon().iconText, "A");
    EXPECT_EQ(button->GetText(), "off");

    // The slot sets the glyph, and an empty one turns the icon off.
    UI::SignalSlotEntry entry;
    // The slot arrives as a boost::any. The cast must name the stored std::function type exactly,
    // with its const reference parameter, or it throws bad_any_cast.
    ASSERT_TRUE(button->GetSlot("SetIconText", entry));
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("C");
    EXPECT_EQ(button->GetIcon().iconText, "C");
    boost::any_cast<std::function<void(const std::string&)>>(entry.value)("");
    EXPECT_FALSE(button->GetIcon().isIcon);
}

TEST_F(ButtonIconTest, AMissingIconFontIsLoggedAndTheDefaultFontDraws)
{
    // An unknown font file does not refuse the build. The record keeps the name as it was asked
    // for, while the font itself still has a usable height.
    Button* button = One(R"(icon-text="A" icon-font="none.ttf")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_EQ(button->GetIcon().iconFontName, "none.ttf");
    EXPECT_GT(button->GetIcon().iconFont.getHeight(), 0.0f);
}

TEST_F(ButtonIconTest, TheButtonRegistryReadsAndWritesByName)
{
    // The file has to exist before "img-on" is written further down.
    WriteImage("on.png", 4, 4, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); });
    Button* button = One(std::string(R"(monostable="0" text="T" icon-text=")") + kGlyph + R"(" icon-fontsize="20")");
    ASSERT_NE(button, nullptr) << Error();
    EXPECT_EQ(button->GetAttributeRegistry().GetClassName(), "button");
    // Written and read values are kept apart, so a row could also describe an attribute that reads
    // back differently.
    struct Case
    {
        const char* name;
        UI::AttributeValue written;
        UI::AttributeValue read;
    };
    // The writes pile up on one button, and the checks after the loop depend on them: the colours,
    // the "ON" text and the icon size of 30 are still in force there.
    const Case cases[] = {
        {"monostable", true, true},
        {"istrigonmousedown", true, true},
        {"right-click-only", true, true},
        {"text-color-active", juce::Colour(0xFF112233u), juce::Colour(0xFF112233u)},
        {"text-color-hover", juce::Colour(0xFF223344u), juce::Colour(0xFF223344u)},
        {"bg-active-color", juce::Colour(0xFF334455u), juce::Colour(0xFF334455u)},
        {"border-active-color", juce::Colour(0xFF445566u), juce::Colour(0xFF445566u)},
        {"border-hover-color", juce::Colour(0xFF556677u), juce::Colour(0xFF556677u)},
        {"hover-active-color", juce::Colour(0xFF667788u), juce::Colour(0xFF667788u)},
        {"text-active", std::string("ON"), std::string("ON")},
        {"icon-text-active", std::string("X"), std::string("X")},
        {"icon-fontsize", 30.0, 30.0},
        {"icon-margin-before", 10.0, 10.0},
        {"icon-margin-after", 6.0, 6.0},
        {"vertical-icon", true, true},
        {"text-before-icon", true, true},
        {"icon-font", std::string("Velquin.ttf"), std::string("Velquin.ttf")},
        {"icon-text", std::string("Y"), std::string("Y")},
        {"is-icon", false, false},
    };
    for (const Case& c : cases)
    {
        button->SetAttribute(c.name, c.written);
        const UI::AttributeValue read = button->GetAttribute(c.name);
        // 30 pixels are held as 30 / 200 = 0.15 in a float and multiplied back on reading, so an
        // exact comparison could fail on rounding.
        if (c.read.GetKind() == UI::AttributeKind::Double) // pixels through a fraction of the width
            EXPECT_NEAR(read.ToDouble(), c.read.ToDouble(), 1e-4) << c.name;
        else
            EXPECT_TRUE(read == c.read) << c.name << ": " << read.Describe();
    }
    button->SetAttribute("img-on", std::string("on.png"));
    // Just the end is compared, since the name read back may carry the folder in front.
    EXPECT_TRUE(juce::String(button->GetAttribute("img-on").ToString()).endsWith("on.png"));
    // The writes act on the button: the state's colours apply once it is on, the icon font follows the size.
    EXPECT_TRUE(button->GetAttribute("monostable").ToBool());
    // The loop wrote these colours while the button was off; switching on is what brings them to
    // the surface.
    button->SetToggleState(true);
    EXPECT_EQ(button->GetTextColour(), juce::Colour(0xFF112233u));
    EXPECT_EQ(button->GetDrawableBackground(), juce::Colour(0xFF334455u));
    EXPECT_EQ(button->GetText(), "ON");
    EXPECT_FLOAT_EQ(button->GetIcon().iconFont.getHeight(), 30.0f);
    // The defaults the registry gives.
    const UI::AttributeRegistry& registry = button->GetAttributeRegistry();
    EXPECT_TRUE(registry.GetAccessor("icon-fontsize").defaultValue == 14.0);
    // The default margin reads -1, not the 8 pixels the automatic layout uses when none is given.
    EXPECT_TRUE(registry.GetAccessor("icon-margin-before").defaultValue == -1.0);
    // This is the transparent white that the reader refuses for several state colours, because it
    // is the value they hold when nothing was set.
    EXPECT_TRUE(registry.GetAccessor("text-color-active").defaultValue == juce::Colour(0x00FFFFFFu));
    // Smart-component attributes come along.
    EXPECT_NO_THROW(registry.GetAccessor("hover-color"));
}

// The registry's name tells which attribute table a class uses: the parameter button has one of
// its own, through which the plain button's attributes can still be reached, and the circular
// button reports the plain one.
TEST_F(ButtonIconTest, ParameterButtonsHaveTheirRegistries)
{
    // Both parameters are added before the build because the XML refers to them by name.
    AddParam(3, "Bypass");
    AddParam(4, "Mode").items = {"A", "B", "C"};
    ASSERT_TRUE(Build(std::string(R"(<icon-buttoncontrolled title="C" x="0" y="0" w="40" h="20" param="Bypass" icon-text=")") +
                      kGlyph + R"("/><circularbutton title="R" x="0" y="20" w="40" h="20" param="Mode"/>)"))
        << Error();
    auto* controlled = Find<JuceVelquinLib::ButtonControlled>("C");
    ASSERT_NE(controlled, nullptr);
    EXPECT_TRUE(controlled->GetIcon().isIcon);
    EXPECT_EQ(controlled->GetAttributeRegistry().GetClassName(), "buttoncontrolled");
    controlled->SetAttribute("text-active", std::string("ON"));
    EXPECT_TRUE(controlled->GetAttribute("text-active") == std::string("ON"));
    auto* circular = Find<JuceVelquinLib::CircularButton>("R");
    ASSERT_NE(circular, nullptr);
    EXPECT_EQ(circular->GetAttributeRegistry().GetClassName(), "button");
}

} // namespace
} // namespace Velquin::Testing
