// The smart component: listeners and the order of a mouse event's notices, listeners that remove others or
// delete the component, visibility with veto, owned children and their placement, and the builder's
// lookup of signal sources.
#include "SmartComponentTestSupport.h"
#include "UiTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/OpenGLRenderContext.h"
#include "jucevelquinlib/src/DeclarativeUI/Showing.h"
#include "jucevelquinlib/src/DeclarativeUI/XmlBuildContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

namespace Velquin::JuceVelquinLib::DeclarativeUI {
namespace {

using Testing::MouseAt;
using Testing::RecordingListener;
using Testing::SignalJournal;
using Journal = std::vector<std::string>;

// Three listeners whose addresses rise with their index, so the set's order is known.
struct ListenerTrio
{
    // The array keeps its elements side by side, so the address of element 0 is below that of 1,
    // and 1 below 2. The three listeners share one journal by reference, which must outlive the
    // trio.
    explicit ListenerTrio(Journal& journal)
        : storage{RecordingListener("a", journal), RecordingListener("b", journal), RecordingListener("c", journal)}
    {
    }
    // Takes an int so that loops can count with plain integers. The index is not checked and must
    // be 0, 1 or 2.
    RecordingListener& operator[](int i) { return storage[static_cast<std::size_t>(i)]; }
    std::array<RecordingListener, 3> storage;
};

// Listener c is added first and twice, a in between, yet a is told before c and each of them once.
// The click goes round the whole set before the "up" notice starts its own round.
TEST(SmartComponentListeners, AreToldInTheSetsOrderOncePerEventWhateverTheOrderOfAddition)
{
    // Declared first so that it dies last. Destroying the component still sends its listeners a
    // "destroyed" notice, and they write that into the journal.
    Journal journal;
    ListenerTrio listeners(journal);
    SmartComponent component("knob");
    component.AddListener(&listeners[2]);
    component.AddListener(&listeners[0]);
    component.AddListener(&listeners[2]);
    // No mouseDown comes before this. With the default click rule the release alone makes the
    // click.
    component.mouseUp(MouseAt(component));
    EXPECT_EQ(journal, (Journal{"a clicked", "c clicked", "a up", "c up"}));

    journal.clear();
    component.RemoveListener(&listeners[0]);
    component.RemoveListener(&listeners[1]); // not there: nothing
    component.mouseEnter(MouseAt(component));
    EXPECT_EQ(journal, (Journal{"c enter"}));
}

// Every case plays one press and one release and compares the complete journal. A notice that is
// missing, doubled or out of place fails the case.
TEST(SmartComponentEvents, SignalsComeFirstThenListenersByTheEnabledAndClickRules)
{
    struct Case
    {
        const char* name;
        bool enabled;
        // Moves the click from the release to the press. It then comes before "down", and the
        // release brings "up" without a second click.
        bool clickOnDown;
        Journal expected;
    } cases[] = {
        {"enabled, click on up", true, false,
         {"MouseDown knob", "MouseDownVoid", "a down", "MouseUpVoid", "a clicked", "a up"}},
        {"enabled, click on down", true, true,
         {"MouseDown knob", "MouseDownVoid", "a clicked", "a down", "MouseUpVoid", "a up"}},
        {"disabled: signals only", false, false, {"MouseDown knob", "MouseDownVoid", "MouseUpVoid"}},
    };
    for (const Case& c : cases)
    {
        // Names the case in any failure below, because the cases share the same lines.
        SCOPED_TRACE(c.name);
        Journal journal;
        RecordingListener listener("a", journal);
        SmartComponent component("knob");
        component.AddListener(&listener);
        // Writes into the same journal as the listener. Only one shared list can show that the
        // signals come before the listener's notices.
        SignalJournal signals(journal);
        // Each signal must be connected before the mouse events, or its entries would be missing
        // for the wrong reason. MouseDown delivers the component's name, hence "MouseDown knob",
        // while the Void signals record their own name alone.
        for (const char* name : {"MouseDown", "MouseDownVoid", "MouseUpVoid"})
            ASSERT_TRUE(signals.Watch(component, name));
        component.setEnabled(c.enabled);
        component.SetClickOnMouseDown(c.clickOnDown);
        // The handlers are called directly rather than through a window, so what the journal shows
        // is the component's own treatment of the enabled state and not JUCE's routing of events.
        component.mouseDown(MouseAt(component));
        component.mouseUp(MouseAt(component));
        EXPECT_EQ(journal, c.expected);
    }
}

// While disabled, the component still tells its listener of enter, exit and double click but keeps
// move and drag to itself. The watched signals are sent in either state.
TEST(SmartComponentEvents, HoverDragAndDoubleClickIgnoreTheEnabledStateWhereTheyShould)
{
    Journal journal;
    RecordingListener listener("a", journal);
    SmartComponent component("pad");
    component.AddListener(&listener);
    SignalJournal signals(journal);
    for (const char* name : {"MouseHover", "ComponentDraggedY", "MouseDoubleClickVoid"})
        ASSERT_TRUE(signals.Watch(component, name));
    component.setEnabled(false);
    component.mouseEnter(MouseAt(component));
    component.mouseMove(MouseAt(component));
    // The signal carries the y position of the event as an int, so (3, 17) is recorded as 17 and x
    // plays no part.
    component.mouseDrag(MouseAt(component, 3.0f, 17.0f));
    component.mouseDoubleClick(MouseAt(component));
    component.mouseExit(MouseAt(component));
    EXPECT_EQ(journal, (Journal{"MouseHover 1", "a enter", "ComponentDraggedY 17", "MouseDoubleClickVoid", "a double",
                                "MouseHover 0", "a exit"}));
    journal.clear();
    component.setEnabled(true);
    component.mouseMove(MouseAt(component));
    component.mouseDrag(MouseAt(component, 3.0f, 5.0f));
    // The order differs from the hover events: for a drag the listener is told first and the
    // signal follows, while MouseHover is recorded ahead of "enter" and "exit".
    EXPECT_EQ(journal, (Journal{"a move", "a drag", "ComponentDraggedY 5"}));
}

// A click that closes its panel: listeners that remove others, themselves, or delete the component.
TEST(SmartComponentEvents, ListenersMayRemoveOthersOrDeleteTheComponentDuringANotice)
{
    {
        Journal journal;
        ListenerTrio listeners(journal);
        SmartComponent component("button");
        for (int i = 0; i < 3; ++i)
            component.AddListener(&listeners[i]);
        // RecordingListener runs the hook after it has written its entry, so "a clicked" is in the
        // journal before a removes itself and b. The component is still walking its set at that
        // moment and has to go on to c.
        listeners[0].mHook = [&](const std::string& notice, SmartComponent* c) {
            if (notice == "clicked")
            {
                c->RemoveListener(&listeners[0]);
                c->RemoveListener(&listeners[1]);
            }
        };
        component.mouseUp(MouseAt(component));
        // Listener a hears the click but no "up", since it left during the click. Listener c is
        // told of both.
        EXPECT_EQ(journal, (Journal{"a clicked", "c clicked", "c up"})) << "b was removed before its turn";
    }
    {
        Journal journal;
        ListenerTrio listeners(journal);
        // A plain pointer, because the listener deletes the component. A smart pointer here would
        // delete it a second time.
        auto* component = new SmartComponent("closer");
        for (int i = 0; i < 3; ++i)
            component->AddListener(&listeners[i]);
        listeners[1].mHook = [&](const std::string& notice, SmartComponent* c) {
            // The check on the notice matters. The destructor calls the same hook again with
            // "destroyed", and a hook that deleted on any notice would delete the object while it
            // is being destroyed.
            if (notice == "clicked")
                delete c;
        };
        // The component no longer exists when this call returns, so what follows may read the
        // journal but not the pointer.
        component->mouseUp(MouseAt(*component));
        // The deletion happens inside b's notice, so c never hears of the click and nobody hears
        // "up". The destructor still tells all three, b included.
        EXPECT_EQ(journal, (Journal{"a clicked", "b clicked", "a destroyed", "b destroyed", "c destroyed"}))
            << "the walk stops once the component is gone";
    }
    {
        Journal journal;
        ListenerTrio listeners(journal);
        auto component = std::make_unique<SmartComponent>("panel");
        for (int i = 0; i < 3; ++i)
            component->AddListener(&listeners[i]);
        // Removal during the destructor's own round of notices. Listener b is still registered
        // when a is told, and must be skipped when its turn comes.
        listeners[0].mHook = [&](const std::string& notice, SmartComponent* c) {
            if (notice == "destroyed")
                c->RemoveListener(&listeners[1]);
        };
        component.reset();
        EXPECT_EQ(journal, (Journal{"a destroyed", "c destroyed"}));
    }
}

// The periodic checks' "showing": isShowing() without asking the window manager, so the same answer for a
// window that is not minimised.
TEST(SmartComponentVisibility, ShowingInAWindowAnswersAsIsShowingDoes)
{
    juce::Component top;
    juce::Component panel;
    juce::Component meter;
    top.setBounds(0, 0, 200, 100);
    top.addAndMakeVisible(panel);
    panel.addAndMakeVisible(meter);
    // Asks both functions at every step and compares them before handing on the answer. Each
    // expectation below therefore checks the value and the agreement at once.
    const auto both = [&] {
        EXPECT_EQ(IsShowingInWindow(meter), meter.isShowing());
        return IsShowingInWindow(meter);
    };
    // The children are marked visible, but the topmost component is not on the desktop, and that
    // alone makes the answer false.
    EXPECT_FALSE(both()) << "no window";
    // Puts the topmost component on the desktop and shows it. Declared after the components, so
    // that its destructor takes the component off the desktop while that still exists.
    Testing::Window window(top);
    EXPECT_TRUE(both());
    // The meter's own visible flag stays set here. The answer has to come from walking up the
    // parents.
    panel.setVisible(false);
    EXPECT_FALSE(both()) << "a parent hidden";
    panel.setVisible(true);
    meter.setVisible(false);
    EXPECT_FALSE(both()) << "itself hidden";
    meter.setVisible(true);
    top.setVisible(false);
    EXPECT_FALSE(both()) << "the window hidden";
}

// The listener deletes the panel at two points of a hide: when it is asked for permission, and
// when it is told of the change. After either, the panel must touch nothing of its own.
TEST(SmartComponentVisibility, AListenerMayDeleteThePanelItHides)
{
    // These are the notice texts RecordingListener writes. The hook compares them by content,
    // since the notice arrives as a std::string.
    for (const char* moment : {"may hide", "not showing"})
    {
        SCOPED_TRACE(moment);
        Journal journal;
        RecordingListener listener("a", journal);
        auto* panel = new SmartComponent("panel");
        // Shown before the listener is added, so that nothing about showing it reaches the journal
        // and the hide is a real change.
        panel->setVisible(true);
        panel->AddListener(&listener);
        SignalJournal signals(journal);
        ASSERT_TRUE(signals.Watch(*panel, "IsNotVisible"));
        listener.mHook = [moment](const std::string& notice, SmartComponent* c) {
            if (notice == moment)
                delete c;
        };
        panel->Hide("");
        // An IsNotVisible signal sent after the deletion would stand behind "a destroyed" and so
        // be the last entry.
        EXPECT_EQ(journal.back(), "a destroyed") << "nothing is emitted by a deleted panel";
    }
}

// The signal goes out before the listeners are told, so the slot deletes the component ahead of
// the listener's "down". The listener hears of the destruction and of nothing else.
TEST(SmartComponentEvents, SlotsConnectedToMouseDownMayDeleteTheComponent)
{
    Journal journal;
    RecordingListener listener("a", journal);
    auto* component = new SmartComponent("once");
    component->AddListener(&listener);
    Slots closer;
    // The slot must take a string because MouseDown delivers one. With another signature the
    // connection below would be refused.
    closer.RegisterSlot<void(const std::string&)>("Close", [component](const std::string&) { delete component; });
    ASSERT_TRUE(SignalConnector(component, &closer).Connect("MouseDown", "Close"));
    component->mouseDown(MouseAt(*component));
    EXPECT_EQ(journal, (Journal{"a destroyed"}));
}

// A single refusal keeps the component visible, but it does not cut the round short: c is still
// asked after b has said no. The signals are sent with value 0 as if the hide had happened.
TEST(SmartComponentVisibility, OneRefusalVetoesButEveryListenerIsAskedAndHideStillSignals)
{
    Journal journal;
    ListenerTrio listeners(journal);
    SmartComponent component("panel");
    component.setVisible(true);
    for (int i = 0; i < 3; ++i)
        component.AddListener(&listeners[i]);
    listeners[1].mAllowVisibility = false;
    SignalJournal signals(journal);
    for (const char* name : {"IsNotVisible", "VisibilityChanged", "SwitchToNotVisible"})
        ASSERT_TRUE(signals.Watch(component, name));
    component.Hide("");
    EXPECT_TRUE(component.isVisible());
    // Two states are kept apart: isVisible is what holds now, and the wanted visibility is what
    // was last asked for, even when a listener vetoed it.
    EXPECT_FALSE(component.GetWantedVisibility());
    EXPECT_EQ(journal, (Journal{"a may hide", "b may hide", "c may hide", "IsNotVisible", "VisibilityChanged 0",
                                "SwitchToNotVisible"}));

    journal.clear();
    listeners[1].mAllowVisibility = true;
    // A positive value closes. With the veto lifted the component really hides, so the listeners
    // now get "not showing" between the questions and the signals.
    component.CloseOrOpen(1);
    EXPECT_FALSE(component.isVisible());
    EXPECT_EQ(journal, (Journal{"a may hide", "b may hide", "c may hide", "a not showing", "b not showing",
                                "c not showing", "IsNotVisible", "VisibilityChanged 0", "SwitchToNotVisible"}));
}

// OpenOrClose shows for a value above zero and hides for zero or less. CloseOrOpen is its mirror:
// -3 shows and 1 hides.
TEST(SmartComponentVisibility, OpenOrCloseAndCloseOrOpenByValue)
{
    SmartComponent component("panel");
    struct Step
    {
        void (SmartComponent::*call)(int);
        int value;
        // The steps share one component, and each expects the opposite of the state before it,
        // starting from hidden. A call that did nothing would fail its step.
        bool visible;
    } steps[] = {
        {&SmartComponent::OpenOrClose, 1, true},  {&SmartComponent::OpenOrClose, 0, false},
        {&SmartComponent::OpenOrClose, 5, true},  {&SmartComponent::OpenOrClose, -3, false},
        {&SmartComponent::CloseOrOpen, -3, true}, {&SmartComponent::CloseOrOpen, 1, false},
    };
    for (const Step& step : steps)
    {
        (component.*step.call)(step.value);
        EXPECT_EQ(component.isVisible(), step.visible) << step.value;
    }
}

// An owner with children named as given, each at (0, 0, 10, 10).
std::unique_ptr<SmartComponent> Owner(const std::string& name, std::initializer_list<const char*> children)
{
    auto owner = std::make_unique<SmartComponent>(name);
    // The owner gets its size before it gets children, since a child added to an owner without a
    // size has no proportions to be placed by.
    owner->setBounds(0, 0, 100, 100);
    for (const char* child : children)
    {
        auto* c = new SmartComponent(child);
        c->setBounds(0, 0, 10, 10);
        // Two separate relations: JUCE's parent does not own a child passed as a pointer, and
        // AddOwnedChild enters it in the owner's own list. addChildComponent also leaves the child
        // hidden.
        owner->addChildComponent(c);
        owner->AddOwnedChild(c);
    }
    return owner;
}

TEST(SmartComponentChildren, LookupIsBreadthFirstAtTheTopThenInChildOrder)
{
    auto root = Owner("root", {"x", "dup", "dup"});
    // The index follows the order of addition: x is 0 and the two components named dup are 1 and
    // 2. A lookup by name must give the first of them.
    SmartComponent* firstDup = root->GetOwnedChild(1);
    EXPECT_EQ(root->GetChildByName("dup", false), firstDup);
    EXPECT_EQ(root->GetLastAddedChildName(), "dup");

    // root -> x -> deep ("target"); root -> later ("target" directly under it)
    auto* deep = new SmartComponent("target");
    root->GetOwnedChild(0)->AddOwnedChild(deep);
    auto* later = new SmartComponent("target");
    root->AddOwnedChild(later);
    // The deep one was added earlier and sits below the first child, so a depth-first search would
    // have found it instead.
    EXPECT_EQ(root->GetChildByName("target", true), later) << "direct children before descending";
    // Releasing hands the component back undestroyed, which is why it is deleted by hand below.
    // Once it has left, the recursive search reaches the one under x.
    root->ReleaseOwnedChild("target");
    EXPECT_EQ(root->GetChildByName("target", true), deep);
    delete later;
    EXPECT_EQ(root->GetChildByName("target", false), nullptr);
    EXPECT_EQ(root->ReleaseOwnedChild("nobody"), nullptr);

    root->RemoveOwnedChild(firstDup);
    EXPECT_EQ(root->GetOwnedChildCount(), 2u);
    // The list closes up after a removal, so the second dup moves from index 2 to 1.
    EXPECT_EQ(root->GetOwnedChild(1)->getName(), "dup");
}

// The owner grows from 200 by 100 to 400 by 200 with the child at (50, 25, 100, 50). Proportional
// doubles everything. Scaled multiplies the child by the context's scale whatever the owner's
// size: 25 * 1.5 = 37.5 becomes 38. Desktop-scaled uses half the desktop scale, so 1 halves and 2
// changes nothing.
TEST(SmartComponentPlacement, ChildrenFollowTheirOwnerByPlacementMode)
{
    struct Case
    {
        const char* name;
        std::int32_t mode;
        float scale;        // render context scale
        float desktopScale; // render context desktop scale
        juce::Rectangle<int> expected;
    } cases[] = {
        {"fixed", SmartComponent::kFixed, 1.0f, 1.0f, {50, 25, 100, 50}},
        {"proportional", SmartComponent::kProportional, 1.0f, 1.0f, {100, 50, 200, 100}},
        {"scaled", SmartComponent::kScaled, 1.5f, 1.0f, {75, 38, 150, 75}},
        {"desktop-scaled by 2", SmartComponent::kDesktopScaled, 1.0f, 2.0f, {50, 25, 100, 50}},
        {"desktop-scaled by 1 halves", SmartComponent::kDesktopScaled, 1.0f, 1.0f, {25, 13, 50, 25}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The owner keeps a pointer to the context, so the context is declared first and outlives
        // it.
        OpenGLRenderContext context;
        context.SetScale(c.scale);
        context.SetDesktopScale(c.desktopScale);
        SmartComponent owner("owner");
        owner.SetRenderContext(&context);
        owner.setBounds(0, 0, 200, 100);
        auto* child = new SmartComponent("child");
        child->SetPlacementMode(c.mode);
        child->setBounds(50, 25, 100, 50);
        owner.addAndMakeVisible(child);
        owner.AddOwnedChild(child);
        Journal journal;
        SignalJournal signals(journal);
        ASSERT_TRUE(signals.Watch(owner, "HeightChanged"));
        ASSERT_TRUE(signals.Watch(owner, "WidthChanged"));
        owner.setSize(400, 200);
        EXPECT_EQ(child->getBounds(), c.expected);
        // The signals carry the new size, height before width. They are connected after the first
        // setBounds, so that earlier resize is not recorded.
        EXPECT_EQ(journal, (Journal{"HeightChanged 200", "WidthChanged 400"}));
    }
}

// A child added to an owner that has no size yet has no proportions: it stays where it was put.
TEST(SmartComponentPlacement, ASizelessOwnerLeavesItsChildrenWhereTheyAre)
{
    SmartComponent owner("owner");
    auto* child = new SmartComponent("child");
    child->setBounds(5, 6, 30, 20);
    owner.addAndMakeVisible(child);
    owner.AddOwnedChild(child);
    owner.setSize(300, 200);
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(5, 6, 30, 20));

    // Placing it again while the drawable has no size keeps the entry finite as well.
    SmartComponent sizeless("sizeless");
    auto* other = new SmartComponent("other");
    sizeless.addAndMakeVisible(other);
    sizeless.AddOwnedChild(other);
    other->setBounds(1, 2, 3, 4);
    sizeless.SetChildRelativeBounds(other, 1, 2, 3, 4);
    sizeless.setSize(50, 50);
    EXPECT_EQ(other->getBounds(), juce::Rectangle<int>(1, 2, 3, 4));

    // Once the owner has a size the child is placed relative to it.
    owner.SetChildRelativeBounds(child, 30, 20, 60, 40);
    // The bounds (30, 20, 60, 40) were given while the owner measured 300 by 200. Doubling the
    // owner doubles each of the four values.
    owner.setSize(600, 400);
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(60, 40, 120, 80));

    // A zero scale gives no unscaled bounds: a scaled child stays too.
    OpenGLRenderContext context;
    context.SetScale(0.0f);
    SmartComponent scaledOwner("scaled");
    scaledOwner.SetRenderContext(&context);
    scaledOwner.setBounds(0, 0, 10, 10);
    auto* scaled = new SmartComponent("scaledchild");
    scaled->SetPlacementMode(SmartComponent::kScaled);
    scaled->setBounds(2, 2, 4, 4);
    scaledOwner.addAndMakeVisible(scaled);
    scaledOwner.AddOwnedChild(scaled);
    // The three calls from here are different ways to a new placement: a direct update, new
    // relative bounds and a resize. With a scale of zero none of them may move the child.
    scaledOwner.UpdateDrawablesSize();
    scaledOwner.SetChildRelativeBounds(scaled, 2, 2, 4, 4);
    scaledOwner.setSize(20, 20);
    EXPECT_EQ(scaled->getBounds(), juce::Rectangle<int>(2, 2, 4, 4));
}

TEST(SmartComponentGeometry, ResizeAndMoveReachListenersAndSizeSettersKeepThePosition)
{
    Journal journal;
    RecordingListener listener("a", journal);
    SmartComponent component("box");
    component.setBounds(3, 4, 10, 10);
    component.AddListener(&listener);
    component.SetHeight(20);
    component.SetWidth(30);
    component.SetSize(40, 50);
    component.setTopLeftPosition(7, 8);
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(7, 8, 40, 50));
    // Each size setter gives exactly one "resized" and no "moved", so the position was not touched
    // on the way. The setBounds before the listener was added leaves no entry.
    EXPECT_EQ(journal, (Journal{"a resized", "a resized", "a resized", "a moved"}));
    // The x and y printed are the arguments, not the component's position, which is (7, 8) here.
    // The parent's name and size are added only when there is a parent.
    EXPECT_EQ(component.DescribeComponent(1, 2), "Component box (x:1,y:2)(w:40,h:50)");
    SmartComponent parent("frame");
    parent.setSize(90, 80);
    parent.addChildComponent(component);
    EXPECT_EQ(component.DescribeComponent(1, 2), "Component box (x:1,y:2)(w:40,h:50) Parent frame (w:90,h:80)");
    parent.removeChildComponent(&component);
}

TEST(SmartComponentVisibility, ShowSignalsAndOwnedChildrenHearOfTheShowingState)
{
    Journal journal;
    RecordingListener listener("child", journal);
    SmartComponent panel("panel");
    auto* child = new SmartComponent("child");
    panel.addChildComponent(child);
    panel.AddOwnedChild(child);
    child->setVisible(true);
    // The listener sits on the child and not on the panel. What it hears shows that the panel
    // passes its Show on to the children it owns.
    child->AddListener(&listener);
    SignalJournal signals(journal);
    for (const char* name : {"IsVisible", "VisibilityChanged", "SwitchToVisible"})
        ASSERT_TRUE(signals.Watch(panel, name));
    panel.Show("");
    // The second Show finds the panel visible already. IsVisible and VisibilityChanged are sent
    // again, while SwitchToVisible marks a real change and stays out.
    panel.Show("");
    EXPECT_EQ(journal, (Journal{"child not showing", "IsVisible", "VisibilityChanged 1", "SwitchToVisible",
                                "child not showing", "IsVisible", "VisibilityChanged 1"}))
        << "not on a desktop: not showing; SwitchToVisible only from hidden";
    child->RemoveListener(&listener);
}

// Forwards the OpenGL notices to its JUCE children that are smart components.
class NoticedComponent : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void OpenGLContextCreated() override
    {
        ++created;
        // The base version passes the notice on to the children. Without this call the panel would
        // count the notice and the component below it would never get it.
        SmartComponent::OpenGLContextCreated();
    }
    void OpenGLContextClosing() override
    {
        ++closing;
        SmartComponent::OpenGLContextClosing();
    }
    int created = 0;
    int closing = 0;
};

TEST(SmartComponentOpenGL, NoticesReachSmartChildrenAndRenderedDescendantsAreFound)
{
    OpenGLRenderContext context;
    context.SetScale(1.5f);
    SmartComponent root("root");
    root.SetRenderContext(&context);
    root.setBounds(1, 2, 11, 21);
    // Times 1.5 the bounds are (1.5, 3, 16.5, 31.5). The position 1.5 becomes 1 while the size
    // becomes 17 by 32.
    EXPECT_EQ(root.GetScaledBounds(), juce::Rectangle<int>(1, 3, 17, 32));
    auto* panel = new NoticedComponent("panel");
    root.addAndMakeVisible(panel);
    root.AddOwnedChild(panel);
    auto* deep = new NoticedComponent("deep");
    panel->addAndMakeVisible(deep);
    panel->AddOwnedChild(deep);
    // A JUCE component that is no smart component stands among the children, so passing the
    // notices on has to step over it.
    juce::Component plain;
    root.addAndMakeVisible(plain);
    root.OpenGLContextCreated();
    root.OpenGLContextClosing();
    // The deep component is both a JUCE child and an owned child of the panel, and still gets each
    // notice exactly once.
    EXPECT_EQ(std::make_pair(deep->created, deep->closing), std::make_pair(1, 1));

    EXPECT_FALSE(root.HasOpenGLRenderedDescendant());
    deep->SetOpenGLRendered(true);
    EXPECT_TRUE(root.HasOpenGLRenderedDescendant());
    // Hiding the panel takes everything below it out of the search, although the deep component
    // itself is still visible and flagged.
    panel->setVisible(false);
    EXPECT_FALSE(root.HasOpenGLRenderedDescendant()) << "hidden children do not count";

    EXPECT_FALSE(context.NeedsOpenGL());
    panel->AttachOpenGLContext();
    deep->AttachOpenGLContext();
    // Only the root was given the context. The deep component has come to the same one through its
    // ancestors.
    EXPECT_EQ(deep->GetRenderContext(), &context);
    EXPECT_TRUE(context.NeedsOpenGL());
    root.removeChildComponent(&plain);
}

TEST(SmartComponentLog, ListenersLookupsAndMouseEventsAreLoggedOnTheirChannels)
{
    Journal journal;
    RecordingListener listener("watcher", journal);
    {
        Testing::LogCapture log("gui debug\ngui_event info\n");
        auto root = Owner("knob", {"inner"});
        root->AddListener(&listener);
        root->RemoveListener(&listener);
        // The listener has already gone, so this call must not log a second removal. The count of
        // 1 below depends on it.
        root->RemoveListener(&listener);
        EXPECT_EQ(root->GetChildByName("nothing", true), nullptr);
        root->mouseUp(MouseAt(*root, 1.0f, 2.0f));
        EXPECT_EQ(log.Matching("Add Listeners for widget knob : watcher").size(), 1u);
        EXPECT_EQ(log.Matching("Remove Listeners for widget knob : watcher").size(), 1u);
        EXPECT_EQ(log.Matching("not found for component").size(), 1u) << "only the outermost search logs";
        EXPECT_TRUE(log.Contains("Child nothing not found for component knob - recursive search : 1"));
        EXPECT_TRUE(log.Contains("Up Component knob (x:1,y:2)(w:100,h:100) on component knob"));
    }
    {
        Testing::LogCapture log("gui_event notice\n");
        SmartComponent component("pad");
        component.mouseDown(MouseAt(component, 3.0f, 4.0f));
        EXPECT_FALSE(log.Contains("Down Component pad")) << "an info line below the threshold";
        // The threshold and the event are the same as before. The debug flag alone makes the line
        // appear, and its size is 0 by 0 because the component never got bounds.
        component.SetDebugFlags(1);
        component.mouseDown(MouseAt(component, 3.0f, 4.0f));
        EXPECT_TRUE(log.Contains("Down Component pad (x:3,y:4)(w:0,h:0) on component pad"));
    }
}

TEST(BuildContext, GetSignalSourceFindsComponentsBeforeActions)
{
    XmlBuildContext context;
    SmartComponent component("shared");
    Journal journal;
    RecordingListener action("action", journal);
    // The same name is entered in both maps, so the result shows which one is asked first. The
    // objects live on the stack, and the context refers to them without owning them.
    context.mComponents["shared"] = &component;
    context.mActions["shared"] = &action;
    EXPECT_EQ(&context.GetSignalSource("shared"), static_cast<Signals*>(&component));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::DeclarativeUI
