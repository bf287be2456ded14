// Envelope and MSEG panel managers and the envelope tabbed group built from GUI XML: parameter values to
// shown components, selectors past their ids and groups short of envelopes (logged, nothing changes), the
// build refusals, and shown components going first.
#include "ActionTestSupport.h"

#include "basictools/tests/LogCapture.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

constexpr std::int32_t kSelector = 10;
constexpr std::int32_t kFirst = 11;  // envelope 1, or the sync switch
constexpr std::int32_t kSecond = 12; // envelope 2

class PanelManagerTest : public WidgetFixture
{
public:
    using WidgetFixture::Build;

    TestParam& Discrete(std::int32_t id, const std::string& name, int items)
    {
        TestParam& param = AddParam(id, name);
        for (int i = 0; i < items; ++i)
            param.items.push_back(name + std::to_string(i));
        return param;
    }
    // Components X0.. (visible), then `action` in the actions.
    bool BuildWith(int components, const std::string& action)
    {
        std::string text = R"(<smartcomponent title="Box" x="0" y="0" w="400" h="300">)";
        for (int i = 0; i < components; ++i)
            text += "<smartcomponent title=\"X" + std::to_string(i) + "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
        return Build(text + "</smartcomponent>", "<actions>" + action + "</actions>");
    }
    static std::string Params(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names)
            text += "<multiple_params param=\"" + name + "\"/>";
        return text;
    }
    static std::string Children(const std::string& tag, const std::string& attribute, int from, int to)
    {
        std::string text;
        for (int i = from; i < to; ++i)
            text += "<" + tag + " " + attribute + "=\"X" + std::to_string(i) + "\"/>";
        return text;
    }
    // "1" for each visible X, "0" for each hidden one.
    std::string Shown(int count) const
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += Find<UI::SmartComponent>("X" + std::to_string(i))->isVisible() ? '1' : '0';
        return text;
    }

    struct Step
    {
        std::int32_t id;
        float value;
        std::string shown;
    };
    void Run(const std::vector<Step>& steps, int count)
    {
        for (const Step& step : steps)
        {
            mTable.SetValue(0, step.id, step.value);
            EXPECT_EQ(Shown(count), step.shown) << step.id << " " << step.value;
        }
    }
};

TEST_F(PanelManagerTest, TheEnvelopePanelFollowsTheSelectedEnvelopesParameter)
{
    LogCapture log("gui debug\n");
    Discrete(kSelector, "S", 4); // index 3 lies past the two envelopes
    Discrete(kFirst, "E1", 3);
    Discrete(kSecond, "E2", 3);
    ASSERT_TRUE(BuildWith(3, R"(<envelopepanelmanager title="Env" nb-env="2">)" + Params({"S", "E1", "E2"}) +
                                 Children("panel", "name", 0, 3) + "</envelopepanelmanager>"))
        << Error();
    EXPECT_EQ(Shown(3), "100"); // the selector's own index 0
    Run({{kFirst, 0.7f, "100"},  // envelope 1 is not selected
         {kSelector, 0.3f, "001"}, // envelope 1 at index 2
         {kSecond, 0.4f, "001"},   // envelope 2 is not selected
         {kSelector, 0.6f, "010"}, // envelope 2 at index 1
         {kSecond, 0.0f, "100"},
         {kSelector, 0.9f, "100"}, // past the ids: nothing
         {kSecond, 0.7f, "001"},   // envelope 2 still selected
         {kSelector, 0.0f, "100"}},
        3);
    EXPECT_EQ(log.Matching("Env: no envelope for the selector's index").size(), 1u);

    // Two panels only: nothing is shown or hidden.
    ASSERT_TRUE(BuildWith(3, R"(<envelopepanelmanager title="Env" nb-env="2">)" + Params({"S", "E1", "E2"}) +
                                 Children("panel", "name", 1, 3) + "</envelopepanelmanager>"))
        << Error();
    Run({{kSelector, 0.3f, "111"}, {kFirst, 0.0f, "111"}}, 3);
}

TEST_F(PanelManagerTest, TheMsegPanelAndItsPresetsFollowWhetherTheValueIsAboveZero)
{
    Discrete(kSelector, "S", 3);
    AddParam(kFirst, "M1");
    AddParam(kSecond, "M2", 0.5f);
    // Panels X0, X1; presets X2, X3.
    ASSERT_TRUE(BuildWith(4, R"(<msegpanelmanager title="Mseg" nb-envs="2">)" + Params({"S", "M1", "M2"}) +
                                 Children("panel", "name", 0, 2) + Children("presets", "name", 2, 4) +
                                 "</msegpanelmanager>"))
        << Error();
    EXPECT_EQ(Shown(4), "1010");
    Run({{kSelector, 0.4f, "1010"}, // envelope 1 at 0
         {kFirst, 0.001f, "0101"},
         {kSecond, 0.0f, "0101"},   // not selected
         {kSelector, 0.7f, "1010"}, // envelope 2 at 0
         {kSecond, 0.2f, "0101"}},
        4);

    // One preset: only it follows.
    ASSERT_TRUE(BuildWith(4, R"(<msegpanelmanager title="Mseg" nb-envs="2">)" + Params({"S", "M1", "M2"}) +
                                 Children("panel", "name", 0, 2) + Children("presets", "name", 2, 3) +
                                 "</msegpanelmanager>"))
        << Error();
    Run({{kSelector, 0.7f, "0101"}, {kSecond, 0.0f, "1011"}}, 4);
}

TEST_F(PanelManagerTest, TheEnvelopeTabbedGroupShowsTheSelectedEnvelopeAndItsSyncVariant)
{
    LogCapture log("gui debug\n");
    Discrete(kSelector, "S", 4);
    AddParam(kFirst, "Sync");
    ASSERT_TRUE(BuildWith(4, R"(<env_tabbed_group title="Tabs">)" + Params({"S", "Sync"}) +
                                 Children("envelope", "component", 0, 4) + "</env_tabbed_group>"))
        << Error();
    EXPECT_EQ(Shown(4), "1000");
    Run({{kFirst, 0.7f, "1000"},    // selector at 0: the switch changes nothing
         {kSelector, 0.6f, "0001"}, // the third envelope, synced
         {kFirst, 0.3f, "0010"},
         {kSelector, 0.9f, "0010"}, // selector 3: nothing
         {kSelector, 0.3f, "0100"},
         {kFirst, 0.8f, "0100"}},
        4);

    // Without synced-param: selector k shows component k.
    ASSERT_TRUE(BuildWith(3, R"(<env_tabbed_group title="Tabs" synced-param="0" param="S">)" +
                                 Children("envelope", "component", 0, 3) + "</env_tabbed_group>"))
        << Error();
    Run({{kSelector, 0.3f, "010"}, {kSelector, 0.6f, "001"}, {kSelector, 0.0f, "100"}}, 3);

    // Fewer envelopes than the group addresses: logged, nothing changes.
    ASSERT_TRUE(BuildWith(4, R"(<env_tabbed_group title="Tabs">)" + Params({"S", "Sync"}) +
                                 Children("envelope", "component", 0, 3) + "</env_tabbed_group>"))
        << Error();
    Run({{kSelector, 0.3f, "1111"}, {kFirst, 0.9f, "1111"}}, 4);
    EXPECT_FALSE(log.Matching("Tabs: 3 envelope components for 4 positions").empty());
}

TEST_F(PanelManagerTest, BadNodesAreRefusedWithTheirTexts)
{
    Discrete(kSelector, "S", 3);
    AddParam(kFirst, "E1");
    AddParam(kSecond, "E2");
    const std::string three = Params({"S", "E1", "E2"});
    struct Row
    {
        std::string action;
        std::string error;
    };
    const Row rows[] = {
        {R"(<envelopepanelmanager title="Env" nb-env="2">)" + Params({"S", "E1"}) + "</envelopepanelmanager>",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 3, actual : 2"},
        {R"(<envelopepanelmanager title="Env" nb-env="2">)" + three + R"(<panel name="Nope"/></envelopepanelmanager>)",
         "[Env Panel Manager] Component Nope does not exist."},
        {R"(<envelopepanelmanager title="Env" nb-env="2">)" + three + Children("panel", "name", 0, 4) +
             "</envelopepanelmanager>",
         "[Envelope Panel Manager] Trying to have more than 3 panels."},
        {R"(<msegpanelmanager title="Mseg" nb-envs="1">)" + three + "</msegpanelmanager>",
         "[Envelope Panel Manager] Wrong number of parameters, expected : 2, actual : 3"},
        {R"(<msegpanelmanager title="Mseg" nb-envs="2">)" + three + R"(<presets name="Nope"/></msegpanelmanager>)",
         "[Mseg Panel Manager] Component Nope does not exist."},
        {R"(<msegpanelmanager title="Mseg" nb-envs="2">)" + three + Children("panel", "name", 0, 3) +
             "</msegpanelmanager>",
         "[Envelope Panel Manager] Trying to have more than 2 panels."},
        {R"(<msegpanelmanager title="Mseg" nb-envs="2">)" + three + Children("presets", "name", 0, 3) +
             "</msegpanelmanager>",
         "[Envelope Panel Manager] Trying to have more than 2 presets."},
        {R"(<env_tabbed_group title="Tabs" param="S"/>)",
         "[Envelope tabbed group] Wrong number of parameters, expected : 2, actual : 1"},
        {R"(<env_tabbed_group title="Tabs" synced-param="0">)" + Params({"S", "E1"}) + "</env_tabbed_group>",
         "[Envelope tabbed group] Wrong number of parameters, expected : 1, actual : 2"},
        {R"(<env_tabbed_group title="Tabs" synced-param="0" param="S"><envelope component="Nope"/></env_tabbed_group>)",
         "[EnvTabbedGroup] Component Nope does not exist."},
    };
    for (const Row& row : rows)
    {
        EXPECT_FALSE(BuildWith(4, row.action)) << row.error;
        EXPECT_EQ(Error(), row.error);
    }
}

TEST_F(PanelManagerTest, ShownComponentsGoingFirstAreForgotten)
{
    Discrete(kSelector, "S", 3);
    AddParam(kFirst, "E1");
    AddParam(kSecond, "E2");
    ASSERT_TRUE(BuildWith(4, R"(<envelopepanelmanager title="Env" nb-env="2">)" + Params({"S", "E1", "E2"}) +
                                 Children("panel", "name", 0, 3) + "</envelopepanelmanager>" +
                                 R"(<msegpanelmanager title="Mseg" nb-envs="2">)" + Params({"S", "E1", "E2"}) +
                                 Children("panel", "name", 0, 2) + Children("presets", "name", 2, 4) +
                                 "</msegpanelmanager>" + R"(<env_tabbed_group title="Tabs" synced-param="0" param="S">)" +
                                 Children("envelope", "component", 0, 3) + "</env_tabbed_group>"))
        << Error();
    mRoot->DeleteOwnedChildren();
    mTable.SetValue(0, kSelector, 0.5f);
    mTable.SetValue(0, kFirst, 0.5f);
}

} // namespace
} // namespace Velquin::Testing
