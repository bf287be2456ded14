// Parameter attributes of a GUI XML element: the bound parameter, "multi-param" families,
// "multiple_params" children, tooltip options, every failure, and what ApplyTo gives the binding.
#include "BindingTestSupport.h"
#include "UiTestSupport.h"

#include "basictools/tests/LogCapture.h"

#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::ThrownMessage;
using Testing::Xml;
using Ids = std::vector<std::int32_t>;
using Texts = std::vector<std::string>;

class ParamAttributes : public ::testing::Test
{
protected:
    ParamAttributes()
    {
        context.mParameterResolver = [this](const std::string& component, const std::string& name, bool& internal) {
            // Each question is recorded as component, name and an optional internal mark, so tests
            // can check what was asked, in which order, and that nothing was asked at all.
            asked.push_back(component + ":" + name + (internal ? ":internal" : ""));
            const auto found = known.find(name);
            // -1 is the answer for an unknown name; the reader may then still try the name as a
            // number.
            return found != known.end() ? found->second : -1;
        };
    }

    // The document is kept in a member because ApplyTo needs its root after this returns. The next
    // call replaces it, so a root taken earlier must not be used after that.
    ParametersAttributes Read(const std::string& element)
    {
        document = std::make_unique<Xml>(element);
        return ParametersAttributes(document->Root(), "knob", context);
    }

    std::map<std::string, std::int32_t> known{{"Cutoff", 42},   {"Osc 1 Gain", 11}, {"Osc 2 Gain", 12},
                                              {"Osc 3 Gain", 13}, {"Attack", 20},   {"Decay", 21},
                                              {"Macro", 77}};
    std::vector<std::string> asked;
    XmlBuildContext context;
    std::unique_ptr<Xml> document;
};

TEST_F(ParamAttributes, ASingleParameterByNameOrLeadingNumber)
{
    const ParametersAttributes cutoff = Read(R"(<knob param="Cutoff"/>)");
    EXPECT_EQ(cutoff.name, "Cutoff");
    EXPECT_EQ(cutoff.id, 42);
    EXPECT_TRUE(cutoff.ids.empty());
    EXPECT_TRUE(cutoff.names.empty());
    EXPECT_FALSE(cutoff.internal);
    EXPECT_TRUE(cutoff.tooltip);
    EXPECT_EQ(cutoff.tooltipPopup, 2);

    // The attribute text is looked up among the string constants first: the resolver is asked for
    // "Cutoff" and never sees "FILTER".
    context.mStringConstants["FILTER"] = "Cutoff";
    EXPECT_EQ(Read(R"(<knob param="FILTER" internal="1"/>)").id, 42);
    EXPECT_EQ(asked.back(), "knob:Cutoff:internal");

    // The resolver does not know "17", so the leading digits serve as the id. "23 dB" gives 23,
    // and "Nothing" has no digits and stays at -1.
    EXPECT_EQ(Read(R"(<knob param="17"/>)").id, 17);
    EXPECT_EQ(Read(R"(<knob param="23 dB"/>)").id, 23);
    EXPECT_EQ(Read(R"(<knob param="Nothing"/>)").id, -1);
    EXPECT_EQ(Read(R"(<knob/>)").id, -1);

    // In strict mode the numeric fallback is gone: the same "17" that was accepted above now
    // throws.
    context.mStrictParameters = true;
    EXPECT_EQ(ThrownMessage([&] { Read(R"(<knob param="17"/>)"); }), "Param id not found 17");
}

TEST_F(ParamAttributes, AMultiParamFamilyResolvesEachIndexInOrder)
{
    // The constant must exist before a family is read, but its value does not matter: each index
    // overwrites it, and it ends at "3", the last one used.
    context.mStringConstants["PARAM_IDX"] = "0";
    const ParametersAttributes family =
        Read(R"(<knob multi-param="Osc PARAM_IDX Gain" param-idx-min="1" param-idx-max="3" param="Cutoff"/>)");
    // Both bounds are included, and the family is resolved before the element's own "param".
    EXPECT_EQ(asked, (Texts{"knob:Osc 1 Gain", "knob:Osc 2 Gain", "knob:Osc 3 Gain", "knob:Cutoff"}));
    EXPECT_EQ(family.ids, (Ids{11, 12, 13}));
    EXPECT_EQ(family.names, (Texts{"Osc 1 Gain", "Osc 2 Gain", "Osc 3 Gain"}));
    EXPECT_EQ(family.id, 42);
    EXPECT_EQ(family.name, "Cutoff");
    EXPECT_EQ(context.mStringConstants["PARAM_IDX"], "3");
    EXPECT_EQ(context.mNumberConstants["PARAM_MIN"], 1.0);
    EXPECT_EQ(context.mNumberConstants["PARAM_MAX"], 3.0);

    // Without "param" the first member is the bound parameter; the name stays the last member's.
    const ParametersAttributes unbound =
        Read(R"(<knob multi-param="Osc PARAM_IDX Gain" param-idx-min="1" param-idx-max="2"/>)");
    EXPECT_EQ(unbound.id, 11);
    EXPECT_EQ(unbound.name, "Osc 2 Gain");
}

TEST_F(ParamAttributes, AFamilyOneBelowIsEmptyAndFurtherBelowIsRefused)
{
    context.mStringConstants["PARAM_IDX"] = "earlier";
    // The number of members is max - min + 1: here 2 - 3 + 1 = 0, a valid empty family. The
    // resolver is not asked and PARAM_IDX keeps its value.
    const ParametersAttributes empty =
        Read(R"(<knob multi-param="Osc PARAM_IDX Gain" param-idx-min="3" param-idx-max="2"/>)");
    EXPECT_TRUE(empty.ids.empty());
    EXPECT_TRUE(empty.names.empty());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(context.mStringConstants["PARAM_IDX"], "earlier");

    // Here the count would be 1 - 3 + 1 = -1, which is refused before the resolver is asked for a
    // name.
    const char* twoBelow = R"(<knob multi-param="Osc PARAM_IDX Gain" param-idx-min="3" param-idx-max="1"/>)";
    EXPECT_EQ(ThrownMessage([&] { Read(twoBelow); }),
              "multi-param of knob: param-idx-max 1 is more than one below param-idx-min 3");
    EXPECT_TRUE(asked.empty());
}

TEST_F(ParamAttributes, MultipleParamsChildrenInDocumentOrder)
{
    // Children are found inside the nested "params" element too, and an element with another tag
    // is passed over even if it has a "param".
    const ParametersAttributes list = Read(R"(<knob>
        <params>
          <multiple_params param="Attack" title="attack"/>
          <multiple_params param="Decay"/>
        </params>
        <multiple_params param="Cutoff" title="cutoff" internal="1"/>
        <other param="Macro"/>
      </knob>)");
    EXPECT_EQ(list.ids, (Ids{20, 21, 42}));
    // The untitled Decay adds an id but no name, so names and ids do not line up by position:
    // "cutoff" is name 1 but entry 2, as nameEntries records.
    EXPECT_EQ(list.names, (Texts{"attack", "cutoff"}));
    // Each name keeps the id of its own child.
    EXPECT_EQ(list.nameEntries, (std::vector<std::size_t>{0, 2}));
    // The element has no "param" of its own, so the first child's id becomes the bound parameter.
    EXPECT_EQ(list.id, 20);
    EXPECT_EQ(asked.back(), "knob:Cutoff:internal");
}

TEST_F(ParamAttributes, TooltipOptionsFromTheElementOrItsStyle)
{
    const Xml style(R"(<style param-tooltip="0" param-tooltip-popup="1"/>)");
    context.mPredefinedStyles["quiet"] = style.Root();
    const ParametersAttributes styled = Read(R"(<knob param="Cutoff" predefined-style="quiet"/>)");
    EXPECT_FALSE(styled.tooltip);
    EXPECT_EQ(styled.tooltipPopup, 1);
    const ParametersAttributes own =
        Read(R"(<knob param="Cutoff" predefined-style="quiet" param-tooltip="2" param-tooltip-popup="0"/>)");
    // The element's own attributes win over its style, and "2" counts as on just as "1" would.
    EXPECT_TRUE(own.tooltip);
    EXPECT_EQ(own.tooltipPopup, 0);
}

TEST_F(ParamAttributes, IndexOfParamNameIsTheFirst)
{
    ParametersAttributes attributes;
    // An empty list is no special case: the answer is -1, as for a name that is not there.
    EXPECT_EQ(attributes.IndexOfParamName("a"), -1);
    attributes.names = {"a", "b", "a"};
    EXPECT_EQ(attributes.IndexOfParamName("a"), 0);
    EXPECT_EQ(attributes.IndexOfParamName("b"), 1);
    EXPECT_EQ(attributes.IndexOfParamName("c"), -1);
}

TEST_F(ParamAttributes, FailuresNameWhatIsMissing)
{
    // The first two rows also lack PARAM_IDX, yet they report the index bounds, so the bounds are
    // checked before the constant. The third row depends on the fixture leaving PARAM_IDX
    // undefined.
    const struct
    {
        const char* element;
        std::string message;
    } cases[] = {
        {R"(<knob multi-param="Osc PARAM_IDX Gain" param-idx-max="2"/>)",
         "Attribute (param-idx-min) required not defined"},
        {R"(<knob multi-param="Osc PARAM_IDX Gain" param-idx-min="1"/>)",
         "Attribute (param-idx-max) required not defined"},
        {R"(<knob multi-param="Osc PARAM_IDX Gain" param-idx-min="1" param-idx-max="2"/>)",
         "PARAM_IDX need to be defined as string when using multi-param"},
        {R"(<knob><multiple_params title="x"/></knob>)", "Attribute (param) required not defined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownMessage([&] { Read(c.element); }), c.message) << c.element;
    const Xml bare("<knob/>");
    // The constructor used by Read accepts a bare element and leaves the id at -1; this one, given
    // null as its third argument, refuses it.
    EXPECT_EQ(ThrownMessage([&] { ParametersAttributes(bare.Root(), "knob", nullptr, context); }),
              "No parameter attribute for node knob");
}

class ApplyAttributes : public ParamAttributes
{
protected:
    ApplyAttributes()
    {
        // The base fixture is constructed first, so its map is filled by now. The same ids then
        // exist in the parameter table, and what the resolver returns can be bound.
        for (const auto& [name, id] : known)
            table.Add(id, name);
    }
    Testing::TestParamTable table;
    Testing::TestGenerator generator{table};
};

TEST_F(ApplyAttributes, TheBindingTakesTheFamilyTheMacroAndTheTooltipName)
{
    const Xml style(R"(<style param-tooltip-name="Level"/>)");
    context.mPredefinedStyles["levels"] = style.Root();
    const ParametersAttributes attributes = Read(R"(<knob param="Attack" macro-param-id="Macro"
        predefined-style="levels" param-tooltip-popup="1"><multiple_params param="Decay" title="decay"/>
        <multiple_params param="Attack" title="attack"/></knob>)");
    // The widget starts with the single parameter 20 (Attack), which is also the second child of
    // the family, so there is an earlier choice to keep.
    Testing::TestWidget knob(&generator, attributes.id);
    // The root still belongs to the element just read, as no other Read has come in between.
    ParametersAttributes::ApplyTo(document->Root(), "knob", context, attributes, knob, true);
    ASSERT_EQ(knob.GetEntries().size(), 2u);
    EXPECT_EQ(knob.GetEntries()[0].paramId, 21);
    EXPECT_EQ(knob.GetEntries()[1].paramId, 20);
    // The parameter bound before stays current.
    EXPECT_EQ(knob.GetCurrentIndex(), 1);
    // Entry 0 is Decay; keeping Attack current means that the family's first entry must not be the
    // active one.
    EXPECT_FALSE(knob.GetEntries()[0].active);
    ASSERT_NE(knob.GetMacroController(), nullptr);
    EXPECT_EQ(knob.GetMacroController()->GetParamId(), 77);
    // The tooltip name comes from the style, since the element has none, and acts as the display
    // name.
    EXPECT_EQ(knob.GetDisplayName(20), "Level");

    RegisterParamTooltip(&knob, knob, nullptr, attributes);
    EXPECT_FALSE(knob.GetTooltipPopup()); // no manager: nothing happens
}

TEST_F(ApplyAttributes, AnEarlierParameterOutsideTheFamilySelectsTheFirst)
{
    Testing::LogCapture log("gui debug\n");
    const ParametersAttributes attributes =
        Read(R"(<knob><multiple_params param="Decay"/><multiple_params param="Attack"/></knob>)");
    // Id 42 is not in the family of 21 and 20, so there is no entry to keep current: the lookup
    // logs its error and entry 0 is taken.
    Testing::TestWidget knob(&generator, 42);
    ParametersAttributes::ApplyTo(document->Root(), "knob", context, attributes, knob, true);
    EXPECT_EQ(knob.GetCurrentIndex(), 0);
    EXPECT_TRUE(log.Contains("Cannot find param id 42 on the parameter controller list (size:2)"));

    // Without the flag the entries stay as they were.
    Testing::TestWidget single(&generator, 42);
    // The attributes are the same and only the flag differs, so the single entry for 42 survives.
    // No macro is set, because the element names none.
    ParametersAttributes::ApplyTo(document->Root(), "knob", context, attributes, single, false);
    ASSERT_EQ(single.GetEntries().size(), 1u);
    EXPECT_EQ(single.GetMacroController(), nullptr);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
