// The point-based envelope editors built from GUI XML: the interpolation, the multi-segment editor over its
// parameters (point count held to min..max, drags as one gesture per parameter, insertions and removals as
// undo transactions, handle bending, snapping, grid slot, edited point, status), the loopable editor's pins
// and sustain point, and the note curve editor's block, note table, refused blocks and note glow.
#include "PointDragSupport.h"
#include "UndoWidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/BasicMultiPointEnvelopEditor.h"
#include "jucevelquinlib/src/widgets/LoopableMultipointEnvelopEditor.h"
#include "jucevelquinlib/src/widgets/NoteCurveEditor.h"

#include <boost/any.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BasicMultiPointEnvelopEditor;
using JuceVelquinLib::DraggablePoint;
using JuceVelquinLib::GetExponentialInterpolation;
using JuceVelquinLib::IMultiPointEnvelopeEditor;
using JuceVelquinLib::LoopableMultipointEnvelopEditor;
using JuceVelquinLib::NoteCurveEditor;

// The number of items sets the steps of a discrete parameter: index i of n items is stored as i /
// (n - 1). Index 2 of 4 items is thus 2/3, the form in which the tests below expect indices to be
// written.
std::vector<std::string> Items(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back(std::to_string(i));
    return items;
}

TEST(ExponentialInterpolation, Table)
{
    struct Case
    {
        // The segment runs from (x0, y0) to (x1, y1), c is its curvature, and expected is the y at
        // x.
        float x0, y0, x1, y1, x, c, expected;
    };
    // Curvature 0 must give the straight line, though the exponential formula of the second row
    // would divide zero by zero there. The vertical segment has no width to divide by and gives (2
    // + 8) / 2 = 5.
    const Case cases[] = {
        {0, 0, 10, 10, 5, 0, 5.0f},
        {0, 0, 10, 10, 5, 1, 10.0f * std::expm1(0.5f) / std::expm1(1.0f)},
        {0, 2, 0, 8, 0, 3, 5.0f},   // a vertical segment gives the middle
        {0, 0, 10, 10, 10, 0, 10.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetExponentialInterpolation(c.x0, c.y0, c.x1, c.y1, c.x, c.c), c.expected, 1e-4f) << c.c;
    // The same point as in the second row, given as a plain number: 10 * 0.6487 / 1.7183 is about
    // 3.775. It checks the result independently of the formula used in the table.
    EXPECT_NEAR(GetExponentialInterpolation(0, 0, 10, 10, 5, 1), 3.775f, 1e-3f);
    // Overflowing curvatures never give NaN.
    EXPECT_FALSE(std::isnan(GetExponentialInterpolation(0, 0, 10, 10, 5, 1e6f)));
    // The exponential of 1e6 is infinite in a float, and a quotient of two infinities would be
    // NaN, which would then spread into the points drawn.
    EXPECT_FALSE(std::isnan(GetExponentialInterpolation(0, 0, 10, 10, 5, -1e6f)));
}

// ---- Multi-segment editor ----

constexpr std::int32_t kX0 = 100;          // x of slot i: 100 + 2i, y: 101 + 2i
// The id ranges must not meet. The largest envelope here has 16 slots and uses 100 to 131 for its
// points and 200 to 214 for its tensions, below the single parameters from 300 on.
constexpr std::int32_t kTension0 = 200;    // tension of segment j: 200 + j
// Despite its name this parameter holds the index of the last active point, so three active points
// are stored as index 2.
constexpr std::int32_t kCount = 300;
constexpr std::int32_t kEditedPoint = 301;
constexpr std::int32_t kEditedX = 302;
constexpr std::int32_t kEditedY = 303;
constexpr std::int32_t kAdded = 304;
constexpr std::int32_t kRemoved = 305;
constexpr std::int32_t kSnap = 306;
constexpr std::int32_t kSustain = 309;
constexpr std::int32_t kLoopStart = 310;
constexpr std::int32_t kLoopSwitch = 311;

// The edit history, journaling its transactions beside the parameter writes.
class MultiSegmentTest : public UndoWidgetFixture
{
protected:
    // The parameters of an envelope of `slots` point slots whose count parameter has `countItems` items,
    // `points` of them active, laid out evenly from y 0.2 upwards.
    void AddEnvelope(int slots, int points, int countItems = -1)
    {
        // Params and Make read this number for the child nodes and for max-points, so AddEnvelope
        // has to run before Make.
        mSlots = slots;
        for (int i = 0; i < slots; ++i)
        {
            // Slots past the last active point share its x of 1. Four slots with three points get
            // 0, 0.5, 1 and 1. The test for more than one point avoids a division by zero.
            const float x = points > 1 ? static_cast<float>(std::min(i, points - 1)) / static_cast<float>(points - 1) : 0.0f;
            AddParam(kX0 + 2 * i, "X" + std::to_string(i), x);
            AddParam(kX0 + 2 * i + 1, "Y" + std::to_string(i), 0.2f + 0.1f * static_cast<float>(i % 5));
        }
        // A segment lies between two points, so there is one tension fewer than there are slots.
        // The value 0.5 stands for a straight segment.
        for (int j = 0; j + 1 < slots; ++j)
            AddParam(kTension0 + j, "T" + std::to_string(j), 0.5f);
        // A negative countItems means one item per slot. Tests pass a larger number to give the
        // count parameter more steps than the editor has slots.
        const int items = countItems < 0 ? slots : countItems;
        // The added 0.001 puts the value just above its step, so an index obtained by cutting off
        // the fraction does not come out one too low through rounding. There must be at least two
        // items, or the divisor is zero.
        AddParam(kCount, "EnvelopLastActivePointIndex", static_cast<float>(points - 1) / static_cast<float>(items - 1) + 0.001f)
            .items = Items(items);
        AddParam(kEditedPoint, "Env Edited Point", 0.0f).items = Items(slots);
        AddParam(kEditedX, "Env Edited X", 0.0f);
        AddParam(kEditedY, "Env Edited Y", 0.0f);
        AddParam(kAdded, "Env Added Point", 0.0f);
        AddParam(kRemoved, "Env Removed Point", 0.0f);
        // Snapping is off by default, and Params does not list this parameter. A test that wants
        // it sets the value and passes the node to Make as extra.
        AddParam(kSnap, "Env Snap To Grid", 0.0f);
        AddParam(kSustain, "Env Sustain Point", 0.0f).items = Items(slots);
        AddParam(kLoopStart, "Env Loop Start", 0.0f).items = Items(slots);
        AddParam(kLoopSwitch, "Env Display Sust Point", 0.0f);
    }

    // Lists the points first as X0, Y0, X1, Y1 and so on, then the tensions, then the single
    // parameters. The three loop parameters are added only for the loopable editor.
    std::string Params(bool loop = false) const
    {
        std::string children;
        for (int i = 0; i < mSlots; ++i)
            children += "<multiple_params param=\"X" + std::to_string(i) + "\"/><multiple_params param=\"Y" +
                        std::to_string(i) + "\"/>";
        for (int j = 0; j + 1 < mSlots; ++j)
            children += "<multiple_params param=\"T" + std::to_string(j) + "\"/>";
        for (const char* role : {"EnvelopLastActivePointIndex", "Env Edited Point", "Env Edited X", "Env Edited Y",
                                 "Env Added Point", "Env Removed Point"})
            children += std::string("<multiple_params param=\"") + role + "\" title=\"" + role + "\"/>";
        if (loop)
            for (const char* role : {"Env Sustain Point", "Env Loop Start", "Env Display Sust Point"})
                children += std::string("<multiple_params param=\"") + role + "\"/>";
        return children;
    }

    // Builds the editor, 400 by 200, with max-points equal to the slot count, and returns null
    // with the reason in Error() when the build is refused. The tag decides whether the loop
    // parameters are listed, so Editor and tag must be chosen together.
    template <typename Editor = BasicMultiPointEnvelopEditor>
    Editor* Make(const std::string& attributes = std::string(), const std::string& extra = std::string(),
                 const std::string& tag = "multisegment")
    {
        const std::string xml = "<" + tag + " title=\"E\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" segment-color=\"FF00FF80\" max-points=\"" +
                                std::to_string(mSlots) + "\" " + attributes + ">" +
                                Params(tag == "loopablemultisegment") + extra + "</" + tag + ">";
        if (!BuildWithHistory(xml, &mSpy))
            return nullptr;
        // Writes made during the build are dropped, so a test's journal starts with its own first
        // action.
        mTable.journal.clear();
        return Find<Editor>("E");
    }

    std::vector<std::string> Gestures() const { return GestureLines(mTable); }

    // Six points, the loop on from point 1 to point 2.
    LoopableMultipointEnvelopEditor* MakeLooped()
    {
        // Five of the six slots are active, which leaves room for the one insertion a loop test
        // makes. The loop values are set before Make, so the editor finds them when it is built.
        AddEnvelope(6, 5);
        mTable.Get(kLoopSwitch).value = 1.0f;
        mTable.Get(kLoopStart).value = 1.0f / 5.0f + 0.001f;
        mTable.Get(kSustain).value = 2.0f / 5.0f + 0.001f;
        return Make<LoopableMultipointEnvelopEditor>("", "", "loopablemultisegment");
    }

    static void GridSlot(BasicMultiPointEnvelopEditor& editor, double size)
    {
        // The slot is reached as a GUI connection would reach it, by name and through a
        // type-erased entry.
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(editor.GetSlot("SetGridSize", entry));
        // The cast must name the exact function type, two doubles and no result, or any_cast
        // throws.
        boost::any_cast<std::function<void(double, double)>>(entry.value)(size, 0.0);
    }

    // The journal's lines that start with one of the prefixes.
    std::vector<std::string> Lines(std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : mTable.journal)
            for (const char* prefix : prefixes)
                if (line.rfind(prefix, 0) == 0)
                {
                    lines.push_back(line);
                    // A line is taken once, even when more than one prefix fits it.
                    break;
                }
        return lines;
    }

    int mSlots = 4;
    // The spy writes its transaction lines into the table's journal, so they stand in true order
    // among the parameter edits. The table is a member of a base class and thus exists before the
    // spy is built.
    SpyPresets mSpy{mTable};
};

TEST_F(MultiSegmentTest, PointCountIsHeldBetweenMinAndMaxPoints)
{
    struct Case
    {
        int items;
        int active;
        // Eleven active points of twelve items are held down to the 4 slots, and a single point is
        // raised to 2. The first row needs no correction.
        int expected;
    };
    // A count parameter with more items than "max-points" must not reach past the per-point arrays.
    for (const Case& c : {Case{4, 3, 3}, Case{12, 11, 4}, Case{12, 1, 2}})
    {
        AddEnvelope(4, c.active, c.items);
        BasicMultiPointEnvelopEditor* editor = Make();
        ASSERT_NE(editor, nullptr) << Error();
        EXPECT_EQ(editor->GetN(), c.expected) << c.items << "/" << c.active;
        // The last point is pinned to the right edge and the first to the left.
        EXPECT_EQ(editor->GetPointCentre(0).x, 0);
        EXPECT_EQ(editor->GetPointCentre(editor->GetN() - 1).x, 400);
        // On the twelve-item rows this value names index 11, twelve points. The limit must
        // therefore hold for later changes as well as at the build.
        mTable.SetValue(0, kCount, 1.0f);
        EXPECT_EQ(editor->GetN(), 4);
    }
}

TEST_F(MultiSegmentTest, CreationErrorsAreExact)
{
    AddEnvelope(4, 3);
    // The XML is written out here because Make always supplies both segment-color and max-points.
    EXPECT_FALSE(BuildWithHistory("<multisegment title=\"E\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" max-points=\"4\">" +
                                  Params() + "</multisegment>"));
    EXPECT_NE(Error().find("Attribute (segment-color) required not defined"), std::string::npos) << Error();
    EXPECT_FALSE(BuildWithHistory("<multisegment title=\"E\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" segment-color=\"FFFFFFFF\">" +
                                  Params() + "</multisegment>"));
    EXPECT_NE(Error().find("Attribute (max-points) required not defined"), std::string::npos) << Error();
    EXPECT_FALSE(BuildWithHistory("<multisegment title=\"E\" x=\"0\" y=\"0\" w=\"400\" h=\"200\" segment-color=\"FFFFFFFF\" "
                                  "max-points=\"1\">" + Params() + "</multisegment>"));
    EXPECT_NE(Error().find("BasicMultiPointEnvelopEditor needs at least 2 points"), std::string::npos) << Error();
    AddParam(kSnap, "Env Snap To Grid", 0.0f);
    // Listing the snap parameter is what makes grid-size required. The other tests build without
    // either.
    EXPECT_EQ(Make("", "<multiple_params param=\"Env Snap To Grid\"/>"), nullptr);
    EXPECT_NE(Error().find("Attribute (grid-size) required not defined"), std::string::npos) << Error();
}

TEST_F(MultiSegmentTest, PointDragIsOneGesturePerParameterWritten)
{
    AddEnvelope(4, 3);
    BasicMultiPointEnvelopEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    DraggablePoint* point = editor->GetPoint(1);
    ASSERT_NE(point, nullptr);
    // The width serves for both coordinates because the point is square.
    const juce::Point<float> centre(static_cast<float>(point->getWidth() / 2), static_cast<float>(point->getWidth() / 2));
    Drag(*point, centre, centre + juce::Point<float>(30.0f, -40.0f));
    // Both gestures open before either closes, x before y, and the drag's steps add no further
    // begin or end.
    const std::vector<std::string> expected = {"begin " + std::to_string(kX0 + 2), "begin " + std::to_string(kX0 + 3),
                                               "end " + std::to_string(kX0 + 2), "end " + std::to_string(kX0 + 3)};
    EXPECT_EQ(Gestures(), expected);
    // With three points the middle one starts at 0.5 * 400 = 200, and 30 pixels to the right makes
    // 230.
    EXPECT_NEAR(mTable.Get(kX0 + 2).value, 230.0f / 400.0f, 1e-4f);
    EXPECT_NEAR(mTable.Get(kX0 + 3).value, editor->GetY(1), 1e-6f);
    EXPECT_TRUE(editor->GetOpenGestures().empty());
    // A point dragged past its right neighbour stops on it.
    Drag(*point, centre, centre + juce::Point<float>(400.0f, 0.0f));
    // The points must stay in order along x, so the neighbour is a limit. Sharing its x is
    // allowed, passing it is not.
    EXPECT_EQ(editor->GetPointCentre(1).x, editor->GetPointCentre(2).x);
}

TEST_F(MultiSegmentTest, BackgroundClickInsertsAndRightClickRemovesInOneTransactionEach)
{
    AddEnvelope(4, 3);
    BasicMultiPointEnvelopEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    const float tension0 = editor->GetTension(0);
    // The press at x 100 falls between the points at 0 and 200, so the new point takes index 1 and
    // the old middle point moves up to 2.
    Drag(*editor, {100.0f, 120.0f}, {110.0f, 100.0f});
    ASSERT_EQ(editor->GetN(), 4);
    // Four points mean last index 3 of 0..3, which is stored as 1.0.
    EXPECT_EQ(mTable.Get(kCount).value, 1.0f);
    // The same gesture dragged the new point; the left segment kept its tension, the new one is straight.
    EXPECT_EQ(editor->GetPointCentre(1).x, 110);
    EXPECT_EQ(editor->GetTension(0), tension0);
    EXPECT_EQ(editor->GetTension(1), 0.5f);
    // The added point is reported as its index plus one: index 1 becomes 2 of 3.
    EXPECT_NEAR(mTable.Get(kAdded).value, 2.0f / 3.0f, 1e-6f);
    // The insertion's writes lie inside one transaction, each a complete edit; the drag's come after.
    const std::vector<std::string> lines = Lines({"transaction", "begin", "end"});
    // At least three lines are needed for an opening, some edit and a close, and front() below
    // needs a list that is not empty.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "transaction E : Adding Point");
    const auto close = std::find(lines.begin(), lines.end(), "transaction end");
    ASSERT_NE(close, lines.end());
    EXPECT_EQ(std::count(lines.begin(), close, "transaction E : Adding Point"), 1);
    // Equal numbers of begin and end up to the close show that no gesture of the insertion stays
    // open across the transaction's end.
    EXPECT_EQ(std::count_if(lines.begin(), close, [](const std::string& l) { return l.rfind("begin", 0) == 0; }),
              std::count_if(lines.begin(), close, [](const std::string& l) { return l.rfind("end", 0) == 0; }));
    // The drag of the new point begins after the close, so it is not part of the insertion's
    // transaction.
    EXPECT_NE(std::find(close, lines.end(), "begin " + std::to_string(kX0 + 2)), lines.end());
    EXPECT_TRUE(editor->GetOpenGestures().empty());
    EXPECT_FALSE(mSpy.undo.IsTransactionOpen());
    mTable.journal.clear();

    DraggablePoint* point = editor->GetPoint(1);
    const juce::Point<float> centre(static_cast<float>(point->getWidth() / 2), static_cast<float>(point->getWidth() / 2));
    // Press and release at the same place with the right button: the removal needs no movement.
    Drag(*point, centre, centre, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(editor->GetN(), 3);
    EXPECT_EQ(Lines({"transaction"}), (std::vector<std::string>{"transaction E : Removing Point", "transaction end"}));
    // The first point is never removed; at max points the background adds nothing.
    Drag(*editor->GetPoint(0), centre, centre, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(editor->GetN(), 3);
    Drag(*editor, {100.0f, 120.0f}, {100.0f, 120.0f});
    // The click before this one filled the last free slot, bringing the count from 3 to 4. This
    // one meets a full editor and changes nothing.
    Drag(*editor, {300.0f, 120.0f}, {300.0f, 120.0f});
    EXPECT_EQ(editor->GetN(), 4);
    // A full editor answers -1, where a successful insertion returns the index of the new point.
    EXPECT_EQ(editor->AddPoint(200, 100, 0.5f, 0.5f, true), -1);
    // Every begin was closed.
    int begins = 0;
    int ends = 0;
    // These are the lines since the journal was last cleared: the removal, the refused clicks and
    // the second insertion.
    for (const std::string& line : Gestures())
        (line.rfind("begin", 0) == 0 ? begins : ends)++;
    EXPECT_EQ(begins, ends);
}

TEST_F(MultiSegmentTest, CtrlDragBendsTenTimesSlower)
{
    AddEnvelope(4, 3);
    BasicMultiPointEnvelopEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    auto* handle = dynamic_cast<IMultiPointEnvelopeEditor::BendableSegment*>(editor->GetSegment(0));
    ASSERT_NE(handle, nullptr);
    // Curvature is set back to 0 first, so both runs start from the same shape and differ only in
    // the modifier. It is read before the release, straight from the drag of 5 pixels upwards.
    const auto bend = [&](juce::ModifierKeys mods) {
        handle->mCurvature = 0.0f;
        handle->mouseDown(DragEvent(*handle, {5, 5}, {5, 5}, mods));
        handle->mouseDrag(DragEvent(*handle, {5, 5}, {5, 0}, mods));
        const float c = handle->mCurvature;
        handle->mouseUp(DragEvent(*handle, {5, 5}, {5, 0}, mods));
        return c;
    };
    const float plain = bend(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    const float fine = bend(juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    // A bend of zero would make the quotient below zero over zero.
    ASSERT_NE(plain, 0.0f);
    // The bend works on ln(1 + c): a plain step moves it ten times as far.
    EXPECT_NEAR(std::log1p(plain) / std::log1p(fine), 10.0f, 1e-3f);
    // Each bend wrote the tension as one gesture.
    const std::string tension = std::to_string(kTension0);
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin " + tension, "end " + tension, "begin " + tension,
                                                    "end " + tension}));
}

TEST_F(MultiSegmentTest, SnappingAndGridSize)
{
    AddEnvelope(4, 3);
    // The snap parameter is on before the build, so the editor must read its starting value and
    // not only later changes.
    mTable.Get(kSnap).value = 1.0f;
    BasicMultiPointEnvelopEditor* editor = Make("grid-size=\"4\"", "<multiple_params param=\"Env Snap To Grid\"/>");
    ASSERT_NE(editor, nullptr) << Error();
    ASSERT_TRUE(editor->IsSnapOn());
    // Grid size 4 puts lines at each quarter. Pixel 108 is 0.27, close enough to be pulled to
    // 0.25, while pixel 120 is 0.30 and stays as it is.
    EXPECT_FLOAT_EQ(editor->PixelToX(108, 0), 0.25f); // 0.27 of the width
    EXPECT_FLOAT_EQ(editor->PixelToX(120, 0), 0.30f);
    // A larger size gives a coarser grid. The negative size comes last, after the grid has gone to
    // 32, so the 128 expected for it must come from this call.
    for (const auto& [size, grid] : {std::pair<double, int>{0.2, 128}, {0.4, 64}, {0.9, 32}, {-1.0, 128}})
    {
        GridSlot(*editor, size);
        EXPECT_EQ(editor->GetGridX(), grid) << size;
    }
}

TEST_F(MultiSegmentTest, AddedPointAndEditedPointOnePastTheEnd)
{
    AddEnvelope(16, 4);
    BasicMultiPointEnvelopEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    // Halfway between points 2 and 3, so the new point takes index 3 and the old last point
    // becomes index 4.
    const int x = (editor->GetPointCentre(2).x + editor->GetPointCentre(3).x) / 2;
    ASSERT_EQ(editor->AddPoint(x, 100, 0.5f, 0.5f, true), 3);
    // Index 3 is again reported plus one, as 4 of the 15 steps that 16 slots give.
    EXPECT_NEAR(mTable.Get(kAdded).value, 4.0f / 15.0f, 1e-6f);
    // "Edited Point" naming index N highlights N - 1 and writes that back.
    const int n = editor->GetN();
    // There are now five points, indices 0 to 4, so index 5 lies one past the end. The editor
    // highlights 4 and corrects the parameter to 4/15.
    mTable.SetValue(0, kEditedPoint, static_cast<float>(n) / 15.0f + 0.001f);
    EXPECT_EQ(editor->GetHighlightedIndex(), n - 1);
    EXPECT_NEAR(mTable.Get(kEditedPoint).value, static_cast<float>(n - 1) / 15.0f, 1e-6f);
}

TEST_F(MultiSegmentTest, StatusSlotReachesOnlyItsOwnIndex)
{
    AddEnvelope(4, 3);
    BasicMultiPointEnvelopEditor* editor = Make("index=\"2\"");
    ASSERT_NE(editor, nullptr) << Error();
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(editor->GetSlot("Status", entry));
    auto status = boost::any_cast<std::function<void(int, int)>>(entry.value);
    // The index attribute counts from 1 and the slot's first argument from 0. An editor with index
    // 2 therefore ignores 0 and answers to 1.
    status(0, 1);
    EXPECT_EQ(editor->GetStatus(), 3);
    status(1, 1);
    EXPECT_EQ(editor->GetStatus(), 1);
    // Status 1 takes away editing and hides the points, and status 3 below brings them back.
    EXPECT_FALSE(editor->IsEditable());
    EXPECT_FALSE(editor->GetPoint(0)->isVisible());
    status(1, 3);
    EXPECT_TRUE(editor->IsActive());
    EXPECT_TRUE(editor->GetPoint(0)->isVisible());
}

TEST_F(MultiSegmentTest, EditorClosedMidDragLeavesNoGestureOpen)
{
    AddEnvelope(4, 3);
    BasicMultiPointEnvelopEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    DraggablePoint* point = editor->GetPoint(1);
    const juce::Point<float> centre(32.0f, 32.0f);
    point->mouseDown(DragEvent(*point, centre, centre));
    // No mouse-up follows: the x and y gestures are still open when the editor is destroyed.
    point->mouseDrag(DragEvent(*point, centre, centre + juce::Point<float>(10.0f, 10.0f)));
    ASSERT_FALSE(editor->GetOpenGestures().empty());
    // The editor pointer is invalid once the tree is gone, so what follows reads only the journal,
    // which belongs to the fixture's table.
    mBuilder.reset();
    mRoot.reset();
    int begins = 0;
    int ends = 0;
    for (const std::string& line : Gestures())
        (line.rfind("begin", 0) == 0 ? begins : ends)++;
    // Exactly one begin each for x and y, and closing the editor must supply both matching ends.
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(MultiSegmentTest, LoopableEditorClosedWhileItsPinIsDraggedLeavesNoGestureOpen)
{
    LoopableMultipointEnvelopEditor* editor = MakeLooped();
    ASSERT_NE(editor, nullptr) << Error();
    // Pin 0 marks the loop's start and pin 1 its end.
    auto* pin = editor->GetPin(1);
    ASSERT_NE(pin, nullptr);
    pin->mouseDown(DragEvent(*pin, {2, 2}, {2, 2}));
    pin->mouseDrag(DragEvent(*pin, {2, 2}, {200, 2}));
    ASSERT_FALSE(Gestures().empty());
    mBuilder.reset();
    mRoot.reset();
    const std::vector<std::string> lines = Gestures();
    const auto begins =
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("begin", 0) == 0; });
    EXPECT_GT(begins, 0);
    // The list holds only begin and end lines, so begins making up exactly half of it means that
    // each has its end.
    EXPECT_EQ(begins * 2, static_cast<std::ptrdiff_t>(lines.size())) << ::testing::PrintToString(lines);
}

// ---- Loopable editor ----

TEST_F(MultiSegmentTest, LoopPinsAndSustainPoint)
{
    LoopableMultipointEnvelopEditor* editor = MakeLooped();
    ASSERT_NE(editor, nullptr) << Error();
    ASSERT_TRUE(editor->IsLoopOn());
    EXPECT_EQ(editor->GetLoopStart(), 1);
    EXPECT_EQ(editor->GetLoopEnd(), 2);
    // Dragging the end pin over the last point stops one before it.
    auto* pin = editor->GetPin(1);
    ASSERT_NE(pin, nullptr);
    pin->mouseDown(DragEvent(*pin, {2, 2}, {2, 2}));
    // The drag goes beyond the 400 pixel width. Five points are active, so the last is index 4 and
    // the loop end stops at 3.
    pin->mouseDrag(DragEvent(*pin, {2, 2}, {600, 2}));
    pin->mouseUp(DragEvent(*pin, {2, 2}, {600, 2}));
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    EXPECT_NEAR(mTable.Get(kSustain).value, 3.0f / 5.0f, 1e-6f);
    // The start pin dragged over the end pin stops one point before it.
    pin = editor->GetPin(0);
    pin->mouseDown(DragEvent(*pin, {2, 2}, {2, 2}));
    pin->mouseDrag(DragEvent(*pin, {2, 2}, {600, 2}));
    pin->mouseUp(DragEvent(*pin, {2, 2}, {600, 2}));
    // The end stands at 3 now, so the start can go no further than 2: the loop keeps at least one
    // segment.
    EXPECT_EQ(editor->GetLoopStart(), 2);
    // Inserting before the loop start moves both indices up and rewrites both parameters.
    const int x = (editor->GetPointCentre(0).x + editor->GetPointCentre(1).x) / 2;
    // The new point takes index 1, ahead of the loop. Start and end go from 2 and 3 to 3 and 4, so
    // they stay on the same points as before.
    ASSERT_EQ(editor->AddPoint(x, 100, 0.5f, 0.5f, true), 1);
    EXPECT_EQ(editor->GetLoopStart(), 3);
    EXPECT_EQ(editor->GetLoopEnd(), 4);
    EXPECT_NEAR(mTable.Get(kLoopStart).value, 3.0f / 5.0f, 1e-6f);
    EXPECT_NEAR(mTable.Get(kSustain).value, 4.0f / 5.0f, 1e-6f);
}

TEST_F(MultiSegmentTest, SustainPointWithLoopOff)
{
    AddEnvelope(6, 5);
    auto* editor = Make<LoopableMultipointEnvelopEditor>("", "", "loopablemultisegment");
    ASSERT_NE(editor, nullptr) << Error();
    // The loop switch keeps its default of 0, so only the sustain point is in use. It shares its
    // index with the loop end, which is why the checks read GetLoopEnd.
    ASSERT_FALSE(editor->IsLoopOn());
    // The loop end set to the last point makes the point before it the sustain point, written back.
    mTable.SetValue(0, kSustain, 4.0f / 5.0f + 0.001f);
    EXPECT_EQ(editor->GetLoopEnd(), 3);
    EXPECT_NEAR(mTable.Get(kSustain).value, 3.0f / 5.0f, 1e-6f);
    // The image on a point is the sustain mark. It must move with the index, so the old point
    // loses it when a new one gains it.
    EXPECT_TRUE(editor->GetPoint(3)->IsDisplayingImage());
    // A double-click moves the sustain mark; with the loop on nothing happens.
    editor->OnPointDoubleClicked(editor->GetPoint(2), 2, DragEvent(*editor->GetPoint(2), {1, 1}, {1, 1}));
    EXPECT_EQ(editor->GetLoopEnd(), 2);
    EXPECT_TRUE(editor->GetPoint(2)->IsDisplayingImage());
    EXPECT_FALSE(editor->GetPoint(3)->IsDisplayingImage());
    editor->SetLoopOn(true);
    // The handler is called directly, without a real double-click. The index stays at 2 because
    // the pins are in charge while the loop is on.
    editor->OnPointDoubleClicked(editor->GetPoint(1), 1, DragEvent(*editor->GetPoint(1), {1, 1}, {1, 1}));
    EXPECT_EQ(editor->GetLoopEnd(), 2);
}

// ---- Note curve editor ----

constexpr std::int32_t kNote0 = 1000;
// The 128 note parameters take ids 1000 to 1127, so the curve and the table lie clear of them.
constexpr std::int32_t kCurve = 1200;
constexpr std::int32_t kTable = 1201;

class NoteCurveTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        for (int k = 0; k < 128; ++k)
            AddParam(kNote0 + k, "Note" + std::to_string(k), 0.0f);
        TestParam& curve = AddParam(kCurve, "NoteCurve", 0.0f);
        // The curve and the table hold bytes instead of a number, and this flag marks such a
        // parameter.
        curve.data = true;
        NoteCurveEditor::Block block;
        // Two points make the smallest valid curve. Only the second is filled in, at (1, 1); the
        // first keeps the block's default values.
        block.count = 2;
        block.x[1] = 1.0f;
        block.y[1] = 1.0f;
        curve.bytes = Bytes(block);
        AddParam(kTable, "NoteTable", 0.0f).data = true;
    }

    // Copies the block's memory as it stands, so the size must equal NoteCurveEditor::kBlockSize.
    // The drag test checks that against the bytes stored in SetUp.
    static std::vector<std::uint8_t> Bytes(const NoteCurveEditor::Block& block)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&block);
        return std::vector<std::uint8_t>(bytes, bytes + sizeof(block));
    }

    // The params argument cuts the list short: 128 gives the notes alone, 129 adds the curve and
    // 130 adds the table. The order is fixed as notes, curve, table.
    NoteCurveEditor* Make(const std::string& attributes = "max-points=\"32\"", int params = 130)
    {
        std::string children;
        for (int k = 0; k < 128 && k < params; ++k)
            children += "<multiple_params param=\"Note" + std::to_string(k) + "\"/>";
        if (params > 128)
            children += "<multiple_params param=\"NoteCurve\"/>";
        if (params > 129)
            children += "<multiple_params param=\"NoteTable\"/>";
        if (!Build("<notecurveeditor title=\"N\" x=\"0\" y=\"0\" w=\"381\" h=\"200\" segment-color=\"FFFF8000\" " +
                   attributes + ">" + children + "</notecurveeditor>"))
            return nullptr;
        // Clears what the build wrote, so the gestures seen later belong to the test's own drag.
        mTable.journal.clear();
        return Find<NoteCurveEditor>("N");
    }
};

TEST_F(NoteCurveTest, DragWritesTheWholeBlockAndTheTableAsOneGesture)
{
    NoteCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    ASSERT_EQ(editor->GetN(), 2);
    // The straight curve from the top left to the bottom right falls linearly over the notes.
    const std::vector<std::uint8_t>& initial = mTable.Get(kCurve).bytes;
    ASSERT_EQ(initial.size(), NoteCurveEditor::kBlockSize);
    DraggablePoint* point = editor->GetPoint(1);
    // Moves the last point 12 pixels up. Its x stays pinned to the right edge, hence the 1.0
    // expected for block.x[1].
    Drag(*point, {32.0f, 32.0f}, {32.0f, 20.0f});
    const std::vector<std::uint8_t>& written = mTable.Get(kCurve).bytes;
    ASSERT_EQ(written.size(), NoteCurveEditor::kBlockSize);
    NoteCurveEditor::Block block;
    // Copying into a real block avoids reading the byte vector through a pointer of another type.
    std::memcpy(&block, written.data(), sizeof(block));
    EXPECT_EQ(block.count, 2u);
    EXPECT_EQ(block.x[1], 1.0f);
    EXPECT_NEAR(block.y[1], editor->GetY(1), 1e-6f);
    // The entry past the last point is zero, so unused slots are written in a defined state along
    // with the active ones.
    EXPECT_EQ(block.x[2], 0.0f);
    const std::vector<std::uint8_t>& table = mTable.Get(kTable).bytes;
    ASSERT_EQ(table.size(), NoteCurveEditor::kTableSize);
    float notes[128];
    std::memcpy(notes, table.data(), sizeof(notes));
    const float P = 64.0f;
    const float H = 200.0f;
    // The first point's centre lies half a point, 32 pixels, below the top of the 200 pixel
    // editor, so note 0 gets 1 - 0.16 = 0.84. Table values grow upwards while pixels grow
    // downwards.
    EXPECT_NEAR(notes[0], 1.0f - (P / 2.0f) / H, 1e-4f);
    EXPECT_NEAR(notes[127], 1.0f - static_cast<float>(editor->GetPointCentre(1).y) / H, 1e-4f);
    EXPECT_GT(notes[10], notes[100]);
    // The curve and its note table change together: both gestures open before the first one
    // closes.
    const std::vector<std::string> gestures = {"begin 1200", "begin 1201", "end 1200", "end 1201"};
    std::vector<std::string> seen;
    for (const std::string& line : mTable.journal)
        if (line.rfind("begin", 0) == 0 || line.rfind("end", 0) == 0)
            seen.push_back(line);
    EXPECT_EQ(seen, gestures);
}

TEST_F(NoteCurveTest, EditorClosedMidDragLeavesNoGestureOpen)
{
    NoteCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    DraggablePoint* point = editor->GetPoint(1);
    point->mouseDown(DragEvent(*point, {32.0f, 32.0f}, {32.0f, 32.0f}));
    point->mouseDrag(DragEvent(*point, {32.0f, 32.0f}, {32.0f, 20.0f}));
    ASSERT_FALSE(editor->GetOpenGestures().empty());
    // Destroying the editor must close the gestures of the curve and of the table. The expected
    // lines are the same as for a drag that ends normally.
    mBuilder.reset();
    mRoot.reset();
    const std::vector<std::string> gestures = {"begin 1200", "begin 1201", "end 1200", "end 1201"};
    EXPECT_EQ(GestureLines(mTable), gestures);
}

TEST_F(NoteCurveTest, CorruptedBlocksAreRefusedAndTheCurveKept)
{
    NoteCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    LogCapture log("preset error\n");
    // A copy and not a reference, so it still holds the old state if the editor's own model
    // changes.
    const NoteCurveEditor::Block kept = editor->GetModel();
    NoteCurveEditor::Block big;
    big.count = 40;
    NoteCurveEditor::Block justAbove;
    // One more than the 32 points allowed, to test the limit exactly; 40 above is well past it.
    justAbove.count = 33;
    NoteCurveEditor::Block nan;
    nan.count = 3;
    // The bad number sits within the active points, as does the infinity in the next block, so the
    // count alone would not reveal it.
    nan.x[1] = std::numeric_limits<float>::quiet_NaN();
    NoteCurveEditor::Block inf;
    inf.count = 2;
    inf.y[0] = std::numeric_limits<float>::infinity();
    // Shorter than a block, so it has to be refused by its length before its fields are read.
    const std::vector<std::uint8_t> shortBlock(100, 0);
    for (const std::vector<std::uint8_t>& bytes : {Bytes(big), Bytes(justAbove), Bytes(nan), Bytes(inf), shortBlock})
    {
        EXPECT_FALSE(editor->ConsumeGuiData(bytes.data(), bytes.size()));
        EXPECT_EQ(editor->GetModel().count, kept.count);
        EXPECT_EQ(editor->GetN(), 2);
    }
    // One message for each of the five refused blocks.
    EXPECT_EQ(log.Matching("Note curve editor : corrupted preset data").size(), 5u);
    // A count of 1 is repaired to two points; values out of range are clamped.
    NoteCurveEditor::Block one;
    one.count = 1;
    one.y[0] = 3.0f;
    one.curvature[0] = 1000.0f;
    // The result is false although the block is taken over, because its values had to be changed
    // first. False alone therefore does not mean that the old curve was kept.
    EXPECT_FALSE(editor->ConsumeGuiData(&one, sizeof(one)));
    EXPECT_EQ(editor->GetModel().count, 2u);
    EXPECT_EQ(editor->GetModel().y[0], 1.0f);
    EXPECT_EQ(editor->GetModel().curvature[0], editor->GetMaxTension());
    NoteCurveEditor::Block three;
    three.count = 3;
    three.x[1] = 0.5f;
    three.x[2] = 1.0f;
    // A valid block needs no repair, so this is the one call here that returns true.
    EXPECT_TRUE(editor->ConsumeGuiData(&three, sizeof(three)));
    EXPECT_EQ(editor->GetN(), 3);
}

TEST_F(NoteCurveTest, CreationErrors)
{
    // 129 parameters leave out the note table, which the editor needs by default. With
    // send-to-processor at 0 the same list is accepted.
    EXPECT_EQ(Make("max-points=\"32\"", 129), nullptr);
    EXPECT_NE(Error().find("Note curve editor - Wrong number of parameters"), std::string::npos) << Error();
    EXPECT_NE(Make("max-points=\"32\" send-to-processor=\"0\"", 129), nullptr) << Error();
    // The block has room for 32 points, so 33 is refused even with a complete parameter list.
    EXPECT_EQ(Make("max-points=\"33\""), nullptr);
    EXPECT_NE(Error().find("max-points"), std::string::npos) << Error();
}

TEST_F(NoteCurveTest, InternalParametersWithNegativeIdsAreWritten)
{
    // Internal parameters have negative ids: only -1 means "none".
    constexpr std::int32_t kInternalCurve = -2147483000;
    constexpr std::int32_t kInternalTable = -2147482999;
    AddParam(kInternalCurve, "InternalCurve").data = true;
    AddParam(kInternalTable, "InternalTable").data = true;
    std::string children;
    for (int k = 0; k < 128; ++k)
        children += "<multiple_params param=\"Note" + std::to_string(k) + "\"/>";
    children += "<multiple_params param=\"InternalCurve\"/><multiple_params param=\"InternalTable\"/>";
    ASSERT_TRUE(Build("<notecurveeditor title=\"N\" x=\"0\" y=\"0\" w=\"381\" h=\"200\" segment-color=\"FFFF8000\" "
                      "max-points=\"32\">" + children + "</notecurveeditor>")) << Error();
    NoteCurveEditor* editor = Find<NoteCurveEditor>("N");
    ASSERT_NE(editor, nullptr);
    // No curve bytes were given to this parameter, yet the editor has a second point to drag.
    Drag(*editor->GetPoint(1), {32.0f, 32.0f}, {32.0f, 20.0f});
    // The full sizes show that the drag's writes reached both parameters. A test for negative ids
    // would have left them unwritten.
    EXPECT_EQ(mTable.Get(kInternalCurve).bytes.size(), NoteCurveEditor::kBlockSize);
    EXPECT_EQ(mTable.Get(kInternalTable).bytes.size(), NoteCurveEditor::kTableSize);
    EXPECT_TRUE(editor->GetOpenGestures().empty());
}

TEST_F(NoteCurveTest, PlayedNotesGlowAndFade)
{
    NoteCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    // A value of 0 is no played note and must not start the fading.
    mTable.SetValue(0, kNote0 + 60, 0.0f);
    EXPECT_FALSE(editor->IsFading());
    mTable.SetValue(0, kNote0 + 60, 0.5f);
    // A played note starts with an activity of 20, which each timer tick lowers until it reaches
    // 0.
    EXPECT_EQ(editor->GetNoteActivity(60), 20);
    EXPECT_EQ(editor->GetNoteLevel(60), 100);
    ASSERT_TRUE(editor->IsFading());
    // The callback is called directly, so the test does not depend on real time. Twenty ticks use
    // up the activity of 20, and fading stops once no note glows.
    for (int tick = 0; tick < 20; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetNoteActivity(60), 0);
    EXPECT_FALSE(editor->IsFading());
}

} // namespace
} // namespace Velquin::Testing
