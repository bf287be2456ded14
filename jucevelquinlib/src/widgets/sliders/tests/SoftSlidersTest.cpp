// The vector views "softknob" and "softbar": their attribute tables, how their attributes are read and made
// consistent, their geometry and mouse zones, and the drawing hooks that features call, checked on
// painted pixels.
#include "jucevelquinlib/src/widgets/sliders/tests/SoftSlidersTestSupport.h"

#include "basictools/StringUtils.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/sliders/Sliders.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SoftBar;
using JuceVelquinLib::SoftKnob;
using JuceVelquinLib::kRangeEndTicks;
using JuceVelquinLib::kRangeGlow;
using UI::AttributeKind;
using UI::AttributeValue;

// The pixel tests compare with these two: the unfilled track is kBg and the value's fill kFg.
const juce::Colour kBg(0xFF3A3D45u);
const juce::Colour kFg(0xFFB07CE8u);
// Fully transparent. It is the default of most colour attributes, what a slot stores for text that
// is no colour, and the second colour passed to the hooks.
const juce::Colour kNone(0x00FFFFFFu);

// One expected table entry, checked twice: the accessor's kind and default, and the value that a
// view built without the attribute returns.
struct TableRow
{
    const char* name;
    AttributeKind kind;
    AttributeValue defaultValue;
    // What a knob read from an element without the attribute holds, when it differs from the default.
    std::optional<AttributeValue> read = std::nullopt;
};

// A value as the tests compare it, after its kind.
std::string Text(const AttributeValue& value, AttributeKind kind)
{
    // Both sides of a comparison pass through here with the same kind, so a default written as a
    // float literal compares equal to a stored number of another width.
    switch (kind)
    {
    case AttributeKind::Bool:
        return value.ToBool() ? "true" : "false";
    case AttributeKind::Double:
        // Rounding to text hides float noise: 0.94f - 0.4f needn't be the same float as a computed
        // 0.54.
        return FormatFloat(value.ToFloat(), 5);
    case AttributeKind::Colour:
        return value.ToColour().toString().toStdString();
    default:
        return value.ToString();
    }
}

// Each table entry has its kind and default, and a fresh view reads the default back.
void ExpectTable(const UI::AttributesHolder& view, const std::string& name, const std::vector<TableRow>& rows)
{
    const UI::AttributeRegistry& table = view.GetAttributeRegistry();
    EXPECT_EQ(table.GetClassName(), name);
    for (const TableRow& row : rows)
    {
        // Names the attribute in the failure message, since all rows share the same three
        // expectations.
        SCOPED_TRACE(row.name);
        const UI::AttributeAccessor& accessor = table.GetAccessor(row.name);
        EXPECT_EQ(accessor.kind, row.kind);
        EXPECT_EQ(Text(accessor.defaultValue, row.kind), Text(row.defaultValue, row.kind));
        // Falls back to the default unless the row gives a separate read value. For "center-size"
        // the table says 0, but a knob read without it holds 0.54.
        EXPECT_EQ(Text(view.GetAttribute(row.name), row.kind), Text(row.read.value_or(row.defaultValue), row.kind));
    }
    // The slider's own entries come first, then the view's; "type" names the composition's type.
    EXPECT_NO_THROW(table.GetAccessor("drag-release-pos"));
    EXPECT_EQ(view.GetAttribute("type").ToString(), "");
}

using SoftKnobAttributes = SoftSlidersFixture;

TEST_F(SoftKnobAttributes, TableInOrderWithDefaults)
{
    // An empty attribute string gives a knob on which nothing but the defaults and the rules that
    // complete them can have had an effect.
    SoftKnob* knob = Knob("");
    ASSERT_NE(knob, nullptr) << Error();
    ExpectTable(*knob, "softknob",
                {{"angle", AttributeKind::Double, 2.6703539f},
                 {"radius", AttributeKind::Double, 1.0f},
                 {"ring-thickness", AttributeKind::Double, 0.4f},
                 {"inner-ring-thickness", AttributeKind::Double, 0.133f},
                 {"show-span-outline", AttributeKind::Bool, false},
                 {"span-glow", AttributeKind::Double, 0.0f},
                 {"span-hover-glow", AttributeKind::Double, 0.0f},
                 {"bipolar", AttributeKind::Bool, false},
                 {"center-size", AttributeKind::Double, 0.0f, 0.94f - 0.4f},
                 {"center-color", AttributeKind::Colour, kNone},
                 {"center-hover-color", AttributeKind::Colour, kNone},
                 {"center-value-color", AttributeKind::Colour, kNone},
                 {"center-value-min-color", AttributeKind::Colour, kNone},
                 {"center-value-max-color", AttributeKind::Colour, kNone},
                 {"center-value-thickness", AttributeKind::Double, 0.2f},
                 {"center-value-width", AttributeKind::Double, 0.6f},
                 {"center-shadow", AttributeKind::Bool, false},
                 {"center-hover-shadow", AttributeKind::Bool, false},
                 {"border-hover-color", AttributeKind::Colour, kNone},
                 {"hover-color-on-ring", AttributeKind::Bool, true},
                 {"max-angle-color", AttributeKind::Colour, kNone},
                 {"shadow-color", AttributeKind::Colour, juce::Colour(0x90000000u)},
                 {"shadow-hover-color", AttributeKind::Colour, juce::Colour(0x90000000u)}});
}

TEST_F(SoftKnobAttributes, CentreColoursThroughTheTableDecideTheCentre)
{
    SoftKnob* knob = Knob("");
    ASSERT_NE(knob, nullptr) << Error();
    EXPECT_FALSE(knob->HasCenter());
    for (const char* name : {"center-color", "center-hover-color", "center-value-color"})
    {
        SCOPED_TRACE(name);
        // Goes through the attribute table instead of reading an element, so it shows that
        // HasCenter follows changes made after loading. Each colour is cleared again before the
        // next one, which proves that any one of the three is enough by itself.
        knob->SetAttribute(name, AttributeValue(juce::Colour(0xFF102030u)));
        EXPECT_TRUE(knob->HasCenter());
        knob->SetAttribute(name, AttributeValue(kNone));
        EXPECT_FALSE(knob->HasCenter());
    }
    // Other colours leave it alone.
    knob->SetAttribute("max-angle-color", AttributeValue(juce::Colour(0xFF102030u)));
    EXPECT_FALSE(knob->HasCenter());
}

// The four sizes a knob ends up with after its attributes were completed, as fractions of its
// radius.
struct KnobReading
{
    const char* attributes;
    float centre, hoverCentre, ring, hoverRing;
};

TEST_F(SoftKnobAttributes, RingAndCentreShareTheRadius)
{
    // A missing size is derived from the other one so that both add up to 0.94. With ring 0.3 the
    // centre is 0.64; with centre 0.5 and ring 0 the ring is 0.44. A ring of 0 without a centre
    // size counts as the default 0.4. Sizes given or defaulted on both sides stay as they are:
    // centre 0.5 with the default ring 0.4 isn't stretched. The hover pair follows the same sum,
    // so hover ring 0.2 gives hover centre 0.74. The last row shows that sizes may be expressions.
    const std::vector<KnobReading> cases = {
        {"", 0.54f, 0.54f, 0.4f, 0.4f},
        {"center-size=\"0.5\"", 0.5f, 0.5f, 0.4f, 0.4f},
        {"center-size=\"0.5\" ring-thickness=\"0\"", 0.5f, 0.5f, 0.44f, 0.44f},
        {"ring-thickness=\"0\"", 0.54f, 0.54f, 0.4f, 0.4f},
        {"ring-thickness=\"0.3\" hover-ring-thickness=\"0.2\"", 0.64f, 0.74f, 0.3f, 0.2f},
        {"center-size=\"0.6\" hover-center-size=\"0.7\" ring-thickness=\"0\" hover-ring-thickness=\"0\"", 0.6f,
         0.7f, 0.34f, 0.24f},
        {"center-size=\"2*0.25\"", 0.5f, 0.5f, 0.4f, 0.4f},
    };
    for (const KnobReading& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // A new knob for each row, because the sizes are completed while the element is read.
        SoftKnob* knob = Knob(c.attributes);
        ASSERT_NE(knob, nullptr) << Error();
        EXPECT_NEAR(knob->GetCenterSize(), c.centre, 1e-6f);
        EXPECT_NEAR(knob->GetHoverCenterSize(), c.hoverCentre, 1e-6f);
        EXPECT_NEAR(knob->GetRingThickness(), c.ring, 1e-6f);
        EXPECT_NEAR(knob->GetHoverRingThickness(), c.hoverRing, 1e-6f);
    }
}

TEST_F(SoftKnobAttributes, HoverValuesFollowTheirNormalOnes)
{
    SoftKnob* knob = Knob("radius=\"0.8\" span-glow=\"3\" center-color=\"FF102030\" center-value-color=\"FF405060\" "
                          "center-shadow=\"1\" shadow-color=\"80112233\"");
    ASSERT_NE(knob, nullptr) << Error();
    // None of the hover attributes is in the element, so each getter has to return the value of
    // its normal counterpart. The values differ from the table's defaults, so a hover value that
    // merely kept its default would be noticed.
    EXPECT_FLOAT_EQ(knob->GetHoverRadius(), 0.8f);
    EXPECT_FLOAT_EQ(knob->GetSpanHoverGlow(), 3.0f);
    EXPECT_EQ(knob->GetCenterHoverColour(), juce::Colour(0xFF102030u));
    EXPECT_EQ(knob->GetCenterValueMinColour(), juce::Colour(0xFF405060u));
    EXPECT_EQ(knob->GetCenterValueMaxColour(), juce::Colour(0xFF405060u));
    EXPECT_TRUE(knob->GetCenterHoverShadow());
    EXPECT_EQ(knob->GetShadowHoverColour(), juce::Colour(0x80112233u));
    EXPECT_TRUE(knob->HasCenter());

    // Attributes of a predefined style count where the element has none.
    knob = Knob("predefined-style=\"round\" radius=\"0.7\"",
                "<predefined-styles><predefined-style title=\"round\" radius=\"0.5\" angle=\"3.14159265\" "
                "features-intercept-center=\"1\"/></predefined-styles>");
    ASSERT_NE(knob, nullptr) << Error();
    // The element's own 0.7 wins over the style's 0.5, while the angle and the flag, which the
    // element lacks, come from the style.
    EXPECT_FLOAT_EQ(knob->GetRadius(), 0.7f);
    EXPECT_NEAR(knob->GetAngle(), 3.14159265f, 1e-6f);
    EXPECT_TRUE(knob->GetFeaturesInterceptCenter());
}

TEST_F(SoftKnobAttributes, SlotsSetTheHoverBorderAndTheOutline)
{
    SoftKnob* knob = Knob("");
    ASSERT_NE(knob, nullptr) << Error();
    CallSlot<void(const std::string&)>(*knob, "SetBorderHoverColor", "FF00FF00");
    EXPECT_EQ(knob->GetBorderHoverColour(), juce::Colour(0xFF00FF00u));
    // Text that can't be read as a colour clears the border rather than keeping the green set just
    // before.
    CallSlot<void(const std::string&)>(*knob, "SetBorderHoverColor", "green");
    EXPECT_EQ(knob->GetBorderHoverColour(), kNone);
    // The slot takes an int as a flag; 2 checks that any non-zero value turns the outline on, not
    // only 1.
    CallSlot<void(int)>(*knob, "ShowSpanOutline", 2);
    EXPECT_TRUE(knob->GetShowSpanOutline());
    CallSlot<void(int)>(*knob, "ShowSpanOutline", 0);
    EXPECT_FALSE(knob->GetShowSpanOutline());
}

TEST_F(SoftKnobAttributes, TooBigANumberFailsTheElement)
{
    // The number is beyond the largest finite float, about 3.4e38. The whole element is refused,
    // so no knob is returned and the error names the attribute.
    EXPECT_EQ(Knob("angle=\"400000000000000000000000000000000000000\""), nullptr);
    EXPECT_NE(Error().find("attribute angle too big"), std::string::npos) << Error();
}

using SoftBarAttributes = SoftSlidersFixture;

TEST_F(SoftBarAttributes, TableInOrderWithDefaults)
{
    SoftBar* bar = Bar("");
    ASSERT_NE(bar, nullptr) << Error();
    // No row needs a separate read value: a softbar without attributes returns the table's default
    // for each of these.
    ExpectTable(*bar, "softbar",
                {{"inner-width", AttributeKind::Double, 1.0f},
                 {"inner-height", AttributeKind::Double, 1.0f},
                 {"bipolar", AttributeKind::Bool, false},
                 {"center-color", AttributeKind::Colour, kNone},
                 {"inner-center", AttributeKind::Bool, false},
                 {"full-position", AttributeKind::Bool, true},
                 {"span-thickness", AttributeKind::Double, 1.0f},
                 {"border-hover-color", AttributeKind::Colour, kNone},
                 {"feature-bar-thickness", AttributeKind::Double, 0.0f},
                 {"feature-bar-margin", AttributeKind::Double, 0.0f},
                 {"is-feature-bar-first", AttributeKind::Bool, false}});
}

TEST_F(SoftBarAttributes, SlotsSetTheCentreLineAndTheHoverBorder)
{
    // Starting with a colour already set makes the slot's replacing and clearing visible; with the
    // default, clearing would look the same as doing nothing.
    SoftBar* bar = Bar("center-color=\"FF102030\"");
    ASSERT_NE(bar, nullptr) << Error();
    CallSlot<void(const std::string&)>(*bar, "SetCenterColor", "FF00FF00");
    EXPECT_EQ(bar->GetCenterColour(), juce::Colour(0xFF00FF00u));
    CallSlot<void(const std::string&)>(*bar, "SetCenterColor", "no colour");
    EXPECT_EQ(bar->GetCenterColour(), kNone);
    CallSlot<void(const std::string&)>(*bar, "SetBorderHoverColor", "80FFFFFF");
    // The alpha digits are kept, so a half-transparent border stays half-transparent.
    EXPECT_EQ(bar->GetBorderHoverColour(), juce::Colour(0x80FFFFFFu));
}

// Attributes that exclude each other, and the full error text that building such a bar has to
// leave.
struct BarError
{
    const char* attributes;
    const char* message;
};

TEST_F(SoftBarAttributes, ContradictorySizesFailWithTheSlidersName)
{
    // The first two rows give a size twice, once directly and once through its margin. The last
    // two adjust a feature bar that doesn't exist, because its thickness is still 0.
    const std::vector<BarError> cases = {
        {"inner-width=\"80\" margin-width=\"20\"", "Can't have both inner-width and margin-width for slider B"},
        {"inner-height=\"80\" margin-height=\"20\"", "Can't have both inner-height and margin-height for slider B"},
        {"feature-bar-margin=\"0.1\"",
         "Can't have feature-bar-margin if feature-bar-thickness is zero (no feature bar) for slider B"},
        {"is-feature-bar-first=\"1\"",
         "Can't have is-feature-bar-first if feature-bar-thickness is zero (no feature bar) for slider B"},
    };
    for (const BarError& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(Bar(c.attributes), nullptr);
        // Compared as a whole and not by a part of it, so the slider's name at the end is checked
        // too.
        EXPECT_EQ(Error(), c.message);
    }
}

// Expected rectangles in the component's own pixels. An empty feature bar means the attributes ask
// for none.
struct BarGeometry
{
    const char* attributes;
    juce::Rectangle<float> bar;
    juce::Rectangle<float> featureBar;
};

// Sizes above 1 are pixels and the others fractions. A margin is the total of both sides:
// margin-width 20 leaves 80 of 100, starting at x 10. A margin of 99 leaves 1, and that gives the
// full width just as inner-width 1 does. A feature bar takes its space across the bar: 0.2 and a
// margin of 0.1 leave 70 of 100, with the feature bar from 80 to 100, or from 0 to 20 when it
// comes first. Horizontal bars do the same over their height.
TEST_F(SoftBarAttributes, PixelSizesBecomeFractionsOnceTheBarHasItsSize)
{
    // A vertical bar of 100 x 200 and a horizontal one of 200 x 100.
    const std::vector<BarGeometry> cases = {
        {"inner-width=\"80\"", {10, 0, 80, 200}, {}},
        {"margin-width=\"20\"", {10, 0, 80, 200}, {}},
        {"margin-width=\"99\"", {0, 0, 100, 200}, {}},
        {"inner-width=\"1\"", {0, 0, 100, 200}, {}},
        {"inner-height=\"100\" margin-width=\"50\"", {25, 50, 50, 100}, {}},
        {"feature-bar-thickness=\"0.2\" feature-bar-margin=\"0.1\"", {0, 0, 70, 200}, {80, 0, 20, 200}},
        {"feature-bar-thickness=\"20\" feature-bar-margin=\"10\" is-feature-bar-first=\"1\"", {30, 0, 70, 200},
         {0, 0, 20, 200}},
        {"horizontal=\"1\" feature-bar-thickness=\"0.2\" feature-bar-margin=\"0.1\"", {0, 0, 200, 70},
         {0, 80, 200, 20}},
        {"horizontal=\"1\" feature-bar-thickness=\"0.2\" is-feature-bar-first=\"1\"", {0, 20, 200, 80},
         {0, 0, 200, 20}},
    };
    for (const BarGeometry& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        const bool horizontal = std::string(c.attributes).find("horizontal") != std::string::npos;
        // The orientation is read from the row's text, so each horizontal row has to contain that
        // word to get the wide bounds its rectangles are written for.
        SoftBar* bar = Bar(c.attributes, horizontal ? "x=\"0\" y=\"0\" w=\"200\" h=\"100\"" : kTallBar);
        ASSERT_NE(bar, nullptr) << Error();
        // Rounded on both sides, since pixel sizes turned into fractions and back needn't come out
        // as whole numbers.
        EXPECT_EQ(bar->GetBarBounds().toNearestInt(), c.bar.toNearestInt());
        EXPECT_EQ(bar->GetFeatureBarBounds().toNearestInt(), c.featureBar.toNearestInt());
    }
}

// ---- Geometry, zones and hooks of the bar ----

using SoftBarDrawing = SoftSlidersFixture;

TEST_F(SoftBarDrawing, ValueFillsBipolarFromTheComponentsMiddle)
{
    struct Case
    {
        const char* attributes;
        float value;
        juce::Rectangle<int> filled; // inside it fg, outside bg
    };
    const std::vector<Case> cases = {
        {"", 0.25f, {0, 150, 100, 50}},
        {"bipolar=\"1\"", 0.75f, {0, 50, 100, 50}},
        {"bipolar=\"1\"", 0.25f, {0, 100, 100, 50}},
        {"bipolar=\"1\"", 0.5f, {}},
        // The middle is the component's, also beside a feature bar.
        {"bipolar=\"1\" feature-bar-thickness=\"0.5\"", 0.25f, {0, 100, 50, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + " at " + FormatFloat(c.value, 2));
        SetValue(c.value);
        SoftBar* bar = Bar(c.attributes);
        ASSERT_NE(bar, nullptr) << Error();
        const juce::Image image = Paint(*bar);
        // The probes keep off the fill edges at 50, 100 and 150, where a blended pixel would match
        // neither colour. Their x of 25 is also inside the bar that is only 50 wide beside its
        // feature bar.
        for (const juce::Point<int> p : {juce::Point<int>{25, 10}, {25, 60}, {25, 110}, {25, 160}, {25, 190}})
        {
            if (!bar->GetBarBounds().contains(p.toFloat()))
                continue;
            SCOPED_TRACE(p.toString().toStdString());
            EXPECT_EQ(image.getPixelAt(p.x, p.y), c.filled.contains(p) ? kFg : kBg);
        }
    }
}

// The thumb's length is taken off the travel, so it never leaves the component: its top is (1 - v)
// * (200 - 10), which is 190 at 0, 95 at 0.5 and 0 at 1. On the wide bar its left edge is v * (200
// - 10). By default it covers the whole cross size; with full-position off it is as wide as the
// bar, here 80 from x 10.
TEST_F(SoftBarDrawing, ThumbsSpanTheComponentOrTheBar)
{
    SoftBar* bar = Bar("margin-width=\"20\"");
    ASSERT_NE(bar, nullptr) << Error();
    EXPECT_EQ(bar->GetThumbBounds(0.0f, 10), juce::Rectangle<float>(0, 190, 100, 10));
    EXPECT_EQ(bar->GetThumbBounds(1.0f, 10), juce::Rectangle<float>(0, 0, 100, 10));
    bar->SetAttribute("full-position", AttributeValue(false));
    EXPECT_EQ(bar->GetThumbBounds(0.5f, 10), juce::Rectangle<float>(10, 95, 80, 10));
    SoftBar* wide = Bar("horizontal=\"1\"", "x=\"0\" y=\"0\" w=\"200\" h=\"100\"");
    ASSERT_NE(wide, nullptr) << Error();
    EXPECT_EQ(wide->GetThumbBounds(0.5f, 10), juce::Rectangle<float>(95, 0, 10, 100));
}

// The attributes put the bar at x 0 to 70, the margin at 70 to 80 and the feature bar at 80 to
// 100. These are zones 1, 0 and 2.
TEST_F(SoftBarDrawing, MouseZonesAndHoverOnlyOverTheFeatureBar)
{
    SoftBar* bar = Bar("feature-bar-thickness=\"0.2\" feature-bar-margin=\"0.1\"");
    ASSERT_NE(bar, nullptr) << Error();
    bar->mouseMove(MouseEventAt(*bar, 30, 50));
    EXPECT_EQ(bar->GetMouseZone(), 1);
    EXPECT_FALSE(bar->IsHovered());
    bar->mouseMove(MouseEventAt(*bar, 90, 50));
    EXPECT_EQ(bar->GetMouseZone(), 2);
    EXPECT_TRUE(bar->IsHovered());
    bar->mouseMove(MouseEventAt(*bar, 75, 50)); // the margin
    EXPECT_EQ(bar->GetMouseZone(), 0);
    // Goes back to zone 2 first, because the move over the margin has already reset the zone and
    // the exit would have nothing left to clear.
    bar->mouseMove(MouseEventAt(*bar, 90, 50));
    bar->mouseExit(MouseEventAt(*bar, 90, 50));
    EXPECT_EQ(bar->GetMouseZone(), 0);
    EXPECT_FALSE(bar->IsHovered());
}

TEST_F(SoftBarDrawing, HooksDrawSpansRangesAndMarkers)
{
    SetValue(0.0f);
    // The fill is transparent, so that every red pixel counted below was drawn by a hook.
    SoftBar* bar = Bar("fg-color=\"00000000\"");
    ASSERT_NE(bar, nullptr) << Error();
    const juce::Colour red(0xFFFF0000u);
    // A span of length 0 is a one-pixel marker line.
    juce::Image image = Paint(*bar, [&](juce::Graphics& g) { bar->DrawSpan(g, 0.0f, 0.0f, red, kNone, false); });
    // One line across the bar's full width of 100 pixels, so a zero-length span is still visible.
    EXPECT_EQ(CountColour(image, red), 100);
    // Two-sided: the other side at half the cross size.
    bar->SetAttribute("span-thickness", AttributeValue(0.5));
    image = Paint(*bar, [&](juce::Graphics& g) { bar->DrawSpan(g, 0.5f, 0.25f, red, kNone, true); });
    // With a thickness of 0.5 the main side covers x 25 to 75 and the other side about 37 to 63.
    // Hence x 20 misses the first and x 35 the second.
    EXPECT_EQ(image.getPixelAt(50, 75), red);  // 0.5 .. 0.75, half the width
    EXPECT_EQ(image.getPixelAt(20, 75), kBg);
    EXPECT_EQ(image.getPixelAt(50, 125), red); // 0.25 .. 0.5, a quarter of the width
    EXPECT_EQ(image.getPixelAt(35, 125), kBg);
    // A range is outlined; from > to draws nothing.
    image = Paint(*bar, [&](juce::Graphics& g) { bar->DrawRange(g, 0.25f, 0.75f, red, kNone, 0); });
    // The range 0.25 to 0.75 has its edges at y 150 and 50. The upper edge is red, while the
    // middle at y 100 keeps the track's colour because the inside isn't filled.
    EXPECT_EQ(image.getPixelAt(50, 50), red);
    EXPECT_EQ(image.getPixelAt(50, 100), kBg);
    image = Paint(*bar, [&](juce::Graphics& g) { bar->DrawRange(g, 0.75f, 0.25f, red, kNone, kRangeGlow); });
    // Swapped ends draw nothing even with the glow asked for.
    EXPECT_EQ(CountColour(image, red), 0);
}

// ---- The knob ----

using SoftKnobDrawing = SoftSlidersFixture;

TEST_F(SoftKnobDrawing, RingSpanAndBipolarSpan)
{
    struct Case
    {
        const char* attributes;
        float value;
        // Probed values between the two are expected in the fill colour. The last case uses 2,
        // above every probed value, so the whole ring has to be background: a bipolar knob at 0.5
        // has an empty span.
        float fgFrom, fgTo; // values whose ring points are fg
    };
    const std::vector<Case> cases = {
        {"", 0.7f, 0.0f, 0.7f},
        {"bipolar=\"1\"", 0.2f, 0.2f, 0.5f},
        {"bipolar=\"1\"", 0.5f, 2.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        SetValue(c.value);
        SoftKnob* knob = Knob(c.attributes);
        ASSERT_NE(knob, nullptr) << Error();
        const juce::Image image = Paint(*knob);
        for (float v = 0.02f; v < 1.0f; v += 0.05f)
        {
            SCOPED_TRACE(v);
            // The default ring is 0.4 thick, from 0.6 to 1 of the radius, so 0.8 is its middle and
            // keeps away from both edges.
            const juce::Point<int> p = knob->PointAt(v, 0.8f * knob->GetRadiusPixels()).toInt();
            // Probes within 0.02 of an end of the span are neither fg nor bg and are skipped,
            // since blended edge pixels have no exact colour.
            const bool fg = v > c.fgFrom + 0.02f && v < c.fgTo - 0.02f;
            const bool bg = v < c.fgFrom - 0.02f || v > c.fgTo + 0.02f;
            if (fg || bg)
            {
                EXPECT_EQ(image.getPixelAt(p.x, p.y), fg ? kFg : kBg);
            }
        }
        // Nothing between the ends of the range, below the knob.
        EXPECT_EQ(image.getPixelAt(50, 95), juce::Colour(0xFFD8D8D8u));
    }
}

TEST_F(SoftKnobDrawing, HooksOnTheRing)
{
    SetValue(0.0f);
    // A radius of 0.5 makes the ring 25 pixels in radius within a component of 100 and leaves room
    // around it for the end ticks. The transparent fill leaves all red to the hooks.
    SoftKnob* knob = Knob("fg-color=\"00000000\" radius=\"0.5\"");
    ASSERT_NE(knob, nullptr) << Error();
    const juce::Colour red(0xFFFF0000u);
    // Reads the pixel at a value and at a fraction of the current radius, so it stays correct
    // after the radius attribute is changed below.
    const auto at = [&](const juce::Image& image, float value, float radius) {
        const juce::Point<int> p = knob->PointAt(value, radius * knob->GetRadiusPixels()).toInt();
        return image.getPixelAt(p.x, p.y);
    };

    // Thumbs clamp their value.
    EXPECT_EQ(knob->GetThumbBounds(1.5f, 8), knob->GetThumbBounds(1.0f, 8));
    // 0.5 is at 12 o'clock, so the thumb's centre is straight above the knob's centre, at 50 - 0.8
    // * 25 = 30.
    const juce::Point<float> top = knob->GetThumbBounds(0.5f, 8).getCentre();
    EXPECT_NEAR(top.x, 50.0f, 0.01f);
    EXPECT_NEAR(top.y, 50.0f - 0.8f * 25.0f, 0.01f);

    // A span of length 0 with the outline: only the outline, with a gap around its start.
    knob->SetAttribute("show-span-outline", AttributeValue(true));
    juce::Image image = Paint(*knob, [&](juce::Graphics& g) { knob->DrawSpan(g, 0.5f, 0.0f, red, kNone, false); });
    // Counts reddish and not exactly red pixels, because a thin curved outline is mostly blended.
    EXPECT_GT(CountReddish(image), 20);
    EXPECT_NE(at(image, 0.5f, 0.8f), red);
    // Away from the start the outline crosses the ring, so the red channel has to differ from the
    // bare track's; the exact shade isn't fixed.
    EXPECT_NE(at(image, 0.3f, 0.8f).getRed(), kBg.getRed());
    // Turned off again, or the outline would colour the points of the ring that the next checks
    // expect to be bare.
    knob->SetAttribute("show-span-outline", AttributeValue(false));

    // A span in the middle of the ring, from its start over its length.
    image = Paint(*knob, [&](juce::Graphics& g) { knob->DrawSpan(g, 0.25f, 0.5f, red, kNone, false); });
    // The second number is a length and not an end: 0.25 with 0.5 covers 0.25 to 0.75. So 0.5 is
    // red, and 0.15 and 0.85 are outside.
    EXPECT_EQ(at(image, 0.5f, 0.8f), red);
    EXPECT_EQ(at(image, 0.15f, 0.8f), kBg);
    EXPECT_EQ(at(image, 0.85f, 0.8f), kBg);

    // A marker at its value only.
    image = Paint(*knob, [&](juce::Graphics& g) { knob->DrawMarker(g, 0.3f, red, kNone, -1); });
    EXPECT_EQ(at(image, 0.3f, 0.8f), red);
    EXPECT_EQ(at(image, 0.4f, 0.8f), kBg);

    // Ranges: nothing for from > to; the end ticks outside the ring only below radius 1.
    const std::int32_t both = kRangeEndTicks | kRangeGlow;
    image = Paint(*knob, [&](juce::Graphics& g) { knob->DrawRange(g, 0.8f, 0.2f, red, kNone, both); });
    EXPECT_EQ(CountReddish(image), 0);
    image = Paint(*knob, [&](juce::Graphics& g) { knob->DrawRange(g, 0.2f, 0.8f, red, kNone, kRangeEndTicks); });
    // The range is drawn just inside the ring, whose inner edge is at 0.6 of the radius.
    EXPECT_EQ(at(image, 0.5f, 0.55f), red);
    // At 1.25 of the radius this point is about 31 pixels from the centre, beyond the ring's edge
    // at 25, so only an end tick can have coloured it.
    EXPECT_EQ(at(image, 0.2f, 1.25f), red);
    knob->SetAttribute("radius", AttributeValue(1.0));
    image = Paint(*knob, [&](juce::Graphics& g) { knob->DrawRange(g, 0.2f, 0.8f, red, kNone, kRangeEndTicks); });
    // At radius 1 the ring reaches 50 pixels from the centre, the edge of the component. The limit
    // of 52 leaves a little room for blended edges, and beyond it no tick may appear.
    EXPECT_EQ(CountReddish(image, [&](int x, int y) {
                  return juce::Point<float>(50, 50).getDistanceFrom({float(x), float(y)}) > 52.0f;
              }),
              0);
}

TEST_F(SoftKnobDrawing, WrappingSpansComeBackAtTheOtherEnd)
{
    SetValue(0.0f);
    // An angle of 2.5 leaves an open gap at the bottom, which the wrapped span has to jump over.
    SoftKnob* knob = Knob("fg-color=\"00000000\" value-wrap=\"1\" angle=\"2.5\"");
    ASSERT_NE(knob, nullptr) << Error();
    const juce::Colour red(0xFFFF0000u);
    const auto at = [&](const juce::Image& image, float value) {
        const juce::Point<int> p = knob->PointAt(value, 0.8f * knob->GetRadiusPixels()).toInt();
        return image.getPixelAt(p.x, p.y);
    };
    // 0.9 plus 0.3 is 1.2, so the span covers 0.9 to 1 and then 0 to 0.2. The points 0.95 and 0.1
    // are in these two parts and 0.5 is in neither.
    juce::Image image = Paint(*knob, [&](juce::Graphics& g) { knob->DrawSpan(g, 0.9f, 0.3f, red, kNone, false); });
    EXPECT_EQ(at(image, 0.95f), red);
    EXPECT_EQ(at(image, 0.1f), red);
    EXPECT_EQ(at(image, 0.5f), kBg);
    EXPECT_EQ(image.getPixelAt(50, 92), juce::Colour(0xFFD8D8D8u)); // nothing across the gap
    // Without wrap the span stops at the end of the range.
    knob->SetAttribute("value-wrap", AttributeValue(false));
    // The same call now ends at 1, and the remaining 0.2 is dropped instead of starting again at
    // 0.
    image = Paint(*knob, [&](juce::Graphics& g) { knob->DrawSpan(g, 0.9f, 0.3f, red, kNone, false); });
    EXPECT_EQ(at(image, 0.95f), red);
    EXPECT_EQ(at(image, 0.1f), kBg);
}

TEST_F(SoftKnobDrawing, HighlightedRegionFadesFromItsEndsToItsMarker)
{
    SetValue(0.0f);
    SoftKnob* knob = Knob("fg-color=\"00000000\"");
    ASSERT_NE(knob, nullptr) << Error();
    const juce::Colour red(0xFFFF0000u);
    const auto at = [&](const juce::Image& image, float value) {
        const juce::Point<int> p = knob->PointAt(value, 0.8f * knob->GetRadiusPixels()).toInt();
        return image.getPixelAt(p.x, p.y);
    };
    // The region runs from 0.2 to 0.8 with its marker at the mean, 0.5. The two position values
    // set how opaque its ends are: 0 makes the start clear and 1 the end opaque.
    JuceVelquinLib::FeedbackStats region{};
    region.minimum = 0.2f;
    region.maximum = 0.8f;
    region.mean = 0.5f;
    region.minimumPosition = 0.0f;
    region.maximumPosition = 1.0f;
    juce::Image image = Paint(*knob, [&](juce::Graphics& g) { knob->DrawHighlightedRegion(g, region, red, kNone, 1); });
    EXPECT_EQ(at(image, 0.5f), red);       // the marker, full colour
    EXPECT_EQ(at(image, 0.75f), red);      // towards an opaque end
    // The track's red is low and the region's is full, so a larger red channel means a more opaque
    // region. Comparing two points checks the direction of the fade without fixing its curve.
    EXPECT_LT(at(image, 0.25f).getRed(), at(image, 0.4f).getRed()); // fading in from a clear start
    EXPECT_EQ(at(image, 0.1f), kBg);

    // An empty region draws only its marker.
    region.maximum = 0.1f;
    // The maximum of 0.1 is now below the minimum of 0.2, so there is no region to fill, but the
    // mean hasn't changed and its marker stays at 0.5.
    image = Paint(*knob, [&](juce::Graphics& g) { knob->DrawHighlightedRegion(g, region, red, kNone, 1); });
    EXPECT_EQ(at(image, 0.5f), red);
    EXPECT_EQ(at(image, 0.7f), kBg);
}

TEST_F(SoftKnobDrawing, PartialRepaintsCoverWhatTheHooksDraw)
{
    SoftKnob* knob = Knob("angle=\"2.6703539\"");
    ASSERT_NE(knob, nullptr) << Error();
    // A range across 12 o'clock includes the top of the ring.
    const juce::Rectangle<int> across = knob->GetRepaintAreaBounds({0.2f, 0.8f}, {0.5f, 0.5f});
    // The points at 0.2 and 0.8 lie well below the top of the ring, so a box around these two
    // alone would cut off the arc between them.
    EXPECT_LE(across.getY(), 2);
    // End points on one row still give a box around both.
    const juce::Rectangle<int> row = knob->GetRepaintAreaBounds({0.3f, 0.3f}, {0.7f, 0.7f});
    // 40 pixels is 0.8 of the radius of 50, the middle of the ring. Both points have the same y,
    // so a box made from them alone would have no height and nothing would be repainted.
    EXPECT_TRUE(row.contains(knob->PointAt(0.3f, 40.0f).toInt()));
    EXPECT_TRUE(row.contains(knob->PointAt(0.7f, 40.0f).toInt()));
    EXPECT_GT(row.getHeight(), 0);
    // The marker's box holds every pixel the marker paints.
    const juce::Rectangle<int> marker = knob->GetMarkerRepaintBounds(0.3f);
    const juce::Image image = Paint(*knob, [&](juce::Graphics& g) {
        knob->DrawMarker(g, 0.3f, juce::Colour(0xFFFF0000u), kNone, -1);
    });
    // A red pixel outside the box would stay behind on the screen when the marker moves and only
    // its box is repainted.
    EXPECT_EQ(CountReddish(image, [&](int x, int y) { return !marker.contains(x, y); }), 0);
}

TEST_F(SoftKnobDrawing, GlowIsInDesignPixelsWithReferenceHeightZeroAsScaleOne)
{
    SoftKnob* knob = Knob("");
    ASSERT_NE(knob, nullptr) << Error();
    // Loaded at no height: no scale.
    knob->setSize(100, 0);
    knob->UpdateAfterChildrenLoading();
    knob->setSize(100, 100);
    EXPECT_FLOAT_EQ(knob->GlowPixels(4.0f), 4.0f);
    knob->setSize(50, 50);
    knob->UpdateAfterChildrenLoading();
    knob->setSize(200, 200);
    // Loaded at height 50 and now 200 high, the scale is 4, so a glow of 4 becomes 16 pixels.
    EXPECT_FLOAT_EQ(knob->GlowPixels(4.0f), 16.0f);
}

TEST_F(SoftKnobDrawing, DisabledAndLearnLooks)
{
    SetValue(0.5f);
    SoftKnob* knob = Knob("disable-color=\"80000000\" center-color=\"FF2A2630\"");
    ASSERT_NE(knob, nullptr) << Error();
    // With the value at 0.5 the point at 0.9 is on the unfilled part of the ring, so the overlays
    // can be computed from kBg alone.
    const juce::Point<int> ring = knob->PointAt(0.9f, 0.8f * knob->GetRadiusPixels()).toInt();
    const juce::Point<int> centre(50, 50);
    juce::Image image = Paint(*knob);
    EXPECT_TRUE(Near(image.getPixelAt(ring.x, ring.y), kBg));
    EXPECT_TRUE(Near(image.getPixelAt(centre.x, centre.y), juce::Colour(0xFF2A2630u)));
    knob->setEnabled(false);
    image = Paint(*knob);
    // The disable colour lies over the ring and the centre alike, so both are compared with their
    // normal colour under it.
    EXPECT_TRUE(Near(image.getPixelAt(ring.x, ring.y), kBg.overlaidWith(juce::Colour(0x80000000u))));
    EXPECT_TRUE(Near(image.getPixelAt(centre.x, centre.y),
                     juce::Colour(0xFF2A2630u).overlaidWith(juce::Colour(0x80000000u))));
    // Enabled again, so that the learn colour is compared with the plain look and not with one
    // that is already darkened.
    knob->setEnabled(true);
    knob->GetEntries().front().midi.mMidiLearnOn = true;
    const juce::Colour learn = knob->GetEntries().front().midi.GetLearnOverlayColour();
    // With a transparent learn colour the two checks below would pass even if nothing were drawn.
    ASSERT_NE(learn.getAlpha(), 0);
    image = Paint(*knob);
    EXPECT_TRUE(Near(image.getPixelAt(ring.x, ring.y), kBg.overlaidWith(learn)));
    EXPECT_TRUE(Near(image.getPixelAt(centre.x, centre.y), juce::Colour(0xFF2A2630u).overlaidWith(learn)));
}

TEST_F(SoftKnobDrawing, HoverLooksOfRingAndCentre)
{
    SetValue(0.0f);
    SoftKnob* knob = Knob("hover-color=\"80FFFFFF\" center-color=\"FF2A2630\" center-hover-color=\"FF403850\" "
                          "radius=\"0.8\" hover-radius=\"1\"");
    ASSERT_NE(knob, nullptr) << Error();
    // 45 pixels from the centre is outside the normal radius of 0.8 * 50 = 40 but inside the hover
    // radius of 50, so the same point shows the surface first and the ring afterwards.
    const juce::Point<int> outer = knob->PointAt(0.1f, 45.0f).toInt();
    juce::Image image = Paint(*knob);
    EXPECT_EQ(image.getPixelAt(outer.x, outer.y), juce::Colour(0xFFD8D8D8u)); // outside the smaller knob
    EXPECT_FLOAT_EQ(knob->GetCurrentRadius(), 0.8f);
    knob->SetForcedHover(true);
    EXPECT_FLOAT_EQ(knob->GetCurrentRadius(), 1.0f);
    image = Paint(*knob);
    EXPECT_TRUE(Near(image.getPixelAt(outer.x, outer.y), kBg.overlaidWith(juce::Colour(0x80FFFFFFu))));
    // The centre switches to its own hover colour exactly; the half-transparent hover colour lies
    // only over the ring.
    EXPECT_EQ(image.getPixelAt(50, 50), juce::Colour(0xFF403850u));

    // With the hover fade the sizes follow its level, whatever the pointer does.
    knob = Knob("hover-animation=\"1\" radius=\"0.8\" hover-radius=\"1\" ring-thickness=\"0.4\" "
                "hover-ring-thickness=\"0.2\"");
    ASSERT_NE(knob, nullptr) << Error();
    knob->SetForcedHover(true);
    // The hover is forced, but the fade level is still 0, so the normal radius remains.
    EXPECT_FLOAT_EQ(knob->GetCurrentRadius(), 0.8f);
    knob->mHoverAlpha = 0.5f;
    // Halfway through the fade the sizes are halfway too: 0.8 + 0.5 * 0.2 = 0.9 for the radius and
    // 0.4 - 0.5 * 0.2 = 0.3 for the ring.
    EXPECT_FLOAT_EQ(knob->GetCurrentRadius(), 0.9f);
    EXPECT_FLOAT_EQ(knob->GetCurrentRingThickness(), 0.3f);
}

// ---- Mouse zones of a knob with a centre ----

// A feature that takes the ring: it sends every move to the second parameter and records what it is asked.
struct RingFeature : JuceVelquinLib::SliderFeature
{
    // Returning false leaves the event to the slider, so the feature only redirects the move and
    // doesn't swallow it. Other kinds are recorded but keep their parameter.
    bool InterceptMouseEvent(std::int32_t kind, const juce::MouseEvent&, std::int32_t& paramId)
    {
        asked.push_back(kind);
        if (kind == JuceVelquinLib::kInterceptMouseMove)
            paramId = 2;
        return false;
    }
    std::vector<std::int32_t> asked;
};

// Supplies the composed type's name as a template argument of SliderComposer.
struct RingType
{
    static constexpr char kName[] = "ring";
};

using RingKnob = JuceVelquinLib::SliderComposer<SoftKnob, RingType, RingFeature>;

class SoftKnobMouse : public SoftSlidersFixture
{
protected:
    // Makes the composed knob directly from XML instead of through the fixture's own elements.
    // Returns null when the fixture can't be built; the caller then reports Error().
    std::unique_ptr<RingKnob> Create(const std::string& attributes)
    {
        AddParam(2, "Ring", 0.2f);
        // Needed even though its slider isn't used: it sets up mBuilder, whose context the knob is
        // created with.
        if (!Build(""))
            return nullptr;
        // The two children give the knob both parameters, so the id 2 written by the feature
        // refers to one of its own entries.
        const Xml xml("<softknob title=\"K\" param=\"Level\" " + attributes +
                      "><multiple_params param=\"Level\"/><multiple_params param=\"Ring\"/></softknob>");
        // Created without a parent component, so the returned pointer is the only owner.
        std::unique_ptr<RingKnob> knob(
            static_cast<RingKnob*>(RingKnob::Create(xml.Root(), "K", nullptr, mBuilder->GetContext())));
        // No layout gives this knob its bounds, and the zones depend on them, so the size is set
        // by hand.
        knob->setSize(100, 100);
        return knob;
    }
};

TEST_F(SoftKnobMouse, ZonesDecideWhoSeesTheMouse)
{
    struct Case
    {
        const char* attributes;
        juce::Point<float> at;
        std::int32_t zone;          // after the move
        std::int32_t lastParam;     // the parameter the move addressed
        bool featuresSeeMouseDown;  // FeaturesInterceptMouse
        std::int32_t mouseDownParam;
        bool hovered;
    };
    const char* centre = "center-color=\"FF2A2630\"";
    // The knob's centre is (50, 50). (50, 10) is 40 pixels away, at 0.8 of the radius, on the
    // ring. (50, 45) is 5 pixels away, in the middle. (50, 95) is within the radius but in the
    // gap, and counts as zone 0 like the centre. The fourth row shows that
    // features-intercept-center lets the feature see the press in the centre, while the parameter
    // is still the main one.
    const std::vector<Case> cases = {
        {centre, {50, 10}, 1, 2, true, 1, true},     // on the ring
        {centre, {50, 45}, 0, 1, false, 1, false},   // in the centre: the main parameter, features asked not
        {centre, {50, 95}, 0, 1, false, 1, false},   // below, between the ends of the ring
        {"center-color=\"FF2A2630\" features-intercept-center=\"1\"", {50, 45}, 0, 1, true, 1, false},
        // Without a centre the knob is one zone and features always see the mouse.
        {"", {50, 45}, 2, 2, true, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + " at " + c.at.toString().toStdString());
        std::unique_ptr<RingKnob> knob = Create(c.attributes);
        ASSERT_NE(knob, nullptr) << Error();
        knob->mouseMove(MouseEventAt(*knob, c.at.x, c.at.y));
        EXPECT_EQ(knob->GetMouseZone(), c.zone);
        // On the ring the feature's answer of 2 is used for the move; in zone 0 the move stays
        // with parameter 1.
        EXPECT_EQ(knob->mLastMouseParamId, c.lastParam);
        EXPECT_EQ(knob->IsHovered(), c.hovered);
        // The move above has already asked the feature, so the list is emptied to show the press
        // alone.
        knob->asked.clear();
        // Starts as the second parameter, so that a 1 afterwards can only come from the knob
        // putting the main parameter back.
        std::int32_t id = 2;
        const juce::MouseEvent down = MouseEventAt(*knob, c.at.x, c.at.y);
        EXPECT_FALSE(knob->InterceptMouseEvent(JuceVelquinLib::kInterceptMouseDown, down, id));
        EXPECT_EQ(!knob->asked.empty(), c.featuresSeeMouseDown);
        // The centre edits the main parameter whatever a feature said.
        if (c.zone == 0)
        {
            EXPECT_EQ(id, c.mouseDownParam);
        }
        knob->mouseExit(MouseEventAt(*knob, c.at.x, c.at.y));
        // Leaving returns to zone 2 whatever zone the pointer was in, the same value that a knob
        // without a centre reports for a move.
        EXPECT_EQ(knob->GetMouseZone(), 2);
    }
}

} // namespace
} // namespace Velquin::Testing
