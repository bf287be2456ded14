// Every layout, animator and panel manager built in one GUI and caught mid-animation: the editor closed
// with the components going first or the actions going first, and the GUI rebuilt, leave no timer running
// and nothing called after it went.
#include "ActionTestSupport.h"

#include "jucevelquinlib/src/actions/AnimatedLayout.h"
#include "jucevelquinlib/src/actions/MultipleStepComponentAnimator.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::AnimatedLayout;
using JuceVelquinLib::MultipleStepComponentAnimator;

// Both tests start from the same GUI, in which three animations are running, and differ in what is
// destroyed first. BuildAllMoving makes the components and actions, sets them moving and asserts
// that the timers run; without those assertions a test could pass with nothing in motion. Action
// then fetches an action by title from the current builder.
class LayoutActionsLifetimeTest : public WidgetFixture
{
public:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        TestParam& selector = AddParam(1, "S");
        // Three items match the three panels and the three envelopes that the actions below tie to
        // this parameter.
        selector.items = {"a", "b", "c"};
        AddParam(2, "E1");
        AddParam(3, "E2");
        mClock.AdvanceMs(1000);
    }
    // Every action of the family, with the animated ones moving.
    void BuildAllMoving()
    {
        // Items A<n>, B<n>, C<n> of row n, and their entries in a layout node.
        const auto row = [](const std::string& n) {
            std::string text;
            for (const char* name : {"A", "B", "C"})
                text += std::string("<smartcomponent title=\"") + name + n + "\" x=\"0\" y=\"0\" w=\"100\" h=\"50\"/>";
            return text;
        };
        // These entries carry a title alone, so each must name a component that row made with the
        // same number.
        const auto items = [](const std::string& n) {
            return "<smartcomponent title=\"A" + n + "\"/><smartcomponent title=\"B" + n + "\"/><smartcomponent title=\"C" +
                   n + "\"/>";
        };
        // Both panel managers get the same three parameters, so one parameter change reaches the
        // two of them.
        const std::string params = R"(<multiple_params param="S"/><multiple_params param="E1"/><multiple_params param="E2"/>)";
        // L1, L2 and L3 each serve one layout, while the panels in P are shared: X0 is named by
        // the multiple-step animator, both panel managers and the tabbed group. Removing it
        // therefore concerns four actions at once.
        ASSERT_TRUE(Build(R"(<smartcomponent title="L1" x="0" y="0" w="300" h="50">)" + row("1") + "</smartcomponent>" +
                              R"(<smartcomponent title="L2" x="0" y="60" w="300" h="50">)" + row("2") + "</smartcomponent>" +
                              R"(<smartcomponent title="L3" x="0" y="120" w="300" h="50">)" + row("3") + "</smartcomponent>" +
                              R"(<smartcomponent title="P" x="0" y="200" w="300" h="100">
                                   <smartcomponent title="X0" x="0" y="0" w="10" h="10"/>
                                   <smartcomponent title="X1" x="0" y="0" w="10" h="10"/>
                                   <smartcomponent title="X2" x="0" y="0" w="10" h="10"/></smartcomponent>)",
                          R"(<actions><layout title="Lay" component="L1">)" + items("1") + "</layout>" +
                              R"(<animated-layout title="Anim" component="L2" horizontal="1">)" + items("2") +
                              "</animated-layout>" +
                              R"(<component-animator title="Comp" component="L3" horizontal="1" fixed-width="1">
                                   <smartcomponent title="A3"/><smartcomponent title="B3"/>
                                   <smartcomponent title="C3" time-ms="100" nb-step="4" initial-pos-x="0.5"
                                                   final-pos-x="0"/></component-animator>
                                 <ms-component-animator title="Ms" component="P" param="E1">
                                   <smartcomponent title="X0"><step time-ms="200" final-pos-x="0.5" final-width="0.1"
                                   final-height="0.1"/></smartcomponent></ms-component-animator>
                                 <envelopepanelmanager title="Env" nb-env="2">)" +
                              params + R"(<panel name="X0"/><panel name="X1"/><panel name="X2"/></envelopepanelmanager>
                                 <msegpanelmanager title="Mseg" nb-envs="2">)" +
                              params + R"(<panel name="X0"/><panel name="X1"/></msegpanelmanager>
                                 <env_tabbed_group title="Tabs" synced-param="0" param="S">
                                   <envelope component="X0"/><envelope component="X1"/><envelope component="X2"/>
                                 </env_tabbed_group></actions>)"))
            << Error();
        Find<UI::SmartComponent>("B1")->setVisible(false);
        // Hiding an item is what sets the animated layout moving; the two animators need an
        // explicit call, made below.
        Find<UI::SmartComponent>("B2")->setVisible(false);
        // Called through its slot, the way a signal would reach it, so the cast here is to the
        // slots interface and not to the layout type.
        CallSlot<void()>(Action<UI::Slots>("Comp"), "animate");
        Action<MultipleStepComponentAnimator>("Ms").Animate(1);
        // These checks make sure that the tests really begin in mid-animation.
        ASSERT_TRUE(Action<AnimatedLayout>("Anim").isTimerRunning());
        ASSERT_TRUE(Action<AnimatedLayout>("Comp").isTimerRunning());
        ASSERT_TRUE(Action<MultipleStepComponentAnimator>("Ms").isTimerRunning());
    }
    template <typename T>
    T& Action(const std::string& name) const
    {
        // The title must exist and its action must be a T, since the cast's result is dereferenced
        // directly. The component animator is fetched as an AnimatedLayout, which this cast
        // accepts.
        return *dynamic_cast<T*>(mBuilder->GetContext().FindAction(name));
    }

    SteppedClock mClock;
};

TEST_F(LayoutActionsLifetimeTest, ComponentsGoingFirstStopEveryTimer)
{
    // A failed assertion inside the helper only returns from the helper; this wrapper makes it end
    // the test too, before the actions are looked up.
    ASSERT_NO_FATAL_FAILURE(BuildAllMoving());
    // The references are taken while everything exists and stay valid after the components go,
    // because the builder owns the actions and is left alone in this test.
    AnimatedLayout& anim = Action<AnimatedLayout>("Anim");
    AnimatedLayout& comp = Action<AnimatedLayout>("Comp");
    MultipleStepComponentAnimator& ms = Action<MultipleStepComponentAnimator>("Ms");
    mRoot->DeleteOwnedChildren();
    EXPECT_FALSE(anim.isTimerRunning());
    EXPECT_FALSE(comp.isTimerRunning());
    EXPECT_FALSE(ms.isTimerRunning());
    // Late ticks, slots and parameter changes find nothing to touch.
    anim.timerCallback();
    // The timers have stopped, so the ticks are made by hand to stand for one that was already on
    // its way.
    comp.timerCallback();
    ms.timerCallback();
    CallSlot<void()>(comp, "animate");
    CallSlot<void(int)>(ms, "animate", 0);
    // Parameter 1 is the selector, where 0.5 is the middle of its three items, and parameter 2 is
    // E1, which also drives the multiple-step animator.
    mTable.SetValue(0, 1, 0.5f);
    mTable.SetValue(0, 2, 0.5f);
}

// There is nothing left to query once the actions are gone, so the test passes by running to its
// end and by the checks inside each build.
TEST_F(LayoutActionsLifetimeTest, ActionsGoingFirstLeaveTheComponents)
{
    ASSERT_NO_FATAL_FAILURE(BuildAllMoving());
    // The editor's actions go, then its components; then a GUI rebuilt mid-animation.
    mBuilder.reset();
    // With the actions already destroyed, the components must go without calling back into them.
    mRoot.reset();
    // The first of these builds starts with neither builder nor root; the second replaces a GUI
    // whose three timers are running.
    ASSERT_NO_FATAL_FAILURE(BuildAllMoving());
    ASSERT_NO_FATAL_FAILURE(BuildAllMoving());
}

} // namespace
} // namespace Velquin::Testing
