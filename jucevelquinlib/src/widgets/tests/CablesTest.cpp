// The patch bay: the rope (sag, fade, shading, strokes), the endpoints' attributes and rings, and the cable
// manager built from GUI XML: cables after the parameters, drags as held gestures inside one undo step,
// drags cut short, the menus through the async layer, hidden endpoints and every build error.
#include "UndoWidgetTestSupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/GUI/tests/MenuTestSupport.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/CableEndpoints.h"
#include "jucevelquinlib/src/widgets/CableManager.h"
#include "jucevelquinlib/src/widgets/CableStyle.h"

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Cable;
using JuceVelquinLib::CableInput;
using JuceVelquinLib::CableManager;
using JuceVelquinLib::CableOutput;
using JuceVelquinLib::CablePhysicsAttributes;
using JuceVelquinLib::CableStyle;
using JuceVelquinLib::StackableCableInput;
using JuceVelquinLib::StackableCableOutput;
using JuceVelquinLib::Testing::MenuCatcher;
using JuceVelquinLib::Testing::Outline;

// ---- The rope ----

TEST(CableRope, StrokesOfEachThickness)
{
    // One row of the table: a thickness and the strokes expected for it, in the order they come,
    // each as its gradient entry and its width.
    struct Case
    {
        int thickness;
        // In the rows below the first width is two thirds of the thickness and each further stroke
        // is 1 narrower, so 5 gives 3.33, 2.33 and 1.33. Thickness 0 gives an empty list.
        std::vector<std::pair<std::size_t, float>> strokes;
    };
    // Thickness 2 and less: one stroke of entry 0, never a division by zero or less.
    for (const Case& c : std::vector<Case>{{5, {{0, 3.3333335f}, {170, 2.3333335f}, {255, 1.3333335f}}},
                                           {2, {{0, 1.3333334f}}},
                                           {1, {{0, 0.6666667f}}},
                                           {0, {}},
                                           {8, {{0, 5.3333335f}, {85, 4.3333335f}, {170, 3.3333335f}, {255, 2.3333335f}}}})
    {
        const auto strokes = CableStyle::StrokesFor(c.thickness);
        // This has to be an ASSERT: the loop below indexes both lists with one counter, and a
        // shorter list would be read past its end.
        ASSERT_EQ(strokes.size(), c.strokes.size()) << c.thickness;
        for (std::size_t i = 0; i < strokes.size(); ++i)
        {
            EXPECT_EQ(strokes[i].entry, c.strokes[i].first) << c.thickness << " stroke " << i;
            // The widths are floats that come from thirds, so they are compared with a tolerance,
            // while the entries are whole numbers and must match exactly.
            EXPECT_NEAR(strokes[i].width, c.strokes[i].second, 1e-5f) << c.thickness << " stroke " << i;
        }
    }
}

// Steps a level rope and a rope of no length by hand, with times in milliseconds, and compares
// node 20, the middle, with the pinned ends. No timer or component is needed for this.
TEST(CableRope, SagsBetweenPinnedEndsAndCoincidentEndsStillFall)
{
    const CablePhysicsAttributes physics;
    Cable level("level", 0.0, 100.0, 390.0, 100.0, physics);
    level.Step(0); // the first step runs the most sub-steps
    // Together with the step above, half a second passes in steps of 25 ms, enough for the middle
    // to drop more than 10 px below the ends at y 100.
    for (int t = 25; t <= 500; t += 25)
        level.Step(t);
    const auto& nodes = level.GetNodes();
    // The ends are compared as exact doubles because they are pinned: gravity and the pull of the
    // neighbours must not shift them at all, however often the rope is stepped.
    EXPECT_DOUBLE_EQ(nodes.front().x, 0.0);
    EXPECT_DOUBLE_EQ(nodes.front().y, 100.0);
    EXPECT_DOUBLE_EQ(nodes.back().x, 390.0);
    EXPECT_DOUBLE_EQ(nodes.back().y, 100.0);
    EXPECT_GT(nodes[20].y, 110.0); // the middle hangs lowest
    EXPECT_GT(nodes[20].y, nodes[5].y);

    // With both ends on one point the rope has no length and no direction to pull along. Node 20
    // must still fall, and straight down, so x stays exactly 50. A NaN from dividing by the zero
    // length would fail both checks, since it compares false with everything.
    Cable point("point", 50.0, 50.0, 50.0, 50.0, physics);
    point.Step(100);
    EXPECT_GT(point.GetNodes()[20].y, 50.0);
    EXPECT_DOUBLE_EQ(point.GetNodes()[20].x, 50.0);

    // A mass too small to invert never moves.
    CablePhysicsAttributes weightless;
    weightless.mass = 1e-26;
    Cable still("still", 0.0, 0.0, 100.0, 0.0, weightless);
    // A full second gives gravity ample time, so a node still at exactly 0 shows that no force
    // reached it.
    still.Step(1000);
    EXPECT_DOUBLE_EQ(still.GetNodes()[20].y, 0.0);
}

// Compares two ropes of the same shape: one makes a single short step from time 0, the other is
// stepped, reset and then given an earlier time. If the backward step ran any other number of
// sub-steps, the middle nodes would differ.
TEST(CableRope, TimeThatStandsStillOrGoesBackGivesOneSubStep)
{
    const CablePhysicsAttributes physics;
    Cable once("once", 0.0, 0.0, 100.0, 0.0, physics);
    Cable back("back", 0.0, 0.0, 100.0, 0.0, physics);
    once.Step(5); // elapsed 5 ms: one sub-step
    // Moves this cable's clock on to 1000, so that the 400 given below lies in its past.
    back.Step(1000);
    // Reset puts the rope back straight but leaves the clock alone. It must also drop the movement
    // gathered so far, or the next sub-step would start with speed and the equality below would
    // not hold.
    back.Reset(0.0, 0.0, 100.0, 0.0);
    back.Step(400); // backwards: one sub-step
    EXPECT_DOUBLE_EQ(back.GetNodes()[20].y, once.GetNodes()[20].y);
    // Rules out the trivial match in which neither rope moved at all.
    EXPECT_GT(once.GetNodes()[20].y, 0.0);
}

// The opacity of a cable that is not pushed: 0.8 with the pointer away, falling to 0.2 while the
// pointer rests over the body, and rising again once it leaves. The state is carried from one Step
// to the next, so the order of the times matters.
TEST(CableRope, FadesUnderThePointerWithoutThePush)
{
    CablePhysicsAttributes physics;
    physics.fingerActive = false;
    Cable cable("fade", 0.0, 0.0, 200.0, 0.0, physics);
    // Changed after the cable was made and still seen by it: the cable reads this same physics
    // object on each step, so the object must outlive the cable.
    physics.fingerX = 500.0; // away
    physics.fingerY = 500.0;
    cable.Step(1000);
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.8f, 0.005f);
    cable.Reset(0.0, 0.0, 200.0, 0.0);
    physics.fingerX = 100.0; // over the body
    physics.fingerY = 0.0;
    std::vector<float> alphas;
    // Fourteen steps of 100 ms. The pointer is near from 1100 on, so alphas[0] to alphas[2] (1100
    // to 1300) stay at 0.8, alphas[3] (1400, 300 ms later) is 0.7, and 0.2 is reached at 1900 and
    // held up to 2400.
    for (int t = 1100; t <= 2400; t += 100)
    {
        // Straightens the rope before each step, since a sagging one would drop away from the
        // pointer at y 0. The time spent near the pointer survives the reset, otherwise the 300 ms
        // would never add up.
        cable.Reset(0.0, 0.0, 200.0, 0.0);
        cable.Step(t);
        alphas.push_back(cable.GetStyle().getAlpha());
    }
    // Near for 300 ms before it fades, then 0.1 a step down to 0.2.
    EXPECT_NEAR(alphas[0], 0.8f, 0.005f);
    EXPECT_NEAR(alphas[2], 0.8f, 0.005f);
    // JUCE keeps alpha in 8 bits, in units of 1/255 or about 0.004. 0.7 would be 178.5 of them and
    // cannot be stored exactly, hence the tolerance of 0.005.
    EXPECT_NEAR(alphas[3], 0.7f, 0.005f);
    EXPECT_NEAR(alphas.back(), 0.2f, 0.005f);
    physics.fingerX = 10.0; // within 20 px of an end: not over the body, comes back
    cable.Reset(0.0, 0.0, 200.0, 0.0);
    cable.Step(2500);
    // One step up from the floor: 0.2 plus 0.1. The way back has no 300 ms wait, unlike the way
    // down.
    EXPECT_NEAR(cable.GetStyle().getAlpha(), 0.3f, 0.005f);

    // With the push on, the opacity stays.
    CablePhysicsAttributes pushing;
    Cable pushed("pushed", 0.0, 0.0, 200.0, 0.0, pushing);
    pushing.fingerX = 100.0;
    pushing.fingerY = 5.0;
    pushed.Step(100);
    // 1.0 and not 0.8: a cable with the push on does not even take the resting opacity that the
    // first cable had after one step.
    EXPECT_FLOAT_EQ(pushed.GetStyle().getAlpha(), 1.0f);
    EXPECT_LT(pushed.GetNodes()[20].y, 5.0 + 40.0); // pushed, not through the finger
}

// The gradient is a table of 256 entries, 0 the darkest and 255 the lightest, derived from one
// colour. The cables take their stroke colours from it by entry.
TEST(CableRope, ShadingRunsFromDarkToLightAndKeepsTheAlpha)
{
    CableStyle style("s");
    style.SetColour(juce::Colour(0xFF804020u));
    const juce::Colour dark = style.GetGradient(0);
    const juce::Colour light = style.GetGradient(255);
    EXPECT_LT(dark.getBrightness(), light.getBrightness());
    // JUCE's brightness is the largest channel: 0x80 of 255 is about 0.50, so the dark end has to
    // come out near 0.25.
    EXPECT_NEAR(dark.getBrightness(), juce::Colour(0xFF804020u).getBrightness() / 2.0f, 0.01f);
    EXPECT_EQ(style.GetGradient(128).getAlpha(), 255);
    style.SetColour(juce::Colour(0x00000000u));
    // Shading must not make a transparent colour opaque, so both ends of the table and a middle
    // entry are checked for alpha 0.
    for (std::size_t i : {0u, 100u, 255u})
        EXPECT_EQ(style.GetGradient(i).getAlpha(), 0) << i;
}

// ---- The patch bay built from GUI XML ----

class CableManagerTest : public UndoWidgetFixture
{
protected:
    // The ids 20, 21 and 22 belong to Conn1, Conn2 and Conn3. They are the numbers in the journal
    // lines, such as "begin 20".
    static constexpr std::int32_t kConn = 20;

    void SetUp() override
    {
        UndoWidgetFixture::SetUp();
        // Four items spread over 0 to 1, so item i has the value i / 3: Dry 0, Send A 0.333, Send
        // B 0.667, Send C 1. The tests below write and expect these values.
        for (int i = 0; i < 3; ++i)
            AddParam(kConn + i, "Conn" + std::to_string(i + 1), 0.0f).items = {"Dry", "Send A", "Send B", "Send C"};
    }

    // "Patch": three inputs on the left (In 1 at y 20, 2 at 120, 3 at 220), four outputs on the right (Out 1..3
    // for the sends, Out 4 for "Dry"), each 20 x 20.
    static std::string Gui(const std::string& managerAttributes = "", const std::string& extraChildren = "",
                           const std::string& input1 = "<cableinput title=\"Patch In 1\" x=\"20\" y=\"20\" w=\"20\" "
                                                       "h=\"20\" param=\"Conn1\" none-index=\"0\" bypass-index=\"2\"/>")
    {
        // The first input is a parameter of its own so that a test can drop or change its
        // attributes. In 2 and In 3 have a none-index but no bypass-index.
        std::string children = input1;
        for (int i = 2; i <= 3; ++i)
            children += "<cableinput title=\"Patch In " + std::to_string(i) + "\" x=\"20\" y=\"" +
                        std::to_string(20 + 100 * (i - 1)) + "\" w=\"20\" h=\"20\" param=\"Conn" + std::to_string(i) +
                        "\" none-index=\"0\"/>";
        // The outputs are not in item order: Out 1 to Out 3 stand for items 1 to 3 and Out 4 for
        // item 0. An output is therefore matched by its out-target and not by its number.
        const char* targets[] = {"Send A", "Send B", "Send C", "Dry"};
        const char* colours[] = {"FFE04030", "FF30A0E0", "FF40C060", "FF808080"};
        // The tops lie at y 20, 90, 160 and 230, which puts the centres at (350, 30), (350, 100),
        // (350, 170) and (350, 240). The expected cable ends and release points below are worked
        // out from these.
        for (int j = 1; j <= 4; ++j)
            children += "<cableoutput title=\"Patch Out " + std::to_string(j) + "\" x=\"340\" y=\"" +
                        std::to_string(20 + 70 * (j - 1)) + "\" w=\"20\" h=\"20\" out-target=\"" + targets[j - 1] +
                        "\" cable-color=\"" + colours[j - 1] + "\"/>";
        // The exact spelling matters, spaces included, because other tests edit this text with
        // regular expressions. With empty managerAttributes the tag ends in none-index="0"
        // followed by a space and ">", which tells the manager's none-index from those of the
        // inputs.
        return "<cablemanager title=\"Patch\" x=\"0\" y=\"0\" w=\"400\" h=\"300\" nb-inputs=\"3\" nb-outputs=\"4\" "
               "none-index=\"0\" " +
               managerAttributes + "><multiple_params param=\"Conn1\"/><multiple_params param=\"Conn2\"/>"
                                   "<multiple_params param=\"Conn3\"/>" +
               extraChildren + children + "</cablemanager>";
    }

    CableManager* Make(const std::string& gui = Gui())
    {
        // A failed build returns null instead of asserting, so a caller can print Error() or, as
        // BuildErrors does, expect the failure.
        if (!BuildWithHistory(gui))
            return nullptr;
        // Drops whatever the build put in the journal, so that Writes() shows just what the test
        // itself sets off. A journal line from before Make is lost too.
        mTable.journal.clear();
        return Find<CableManager>("Patch");
    }

    CableInput* In(int i) { return Find<CableInput>("Patch In " + std::to_string(i)); }
    CableOutput* Out(int j) { return Find<CableOutput>("Patch Out " + std::to_string(j)); }

    // A drag from `from` to the centre of `to` and the release there, as JUCE sends them to `from`.
    static void Drag(CableManager& manager, UI::SmartComponent& from, UI::SmartComponent& to, bool release = true)
    {
        // The target in the coordinates of `from`, since JUCE reports mouse positions relative to
        // the component that took the press. In 1 at (20, 20) to Out 3 at (340, 160) gives (320,
        // 140) + (10, 10) = (330, 150). Both endpoints must have the same parent for this to hold.
        const juce::Point<int> target = to.getPosition() - from.getPosition() + juce::Point<int>(10, 10);
        // Three positions stand for the movement: still inside the 20 x 20 endpoint, half way, and
        // on the target.
        manager.onSmartComponentMouseDrag(&from, MouseEventAt(from, 12.0f, 12.0f));
        manager.onSmartComponentMouseDrag(&from, MouseEventAt(from, static_cast<float>(target.x) / 2.0f,
                                                              static_cast<float>(target.y) / 2.0f));
        manager.onSmartComponentMouseDrag(&from, MouseEventAt(from, static_cast<float>(target.x),
                                                              static_cast<float>(target.y)));
        // With `release` false the drag is left in flight, so a test can look at the state in
        // between and then send the mouse-up itself, to the target or elsewhere.
        if (release)
            manager.onSmartComponentMouseUp(&from, MouseEventAt(from, static_cast<float>(target.x),
                                                                static_cast<float>(target.y)));
    }

    static void RightClick(CableManager& manager, UI::SmartComponent& endpoint)
    {
        manager.onSmartComponentClicked(
            &endpoint, MouseEventAt(endpoint, 5.0f, 5.0f, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    }

    std::vector<std::string> Writes() const
    {
        std::vector<std::string> lines;
        // rfind with position 0 can match only at the start of the line, so it serves as a prefix
        // test. Other journal lines are skipped and the order is kept, which lets the tests check
        // how gestures nest.
        for (const std::string& line : mTable.journal)
            if (line.rfind("begin", 0) == 0 || line.rfind("end", 0) == 0 || line.rfind("set", 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

TEST_F(CableManagerTest, CablesFollowTheParameters)
{
    CableManager* manager = Make();
    ASSERT_NE(manager, nullptr) << Error();
    // All three parameters are at 0, the item Dry. Out 4 stands for Dry, yet no cable goes to it,
    // because item 0 is also the none-index and that wins.
    for (int q = 0; q < 3; ++q)
        EXPECT_FALSE(manager->GetCable(static_cast<std::size_t>(q))->GetStyle().isVisible()) << q;
    mTable.SetValue(0, kConn, 3.0f / 3.0f); // Send C: Patch Out 3
    Cable* cable = manager->GetCable(0);
    ASSERT_TRUE(cable->GetStyle().isVisible());
    const auto& nodes = cable->GetNodes();
    // The cable runs from centre to centre: In 1 at (20, 20) plus half of its 20 px gives (30,
    // 30), Out 3 at (340, 160) gives (350, 170).
    EXPECT_DOUBLE_EQ(nodes.front().x, 30.0);
    EXPECT_DOUBLE_EQ(nodes.front().y, 30.0);
    EXPECT_DOUBLE_EQ(nodes.back().x, 350.0);
    EXPECT_DOUBLE_EQ(nodes.back().y, 170.0);
    EXPECT_EQ(cable->GetStyle().GetGradient(0), juce::Colour(0xFF40C060u).withMultipliedBrightness(0.5f).withAlpha(1.0f))
        << "dark end of Patch Out 3's colour";
    EXPECT_EQ(cable->GetStyle().GetThickness(), 20); // the width of the first input
    mTable.SetValue(0, kConn, 0.0f); // Dry: index 0 is the none-index
    EXPECT_FALSE(cable->GetStyle().isVisible());
    // A hidden output shows no cable to it.
    mTable.SetValue(0, kConn + 1, 1.0f / 3.0f);
    EXPECT_TRUE(manager->GetCable(1)->GetStyle().isVisible());
}

TEST_F(CableManagerTest, AValueWithoutAnOutputShowsNoCable)
{
    // A fifth item without an output. With five items the value 1.0 is item 4, Send D. The
    // parameter has to be added before the build, which looks it up by name.
    AddParam(kConn + 5, "Wide", 0.0f).items = {"Dry", "Send A", "Send B", "Send C", "Send D"};
    std::string gui = Gui();
    // The name is swapped in two places, the input and the manager's parameter list, since an
    // input whose parameter is missing from the list is a build error. The word "none" after the
    // name confines this pattern to the input.
    gui = std::regex_replace(gui, std::regex("param=\"Conn3\" none"), "param=\"Wide\" none");
    gui = std::regex_replace(gui, std::regex("<multiple_params param=\"Conn3\"/>"), "<multiple_params param=\"Wide\"/>");
    CableManager* manager = Make(gui);
    ASSERT_NE(manager, nullptr) << Error();
    mTable.SetValue(0, kConn + 5, 1.0f); // Send D: no output stands for it
    EXPECT_FALSE(manager->GetCable(2)->GetStyle().isVisible());
}

TEST_F(CableManagerTest, DragFromAFreeInputIsOneHeldGestureInOneUndoStep)
{
    CableManager* manager = Make();
    ASSERT_NE(manager, nullptr) << Error();
    Drag(*manager, *In(1), *Out(3), false);
    EXPECT_EQ(manager->GetDragMode(), CableManager::kFromFreeInput);
    // The undo step opens with the drag and not with the drop, so whatever the drag writes ends up
    // in one step.
    EXPECT_TRUE(History().IsTransactionOpen());
    EXPECT_TRUE(Out(3)->IsHighlighted());
    // A cable pulled from a free input can end only on an output, so the other inputs stay unlit.
    EXPECT_FALSE(In(2)->IsHighlighted());
    EXPECT_TRUE(manager->GetCurrentCable().GetStyle().isVisible());
    // The pointer is at x 330 within In 1, which itself lies at x 20: 350, the centre of Out 3.
    EXPECT_EQ(manager->GetCurrentCable().GetNodes().back().x, 350.0);
    manager->onSmartComponentMouseUp(In(1), MouseEventAt(*In(1), 330.0f, 150.0f));
    // One begin and one end around a single value. Out 3 is Send C, item 3 of 0 to 3, so the value
    // written is 1.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 20", "set 20 1", "end 20"}));
    EXPECT_FLOAT_EQ(mTable.Get(kConn).value, 1.0f);
    EXPECT_FALSE(History().IsTransactionOpen());
    EXPECT_FALSE(Out(3)->IsHighlighted());
    EXPECT_FALSE(manager->GetCurrentCable().GetStyle().isVisible());
    EXPECT_TRUE(manager->GetCable(0)->GetStyle().isVisible());
    EXPECT_EQ(manager->GetDragMode(), CableManager::kIdle);
}

TEST_F(CableManagerTest, MovingACableToAnotherInputWritesBothInOneStep)
{
    // Set straight in the table before the build, so In 1 starts out connected to Send C without a
    // line in the journal.
    mTable.Get(kConn).value = 1.0f;
    CableManager* manager = Make();
    ASSERT_NE(manager, nullptr) << Error();
    // Taken before the drag, so the check further down can show that letting go of one input and
    // connecting the other add at most one undo step between them.
    const std::size_t before = History().GetNbTransactions();
    Drag(*manager, *In(1), *In(2), false);
    EXPECT_EQ(manager->GetDragMode(), CableManager::kFromConnectedInput);
    EXPECT_TRUE(In(2)->IsHighlighted());
    EXPECT_FLOAT_EQ(mTable.Get(kConn).value, 0.0f); // let go at once
    manager->onSmartComponentMouseUp(In(1), MouseEventAt(*In(1), 10.0f, 110.0f));
    // Gesture 20 stays open from the lift to the drop, and 21 opens inside it. Both end after the
    // last value is set, so a host sees the move as two overlapping gestures.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 20", "set 20 0", "begin 21", "set 21 1", "end 20", "end 21"}));
    EXPECT_FALSE(History().IsTransactionOpen());
    EXPECT_LE(History().GetNbTransactions(), before + 1);
    EXPECT_TRUE(manager->GetOpenGestures().empty());

    // Dropped nowhere, a lifted cable stays removed.
    mTable.journal.clear();
    // In 2 holds the cable now. This drag lifts it but stays over In 2; the release that follows
    // is at x 220, y 130 of the patch, between the inputs and the outputs.
    Drag(*manager, *In(2), *In(2), false);
    manager->onSmartComponentMouseUp(In(2), MouseEventAt(*In(2), 200.0f, 10.0f));
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 21", "set 21 0", "end 21"}));
}

TEST_F(CableManagerTest, DragFromAnOutputWritesOnlyAtTheDrop)
{
    CableManager* manager = Make();
    ASSERT_NE(manager, nullptr) << Error();
    Drag(*manager, *Out(2), *In(3), false);
    EXPECT_EQ(manager->GetDragMode(), CableManager::kFromOutput);
    // Which parameter will change is unknown until the cable reaches an input, so there is nothing
    // yet to hold a gesture or an undo step for.
    EXPECT_FALSE(History().IsTransactionOpen());
    EXPECT_TRUE(Writes().empty());
    manager->onSmartComponentMouseUp(Out(2), MouseEventAt(*Out(2), -310.0f, 140.0f));
    // Out 2 stands for Send B, item 2, and 2 / 3 is journalled as 0.666667. It goes to In 3, whose
    // parameter is 22.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 22", "set 22 0.666667", "end 22"}));

    // A drag with the right button moves nothing.
    mTable.journal.clear();
    manager->onSmartComponentMouseDrag(
        In(1), MouseEventAt(*In(1), 50.0f, 50.0f, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ(manager->GetDragMode(), CableManager::kIdle);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(CableManagerTest, ADragCutShortClosesItsGesturesAndItsUndoStep)
{
    // Each road that cuts a drag: the endpoint hidden, the manager hidden, a rebuild, the manager gone.
    for (int road = 0; road < 4; ++road)
    {
        // Each round needs a cable on In 1 again, because the lift in the round before set the
        // parameter to 0.
        mTable.Get(kConn).value = 1.0f;
        CableManager* manager = Make();
        ASSERT_NE(manager, nullptr) << Error();
        Drag(*manager, *In(1), *In(2), false);
        ASSERT_TRUE(History().IsTransactionOpen());
        switch (road)
        {
        case 0: In(1)->setVisible(false); break;
        case 1: manager->setVisible(false); break;
        case 2: manager->UpdateAfterChildrenLoading(); break;
        // The builder goes before the component tree. Afterwards `manager` dangles, which is why
        // the checks on it below are limited to roads 0 to 2.
        default: mBuilder.reset(); mRoot.reset(); break;
        }
        EXPECT_FALSE(History().IsTransactionOpen()) << road;
        const std::vector<std::string> gestures = GestureLines(mTable);
        // A begin without its end would leave the host believing that the parameter is still being
        // touched. Comparing the counts catches a missing end as well as a doubled one.
        EXPECT_EQ(std::count(gestures.begin(), gestures.end(), "begin 20"),
                  std::count(gestures.begin(), gestures.end(), "end 20"))
            << road;
        if (road < 3)
        {
            EXPECT_EQ(manager->GetDragMode(), CableManager::kIdle) << road;
            EXPECT_FALSE(manager->GetCurrentCable().GetStyle().isVisible()) << road;
            // A late release changes nothing.
            mTable.journal.clear();
            // The release goes to the spot over In 2 where it would have connected the cable, so a
            // drag that was not fully ended would show up as a write.
            manager->onSmartComponentMouseUp(In(1), MouseEventAt(*In(1), 10.0f, 110.0f));
            EXPECT_TRUE(Writes().empty()) << road;
        }
    }
}

TEST_F(CableManagerTest, HidingAnEndpointDisconnectsIt)
{
    // In 1 and In 2 share Send B, and In 3 is on Send A. Hiding Out 2 must therefore free the
    // first two and leave the third alone.
    mTable.Get(kConn).value = 2.0f / 3.0f;
    mTable.Get(kConn + 1).value = 2.0f / 3.0f;
    mTable.Get(kConn + 2).value = 1.0f / 3.0f;
    CableManager* manager = Make();
    ASSERT_NE(manager, nullptr) << Error();
    // A JUCE component counts as showing only inside a visible window on the desktop, so the tree
    // is put into one before anything is hidden.
    juce::Component window;
    window.setSize(400, 300);
    window.addAndMakeVisible(mRoot.get());
    window.addToDesktop(0);
    window.setVisible(true);
    Out(2)->setVisible(false);
    // One complete gesture per input, closed before the next begins. In 3 does not appear, as its
    // cable ends on Out 1.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 20", "set 20 0", "end 20", "begin 21", "set 21 0", "end 21"}));
    mTable.journal.clear();
    Out(2)->setVisible(true); // showing again reconnects none
    EXPECT_TRUE(Writes().empty());
    In(3)->setVisible(false);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 22", "set 22 0", "end 22"}));
    window.removeFromDesktop();
    // The window only borrows the tree, which mRoot owns, so it is taken out before the local
    // window goes.
    window.removeChildComponent(mRoot.get());
}

TEST_F(CableManagerTest, OutputMenuConnectsAndRemoves)
{
    // A display-order lists indexes joined by underscores: "0_2" puts the first and the third
    // input into one sub-menu and leaves the second to the other.
    CableManager* manager = Make(Gui("", "<input-submenu title=\"Inputs\" display-order=\"0_2\"/>"
                                         "<input-submenu title=\"Second\" display-order=\"1\"/>"));
    ASSERT_NE(manager, nullptr) << Error();
    MenuCatcher menus;
    RightClick(*manager, *Out(2));
    ASSERT_EQ(menus.count, 1);
    // The entry ids are 10 plus the index of the input, whatever sub-menu it sits in, so Conn2
    // stays 11. The title line has id 0.
    EXPECT_EQ(Outline(menus.request->menu), "0 Send B|Inputs{10 Live Conn1|12 Live Conn3}|Second{11 Live Conn2}");
    menus.answer(12);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 22", "set 22 0.666667", "end 22"}));
    EXPECT_FALSE(History().IsTransactionOpen());
    mTable.journal.clear();
    RightClick(*manager, *Out(2));
    // The removal entry, with its separator, appears now that Conn3 is connected to this output.
    // The first menu had neither.
    EXPECT_EQ(Outline(menus.request->menu),
              "0 Send B|Inputs{10 Live Conn1|12 Live Conn3}|Second{11 Live Conn2}|-|2 Remove Connections");
    menus.answer(2);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 22", "set 22 0", "end 22"}));
    // A left click opens nothing; a dismissed menu changes nothing.
    manager->onSmartComponentClicked(Out(2), MouseEventAt(*Out(2), 5.0f, 5.0f));
    EXPECT_EQ(menus.count, 2);
    RightClick(*manager, *Out(1));
    mTable.journal.clear();
    // 0 is JUCE's result for a menu closed without a choice, so it must never be taken for an
    // entry.
    menus.answer(0);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(CableManagerTest, InputMenuTicksRemovesAndBypasses)
{
    // Item 0, Dry, is left out of the order and so does not appear in the menu. The entry ids are
    // 10 plus the item index: Send A is 11.
    CableManager* manager = Make(Gui("", "<output-submenu title=\"Sends\" display-order=\"1_2_3\"/>"));
    ASSERT_NE(manager, nullptr) << Error();
    MenuCatcher menus;
    RightClick(*manager, *In(1));
    // At the none-index: no "Remove Connection", and "Bypass Default Connection" since In 1 has a bypass index.
    EXPECT_EQ(Outline(menus.request->menu),
              "0 Live Conn1|Sends{11 Send A|12 Send B|13 Send C}|-|1 Bypass Default Connection");
    // The bypass entry writes the input's bypass-index, here 2, which is Send B or 2 / 3.
    menus.answer(1);
    EXPECT_FLOAT_EQ(mTable.Get(kConn).value, 2.0f / 3.0f);
    RightClick(*manager, *In(1));
    // The tick is set on the chosen entry and also on the sub-menu that holds it. Being connected,
    // the input now offers the removal in place of the bypass.
    EXPECT_EQ(Outline(menus.request->menu), "0 Live Conn1|Sends*{11 Send A|12 Send B*|13 Send C}|-|2 Remove Connection");
    mTable.journal.clear();
    menus.answer(13);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 20", "set 20 1", "end 20"}));
    mTable.journal.clear();
    RightClick(*manager, *In(1));
    menus.answer(2);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 20", "set 20 0", "end 20"}));
}

TEST_F(CableManagerTest, RemoveConnectionWithoutNoneIndexStaysInRange)
{
    mTable.Get(kConn).value = 1.0f;
    CableManager* manager = Make(Gui("", "", "<cableinput title=\"Patch In 1\" x=\"20\" y=\"20\" w=\"20\" h=\"20\" "
                                             "param=\"Conn1\"/>"));
    ASSERT_NE(manager, nullptr) << Error();
    // -1 marks an attribute that is absent from the XML. It is not a valid item and must not be
    // turned into a parameter value.
    EXPECT_EQ(In(1)->mNoneIndex, -1);
    EXPECT_EQ(In(1)->mBypassIndex, -1);
    MenuCatcher menus;
    RightClick(*manager, *In(1));
    menus.answer(CableManager::kRemoveId);
    // Without a none-index the removal falls back to item 0. Using -1 as it stands would give -1 /
    // 3, below the range of 0 to 1.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"begin 20", "set 20 0", "end 20"}));
}

TEST_F(CableManagerTest, AChoiceAppliesOnlyWhileItsEndpointIsThere)
{
    CableManager* manager = Make();
    ASSERT_NE(manager, nullptr) << Error();
    MenuCatcher menus;
    // The menu is only requested here and answered later, as with an asynchronous menu. Between
    // the two the endpoint, or the whole manager, can disappear.
    RightClick(*manager, *In(2));
    // A rebuild of the endpoints meanwhile: the input is gone from the manager.
    In(2)->getParentComponent()->removeChildComponent(In(2));
    // ReleaseOwnedChild hands the input over to the caller, so the test deletes it. The pending
    // menu answer must then not reach the freed component.
    delete manager->ReleaseOwnedChild("Patch In 2");
    menus.answer(12);
    EXPECT_TRUE(Writes().empty());
    RightClick(*manager, *In(1));
    mBuilder.reset();
    mRoot.reset();
    menus.answer(12); // the manager went
    EXPECT_TRUE(Writes().empty());
}

TEST_F(CableManagerTest, SlotsEnableMenuEntries)
{
    CableManager* manager = Make(Gui("", "<input-submenu title=\"A\" display-order=\"0_1\"/>"
                                         "<input-submenu title=\"B\" display-order=\"2\"/>"
                                         "<output-submenu title=\"C\" display-order=\"1\"/>"));
    ASSERT_NE(manager, nullptr) << Error();
    // Fetches a slot by name and calls it as a signal would. boost::any_cast throws unless the
    // stored type is exactly this std::function, so a changed signature fails the test. The ASSERT
    // leaves just the lambda.
    const auto slot = [&](const std::string& name, int index, int enabled) {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(manager->GetSlot(name, entry)) << name;
        boost::any_cast<std::function<void(int, int)>>(entry.value)(index, enabled);
    };
    // Item slots count through all the sub-menus in order: "A" holds entries 0 and 1, so 2 is the
    // first of "B". The sub-menu slots take the index of the sub-menu itself.
    slot("SetInputMenuItemEnabled", 2, 0); // the first entry of "B"
    slot("SetInputMenuItemEnabled", 3, 0); // past the last: nothing
    slot("SetInputMenuItemEnabled", -1, 0);
    slot("SetInputSubMenuEnabled", 0, 0);
    slot("SetInputSubMenuEnabled", 2, 0); // the count: nothing
    slot("SetOutputMenuItemEnabled", 0, 0);
    // Any value other than 0 enables, so 7 must leave the sub-menu enabled.
    slot("SetOutputSubMenuEnabled", 0, 7);
    const auto& inputs = manager->GetInputSubMenus();
    EXPECT_FALSE(inputs[0].enabled);
    EXPECT_TRUE(inputs[1].enabled);
    // Disabling sub-menu "A" leaves the flags of its entries as they were; the two are kept apart.
    EXPECT_TRUE(inputs[0].entries[1].second);
    EXPECT_FALSE(inputs[1].entries[0].second);
    EXPECT_FALSE(manager->GetOutputSubMenus()[0].entries[0].second);
    EXPECT_TRUE(manager->GetOutputSubMenus()[0].enabled);
}

TEST_F(CableManagerTest, TimerStepsShownCablesAndFollowsThePointer)
{
    mTable.Get(kConn).value = 1.0f;
    CableManager* manager = Make(Gui("finger_active=\"0\" gravity=\"800\""));
    ASSERT_NE(manager, nullptr) << Error();
    EXPECT_DOUBLE_EQ(manager->GetPhysics().gravity, 800.0);
    EXPECT_FALSE(manager->GetPhysics().fingerActive);
    juce::Component window;
    window.setSize(400, 300);
    window.addAndMakeVisible(mRoot.get());
    window.addToDesktop(0);
    window.setVisible(true);
    // Read before the first tick, so the rise in y afterwards can come only from the rope being
    // stepped.
    const double restY = manager->GetCable(0)->GetNodes()[20].y;
    manager->Tick(1000, {123, 45}, false);
    EXPECT_DOUBLE_EQ(manager->GetPhysics().fingerX, 123.0);
    EXPECT_GT(manager->GetCable(0)->GetNodes()[20].y, restY);
    manager->Tick(1025, {200, 200}, true); // a button down without a drag: the finger stays
    EXPECT_DOUBLE_EQ(manager->GetPhysics().fingerX, 123.0);
    EXPECT_TRUE(manager->GetCurrentCable().IsHeld());
    window.removeFromDesktop();
    window.removeChildComponent(mRoot.get());
}

// Each case breaks the GUI text in one place and names part of the error it must give. If a
// pattern no longer matches after a change to Gui(), the text stays intact, the build succeeds and
// the case fails.
TEST_F(CableManagerTest, BuildErrors)
{
    // Has no items and so is not discrete, which one case needs. "Other" is discrete but missing
    // from the manager's list, for a different case.
    AddParam(40, "Plain", 0.0f);
    AddParam(41, "Other", 0.0f).items = {"X", "Y"};
    // "Dry" is the target of Out 4 alone, so replacing this text changes one output and leaves the
    // rest as they were.
    const std::string outputFour = "out-target=\"Dry\"";
    const std::vector<std::tuple<std::string, std::string>> cases = {
        {std::regex_replace(Gui(), std::regex("nb-inputs=\"3\""), "nb-inputs=\"2\""),
         "Cable Manager - The number of cable inputs does not match the number of parameters"},
        {std::regex_replace(Gui(), std::regex(" none-index=\"0\" >"), " >"), "Attribute (none-index) required not defined"},
        {std::regex_replace(Gui(), std::regex("nb-outputs=\"4\""), ""), "Attribute (nb-outputs) required not defined"},
        {std::regex_replace(Gui(), std::regex("title=\"Patch In 2\""), "title=\"Patch In 9\""),
         "Cable Manager - Cable input not found: Patch In 2"},
        {std::regex_replace(Gui(), std::regex("param=\"Conn2\" none"), "param=\"Other\" none"),
         "Cable Manager - Param id for cable input: Patch In 2 not found in the cable manager param list"},
        {std::regex_replace(Gui(), std::regex("param=\"Conn2\" none"), "param=\"Conn1\" none"),
         "Cable Manager - Cable inputs Patch In 1 and Patch In 2 share one parameter"},
        {std::regex_replace(Gui(), std::regex("title=\"Patch Out 4\""), "title=\"Patch Out 7\""),
         "Cable Manager - Cable output not found: Patch Out 4"},
        {std::regex_replace(Gui(), std::regex(outputFour), "out-target=\"Wet\""),
         "Cable Manager - Target : Wet, for cable ouput: Patch Out 4 not found in the cable manager out target list"},
        {std::regex_replace(Gui(), std::regex(outputFour), "out-target=\"Send A\""),
         "Cable Manager - Cable outputs Patch Out 1 and Patch Out 4 stand for one item: Send A"},
        {std::regex_replace(Gui(), std::regex("nb-outputs=\"4\""), "nb-outputs=\"3\""),
         "Cable Manager - Target : Send C, for cable ouput: Patch Out 3 is item 3, not below nb-outputs 3"},
        {std::regex_replace(Gui(), std::regex("<multiple_params param=\"Conn3\"/>"), "<multiple_params param=\"Plain\"/>"),
         "should be discrete but isn't"},
        {Gui("", "<input-submenu title=\"T\" display-order=\"0_1_2_0_1\"/>"),
         "display-order 0_1_2_0_1 attribute on component Patch not well formed (idxVstX_idxVstY_...)"},
        {Gui("", "<input-submenu title=\"T\" display-order=\"0_3\"/>"),
         "display-order 0_3 attribute on component Patch out of order for indexParam 3"},
        {Gui("", "<input-submenu title=\"T\" display-order=\"0_-1\"/>"),
         "display-order 0_-1 attribute on component Patch out of order for indexParam -1"},
        {Gui("", "<output-submenu title=\"T\" display-order=\"1_2_3_0\"/>"),
         "display-order 1_2_3_0 attribute on component Patch not well formed (idxVstX_idxVstY_...)"},
        {Gui("", "<output-submenu title=\"T\" display-order=\"4\"/>"),
         "display-order 4 attribute on component Patch out of order for indexParam 4"},
        {Gui("", "<output-submenu title=\"T\" display-order=\"1_x\"/>"), "invalid stoi argument"},
        {Gui("", "<output-submenu title=\"T\" display-order=\"99999999999\"/>"), "stoi argument out of range"},
        {Gui("gravity=\"heavy\""), "invalid stof argument"},
        {Gui("mass=\"1e99\""), "stof argument out of range"},
        {std::regex_replace(Gui(), std::regex("out-target=\"Send B\" "), ""), "Attribute (out-target) required not defined"},
    };
    for (const auto& [gui, message] : cases)
    {
        const bool built = Make(gui) != nullptr;
        EXPECT_FALSE(built) << message;
        // Looks for the message anywhere in the error, so text added around it by the builder does
        // not matter.
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
    // A sub-menu without its title or order is passed over.
    EXPECT_NE(Make(Gui("", "<input-submenu display-order=\"0\"/><output-submenu title=\"T\"/>")), nullptr) << Error();
}

// ---- Endpoints ----

TEST_F(CableManagerTest, StackableEndpoints)
{
    // Two parameters per stackable input: the first in the XML becomes the connection's and the
    // second goes to mSecondParamId, so their order matters.
    AddParam(50, "StackA", 0.0f).items = {"X", "Y"};
    AddParam(51, "StackB", 0.0f).items = {"X", "Y"};
    ASSERT_TRUE(Build("<stackable_cableinput title=\"SI\" x=\"0\" y=\"0\" w=\"30\" h=\"30\"><multiple_params "
                      "param=\"StackA\"/><multiple_params param=\"StackB\"/></stackable_cableinput>"
                      "<stackable_cableoutput title=\"SO\" x=\"40\" y=\"0\" w=\"30\" h=\"30\" out-target=\"Y\"/>"
                      "<stackable_cableoutput title=\"SO3\" x=\"80\" y=\"0\" w=\"30\" h=\"30\" out-target=\"Y\" "
                      "stack-max=\"1+2\"/>"))
        << Error();
    auto* in = Find<StackableCableInput>("SI");
    auto* out = Find<StackableCableOutput>("SO");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(in->mConnectionParamId, 50u);
    EXPECT_EQ(in->mSecondParamId, 51u);
    EXPECT_TRUE(in->CanAcceptConnection());
    EXPECT_EQ(in->AddConnection(), 0);
    // Without a stack-max both the input and the output take a single connection. Removing it
    // makes the place free again.
    EXPECT_FALSE(in->CanAcceptConnection());
    EXPECT_EQ(in->GetConnectionCount(), 1);
    in->RemoveConnection();
    EXPECT_TRUE(in->CanAcceptConnection());
    EXPECT_TRUE(out->CanAcceptConnection());
    EXPECT_EQ(out->AddConnection(), 0);
    EXPECT_FALSE(out->CanAcceptConnection());
    // The attribute is worked out as an expression, so "1+2" gives 3. Text that is no expression,
    // like "two" below, fails the build.
    EXPECT_EQ(Find<StackableCableOutput>("SO3")->mStackMax, 3);
    // Not shown: nothing drawn, not even a background.
    const auto paint = [](juce::Component& c) {
        // Paints the component by itself into a 30 x 30 image, with no window and regardless of
        // where it lies in its parent.
        return PaintImage(30, 30, [&](juce::Graphics& g) { c.paintEntireComponent(g, false); });
    };
    const juce::Image hidden = paint(*out);
    EXPECT_EQ(hidden.getPixelAt(15, 5), juce::Colour(0xFFD8D8D8u)); // the paper only
    // Set directly on the field; no repaint is needed, since the next line paints the component
    // anew.
    out->mShown = true;
    const juce::Image ring = paint(*out);
    // The centre is (15, 15), so (15, 5) lies 10 px above it. The paper is grey with equal
    // channels, so green above red shows that the ring was drawn there.
    EXPECT_GT(ring.getPixelAt(15, 5).getGreen(), ring.getPixelAt(15, 5).getRed()); // the ring's top at r = 10
    EXPECT_LT(ring.getPixelAt(15, 5).getBlue(), 0xD0);

    for (const auto& [gui, message] : std::vector<std::pair<std::string, std::string>>{
             {"<stackable_cableinput title=\"SI\" param=\"StackA\"/>", "\"param\" must name two parameters"},
             {"<stackable_cableoutput title=\"SO\" out-target=\"Y\" stack-max=\"two\"/>", "Unknown character"}})
    {
        // These go through Build without the undo history, as the attribute errors do not depend
        // on it.
        EXPECT_FALSE(Build(gui)) << gui;
        EXPECT_NE(Error().find(message), std::string::npos) << Error();
    }
}

} // namespace
} // namespace Velquin::Testing
