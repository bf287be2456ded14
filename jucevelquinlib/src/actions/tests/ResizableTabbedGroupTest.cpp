// Resizable tabbed groups built from GUI XML: the base fitted to the shown page and margins by the resize
// flags, one-tab groups on and off, the bound group following its parameter, a page that changes size,
// and the base going first.
#include "ActionTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/actions/ResizableTabbedGroup.h"
#include "jucevelquinlib/src/widgets/Button.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ResizableTabbedGroupBase;
using JuceVelquinLib::TabbedGroup;
using Size = std::pair<int, int>;

// This id also appears as text in the expected journal lines, such as begin 7, so the two must
// change together.
constexpr std::int32_t kPageParam = 7;

// Buttons B0.. and pages P0.. of different sizes, an off component and the frame "Frame".
std::string Components(int count)
{
    // The pages are siblings of the frame and not its children, so resizing the frame cannot
    // resize them in turn.
    std::string text = "<smartcomponent title=\"Frame\" x=\"0\" y=\"30\" w=\"200\" h=\"150\"/>";
    for (int i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        // Each page is 20 narrower and 30 lower than the one before: 100 x 90, 80 x 60, 60 x 30. A
        // fourth would have height 0, so count must not exceed 3.
        text += "<button title=\"B" + n + "\" x=\"" + std::to_string(i * 50) +
                "\" y=\"0\" w=\"40\" h=\"20\" monostable=\"0\"/><smartcomponent title=\"P" + n +
                "\" x=\"0\" y=\"30\" w=\"" + std::to_string(100 - 20 * i) + "\" h=\"" + std::to_string(90 - 30 * i) +
                "\"/>";
    }
    return text + "<smartcomponent title=\"Off\" x=\"0\" y=\"140\" w=\"70\" h=\"15\"/>";
}

class ResizableTabbedGroupTest : public WidgetFixture
{
protected:
    // The text in first goes ahead of the controllers inside the group element, which is where the
    // tests put the default node. With off set, each controller names Off as its component_off.
    bool BuildGroup(int count, const std::string& attributes, const std::string& first = std::string(),
                    bool off = false)
    {
        std::string controllers;
        for (int i = 0; i < count; ++i)
            controllers += "<controller control=\"B" + std::to_string(i) + "\" component=\"P" + std::to_string(i) +
                           (off ? "\" component_off=\"Off\"/>" : "\"/>");
        return Build(Components(count), "<actions><resizable_tabbed_group title=\"Pages\" " + attributes + ">" +
                                            first + controllers + "</resizable_tabbed_group></actions>");
    }
    // Looked up on each call because a rebuild replaces the group; a pointer kept from an earlier
    // build would dangle.
    TabbedGroup* Group() const { return dynamic_cast<TabbedGroup*>(mBuilder->GetContext().FindAction("Pages")); }
    ResizableTabbedGroupBase* Resizable() const { return dynamic_cast<ResizableTabbedGroupBase*>(Group()); }
    UI::SmartComponent* C(const std::string& name) const { return Find<UI::SmartComponent>(name); }
    Size FrameSize() const { return {C("Frame")->getWidth(), C("Frame")->getHeight()}; }
    void PageParam(int items, float value)
    {
        TestParam& param = AddParam(kPageParam, "Page", value);
        // A test may call this twice with different counts, so earlier items are dropped before
        // the new ones are added.
        param.items.clear();
        for (int i = 0; i < items; ++i)
            param.items.push_back("item" + std::to_string(i));
    }
};

// Flags 1 fits the width only, 3 fits both sides, and without the attribute only the height is
// fitted. A base-component that does not exist still builds, and the frame keeps its size.
TEST_F(ResizableTabbedGroupTest, TheFrameFitsTheShownPageByTheFlags)
{
    struct Row
    {
        const char* attributes;
        Size tab1;
        Size tab2;
    };
    // Pages: 100 x 90, 80 x 60, 60 x 30; the frame starts at 200 x 150.
    const Row rows[] = {
        {R"(base-component="Frame" resize-flags="3" base-w="10" base-h="20")", {90, 80}, {70, 50}},
        {R"(base-component="Frame" base-h="5 * 2")", {200, 70}, {200, 40}},
        {R"(base-component="Frame" resize-flags="1")", {80, 150}, {60, 150}},
        {R"(base-component="Nowhere" resize-flags="3")", {200, 150}, {200, 150}},
    };
    for (const Row& row : rows)
    {
        // Each row gets a fresh build, so the frame starts at 200 x 150 again and a side left
        // alone by the flags shows that number.
        ASSERT_TRUE(BuildGroup(3, row.attributes)) << Error();
        CallSlot<void(int)>(*Group(), "SetActive", 1);
        // In the first row P1 is 80 x 60, and the margins 10 and 20 make it 90 x 80. In the second
        // the margin is the expression 5 * 2, so the height is 60 + 10 = 70 and the width stays
        // 200.
        EXPECT_EQ(FrameSize(), row.tab1) << row.attributes;
        CallSlot<void(int)>(*Group(), "SetActive", 2);
        EXPECT_EQ(FrameSize(), row.tab2) << row.attributes;
        // A bad index changes nothing.
        CallSlot<void(int)>(*Group(), "SetActive", 7);
        EXPECT_EQ(FrameSize(), row.tab2) << row.attributes;
    }
}

// With a single tab the argument of SetActive means on or off and is not a tab index: 1 shows P0
// and 0 turns it off.
TEST_F(ResizableTabbedGroupTest, AOneTabGroupFitsItsPageWhenOnAndTheOffComponentWhenOff)
{
    for (bool off : {true, false})
    {
        ASSERT_TRUE(BuildGroup(1, R"(base-component="Frame" resize-flags="3" base-w="1" base-h="2")",
                               R"(<default idx="0"/>)", off))
            << Error();
        // Off is 70 x 15, so the margins 1 and 2 give 71 x 17. Without an off component nothing is
        // measured and the margins alone remain, 1 x 2.
        const Size whenOff = off ? Size{71, 17} : Size{1, 2};
        EXPECT_EQ(FrameSize(), whenOff) << off;
        CallSlot<void(int)>(*Group(), "SetActive", 1);
        EXPECT_EQ(FrameSize(), (Size{101, 92})) << off;
        CallSlot<void(int)>(*Group(), "SetActive", 0);
        EXPECT_EQ(FrameSize(), whenOff) << off;
    }
}

TEST_F(ResizableTabbedGroupTest, ABoundGroupFitsThePageItsParameterNames)
{
    LogCapture log("gui debug\n");
    // Several tabs: index 0 fits tab 0's page; a tab the group lacks changes nothing.
    PageParam(4, 0.5f);
    ASSERT_TRUE(BuildGroup(3, R"(base-component="Frame" resize-flags="3")", R"(<default param="Page"/>)")) << Error();
    EXPECT_EQ(FrameSize(), (Size{60, 30}));
    mTable.SetValue(0, kPageParam, 0.0f);
    EXPECT_EQ(FrameSize(), (Size{100, 90}));
    // Four items against three tabs: the value 1 names index 3, which is logged and leaves the
    // frame at P0's size from the step before.
    mTable.SetValue(0, kPageParam, 1.0f);
    EXPECT_EQ(FrameSize(), (Size{100, 90}));
    EXPECT_TRUE(log.Contains("Idx 3 not valid for tabbed button group Pages"));

    // One tab: on fits tab 0's page, off the off component; a click writes the value that fits.
    PageParam(2, 1.0f);
    ASSERT_TRUE(BuildGroup(1, R"(base-component="Frame" resize-flags="3")", R"(<default param="Page"/>)", true))
        << Error();
    EXPECT_EQ(FrameSize(), (Size{100, 90}));
    mTable.SetValue(0, kPageParam, 0.0f);
    EXPECT_EQ(FrameSize(), (Size{70, 15}));
    // Cleared so that the comparison below sees only what the click writes.
    mTable.journal.clear();
    // The click is played in two steps, the button's new state and then the group's handler. The
    // parameter stood at 0, so the write of 1 turns the tab on.
    Find<JuceVelquinLib::Button>("B0")->SetToggleState(true);
    Group()->OnButton(Find<JuceVelquinLib::Button>("B0"));
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 7", "set 7 1 notify", "end 7"}));
    EXPECT_EQ(FrameSize(), (Size{100, 90}));
}

// Only the shown page drives the frame: P1 at 50 x 50 plus the margins of 10 gives 60 x 60.
TEST_F(ResizableTabbedGroupTest, TheFrameFollowsTheShownPageAsItChangesSize)
{
    ASSERT_TRUE(BuildGroup(3, R"(base-component="Frame" resize-flags="3" base-w="10" base-h="10")")) << Error();
    CallSlot<void(int)>(*Group(), "SetActive", 1);
    C("P1")->setSize(50, 50);
    EXPECT_EQ(FrameSize(), (Size{60, 60}));
    EXPECT_EQ(Resizable()->GetCurrentPage(), C("P1"));
    C("P2")->setSize(10, 10); // hidden: nothing
    EXPECT_EQ(FrameSize(), (Size{60, 60}));
}

TEST_F(ResizableTabbedGroupTest, ALayoutOnTheFrameAndTheGroupEachPlaceOnce)
{
    // The pages inside the frame, which a layout arranges: the layout's placing resizes the page, the
    // group fits the frame to it, which the layout would place again, without end.
    std::string components = "<smartcomponent title=\"Frame\" x=\"0\" y=\"30\" w=\"200\" h=\"150\">"
                             "<smartcomponent title=\"P0\" x=\"0\" y=\"0\" w=\"100\" h=\"90\"/>"
                             "<smartcomponent title=\"P1\" x=\"0\" y=\"0\" w=\"80\" h=\"60\"/></smartcomponent>";
    for (int i = 0; i < 2; ++i)
        components += "<button title=\"B" + std::to_string(i) + "\" x=\"" + std::to_string(i * 50) +
                      "\" y=\"0\" w=\"40\" h=\"20\" monostable=\"0\"/>";
    // Runs once for a group bound to the parameter and once for one with a fixed starting index.
    for (const char* first : {R"(<default param="Page"/>)", R"(<default idx="0"/>)"})
    {
        SCOPED_TRACE(first);
        PageParam(2, 0.0f);
        ASSERT_TRUE(Build(components, std::string("<actions><resizable_tabbed_group title=\"Pages\" "
                                                  "base-component=\"Frame\" base-h=\"8\">") +
                                          first +
                                          "<controller control=\"B0\" component=\"P0\"/>"
                                          "<controller control=\"B1\" component=\"P1\"/></resizable_tabbed_group>"
                                          "<layout title=\"Lay\" component=\"Frame\"><smartcomponent title=\"P0\"/>"
                                          "<smartcomponent title=\"P1\"/></layout></actions>"))
            << Error();
        const int height = FrameSize().second;
        // The exact height is left open; the bound allows two margins of 8 over the frame's first
        // height, 166 in all. A loop between layout and group would add a margin at each turn and
        // pass it.
        EXPECT_LE(height, 150 + 2 * 8);
        CallSlot<void(int)>(*Group(), "SetActive", 1);
        // Switching the page may add one more margin at most.
        EXPECT_LE(FrameSize().second, height + 8);
    }
}

TEST_F(ResizableTabbedGroupTest, TheFrameGoingFirstLeavesAGroupThatNoLongerResizes)
{
    ASSERT_TRUE(BuildGroup(3, R"(base-component="Frame" resize-flags="3")")) << Error();
    UI::SmartComponent* frame = C("Frame");
    mBuilder->GetContext().mComponents.erase("Frame");
    mRoot->RemoveOwnedChild(frame);
    EXPECT_EQ(Resizable()->GetBase(), nullptr);
    EXPECT_EQ(Group()->GetTabs().size(), 3u); // the tabs stay: only the base went
    // With no base left, the group still switches its pages and only the fitting is gone.
    CallSlot<void(int)>(*Group(), "SetActive", 2);
    EXPECT_TRUE(C("P2")->isVisible());
    // The group goes before the rest, then a group whose pages went first.
    UI::SmartComponent* survivor = C("P0");
    mBuilder.reset();
    EXPECT_TRUE(survivor->GetListeners().empty());
    ASSERT_TRUE(BuildGroup(3, R"(base-component="Frame")")) << Error();
    // The reverse order, pages first and then the group. Nothing is compared afterwards; the
    // group's destruction must simply get through without its pages.
    mRoot->DeleteOwnedChildren();
    mBuilder.reset();
}

} // namespace
} // namespace Velquin::Testing
