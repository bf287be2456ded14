// The walk over GUI XML children: loops, conditions, temporary constants, arrays, groups and items.
#include "UiTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/UIBuilderUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::ThrownMessage;
using Testing::Xml;
namespace U = UIBuilderUtils;

// The constants every case starts from. The array aliases override existing string constants only.
void SetStartingConstants(XmlBuildContext& context)
{
    context.mStringConstants = {{"KEY", "v"}, {"X", "x0"}, {"Y", "y0"}};
    context.mNumberConstants = {{"W", 10.0}};
}

// Per visited element: its name, its "t" attribute through the string constants and, when it has one, its
// "n" attribute evaluated over the number constants.
std::string Walk(XmlBuildContext& context, XmlNode* root, std::uint32_t flags, const std::string& filter)
{
    std::ostringstream visits;
    U::ForEachExpandedChild(root, context, filter,
                            [&](XmlNode* node) {
                                // An empty stream reports position 0, so the separating space goes
                                // before each visit but the first. The name is copied by pointer
                                // and length, so nothing depends on a terminating null. A node
                                // without a t attribute takes the empty default and prints as c[].
                                visits << (visits.tellp() > 0 ? " " : "") << std::string(node->name(), node->name_size())
                                       << "[" << U::GetStringAttribute("t", node, nullptr, "", context.mStringConstants)
                                       << "]";
                                const NumberResult n = U::GetNumberAttribute("n", node, nullptr, context);
                                if (n.found)
                                    visits << "=" << n.value;
                            },
                            flags);
    return visits.str();
}

// "A=b" a string constant, "#A=3" a number constant, "!A" absent from both maps.
void ExpectConstants(const XmlBuildContext& context, const std::string& expectations, const char* label)
{
    // Items are split at white space, so a value can't contain a space, and an empty string checks
    // nothing.
    std::istringstream in(expectations);
    std::string item;
    while (in >> item)
    {
        // Counting in both maps catches a loop variable left behind as either kind, text or
        // number.
        if (item[0] == '!')
        {
            const std::string name = item.substr(1);
            EXPECT_EQ(context.mStringConstants.count(name) + context.mNumberConstants.count(name), 0u)
                << label << ": " << name;
            continue;
        }
        const bool number = item[0] == '#';
        const std::size_t equals = item.find('=');
        // The optional # is left out of both the start and the length. For #W=10 the = is at index
        // 2, so the name is the one character from index 1; for X=x0 it is at index 1 and the name
        // starts at 0.
        const std::string name = item.substr(number ? 1 : 0, equals - (number ? 1 : 0));
        const std::string value = item.substr(equals + 1);
        if (number)
        {
            // A missing name must stop here, because at() below would throw. ASSERT_EQ returns
            // from this function only: the rest of this row's items go unchecked, and the caller
            // moves on to its next row.
            ASSERT_EQ(context.mNumberConstants.count(name), 1u) << label << ": " << name;
            EXPECT_DOUBLE_EQ(context.mNumberConstants.at(name), std::stod(value)) << label << ": " << name;
        }
        else
        {
            ASSERT_EQ(context.mStringConstants.count(name), 1u) << label << ": " << name;
            EXPECT_EQ(context.mStringConstants.at(name), value) << label << ": " << name;
        }
    }
}

// One row of the table: the XML to walk, how to walk it, and what must come out. A row expects
// either a list of visits or an error, never both, since the two share one field.
struct ExpansionCase
{
    const char* label;
    const char* xml;
    std::uint32_t flags;
    // Element name to visit, or empty for every element. Loops and conditions are still unfolded
    // when they don't match: with item, the <for> and <if> around an <item> are entered, while a
    // <c> beside it is skipped.
    const char* filter;
    const char* visits; // or the error's message
    // Checked after an error too, so a row can require that a failed loop leaves no variable
    // behind, as the zero step does with !I. Empty means no check.
    const char* constantsAfter;
};

const ExpansionCase kCases[] = {
    {"for 1 to 3", R"(<r><for src="I" from="1" to="3"><c t="I"/></for></r>)", 0, "", "c[1] c[2] c[3]", "!I KEY=v"},
    {"for not inclusive", R"(<r><for src="I" from="1" to="3" inclusive="0"><c t="I"/></for></r>)", 0, "",
     "c[1] c[2]", "!I"},
    {"for inclusive from a constant", R"(<r><for src="I" from="1" to="2" inclusive="ONE"><c t="I"/></for></r>)", 0,
     "", "c[1] c[2]", "!I"},
    {"for from equals to", R"(<r><for src="I" from="2" to="2"><c t="I"/></for></r>)", 0, "", "c[2]", "!I"},
    {"for from equals to, not inclusive", R"(<r><for src="I" from="2" to="2" inclusive="0"><c t="I"/></for></r>)", 0,
     "", "", "!I"},
    {"for descending letters", R"(<r><for src="I" from="d" to="a"><c t="I"/></for></r>)", 0, "", "c[d] c[c] c[b] c[a]",
     "!I"},
    {"for takes the case of from", R"(<r><for src="I" from="d" to="A"><c t="I"/></for></r>)", 0, "",
     "c[d] c[c] c[b] c[a]", ""},
    {"for expressions and a step", R"(<r><for src="I" from="W-10" to="W/2-1" inc="2"><c t="I"/></for></r>)", 0, "",
     "c[0] c[2] c[4]", ""},
    {"for two sources in step", R"(<r><for src="I" from="0" to="4" inc="2" src2="J" from2="a" to2="c"><c t="IJ"/></for></r>)",
     0, "", "c[0a] c[2b] c[4c]", "!I !J"},
    {"for sources of different counts",
     R"(<r><for src="I" from="0" to="4" inc="2" src2="J" from2="1" to2="2"><c/></for></r>)", 0, "",
     "<for>: All src must have the same number of values (2 values for J conflicts with 3 for previous srcs.", ""},
    {"for without src", R"(<r><for from="1" to="2"><c/></for></r>)", 0, "", "<for>: requires at least one src.", ""},
    {"for without to", R"(<r><for src="I" from="1"><c/></for></r>)", 0, "", "<for>: src needs from and to.", ""},
    {"for name inside an existing one", R"(<r><for src="KE" from="1" to="2"><c/></for></r>)", 0, "",
     "Conflict in constant names in <for> node (one is a substring of the other): KE vs KEY ", ""},
    {"for nested, independent names",
     R"(<r><for src="I" from="1" to="2"><for src="J" from="1" to="2"><c t="IJ"/></for></for></r>)", 0, "",
     "c[11] c[12] c[21] c[22]", "!I !J"},
    {"for nested, same name", R"(<r><for src="I" from="1" to="2"><for src="I" from="1" to="2"><c/></for></for></r>)",
     0, "", "<for>: constant I must not exist !!", ""},
    {"for binds numbers with the flag", R"(<r><for src="I" from="1" to="2"><c n="I*W"/></for></r>)", U::kBindNumbers,
     "", "c[]=10 c[]=20", "!I #W=10"},
    {"for binds no number without it", R"(<r><for src="I" from="1" to="2"><c n="I*W"/></for></r>)", 0, "",
     "Unknown character in expression I*W", ""},
    {"for number name taken", R"(<r><for src="W" from="1" to="2"><c/></for></r>)", U::kBindNumbers, "",
     "<for>: constant W must not exist !", ""},
    // A step that does not reach the last value exactly would loop for ever.
    {"for step zero", R"(<r><for src="I" from="1" to="3" inc="0"><c/></for></r>)", 0, "",
     "<for>: inc 0 of I must be a positive step that divides the distance from 1 to 3.", "!I"},
    {"for negative step", R"(<r><for src="I" from="3" to="1" inc="-1"><c/></for></r>)", 0, "",
     "<for>: inc -1 of I must be a positive step that divides the distance from 3 to 1.", ""},
    {"for step not dividing", R"(<r><for src="I" from="0" to="3" inc="2"><c/></for></r>)", 0, "",
     "<for>: inc 2 of I must be a positive step that divides the distance from 0 to 3.", ""},
    {"for letters step not dividing", R"(<r><for src="I" from="a" to="d" inc="2"><c/></for></r>)", 0, "",
     "<for>: inc 2 of I must be a positive step that divides the distance from a to d.", ""},
    {"for bound beyond int", R"(<r><for src="I" from="0" to="1/0"><c/></for></r>)", 0, "",
     "<for>: attribute to too big: inf (max 2147483647)", ""},
    {"if 1 walks", R"(<r><if constant="ONE"><c t="in"/></if><c t="out"/></r>)", 0, "", "c[in] c[out]", ""},
    {"if through an alias", R"(<r><if constant="ZERO_TEXT"><c/></if></r>)", 0, "", "", ""},
    {"if 2 refused", R"(<r><if constant="2"><c/></if></r>)", 0, "", "<if>: constant must evaluate to 0 or 1.", ""},
    {"if 2 positive or negative", R"(<r><if constant="2" positive_or_negative=""><c/></if></r>)", 0, "", "c[]", ""},
    {"if 0.5 skips", R"(<r><if constant="0.5"><c/></if></r>)", 0, "", "", ""},
    {"if without constant", R"(<r><if><c/></if></r>)", 0, "", "if: Attribute (constant) required not defined", ""},
    {"with a double", R"(<r><with src="D" double="2*3"><c n="D+1"/></with></r>)", 0, "", "c[]=7", "!D"},
    {"with strings", R"(<r><with src="S" string="KEY!" src2="U" string2="two"><c t="S U"/></with></r>)", 0, "",
     "c[v! two]", "!S !U"},
    {"with both", R"(<r><with src="S" string="a" double="1"><c/></with></r>)", 0, "",
     "<with>: src can't have both string and double.", ""},
    {"with neither", R"(<r><with src="S" src2="T"><c/></with></r>)", 0, "", "<with>: src needs string or double.", ""},
    {"with a taken name", R"(<r><with src="X" string="a"><c/></with></r>)", 0, "", "<with>: constant X must not exist !!",
     ""},
    {"with a taken number name", R"(<r><with src="W" double="1"><c/></with></r>)", 0, "",
     "<with>: constant W must not exist !", ""},
    {"with conflicting bindings", R"(<r><with src="S" string="a" src2="SS" string2="b"><c/></with></r>)", 0, "",
     "Conflict in constant names in <with> node (one is a substring of the other): SS vs S ", ""},
    {"replace letters", R"(<r><replace src="X" from="A" to="C"/><c t="X"/></r>)", 0, "", "c[A] c[B] c[C]", "X=C"},
    {"replace descending numbers", R"(<r><replace src="X" from="3" to="1"/><c t="X"/></r>)", 0, "", "c[3] c[2] c[1]",
     "X=1"},
    {"replace with a second alias", R"(<r><replace src="X" from="A" to="C" src2="Y" from2="x"/><c t="X Y"/></r>)", 0,
     "", "c[A x] c[B y] c[C z]", "X=C Y=z"},
    {"replace past z", R"(<r><replace src="X" from="A" to="C" src2="Y" from2="y"/><c/></r>)", 0, "",
     "Can't use letters in array node because it would go after Z.", ""},
    {"replace of an unknown constant", R"(<r><replace src="Z" from="1" to="2"/><c/></r>)", 0, "",
     "Constants Z has not be defined in constants", ""},
    {"replace items", R"(<r><replace src="X" from="1" to="3"><item src="Y" dest="a"/><item src="Y" dest="X-b"/></replace><c t="X Y"/></r>)",
     0, "", "c[1 a] c[1 1-b] c[2 a] c[2 2-b] c[3 a] c[3 3-b]", "X=3 Y=3-b"},
    {"replace item without dest", R"(<r><replace src="X" from="1" to="1"><item src="Y"/></replace><c/></r>)", 0, "",
     "Attribute (dest) required not defined", ""},
    {"replace binds numbers with the flag", R"(<r><replace src="X" from="1" to="2"/><c n="X"/></r>)", U::kBindNumbers,
     "", "c[]=1 c[]=2", "X=2 #X=2"},
    {"replace mixed with for", R"(<r><replace src="X" from="1" to="2"/><for src="I" from="1" to="1"/></r>)", 0, "",
     "Can't mix <for> and <replace> inside the same node", ""},
    {"replace without arrays", R"(<r><replace src="X" from="1" to="2"/><c/></r>)", U::kNoArrays, "",
     "<array> and <replace> nodes are not supported in this context. Use <for> instead.", ""},
    {"array element", R"(<r><c t="before"/><array><replace src="X" from="1" to="2"/><c t="X"/><for/></array></r>)", 0,
     "", "c[before] c[1] for[] c[2] for[]", "X=2"},
    {"array without arrays", R"(<r><array><c/></array></r>)", U::kNoArrays | U::kBindNumbers, "",
     "<array> and <replace> nodes are not supported in this context. Use <for> instead.", ""},
    {"array without replace", R"(<r><array><c t="X"/></array></r>)", 0, "", "c[x0]", "X=x0"},
    {"groups", R"(<r><replace src="X" from="1" to="1"/><group><replace src="Y" from="a" to="b"/><c t="X Y"/></group></r>)",
     0, "", "group[] c[1 a] c[1 b]", "X=1 Y=b"},
    {"a child after a group", R"(<r><group><c/></group><c/></r>)", 0, "",
     "Group failed in r: as soon as there is a group, we cant have different children - move it to a group wihtout replace",
     ""},
    {"tag filter", R"(<r><c/><item t="0"/><for src="I" from="1" to="2"><item t="I"/><c/></for><if constant="1"><item t="if"/></if></r>)",
     0, "item", "item[0] item[1] item[2] item[if]", ""},
    {"tag filter in an array", R"(<r><array><replace src="X" from="1" to="2"/><item t="X"/><c/></array></r>)", 0,
     "item", "item[1] item[2]", ""},
};

TEST(Expansion, TheElementsUnfoldAsTheConstantsSay)
{
    for (const ExpansionCase& c : kCases)
    {
        Xml xml(c.xml);
        XmlBuildContext context;
        SetStartingConstants(context);
        // ZERO_TEXT is text that is itself an expression: <if> has to replace the alias by ONE-1
        // and evaluate that with ONE at 1, which gives 0 and skips the children.
        context.mStringConstants["ZERO_TEXT"] = "ONE-1";
        context.mNumberConstants["ONE"] = 1.0;
        std::string visits;
        // When the walk throws, the assignment never happens and visits stays empty. Visits made
        // before the error are lost, so a row can expect the message alone.
        const std::string thrown = ThrownMessage([&] { visits = Walk(context, xml.Root(), c.flags, c.filter); });
        EXPECT_EQ(thrown == "<nothing thrown>" ? visits : thrown, c.visits) << c.label;
        ExpectConstants(context, c.constantsAfter, c.label);
    }
}

TEST(Expansion, ArraysLogEveryCopyAndTitledLoopsAreTimed)
{
    Testing::LogCapture log("gui debug\ntiming debug\n");
    Xml xml(R"(<r title="panel">
                 <array title="rows"><replace src="X" from="1" to="2"><item src="Y" dest="a"/></replace><c/></array>
                 <for src="I" from="1" to="3" title="cols"><c/></for></r>)");
    XmlBuildContext context;
        SetStartingConstants(context);
    int visited = 0;
    U::ForEachChild(xml.Root(), context, [&](XmlNode*) { ++visited; }, U::kTimeLoops);
    // The array gives two copies of one <c>, its single item adding no further copies, and the
    // loop gives three: 2 + 3 = 5.
    EXPECT_EQ(visited, 5);
    EXPECT_EQ(log.Matching("[XML] Array - Duplicate node - Item - Add one duplicate. Src = Y Dest = a").size(), 2u);
    EXPECT_TRUE(log.Contains("[XML] Array - Duplicate node 2 times."));
    EXPECT_TRUE(log.Contains("Build Array rows - parent : panel"));
    EXPECT_TRUE(log.Contains("Build Array cols - parent : panel"));

    log.Clear();
    U::ForEachChild(xml.Root(), context, [](XmlNode*) {}, 0);
    EXPECT_FALSE(log.Contains("Build Array"));

    log.Clear();
    Xml plain(R"(<r><replace src="X" from="4" to="5"/><c/></r>)");
    U::ForEachChild(plain.Root(), context, [](XmlNode*) {}, 0);
    EXPECT_TRUE(log.Contains("[XML] Array - Duplicate node - No item - Add one duplicate. Src = X Dest = 5"));
}

TEST(Expansion, CopiesOfAReplaceSeries)
{
    Xml xml(R"(<r><replace src="X" from="C" to="A" src2="Y" from2="3"/><c/></r>)");
    XmlBuildContext context;
    SetStartingConstants(context);
    const std::vector<AliasCopy> copies = ReplaceNodeGetListOfAliasMap(xml.Root(), context);
    // The loop below indexes two arrays of three, so a different count has to end the test here.
    ASSERT_EQ(copies.size(), 3u);
    // Descending: the main alias runs down from "from"; the extra alias runs up from its start.
    const char* mains[] = {"C", "B", "A"};
    // from2 is 3 and the main alias descends, and here the extra values end at 3. With an
    // ascending main alias the extra series begins at its from value, as x, y, z does in the table
    // above.
    const char* extras[] = {"1", "2", "3"};
    for (std::size_t i = 0; i < copies.size(); ++i)
    {
        EXPECT_EQ(copies[i].mAliases.at("X"), mains[i]);
        EXPECT_EQ(copies[i].mAliases.at("Y"), extras[i]);
        EXPECT_EQ(copies[i].mSource, xml.Root());
    }
}

TEST(Expansion, OverridingConstantsAppliesTheAliasesAsTheyStand)
{
    StringAliasMap constants{{"A", "1"}, {"B", "2"}};
    // A comes first: its new text B+B takes B's value 2 and becomes 2+2. B then looks up A and
    // finds the value just stored, so it becomes 2+2 and not 1, the value A started with. The
    // order of the overrides therefore matters.
    U::OverrideConstants({{"A", "B+B"}, {"B", "A"}}, constants);
    EXPECT_EQ(constants.at("A"), "2+2");
    EXPECT_EQ(constants.at("B"), "2+2"); // the whole text "A" is a key: its new value
    EXPECT_EQ(ThrownMessage([&] { U::OverrideConstants({{"C", "x"}}, constants); }),
              "Constants C has not be defined in constants");
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
