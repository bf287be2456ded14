// Named colours: colour texts of the GUI XML, the default table and skins.
#include "UiTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Velquin::JuceVelquinLib {
namespace {

using DeclarativeUI::XmlBuildContext;
using Testing::ThrownMessage;
using Testing::Xml;

// AColour is one shared instance, so it is dropped before and after each test; a colour or skin
// set by one test would otherwise be seen by the next.
class AColourTest : public ::testing::Test
{
protected:
    void SetUp() override { AColour::Destroy(); }
    void TearDown() override { AColour::Destroy(); }
};

// The colour as eight hexadecimal digits, or the message of what was thrown.
std::string Resolved(const XmlBuildContext& context, const std::string& text)
{
    try
    {
        // Padding restores the leading zeros that the hex conversion drops: transparent white
        // comes out as ffffff and becomes 00FFFFFF.
        return juce::String::toHexString(static_cast<int>(AColour::ResolveColour(context, text).getARGB()))
            .paddedLeft('0', 8)
            .toUpperCase()
            .toStdString();
    }
    catch (const std::invalid_argument&)
    {
        // This handler has to stand before the general one, since std::invalid_argument is a
        // std::exception too. The fixed word keeps the expected value independent of the library's
        // message text.
        return "invalid_argument";
    }
    catch (const std::exception& e)
    {
        // The bare throw passes the exception being handled on to ThrownMessage; it works because
        // the lambda runs while this handler is still active.
        return ThrownMessage([&] { throw; });
    }
}

TEST_F(AColourTest, ColourTextsOfTheGuiXml)
{
    XmlBuildContext context;
    context.mNamedColours["panel"] = juce::Colour(0xFF123456u);
    // Almost black, so it can't be confused with the standard blue, FF0000FF.
    context.mNamedColours["blue"] = juce::Colour(0xFF000001u);
    // Magenta on purpose: if the alias were applied before the standard names, "red" would give
    // FFFF00FF instead of FFFF0000.
    context.mStringConstants["red"] = "ff00ff";
    context.mStringConstants["C1"] = "ff0000";
    context.mStringConstants["THEME"] = "panel";
    // Six digits get the alpha FF and eight bring their own, so 00ffff is opaque cyan but 00ffffff
    // is transparent white. Parsing stops at the first character that is no hex digit: 12345g
    // yields 0x12345, hence FF012345, while zzzzzz has no digit to start with and throws. In C1x
    // the alias is replaced inside the text, which leaves the seven characters ff0000x.
    struct Case
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"red", "FFFF0000"},       // a standard name beats the alias of the same key
        {"Red", "FFFF0000"},
        {"  red  ", "FFFF0000"},
        {"white", "FFFFFFFF"},
        {"White", "Attribute color malformed White"},
        {"transparentwhite", "00FFFFFF"},
        {" TransparentBlack", "00000000"},
        {"ff8800", "FFFF8800"},
        {"0xff8800", "FFFF8800"},
        {"80ff8800", "80FF8800"},
        {"0X80ff8800", "80FF8800"},
        {"#ff8800", "Attribute color malformed #ff8800"},
        {"", "Attribute color malformed "},
        {"00ffff", "FF00FFFF"},
        {"00ffffff", "00FFFFFF"},
        {"12345g", "FF012345"},
        {"zzzzzz", "invalid_argument"},
        {"panel", "FF123456"},  // a colour constant of the GUI
        {"blue", "FF000001"},   // wins over the standard colour
        {"THEME", "FF123456"},  // a constant reached through an alias
        {"C1", "FFFF0000"},     // parsed after the alias
        {"C1x", "Attribute color malformed ff0000x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolved(context, c.text), c.expected) << "'" << c.text << "'";

    // An attribute resolves through the same named colours as a plain text. A null attribute
    // throws instead of giving a default, so callers must test for it first.
    Xml xml(R"(<e color="panel"/>)");
    EXPECT_EQ(AColour::GetColourFromAttribute(xml.Root()->first_attribute("color"), context).getARGB(), 0xFF123456u);
    EXPECT_EQ(ThrownMessage([&] { AColour::GetColourFromAttribute(nullptr, context); }),
              "Attribute color empty - should be tested before calling function");
}

TEST_F(AColourTest, TheDefaultTableAnswersRedForAMissingName)
{
    Testing::LogCapture log("gui debug\n");
    AColour& colours = AColour::Instance();
    // The list below has 21 rows too, so a default added to the table fails here until it gets a
    // row.
    EXPECT_EQ(colours.GetDefaultColours().size(), 21u);
    const std::pair<const char*, juce::uint32> defaults[] = {
        {kComboboxText, 0xFFFFFFFF}, {kComboboxBg, 0xFF050505}, {kPopupmenuBg, 0xFF2A2F39},
        {kPopupmenuActiveBg, 0xFFD3D3D3}, {kPopupmenuText, 0xFFD3D3D3}, {kPopupmenuActiveText, 0xFF2A2F39},
        {kScrollbarBg, 0x00FFFFFF}, {kScrollbarThumb, 0xFF6B6B6F}, {kLabelPassive, 0xFF7AACDE},
        {kLabelActiveBlue, 0xFFBFDFFF}, {kLabelActiveOrange, 0xFFFF9900}, {kBgDarkblue, 0xFF0F1D2A},
        {kQuentaDarkgrey, 0xFF1A1A1A}, {kQuentaGrey, 0xFFD1D1D1}, {kQuentaBlue, 0xFF008FF7},
        {kScDefaultText, 0xFF000000}, {kScHover, 0x00FFFFFF}, {kWindowBg, 0xFF27272D},
        {kWindowTitleText, 0xFFB3B3B3}, {kWindowTitleTextInactive, 0xFFB3B3B3}, {kWindowTitleBg, 0xFF111015},
    };
    for (const auto& [name, argb] : defaults)
        EXPECT_EQ(colours.GetColour(name).getARGB(), argb) << name;
    // Checked before the misses below, so the two log lines counted there can come from nothing
    // but those two lookups.
    EXPECT_FALSE(log.Contains("not found"));

    EXPECT_EQ(colours.GetColour("missing").getARGB(), 0xFFFF0000u);
    // Asked twice to show that a miss is not remembered: it is logged again, and the table still
    // holds 21 colours afterwards.
    EXPECT_EQ(colours.GetColour("missing").getARGB(), 0xFFFF0000u);
    EXPECT_EQ(log.Matching("Colour missing not found.").size(), 2u);
    EXPECT_EQ(colours.GetDefaultColours().size(), 21u);

    colours.SetColour(kComboboxBg, juce::Colours::blue);
    EXPECT_EQ(colours.GetColour(kComboboxBg), juce::Colours::blue);
    // Setting is stricter than reading: an unknown name throws and adds no entry, where GetColour
    // answers red.
    EXPECT_EQ(ThrownMessage([&] { colours.SetColour("missing", juce::Colours::blue); }), "Colour missing not defined.");
    EXPECT_EQ(colours.GetDefaultColours().size(), 21u);

    // The changed combo box background goes with the instance. The next check calls Instance()
    // afresh because the reference held above belongs to the destroyed one.
    AColour::Destroy();
    EXPECT_EQ(AColour::Instance().GetColour(kComboboxBg).getARGB(), 0xFF050505u);
}

TEST_F(AColourTest, SkinsMergeTheirStyles)
{
    XmlBuildContext context;
    context.mNamedColours["accent"] = juce::Colour(0xFF00AA00u);
    // The two "dark" elements share a name so that their merge can be checked, and "accent"
    // resolves only through the context's named colours.
    Xml xml(R"(<lookandfeel>
                 <skin name="dark"><style name="title" color="red"/><entry name="body" color="accent"/></skin>
                 <skin name="dark"><style name="title" color="00ff00"/><style name="extra" color="blue"/></skin>
                 <skin name="empty"><entry name="x" color="red"/></skin>
                 <skin name="bad"><style color="red"/></skin>
               </lookandfeel>)");
    AColour& colours = AColour::Instance();
    XmlNode* skin = xml.Root()->first_node("skin");
    colours.ReadSkin(skin, context);
    // The pointer is moved on within each call, so after these three reads it rests on "empty" and
    // "bad" is still unread.
    colours.ReadSkin(skin = skin->next_sibling("skin"), context);
    colours.ReadSkin(skin = skin->next_sibling("skin"), context);
    const AColour::SkinTable& skins = colours.GetSkins();
    // Three elements were read but one table exists: both "dark" ones share it, and "empty", which
    // has an entry but no style, leaves none.
    ASSERT_EQ(skins.size(), 1u);
    const auto& dark = skins.at("dark");
    // The first element gives title and body, the second replaces title and adds extra: three
    // colours, with the later title, 00ff00, in force.
    EXPECT_EQ(dark.size(), 3u);
    EXPECT_EQ(dark.at("title").getARGB(), 0xFF00FF00u);
    EXPECT_EQ(dark.at("body").getARGB(), 0xFF00AA00u);
    EXPECT_EQ(dark.at("extra"), juce::Colours::blue);
    EXPECT_EQ(ThrownMessage([&] { colours.ReadSkin(skin->next_sibling("skin"), context); }),
              "style: Attribute (name) required not defined");
}

} // namespace
} // namespace Velquin::JuceVelquinLib
