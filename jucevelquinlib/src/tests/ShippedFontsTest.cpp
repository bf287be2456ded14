// The fonts shipped with the product, as the build made them: each loads through AFont, each glyph the
// widgets draw has an outline in the font that its code point selects, and a loaded font keeps its family
// when JUCE resolves it again for another style.
#include "ShippedFontsSupport.h"

#include "jucevelquinlib/src/AFont.h"
#include "jucevelquinlib/src/ALookAndFeel.h"

#include <gtest/gtest.h>

namespace Velquin::JuceVelquinLib {
namespace {

class ShippedFonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AFont::Destroy();
        juce::LookAndFeel::setDefaultLookAndFeel(&ALookAndFeel::Instance());
    }
    void TearDown() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        ALookAndFeel::Destroy();
    }

    Testing::ShippedFontsFolder mFonts;

    static bool HasOutline(const juce::Font& font, juce::juce_wchar code)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getTypefacePtr()->getGlyphPositions(juce::String::charToString(code), glyphs, offsets);
        juce::Path outline;
        return glyphs.size() == 1 && glyphs[0] > 0 && font.getTypefacePtr()->getOutlineForGlyph(glyphs[0], outline) &&
               !outline.isEmpty();
    }
};

TEST_F(ShippedFonts, EachLoadsWithItsFamily)
{
    EXPECT_EQ(ALookAndFeel::Instance().GetIconFont().getTypefaceName(), "FontAwesome");
    EXPECT_EQ(ALookAndFeel::Instance().GetTextFont().getTypefaceName(), "Roboto Condensed");
    EXPECT_EQ(ALookAndFeel::Instance().GetBrandFont().getTypefaceName(), "Velquin");
}

TEST_F(ShippedFonts, EachCodePointHasAnOutlineInTheFontItSelects)
{
    // U+E900 to U+EAFF come from the brand font, U+F000 to U+F2FF from the icon font.
    const juce::juce_wchar brand[] = {0xE900, 0xE905, 0xE908, 0xE90E, 0xE90F, 0xE914, 0xE961, 0xE970, 0xE97D,
                                      0xE982, 0xE9C7, 0xE9F5, 0xEA0A, 0xEA0D, 0xEA12, 0xEA1A, 0xEA1B, 0xEA1C};
    const juce::juce_wchar icon[] = {0xF0D7, 0xF0D8, 0xF0DA};
    const juce::Font brandFont = ALookAndFeel::Instance().GetBrandFont();
    const juce::Font iconFont = ALookAndFeel::Instance().GetIconFont();
    for (juce::juce_wchar code : brand)
        EXPECT_TRUE(HasOutline(brandFont, code)) << std::hex << code;
    for (juce::juce_wchar code : icon)
        EXPECT_TRUE(HasOutline(iconFont, code)) << std::hex << code;
}

TEST_F(ShippedFonts, AStyleChangeKeepsTheLoadedFamily)
{
    for (const char* name : {kBrandFontFile, kTextFontFile})
    {
        juce::Font font = AFont::Instance().GetFont(name);
        const juce::String family = font.getTypefaceName();
        font.setItalic(true);
        EXPECT_EQ(font.getTypefacePtr()->getName(), family) << name;
        font.setBold(true);
        EXPECT_EQ(font.getTypefacePtr()->getName(), family) << name;
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib
