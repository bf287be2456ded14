// What the factory reads for the small curve view ("color" on the node or its style, white without) and the
// ADSR envelope's "index" through its attribute registry: reads, writes, the sign, and refused values.
#include "WidgetTestSupport.h"

#include "basictools/CException.h"
#include "jucevelquinlib/src/widgets/ADSREnvelope.h"
#include "jucevelquinlib/src/widgets/CurveSmallView.h"

#include <stdexcept>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ADSREnvelope;
using JuceVelquinLib::CurveSmallView;
using JuceVelquinLib::CurveSmallViewAttributes;
using UI::AttributeValue;

// Builds small widget trees from XML and checks how attribute text and typed values turn into
// widget state. The colour test goes through the factory, then calls the attribute reader directly
// with the context of the builder that the earlier builds left behind. The index test builds an
// envelope through Envelope, then writes and reads by attribute name and compares with the
// widget's own GetIndex. Refused input has to show as a failed build for the colour and as an
// exception for the index.
class ViewAttributesTest : public WidgetFixture
{
protected:
    ADSREnvelope* Envelope(const std::string& attributes)
    {
        // The id is one more than the number of names held, so with none registered the first is
        // 1. It is not fixed, as the index test calls this helper twice.
        for (const char* role : {"attack", "decay", "sustain", "release"})
            AddParam(static_cast<std::int32_t>(mNames.size()) + 1, std::string("P") + role, 0.3f);
        std::string xml = R"(<adsrenvelope title="A" x="0" y="0" w="200" h="100" )" + attributes + ">";
        // The param attribute repeats the name registered above, such as "Pattack", while the
        // title carries the bare role, "attack".
        for (const char* role : {"attack", "decay", "sustain", "release"})
            xml += std::string(R"(<multiple_params param="P)") + role + R"(" title=")" + role + R"("/>)";
        // A failed build gives null, so callers assert on the pointer and print Error() before
        // using it.
        if (!Build(xml + "</adsrenvelope>"))
            return nullptr;
        return Find<ADSREnvelope>("A");
    }
};

TEST_F(ViewAttributesTest, TheSmallViewsColourComesFromTheNodeOrItsStyle)
{
    AddParam(1, "Shape").data = true;
    const std::string styles =
        R"(<predefined-styles><predefined-style title="teal" color="FF108080"/></predefined-styles>)";
    struct Case
    {
        const char* attributes;
        std::uint32_t colour;
    };
    // White stands in when neither place gives a colour, and the node wins over its style: teal
    // with color="red" ends as FFFF0000. Both eight-digit ARGB text and a colour name are
    // accepted.
    const Case cases[] = {
        {"", 0xFFFFFFFFu},
        {R"(color="FF203040")", 0xFF203040u},
        {R"(predefined-style="teal")", 0xFF108080u},
        {R"(predefined-style="teal" color="red")", 0xFFFF0000u},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Build(std::string(R"(<curve-small-view title="V" x="0" y="0" w="100" h="50" )") + c.attributes +
                              R"(><multiple_params param="Shape" title="Curve"/></curve-small-view>)",
                          styles))
            << Error();
        EXPECT_EQ(Find<CurveSmallView>("V")->GetColour().getARGB(), c.colour) << c.attributes;
    }
    // The record keeps the text as written.
    const Xml xml(R"(<curve-small-view color="FF203040"/>)");
    CurveSmallViewAttributes attributes;
    // Needs a live mBuilder for its context, which the loop above provides.
    CurveSmallView::GetCurveSmallViewAttributes(attributes, xml.Root(), mBuilder->GetContext());
    EXPECT_EQ(attributes.colourText, "FF203040");
    EXPECT_EQ(attributes.colour.getARGB(), 0xFF203040u);
    // Text that is no colour fails the whole build; it does not fall back to white as a missing
    // attribute does.
    EXPECT_FALSE(Build(R"(<curve-small-view title="V" x="0" y="0" w="100" h="50" color="notacolour">)"
                       R"(<multiple_params param="Shape" title="Curve"/></curve-small-view>)"));
}

TEST_F(ViewAttributesTest, TheEnvelopesIndexThroughItsRegistry)
{
    ADSREnvelope* built = Envelope("");
    ASSERT_NE(built, nullptr) << Error();
    // An envelope built without the attribute holds -1, while the registry's default checked below
    // is 0, so the two must not be taken for each other.
    EXPECT_EQ(built->GetAttribute("index").ToInt64(), -1) << "built without it";
    const auto& accessors = built->GetAttributeRegistry().GetAccessors();
    // Asserted, because at() below would throw on a missing key.
    ASSERT_EQ(accessors.count("index"), 1u);
    EXPECT_EQ(accessors.at("index").defaultValue.ToInt64(), 0);
    EXPECT_EQ(accessors.at("index").defaultValue.GetKind(), UI::AttributeKind::Int);

    ADSREnvelope* envelope = Envelope(R"(index="2")");
    ASSERT_NE(envelope, nullptr) << Error();
    EXPECT_EQ(envelope->GetIndex(), 2);
    struct Case
    {
        AttributeValue written;
        std::int64_t read;
    };
    // Covers both ends of the int range and values of other kinds: true is stored as 1 and the
    // double 2147483647.0 exactly as the largest int. The value reads back as Int whatever kind
    // was written.
    const Case cases[] = {{std::int64_t{7}, 7}, {std::int64_t{-1}, -1}, {true, 1}, {2147483647.0, 2147483647},
                          {std::int64_t{-2147483648LL}, -2147483648LL}};
    for (const Case& c : cases)
    {
        envelope->SetAttribute("index", c.written);
        EXPECT_EQ(envelope->GetAttribute("index").ToInt64(), c.read) << c.written.Describe();
        EXPECT_EQ(envelope->GetAttribute("index").GetKind(), UI::AttributeKind::Int);
    }
    // A known value unlike the ones refused below, so that a write that got through in part would
    // show.
    envelope->SetIndex(5);
    struct Refused
    {
        AttributeValue written;
        std::string error; // empty: any conversion error
    };
    // The first two lie one step outside the int range. The string "7" is refused although it
    // reads as a number: text is not parsed here.
    const Refused refused[] = {
        {std::int64_t{2147483648LL}, "Attribute value '2147483648' doesn't fit in an int."},
        {std::int64_t{-2147483649LL}, "Attribute value '-2147483649' doesn't fit in an int."},
        {std::string("7"), ""},
        {juce::Colour(0xFF000000u), ""},
    };
    for (const Refused& r : refused)
    {
        try
        {
            envelope->SetAttribute("index", r.written);
            ADD_FAILURE() << r.written.Describe() << " was taken";
        }
        catch (const std::out_of_range& e)
        {
            // Searching for an empty text succeeds in any message, so this check is what catches a
            // wrong kind reported as a range error.
            EXPECT_FALSE(r.error.empty()) << e.what();
            EXPECT_NE(std::string(e.what()).find(r.error), std::string::npos) << e.what();
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_TRUE(r.error.empty()) << e.what();
        }
        // Runs after each refusal, not once at the end, so the trace names the value that changed
        // the index.
        EXPECT_EQ(envelope->GetIndex(), 5) << r.written.Describe();
    }
}

} // namespace
} // namespace Velquin::Testing
