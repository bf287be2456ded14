// Line and image drawables: read from their GUI XML elements, painted in software and compared with their
// approved images; the pixel rules of straight lines; images that cannot be found.
#include "ImageCheck.h"
#include "UiTestSupport.h"

#include "basictools/Resources.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"
#include "jucevelquinlib/src/DrawableImage.h"
#include "jucevelquinlib/src/DrawableLine.h"
#include "jucevelquinlib/src/VelquinImageManager.h"

#include <gtest/gtest.h>

namespace Velquin::JuceVelquinLib {
namespace {

using DeclarativeUI::XmlBuildContext;
using Testing::MatchesApproved;
using Testing::PaintImage;
using Testing::SameImage;
using Testing::ThrownMessage;

// The parent size is set before the attributes are parsed, because points are stored relative to
// the parent and parsing throws without its bounds. An exception from the parser passes to the
// caller, which the error tests rely on.
std::unique_ptr<DrawableLine> ReadLine(const std::string& attributes, int width = 200, int height = 100)
{
    // The attributes are pasted in as they are, so the caller supplies the quotes. The title is
    // already there and must not be given again.
    const Testing::Xml xml("<line title=\"line\" " + attributes + "/>");
    XmlBuildContext context;
    auto line = std::make_unique<DrawableLine>("line");
    line->SetParentSize(width, height);
    DrawableLine::GetDrawableLineAttribute(xml.Root(), *line, context);
    return line;
}

// The canvas has to have the size given to SetParentSize, or the drawing will not line up with the
// attribute values. The defaults here match those of ReadLine.
juce::Image Paint(IDrawable& drawable, int width = 200, int height = 100)
{
    return PaintImage(width, height, [&](juce::Graphics& g) { drawable.Draw(g); });
}

TEST(DrawableLine, LooksMatchApprovedImages)
{
    struct Look
    {
        const char* name;
        const char* attributes;
    } looks[] = {
        {"line_diagonal", R"(x1="10" y1="90" x2="190" y2="10" line-color="FF202060" line-thickness="3")"},
        {"line_arrow", R"(x1="20" y1="50" x2="180" y2="50" line-color="FF802020" line-thickness="2"
            arrow-width="12" arrow-length="8")"},
        {"line_straight_horizontal", R"(x1="10" y1="40" x2="190" y2="40" line-color="FF206020"
            line-thickness="4" straight-line="1")"},
    };
    for (const Look& look : looks)
    {
        auto line = ReadLine(look.attributes);
        EXPECT_TRUE(MatchesApproved(Paint(*line), look.name));
    }
    // The arrowhead scales with the parent; the line's thickness does not.
    auto doubled = ReadLine(looks[1].attributes);
    // No attribute is read again: the points are held as fractions, so x2 = 180 of 200 (0.9) now
    // lands at 360 of 400. The table index 1 must go on naming the arrow.
    doubled->SetParentSize(400, 200);
    EXPECT_TRUE(MatchesApproved(Paint(*doubled, 400, 200), "line_arrow_doubled"));
}

TEST(DrawableLine, AStraightVerticalLineFillsWholePixelsDownwardOnly)
{
    auto line = ReadLine(R"(x1="10" y1="20" x2="10" y2="60" line-color="FF000000" line-thickness="3" straight-line="1")");
    const juce::Image image = Paint(*line);
    // The corner lies well away from the line, so its pixel stands for the unpainted canvas.
    const juce::Colour background = image.getPixelAt(0, 0);
    // x 10 in 200 is stored as a single-precision fraction and drawn at 9.999999: the left edge is 8.
    for (int x = 6; x <= 12; ++x)
        EXPECT_EQ(image.getPixelAt(x, 40) == juce::Colours::black, x >= 8 && x <= 10) << x;
    // The end is exclusive: the start row 20 is filled and the end row 60 is not.
    EXPECT_EQ(image.getPixelAt(9, 20), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(9, 60), background);

    // The same line with its ends swapped. With y1 below y2 a straight vertical line paints
    // nothing, so the result equals an untouched canvas.
    auto backwards = ReadLine(R"(x1="10" y1="60" x2="10" y2="20" line-color="FF000000" line-thickness="3" straight-line="1")");
    EXPECT_TRUE(SameImage(Paint(*backwards), PaintImage(200, 100, [](juce::Graphics&) {})));
}

TEST(DrawableLine, WithoutColourOrArrowLength)
{
    // A thickness alone draws nothing, because without a line colour there is nothing to paint
    // with.
    auto uncoloured = ReadLine(R"(x1="10" y1="10" x2="190" y2="90" line-thickness="5")");
    EXPECT_TRUE(SameImage(Paint(*uncoloured), PaintImage(200, 100, [](juce::Graphics&) {})));
    // An arrowhead needs both measures; with a width but no length the drawing is that of the
    // plain line.
    auto halfArrow = ReadLine(R"(x1="10" y1="10" x2="190" y2="90" line-color="FF000000" arrow-width="12")");
    auto plain = ReadLine(R"(x1="10" y1="10" x2="190" y2="90" line-color="FF000000")");
    EXPECT_TRUE(SameImage(Paint(*halfArrow), Paint(*plain)));
}

TEST(DrawableLine, ReportsMissingPointsAndParentSize)
{
    EXPECT_EQ(ThrownMessage([] { ReadLine(R"(x2="1" y1="1" y2="1")"); }), "Attribute (x1) required not defined");
    EXPECT_EQ(ThrownMessage([] { ReadLine(R"(x1="1" x2="1" y1="1")"); }), "Attribute (y2) required not defined");
    // The four points are present here, so the message can only come from the zero width, against
    // which no fraction can be formed.
    EXPECT_EQ(ThrownMessage([] { ReadLine(R"(x1="1" x2="1" y1="1" y2="1")", 0, 100); }),
              "Parent Component WIDTH of drawable line is null");
    // Built outside the lambda and never given a parent size, so the exception can only come from
    // SetRelPoints.
    DrawableLine line("line");
    EXPECT_EQ(ThrownMessage([&] { line.SetRelPoints(1, 2, 3, 4); }),
              "Parent Bounds should be defined before parsing the line");
}

// ---- Image drawables ----

class DrawableImageTest : public ::testing::Test
{
protected:
    // The image manager is dropped here as well as in TearDown, so that an instance left by a test
    // outside this fixture is not reused. The folder is registered before a test body asks for
    // "checker.png" by its bare name.
    void SetUp() override
    {
        VelquinImageManager::Destroy();
        const std::string folder = mEnv.MakeDir("resources");
        Resources::Instance().AddNewResourcesPath(folder);
        // A checkerboard of four colours, drawn here.
        juce::Image image(juce::Image::ARGB, 40, 20, true);
        const juce::Colour colours[4] = {juce::Colours::orange, juce::Colours::darkgreen, juce::Colours::purple,
                                         juce::Colours::white};
        // Cells are 10 pixels wide and high, and the lower row is shifted by one colour. Pixel
        // (25, 12) gives 2 + 1 = 3, white; pixel (35, 12) gives 3 + 1 = 4, which wraps to 0,
        // orange.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                image.setPixelAt(x, y, colours[(x / 10 + y / 10) % 4]);
        // The stream flushes when it is destroyed at the end of SetUp, so the file is complete
        // before a test body reads it.
        juce::FileOutputStream out(juce::File(folder + "/checker.png"));
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // picture that was not written.
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
    void TearDown() override { VelquinImageManager::Destroy(); }

    // Sizes the drawable for a parent of 160 by 80. Tests must pass that same size to Paint, whose
    // default is 200 by 100.
    std::unique_ptr<DrawableImage> Read(const std::string& attributes)
    {
        const Testing::Xml xml("<drawable-image title=\"picture\" " + attributes + "/>");
        auto drawable = std::make_unique<DrawableImage>("picture");
        drawable->SetParentSize(160, 80);
        DrawableImage::GetDrawableImageAttribute(xml.Root(), *drawable, mContext);
        return drawable;
    }

    // Holds the folder that SetUp registers as a resources path, so it has to live as long as the
    // test reads images.
    Testing::TestEnv mEnv;
    XmlBuildContext mContext;
};

TEST_F(DrawableImageTest, LooksMatchApprovedImages)
{
    struct Look
    {
        const char* name;
        const char* attributes;
    } looks[] = {
        {"image_rounded_clip_top_tab", R"(x="10" y="10" w="140" h="60" bg-image="checker.png" bg-color="FF3A6EA5"
            rounded-corners="t" rounded-corners-size="14" border-color="FF000000" border-thickness="2")"},
        {"image_tinted", R"(x="10" y="10" w="140" h="60" bg-image="checker.png" fg-color="800000FF"
            text="tint" text-color="FFFFFFFF" fontsize="16")"},
    };
    for (const Look& look : looks)
    {
        auto drawable = Read(look.attributes);
        EXPECT_TRUE(MatchesApproved(Paint(*drawable, 160, 80), look.name));
    }
}

TEST_F(DrawableImageTest, AMissingImageDrawsOnlyBackgroundBorderAndText)
{
    const std::string around = R"(bg-color="FF3A6EA5" border-color="FF000000" text="none" text-color="FFFFFFFF")";
    auto missing = Read(R"(bg-image="absent.png" )" + around);
    // A new drawable whose image was not found has no key at all, unlike one that already had an
    // image.
    EXPECT_TRUE(missing->GetImageKey().empty());
    const Testing::Xml xml("<drawable title=\"picture\" " + around + "/>");
    // A drawable without image support, read from the same attributes, serves as the reference; a
    // difference could then only come from the missing image.
    ADrawable plain("picture");
    plain.SetParentSize(160, 80);
    ADrawable::GetDrawableAttribute(xml.Root(), plain, mContext, false);
    EXPECT_TRUE(SameImage(Paint(*missing, 160, 80), Paint(plain, 160, 80)));
}

TEST_F(DrawableImageTest, AnOpaqueTintHidesTheImage)
{
    auto hidden = Read(R"(bg-image="checker.png" fg-color="FF3A6EA5")");
    // Shows that the image was found. Otherwise the comparison below could pass merely because
    // there was nothing to hide.
    EXPECT_FALSE(hidden->GetImageKey().empty());
    auto background = Read(R"(bg-color="FF3A6EA5")");
    EXPECT_TRUE(SameImage(Paint(*hidden, 160, 80), Paint(*background, 160, 80)));
}

TEST_F(DrawableImageTest, SetImageKeepsTheKeyOfAMissingImage)
{
    DrawableImage drawable("picture");
    EXPECT_TRUE(drawable.SetImage("checker.png"));
    // A copy of the text, so the check after the failed call compares with the key as it was
    // before.
    const std::string key = drawable.GetImageKey();
    EXPECT_FALSE(drawable.SetImage("absent.png"));
    EXPECT_EQ(drawable.GetImageKey(), key);
    EXPECT_TRUE(drawable.SetImage(""));
    EXPECT_TRUE(drawable.GetImageKey().empty());
}

} // namespace
} // namespace Velquin::JuceVelquinLib
