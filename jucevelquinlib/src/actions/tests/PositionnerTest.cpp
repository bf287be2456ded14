// The positioners: layouts by a parameter's value following their parent's size (a parent of zero size
// keeps pixels), the relative rules with their conditions, offsets and adapted size and visibility, a rule
// without a reference, stopping after a destruction, and the creation errors.
#include "RoutingTestSupport.h"

#include "jucevelquinlib/src/actions/Positionner.h"
#include "jucevelquinlib/src/actions/RelativePositionner.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Positionner;
using JuceVelquinLib::RelativePositionner;

// Gives the tests two discrete parameters to drive layouts, Layout with three items and Two with
// two. The number of items matters because a positionner needs one layouts entry per value of its
// parameter.
class PositionnerTest : public RoutingFixture
{
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        AddParam(1, "Layout", 0.0f).items = {"a", "b", "c"};
        AddParam(2, "Two").items = {"a", "b"};
    }
    UI::SmartComponent* C(const std::string& name) const { return Find<UI::SmartComponent>(name); }
};

// Three items spread over 0 to 1, so the values 0, 0.5 and 1 select the first, second and third
// layouts entry. The test starts at 0, then steps through the other two.
TEST_F(PositionnerTest, ALayoutFollowsItsParametersValueAndItsParentsSize)
{
    ASSERT_TRUE(BuildFixture("positionners.xml")) << Error();
    // Applied once the GUI was built.
    EXPECT_EQ(C("Item")->getPosition(), juce::Point<int>(100, 50));
    // A layout can hide a component as well as place others: Other ends up invisible and still at
    // the origin.
    EXPECT_FALSE(C("Other")->isVisible());
    EXPECT_EQ(C("Other")->getPosition(), juce::Point<int>(0, 0));
    // Only a resize of the parent happens here, with no change of parameter. Item's x goes from
    // 100 to 150 with the new width, while its y stays at 50.
    C("Panel")->setSize(600, 200);
    EXPECT_EQ(C("Item")->getPosition(), juce::Point<int>(150, 50));
    // The empty layout changes nothing; value 2 names "wide" again.
    C("Item")->setTopLeftPosition(5, 5);
    // Item was put at (5, 5) by hand just before, a place no layout gives it, so any placing by
    // this value would show.
    mTable.SetValue(0, 1, 0.5f);
    EXPECT_EQ(C("Item")->getPosition(), juce::Point<int>(5, 5));
    // The layout is applied against the panel's present width of 600, hence x 150 and not the 100
    // seen after the build.
    mTable.SetValue(0, 1, 1.0f);
    EXPECT_EQ(C("Item")->getPosition(), juce::Point<int>(150, 50));
}

TEST_F(PositionnerTest, AParentWithoutSizeKeepsThePixelPosition)
{
    // The builder refuses a zero size: the parent shrinks to nothing before the positioner is made.
    ASSERT_TRUE(Build(R"(<smartcomponent title="Panel" x="0" y="0" w="100" h="100">
                           <smartcomponent title="Item" x="0" y="0" w="10" h="10"/></smartcomponent>)"))
        << Error();
    C("Panel")->setSize(0, 0);
    // Two has two values, so layouts lists two entries. Both name the same layout, which makes the
    // result independent of the parameter's value.
    const Xml xml(R"(<positionner title="P" parent="Panel" param="Two">
                       <layout name="l"><component name="Item" x="100" y="30"/></layout>
                       <layouts><item name="l"/><item name="l"/></layouts></positionner>)");
    auto positionner = Positionner::Create(xml.Root(), "P", mBuilder->GetContext());
    // This positionner is made by hand after the build has ended, so the call that follows the
    // loading of the GUI, which first applies the layout, must be made by hand too.
    positionner->InitAfterAllGUILoaded();
    EXPECT_EQ(C("Item")->getPosition(), juce::Point<int>(100, 30));
    // The pixels stay fixed even once the parent gains a size: at 300 x 100 Item is still at (100,
    // 30).
    C("Panel")->setSize(300, 100);
    EXPECT_EQ(C("Item")->getPosition(), juce::Point<int>(100, 30));
}

// The steps build on each other: the condition is visible, then hidden, then the reference is
// hidden, and at last the condition component is removed while the reference is still hidden.
TEST_F(PositionnerTest, TheFirstRuleWhoseConditionIsVisiblePlacesTheTarget)
{
    ASSERT_TRUE(BuildFixture("positionners.xml")) << Error();
    UI::SmartComponent& follower = *C("Follower");
    // Below Ref with its x and width.
    EXPECT_EQ(follower.getBounds(), juce::Rectangle<int>(100, 250, 80, 21));
    // The condition hidden: above Ref, half its own height down (floor(10.5 + 0.5) = 11).
    C("Cond")->setVisible(false);
    // 220 is Ref's top and 21 the follower's height, so y is 220 - 21 + 11 = 210.
    EXPECT_EQ(follower.getBounds(), juce::Rectangle<int>(100, 220 - 21 + 11, 80, 21));
    // A hidden reference hides the target and moves nothing.
    follower.setTopLeftPosition(0, 0);
    // The follower was moved to the origin first, so that a placing done along with the hiding
    // would be noticed.
    C("Ref")->setVisible(false);
    EXPECT_FALSE(follower.isVisible());
    EXPECT_EQ(follower.getPosition(), juce::Point<int>(0, 0));
    // A listened component going stops it for good, and it leaves the others.
    auto* below = Action<RelativePositionner>("Below");
    // The pointer is fetched while the name is still registered, since RemoveOwnedChild takes the
    // component itself.
    UI::SmartComponent* cond = C("Cond");
    // The name goes before the component does, so the context's map never holds a pointer to a
    // component that is gone.
    mBuilder->GetContext().mComponents.erase("Cond");
    mRoot->RemoveOwnedChild(cond);
    EXPECT_TRUE(below->IsStopped());
    EXPECT_EQ(C("Ref")->GetListeners().count(below), 0u);
    // Showing Ref again and calling the slot would both bring the follower back if the positioner
    // still worked. It stays hidden, so the stop cannot be undone.
    C("Ref")->setVisible(true);
    CallSlot<void()>(*below, "reposition");
    EXPECT_FALSE(follower.isVisible());
}

// Such a rule still builds: a condition alone is accepted, while an offset without reference_comp
// is a creation error, as the last row of the error table shows.
TEST_F(PositionnerTest, ARuleWithoutReferenceNeverApplies)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="Follower" x="7" y="8" w="10" h="10"/>
                         <smartcomponent title="Cond" x="0" y="0" w="10" h="10"/>)",
                      R"(<actions><relative-positionner title="R" comp="Follower" if_comp="Cond"/></actions>)"))
        << Error();
    // The slot is called directly so that the rule is evaluated at least once with its condition
    // visible, whatever ran during the build.
    CallSlot<void()>(*Action<RelativePositionner>("R"), "reposition");
    EXPECT_EQ(C("Follower")->getBounds(), juce::Rectangle<int>(7, 8, 10, 10));
    EXPECT_TRUE(C("Follower")->isVisible());
}

TEST_F(PositionnerTest, EveryCreationErrorHasItsText)
{
    const std::string layouts = R"(<layouts><item name="l"/><item name="l"/><item name="l"/></layouts>)";
    // Texts are compared whole, trailing spaces included. Some rows also fix the order of the
    // checks: a second entry for B without x or y reports the duplicate, and an unknown Z without
    // x reports the missing component, so both checks come before the coordinates are read.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(<positionner title="P"/>)", "Attribute (parent) required not defined"},
        {R"(<positionner title="P" parent="Z" param="Layout"/>)", "P: Component Z not found."},
        {R"(<positionner title="P" parent="A" param="Layout"><layout/></positionner>)", "Attribute (name) required not defined"},
        {R"(<positionner title="P" parent="A" param="Layout"><layout name="l"/><layout name="l"/></positionner>)",
         "[Positionner] P - layout l already found"},
        {R"(<positionner title="P" parent="A" param="Layout"><layout name="l"><component/></layout></positionner>)",
         "Attribute (name) required not defined"},
        {R"(<positionner title="P" parent="A" param="Layout"><layout name="l"><component name="B" x="0" y="0"/><component name="B"/></layout></positionner>)",
         "[Positionner] P - layout l - component B already found"},
        {R"(<positionner title="P" parent="A" param="Layout"><layout name="l"><component name="Z"/></layout></positionner>)",
         "Component Z not found for Positionner P"},
        {R"(<positionner title="P" parent="A" param="Layout"><layout name="l"><component name="B" y="0"/></layout></positionner>)",
         "Attribute (x) required not defined"},
        {R"(<positionner title="P" parent="A" param="Layout"><layout name="l"><component name="B" x="1" y="2 x"/></layout></positionner>)",
         "Unknown character in expression 2 x"},
        {R"(<positionner title="P" parent="A" param="Layout"><layout name="l"><component name="B" x="1" y="2" hide="true"/></layout></positionner>)",
         "Invalid argument for attribute hide in node component: required 0 or 1 instead of : true"},
        {R"(<positionner title="P" parent="A" param="Layout"><layout name="l"/></positionner>)",
         "Node (layouts) required not defined "},
        {R"(<positionner title="P" parent="A" param="Two"><layout name="l"/>)" + layouts + "</positionner>",
         "[Positionner] P : expected 2 layouts children"},
        {R"(<positionner title="P" parent="A" param="Layout"><layout name="l"/><layouts><item name="l"/><item name="m"/><item name="l"/></layouts></positionner>)",
         "[Positionner] P - layout m not found"},
        {R"(<relative-positionner title="R"/>)", "Attribute (comp) required not defined"},
        {R"(<relative-positionner title="R" comp="Z"/>)", "Component Z not found for Positionner R"},
        {R"(<relative-positionner title="R" comp="A" reference_comp="Z"/>)", "Component Z not found for Positionner R"},
        {R"(<relative-positionner title="R" comp="A" reference_comp="B" direction="up"/>)",
         "Direction up unknown for Positionner R"},
        {R"(<relative-positionner title="R" comp="A"><condition reference_comp="B" adapt_size="yes"/></relative-positionner>)",
         "Invalid argument for attribute adapt_size in node condition: required 0 or 1 instead of : yes"},
        {R"(<relative-positionner title="R" comp="A" offset="1"/>)", "reference_comp is mandatory for repositionner R"},
    };
    // ErrorOf returns the text <built> when the GUI builds, so a row that stops failing shows up
    // as a plain mismatch, and the rows after it still run.
    for (const auto& [actions, error] : cases)
        EXPECT_EQ(ErrorOf(actions), error) << actions;
}

} // namespace
} // namespace Velquin::Testing
