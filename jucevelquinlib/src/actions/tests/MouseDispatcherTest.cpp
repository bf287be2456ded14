// The mouse dispatcher (relay by button, the mask back in front after a drag, a target or the mask going)
// and the multi-component listener (first visible, silence after a component went, leaving the others).
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/MouseDispatcher.h"
#include "jucevelquinlib/src/actions/MultiComponentListener.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::MouseDispatcher;
using JuceVelquinLib::MultiComponentListener;
using Lines = std::vector<std::string>;

// What the targets hear, as "name event".
class EventRecorder : public UI::ISmartComponentListener
{
public:
    void onSmartComponentClicked(UI::SmartComponent* c, const juce::MouseEvent&) override { Add(c, "click"); }
    void onSmartComponentMouseUp(UI::SmartComponent* c, const juce::MouseEvent&) override { Add(c, "up"); }
    void onSmartComponentMouseDrag(UI::SmartComponent* c, const juce::MouseEvent&) override { Add(c, "drag"); }
    Lines Take()
    {
        Lines taken;
        taken.swap(lines);
        return taken;
    }
    Lines lines;

private:
    void Add(UI::SmartComponent* c, const char* what) { lines.push_back(c->getName().toStdString() + " " + what); }
};

class MouseDispatcherTest : public RoutingFixture
{
protected:
    UI::SmartComponent* C(const std::string& name) const { return Find<UI::SmartComponent>(name); }
    void Drop(const std::string& name)
    {
        UI::SmartComponent* component = C(name);
        mBuilder->GetContext().mComponents.erase(name);
        mRoot->RemoveOwnedChild(component);
    }
    int ZOrder(const std::string& name) const { return C(name)->getParentComponent()->getIndexOfChildComponent(C(name)); }
};

TEST_F(MouseDispatcherTest, TheMaskRelaysEachButtonToItsTargets)
{
    ASSERT_TRUE(BuildFixture("mouse_dispatcher.xml")) << Error();
    EventRecorder heard;
    C("Left")->AddListener(&heard);
    C("Right")->AddListener(&heard);
    UI::SmartComponent& mask = *C("Mask");
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    mask.mouseDown(MouseEventAt(mask, 5, 5, right));
    mask.mouseUp(MouseEventAt(mask, 5, 5, right));
    const Lines rightOnly = heard.Take();
    ASSERT_FALSE(rightOnly.empty());
    for (const std::string& line : rightOnly)
        EXPECT_EQ(line.rfind("Right ", 0), 0u) << line;
    mask.mouseDown(MouseEventAt(mask, 5, 5, left));
    for (const std::string& line : heard.Take())
        EXPECT_EQ(line.rfind("Left ", 0), 0u) << line;
    // No button: nobody.
    mask.mouseUp(MouseEventAt(mask, 5, 5, juce::ModifierKeys()));
    EXPECT_EQ(heard.Take(), Lines{});
    // A drag brings the target up for its drag, then the mask back on top.
    mask.mouseDrag(MouseEventAt(mask, 6, 6, right));
    EXPECT_EQ(heard.Take(), Lines{"Right drag"});
    EXPECT_GT(ZOrder("Mask"), ZOrder("Right"));
    C("Left")->RemoveListener(&heard);
    C("Right")->RemoveListener(&heard);
}

TEST_F(MouseDispatcherTest, ATargetOrTheMaskGoingIsForgottenAndTheRelayLeavesWhatIsLeft)
{
    ASSERT_TRUE(BuildFixture("mouse_dispatcher.xml")) << Error();
    auto* relay = Action<MouseDispatcher>("Relay");
    Drop("Right");
    ASSERT_EQ(relay->GetTargets().size(), 1u);
    UI::SmartComponent& mask = *C("Mask");
    mask.mouseDown(MouseEventAt(mask, 5, 5, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    Drop("Mask");
    EXPECT_EQ(relay->GetMask(), nullptr);
    EXPECT_TRUE(relay->GetTargets().empty());
    EXPECT_EQ(C("Left")->GetListeners().count(relay), 0u);
    // The relay goes first: Left and the listened components no longer know any action.
    ASSERT_TRUE(BuildFixture("mouse_dispatcher.xml")) << Error();
    UI::SmartComponent* left = C("Left");
    UI::SmartComponent* a = C("A");
    mBuilder.reset();
    EXPECT_TRUE(left->GetListeners().empty());
    EXPECT_TRUE(a->GetListeners().empty());
}

TEST_F(MouseDispatcherTest, TheListenerSendsTheFirstVisibleUntilAComponentGoes)
{
    ASSERT_TRUE(BuildFixture("mouse_dispatcher.xml")) << Error();
    auto* listener = Action<MultiComponentListener>("Visible");
    SignalJournal journal;
    journal.Watch(*listener, "sendfirstvisible");
    C("A")->setVisible(false);
    EXPECT_EQ(journal.Take(), Lines{"sendfirstvisible(1)"});
    C("C")->setVisible(false);
    EXPECT_EQ(journal.Take(), Lines{"sendfirstvisible(1)"});
    C("B")->setVisible(false);
    EXPECT_EQ(journal.Take(), Lines{});
    C("A")->setVisible(true);
    EXPECT_EQ(journal.Take(), Lines{"sendfirstvisible(0)"});
    Drop("B");
    EXPECT_TRUE(listener->GetComponents().empty());
    EXPECT_EQ(C("A")->GetListeners().count(listener), 0u);
    C("A")->setVisible(false);
    C("A")->setVisible(true);
    EXPECT_EQ(journal.Take(), Lines{});
}

TEST_F(MouseDispatcherTest, EveryCreationErrorHasItsText)
{
    const std::vector<BrokenGui> cases = {
        {"no mask", R"(<mouse_dispatcher title="D"/>)", "Attribute (mask-name) required not defined"},
        {"unknown mask", R"(<mouse_dispatcher title="D" mask-name="Z"/>)", "Maskcomponent Z not found for MouseDispatcher D"},
        {"unknown child", R"(<mouse_dispatcher title="D" mask-name="A"><target/></mouse_dispatcher>)",
         "[MOUSE DISPATCHER] Unknown node target"},
        {"untitled", R"(<mouse_dispatcher title="D" mask-name="A"><smartcomponent/></mouse_dispatcher>)",
         "Attribute (title) required not defined"},
        {"unknown target", R"(<mouse_dispatcher title="D" mask-name="A"><smartcomponent title="Z"/></mouse_dispatcher>)",
         "The MouseDispatcher target component Z has not been found."},
        {"no event type", R"(<mouse_dispatcher title="D" mask-name="A"><smartcomponent title="B"/></mouse_dispatcher>)",
         "Attribute (event_type) required not defined"},
        {"listener child", R"(<multicomponentlistener title="L"><component title="A"/></multicomponentlistener>)",
         "[MultiComponentListener] Unknown node component"},
        {"listener untitled", R"(<multicomponentlistener title="L"><smartcomponent/></multicomponentlistener>)",
         "Attribute (title) required not defined"},
        {"listener names an action",
         R"(<multicomponentlistener title="M"/><multicomponentlistener title="L"><smartcomponent title="M"/></multicomponentlistener>)",
         "The component M has not been found."},
    };
    for (const BrokenGui& c : cases)
        EXPECT_EQ(ErrorOf(c.actions), c.error) << c.label;
}

} // namespace
} // namespace Velquin::Testing
