// Tabbed groups built from GUI XML: clicks, slots and parameter values to pages and toggle states, the
// signals in order, the one-tab toggle with its off component, the bound group's gestures, the build
// errors, bad indexes after the build, and components or the group going first.
#include "ActionTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/actions/TabbedGroup.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Button;
using JuceVelquinLib::TabbedGroup;
using JuceVelquinLib::TabbedGroupControlled;
using Lines = std::vector<std::string>;

// The tests build a tabbed group from GUI XML, drive it with clicks, named slots or parameter
// values, and compare what follows with expected text. Three records are read back: the string
// made by States, the signals in a SignalJournal, and the host writes in mTable.journal. The two
// journals grow until they are taken or cleared, so a test empties them before the action whose
// output it wants to see alone. Tables of rows either rebuild the group per row or run as one
// sequence, in which a step starts from the state the previous one left.
constexpr std::int32_t kPageParam = 7;

// Tab i is tied together by name: button "Bi", page "Pi" and the i-th controller, so the index
// given to a slot is also the number in the titles. The lookups run on each call and keep no
// pointer, which lets a test build again and go on with the new components.
class TabbedGroupTest : public WidgetFixture
{
public:
    // Public: the tables' steps call them.
    using WidgetFixture::Build;

    // Buttons B0.. and pages P0.. of `count` tabs.
    static std::string Components(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
        {
            const std::string n = std::to_string(i);
            // Buttons stand 50 apart and are 40 wide, so tab 2 covers x 100 to 140 and a click at
            // (5, 5) can hit no neighbour. The pages share one rectangle, as a group shows one of
            // them at a time.
            text += "<button title=\"B" + n + "\" x=\"" + std::to_string(i * 50) +
                    "\" y=\"0\" w=\"40\" h=\"20\" monostable=\"0\"/>"
                    "<smartcomponent title=\"P" + n + "\" x=\"0\" y=\"30\" w=\"100\" h=\"100\"/>";
        }
        // "Off" is present for any count. It starts at y 140, below the pages, which end at 130,
        // and stays unused until a controller or default names it.
        return text + "<smartcomponent title=\"Off\" x=\"0\" y=\"140\" w=\"100\" h=\"20\"/>";
    }
    static std::string Controllers(int count)
    {
        std::string text;
        // The order of the controllers sets the tab indexes, so this loop has to run upwards.
        for (int i = 0; i < count; ++i)
            text += "<controller control=\"B" + std::to_string(i) + "\" component=\"P" + std::to_string(i) + "\"/>";
        return text;
    }
    // A group "Pages" of `count` tabs with the given attributes and children before the controllers.
    bool BuildGroup(int count, const std::string& attributes = std::string(), const std::string& first = std::string(),
                    std::uint32_t flags = 0)
    {
        // `first` goes in before the controllers, so a <default> may name a tab index or page
        // whose controller comes later in the XML.
        return Build(Components(count), "<actions><tabbed_group title=\"Pages\" " + attributes + ">" + first +
                                            Controllers(count) + "</tabbed_group></actions>",
                     flags);
    }
    // Null when no action has the title "Pages" or when it is of another type, so call it only
    // after a build that succeeded.
    TabbedGroup* Group() const { return dynamic_cast<TabbedGroup*>(mBuilder->GetContext().FindAction("Pages")); }
    Button* B(int i) const { return Find<Button>("B" + std::to_string(i)); }
    UI::SmartComponent* P(int i) const { return Find<UI::SmartComponent>("P" + std::to_string(i)); }

    // "1" for each tab whose button is on and page visible, "0" for off and hidden, "?" for a mix.
    std::string States(int count) const
    {
        std::string text;
        for (int i = 0; i < count; ++i)
        {
            const bool on = B(i)->GetToggleState();
            // Button and page are compared with each other first: button on with its page hidden,
            // or button off with its page shown, both give "?". After the active page 0 of three
            // is hidden, the text is "?00".
            text += on == P(i)->isVisible() ? (on ? '1' : '0') : '?';
        }
        return text;
    }
    void Click(int i)
    {
        CallSlot<void(int)>(*B(i), "DisplayHoverImage", 1); // a release away from the button is no click
        B(i)->mouseDown(MouseEventAt(*B(i), 5, 5));
        B(i)->mouseUp(MouseEventAt(*B(i), 5, 5));
    }
    void WatchAll(SignalJournal& journal)
    {
        // One journal records all four signals, so its lines also show the order between signals
        // of different names.
        for (const char* name : {"SwitchVisible", "SwitchVisibleByClick", "ChangeFinished", "ChangeFinishedForComponent"})
            journal.Watch(*Group(), name);
    }
    TestParam& PageParam(int items, float value = 0.0f)
    {
        TestParam& param = AddParam(kPageParam, "Page", value);
        // The list is refilled from empty, which makes the count exactly `items` even when a test
        // calls this again for the same id.
        param.items.clear();
        for (int i = 0; i < items; ++i)
            param.items.push_back("item" + std::to_string(i));
        return param;
    }
};

// The steps form one sequence on one group. For example, HidePage_0 gives "?00" because button 0
// stays on, and the next step shows page 0 again to return to "100". Adding or moving a step
// changes what the later ones must expect.
TEST_F(TabbedGroupTest, ClicksAndSlotsSelectTheirPageAndSignalInOrder)
{
    ASSERT_TRUE(BuildGroup(3)) << Error();
    EXPECT_EQ(States(3), "100");
    // The journal is attached after the build, so signals from choosing the first page are not in
    // it.
    SignalJournal journal;
    WatchAll(journal);

    struct Step
    {
        std::function<void(TabbedGroupTest&)> act;
        std::string states;
        Lines signals;
    };
    // SwitchVisibleByClick comes before SwitchVisible and is expected for clicks alone; selecting
    // through a slot gives SwitchVisible and then ChangeFinishedForComponent. An empty list
    // asserts that showing or hiding a page sends none of the watched signals.
    const Step steps[] = {
        {[](TabbedGroupTest& t) { CallSlot<void(int)>(*t.Group(), "SetActive", 1); }, "010",
         {"SwitchVisible(1)", "ChangeFinishedForComponent(1)"}},
        {[](TabbedGroupTest& t) { t.Click(2); }, "001",
         {"SwitchVisibleByClick(2)", "SwitchVisible(2)", "ChangeFinishedForComponent(2)"}},
        {[](TabbedGroupTest& t) { CallSlot<void()>(*t.Group(), "SetActivePage_0"); }, "100",
         {"SwitchVisible(0)", "ChangeFinishedForComponent(0)"}},
        // The page slots show and hide without changing the selection.
        {[](TabbedGroupTest& t) { CallSlot<void()>(*t.Group(), "HidePage_0"); }, "?00", {}},
        {[](TabbedGroupTest& t) { CallSlot<void(int)>(*t.Group(), "ShowPage", 0); }, "100", {}},
        {[](TabbedGroupTest& t) { CallSlot<void(int)>(*t.Group(), "ShowPage", 2); }, "10?", {}},
        {[](TabbedGroupTest& t) { CallSlot<void(int)>(*t.Group(), "HidePage", 2); }, "100", {}},
        // Clicking the active tab turns its button off; without all-off-idx the tab is selected again.
        {[](TabbedGroupTest& t) { t.Click(0); }, "100",
         {"SwitchVisibleByClick(0)", "SwitchVisible(0)", "ChangeFinishedForComponent(0)"}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i)
    {
        steps[i].act(*this);
        EXPECT_EQ(States(3), steps[i].states) << "step " << i;
        // Take has to run in each step, even where no signal is expected, or a stray one would be
        // blamed on the next step.
        EXPECT_EQ(journal.Take(), steps[i].signals) << "step " << i;
    }
    // Page 1 is already hidden here, so this also covers hiding twice. After AllVisible the pages
    // no longer match the toggle states, which is why visibility is checked directly and not
    // through States.
    CallSlot<void()>(*Group(), "HidePage_1");
    CallSlot<void()>(*Group(), "AllVisible");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(P(i)->isVisible() && B(i)->isVisible()) << i;
}

// Clicking the active tab leaves no button on, and all-off-idx names the tab selected then. The
// number is read from the front of the text: " +2xyz" counts as 2 and gives "001". With -1 or no
// attribute, tab 0, which was just clicked, is selected again.
TEST_F(TabbedGroupTest, AllOffIdxChoosesThePageOfTheAllOffState)
{
    struct Row
    {
        const char* attributes;
        std::string afterClickingTheActiveTab;
    };
    for (const Row& row : {Row{"all-off-idx=\"2\"", "001"}, Row{"all-off-idx=\" +2xyz\"", "001"},
                           Row{"all-off-idx=\"-1\"", "100"}, Row{"", "100"}})
    {
        // Building again for each row puts tab 0 back as the active one, which the first click
        // relies on.
        ASSERT_TRUE(BuildGroup(3, row.attributes)) << Error();
        Click(0);
        EXPECT_EQ(States(3), row.afterClickingTheActiveTab) << row.attributes;
        // An inactive tab is selected whatever all-off-idx says.
        Click(1);
        EXPECT_EQ(States(3), "010") << row.attributes;
    }
}

TEST_F(TabbedGroupTest, SelectOnMouseEntryIgnoresClicks)
{
    ASSERT_TRUE(BuildGroup(3, "select-on-mouse-entry=\"1\"")) << Error();
    Click(1);
    EXPECT_EQ(States(3), "1?0"); // the button toggled itself, the group did nothing
    // The handler is called directly, with the button as the component entered; the group finds
    // tab 2 from it.
    Group()->onSmartComponentMouseEnter(B(2), MouseEventAt(*B(2), 1, 1));
    // Button 1, left on by its own click, is switched off as well, so selecting a tab brings all
    // the buttons back in line.
    EXPECT_EQ(States(3), "001");
}

TEST_F(TabbedGroupTest, DefaultsChooseTheFirstPageShown)
{
    struct Row
    {
        std::string first;
        std::string attributes;
        std::string states;
    };
    // A default may give the index or the page's name; "P1" leads to tab 1. With
    // set-active-on-show at 0 the group starts on tab 0 although the default says 2.
    for (const Row& row : {Row{"<default idx=\"2\"/>", "", "001"}, Row{"<default component=\"P1\"/>", "", "010"},
                           Row{"<default idx=\"2\"/>", "set-active-on-show=\"0\"", "100"},
                           Row{"", "", "100"}})
    {
        ASSERT_TRUE(BuildGroup(3, row.attributes, row.first)) << Error();
        EXPECT_EQ(States(3), row.states) << row.first << row.attributes;
    }
}

// With a single tab the index no longer names a tab but a state: 0 shows the off component, and
// other values, such as 1 or 5, show the page. Both defaults used here, index 0 and the off
// component's name, therefore start with button 0 off and P0 hidden.
TEST_F(TabbedGroupTest, AOneTabGroupTogglesItsPageAndTheOffComponent)
{
    for (const char* start : {"<default idx=\"0\"/>", "<default component=\"Off\"/>"})
    {
        ASSERT_TRUE(Build(Components(1), std::string("<actions><tabbed_group title=\"Pages\">") + start +
                                             "<controller control=\"B0\" component=\"P0\" component_off=\"Off\"/>"
                                             "</tabbed_group></actions>"))
            << Error();
        UI::SmartComponent* off = Find<UI::SmartComponent>("Off");
        EXPECT_EQ(States(1), "0") << start;
        EXPECT_TRUE(off->isVisible()) << start;

        SignalJournal journal;
        WatchAll(journal);
        // Runs one action and returns the resulting state, after checking two rules of this mode:
        // the one watched signal sent is ChangeFinished, and the off component is visible exactly
        // when the button is off.
        const auto onAfter = [&](const std::function<void()>& act) {
            act();
            EXPECT_EQ(journal.Take(), Lines{"ChangeFinished"});
            EXPECT_NE(off->isVisible(), B(0)->GetToggleState());
            return States(1);
        };
        EXPECT_EQ(onAfter([&] { CallSlot<void(int)>(*Group(), "SetActive", 1); }), "1");
        EXPECT_EQ(onAfter([&] { CallSlot<void(int)>(*Group(), "SetActive", 0); }), "0");
        EXPECT_EQ(onAfter([&] { CallSlot<void(int)>(*Group(), "SetActive", 5); }), "1");
        EXPECT_EQ(onAfter([&] { Click(0); }), "0");
        EXPECT_EQ(onAfter([&] { Click(0); }), "1");
        // The group is already on here. It stays on, and ChangeFinished is still sent, as onAfter
        // checks.
        EXPECT_EQ(onAfter([&] { CallSlot<void()>(*Group(), "SetActivePage_1"); }), "1");
        EXPECT_EQ(onAfter([&] { CallSlot<void()>(*Group(), "SetActivePage_0"); }), "0");
        // The extra page slot of the off component has no tab 1 to hide.
        CallSlot<void()>(*Group(), "HidePage_1");
        EXPECT_TRUE(off->isVisible());
    }
}

TEST_F(TabbedGroupTest, BuildErrorsNameTheGroup)
{
    struct Row
    {
        std::function<bool(TabbedGroupTest&)> build;
        std::string error;
    };
    // Valid indexes for three tabs are 0 to 2, so 3 is refused, and a <default> that names nothing
    // counts as -1. A one-tab group has two states, off and on, and so wants a parameter of 2
    // items. A controller with component_off turns the group into a single toggle, and a second
    // controller is then refused.
    const Row rows[] = {
        {[](TabbedGroupTest& t) { return t.BuildGroup(3, "", "<default idx=\"3\"/>"); },
         "Idx 3 not valid for tabbed button group Pages"},
        {[](TabbedGroupTest& t) { return t.BuildGroup(3, "", "<default/>"); },
         "Idx -1 not valid for tabbed button group Pages"},
        {[](TabbedGroupTest& t) {
             // The parameter has to exist before the build, because the item count is compared
             // while the group is being built.
             t.PageParam(4);
             return t.BuildGroup(3, "", "<default param=\"Page\"/>", UI::UIBuilder::kCheckTabbedGroupParams);
         },
         "There is not as many parameter id as buttons in the tabbed group 'Pages'. comp: 3 param: 4"},
        {[](TabbedGroupTest& t) {
             t.PageParam(3);
             return t.BuildGroup(1, "", "<default param=\"Page\"/>", UI::UIBuilder::kCheckTabbedGroupParams);
         },
         "Parameter used for tabbed group 'Pages' with 2 elements should have 2 items instead of 3"},
        {[](TabbedGroupTest& t) {
             return t.Build(Components(2), "<actions><tabbed_group title=\"Pages\">"
                                           "<controller control=\"P0\" component=\"P1\"/></tabbed_group></actions>");
         },
         "Controller (P0) on group Pages should be a toggle button"},
        {[](TabbedGroupTest& t) {
             return t.Build(Components(2), "<actions><tabbed_group title=\"Pages\">"
                                           "<controller control=\"B0\" component=\"P0\" component_off=\"Off\"/>"
                                           "<controller control=\"B1\" component=\"P1\"/></tabbed_group></actions>");
         },
         "Cannot add another connection when using a tabbed group controlled by one toggle for component Pages"},
        {[](TabbedGroupTest& t) {
             return t.Build(Components(1), "<actions><tabbed_group title=\"Pages\">"
                                           "<controller control=\"B0\" component=\"Nowhere\"/></tabbed_group></actions>");
         },
         "Widget (Nowhere) not found on node Pages"},
    };
    for (const Row& row : rows)
    {
        EXPECT_FALSE(row.build(*this)) << row.error;
        // The whole text is compared, so rewording a message in the group means changing its row
        // here.
        EXPECT_EQ(Error(), row.error);
    }
    // Without the option, the item count is not checked.
    PageParam(4);
    EXPECT_TRUE(BuildGroup(3, "", "<default param=\"Page\"/>")) << Error();
}

// With n items the tab is the value times n - 1, rounded to the nearest. For four items 0.25 gives
// 0.75 and so tab 1, and 0.74 gives 2.22 and so tab 2. Going the other way, a click on tab 1
// writes 1 / 3, seen as 0.333333.
TEST_F(TabbedGroupTest, ABoundGroupFollowsItsParameterAndWritesItOnClicks)
{
    PageParam(4);
    ASSERT_TRUE(BuildGroup(4, "", "<default param=\"Page\"/>")) << Error();
    SignalJournal journal;
    WatchAll(journal);
    struct Row
    {
        float value;
        std::string states;
    };
    // Out of int's range counts as the lowest int: page 0.
    for (const Row& row : {Row{0.0f, "1000"}, Row{0.25f, "0100"}, Row{0.74f, "0010"}, Row{-3.0f, "1000"},
                           Row{1e30f, "1000"}, Row{1.0f, "0001"}})
    {
        mTable.SetValue(0, kPageParam, row.value);
        EXPECT_EQ(States(4), row.states) << row.value;
    }
    EXPECT_EQ(journal.Take().back(), "ChangeFinishedForComponent(3)");

    // "SetActive" asks the parameter, not the index.
    CallSlot<void(int)>(*Group(), "SetActive", 1);
    // The parameter is still 1.0 from the last row, so tab 3 stays selected although the slot was
    // given 1.
    EXPECT_EQ(States(4), "0001");
    // Drops the signals of the call above, so that the front line read at the end belongs to the
    // click.
    journal.Take();

    mTable.journal.clear();
    Click(1);
    EXPECT_EQ(States(4), "0100");
    // The write stands between begin and end, which a host takes as one user gesture; the order
    // matters as much as the value.
    EXPECT_EQ(mTable.journal, (Lines{"begin 7", "set 7 0.333333 notify", "end 7"}));
    EXPECT_EQ(journal.Take().front(), "SwitchVisibleByClick(1)");
}

TEST_F(TabbedGroupTest, ParameterSlotsWriteOneGestureEach)
{
    struct Row
    {
        int items;
        std::function<void(TabbedGroup&)> act;
        Lines writes;
        std::string states;
    };
    // Five items lie 0.25 apart, so item 2 writes 0.5 and item 4 writes 1. ResetParameter writes
    // the default, 0.25, which is tab 1. RefreshParameter writes nothing and shows the tab of the
    // current 0.7: 0.7 times 4 is 2.8, so tab 3. With one item there is no distance to divide by,
    // and index 0 has to write a plain 0.
    const Row rows[] = {
        {5, [](TabbedGroup& g) { CallSlot<void(int)>(g, "ActivateParameter", 2); },
         {"begin 7", "set 7 0.5 notify", "end 7"}, "00100"},
        {5, [](TabbedGroup& g) { CallSlot<void()>(g, "ActivateParameterIdx_4"); },
         {"begin 7", "set 7 1 notify", "end 7"}, "00001"},
        {5, [](TabbedGroup& g) { CallSlot<void()>(g, "ResetParameter"); },
         {"begin 7", "set 7 0.25 notify", "end 7"}, "01000"},
        {5, [](TabbedGroup& g) { CallSlot<void()>(g, "RefreshParameter"); }, {}, "00010"},
        {1, [](TabbedGroup& g) { CallSlot<void(int)>(g, "ActivateParameter", 0); },
         {"begin 7", "set 7 0 notify", "end 7"}, "1"},
    };
    for (const Row& row : rows)
    {
        // Value and default are set again for each row, since the row before may have written the
        // parameter.
        PageParam(row.items, 0.7f).defaultValue = 0.25f;
        ASSERT_TRUE(BuildGroup(row.items, "", "<default param=\"Page\"/>")) << Error();
        mTable.journal.clear();
        row.act(*Group());
        EXPECT_EQ(mTable.journal, row.writes) << row.states;
        // A one-tab group toggles instead of selecting, so for that row the state string serves
        // just as the failure message.
        if (row.items > 1)
            EXPECT_EQ(States(row.items), row.states);
    }
}

// The host must get its "end" even when a listener throws while the page changes; otherwise the
// gesture would stay open. The exception still reaches the caller.
TEST_F(TabbedGroupTest, AThrowingListenerStillEndsTheGesture)
{
    PageParam(3);
    ASSERT_TRUE(BuildGroup(3, "", "<default param=\"Page\"/>")) << Error();
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(Group()->GetSignal("SwitchVisible", entry));
    // The entry holds a pointer to the group's own signal, and the cast throws unless the
    // signature matches exactly. The scoped connection removes the listener when the test ends,
    // before the fixture takes the group down.
    const boost::signals2::scoped_connection thrower =
        boost::any_cast<boost::signals2::signal<void(int)>*>(entry.value)->connect([](int) {
            throw std::runtime_error("listener failed");
        });
    mTable.journal.clear();
    EXPECT_THROW(CallSlot<void(int)>(*Group(), "ActivateParameter", 2), std::runtime_error);
    EXPECT_EQ(mTable.journal, (Lines{"begin 7", "set 7 1 notify", "end 7"}));
}

TEST_F(TabbedGroupTest, NoChangeAfterInitFreezesThePageButNotClicks)
{
    PageParam(3);
    ASSERT_TRUE(BuildGroup(3, "no-change-after-init=\"1\"", "<default param=\"Page\"/>")) << Error();
    // IsInitialised is reached through the derived type, which is what a group bound to a
    // parameter is built as.
    auto* group = dynamic_cast<TabbedGroupControlled*>(Group());
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->IsInitialised());
    mTable.SetValue(0, kPageParam, 0.9f);
    // 0.9 of three items would be 1.8 and so tab 2, but after the build the group no longer
    // follows its parameter. A click still selects the tab and writes it, here 1 / 2.
    EXPECT_EQ(States(3), "100");
    mTable.journal.clear();
    Click(1);
    EXPECT_EQ(States(3), "010");
    EXPECT_EQ(mTable.journal, (Lines{"begin 7", "set 7 0.5 notify", "end 7"}));
}

TEST_F(TabbedGroupTest, BadIndexesAfterTheBuildAreLoggedAndChangeNothing)
{
    LogCapture log("gui debug\n");
    // Five items for three tabs build without complaint, as the check option is not given. 0.5
    // leads to item 2, the last tab, while 0.9 gives 3.6 and so item 4, which has no tab.
    PageParam(5);
    ASSERT_TRUE(BuildGroup(3, "", "<default param=\"Page\"/>")) << Error();
    Group()->SetActive(1, false); // the bound group reads its parameter: page 0
    SignalJournal journal;
    WatchAll(journal);
    mTable.SetValue(0, kPageParam, 0.5f);
    EXPECT_EQ(States(3), "001");
    journal.Take();

    // The parameter names a tab the group does not have (host automation, a preset).
    mTable.SetValue(0, kPageParam, 0.9f);
    EXPECT_EQ(States(3), "001");
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_TRUE(log.Contains("Idx 4 not valid for tabbed button group Pages"));

    ASSERT_TRUE(BuildGroup(3)) << Error();
    // This group has no parameter, so the slot's index is used as it is: 3 is the first value past
    // the end, and -1 lies below the start.
    for (int index : {3, -1, 1000})
        CallSlot<void(int)>(*Group(), "SetActive", index);
    EXPECT_EQ(States(3), "100");
    EXPECT_TRUE(log.Contains("Idx 1000 not valid for tabbed button group Pages"));
    CallSlot<void(int)>(*Group(), "ShowPage", 5);
    EXPECT_EQ(States(3), "100");
    EXPECT_TRUE(log.Contains("Inavlid index for TabbedGroup::HidePage"));
}

// Group and components refer to each other, the group by its tabs and the buttons by their
// listener lists, so whichever is destroyed first must clear the other's reference. The final
// reset has no expectation after it: the test passes if destroying the group touches none of the
// components that are gone.
TEST_F(TabbedGroupTest, AGroupLeavesTheComponentsStillAliveWhicheverGoesFirst)
{
    ASSERT_TRUE(BuildGroup(3)) << Error();
    TabbedGroup* group = Group();
    // A page goes: the group forgets its tabs but still listens to the rest until it goes.
    UI::SmartComponent* page = P(1);
    // The name is taken out first, so that no lookup can return the page once the root has dropped
    // it. The next line checks that the page is still in the tree at that point.
    mBuilder->GetContext().mComponents.erase("P1");
    ASSERT_EQ(page->getParentComponent(), mRoot.get());
    mRoot->RemoveOwnedChild(page);
    // Losing one page empties the whole tab list, not just its own entry.
    EXPECT_TRUE(group->GetTabs().empty());
    Click(2); // nothing to select, nothing touched
    for (int i : {0, 2})
        EXPECT_EQ(B(i)->GetListeners().count(group), 1u) << i;
    // The pointer stays valid across the reset because the component tree owns the button, not the
    // builder.
    Button* survivor = B(0);
    mBuilder.reset(); // the group goes before the components
    EXPECT_TRUE(survivor->GetListeners().empty());
    // And the other order: the components go first, then the group.
    ASSERT_TRUE(BuildGroup(3)) << Error();
    mRoot->DeleteOwnedChildren();
    EXPECT_TRUE(Group()->GetTabs().empty());
    mBuilder.reset();
}

} // namespace
} // namespace Velquin::Testing
