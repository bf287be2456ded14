// Several bound parameters: which entry fills which role of the widget, the role checks, and the role
// tables following rebound entries.
#include "BindingTestSupport.h"
#include "UiTestSupport.h"

#include "jucevelquinlib/src/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucevelquinlib/src/DeclarativeUI/ParamListSpec.h"
#include "jucevelquinlib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::ThrownMessage;
using Ids = std::vector<std::int32_t>;
using Texts = std::vector<std::string>;
using Entries = std::vector<std::uint64_t>;

// The position of a name here is its role index: attack 0, decay 1, sustain 2, release 3. The role
// lists expected below are read in this order.
const Texts kEnvelope{"attack", "decay", "sustain", "release"};

class Envelope : public juce::Component, public IViewControlledWithParamList
{
public:
    // juce::Component stands first among the bases, so it is constructed, with its name, before
    // the binding base receives "this".
    Envelope(IParameterControllerGenerator* generator, ParamListSpec&& spec, const std::string& name = "env")
        : juce::Component(name), IViewControlledWithParamList(generator, this, std::move(spec))
    {
    }
    Envelope(IParameterControllerGenerator* generator, const Ids& ids, const Texts& names,
             const std::string& name = "env")
        : juce::Component(name), IViewControlledWithParamList(generator, this, kEnvelope.size(), kEnvelope, ids, names)
    {
    }
    void UpdateViewFromModel(std::int32_t) override {}
};

class ParamList : public ::testing::Test
{
protected:
    ParamList()
    {
        for (std::int32_t id = 10; id < 15; ++id)
            table.Add(id, "P" + std::to_string(id));
    }
    // The generator refers to the table, so the table is declared first and destroyed last.
    Testing::TestParamTable table;
    Testing::TestGenerator generator{table};
};

TEST_F(ParamList, NamesFillTheirRolesAndEntriesFollowTheIds)
{
    Envelope env(&generator, Ids{11, 10}, Texts{"decay", "attack"});
    // Entry 0 holds id 11 as "decay" (role 1) and entry 1 holds id 10 as "attack" (role 0). An
    // unfilled role has id -1 but entry 0, so only the id tells it from a role that entry 0 really
    // fills.
    EXPECT_EQ(env.GetRoleIds(), (Ids{10, 11, -1, -1}));
    EXPECT_EQ(env.GetRoleEntries(), (Entries{1, 0, 0, 0}));
    ASSERT_EQ(env.GetEntries().size(), 2u);
    EXPECT_EQ(env.GetEntries()[0].paramId, 11);
    EXPECT_TRUE(env.GetEntries()[0].active);
    EXPECT_FALSE(env.GetEntries()[1].active);
    EXPECT_EQ(generator.created, (Ids{11, 10}));
    // Roles 0 and 1 have ids, so requiring the first two passes; requiring four reaches role 2,
    // whose id is -1, and throws.
    EXPECT_NO_THROW(env.CheckRequiredParams(2));
    EXPECT_EQ(ThrownMessage([&] { env.CheckRequiredParams(4); }), "env: Missing required parameter .");

    // A role named twice takes the later parameter.
    Envelope twice(&generator, Ids{10, 12}, Texts{"sustain", "sustain"});
    EXPECT_EQ(twice.GetRoleIds(), (Ids{-1, -1, 12, -1}));
}

TEST_F(ParamList, ARoleFollowsItsReboundEntryAndUnfilledRolesStayUnfilled)
{
    // "sustain" comes before the role of entry 0 and records entry 0 too, unfilled.
    Envelope env(&generator, Ids{10, 11}, Texts{"release", "attack"});
    EXPECT_EQ(env.GetRoleIds(), (Ids{11, -1, -1, 10}));
    env.SetParamIdForIndex(0, 13);
    // Roles 1 and 2 record entry 0 as well, but as their unfilled value. Rebinding entry 0 must
    // change role 3 alone and leave them at -1.
    EXPECT_EQ(env.GetRoleIds(), (Ids{11, -1, -1, 13}));
    env.SetParamIdForIndex(1, 14);
    EXPECT_EQ(env.GetRoleIds(), (Ids{14, -1, -1, 13}));
    // The callback's result is added to each entry's present id: 14 - 3 = 11 and 13 - 3 = 10.
    env.ShiftParamIds([](std::size_t) { return -3; });
    EXPECT_EQ(env.GetRoleIds(), (Ids{11, -1, -1, 10}));
    // An entry no role records changes nothing.
    Envelope partial(&generator, Ids{10, 11, 12}, Texts{"attack"});
    partial.SetParamIdForIndex(2, 14);
    EXPECT_EQ(partial.GetRoleIds(), (Ids{10, -1, -1, -1}));
}

TEST_F(ParamList, RefusedListsNameTheComponent)
{
    const struct
    {
        const char* what;
        std::size_t count;
        Ids ids;
        Texts names;
        std::string message;
    } cases[] = {
        {"no ids", 4, {}, {}, "Init failed, no param id defined for componentenv"},
        {"count", 3, {10}, {}, "env : param count and param name incompatible"},
        {"unknown role", 4, {10}, {"hold"}, "env : unsupported parameter hold"},
        {"more names than ids", 4, {10}, {"attack", "decay"}, "env : more parameter names (2) than parameters (1)"},
    };
    // Unlike Envelope, this widget takes the count as an argument, so a row can pass 3 against the
    // four names of kEnvelope.
    struct Widget : juce::Component, IViewControlledWithParamList
    {
        Widget(IParameterControllerGenerator* g, std::size_t count, const Ids& ids, const Texts& names)
            : juce::Component("env"), IViewControlledWithParamList(g, this, count, kEnvelope, ids, names)
        {
        }
        void UpdateViewFromModel(std::int32_t) override {}
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThrownMessage([&] { Widget widget(&generator, c.count, c.ids, c.names); }), c.message) << c.what;
}

TEST_F(ParamList, SpecsFromTheGuiXmlPairEachTitleWithItsOwnChild)
{
    XmlBuildContext context;
    const std::map<std::string, std::int32_t> known{{"A", 10}, {"B", 11}, {"C", 12}};
    // at() throws for an unknown name, so a misspelt parameter ends the test instead of binding
    // -1.
    context.mParameterResolver = [&](const std::string&, const std::string& name, bool&) { return known.at(name); };
    // B has no title, so there are three ids but two names: "release" is name 1 yet belongs to
    // child 2.
    const Testing::Xml xml(R"(<env><multiple_params param="A" title="attack"/><multiple_params param="B"/>
        <multiple_params param="C" title="release"/></env>)");
    ParametersAttributes attributes(xml.Root(), "env", context);
    attributes.name = "kept until taken";
    ParamListSpec spec(std::move(attributes));
    EXPECT_TRUE(attributes.ids.empty());
    EXPECT_TRUE(attributes.names.empty());
    EXPECT_TRUE(attributes.name.empty());

    const ParamListSpec withRoles = ParamListSpec::CopyAppendingNames(spec, kEnvelope);
    EXPECT_EQ(withRoles.roles, kEnvelope);
    // The constructor takes an rvalue and withRoles is const, so a temporary copy is passed.
    Envelope env(&generator, ParamListSpec(withRoles));
    // Role "release" is C's, not B's.
    EXPECT_EQ(env.GetRoleIds(), (Ids{10, -1, -1, 12}));
    EXPECT_EQ(env.GetRoleEntries(), (Entries{0, 0, 0, 2}));
    EXPECT_EQ(env.GetEntries().size(), 3u);

    ParamListSpec own;
    own.roles = {"x"};
    // The names passed in go before the spec's own roles, so an own role's index grows by their
    // number: "x" moves from 0 to 2.
    EXPECT_EQ(ParamListSpec::CopyAppendingNames(own, {"a", "b"}).roles, (Texts{"a", "b", "x"}));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
