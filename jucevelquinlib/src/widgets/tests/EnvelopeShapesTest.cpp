// The envelope shape widgets built from GUI XML: the ADSR envelope (layout from its roles, drags as one
// gesture per parameter written, shift-drag, edited point, display states, a rebuild or a disabling in the
// middle of a drag), the envelope editor and the modulation curve (hit testing, precision, refused lists),
// the envelope mixer (diamond, coefficients, highlights, creation errors) and the graduation's ticks.
#include "PointDragSupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/ADSREnvelope.h"
#include "jucevelquinlib/src/widgets/EnvelopeEditor.h"
#include "jucevelquinlib/src/widgets/EnvelopeMixer.h"
#include "jucevelquinlib/src/widgets/GraduationComponent.h"
#include "jucevelquinlib/src/widgets/ModulationCurve.h"

#include <boost/any.hpp>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ADSREnvelope;
using JuceVelquinLib::DraggablePoint;
using JuceVelquinLib::EnvelopeEditor;
using JuceVelquinLib::EnvelopeMixer;
using JuceVelquinLib::GraduationComponent;
using JuceVelquinLib::ModulationCurve;

std::string Num(int value)
{
    return std::to_string(value);
}

template <typename Sig, typename... Args>
void CallSlot(UI::SmartComponent& component, const std::string& name, Args... args)
{
    // The caller spells out Sig because the any_cast only succeeds on the exact std::function type
    // stored in the entry; another signature throws boost::bad_any_cast. A missing slot is a fatal
    // failure that returns from this helper only, so the calling test goes on.
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(component.GetSlot(name, entry)) << name;
    boost::any_cast<std::function<Sig>>(entry.value)(args...);
}

// The journal's write lines of one parameter ("set <id> ...").
std::vector<std::string> Sets(const TestParamTable& table, std::int32_t id)
{
    std::vector<std::string> lines;
    // The trailing space in the prefix keeps ids apart: "set 1 " doesn't match a line of parameter
    // 14. Comparing rfind at position 0 with 0 is a starts-with test.
    for (const std::string& line : table.journal)
        if (line.rfind("set " + Num(id) + " ", 0) == 0)
            lines.push_back(line);
    return lines;
}

// Every begin of the journal is matched by an end of the same parameter.
void ExpectGesturesClosed(const TestParamTable& table)
{
    // Sums +1 for a begin and -1 for an end under the text after the first space, which is the id:
    // "begin 14" and "end 14" meet under "14" and leave 0. Only the balance is checked, not the
    // order, and an empty journal passes, so callers that need proof of a gesture check for that
    // separately.
    std::map<std::string, int> open;
    for (const std::string& line : GestureLines(table))
    {
        const bool begin = line.rfind("begin", 0) == 0;
        open[line.substr(line.find(' ') + 1)] += begin ? 1 : -1;
    }
    for (const auto& [id, count] : open)
        EXPECT_EQ(count, 0) << "parameter " << id;
}

// ---- ADSR envelope ----

constexpr std::int32_t kAttack = 1;
constexpr std::int32_t kDecay = 2;
constexpr std::int32_t kSustain = 3;
constexpr std::int32_t kRelease = 4;
constexpr std::int32_t kDelay = 5;
constexpr std::int32_t kPeak = 9;
constexpr std::int32_t kEdited = 14;

class AdsrTest : public WidgetFixture
{
protected:
    // All seven parameters exist in the table for every test, but the envelope only sees those
    // whose roles are in its XML. Delay, peak and edited point stay unbound until a test adds
    // them.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kAttack, "Attack", 0.3f);
        AddParam(kDecay, "Decay", 0.3f);
        AddParam(kSustain, "Sustain", 0.5f);
        AddParam(kRelease, "Release", 0.3f);
        AddParam(kDelay, "Delay", 0.2f);
        AddParam(kPeak, "Peak", 0.8f);
        // Four entries make the normalized step 1/3. Pressing point 2 selects entry 1, which is
        // the 0.3333 the drag test expects.
        AddParam(kEdited, "Edited", 0.0f).items = {"0", "1", "2", "3"};
    }

    static std::string Role(const char* param, const char* role)
    {
        // The param attribute names the parameter and the title names the role it plays in the
        // envelope, so a test can bind a parameter to a role the widget doesn't know.
        return std::string("<multiple_params param=\"") + param + "\" title=\"" + role + "\"/>";
    }

    // Builds a 400 x 200 envelope with the four required roles plus whatever the test adds. It
    // returns null when the build fails, with the reason in Error(). The pointer belongs to the
    // built GUI, so the next build makes it stale.
    ADSREnvelope* Make(const std::string& attributes = std::string(), const std::string& extraRoles = std::string())
    {
        const std::string xml = "<adsrenvelope title=\"A\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" fg-color=\"FFFFFFFF\" " +
                                attributes + ">" + Role("Attack", "attack") + Role("Decay", "decay") +
                                Role("Sustain", "sustain") + Role("Release", "release") + extraRoles +
                                "</adsrenvelope>";
        if (!Build(xml))
            return nullptr;
        // Whatever the build logged is dropped here, so a test's journal starts with its own
        // edits.
        mTable.journal.clear();
        return Find<ADSREnvelope>("A");
    }

    static juce::Point<float> Middle(const DraggablePoint& point)
    {
        // The position is in the point's own coordinates, and half the width serves for both axes.
        // Pressing in the middle makes the drag offset equal to the distance the centre should
        // travel.
        return {static_cast<float>(point.getWidth() / 2), static_cast<float>(point.getWidth() / 2)};
    }
};

TEST_F(AdsrTest, PointsFollowTheRoleMeasures)
{
    ADSREnvelope* adsr = Make();
    ASSERT_NE(adsr, nullptr) << Error();
    EXPECT_FALSE(adsr->HasDelay());
    // Without a delay each time takes at most a third of the width: 0.3 / 3 * 400 = 40 px.
    EXPECT_EQ(adsr->GetPoint(2)->GetCentre().x, 40);
    // Decay starts where attack ends: 40 + 0.3 / 3 * 400 = 80, and the release adds another 40 for
    // point 4.
    EXPECT_EQ(adsr->GetPoint(3)->GetCentre().x, 80);
    EXPECT_EQ(adsr->GetPoint(4)->GetCentre().x, 120);
    // An unbound peak puts point 2 half a point below the top; sustain 0.5 halves the usable height.
    EXPECT_EQ(adsr->GetPoint(2)->GetCentre().y, 32);
    // Half a point is 32 px here, which leaves 200 - 32 = 168 px of usable height. Sustain 0.5
    // takes 84 of them, counted from the bottom.
    EXPECT_EQ(adsr->GetPoint(3)->GetCentre().y, 200 - 84);
    EXPECT_FALSE(adsr->GetPoint(1)->isVisible());
    EXPECT_FALSE(adsr->GetPoint(0)->isVisible());

    // A model change moves the point and every point after it.
    mTable.SetValue(0, kAttack, 0.6f);
    // 0.6 / 3 * 400 = 80, so point 2 moves by 40 px and point 4 goes from 120 to 160 by the same
    // amount.
    EXPECT_EQ(adsr->GetPoint(2)->GetCentre().x, 80);
    EXPECT_EQ(adsr->GetPoint(4)->GetCentre().x, 160);

    // With a delay a quarter each, and point 1 shows.
    mTable.SetValue(0, kAttack, 0.3f);
    // The table outlives the widget, which is why attack went back to 0.3 first. This build
    // replaces the previous envelope, so adsr has to be taken anew.
    adsr = Make("", Role("Delay", "delay") + Role("Peak", "peak"));
    ASSERT_NE(adsr, nullptr) << Error();
    EXPECT_TRUE(adsr->GetPoint(1)->isVisible());
    // Delay 0.2 / 4 * 400 = 20 px. Attack then adds 0.3 / 4 * 400 = 30, which puts point 2 at 50.
    EXPECT_EQ(adsr->GetPoint(1)->GetCentre().x, 20);
    EXPECT_EQ(adsr->GetPoint(2)->GetCentre().x, 50);
}

TEST_F(AdsrTest, RequiredRolesAreChecked)
{
    // Three of the four required roles: release is missing. The expected message has nothing
    // between "parameter" and the full stop.
    EXPECT_FALSE(Build("<adsrenvelope title=\"A\" x=\"0\" y=\"0\" w=\"400\" h=\"200\">" + Role("Attack", "attack") +
                       Role("Decay", "decay") + Role("Sustain", "sustain") + "</adsrenvelope>"));
    EXPECT_NE(Error().find("A: Missing required parameter ."), std::string::npos) << Error();
    // Four children again, but the last one has a title that is no role. The error names that
    // title instead of reporting the missing release.
    EXPECT_FALSE(Build("<adsrenvelope title=\"A\" x=\"0\" y=\"0\" w=\"400\" h=\"200\">" + Role("Attack", "attack") +
                       Role("Decay", "decay") + Role("Sustain", "sustain") + Role("Release", "sustainz") +
                       "</adsrenvelope>"));
    EXPECT_NE(Error().find("unsupported parameter sustainz"), std::string::npos) << Error();
}

TEST_F(AdsrTest, DragIsOneGesturePerParameterWritten)
{
    ADSREnvelope* adsr = Make("", Role("Peak", "peak") + Role("Edited", "edited_point"));
    ASSERT_NE(adsr, nullptr) << Error();
    DraggablePoint& point = *adsr->GetPoint(2);
    // Moves point 2 from x 40 to 60 and down by 30 px, so both attack and peak change in the one
    // drag.
    Drag(point, Middle(point), Middle(point) + juce::Point<float>(20.0f, 30.0f));
    // The edited point is a one-off write at the press; attack and peak are open from their first write
    // to the release.
    const std::vector<std::string> expected = {"begin " + Num(kEdited), "end " + Num(kEdited),
                                               "begin " + Num(kAttack), "begin " + Num(kPeak),
                                               "end " + Num(kAttack),   "end " + Num(kPeak)};
    EXPECT_EQ(GestureLines(mTable), expected);
    // Both writes have to sit inside the single begin/end pair checked above; a gesture per mouse
    // move would make the host record several edits for one drag.
    EXPECT_EQ(Sets(mTable, kAttack).size(), 2u);
    EXPECT_NEAR(mTable.Get(kEdited).value, 1.0f / 3.0f, 1e-6f);
    // The attack follows the point: 60 px of a 133.3 px share.
    EXPECT_NEAR(mTable.Get(kAttack).value, 60.0f / (400.0f / 3.0f), 1e-3f);
    EXPECT_NEAR(adsr->GetPoint(2)->GetCentre().x, 60, 1);
    // After the release nothing may stay open, otherwise the host would go on treating the
    // parameter as held by the user.
    EXPECT_TRUE(adsr->GetOpenGestures().empty());
}

TEST_F(AdsrTest, ShiftDragMovesAttackAndDecayTogether)
{
    for (const bool enabled : {true, false})
    {
        ADSREnvelope* adsr = Make(enabled ? "shift-drag-enable=\"1\"" : "");
        ASSERT_NE(adsr, nullptr) << Error();
        DraggablePoint& point = *adsr->GetPoint(2);
        // Read before the drag, since the point moves with the attack when shift-drag is off.
        const int point3 = adsr->GetPoint(3)->GetCentre().x;
        // The left button flag is needed next to shift: the modifiers describe the whole mouse
        // event, and shift alone would be an event with no button down.
        const juce::ModifierKeys shift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        Drag(point, Middle(point), Middle(point) + juce::Point<float>(20.0f, 0.0f), shift);
        // 20 px of a 133.3 px share is 0.15, so attack goes from 0.3 to 0.45 in both passes.
        EXPECT_NEAR(mTable.Get(kAttack).value, 0.45f, 0.01f) << enabled;
        if (enabled)
        {
            // Decay gives up the 0.15 that attack gains. Their sum stays 0.6, so point 3 doesn't
            // move.
            EXPECT_NEAR(mTable.Get(kDecay).value, 0.15f, 0.01f);
            EXPECT_EQ(adsr->GetPoint(3)->GetCentre().x, point3);
            EXPECT_NEAR(adsr->GetPoint(2)->GetCentre().x, 60, 1);
        }
        else
        {
            // Without the attribute shift has no effect: decay keeps its 0.3 and point 3 is pushed
            // along by the full 20 px.
            EXPECT_NEAR(mTable.Get(kDecay).value, 0.3f, 1e-6f);
            EXPECT_NEAR(adsr->GetPoint(3)->GetCentre().x, point3 + 20, 1);
        }
        ExpectGesturesClosed(mTable);
        // The second pass needs the starting values again, because the drag's results stay in the
        // table between builds.
        mTable.SetValue(0, kAttack, 0.3f);
        mTable.SetValue(0, kDecay, 0.3f);
    }
}

TEST_F(AdsrTest, RebuildOrDisableMidDragClosesTheGestures)
{
    ADSREnvelope* adsr = Make("", Role("Peak", "peak"));
    ASSERT_NE(adsr, nullptr) << Error();
    DraggablePoint* point = adsr->GetPoint(3);
    point->mouseDown(DragEvent(*point, Middle(*point), Middle(*point)));
    point->mouseDrag(DragEvent(*point, Middle(*point), Middle(*point) + juce::Point<float>(10.0f, 10.0f)));
    // Point 3 carries the decay time and the sustain level, hence two open gestures. No mouseUp
    // follows on purpose: closing them is up to the disabling.
    EXPECT_EQ(adsr->GetOpenGestures().size(), 2u);
    adsr->setEnabled(false);
    EXPECT_TRUE(adsr->GetOpenGestures().empty());
    ExpectGesturesClosed(mTable);

    adsr = Make("", Role("Peak", "peak"));
    ASSERT_NE(adsr, nullptr) << Error();
    // A fresh envelope, since the first one is disabled. Point 2 writes attack and peak.
    point = adsr->GetPoint(2);
    point->mouseDown(DragEvent(*point, Middle(*point), Middle(*point)));
    point->mouseDrag(DragEvent(*point, Middle(*point), Middle(*point) + juce::Point<float>(10.0f, 10.0f)));
    // The GUI goes while the mouse is held: the next build replaces it.
    ASSERT_TRUE(Build("<smartcomponent title=\"other\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>")) << Error();
    // Checked first because the balance below would also hold for an empty journal. The envelope
    // and its points are gone by now, so only the table is looked at.
    EXPECT_FALSE(GestureLines(mTable).empty());
    ExpectGesturesClosed(mTable);
}

TEST_F(AdsrTest, StatusSlotSetsTheStateOfItsEnvelope)
{
    // The index attribute counts from 1 while the slot's first argument counts from 0: this
    // envelope answers to 0 and ignores 1.
    ADSREnvelope* adsr = Make("index=\"1\"");
    ASSERT_NE(adsr, nullptr) << Error();
    const juce::Point<int> centre = adsr->GetPoint(2)->GetCentre();
    EXPECT_TRUE(adsr->hitTest(centre.x, centre.y));
    // 150 px to the right of and 100 px below point 2 there is no point, so the envelope lets the
    // mouse through to whatever lies behind it.
    EXPECT_FALSE(adsr->hitTest(centre.x + 150, centre.y + 100));
    CallSlot<void(int, int)>(*adsr, "adsrenvelope_status", 1, 1); // another envelope
    // The call was for another envelope, so the state is still the one the widget starts in, 3,
    // the state with editable points.
    EXPECT_EQ(adsr->GetDisplayState(), 3);
    // In each of these states the envelope is display only: its point hides and the hit test
    // refuses the spot that was accepted before. 7 lies beyond the numbered states and is taken
    // over as it is.
    for (const int state : {0, 1, 2, 7})
    {
        CallSlot<void(int, int)>(*adsr, "adsrenvelope_status", 0, state);
        EXPECT_EQ(adsr->GetDisplayState(), state);
        EXPECT_FALSE(adsr->hitTest(centre.x, centre.y)) << state;
        EXPECT_FALSE(adsr->GetPoint(2)->isVisible()) << state;
    }
    CallSlot<void(int, int)>(*adsr, "adsrenvelope_status", 0, 3);
    // Going back to state 3 has to undo both the hiding and the refusal of mouse input, or the
    // envelope would look editable without reacting.
    EXPECT_TRUE(adsr->GetPoint(2)->isVisible());
    EXPECT_TRUE(adsr->GetPoint(2)->isEnabled());
}

TEST_F(AdsrTest, RatesRunAgainstTheDrag)
{
    ADSREnvelope* adsr = Make("using-rates=\"1\" linear-time=\"0\"");
    ASSERT_NE(adsr, nullptr) << Error();
    // A rate of 0.3 draws a segment of 0.7 of the share.
    EXPECT_EQ(adsr->GetPoint(2)->GetCentre().x, 93);
    DraggablePoint& point = *adsr->GetPoint(2);
    Drag(point, Middle(point), Middle(point) + juce::Point<float>(20.0f, 0.0f));
    // Dragging right lengthens the attack, and a longer segment means a lower rate. Only the
    // direction is checked, not the amount.
    EXPECT_LT(mTable.Get(kAttack).value, 0.3f);
}

// ---- Envelope editor ----

class EnvelopeEditorTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // level 1, time 1, level 2, time 2, level 3, time 3, level 4, time 4, level 5, time 4 switched, switch
        const float values[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.6f, 0.5f, 0.6f, 0.5f, 0.0f, 0.9f, 0.0f};
        // Ids 20 to 30 in the order of the list above: time 1 is 21, level 2 is 22, time 4 is 27,
        // level 5 is 28, the switched time 29 and the switch 30.
        for (int i = 0; i < 11; ++i)
            AddParam(20 + i, "E" + Num(i), values[i]);
    }

    // A params count below 11 leaves out the last children, which is how a test gets a list that
    // is too short.
    EnvelopeEditor* Make(const std::string& attributes = std::string(), int params = 11)
    {
        std::string children;
        for (int i = 0; i < params; ++i)
            children += "<multiple_params param=\"E" + Num(i) + "\"/>";
        if (!Build("<envelopeeditor title=\"E\" x=\"0\" y=\"0\" w=\"400\" h=\"106\" line-color=\"FFFFFFFF\" " +
                   attributes + ">" + children + "</envelopeeditor>"))
            return nullptr;
        mTable.journal.clear();
        return Find<EnvelopeEditor>("E");
    }

    // The mouse position of a model point.
    static juce::Point<float> Mouse(const EnvelopeEditor& editor, float x, float y)
    {
        // The view spans x from -0.05 to 4.24 and y from 1.03 at the top to -0.03 at the bottom.
        // With a height of 106, one unit of level is 100 px: level 1.0 is 3 px from the top. Both
        // constants have to match the editor's own margins, or the presses miss the nodes.
        return {(x + 0.05f) / 4.29f * static_cast<float>(editor.getWidth()),
                (1.03f - y) / 1.06f * static_cast<float>(editor.getHeight())};
    }
};

TEST_F(EnvelopeEditorTest, RefusesShortListsAndZeroPrecision)
{
    // One parameter short of the full list. The message gives both counts, so the GUI's author
    // sees how many are missing.
    EXPECT_EQ(Make("", 10), nullptr);
    EXPECT_NE(Error().find("E: envelopeeditor needs 11 parameters, 10 given"), std::string::npos) << Error();
    EXPECT_EQ(Make("mouse-precision=\"0\""), nullptr);
    EXPECT_NE(Error().find("E: mouse-precision can't be 0"), std::string::npos) << Error();
    EXPECT_EQ(Make("mouse-precision-finetune=\"0\""), nullptr);
    EXPECT_NE(Error().find("mouse-precision-finetune can't be 0"), std::string::npos) << Error();
}

TEST_F(EnvelopeEditorTest, NodesSitWhereTheirParametersPutThem)
{
    EnvelopeEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    // Nodes count from 1 and node 1 sits at x 0. Node 3 is at time 1 + time 2 = 1.0 with level 3
    // as its height; 0.5 + 0.5 is exact in float, so a plain comparison is enough.
    EXPECT_EQ(editor->GetNode(3), juce::Point<float>(1.0f, 0.6f));
    // The first three times give 1.5. A fixed gap of 0.2 separates nodes 4 and 5, then time 4
    // follows: 2.2.
    EXPECT_NEAR(editor->GetNode(5).x, 1.5f + 0.2f + 0.5f, 1e-6f);
    // The switch on: node 5 follows the switched time.
    mTable.SetValue(0, 30, 1.0f);
    EXPECT_NEAR(editor->GetNode(5).x, 1.5f + 0.2f + 0.9f, 1e-6f);
}

TEST_F(EnvelopeEditorTest, DragFollowsThePrecision)
{
    struct Case
    {
        const char* attributes;
        juce::ModifierKeys mods;
        float time;  // parameter 1 after a drag of +0.1 in x
        float level; // parameter 2 after a drag of -0.1 in y
    };
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    // With the default precision a left drag is passed on in full: 0.5 + 0.1 and 1.0 - 0.1. The
    // right button is the fine drag and passes on a fifth: 0.5 + 0.02 and 1.0 - 0.02.
    for (const Case& c : {Case{"", left, 0.6f, 0.9f}, Case{"", right, 0.52f, 0.98f},
                          Case{"mouse-precision=\"1\"", left, 0.4f, 1.0f}})
    {
        // The previous case's drag changed these two. They are put back before the build so that
        // node 2 is at (0.5, 1.0) again, where the press expects it.
        mTable.SetValue(0, 21, 0.5f);
        mTable.SetValue(0, 22, 1.0f);
        EnvelopeEditor* editor = Make(c.attributes);
        ASSERT_NE(editor, nullptr) << Error();
        Drag(*editor, Mouse(*editor, 0.5f, 1.0f), Mouse(*editor, 0.6f, 0.9f), c.mods);
        EXPECT_NEAR(mTable.Get(21).value, c.time, 0.01f) << c.attributes;
        EXPECT_NEAR(mTable.Get(22).value, c.level, 0.01f) << c.attributes;
        // Time opens before level, and they close in the same order. The fine drag keeps to this
        // as well.
        const std::vector<std::string> expected = {"begin 21", "begin 22", "end 21", "end 22"};
        EXPECT_EQ(GestureLines(mTable), expected) << c.attributes;
        // -1 means that no node is held; the release has to bring the editor back to it.
        EXPECT_EQ(editor->GetEdited(), -1);
    }
}

TEST_F(EnvelopeEditorTest, PressAwayFromNodesEditsNothing)
{
    EnvelopeEditor* editor = Make("y5-locked=\"1\"");
    ASSERT_NE(editor, nullptr) << Error();
    // Node 5, the rightmost, is at x 2.2, so a press at 3.5 is out of reach of every node and the
    // move that follows has nothing to edit.
    Drag(*editor, Mouse(*editor, 3.5f, 0.9f), Mouse(*editor, 3.0f, 0.5f));
    EXPECT_TRUE(mTable.journal.empty() || GestureLines(mTable).empty());
    // Node 5 locked: its drag writes time only, the level stays.
    Drag(*editor, Mouse(*editor, 2.2f, 0.0f), Mouse(*editor, 2.4f, 0.3f));
    // A drag of 0.2 takes time 4 from 0.5 to 0.7. The switch is off, so parameter 27 is written
    // and not 29. The mouse also went up by 0.3, which the lock ignores.
    EXPECT_NEAR(mTable.Get(27).value, 0.7f, 0.01f);
    EXPECT_NEAR(mTable.Get(28).value, 0.0f, 1e-6f);
}

// ---- Modulation curve ----

class ModulationCurveTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        const float values[] = {0.2f, 0.5f, 0.5f, 0.8f};
        // Ids 40 to 43: 41 and 42 are the control point's x and y, 43 is the level at the right
        // end.
        for (int i = 0; i < 4; ++i)
            AddParam(40 + i, "M" + Num(i), values[i]);
    }

    ModulationCurve* Make(int params = 4)
    {
        std::string children;
        for (int i = 0; i < params; ++i)
            children += "<multiple_params param=\"M" + Num(i) + "\"/>";
        if (!Build("<modulation-curve title=\"M\" x=\"0\" y=\"0\" w=\"110\" h=\"120\" line-color=\"FFFFFFFF\">" +
                   children + "</modulation-curve>"))
            return nullptr;
        mTable.journal.clear();
        return Find<ModulationCurve>("M");
    }

    // One unit is 100 px with 5.5 px of margin at the left and 10 px at the top: (0.55, 0.45)
    // becomes (60.5, 65). The y axis is flipped because pixels count downwards.
    static juce::Point<float> Mouse(float x, float y) { return {(x + 0.055f) * 100.0f, (1.1f - y) * 100.0f}; }
};

TEST_F(ModulationCurveTest, PressMovesTheHandleAndTheDragFollows)
{
    EXPECT_EQ(Make(3), nullptr);
    EXPECT_NE(Error().find("M: modulation-curve needs 4 parameters, 3 given"), std::string::npos) << Error();

    ModulationCurve* curve = Make();
    ASSERT_NE(curve, nullptr) << Error();
    // The press lands 0.05 beside the control point on both axes. The handle is caught and jumps
    // to the mouse, so the drag ends exactly at (0.75, 0.25) with no offset left over.
    Drag(*curve, Mouse(0.55f, 0.45f), Mouse(0.75f, 0.25f));
    EXPECT_NEAR(mTable.Get(41).value, 0.75f, 0.01f);
    EXPECT_NEAR(mTable.Get(42).value, 0.25f, 0.01f);
    // The press wrote the control point at once: one gesture per parameter holds press and drag.
    const std::vector<std::string> expected = {"begin 41", "begin 42", "end 41", "end 42"};
    EXPECT_EQ(GestureLines(mTable), expected);
    // One write more than the two of an ADSR attack drag, since here the press writes too.
    EXPECT_EQ(Sets(mTable, 41).size(), 3u);

    // Handle 3 never moves sideways; values stay in 0..1.
    mTable.journal.clear();
    // Takes the end handle from (1.0, 0.8) to half the width and above the top. The level is
    // limited to 1, and the sideways part must not leak into the control point's x.
    Drag(*curve, Mouse(1.0f, 0.8f), Mouse(0.5f, 1.5f));
    EXPECT_NEAR(mTable.Get(43).value, 1.0f, 1e-6f);
    EXPECT_NEAR(mTable.Get(41).value, 0.75f, 0.01f);
    EXPECT_EQ(curve->GetEndLevel(), 1.0f);
}

// ---- Envelope mixer ----

class EnvelopeMixerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        const float values[] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0.5f};
        // Ids 60 to 69 as x, y pairs: the four corners of the square in order, then point 4 in the
        // middle with ids 68 and 69.
        for (int i = 0; i < 10; ++i)
            AddParam(60 + i, "P" + Num(i), values[i]);
        // Ids 70 to 73 receive the four weights, but only when a test passes coefficients to Make,
        // which appends them after the points.
        for (int i = 0; i < 4; ++i)
            AddParam(70 + i, "C" + Num(i), 0.0f);
    }

    // The last argument replaces the name of the first parameter, so a test can point X0 at a name
    // that isn't in the table.
    EnvelopeMixer* Make(const std::string& attributes = std::string(), int params = 10, int coefficients = 0,
                        const std::string& first = "P0")
    {
        std::string children;
        for (int i = 0; i < params; ++i)
            children += "<multiple_params param=\"" + (i == 0 ? first : "P" + Num(i)) + "\"/>";
        for (int i = 0; i < coefficients; ++i)
            children += "<multiple_params param=\"C" + Num(i) + "\"/>";
        if (!Build("<envelopemixer title=\"X\" x=\"0\" y=\"0\" w=\"232\" h=\"232\" line-color=\"FFFFFFFF\" " +
                   attributes + ">" + children + "</envelopemixer>"))
            return nullptr;
        mTable.journal.clear();
        return Find<EnvelopeMixer>("X");
    }

    // The mouse position of a parameter point.
    static juce::Point<float> Mouse(float x, float y)
    {
        // The view runs from -0.08 to 1.08 over 232 px, which is 200 px per unit and a 16 px
        // margin. Point (0, 0) has the view position (0, 0.5) and so the pixel (16, 116).
        const juce::Point<float> view = EnvelopeMixer::ToView(x, y);
        return {(view.x + 0.08f) / 1.16f * 232.0f, (view.y + 0.08f) / 1.16f * 232.0f};
    }
};

TEST_F(EnvelopeMixerTest, CoefficientsAreTheBilinearWeights)
{
    struct Case
    {
        float x, y;
        std::array<float, 4> expected;
    };
    // The weights are (1-x)(1-y), x(1-y), xy and (1-x)y, in the order of the corners 0 to 3. For
    // (0.25, 0.5) that is 0.75 * 0.5 = 0.375, 0.25 * 0.5 = 0.125, 0.125 and 0.375. They add up to
    // 1, and a point on a corner gives that corner everything.
    for (const Case& c : {Case{0.25f, 0.5f, {0.375f, 0.125f, 0.125f, 0.375f}}, Case{0.0f, 0.0f, {1.0f, 0.0f, 0.0f, 0.0f}},
                          Case{1.0f, 1.0f, {0.0f, 0.0f, 1.0f, 0.0f}}})
    {
        const std::array<float, 4> weights = EnvelopeMixer::Coefficients(c.x, c.y);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(weights[k], c.expected[k], 1e-6f) << c.x << "," << c.y << " " << k;
    }
}

TEST_F(EnvelopeMixerTest, TheSquareIsADiamond)
{
    EnvelopeMixer* mixer = Make();
    ASSERT_NE(mixer, nullptr) << Error();
    // Point 0 (0, 0) at the left corner, 1 (1, 0) at the top, 2 (1, 1) at the right, 3 (0, 1) at the bottom.
    const juce::Point<int> expected[] = {{16, 116}, {116, 16}, {215, 116}, {116, 215}, {116, 116}};
    for (int i = 0; i < 5; ++i)
    {
        // A pixel of tolerance covers the rounding: the right corner computes to 1.08 * 200 = 216
        // while the table says 215.
        EXPECT_NEAR(mixer->PointPixel(i).x, expected[i].x, 1) << i;
        EXPECT_NEAR(mixer->PointPixel(i).y, expected[i].y, 1) << i;
    }
    // Dragging goes from the view back to the parameters, so FromView has to invert ToView; an
    // asymmetric point would reveal swapped axes.
    const juce::Point<float> back = EnvelopeMixer::FromView(EnvelopeMixer::ToView(0.25f, 0.5f).x,
                                                            EnvelopeMixer::ToView(0.25f, 0.5f).y);
    EXPECT_NEAR(back.x, 0.25f, 1e-5f);
    EXPECT_NEAR(back.y, 0.5f, 1e-5f);
}

TEST_F(EnvelopeMixerTest, DragWritesPointAndCoefficientsAsOneGestureEach)
{
    // With compute-coeff the list has to hold 14 parameters: the ten coordinates and then the four
    // weights.
    EnvelopeMixer* mixer = Make("compute-coeff=\"1\"", 10, 4);
    ASSERT_NE(mixer, nullptr) << Error();
    Drag(*mixer, Mouse(0.5f, 0.5f), Mouse(0.25f, 0.5f));
    EXPECT_NEAR(mTable.Get(68).value, 0.25f, 0.01f);
    EXPECT_NEAR(mTable.Get(69).value, 0.5f, 0.01f);
    // The weights of (0.25, 0.5), the place where the drag leaves point 4.
    const float expected[] = {0.375f, 0.125f, 0.125f, 0.375f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(mTable.Get(70 + k).value, expected[k], 0.01f) << k;
    std::vector<std::string> gestures;
    // All six open before the first one closes, in list order: the point's x and y, then the
    // weights. They change together, so they form one edit on the host's side.
    for (const char* kind : {"begin ", "end "})
        for (const int id : {68, 69, 70, 71, 72, 73})
            gestures.push_back(kind + Num(id));
    EXPECT_EQ(GestureLines(mTable), gestures);
    EXPECT_EQ(mixer->GetEdited(), -1);
}

TEST_F(EnvelopeMixerTest, RebuildOrDisableMidDragClosesTheGestures)
{
    // The table keeps the first pass's move of 10 px, so in the second pass the press at the old
    // middle lands beside point 4 and still has to catch it.
    for (const bool rebuild : {false, true})
    {
        EnvelopeMixer* mixer = Make("compute-coeff=\"1\"", 10, 4);
        ASSERT_NE(mixer, nullptr) << Error();
        const juce::Point<float> from = Mouse(0.5f, 0.5f);
        mixer->mouseDown(DragEvent(*mixer, from, from));
        mixer->mouseDrag(DragEvent(*mixer, from, from + juce::Point<float>(-10.0f, 0.0f)));
        EXPECT_EQ(mixer->GetOpenGestures().size(), 6u);
        // A rebuild destroys the mixer, so its getters are only called in the other branch. What
        // both ways share is read from the journal.
        if (rebuild)
            ASSERT_TRUE(Build("<smartcomponent title=\"other\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>")) << Error();
        else
        {
            mixer->setEnabled(false);
            EXPECT_TRUE(mixer->GetOpenGestures().empty());
            EXPECT_EQ(mixer->GetEdited(), -1);
        }
        // Six begins and six ends. The count rules out an empty or partly filled journal, which
        // the balance check alone would accept.
        EXPECT_EQ(GestureLines(mTable).size(), 12u) << rebuild;
        ExpectGesturesClosed(mTable);
    }
}

TEST_F(EnvelopeMixerTest, CreationErrors)
{
    struct Case
    {
        std::string attributes;
        int params;
        int coefficients;
        std::string first;
        std::string error;
    };
    // Each case breaks one thing in a setup that otherwise builds. Nine parameters leave out P9,
    // the y of point 4, so the message names Y4. In the last case the image name is made from the
    // path prefix, the point's number and "Off.png".
    const Case cases[] = {
        {"", 10, 0, "Nowhere", "EnvelopeMixer::Create : unable to find parameter attached to X0"},
        {"", 9, 0, "P0", "EnvelopeMixer::Create : unable to find parameter attached to Y4"},
        {"compute-coeff=\"1\"", 10, 3, "P0", "X: envelopemixer with compute-coeff needs 14 parameters, 13 given"},
        {"mouse-precision=\"0\"", 10, 0, "P0", "X: mouse-precision can't be 0"},
        {"img-path=\"mix/pt\"", 10, 0, "P0", "Can't find image mix/pt0Off.png for envelopemixer X"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Make(c.attributes, c.params, c.coefficients, c.first), nullptr) << c.error;
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

TEST_F(EnvelopeMixerTest, OnlyTheFirstHighlightedSegmentShows)
{
    EnvelopeMixer* mixer = Make("hl-line-color=\"FFFF0000\"");
    ASSERT_NE(mixer, nullptr) << Error();
    // Highlights 3 before 2, so that the order of the calls differs from the order of the
    // segments. The slots count from 1, IsSegmentHighlighted from 0.
    CallSlot<void()>(*mixer, "segment-3-hl");
    CallSlot<void()>(*mixer, "segment-2-hl");
    EXPECT_TRUE(mixer->IsSegmentHighlighted(1));
    EXPECT_TRUE(mixer->IsSegmentHighlighted(2));
    CallSlot<void()>(*mixer, "segment-2-no-hl");
    // Each segment keeps its own flag: raising the second didn't clear the third above, and the
    // second goes off through its own slot.
    EXPECT_FALSE(mixer->IsSegmentHighlighted(1));
}

// ---- Graduation ----

class GraduationTest : public WidgetFixture
{
protected:
    // The sizes are parameters because the tick positions depend on the length along the scale:
    // the height normally, the width for left-to-right.
    GraduationComponent* Make(const std::string& attributes, int w = 40, int h = 200)
    {
        if (!Build("<graduation title=\"G\" x=\"0\" y=\"0\" w=\"" + Num(w) + "\" h=\"" + Num(h) + "\" " + attributes +
                   "/>"))
            return nullptr;
        return Find<GraduationComponent>("G");
    }

    static std::vector<std::pair<float, float>> Ticks(const GraduationComponent& graduation)
    {
        return graduation.GetTicks();
    }
};

TEST_F(GraduationTest, TicksTable)
{
    using Ticks = std::vector<std::pair<float, float>>;
    struct Case
    {
        std::string attributes;
        int w, h;
        Ticks expected;
    };
    // Expected ticks are pairs of pixel position and value. By default the scale runs upwards:
    // 0.25 sits at 200 - 0.25 * 200 = 150. Padding shortens both ends, so 220 px with 10 px of
    // padding gives 210 - 50 = 160. The factor scales the value and leaves the position alone.
    const Case cases[] = {
        {"graduation-step=\"0.25\"", 40, 200, {{200, 0}, {150, 0.25f}, {100, 0.5f}, {50, 0.75f}, {0, 1}}},
        {"graduation-step=\"0.25\" style=\"top-to-bottom\"", 40, 200, {{0, 0}, {50, 0.25f}, {100, 0.5f}, {150, 0.75f}, {200, 1}}},
        {"graduation-step=\"0.25\" style=\"left-to-right\" factor=\"100\"", 200, 20,
         {{0, 0}, {50, 25}, {100, 50}, {150, 75}, {200, 100}}},
        {"graduation-step=\"0.25\" padding=\"10\"", 40, 220, {{210, 0}, {160, 0.25f}, {110, 0.5f}, {60, 0.75f}, {10, 1}}},
        // Too close for min-distance: 0.05 lands 10 px from the start tick and is skipped.
        {"graduation-step=\"0.05\" min-distance=\"15\"", 40, 200,
         {{200, 0}, {180, 0.1f}, {160, 0.2f}, {140, 0.3f}, {120, 0.4f}, {100, 0.5f}, {80, 0.6f}, {60, 0.7f},
          {40, 0.8f}, {20, 0.9f}, {0, 1}}},
        // A mapping running downwards steps downwards.
        {"graduation-step=\"0.5\" mapping-min=\"1\" mapping-max=\"0\"", 40, 200, {{200, 1}, {100, 0.5f}, {0, 0}}},
    };
    for (const Case& c : cases)
    {
        GraduationComponent* graduation = Make(c.attributes, c.w, c.h);
        ASSERT_NE(graduation, nullptr) << Error();
        const Ticks ticks = graduation->GetTicks();
        // Fatal, since the loop below indexes the expected list by the number of ticks found.
        ASSERT_EQ(ticks.size(), c.expected.size()) << c.attributes;
        for (std::size_t i = 0; i < ticks.size(); ++i)
        {
            EXPECT_NEAR(ticks[i].first, c.expected[i].first, 0.01f) << c.attributes << " tick " << i;
            EXPECT_NEAR(ticks[i].second, c.expected[i].second, 1e-4f) << c.attributes << " tick " << i;
        }
    }
}

TEST_F(GraduationTest, TinyStepEndsAndZeroStepIsRefused)
{
    // Walking this step one by one would take a billion rounds for the 0..1 range, so the
    // component has to end on its own terms.
    GraduationComponent* graduation = Make("graduation-step=\"0.000000001\"");
    ASSERT_NE(graduation, nullptr) << Error();
    // Guards front() and back(), which are undefined on an empty vector.
    ASSERT_GE(graduation->GetTicks().size(), 2u);
    EXPECT_EQ(graduation->GetTicks().front().second, 0.0f);
    EXPECT_EQ(graduation->GetTicks().back().second, 1.0f);
    // Ticks at least 15 px apart leave room for 200 / 15 = 13 gaps, and both ends of the scale
    // must still be there; the bound is 15 ticks.
    EXPECT_LE(graduation->GetTicks().size(), 200u / 15u + 2u);
}

TEST_F(GraduationTest, CreationErrors)
{
    AddParam(90, "Gain", 0.5f);
    // Registered before any build, so that a graduation bound to Gain can take its range from
    // here.
    mExtras.mappings[90] = MappingTools::Mapping(-24.0f, 24.0f);
    const std::pair<const char*, const char*> cases[] = {
        {"graduation-step=\"0\"", "Graduation component G: graduation-step can't be 0."},
        {"style=\"diagonal\"", "Graduation component G: unknown style 'diagonal'."},
        {"param=\"Gain\" mapping-max=\"2\"",
         "Graduation component G: can't define mapping-type, mapping-min or mapping-max if param is defined."},
        {"factor=\"2x\"", "Unknown character in expression"},
    };
    for (const auto& [attributes, error] : cases)
    {
        // The third case gives the range twice, through the parameter and through an attribute,
        // which is refused instead of letting one win.
        EXPECT_EQ(Make(attributes), nullptr) << attributes;
        EXPECT_NE(Error().find(error), std::string::npos) << Error();
    }
    // The parameter's mapping is copied.
    GraduationComponent* graduation = Make("param=\"Gain\" graduation-step=\"12\"");
    ASSERT_NE(graduation, nullptr) << Error();
    const std::vector<std::pair<float, float>> ticks = graduation->GetTicks();
    // -24 to 24 in steps of 12 gives -24, -12, 0, 12 and 24. The step is in the mapping's units,
    // not in 0..1, and the value 0 falls in the middle of the 200 px.
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_EQ(ticks.front().second, -24.0f);
    EXPECT_NEAR(ticks[2].first, 100.0f, 0.01f);
    EXPECT_EQ(ticks.back().second, 24.0f);
}

} // namespace
} // namespace Velquin::Testing
