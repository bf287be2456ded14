// The basic and velocity curve editors built from GUI XML: fixed ends, insertion between neighbours and
// the same drag, neighbours as limits, the point limit, removal, the gap, resizing; the velocity editor's
// id list, the count held to the pairs, quantisation to 1/127, writes of what changes as one gesture per
// parameter, gestures closed on release, disable, rebuild and destruction, and the fading marks; the
// JUCE-free counts and pairs the editors read.
#include "PointDragSupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/BasicCurveEditor.h"
#include "jucevelquinlib/src/widgets/CurvePointsModel.h"
#include "jucevelquinlib/src/widgets/VelocityCurveEditor.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BasicCurveEditor;
using JuceVelquinLib::DraggablePoint;
using JuceVelquinLib::VelocityCurveEditor;

// The centre of a point in its own coordinates.
juce::Point<float> LocalCentre(const DraggablePoint& point)
{
    return {static_cast<float>(point.getWidth() / 2), static_cast<float>(point.getWidth() / 2)};
}

// ---- Basic curve editor ----

class BasicCurveTest : public WidgetFixture
{
protected:
    BasicCurveEditor* Make(const std::string& attributes)
    {
        if (!Build("<basiccurveeditor title=\"B\" x=\"0\" y=\"0\" w=\"300\" h=\"200\" fg-color=\"FF40C0FF\" " +
                   attributes + "/>"))
            return nullptr;
        return Find<BasicCurveEditor>("B");
    }
};

TEST_F(BasicCurveTest, FixedFlagsReadOnlyOneAndPinTheEnds)
{
    for (const auto& [text, fixed] : {std::pair<const char*, bool>{"1", true}, {"true", false}, {"2", false}, {"0", false}})
    {
        BasicCurveEditor* editor =
            Make(std::string("firstxaxisfixed=\"") + text + "\" lastxaxisfixed=\"" + text + "\"");
        ASSERT_NE(editor, nullptr) << Error();
        EXPECT_EQ(editor->IsFirstXFixed(), fixed) << text;
        EXPECT_EQ(editor->IsLastXFixed(), fixed) << text;
    }
    BasicCurveEditor* editor = Make("firstxaxisfixed=\"1\" lastxaxisfixed=\"1\"");
    ASSERT_NE(editor, nullptr) << Error();
    ASSERT_EQ(editor->GetNbPoints(), 2);
    EXPECT_EQ(editor->GetPointCentre(0), juce::Point<int>(0, 1));
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(300, 0));
    EXPECT_EQ(editor->GetPointSize(), 50);
    // Fixed ends move only vertically.
    DraggablePoint* last = editor->GetPoint(1);
    Drag(*last, LocalCentre(*last), LocalCentre(*last) + juce::Point<float>(-100.0f, 80.0f));
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(300, 80));
    DraggablePoint* first = editor->GetPoint(0);
    Drag(*first, LocalCentre(*first), LocalCentre(*first) + juce::Point<float>(60.0f, 500.0f));
    EXPECT_EQ(editor->GetPointCentre(0), juce::Point<int>(0, 200));
}

TEST_F(BasicCurveTest, ClickInsertsBetweenNeighboursAndDragsWithinThem)
{
    BasicCurveEditor* editor = Make("firstxaxisfixed=\"1\" lastxaxisfixed=\"1\"");
    ASSERT_NE(editor, nullptr) << Error();
    Drag(*editor, {200.0f, 100.0f}, {220.0f, 60.0f});
    ASSERT_EQ(editor->GetNbPoints(), 3);
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(220, 60));
    // A click between the first two inserts there; the same gesture drags it and the right neighbour stops it.
    Drag(*editor, {100.0f, 150.0f}, {400.0f, 150.0f});
    ASSERT_EQ(editor->GetNbPoints(), 4);
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(220, 150));
    for (int i = 0; i < editor->GetNbPoints(); ++i)
        EXPECT_EQ(editor->GetPoint(i)->GetIndex(), i);
    EXPECT_EQ(editor->GetPoint(3)->getName(), "B1");
    EXPECT_EQ(editor->GetDraggedIndex(), -1);
    // The left neighbour too, reached exactly.
    DraggablePoint* second = editor->GetPoint(2);
    Drag(*second, LocalCentre(*second), LocalCentre(*second) + juce::Point<float>(-300.0f, 0.0f));
    EXPECT_EQ(editor->GetPointCentre(2).x, 220);
    // The path runs through the points and the area closes on the lower edge.
    EXPECT_EQ(editor->GetAreaPath().getBounds(), juce::Rectangle<float>(0.0f, 0.0f, 300.0f, 200.0f));
}

TEST_F(BasicCurveTest, ThirtyTwoPointsAtMostAndTheEndsStay)
{
    BasicCurveEditor* editor = Make("");
    ASSERT_NE(editor, nullptr) << Error();
    for (int i = 0; i < 31; ++i)
        Drag(*editor, {static_cast<float>(5 + 9 * i), 100.0f}, {static_cast<float>(5 + 9 * i), 100.0f});
    EXPECT_EQ(editor->GetNbPoints(), 32);
    // The middle point goes with a right click; the ends do not.
    DraggablePoint* middle = editor->GetPoint(10);
    middle->mouseDown(DragEvent(*middle, LocalCentre(*middle), LocalCentre(*middle),
                                juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ(editor->GetNbPoints(), 31);
    for (const int index : {0, 30})
    {
        DraggablePoint* end = editor->GetPoint(index);
        Drag(*end, LocalCentre(*end), LocalCentre(*end), juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    }
    EXPECT_EQ(editor->GetNbPoints(), 31);
    Drag(*editor, {150.0f, 20.0f}, {150.0f, 20.0f});
    EXPECT_EQ(editor->GetNbPoints(), 32);
    Drag(*editor, {152.0f, 20.0f}, {152.0f, 20.0f});
    EXPECT_EQ(editor->GetNbPoints(), 32);
    editor->RemovePoint(-1);
    editor->RemovePoint(32);
    EXPECT_EQ(editor->GetNbPoints(), 32);
}

TEST_F(BasicCurveTest, GapLeavesRoomAroundEveryPoint)
{
    BasicCurveEditor* editor = Make("gap-size=\"10\"");
    ASSERT_NE(editor, nullptr) << Error();
    editor->ConstrainPoint(1, 300, 1);
    editor->UpdateCurvePath();
    EXPECT_EQ(editor->GetCurvePath().getBounds(), juce::Rectangle<float>(10.0f, 1.0f, 280.0f, 0.0f));
    // Two points in one place give no segment: the picture stays.
    editor->ConstrainPoint(1, 0, 1);
    editor->UpdateCurvePath();
    EXPECT_EQ(editor->GetCurvePath().getBounds(), juce::Rectangle<float>(10.0f, 1.0f, 280.0f, 0.0f));
}

TEST_F(BasicCurveTest, ResizeScalesPointsEvenAndKeepsPositions)
{
    BasicCurveEditor* editor = Make("firstxaxisfixed=\"1\" lastxaxisfixed=\"1\"");
    ASSERT_NE(editor, nullptr) << Error();
    Drag(*editor, {150.0f, 100.0f}, {150.0f, 100.0f});
    editor->setSize(600, 400);
    EXPECT_EQ(editor->GetPoint(1)->getWidth(), 100);
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(300, 200));
    EXPECT_EQ(editor->GetPointCentre(2), juce::Point<int>(600, 0));
    editor->setSize(600, 301);
    EXPECT_EQ(editor->GetPoint(1)->getWidth(), 76);
}

// ---- Velocity curve editor ----

constexpr std::int32_t kIndicator0 = 1000; // indicator k: 1000 + k
constexpr std::int32_t kPointCount = 1200;
constexpr std::int32_t kPair0 = 1300; // x of pair i: 1300 + 2i, y: 1301 + 2i

class VelocityCurveTest : public WidgetFixture
{
protected:
    // `pairs` point pairs at `points` (the rest at (1, 1)), `count` of them active; the count parameter has
    // `countItems` steps (pairs + 1 by default).
    void AddVelocity(int pairs, const std::vector<std::pair<float, float>>& points, int count, int countItems = -1)
    {
        mPairs = pairs;
        for (int k = 0; k < VelocityCurveEditor::kIndicators; ++k)
            AddParam(kIndicator0 + k, "Vel" + std::to_string(k), 0.0f);
        const int items = countItems < 0 ? pairs + 1 : countItems;
        TestParam& countParam = AddParam(kPointCount, "Count", static_cast<float>(count) / static_cast<float>(items - 1));
        for (int i = 0; i < items; ++i)
            countParam.items.push_back(std::to_string(i));
        for (int i = 0; i < pairs + 1; ++i)
        {
            const std::pair<float, float> p =
                i < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(i)] : std::pair{1.0f, 1.0f};
            AddParam(kPair0 + 2 * i, "VX" + std::to_string(i), p.first);
            AddParam(kPair0 + 2 * i + 1, "VY" + std::to_string(i), p.second);
        }
    }

    std::string Params(int pointIds) const
    {
        std::string children;
        for (int k = 0; k < VelocityCurveEditor::kIndicators; ++k)
            children += "<multiple_params param=\"Vel" + std::to_string(k) + "\"/>";
        children += "<multiple_params param=\"Count\"/>";
        for (int i = 0; i < pointIds; ++i)
            children += "<multiple_params param=\"V" + std::string(i % 2 == 0 ? "X" : "Y") + std::to_string(i / 2) +
                        "\"/>";
        return children;
    }

    bool BuildVelocity(int pointIds)
    {
        return Build("<velocitycurveeditor title=\"V\" x=\"0\" y=\"0\" w=\"254\" h=\"200\" fg-color=\"FF40C0FF\">" +
                     Params(pointIds) + "</velocitycurveeditor>");
    }

    VelocityCurveEditor* Make()
    {
        if (!BuildVelocity(2 * mPairs))
            return nullptr;
        mTable.journal.clear();
        return Find<VelocityCurveEditor>("V");
    }

    std::vector<std::string> Gestures() const { return GestureLines(mTable); }

    static std::string Line(const char* what, std::int32_t id) { return what + std::string(" ") + std::to_string(id); }

    int mPairs = 0;
};

// A y whose pixel maps back to itself at 200 pixels: 100 / 127.
constexpr float kStableY = 100.0f / 127.0f;

TEST_F(VelocityCurveTest, IdListNeedsIndicatorsCountAndWholePairs)
{
    AddVelocity(4, {{0.0f, 0.0f}, {1.0f, 1.0f}}, 2);
    for (const auto& [pointIds, ok] : {std::pair<int, bool>{6, true}, {7, false}, {2, false}, {3, false}, {4, true}})
    {
        const bool built = BuildVelocity(pointIds);
        EXPECT_EQ(built, ok) << pointIds;
        if (ok)
            EXPECT_EQ(Find<VelocityCurveEditor>("V")->GetMaxPoints(), pointIds / 2);
        else
            EXPECT_NE(Error().find("Velocity curve editor - Wrong number of curve parameters"), std::string::npos)
                << Error();
    }
}

TEST_F(VelocityCurveTest, CountRebuildsFromThePairsHeldToTheirNumber)
{
    // The count parameter has more steps than there are pairs.
    AddVelocity(4, {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 0.25f}, {0.75f, 0.75f}, {0.9f, 0.1f}}, 2, 9);
    VelocityCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    ASSERT_EQ(editor->GetNbPoints(), 2);
    // The ends read x as 0 and 1 whatever their parameters say.
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(254, 100));
    mTable.SetValue(0, kPointCount, 4.0f / 8.0f);
    ASSERT_EQ(editor->GetNbPoints(), 4);
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(63, 100));
    EXPECT_EQ(editor->GetPointCentre(3), juce::Point<int>(190, 50));
    mTable.SetValue(0, kPointCount, 1.0f);
    EXPECT_EQ(editor->GetNbPoints(), 4);
    // A count below two is ignored; so is a first x other than 0.
    mTable.SetValue(0, kPointCount, 0.1f);
    EXPECT_EQ(editor->GetNbPoints(), 4);
    mTable.SetValue(0, kPair0, 0.5f);
    EXPECT_EQ(editor->GetPointCentre(0).x, 0);
    mTable.SetValue(0, kPair0 + 3, 1.0f);
    EXPECT_EQ(editor->GetPointCentre(1), juce::Point<int>(63, 0));
    // The host's changes write nothing back.
    EXPECT_TRUE(Gestures().empty());
}

TEST_F(VelocityCurveTest, QuantisesToMidiSteps)
{
    AddVelocity(2, {{0.0f, 0.0f}, {1.0f, 1.0f}}, 2);
    VelocityCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    struct Case
    {
        juce::Point<int> centre;
        float x, y;
    };
    for (const Case& c : {Case{{127, 100}, 64.0f / 127.0f, 64.0f / 127.0f}, Case{{0, 200}, 0.0f, 0.0f},
                          Case{{254, 0}, 1.0f, 1.0f}, Case{{1, 199}, 1.0f / 127.0f, 1.0f / 127.0f},
                          Case{{63, 42}, 32.0f / 127.0f, 100.0f / 127.0f}})
    {
        const std::pair<float, float> values = editor->ValuesOf(c.centre);
        EXPECT_FLOAT_EQ(values.first, c.x) << c.centre.toString();
        EXPECT_FLOAT_EQ(values.second, c.y) << c.centre.toString();
    }
}

TEST_F(VelocityCurveTest, DragWritesWhatChangesInOneGesturePerParameter)
{
    AddVelocity(3, {{0.0f, 0.0f}, {0.25f, kStableY}, {1.0f, 1.0f}}, 3);
    VelocityCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    DraggablePoint* point = editor->GetPoint(1);
    ASSERT_EQ(editor->GetPointCentre(1), juce::Point<int>(63, 42));
    Drag(*point, LocalCentre(*point), LocalCentre(*point) + juce::Point<float>(64.0f, 0.0f));
    // The middle of 254 pixels: 127 x 0.5 = 63.5 rounds to 64. Neither y nor the count changed.
    EXPECT_FLOAT_EQ(mTable.Get(kPair0 + 2).value, 64.0f / 127.0f);
    EXPECT_EQ(Gestures(), (std::vector<std::string>{Line("begin", kPair0 + 2), Line("end", kPair0 + 2)}));
    EXPECT_EQ(std::count_if(mTable.journal.begin(), mTable.journal.end(),
                            [](const std::string& l) { return l.rfind("set", 0) == 0; }),
              2);
    EXPECT_TRUE(editor->GetOpenGestures().empty());
}

TEST_F(VelocityCurveTest, InsertionAndRemovalWriteTheShiftedPairs)
{
    AddVelocity(4, {{0.0f, 0.0f}, {0.25f, kStableY}, {1.0f, 1.0f}, {1.0f, 1.0f}}, 3);
    VelocityCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    Drag(*editor, {190.0f, 100.0f}, {200.0f, 100.0f});
    ASSERT_EQ(editor->GetNbPoints(), 4);
    EXPECT_FLOAT_EQ(mTable.Get(kPointCount).value, 1.0f);
    EXPECT_FLOAT_EQ(mTable.Get(kPair0 + 4).value, 100.0f / 127.0f);
    // Pair 3 already held the last point: it is left alone; point 1's x, 0.25 off the 1/127 steps, is
    // written quantised. One begin and one end for each written.
    const std::vector<std::string> expected = {Line("begin", kPointCount), Line("begin", kPair0 + 2),
                                               Line("begin", kPair0 + 4), Line("begin", kPair0 + 5),
                                               Line("end", kPointCount), Line("end", kPair0 + 2),
                                               Line("end", kPair0 + 4), Line("end", kPair0 + 5)};
    EXPECT_EQ(Gestures(), expected);
    EXPECT_TRUE(editor->GetOpenGestures().empty());
    mTable.journal.clear();

    // A right click removes the inserted point at once: complete edits of what moved down.
    DraggablePoint* point = editor->GetPoint(2);
    point->mouseDown(DragEvent(*point, LocalCentre(*point), LocalCentre(*point),
                               juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    EXPECT_EQ(editor->GetNbPoints(), 3);
    EXPECT_FLOAT_EQ(mTable.Get(kPointCount).value, 0.75f);
    EXPECT_FLOAT_EQ(mTable.Get(kPair0 + 4).value, 1.0f);
    const std::vector<std::string> removal = {Line("begin", kPointCount), "set " + std::to_string(kPointCount) + " 0.75",
                                              Line("end", kPointCount)};
    ASSERT_GE(mTable.journal.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(mTable.journal.begin(), mTable.journal.begin() + 3), removal);
    EXPECT_EQ(Gestures().size(), 6u);
    EXPECT_TRUE(editor->GetOpenGestures().empty());
}

TEST_F(VelocityCurveTest, OpenGesturesCloseOnDisableRebuildAndDestruction)
{
    AddVelocity(4, {{0.0f, 0.0f}, {0.25f, kStableY}, {1.0f, 1.0f}}, 3);
    const auto pressAndMove = [this](VelocityCurveEditor& editor) {
        DraggablePoint* point = editor.GetPoint(1);
        const juce::Point<float> centre = LocalCentre(*point);
        point->mouseDown(DragEvent(*point, centre, centre));
        point->mouseDrag(DragEvent(*point, centre, centre + juce::Point<float>(20.0f, 0.0f)));
        EXPECT_EQ(editor.GetOpenGestures(), std::set<std::int32_t>{kPair0 + 2});
        mTable.journal.clear();
    };
    VelocityCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    pressAndMove(*editor);
    editor->setEnabled(false);
    EXPECT_EQ(Gestures(), std::vector<std::string>{Line("end", kPair0 + 2)});
    editor->setEnabled(true);

    // The host changes the count mid-drag: the points are rebuilt and the dragged one is gone.
    pressAndMove(*editor);
    mTable.SetValue(0, kPointCount, 0.5f);
    EXPECT_EQ(editor->GetNbPoints(), 2);
    EXPECT_EQ(Gestures(), std::vector<std::string>{Line("end", kPair0 + 2)});
    EXPECT_EQ(editor->GetDraggedIndex(), -1);

    // The GUI goes mid-drag.
    mTable.SetValue(0, kPointCount, 0.75f);
    pressAndMove(*editor);
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(Gestures(), std::vector<std::string>{Line("end", kPair0 + 2)});
}

TEST_F(VelocityCurveTest, IndicatorMarksFadeOverTwentyTicks)
{
    AddVelocity(2, {{0.0f, 0.0f}, {1.0f, 1.0f}}, 2);
    VelocityCurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    mTable.SetValue(0, kIndicator0 + 5, 0.0f);
    mTable.SetValue(0, kIndicator0 + 6, 1.5f);
    EXPECT_FALSE(editor->IsFading());
    mTable.SetValue(0, kIndicator0 + 5, 1.0f);
    EXPECT_EQ(editor->GetIntensity(5), 20);
    EXPECT_TRUE(editor->IsFading());
    // At full intensity the mark is opaque light grey at the right edge minus half a point.
    const auto paint = [&] {
        return PaintImage(254, 200, [&](juce::Graphics& g) { editor->paintEntireComponent(g, false); });
    };
    EXPECT_EQ(paint().getPixelAt(229, 199), juce::Colours::lightgrey);
    EXPECT_NE(paint().getPixelAt(231, 199), juce::Colours::lightgrey);
    for (int tick = 0; tick < 19; ++tick)
        editor->timerCallback();
    EXPECT_EQ(editor->GetIntensity(5), 1);
    EXPECT_TRUE(editor->IsFading());
    editor->timerCallback();
    EXPECT_EQ(editor->GetIntensity(5), 0);
    EXPECT_FALSE(editor->IsFading());
    EXPECT_NE(paint().getPixelAt(229, 199), juce::Colours::lightgrey);
}

// ---- Counts and pairs as parameters give them ----

TEST(CurvePointsModel, CountsAreHeldToWhatTheListsHold)
{
    using JuceVelquinLib::PointCountFromLastIndex;
    using JuceVelquinLib::VelocityPointCount;
    struct Case
    {
        std::int64_t lastIndex;
        std::int32_t minPoints;
        std::int32_t maxPoints;
        std::int32_t count;
    };
    // A multi-point editor's last active index: past max points (or the largest index) is held to max.
    for (const Case& c : {Case{4, 2, 8, 5}, Case{20, 2, 8, 8}, Case{0, 2, 8, 2}, Case{-5, 2, 8, 2},
                          Case{std::numeric_limits<std::int32_t>::max(), 2, 8, 8}, Case{3, 5, 3, 3}, Case{3, -1, -1, 0}})
        EXPECT_EQ(PointCountFromLastIndex(c.lastIndex, c.minPoints, c.maxPoints), c.count) << c.lastIndex;
    // The velocity editor's count: limited to the pairs, ignored (0) below two points.
    EXPECT_EQ(VelocityPointCount(4, 8), 4);
    EXPECT_EQ(VelocityPointCount(12, 8), 8);
    EXPECT_EQ(VelocityPointCount(1, 8), 0);
    EXPECT_EQ(VelocityPointCount(5, 1), 0);
}

TEST(CurvePointsModel, PairsBecomeOrderedCentresInsideTheFrame)
{
    using JuceVelquinLib::PixelPoint;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three pairs asked for five points; unordered x, a NaN x read as 0, y 1 at the top edge.
    const std::vector<PixelPoint> centres =
        JuceVelquinLib::VelocityPointCentres({0.8f, 0.5f, 0.2f, 1.0f, nan, 0.25f}, 5, {254, 200, true, true});
    ASSERT_EQ(centres.size(), 3u);
    EXPECT_EQ(centres[0], (PixelPoint{0, 150}));
    EXPECT_EQ(centres[1], (PixelPoint{50, 0}));
    EXPECT_EQ(centres[2], (PixelPoint{254, 100}));
    // The middle of a 254-pixel editor writes 64/127 (63.5 rounds up); a centre outside writes the edge.
    const auto [x, y] = JuceVelquinLib::VelocityValuesAt({127, 100}, 254, 200);
    EXPECT_FLOAT_EQ(x, 64.0f / 127.0f);
    EXPECT_FLOAT_EQ(y, 64.0f / 127.0f);
    const auto [outX, outY] = JuceVelquinLib::VelocityValuesAt({-10, 300}, 254, 200);
    EXPECT_EQ(outX, 0.0f);
    EXPECT_EQ(outY, 0.0f);
}

} // namespace
} // namespace Velquin::Testing
