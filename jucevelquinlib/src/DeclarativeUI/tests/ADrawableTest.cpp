// Drawable attributes: the registry "drawable", relative geometry, fonts and the text parsers.
#include "UiTestSupport.h"

#include "jucevelquinlib/src/AColour.h"
#include "jucevelquinlib/src/ADrawable.h"
#include "jucevelquinlib/src/AFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

namespace Velquin::JuceVelquinLib {
namespace {

using DeclarativeUI::AttributeAccessor;
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributeValue;
using Testing::ThrownMessage;

// A concrete drawable that paints nothing, so the tests need no window. It counts SetText calls,
// which tells whether the "text" attribute went through the virtual setter or straight into a
// member.
class TestDrawable : public ADrawable
{
public:
    using ADrawable::ADrawable;
    void Draw(juce::Graphics&) override {}
    void SetText(const std::string& text) override
    {
        // The call is counted and then forwarded; without the forward the base would never hold
        // the text, and the GetText checks below would fail.
        ++mTextSets;
        ADrawable::SetText(text);
    }
    int mTextSets = 0;
};

// Strings are quoted so that an empty one shows as '' and a text cannot be mistaken for a number:
// the default of "title" compares with "''", that of "text-x" with "0".
std::string Describe(const AttributeValue& value)
{
    return value.GetKind() == AttributeKind::String ? "'" + value.ToString() + "'" : value.Describe();
}

TEST(DrawableRegistry, FortyOneEntriesWithTheirKindsDefaultsAndCopyRules)
{
    // Defaults are written the way Describe prints them: colours as eight ARGB hex digits, bools
    // as 0 or 1, doubles with six decimals as in "14.000000".
    struct Entry
    {
        const char* name;
        AttributeKind kind;
        const char* defaultValue;
    } entries[] = {
        {"title", AttributeKind::String, "''"},
        {"bg-color", AttributeKind::Colour, "00FFFFFF"},
        {"gradient-direction", AttributeKind::Int, "1"},
        {"grad-down", AttributeKind::Bool, "0"},
        {"gradient-color", AttributeKind::Colour, "00FFFFFF"},
        {"gradient-size", AttributeKind::Double, "0.000000"},
        {"grad-outline-color", AttributeKind::Colour, "00FFFFFF"},
        {"grad-vertical-outline", AttributeKind::Bool, "0"},
        {"grad-invert-hover", AttributeKind::Bool, "0"},
        {"border", AttributeKind::Bool, "0"},
        {"border-color", AttributeKind::Colour, "00FFFFFF"},
        {"border-thickness", AttributeKind::Double, "0.000000"},
        {"border-dash-length", AttributeKind::Double, "-1.000000"},
        {"rounded-corners", AttributeKind::Int, "0"},
        {"rounded-corners-size", AttributeKind::Double, "0.000000"},
        {"border-bottom", AttributeKind::Bool, "0"},
        {"inner-shadow-radius", AttributeKind::Double, "0.000000"},
        {"inner-shadow", AttributeKind::Int, "0"},
        {"text", AttributeKind::String, "''"},
        {"text-x", AttributeKind::Int, "0"},
        {"text-y", AttributeKind::Int, "0"},
        {"text-w", AttributeKind::Int, "0"},
        {"text-h", AttributeKind::Int, "0"},
        {"text-color", AttributeKind::Colour, "FF000000"},
        {"text-color-style", AttributeKind::String, "''"},
        {"text-justify", AttributeKind::Int, "36"},
        {"text-display", AttributeKind::Bool, "1"},
        {"text-rotate", AttributeKind::Double, "0.000000"},
        {"text-rotate-style", AttributeKind::Int, "0"},
        {"text-multiline", AttributeKind::Bool, "0"},
        {"text-fitted", AttributeKind::Bool, "0"},
        {"fitted-max-lines", AttributeKind::Int, "1000"},
        {"fitted-horizontal-squeeze", AttributeKind::Double, "0.000000"},
        {"text-glow", AttributeKind::Bool, "0"},
        {"fontsize", AttributeKind::Double, "14.000000"},
        {"font", AttributeKind::String, "'<Sans-Serif>'"},
        {"bold", AttributeKind::Bool, "0"},
        {"italic", AttributeKind::Bool, "0"},
        {"underline", AttributeKind::Bool, "0"},
        {"resize-font", AttributeKind::Bool, "1"},
        {"uppercase", AttributeKind::Bool, "0"},
    };
    const auto& registry = ADrawable::GetDrawableRegistry();
    EXPECT_EQ(registry.GetClassName(), "drawable");
    // The loop below looks up only the names in the table, so an attribute registered without a
    // row is noticed by this count alone. Adding an attribute means changing both the table and
    // the number.
    EXPECT_EQ(registry.GetAccessors().size(), 41u);
    // These three are Int attributes that also accept words. The other entries must have an empty
    // fromText, which the cast to bool in the loop checks.
    const std::set<std::string> withConverter{"gradient-direction", "rounded-corners", "text-justify"};
    for (const Entry& e : entries)
    {
        const AttributeAccessor& accessor = registry.GetAccessor(e.name);
        EXPECT_EQ(accessor.kind, e.kind) << e.name;
        EXPECT_EQ(Describe(accessor.defaultValue), e.defaultValue) << e.name;
        // Only "title" carries a flag. It is also the attribute that CopyAttributesFrom leaves
        // alone in SettersWithSideEffectsAndCopies.
        EXPECT_EQ(accessor.flags, std::string(e.name) == "title" ? 2u : 0u) << e.name;
        EXPECT_EQ(static_cast<bool>(accessor.fromText), withConverter.count(e.name) == 1) << e.name;
    }
    // The second argument is the drawable's name, used in the parsers' error messages. "tl" gives
    // JUCE's left (1) plus top (8), hence 9.
    EXPECT_EQ(registry.GetAccessor("text-justify").fromText("tl", "knob").ToInt(), 9);
    EXPECT_EQ(registry.GetAccessor("rounded-corners").fromText("A", "knob").ToInt(), 15);
    EXPECT_EQ(registry.GetAccessor("gradient-direction").fromText("left", "knob").ToInt(), 2);
}

TEST(DrawableRegistry, ANewDrawableDiffersFromTheRegistryDefaultsWhereItShould)
{
    TestDrawable drawable("knob");
    // The registry default is not always what a new object holds: "border-bottom" is registered as
    // 0 but starts true, and "text-color" is registered as opaque black but starts with the
    // palette's default text colour.
    EXPECT_TRUE(drawable.GetAttribute("border-bottom").ToBool());
    EXPECT_EQ(drawable.GetAttribute("text-color").ToColour(), AColour::Instance().GetColour(kScDefaultText));
    EXPECT_EQ(drawable.GetAttribute("title").ToString(), "knob");
    EXPECT_EQ(drawable.GetAttribute("font").ToString(), "<Sans-Serif>");
    // "fontsize" is in points, so it is compared with getHeightInPoints and not with JUCE's plain
    // font height.
    EXPECT_NEAR(drawable.GetAttribute("fontsize").ToDouble(), drawable.GetFont().getHeightInPoints(), 1e-4);
    EXPECT_EQ(drawable.GetAttribute("bg-color").ToColour().getARGB(), 0x00FFFFFFu);
}

TEST(DrawableRegistry, SettersWithSideEffectsAndCopies)
{
    TestDrawable drawable("knob");
    drawable.SetAttribute("text", AttributeValue("Cutoff"));
    EXPECT_EQ(drawable.mTextSets, 1);
    // Addresses are compared, not contents: the attribute value refers to the drawable's own
    // string, so reading it makes no copy, and a reference kept from it depends on the drawable
    // staying alive.
    EXPECT_EQ(&drawable.GetAttribute("text").ToString(), &drawable.GetText());
    // "text-multiline" and "text-fitted" exclude each other and the last one switched on wins:
    // fitted clears multiline, then multiline clears fitted.
    drawable.SetAttribute("text-multiline", AttributeValue(true));
    drawable.SetAttribute("text-fitted", AttributeValue(true));
    EXPECT_FALSE(drawable.GetAttribute("text-multiline").ToBool());
    drawable.SetAttribute("text-multiline", AttributeValue(true));
    EXPECT_FALSE(drawable.GetAttribute("text-fitted").ToBool());
    drawable.SetAttribute("text-rotate", AttributeValue(1.5));
    EXPECT_EQ(drawable.GetAttribute("text-rotate").ToDouble(), 1.5);
    drawable.SetAttribute("uppercase", AttributeValue(true));
    EXPECT_TRUE(drawable.GetAttribute("uppercase").ToBool());
    drawable.SetAttribute("bg-color", AttributeValue(juce::Colours::red));
    // Setters do not parse text. A string given to an Int attribute is refused even when it holds
    // a number, so the caller has to convert it first.
    EXPECT_EQ(ThrownMessage([&] { drawable.SetAttribute("inner-shadow", AttributeValue("2")); }),
              "std::string attribute '2' can't implicitly convert to int. Use ToInt()");

    // The copy constructor takes everything including the title, unlike CopyAttributesFrom below,
    // which keeps the target's own.
    TestDrawable copy(drawable);
    EXPECT_EQ(copy.GetTitle(), "knob");
    EXPECT_EQ(copy.GetText(), "Cutoff");
    EXPECT_TRUE(copy.GetFont() == drawable.GetFont());

    TestDrawable other("other");
    other.CopyAttributesFrom(drawable);
    EXPECT_EQ(other.GetTitle(), "other"); // the title is never copied
    EXPECT_EQ(other.GetText(), "Cutoff");
    EXPECT_EQ(other.GetAttribute("bg-color").ToColour(), juce::Colours::red);
    EXPECT_TRUE(other.GetAttribute("uppercase").ToBool());
}

TEST(DrawableGeometry, RelativeValuesReadBackInPixelsAfterAParentResize)
{
    TestDrawable drawable("panel");
    // Width is tested before height: with no parent size at all the message names WIDTH, and
    // HEIGHT is named only once the width is set, as with 200x0 below.
    EXPECT_EQ(ThrownMessage([&] { drawable.CheckParentBounds(); }), "Parent Component WIDTH of drawable panel is null");
    EXPECT_EQ(ThrownMessage([&] { drawable.SetRelBounds(0, 0, 10, 10); }),
              "Parent Bounds should be defined before parsing the line");
    drawable.SetParentSize(200, 0);
    EXPECT_EQ(ThrownMessage([&] { drawable.CheckParentBounds(); }), "Parent Component HEIGHT of drawable panel is null");

    drawable.SetParentSize(200, 100);
    // Bounds are given in parent pixels and kept as fractions: 100 of 200 and 50 of 100 both give
    // 0.5. This division is why SetRelBounds throws while the parent size is unknown.
    drawable.SetRelBounds(20, 10, 100, 50);
    EXPECT_FLOAT_EQ(drawable.GetRelWidth(), 0.5f);
    EXPECT_FLOAT_EQ(drawable.GetRelHeight(), 0.5f);
    // Set in pixels while the parent is 200x100. "text-x" 50 is a quarter of the width and
    // "text-h" 30 is 0.3 of the height, so the doubled parent below must give 100 and 60.
    drawable.SetAttribute("rounded-corners-size", AttributeValue(10.0));
    drawable.SetAttribute("border-dash-length", AttributeValue(4.0));
    drawable.SetAttribute("border-thickness", AttributeValue(2.0));
    drawable.SetAttribute("text-x", AttributeValue(std::int32_t{50}));
    drawable.SetAttribute("text-h", AttributeValue(std::int32_t{30}));

    drawable.SetParentSize(400, 200);
    struct Case
    {
        const char* name;
        double pixels;
    } cases[] = {
        {"rounded-corners-size", 20.0}, {"border-dash-length", 8.0}, {"border-thickness", 4.0},
        {"text-x", 100.0},              {"text-h", 60.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(drawable.GetAttribute(c.name).ToDouble(), c.pixels, 1e-4) << c.name;

    // NaN is not stored as it is: it reads back as -1, the registry's default for this attribute.
    drawable.SetAttribute("border-dash-length", AttributeValue(std::nan("")));
    EXPECT_EQ(drawable.GetAttribute("border-dash-length").ToDouble(), -1.0);
    // Given at 400x200, 0.01 pixel would scale down to 0.001 when the parent shrinks to a tenth;
    // the lower bound makes it read 0.1.
    drawable.SetAttribute("border-thickness", AttributeValue(0.01));
    drawable.SetParentSize(40, 20);
    EXPECT_NEAR(drawable.GetAttribute("border-thickness").ToDouble(), 0.1, 1e-6); // never thinner than 0.1 pixel

    drawable.SetRelBounds(0, 0, 40, 20);
    EXPECT_EQ(drawable.GetRelWidth(), 1.0f);
    EXPECT_EQ(drawable.GetRelHeight(), 1.0f);
}

TEST(DrawableGeometry, PixelsGivenBeforeTheParentSizeBecomeRelative)
{
    TestDrawable drawable("label");
    // With a 0x0 parent there is nothing to divide by, so the values below are held as pixels and
    // turned into fractions when the first real size arrives: 50 of 200 and 25 of 100 both become
    // 0.25.
    drawable.SetParentSize(0, 0);
    drawable.SetAttribute("text-x", AttributeValue(std::int32_t{50}));
    drawable.SetAttribute("text-y", AttributeValue(std::int32_t{25}));
    drawable.SetAttribute("rounded-corners-size", AttributeValue(8.0));
    drawable.SetParentSize(200, 100);
    // Index 0 of the text box is the same value as the "text-x" attribute.
    EXPECT_EQ(drawable.GetTextBoxPixels(0), 50);
    EXPECT_EQ(drawable.GetAttribute("text-y").ToInt(), 25);
    EXPECT_NEAR(drawable.GetAttribute("rounded-corners-size").ToDouble(), 8.0, 1e-5);
    drawable.SetParentSize(400, 200);
    EXPECT_EQ(drawable.GetAttribute("text-x").ToInt(), 100); // stored as 0.25 of the width
    EXPECT_NEAR(drawable.GetAttribute("rounded-corners-size").ToDouble(), 16.0, 1e-5);
}

// A host window that is briefly 1x1 lays the editor out once at parent width 0: coming back, the relative
// values must not be taken for pixels and divided again.
TEST(DrawableGeometry, AParentSizeThroughZeroKeepsThePixelValues)
{
    TestDrawable drawable("button");
    drawable.SetParentSize(35, 20);
    drawable.SetRelBounds(0, 0, 35, 20);
    drawable.SetRoundedCornerSizePixels(3.2f);
    drawable.SetDashLengthPixels(4.0f);
    drawable.SetBorderThicknessPixels(0.797f);
    // The box is compared exactly on reading back, so the trip through a fraction must not lose a
    // pixel when the product lands just below the integer.
    const std::int32_t box[4] = {5, 3, 24, 14};
    for (int index = 0; index < 4; ++index)
        drawable.SetTextBoxPixels(index, box[index]);

    // Both sides zero, then only the width, then only the height, with real sizes in between. The
    // 5 at index 0 is 5/35, about 0.143; divided by 35 a second time it would be about 0.004 and
    // read as 0 pixels.
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{35, 20}, std::pair{0, 20}, std::pair{35, 0},
                                        std::pair{35, 20}})
    {
        drawable.SetParentSize(width, height);
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        EXPECT_NEAR(drawable.GetRoundedCornerSizePixels(), 3.2f, 1e-4) << size;
        EXPECT_NEAR(drawable.GetDashLengthPixels(), 4.0f, 1e-4) << size;
        EXPECT_NEAR(drawable.GetBorderThicknessPixels(), 0.797f, 1e-4) << size;
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(drawable.GetTextBoxPixels(index), box[index]) << size << " text box " << index;
    }
}

// A zero-size placement must not turn sizes into infinities or NaN.
TEST(DrawableGeometry, ZeroSizePlacementsKeepEverythingFinite)
{
    TestDrawable drawable("line");
    drawable.SetParentSize(200, 100);
    drawable.SetRelBounds(0, 0, 100, 50);
    drawable.SetAttribute("rounded-corners-size", AttributeValue(10.0));
    drawable.SetAttribute("border-dash-length", AttributeValue(6.0));
    // Taken while the drawable still has a height, to compare with after it has lost it.
    const float relativeFont = drawable.GetRelativeFontSize();

    drawable.SetRelBounds(0, 0, 0, 0);
    EXPECT_EQ(drawable.GetRelWidth(), 0.0f);
    EXPECT_TRUE(std::isfinite(drawable.GetRelativeFontSize()));
    // The font size is relative to the drawable's height. With height 0 the division has no
    // result, so the last valid ratio is kept.
    EXPECT_EQ(drawable.GetRelativeFontSize(), relativeFont);
    // The pixel sizes survive too, although the drawable now has no extent they could be a
    // fraction of.
    EXPECT_NEAR(drawable.GetRoundedCornerSizePixels(), 10.0f, 1e-4);
    EXPECT_NEAR(drawable.GetDashLengthPixels(), 6.0f, 1e-4);
    const juce::Font zeroHeight = drawable.GetEffectiveFont();
    EXPECT_TRUE(std::isfinite(zeroHeight.getHeight()));

    // A new font set during the zero-size placement meets the same missing height, and the parent
    // resize after it must not bring in an infinity either.
    drawable.SetFont(juce::Font(20.0f));
    EXPECT_TRUE(std::isfinite(drawable.GetRelativeFontSize()));
    drawable.SetParentSize(300, 150);
    EXPECT_TRUE(std::isfinite(drawable.GetEffectiveFont().getHeight()));
    EXPECT_TRUE(std::isfinite(drawable.GetAttribute("fontsize").ToDouble()));

    // Back to a real width, the pixel sizes are still those given.
    drawable.SetRelBounds(0, 0, 150, 75);
    // The parent has grown from 200 to 300, yet the radius reads 10 and not 15. In
    // RelativeValuesReadBackInPixelsAfterAParentResize, where the drawable has a real size, a
    // parent resize does scale it.
    EXPECT_NEAR(drawable.GetRoundedCornerSizePixels(), 10.0f, 1e-4);
    EXPECT_NEAR(drawable.GetDashLengthPixels(), 6.0f, 1e-4);
    EXPECT_NEAR(drawable.GetAttribute("rounded-corners-size").ToDouble(), 10.0, 1e-4);
}

TEST(DrawableFonts, TheFontFollowsTheDrawablesHeight)
{
    TestDrawable drawable("title");
    drawable.SetParentSize(200, 100);
    drawable.SetRelBounds(0, 0, 200, 50);
    drawable.SetAttribute("fontsize", AttributeValue(10.0));
    EXPECT_NEAR(drawable.GetAttribute("fontsize").ToDouble(), 10.0, 1e-3);
    drawable.SetParentSize(400, 200); // twice the height: twice the points
    EXPECT_NEAR(drawable.GetAttribute("fontsize").ToDouble(), 20.0, 1e-3);
    // Without resizing, the size is the 10 points that were given, not the scaled 20. Switching it
    // on again brings the scaling back, which the check for 20 further down relies on.
    drawable.SetAttribute("resize-font", AttributeValue(false));
    EXPECT_NEAR(drawable.GetAttribute("fontsize").ToDouble(), 10.0, 1e-3);
    drawable.SetAttribute("resize-font", AttributeValue(true));

    drawable.SetAttribute("italic", AttributeValue(true));
    EXPECT_TRUE(drawable.GetAttribute("italic").ToBool());
    drawable.SetAttribute("underline", AttributeValue(true));
    EXPECT_TRUE(drawable.GetAttribute("underline").ToBool());
    drawable.SetAttribute("bold", AttributeValue(true));
    EXPECT_TRUE(drawable.GetAttribute("bold").ToBool());
    // Italic, underline and bold each change the font's style; none of them may reset the size or
    // its scaling.
    EXPECT_NEAR(drawable.GetAttribute("fontsize").ToDouble(), 20.0, 1e-3);
    drawable.SetAttribute("bold", AttributeValue(false));
    EXPECT_FALSE(drawable.GetAttribute("bold").ToBool());
}

TEST(DrawableFonts, BoldOfAFamilyWithoutBold)
{
    juce::Font font("FontAwesome", 14.0f, juce::Font::plain);
    // The expected message lists the family's styles, so the test holds only where exactly one is
    // installed. GTEST_SKIP returns from the test, and nothing below runs.
    if (juce::Font::findAllTypefaceStyles("FontAwesome").size() != 1)
        GTEST_SKIP() << "FontAwesome with one style is not installed";
    EXPECT_EQ(ThrownMessage([&] { SetBold(font, true, "icon"); }),
              "Component: icon, bold type not available for the following font : FontAwesome<Regular> Available: "
              "[Regular]");
    SetBold(font, false, "icon"); // nothing to clear: no error
    EXPECT_FALSE(font.isBold());
}

TEST(DrawableParsers, JustificationsCornersDirectionsAndHexColours)
{
    // `expected` is either the resulting flags as decimal text or the exact exception message, so
    // one table covers good and bad input.
    struct Case
    {
        const char* text;
        std::string expected;
    };
    // The values are JUCE's justification flags. A single letter leaves the other axis centred:
    // "L" is left 1 + centred 32 = 33, "j" is justified 64 + 32 = 96, while "br" is 2 + 16 = 18.
    // Case is ignored. Decimal or 0x numbers are taken as the flags themselves, and two letters of
    // the same axis are refused.
    const Case justifications[] = {
        {"c", "36"}, {"L", "33"}, {"tl", "9"}, {"br", "18"}, {"0x24", "36"}, {"0", "0"}, {"j", "96"}, {"20", "20"},
        {"lr", "2 horizontal flags in justification type for drawable knob: \"lr\"."},
        {"tb", "2 vertical flags in justification type for drawable knob: \"tb\"."},
        {"ctr", "Bad justification type for drawable knob: \"ctr\"."},
        {"", "Bad justification type for drawable knob: \"\"."},
        {"x", "Unknown justification flag 'x' for drawable knob: \"x\"."},
    };
    for (const Case& c : justifications)
    {
        std::string result;
        const std::string thrown =
            ThrownMessage([&] { result = std::to_string(ADrawable::GetJustificationFromAttribute(c.text, "knob")); });
        // ThrownMessage answers "<nothing thrown>" when the call went through; only then is
        // `result` the value to compare.
        EXPECT_EQ(thrown == "<nothing thrown>" ? result : thrown, c.expected) << c.text;
    }
    // Digits are not flag values here, unlike in justifications: "1" means all corners (15) and
    // "2" means none. "tl" and "br" complement each other, 5 + 10 = 15.
    const Case corners[] = {
        {"1", "15"}, {"2", "0"}, {"0", "0"}, {"tl", "5"}, {"A", "15"}, {"br", "10"},
        {"q", "Unknown Corner flag 'q' for drawable panel: \"q\"."},
        {"tlr", "Bad corner flag for drawable panel: \"tlr\"."},
    };
    for (const Case& c : corners)
    {
        std::string result;
        const std::string thrown =
            ThrownMessage([&] { result = std::to_string(ADrawable::GetCornerFromAttribute(c.text, "panel")); });
        EXPECT_EQ(thrown == "<nothing thrown>" ? result : thrown, c.expected) << c.text;
    }
    // Direction names are case-sensitive, so "Up" throws, whereas the flag letters above accept
    // either case.
    EXPECT_EQ(ADrawable::GetGradientDirectionFromString("up", "g"), 0);
    EXPECT_EQ(ADrawable::GetGradientDirectionFromString("right", "g"), 3);
    EXPECT_THROW(ADrawable::GetGradientDirectionFromString("Up", "g"), std::invalid_argument);
    EXPECT_EQ(ThrownMessage([] { ADrawable::GetGradientDirectionFromString("sideways", "g"); }),
              "g: string sideways doesn't represent a gradient direction.");

    // Six digits get no alpha added: "FF0000" stays 0x00FF0000, a fully transparent red. A 0x
    // prefix and leading spaces are accepted. Text that is empty, not hex or longer than 32 bits
    // does not throw but gives transparent white.
    const std::pair<const char*, juce::uint32> hex[] = {
        {"FF0000", 0x00FF0000u},   {"FFFF0000", 0xFFFF0000u}, {"0x80ff8800", 0x80FF8800u}, {" 12", 0x00000012u},
        {"zz", 0x00FFFFFFu},       {"1FFFF0000", 0x00FFFFFFu}, {"", 0x00FFFFFFu},
        {"FFFFFFFFFFFFFFFFFFFF", 0x00FFFFFFu},
    };
    for (const auto& [text, argb] : hex)
        EXPECT_EQ(ParseHexColour(text).getARGB(), argb) << text;
}

} // namespace
} // namespace Velquin::JuceVelquinLib
