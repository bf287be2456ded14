// The curve small view and the curve editor over their five roles: the arithmetic (quantisation, index
// and pixel mapping, tracking ages and their wraps, remanence trails from engine output that is no index),
// the creation errors, the seven tools with preview and release, undo and redo, and the "Curve" gesture
// that every release closes (drawing disabled mid-drag, a curve resized mid-drag, the editor destroyed).
#include "WidgetTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/CurveEditor.h"

#include <boost/any.hpp>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::BuildRemanenceTrails;
using JuceVelquinLib::CurveEditor;
using JuceVelquinLib::CurveIndexOf;
using JuceVelquinLib::CurveQuantizationSteps;
using JuceVelquinLib::CurveQuantizedIndex;
using JuceVelquinLib::CurveSmallView;
using JuceVelquinLib::CurveValueToY;
using JuceVelquinLib::RemanenceTrails;
using JuceVelquinLib::TrackingState;
using JuceVelquinLib::UpdateTrackingAges;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- Arithmetic ----

TEST(CurveViewModel, QuantizationHoldsTheCurveFlatOverRuns)
{
    const std::int32_t expected[] = {0, 16, 12, 8, 6, 4, 3, 2, 0, 0};
    for (std::int32_t q = 0; q < 10; ++q)
        EXPECT_EQ(CurveQuantizationSteps(q), expected[q]) << q;
    EXPECT_EQ(CurveQuantizationSteps(-1), 0);
    // 48 values at index 1: 16 flat steps of 3; at 0 (or 8) every value shows.
    for (std::int32_t i = 0; i < 48; ++i)
    {
        EXPECT_EQ(CurveQuantizedIndex(i, 16), i / 3 * 3) << i;
        EXPECT_EQ(CurveQuantizedIndex(i, 0), i) << i;
        EXPECT_EQ(CurveQuantizedIndex(i, 2), i / 24 * 24) << i;
    }
}

TEST(CurveViewModel, CoordinateMapping)
{
    struct Case
    {
        float x;
        float half;
        std::int32_t index;
    };
    // h = 23.5 (48 values): rounding half away from zero; positions are limited to -1..1.
    for (const Case& c : {Case{-1.0f, 23.5f, 0}, Case{1.0f, 23.5f, 47}, Case{0.0f, 23.5f, 24}, Case{-1.0f / 47.0f, 23.5f, 23},
                          Case{3.0f, 23.5f, 47}, Case{-7.0f, 23.5f, 0}, Case{kNaN, 23.5f, 24}, Case{0.5f, 0.0f, 0}})
        EXPECT_EQ(CurveIndexOf(c.x, c.half), c.index) << c.x;
    struct YCase
    {
        float v;
        std::int32_t y;
    };
    // 1 at the top edge, -1 at the lower one, 0 at mid-height; out of range and NaN stay inside.
    for (const YCase& c : {YCase{1.0f, 0}, YCase{-1.0f, 200}, YCase{0.0f, 100}, YCase{0.5f, 50}, YCase{0.996f, 0},
                           YCase{2.0f, 0}, YCase{-3.0f, 200}, YCase{kNaN, 100}})
        EXPECT_EQ(CurveValueToY(c.v, 200.0f), c.y) << c.v;
}

TEST(CurveViewModel, TrackingAgesAndWraps)
{
    struct Case
    {
        const char* what;
        std::int32_t from;
        float value;
        std::int32_t direction;
        std::int32_t position;
        std::vector<std::pair<int, int>> zeroed; // inclusive index runs that become 0
    };
    // 48 indices, h = 23.5: index m is at position m / 23.5 - 1.
    auto at = [](int m) { return static_cast<float>(m) / 23.5f - 1.0f; };
    const Case cases[] = {
        {"forward 0.5", 10, 100.5f, 1, 35, {{10, 35}}},
        {"stopped zeroes every age", 10, 0.5f, 0, 35, {{0, 47}}},
        {"forward wrap 40 to 2", 40, 100.0f + at(2), 1, 2, {{40, 47}, {0, 1}}},
        {"backwards 30 to 20", 30, -100.0f + at(20), -1, 20, {{20, 30}}},
        {"backwards wrap 5 to 44", 5, -100.0f + at(44), -1, 44, {{0, 4}, {44, 47}}},
        {"standing still", 12, 100.0f + at(12), 1, 12, {{12, 12}}},
        {"past the end is limited", 10, 150.0f, 1, 47, {{10, 47}}},
    };
    for (const Case& c : cases)
    {
        TrackingState state;
        state.ages.assign(48, 50);
        state.ages[0] = 100;
        state.position = c.from;
        UpdateTrackingAges(state, c.value, 23.5f);
        EXPECT_EQ(state.direction, c.direction) << c.what;
        EXPECT_EQ(state.position, c.position) << c.what;
        for (int i = 0; i < 48; ++i)
        {
            bool zero = false;
            for (const auto& [a, b] : c.zeroed)
                zero = zero || (i >= a && i <= b);
            EXPECT_EQ(state.ages[static_cast<std::size_t>(i)], zero ? 0 : (i == 0 ? 100 : 51)) << c.what << " " << i;
        }
    }
    // A non-finite value only ages.
    TrackingState state;
    state.ages.assign(4, 99);
    state.position = 2;
    UpdateTrackingAges(state, kNaN, 1.5f);
    EXPECT_EQ(state.ages, (std::vector<std::int32_t>{100, 100, 100, 100}));
    EXPECT_EQ(state.position, 2);
}

TEST(CurveViewModel, RemanenceTrailsSkipEntriesThatAreNoIndex)
{
    constexpr int R = 4;
    std::vector<float> entries(32 * R, 0.0f);
    auto history = [&](int j, std::vector<float> values) {
        for (std::size_t l = 0; l < values.size(); ++l)
            entries[static_cast<std::size_t>(j * R) + l] = values[l];
    };
    history(0, {10.7f, 8.0f, 8.0f, 12.0f}); // back 10 -> 8, still at 8, then forward (drawn as nothing)
    history(1, {0.0f, 5.0f, 4.0f, 3.0f});   // newest 0: inactive
    history(2, {-1.0f, 5.0f, 4.0f, 3.0f});  // newest -1: inactive
    history(3, {60.0f, 5.0f, 4.0f, 3.0f});  // the engine sent no index: skipped
    history(4, {5.0f, 3.0f, kNaN, 1.0f});   // ends at the NaN
    history(5, {47.0f, 46.0f, 48.0f, 1.0f}); // ends at 48 (one past the end)
    history(6, {9.0f, -1.0f, 2.0f, 1.0f});  // -1 marks only the newest entry
    const RemanenceTrails trails = BuildRemanenceTrails(entries.data(), entries.size() * sizeof(float), R, 48);
    EXPECT_EQ(trails.dots, (std::vector<std::int32_t>{10, 5, 47, 9}));
    ASSERT_EQ(trails.strokes.size(), 4u);
    const std::int32_t expected[][3] = {{1, 10, 8}, {2, 8, 8}, {1, 5, 3}, {1, 47, 46}};
    for (std::size_t s = 0; s < 4; ++s)
    {
        EXPECT_EQ(trails.strokes[s].path, expected[s][0]) << s;
        EXPECT_EQ(trails.strokes[s].from, expected[s][1]) << s;
        EXPECT_EQ(trails.strokes[s].to, expected[s][2]) << s;
    }
    EXPECT_EQ(trails.rejected, 4);
    // A block shorter than its depth says is read up to its end only; a curve of no values has no trails.
    const RemanenceTrails shorter = BuildRemanenceTrails(entries.data(), 2 * sizeof(float), R, 48);
    EXPECT_EQ(shorter.dots, (std::vector<std::int32_t>{10}));
    EXPECT_EQ(shorter.strokes.size(), 1u);
    EXPECT_TRUE(BuildRemanenceTrails(entries.data(), entries.size() * sizeof(float), R, 0).dots.empty());
    EXPECT_TRUE(BuildRemanenceTrails(nullptr, 64, R, 48).dots.empty());
}

// ---- Widgets ----

constexpr std::int32_t kCurve = 100;
constexpr std::int32_t kRemanence = 101;
constexpr std::int32_t kTracking = 102;
constexpr std::int32_t kActive = 103;
constexpr std::int32_t kQuantization = 104;

class CurveViewTest : public WidgetFixture
{
protected:
    // A curve of 48 values of 0.2; the editor is 376 x 200, so that mouse x = 8 i is index i of 48.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        SetCurve(std::vector<float>(48, 0.2f), false);
        AddParam(kRemanence, "Trails").data = true;
        AddParam(kTracking, "Track", 0.0f);
        AddParam(kActive, "On", 1.0f);
        TestParam& q = AddParam(kQuantization, "Steps", 0.0f);
        for (int i = 0; i < 8; ++i)
            q.items.push_back(std::to_string(i));
    }

    void SetCurve(const std::vector<float>& values, bool notify = true)
    {
        if (!mTable.Has(kCurve))
            AddParam(kCurve, "Shape").data = true;
        if (notify)
            mTable.SetData(0, kCurve, values.data(), values.size() * sizeof(float));
        else
        {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(values.data());
            mTable.Get(kCurve).bytes.assign(bytes, bytes + values.size() * sizeof(float));
        }
    }
    std::vector<float> Curve()
    {
        const std::vector<std::uint8_t>& bytes = mTable.Get(kCurve).bytes;
        std::vector<float> values(bytes.size() / sizeof(float));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
        return values;
    }

    static std::string Params(const std::vector<std::pair<const char*, const char*>>& roles)
    {
        std::string children;
        for (const auto& [param, role] : roles)
            children += std::string("<multiple_params param=\"") + param + "\"" +
                        (role != nullptr ? std::string(" title=\"") + role + "\"" : std::string()) + "/>";
        return children;
    }
    static std::string AllRoles()
    {
        return Params({{"Shape", "Curve"}, {"Trails", "Remanence"}, {"Track", "Tracking"}, {"On", "Active"},
                       {"Steps", "Quantization"}});
    }

    template <typename View = CurveEditor>
    View* Make(const std::string& tag = "curve-editor", const std::string& params = AllRoles())
    {
        if (!Build("<" + tag + " title=\"C\" x=\"0\" y=\"0\" w=\"376\" h=\"200\" color=\"FF40C0FF\">" + params + "</" +
                   tag + ">"))
            return nullptr;
        mTable.journal.clear();
        return Find<View>("C");
    }

    // Press at `from`, one drag step to `to`, release there.
    static void Stroke(juce::Component& c, juce::Point<float> from, juce::Point<float> to)
    {
        c.mouseDown(MouseEventAt(c, from.x, from.y));
        c.mouseDrag(MouseEventAt(c, to.x, to.y));
        c.mouseUp(MouseEventAt(c, to.x, to.y));
    }

    static void Slot(CurveEditor& editor, const std::string& name)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(editor.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<void()>>(entry.value)();
    }
    static void SetTool(CurveEditor& editor, int tool)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(editor.GetSlot("SetActive", entry));
        boost::any_cast<std::function<void(int)>>(entry.value)(tool);
    }

    std::vector<std::string> Gestures() const { return GestureLines(mTable); }

    // The y of every vertex of a path, in order.
    static std::vector<float> Ys(const juce::Path& path)
    {
        std::vector<float> ys;
        for (juce::Path::Iterator it(path); it.next();)
            ys.push_back(it.y1);
        return ys;
    }

    const std::vector<std::string> kOneGesture{"begin 100", "end 100"};
};

TEST_F(CurveViewTest, CreationErrorsAreExact)
{
    LogCapture log("parameters error\n");
    EXPECT_EQ(Make("curve-small-view", Params({{"Trails", "Remanence"}})), nullptr);
    EXPECT_NE(Error().find("Not curve param id for curve-small-view C"), std::string::npos) << Error();
    // A role list shorter than the id list is refused before the view reads past it.
    EXPECT_EQ(Make("curve-editor", Params({{"Shape", "Curve"}, {"Trails", nullptr}})), nullptr);
    EXPECT_NE(Error().find("Curve view - Wrong number of parameter names"), std::string::npos) << Error();
    // A name that is no role is logged and plays none; the later of two "Curve" ids wins.
    AddParam(105, "Other").data = true;
    CurveSmallView* view =
        Make<CurveSmallView>("curve-small-view", Params({{"Other", "Curve"}, {"Shape", "Curve"}, {"Track", "Speed"}}));
    ASSERT_NE(view, nullptr) << Error();
    EXPECT_TRUE(log.Contains("Invalid param name for curve view"));
    EXPECT_EQ(view->GetCurveParamId(), static_cast<std::uint32_t>(kCurve));
    EXPECT_EQ(view->GetValueCount(), 48);
    EXPECT_TRUE(view->GetTrackingAges().empty());
}

TEST_F(CurveViewTest, SmallViewDrawsTheQuantisedCurveAndRefusesAResizedOne)
{
    std::vector<float> ramp(48);
    for (int i = 0; i < 48; ++i)
        ramp[static_cast<std::size_t>(i)] = -1.0f + static_cast<float>(i) / 23.5f;
    SetCurve(ramp, false);
    mTable.Get(kQuantization).value = 1.0f / 8.0f + 0.001f; // index 1: 16 steps
    CurveSmallView* view = Make<CurveSmallView>("curve-small-view");
    ASSERT_NE(view, nullptr) << Error();
    EXPECT_EQ(view->GetQuantizationSteps(), 16);
    std::vector<float> ys = Ys(view->GetCurvePath());
    ASSERT_EQ(ys.size(), 49u);
    EXPECT_EQ(ys[0], 100.0f); // the start at value 0
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(ys[static_cast<std::size_t>(i + 1)], static_cast<float>(CurveValueToY(ramp[static_cast<std::size_t>(i / 3 * 3)], 200.0f))) << i;
    mTable.SetValue(0, kQuantization, 0.0f);
    ys = Ys(view->GetCurvePath());
    EXPECT_EQ(ys[48], 0.0f); // the last value, 1, at the top edge
    EXPECT_NEAR(view->GetCurvePath().getBounds().getRight(), 376.0f * 47.0f / 48.0f, 1e-3f);

    LogCapture log("parameters error\n");
    SetCurve(std::vector<float>(40, 0.0f));
    EXPECT_TRUE(log.Contains("Data number incorrect Shape"));
    EXPECT_TRUE(view->GetCurvePath().isEmpty());
}

TEST_F(CurveViewTest, RemanenceAndTrackingFromTheEngine)
{
    std::vector<float> trails(32 * 3, 0.0f);
    trails[0] = 30.0f;
    trails[1] = 28.0f;
    trails[2] = 25.0f;
    trails[3] = 1e9f; // no index: skipped
    TestParam& remanence = mTable.Get(kRemanence);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(trails.data());
    remanence.bytes.assign(bytes, bytes + trails.size() * sizeof(float));
    CurveSmallView* view = Make<CurveSmallView>("curve-small-view");
    ASSERT_NE(view, nullptr) << Error();
    EXPECT_EQ(view->GetRemanenceDepth(), 3);
    ASSERT_EQ(view->GetRemanencePaths().size(), 3u);
    EXPECT_TRUE(view->GetRemanencePaths()[0].isEmpty());
    const float e = 376.0f / 48.0f;
    EXPECT_NEAR(view->GetRemanencePaths()[1].getBounds().getX(), 28.0f * e, 1e-3f);
    EXPECT_NEAR(view->GetRemanencePaths()[1].getBounds().getRight(), 30.0f * e, 1e-3f);
    EXPECT_NEAR(view->GetRemanencePaths()[2].getBounds().getX(), 25.0f * e, 1e-3f);
    EXPECT_NEAR(view->GetRemanenceDotsPath().getBounds().getCentreX(), 30.0f * e, 1e-3f);
    // The engine's block shrinks below the depth read at load: the rest is not read.
    std::vector<float> shorter(2, 40.0f);
    mTable.SetData(0, kRemanence, shorter.data(), shorter.size() * sizeof(float));
    EXPECT_NEAR(view->GetRemanenceDotsPath().getBounds().getCentreX(), 40.0f * e, 1e-3f);

    // Stopped at 0 (index 24) every age is 0; moving forward to index 40, the ages passed stay 0 and the
    // others fade by one; the gradient follows. Inactive hides the curve.
    EXPECT_EQ(view->GetTrackingDirection(), 0);
    EXPECT_EQ(view->GetTrackingPosition(), 24);
    mTable.SetValue(0, kTracking, 100.0f + 40.0f / 23.5f - 1.0f);
    EXPECT_EQ(view->GetTrackingDirection(), 1);
    EXPECT_EQ(view->GetTrackingPosition(), 40);
    for (const auto& [index, age] : {std::pair<int, int>{0, 1}, {23, 1}, {24, 0}, {40, 0}, {41, 1}, {47, 1}})
        EXPECT_EQ(view->GetTrackingAges()[static_cast<std::size_t>(index)], age) << index;
    EXPECT_EQ(view->GetTrackingGradient().getNumColours(), 5);
    mTable.SetValue(0, kActive, 0.0f);
    EXPECT_FALSE(view->IsActive());
}

struct ToolCase
{
    const char* name;
    int tool;
    std::function<float(int)> expected; // the value at index i of 11..30 after the stroke 10 -> 30 to y 0.5
};

TEST_F(CurveViewTest, SevenToolsWriteOnRelease)
{
    const float k = 1.0f;
    const ToolCase cases[] = {
        {"line", 1, [](int i) { return -0.5f + static_cast<float>(i - 10) * 0.05f; }},
        {"exponential", 2,
         [k](int i) { return (1.0f - std::exp(-k * static_cast<float>(i - 10) / 20.0f)) / (1.0f - std::exp(-k)) * 0.5f; }},
        {"exponential as 7", 7,
         [k](int i) { return (1.0f - std::exp(-k * static_cast<float>(i - 10) / 20.0f)) / (1.0f - std::exp(-k)) * 0.5f; }},
        {"sine", 3, [](int i) { return std::sin(static_cast<float>(i - 10) * juce::MathConstants<float>::twoPi / 20.0f) * 0.5f; }},
        {"noise", 4,
         [](int i) {
             std::uint32_t seed = 0;
             for (int j = 10; j < i; ++j)
                 seed = seed * 196314165u + 907633515u;
             return 0.2f + static_cast<float>(static_cast<std::int32_t>(seed)) * 1e-10f * 0.5f;
         }},
        {"square", 5, [](int i) { return i >= 20 ? 0.5f : -0.5f; }},
        {"flatten", 6, [](int) { return 0.0f; }},
        {"pen", 0, [](int i) { return -0.5f + static_cast<float>(i - 10) * 0.05f; }},
    };
    for (const ToolCase& c : cases)
    {
        SetCurve(std::vector<float>(48, 0.2f), false);
        CurveEditor* editor = Make();
        ASSERT_NE(editor, nullptr) << Error();
        SetTool(*editor, c.tool);
        editor->mouseDown(MouseEventAt(*editor, 80.0f, 150.0f));
        editor->mouseDrag(MouseEventAt(*editor, 240.0f, 50.0f));
        const std::vector<float> during = Curve();
        const bool preview = c.tool != 0 && c.tool != 6;
        EXPECT_EQ(editor->IsPreviewActive(), preview) << c.name;
        if (preview)
        {
            EXPECT_EQ(during, std::vector<float>(48, 0.2f)) << c.name << ": a preview writes nothing before the release";
            EXPECT_FALSE(editor->GetPreviewPath().isEmpty()) << c.name;
        }
        editor->mouseUp(MouseEventAt(*editor, 240.0f, 50.0f));
        const std::vector<float> after = Curve();
        ASSERT_EQ(after.size(), 48u) << c.name;
        for (int i = 0; i < 48; ++i)
        {
            const bool inRange = c.tool == 0 || c.tool == 6 ? i >= 10 && i <= 30 : i >= 11 && i <= 30;
            EXPECT_NEAR(after[static_cast<std::size_t>(i)], inRange ? c.expected(i) : 0.2f, 1e-4f) << c.name << " " << i;
        }
        EXPECT_EQ(Gestures(), kOneGesture) << c.name;
        EXPECT_FALSE(editor->IsPreviewActive()) << c.name;
        EXPECT_EQ(editor->GetTool(), c.tool == 7 ? 2 : c.tool) << c.name;
    }
}

TEST_F(CurveViewTest, UndoAndRedoOfAPenStroke)
{
    CurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    ASSERT_EQ(editor->GetUndoStates().size(), 1u); // the first curve the editor saw
    const std::vector<float> before = Curve();
    editor->mouseDown(MouseEventAt(*editor, 80.0f, 100.0f));
    editor->mouseDrag(MouseEventAt(*editor, 120.0f, 60.0f));
    editor->mouseDrag(MouseEventAt(*editor, 160.0f, 20.0f));
    EXPECT_EQ(editor->GetUndoStates().size(), 1u); // the pen adds no state while it draws
    editor->mouseUp(MouseEventAt(*editor, 160.0f, 20.0f));
    const std::vector<float> stroke = Curve();
    EXPECT_NE(stroke, before);
    EXPECT_EQ(editor->GetUndoStates().size(), 2u);
    EXPECT_EQ(Gestures(), kOneGesture);
    mTable.journal.clear();

    Slot(*editor, "Undo");
    EXPECT_EQ(Curve(), before);
    EXPECT_EQ(Gestures(), kOneGesture); // one begin, set, end
    Slot(*editor, "Undo"); // nothing before the first state
    EXPECT_EQ(Curve(), before);
    Slot(*editor, "Redo");
    EXPECT_EQ(Curve(), stroke);
    EXPECT_TRUE(editor->GetRedoStates().empty());
    Slot(*editor, "Redo");
    EXPECT_EQ(Curve(), stroke);
    EXPECT_EQ(editor->GetUndoStates().size(), 2u);
    // A change from elsewhere is a state of its own and drops the redo states.
    Slot(*editor, "Undo");
    SetCurve(std::vector<float>(48, -0.3f));
    EXPECT_EQ(editor->GetUndoStates().size(), 2u);
    EXPECT_TRUE(editor->GetRedoStates().empty());
}

TEST_F(CurveViewTest, EveryReleaseClosesThePressGesture)
{
    LogCapture log("parameters error\n");
    CurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    // The range selector holds its handle at the release: the drag stops writing, its gesture still ends.
    editor->mouseDown(MouseEventAt(*editor, 80.0f, 100.0f));
    editor->mouseDrag(MouseEventAt(*editor, 160.0f, 50.0f));
    editor->mDrawingEnabled = false;
    editor->mouseDrag(MouseEventAt(*editor, 240.0f, 10.0f));
    editor->mouseUp(MouseEventAt(*editor, 240.0f, 10.0f));
    editor->mDrawingEnabled = true;
    EXPECT_EQ(Gestures(), kOneGesture);
    EXPECT_TRUE(editor->GetOpenGestures().empty());
    EXPECT_FALSE(editor->IsPenActive());
    mTable.journal.clear();
    // A press with drawing disabled writes nothing and opens nothing.
    editor->mDrawingEnabled = false;
    Stroke(*editor, {80.0f, 100.0f}, {160.0f, 50.0f});
    editor->mDrawingEnabled = true;
    EXPECT_TRUE(Gestures().empty());
    // The curve resized mid-drag: logged, the drag and release ignored, the gesture closed.
    SetTool(*editor, 1);
    editor->mouseDown(MouseEventAt(*editor, 80.0f, 100.0f));
    editor->mouseDrag(MouseEventAt(*editor, 160.0f, 50.0f));
    SetCurve(std::vector<float>(20, 0.0f));
    editor->mouseDrag(MouseEventAt(*editor, 240.0f, 10.0f));
    editor->mouseUp(MouseEventAt(*editor, 240.0f, 10.0f));
    EXPECT_TRUE(log.Contains("Data number incorrect Shape"));
    EXPECT_TRUE(editor->GetOpenGestures().empty());
    EXPECT_EQ(Curve().size(), 20u);
    EXPECT_TRUE(editor->GetAreaPath().isEmpty());
    EXPECT_TRUE(editor->GetRemanenceDotsPath().isEmpty());
}

TEST_F(CurveViewTest, ANewSizeRedrawsInPixels)
{
    CurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    editor->setSize(188, 100);
    EXPECT_EQ(editor->GetAreaPath().getBounds().getRight(), 188.0f);
    // 0.2 at y (1 - 0.2) x 50 = 40, the middle line at 50.
    EXPECT_EQ(editor->GetCurvePath().getBounds().getY(), 40.0f);
    EXPECT_EQ(editor->GetAreaPath().getBounds().getBottom(), 50.0f);
    CurveSmallView* view = Make<CurveSmallView>("curve-small-view");
    ASSERT_NE(view, nullptr) << Error();
    view->setSize(96, 100);
    EXPECT_NEAR(view->GetCurvePath().getBounds().getRight(), 94.0f, 1e-4f);
}

TEST_F(CurveViewTest, AGuiRebuiltMidDragClosesTheGesture)
{
    CurveEditor* editor = Make();
    ASSERT_NE(editor, nullptr) << Error();
    editor->mouseDown(MouseEventAt(*editor, 80.0f, 100.0f));
    editor->mouseDrag(MouseEventAt(*editor, 160.0f, 50.0f));
    EXPECT_EQ(editor->GetOpenGestures().size(), 1u);
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(Gestures(), kOneGesture);
}

} // namespace
} // namespace Velquin::Testing
