// Mouse groups and real mouse events: events sent through a desktop window's peer reach a component's
// signals and listeners, a group reports one enter and one exit per crossing of itself and its children,
// drag groups alike, and a component drawn over its children.
#include "SmartComponentTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include "jucevelquinlib/src/DeclarativeUI/MouseGroups.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::RecordingListener;
using Testing::SignalJournal;
using Testing::Window;
using Journal = std::vector<std::string>;

bool HasDisplay()
{
    return std::getenv("DISPLAY") != nullptr;
}

// The windows sit in the display's far corner: the display is shared with the host tests, whose real
// pointer moves over their own windows, and real pointer events over these would mix with the test's own.
constexpr int kFarX = 1700;
constexpr int kFarY = 850;

TEST(MouseEventsThroughAWindow, ReachSignalsThenListenersOfTheComponentUnderTheMouse)
{
    if (!HasDisplay())
        GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
    // Signals and listener write to the same journal, which is what makes their order relative to
    // each other visible.
    Journal journal;
    RecordingListener listener("a", journal);
    SmartComponent root("root");
    root.setBounds(kFarX, kFarY, 120, 80);
    auto* button = new SmartComponent("button");
    button->setBounds(20, 20, 40, 30);
    root.addAndMakeVisible(button);
    root.AddOwnedChild(button);
    button->AddListener(&listener);
    SignalJournal signals(journal);
    for (const char* name : {"MouseHover", "MouseDown", "MouseUpVoid"})
        ASSERT_TRUE(signals.Watch(*button, name));

    Window window(root);
    window.Move(5, 5);
    // The button covers 20 to 59 across and 20 to 49 down, so the first move misses it, this one
    // enters, and (100, 70) leaves. The first move therefore adds nothing to the journal.
    window.Move(30, 30);
    window.Press(30, 30);
    window.Release(30, 30);
    window.Move(100, 70);
    // The window showing the root shows its owned children too.
    EXPECT_EQ(journal, (Journal{"a showing", "MouseHover 1", "a enter", "a move", "MouseDown button", "a down", "MouseUpVoid",
                                "a clicked", "a up", "MouseHover 0", "a exit"}));
    button->RemoveListener(&listener);
}

// A group of 100 by 100 in a 200 by 200 root, with a child from 50 to 89 both ways: (10, 10) hits
// the group itself, (60, 60) its child and (150, 150) the root alone.
class GroupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasDisplay())
            GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
        mGroup.setBounds(0, 0, 100, 100);
        auto* child = new SmartComponent("child");
        child->setBounds(50, 50, 40, 40);
        mGroup.addAndMakeVisible(child);
        mGroup.AddOwnedChild(child);
        mRoot.setBounds(kFarX, kFarY, 200, 200);
        mRoot.addAndMakeVisible(mGroup);
        for (const char* name : {"MouseEnterVoid", "MouseExitVoid", "MouseIsOverGroup"})
            ASSERT_TRUE(mSignals.Watch(mGroup, name));
        mWindow = std::make_unique<Window>(mRoot);
    }
    // GoogleTest calls this even when SetUp skipped, so it has to cope with a null mWindow. The
    // window goes first, while the root it shows is still complete.
    void TearDown() override
    {
        mWindow.reset();
        mRoot.removeChildComponent(&mGroup);
    }

    juce::Component mRoot;
    SmartComponentMouseGroup mGroup{"group"};
    Journal mJournal;
    // Built from mJournal, so it must be declared after it: members are constructed in this order
    // and destroyed in the reverse.
    SignalJournal mSignals{mJournal};
    std::unique_ptr<Window> mWindow;
};

TEST_F(GroupFixture, ReportsOneEnterAndOneExitPerCrossingOfTheGroup)
{
    mGroup.InitAfterAllGUILoaded(&mRoot);
    EXPECT_EQ(mJournal, (Journal{"MouseIsOverGroup 0"})) << "connected slots start from not over";
    mJournal.clear();

    mWindow->Move(10, 10);
    // The group reports from a deferred update, so each move needs its own turn of the message
    // loop. Without it an enter and a later exit could cancel out, as the next test shows.
    Window::Settle();
    mWindow->Move(60, 60); // onto the child: an exit and an enter, merged
    Window::Settle();
    mWindow->Move(10, 10);
    Window::Settle();
    EXPECT_EQ(mJournal, (Journal{"MouseEnterVoid", "MouseIsOverGroup 1"}));
    EXPECT_TRUE(mGroup.IsMouseInsideGroup());

    mJournal.clear();
    mWindow->Move(150, 150);
    Window::Settle();
    EXPECT_EQ(mJournal, (Journal{"MouseExitVoid", "MouseIsOverGroup 0"}));
}

TEST_F(GroupFixture, AnEnterAndExitBeforeTheUpdateReportNothing)
{
    // No Settle between the moves: by the time the update runs, the mouse is outside again and
    // nothing has changed. InitAfterAllGUILoaded isn't called, so its initial MouseIsOverGroup 0
    // is absent and the journal can be wholly empty.
    mWindow->Move(60, 60);
    mWindow->Move(150, 150);
    Window::Settle();
    EXPECT_TRUE(mJournal.empty());
    EXPECT_FALSE(mGroup.IsMouseInsideGroup());
}

TEST(DropComponentMouseGroup, DragEntersOnceAndLeavesOnlyOnAnExitAtTheOrigin)
{
    DropComponentMouseGroup group("drop");
    Journal journal;
    SignalJournal signals(journal);
    for (const char* name : {"ItemDragEnterVoid", "ItemDragExitVoid", "ItemDragIsOverGroup"})
        ASSERT_TRUE(signals.Watch(group, name));
    group.InitAfterAllGUILoaded(nullptr);
    juce::Component source;
    const auto at = [&](int x, int y) {
        return juce::DragAndDropTarget::SourceDetails("item", &source, {x, y});
    };
    group.itemDragEnter(at(3, 4));
    group.itemDragEnter(at(5, 5));
    // An exit away from the origin leaves the group entered; the first one at (0, 0) ends the
    // stay. Repeating either the enter or that exit reports nothing.
    group.itemDragExit(at(7, 8));
    EXPECT_TRUE(group.IsItemOver());
    group.itemDragExit(at(0, 0));
    group.itemDragExit(at(0, 0));
    EXPECT_EQ(journal, (Journal{"ItemDragIsOverGroup 0", "ItemDragEnterVoid", "ItemDragIsOverGroup 1",
                                "ItemDragExitVoid", "ItemDragIsOverGroup 0"}));
    EXPECT_TRUE(group.isInterestedInDragSource(at(0, 0)));
    EXPECT_TRUE(group.shouldDrawDragImageWhenOver());

    SignalSlotEntry entry;
    EXPECT_TRUE(group.GetSignal("MouseDown", entry)) << "other names are the smart component's";
}

TEST(SmartComponentOver, DrawsItsBackgroundOverItsChildren)
{
    SmartComponentOver over("over");
    over.setBounds(0, 0, 20, 20);
    over.SetAttribute("bg-color", juce::Colour(0xFFFF0000u));
    SmartComponent child("child");
    child.setBounds(0, 0, 10, 20);
    child.SetAttribute("bg-color", juce::Colour(0xFF0000FFu));
    over.addAndMakeVisible(child);
    over.UpdateDrawablesSize();
    child.UpdateDrawablesSize();
    const juce::Image image = over.createComponentSnapshot(over.getLocalBounds());
    // JUCE paints a component before its children, so a plain parent would show blue here, where
    // the child covers 0 to 9 across. Red shows that the background is drawn afterwards. The
    // second pixel, at 15, lies beside the child and is red either way.
    EXPECT_EQ(image.getPixelAt(5, 10).getARGB(), 0xFFFF0000u) << "over the child";
    EXPECT_EQ(image.getPixelAt(15, 10).getARGB(), 0xFFFF0000u);
    over.removeChildComponent(&child);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
