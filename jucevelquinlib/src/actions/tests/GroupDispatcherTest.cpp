// Link groups: clicks assigning nodes to the current group with their borders' colours and dashes, the
// emptiness signals, edit mode, clearing, slots outside their range ignored, the five-item refusal and the
// creation errors; and the group links copying or offsetting their members, suspended by a key.
#include "LinkingTestSupport.h"

#include "jucevelquinlib/src/actions/GroupDispatcher.h"
#include "jucevelquinlib/src/actions/ViewLinkedGroup.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::GroupDispatcher;
using JuceVelquinLib::ViewLinkedGroup;
using Lines = std::vector<std::string>;

class GroupDispatcherTest : public LinkingFixture
{
protected:
    void SetUp() override
    {
        LinkingFixture::SetUp();
        mTable.Get(41).value = 0.9f;
        mTable.Get(42).value = 0.5f;
        ASSERT_TRUE(BuildLinkingFixture("groups.xml")) << Error();
        mGroups = Action<GroupDispatcher>("Groups");
        ASSERT_NE(mGroups, nullptr);
        for (const char* signal : {"GroupIsEmpty", "GroupIsNonEmpty", "SelectGroup"})
            mSignals.Watch(*mGroups, signal);
    }
    void Click(const std::string& name)
    {
        UI::SmartComponent* box = Find<UI::SmartComponent>(name);
        mGroups->onSmartComponentClicked(box, MouseEventAt(*box, 5.0f, 5.0f));
    }
    // The border of a component: colour and dash length in pixels.
    std::pair<std::uint32_t, double> Border(const std::string& name)
    {
        UI::SmartComponent* box = Find<UI::SmartComponent>(name);
        return {box->GetAttribute("border-color").ToColour().getARGB(),
                box->GetAttribute("border-dash-length").ToDouble()};
    }

    GroupDispatcher* mGroups = nullptr;
    SignalJournal mSignals;
};

TEST_F(GroupDispatcherTest, ClicksPutNodesIntoTheCurrentGroupAndBackWithTheirBorders)
{
    CallSlot<void(int)>(*mGroups, "CurrentGroupNumberChanged", 2);
    mSignals.Take();
    TakeJournal();
    Click("Box2b"); // either component of a node
    EXPECT_EQ(Value(52), 0.5f);
    EXPECT_EQ(TakeJournal(), (Lines{"begin 52", "set 52 0.5 notify", "end 52"}));
    for (const char* box : {"Box2", "Box2b"})
        EXPECT_EQ(Border(box), std::make_pair(0xFFEC9CF9u, -1.0)) << box;
    EXPECT_EQ(mSignals.Take(), (Lines{"GroupIsEmpty(1)", "GroupIsNonEmpty(2)", "GroupIsEmpty(3)", "GroupIsEmpty(4)"}));
    // Back to no group: dashed in group 0's colour outside edit mode; the first return tells group 0 is used.
    Click("Box2");
    EXPECT_EQ(Value(52), 0.0f);
    EXPECT_EQ(Border("Box2"), std::make_pair(0xFF5E5E62u, 2.0));
    EXPECT_EQ(mSignals.Take(),
              (Lines{"GroupIsEmpty(1)", "GroupIsEmpty(2)", "GroupIsEmpty(3)", "GroupIsEmpty(4)", "GroupIsNonEmpty(0)"}));
    Click("Box2");
    Click("Box2");
    EXPECT_EQ(mSignals.Take().back(), "GroupIsEmpty(4)");

    // Each group's colour, solid.
    const std::vector<std::uint32_t> colours = {0xFF28C897u, 0xFFEC9CF9u, 0xFF46C6F5u, 0xFFFF9187u};
    for (std::int32_t group = 1; group <= 4; ++group)
    {
        Set(51, static_cast<float>(group) / 4.0f);
        EXPECT_EQ(Border("Box1"), std::make_pair(colours[static_cast<std::size_t>(group - 1)], -1.0)) << group;
    }
}

TEST_F(GroupDispatcherTest, EditModeEnablesAtTheNextGroupChoiceAndDisablesAtOnce)
{
    Set(51, 0.25f);
    const auto built = Border("Box3");
    CallSlot<void(int)>(*mGroups, "EditModeChanged", 1);
    EXPECT_TRUE(mGroups->IsEditMode());
    EXPECT_EQ(Border("Box3"), built) << "nothing changes before a group is chosen";
    CallSlot<void(int)>(*mGroups, "CurrentGroupNumberChanged", 1);
    UI::SmartComponent* box3 = Find<UI::SmartComponent>("Box3");
    EXPECT_TRUE(box3->isEnabled());
    bool self = false;
    bool children = false;
    box3->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self);
    EXPECT_FALSE(children);
    // Unassigned nodes white and dashed; a node in a group keeps its colour.
    EXPECT_EQ(Border("Box3"), std::make_pair(0xFFFFFFFFu, 2.0));
    EXPECT_EQ(Border("Box1"), std::make_pair(0xFF28C897u, -1.0));

    CallSlot<void(int)>(*mGroups, "EditModeChanged", 0);
    EXPECT_FALSE(box3->isEnabled());
    box3->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    EXPECT_EQ(Border("Box3"), std::make_pair(0xFF5E5E62u, 2.0));
}

TEST_F(GroupDispatcherTest, ClearingEmptiesAGroupAndGroupsOutsideZeroToFourAreIgnored)
{
    LogCapture log("gui error\n");
    Set(51, 0.25f);
    Set(53, 0.25f);
    CallSlot<void(int)>(*mGroups, "CurrentGroupNumberChanged", 1);
    mSignals.Take();
    CallSlot<void()>(*mGroups, "ClearGroup");
    EXPECT_EQ(Value(51), 0.0f);
    EXPECT_EQ(Value(53), 0.0f);
    const Lines cleared = mSignals.Take();
    EXPECT_EQ(Lines(cleared.end() - 2, cleared.end()), (Lines{"GroupIsEmpty(1)", "SelectGroup(0)"}));
    CallSlot<void()>(*mGroups, "RefreshEmptyness");
    EXPECT_EQ(mSignals.Take().size(), 4u);

    // Outside their range: no counter, colour, node or member; nothing happens.
    Set(52, 0.5f);
    TakeJournal();
    mSignals.Take();
    CallSlot<void(int)>(*mGroups, "ClearGroupInt", 5);
    CallSlot<void(int)>(*mGroups, "ClearGroupInt", -1);
    CallSlot<void(int)>(*mGroups, "CurrentGroupNumberChanged", 7);
    EXPECT_EQ(mGroups->GetCurrentGroup(), 1);
    CallSlot<void(int)>(*mGroups, "RefreshGroup", -1);
    CallSlot<void(int)>(*mGroups, "RefreshGroup", 3);
    auto* copies = Action<ViewLinkedGroup>("Copies");
    CallSlot<void(int, int)>(*copies, "ChangeGroupValue", -1, 1);
    CallSlot<void(int, int)>(*copies, "ChangeGroupValue", 0, 5);
    EXPECT_EQ(copies->GetMemberGroup(0), 0);
    EXPECT_TRUE(mSignals.Take().empty());
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(Value(52), 0.5f);
    EXPECT_TRUE(log.Contains("no group 5"));
    EXPECT_TRUE(log.Contains("RefreshGroup has no node -1"));
    EXPECT_TRUE(log.Contains("ChangeGroupValue ignored for member -1"));
}

TEST_F(GroupDispatcherTest, GroupLinksCopyOrOffsetTheirGroupUnlessSuspended)
{
    // The dispatcher's "GroupChanged" assigns the copies' members: nodes 1 and 2 in group 1, node 3 in 2.
    Set(51, 0.25f);
    Set(52, 0.25f);
    Set(53, 0.5f);
    Set(61, 0.3f);
    EXPECT_EQ(Value(62), 0.3f);
    EXPECT_EQ(Value(63), 0.0f);
    Set(63, 0.8f);
    EXPECT_EQ(Value(61), 0.3f);

    // Offsets: 0.9 and 0.5 in one group; +0.3 holds the first at 1.0 (snapshot 1.2), -0.3 brings it back.
    auto* offsets = Action<ViewLinkedGroup>("Offsets");
    CallSlot<void(int, int)>(*offsets, "ChangeGroupValue", 0, 3);
    CallSlot<void(int, int)>(*offsets, "ChangeGroupValue", 1, 3);
    Set(42, 0.8f);
    EXPECT_EQ(Value(41), 1.0f);
    Set(42, 0.5f);
    EXPECT_NEAR(Value(41), 0.9f, 1e-6);
    // Shift held: only the member moved; its snapshot follows, so the next move counts from there.
    const juce::ModifierKeys saved = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    Set(42, 0.2f);
    juce::ModifierKeys::currentModifiers = saved;
    EXPECT_NEAR(Value(41), 0.9f, 1e-6);
    Set(42, 0.3f);
    EXPECT_NEAR(Value(41), 1.0f, 1e-6);
    CallSlot<void(int)>(*offsets, "SuspendLinks", 1);
    Set(42, 0.1f);
    EXPECT_NEAR(Value(41), 1.0f, 1e-6);
}

TEST_F(GroupDispatcherTest, EveryCreationErrorHasItsText)
{
    const std::vector<BrokenGui> cases = {
        {"no parameter", R"(<group_dispatcher title="G"><node name="n"><component name="A"/></node></group_dispatcher>)",
         "[Group Dispatcher] G : The node n does not have a parameter "},
        {"no component", R"(<group_dispatcher title="G"><node name="n" param="Group1"><component name="Z"/></node></group_dispatcher>)",
         "[Group Dispatcher] G : Child component Z of node n does not exist."},
        {"six items", R"(<group_dispatcher title="G"><node name="w" param="Wide"><component name="A"/></node></group_dispatcher>)",
         "[Group Dispatcher] G : The parameter of node w has more than 5 items"},
    };
    for (const BrokenGui& c : cases)
        EXPECT_EQ(LinkingErrorOf(c.actions), c.error) << c.label;
    // Fewer items are groups 0 to n - 1.
    EXPECT_EQ(LinkingErrorOf(R"(<group_dispatcher title="G"><node name="p" param="Pair"><component name="A"/></node></group_dispatcher>)"),
              "<built>");
}

} // namespace
} // namespace Velquin::Testing
