// Reading a drawable's attributes from its GUI XML element: defaults, the rules between attributes and the
// messages for bad values.
#include "DrawableTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Velquin::JuceVelquinLib {
namespace {

using DeclarativeUI::XmlBuildContext;
using Testing::ReadDrawable;
using Testing::ThrownMessage;

// Goes through the registry's accessor for the name and renders the value as text, so one table of
// strings can check integers, floats, colours and fonts alike. Floats come out with six decimals,
// as in "1.000000", and colours as eight hex digits.
std::string Field(const ADrawable& drawable, const char* name)
{
    return ADrawable::GetDrawableRegistry().GetAccessor(name).getter(drawable).Describe();
}

// The field read back need not be the attribute that was set. That is how a row expresses a rule
// between attributes, for instance that a border colour switches the border on.
struct ReadCase
{
    const char* attributes;
    const char* field;
    const char* expected;
};

class DrawableReading : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(DrawableReading, StoresTheField)
{
    // A context per row keeps styles and recorded names of one row from reaching the next.
    XmlBuildContext context;
    auto drawable = ReadDrawable(GetParam().attributes, context);
    EXPECT_EQ(Field(*drawable, GetParam().field), GetParam().expected) << GetParam().attributes;
}

// A corner size alone turns on the corner flags 1+2+4+8 = 15, yet an explicit rounded-corners="0"
// wins. A border colour or thickness implies border 1, and the thickness defaults to 1. Shadow
// names are case-sensitive: "Backlight" gives 0, "backlight" 1. A line limit counts only with
// text-fitted on and a value that is not negative, otherwise it is 1000. Justification uses JUCE's
// flags: 36 is centred both ways (4+32), "tl" is left plus top (1+8 = 9). Numbers may be
// expressions, so "2*40" reads as 80.
const ReadCase kReadCases[] = {
    {R"(rounded-corners-size="6")", "rounded-corners", "15"},
    {R"(rounded-corners-size="6" rounded-corners="0")", "rounded-corners", "0"},
    {R"(rounded-corners="t")", "rounded-corners", "1"},
    {R"(border-color="FF102030")", "border", "1"},
    {R"(border-color="FF102030")", "border-thickness", "1.000000"},
    {R"(border="1")", "border-thickness", "1.000000"},
    {R"(border="1")", "border-color", "00FFFFFF"},
    {R"(border-thickness="3")", "border", "1"},
    {R"(border-resize="0" border-thickness="3" w="80")", "border-thickness", "3.000000"},
    {"", "border-bottom", "1"},
    {R"(border-bottom="0")", "border-bottom", "0"},
    {R"(uppercase="0")", "uppercase", "1"},
    {R"(inner-shadow="Backlight")", "inner-shadow", "0"},
    {R"(inner-shadow="backlight")", "inner-shadow", "1"},
    {R"(inner-shadow="linear-backlight")", "inner-shadow", "2"},
    {R"(text-multiline="1" text-fitted="0")", "text-multiline", "1"},
    {R"(text-multiline="1" text-fitted="0")", "text-fitted", "0"},
    {R"(text-multiline="0" fitted-max-lines="3")", "fitted-max-lines", "1000"},
    {R"(text-fitted="1" fitted-max-lines="3")", "fitted-max-lines", "3"},
    {R"(text-fitted="1" fitted-max-lines="-2")", "fitted-max-lines", "1000"},
    {R"(text="Hi")", "text-justify", "36"},
    {R"(text-justify="tl")", "text-justify", "9"},
    {R"(text-x="16" text-w="2*40")", "text-w", "80"},
    {R"(resize-font="0")", "resize-font", "1"},
    {R"(fontsize="20")", "fontsize", "20.000000"},
    {R"(fontsize="20")", "font", "<Sans-Serif>"},
    {R"(gradient-direction="left" gradient-size="0.5")", "gradient-direction", "2"},
    {R"(grad-down="1")", "gradient-direction", "1"},
    {R"(border-dash-length="-5")", "border-dash-length", "-1.000000"},
    {R"(border-dash-length="4")", "border-dash-length", "4.000000"},
    {R"(text-rotate="90" text-rotate-style="left")", "text-rotate-style", "1"},
};

INSTANTIATE_TEST_SUITE_P(Drawing, DrawableReading, ::testing::ValuesIn(kReadCases));

TEST(DrawableReader, BoundsAreTruncatedOrCoverTheParent)
{
    XmlBuildContext context;
    // Positions are stored relative to the 160 by 80 parent. The width 99.9 is cut to 99 before
    // the division, giving 99/160, and 40/80 gives exactly 0.5.
    auto placed = ReadDrawable(R"(x="16" y="8" w="99.9" h="40")", context);
    EXPECT_FLOAT_EQ(placed->GetRelX(), 16.0f / 160.0f);
    EXPECT_FLOAT_EQ(placed->GetRelWidth(), 99.0f / 160.0f);
    EXPECT_FLOAT_EQ(placed->GetRelHeight(), 0.5f);
    // With keepBounds set, the same x, y, w and h have no effect and the drawable fills its
    // parent, from 0 to 1 on both axes.
    auto covering = ReadDrawable(R"(x="16" y="8" w="99.9" h="40")", context, true);
    EXPECT_EQ(covering->GetRelX(), 0.0f);
    EXPECT_EQ(covering->GetRelY(), 0.0f);
    EXPECT_EQ(covering->GetRelWidth(), 1.0f);
    EXPECT_EQ(covering->GetRelHeight(), 1.0f);
}

TEST(DrawableReader, RotationUsesTheGuiFilesDegreeConstant)
{
    XmlBuildContext context;
    auto drawable = ReadDrawable(R"(text-rotate="90")", context);
    const float stored = ADrawable::GetDrawableRegistry().GetAccessor("text-rotate").getter(*drawable).ToFloat();
    // The factor is given by its bits because the check below is exact: a degree constant that
    // differs in the last bit could change the product. memcpy reinterprets the integer without
    // breaking aliasing rules.
    const std::uint32_t bits = 0x3C8EFA36u;
    float degree = 0.0f;
    std::memcpy(&degree, &bits, sizeof degree);
    EXPECT_EQ(stored, 90.0f * degree);
    EXPECT_EQ(Field(*drawable, "text-rotate-style"), "0");
}

TEST(DrawableReader, RecordsTheGradientColourNamesWhenAsked)
{
    XmlBuildContext context;
    // Recording is off unless asked for, as the second context shows: it reads a gradient colour
    // and its set stays empty.
    context.mRecordUsedNames = true;
    ReadDrawable(R"(gradient-color="FF000000" grad-outline-color="FF000000")", context);
    EXPECT_EQ(context.mUsedNames, (std::set<std::string>{"gradient-color", "grad-outline-color"}));
    XmlBuildContext quiet;
    ReadDrawable(R"(gradient-color="FF000000")", quiet);
    EXPECT_TRUE(quiet.mUsedNames.empty());
}

TEST(DrawableReader, ReadsThroughThePredefinedStyle)
{
    // Declared before the context, so it is destroyed after the context whose style map was given
    // its root.
    const Testing::Xml styles(R"(<style name="panel" bg-color="FF112233" border-color="FF445566"/>)");
    XmlBuildContext context;
    context.mPredefinedStyles["panel"] = styles.Root();
    auto drawable = ReadDrawable(R"(predefined-style="panel" border-color="FF778899")", context);
    // bg-color is present only in the style and comes through. border-color is in both, and the
    // element's own value wins.
    EXPECT_EQ(Field(*drawable, "bg-color"), "FF112233");
    EXPECT_EQ(Field(*drawable, "border-color"), "FF778899");
}

TEST(DrawableReader, ReportsBadValues)
{
    // The whole message is compared, so a change of wording in the reader has to be made here too.
    // Most rows name the title "look", but the corner message says "drawable" instead.
    struct Bad
    {
        const char* attributes;
        const char* message;
    } cases[] = {
        {R"(text-rotate="10" text-rotate-style="right")",
         "Component: look, text-rotate-style expected string value left."},
        {R"(text-multiline="1" text-fitted="1")", "Component: look, text-multiline and text-fitted are exclusive."},
        {R"(gradient-direction="north")", "look: string north doesn't represent a gradient direction."},
        {R"(rounded-corners="q")", "Unknown Corner flag 'q' for drawable drawable: \"q\"."},
        {R"(predefined-style="absent")", "Style absent not existing"},
    };
    for (const Bad& bad : cases)
    {
        XmlBuildContext context;
        EXPECT_EQ(ThrownMessage([&] { ReadDrawable(bad.attributes, context); }), bad.message) << bad.attributes;
    }
    XmlBuildContext context;
    // These only have to throw something; the text is left open because it is not part of what is
    // checked.
    EXPECT_NE(ThrownMessage([&] { ReadDrawable(R"(w="12#")", context); }), "<nothing thrown>");
    EXPECT_NE(ThrownMessage([&] { ReadDrawable(R"(text-glow="yes")", context); }), "<nothing thrown>");
    // A number no integer holds is refused rather than converted.
    for (const char* huge : {R"(w="1e30")", R"(text-x="-1e30")", R"(text-fitted="1" fitted-max-lines="1e12")"})
        EXPECT_NE(ThrownMessage([&] { ReadDrawable(huge, context); }), "<nothing thrown>") << huge;
}

TEST(DrawableReader, NeedsTheParentSize)
{
    const Testing::Xml xml(R"(<drawable bg-color="FF000000"/>)");
    // Built by hand because ReadDrawable sets the parent size before reading. The element has no
    // bounds at all, so the error comes from the missing parent width and not from a bad
    // attribute.
    ADrawable drawable("look");
    XmlBuildContext context;
    EXPECT_EQ(ThrownMessage([&] { ADrawable::GetDrawableAttribute(xml.Root(), drawable, context, false); }),
              "Parent Component WIDTH of drawable look is null");
}

} // namespace
} // namespace Velquin::JuceVelquinLib
