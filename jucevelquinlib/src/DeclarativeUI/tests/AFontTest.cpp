// Fonts: installed typefaces and font files of the resource folder's "fonts/".
#include "UiTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/AFont.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace Velquin::JuceVelquinLib {
namespace {

using Testing::ThrownMessage;

const char* const kRegular = "RobotoCondensed-Regular.ttf";
const char* const kBold = "RobotoCondensed-Bold.ttf";
const char* const kPackageFolder = "/usr/share/fonts/truetype/roboto/unhinted/";

// A resources folder of its own whose "fonts/" holds copies of packaged font files.
class AFontTest : public ::testing::Test
{
protected:
    // Each test works on copies in its own folder, because some of them delete or add font files.
    // A skip here also skips the test body.
    void SetUp() override
    {
        if (!std::filesystem::exists(std::string(kPackageFolder) + kRegular))
            GTEST_SKIP() << "fonts-roboto-unhinted is not installed";
        // AFont is a singleton that caches typefaces. Dropping it first makes the next Instance()
        // start empty, so no font of an earlier test can answer.
        AFont::Destroy();
        mFonts = mEnv.MakeDir("resources/fonts");
        Resources::Instance().AddNewResourcesPath(mEnv.Path("resources"));
        for (const char* name : {kRegular, kBold})
            std::filesystem::copy_file(std::string(kPackageFolder) + name, mFonts + "/" + name);
    }
    void TearDown() override { AFont::Destroy(); }

    Testing::TestEnv mEnv;
    std::string mFonts;
};

TEST_F(AFontTest, AFontFileIsReadOnceAndMapsBackToItsFileName)
{
    Testing::LogCapture log("gui debug\ndescription debug\n");
    AFont& fonts = AFont::Instance();
    const juce::Font first = fonts.GetFont(kRegular);
    // With the file removed, a second GetFont can succeed only from the cache.
    std::filesystem::remove(mFonts + "/" + kRegular);
    const juce::Font second = fonts.GetFont(kRegular); // from the cache: the file is gone
    // Asked for twice but logged once: the second request never got as far as looking for the
    // file.
    EXPECT_EQ(log.Matching(std::string("Font ") + kRegular + " not available on the system").size(), 1u);
    EXPECT_EQ(first.getTypefacePtr(), second.getTypefacePtr());
    EXPECT_EQ(first.getTypefaceName(), "Roboto Condensed");
    // The name maps back to the file name that was asked for, not to the family name "Roboto
    // Condensed".
    EXPECT_EQ(fonts.GetFontName(first), kRegular);

    // Found again by family and style, also once JUCE has dropped the typeface for a style change.
    EXPECT_EQ(fonts.FindLoadedTypeface(juce::Font("Roboto Condensed", "Regular", 30.0f)), first.getTypefacePtr());
    // The bold file has to be loaded before the style change below, since GetTypefaceForFont is
    // expected to find its typeface among those loaded.
    const juce::Font bold = fonts.GetFont(kBold);
    juce::Font regularMadeBold = first;
    SetBold(regularMadeBold, true, "title");
    EXPECT_EQ(regularMadeBold.getTypefaceStyle(), "Bold");
    EXPECT_EQ(AFont::GetTypefaceForFont(regularMadeBold), bold.getTypefacePtr());
    EXPECT_TRUE(fonts.GetStylesOfFamily("Roboto Condensed").contains("Bold"));
    // Names are kept per family. Both files belong to "Roboto Condensed", so the bold font answers
    // with the regular file's name.
    EXPECT_EQ(fonts.GetFontName(bold), kRegular); // the family's first asked-for name stands
}

TEST_F(AFontTest, AFontFileDrawsWithItsOwnGlyphs)
{
    const juce::Font loaded = AFont::Instance().GetFont(kRegular).withHeight(40.0f);
    // The image starts transparent and has the same size on each call, so `inked` can count by
    // alpha and `same` can compare pixel by pixel using only the first image's bounds.
    auto draw = [](const juce::Font& font) {
        juce::Image image(juce::Image::ARGB, 400, 60, true);
        juce::Graphics g(image);
        g.setColour(juce::Colours::black);
        g.setFont(font);
        g.drawText("Hamburgefonstiv", image.getBounds(), juce::Justification::centredLeft, false);
        return image;
    };
    auto inked = [](const juce::Image& image) {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    };
    auto same = [](const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    const juce::Image withLoaded = draw(loaded);
    // Rules out a blank drawing first; two blank images would count as the same below.
    EXPECT_GT(inked(withLoaded), 200);
    juce::Font lookedUp(AFont::Instance().FindLoadedTypeface(loaded));
    // A font built from a typeface does not take over the 40 pixel height of `loaded`, so it is
    // set again before comparing.
    lookedUp.setHeight(40.0f);
    EXPECT_TRUE(same(withLoaded, draw(lookedUp)));
    EXPECT_FALSE(same(withLoaded, draw(juce::Font(40.0f)))); // not the default typeface's glyphs
}

TEST_F(AFontTest, InstalledNamesMissingFilesAndFilesThatAreNoFonts)
{
    Testing::LogCapture log("gui debug\n");
    AFont& fonts = AFont::Instance();
    // "<Sans-Serif>" is a placeholder: it resolves to the platform's default sans-serif family,
    // yet maps back to the placeholder and not to that family's name.
    const juce::Font sans = fonts.GetFont("<Sans-Serif>");
    EXPECT_EQ(sans.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ(fonts.GetFontName(sans), "<Sans-Serif>");
    const juce::StringArray& installed = fonts.GetSystemTypefaceNames();
    if (installed.contains("DejaVu Sans"))
    {
        const juce::Font dejavu = fonts.GetFont("DejaVu Sans");
        EXPECT_EQ(dejavu.getTypefaceName(), "DejaVu Sans");
        EXPECT_EQ(fonts.GetFontName(dejavu), "DejaVu Sans");
    }
    // Has to come before the missing font below, which logs this very text.
    EXPECT_FALSE(log.Contains("not available on the system"));

    // A failure is not cached: the second attempt looks again, logs again and throws the same
    // message, hence two log lines.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(ThrownMessage([&] { fonts.GetFont("Missing.ttf"); }), "Font Missing.ttf not existing on folder fonts/");
    EXPECT_EQ(log.Matching("Font Missing.ttf not available on the system").size(), 2u);

    mEnv.WriteFile("resources/fonts/Broken.ttf", "this is no font");
    // rfind with position 0 is a "starts with" test; what follows the colon is left open.
    EXPECT_EQ(ThrownMessage([&] { fonts.GetFont("Broken.ttf"); }).rfind("Font Broken.ttf is not a readable font file: ", 0),
              0u);
}

// What the editor's worker reads while the desktop is made is what the registry hands out afterwards:
// the font files without reading them again, and the default font's warmed typeface.
TEST_F(AFontTest, TheFontsReadAheadAreTheOnesHandedOut)
{
    Testing::LogCapture log("gui debug\n");
    mEnv.WriteFile("resources/fonts/Broken.ttf", "this is no font");
    mEnv.WriteFile("resources/fonts/notes.txt", "not a font");
    // Stays false for the whole call, so this covers a read that runs to its end.
    const std::atomic<bool> enough{false};
    AFont::ReadAhead ahead = AFont::ReadFontsAhead(enough);
    // Only the two Roboto files count: the text file and the unreadable font are left out without
    // an exception.
    ASSERT_EQ(ahead.files.size(), 2u);
    ASSERT_NE(ahead.warmDefault, nullptr);
    // Both pointers are copied before `ahead` is moved from.
    const juce::Typeface::Ptr regular = ahead.files.at(kRegular);
    const juce::Typeface::Ptr warm = ahead.warmDefault;

    AFont& fonts = AFont::Instance();
    fonts.UseReadAhead(std::move(ahead));
    // As the file is gone, GetFont can only hand out the typeface read ahead; the same pointer
    // proves it.
    std::filesystem::remove(mFonts + "/" + kRegular);
    EXPECT_EQ(fonts.GetFont(kRegular).getTypefacePtr(), regular);
    EXPECT_EQ(AFont::GetTypefaceForFont(juce::Font(12.0f)), warm);
    // The warmed typeface stands for the plain default font only, so a bold request must get
    // another one.
    EXPECT_NE(AFont::GetTypefaceForFont(juce::Font(12.0f, juce::Font::bold)), warm);
    // A file the worker could not read is still reported where it is asked for.
    EXPECT_EQ(ThrownMessage([&] { fonts.GetFont("Broken.ttf"); }).rfind("Font Broken.ttf is not a readable font file: ", 0),
              0u);
}

} // namespace
} // namespace Velquin::JuceVelquinLib
