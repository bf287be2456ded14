// The sample marker overlay: where a drag leaves the four markers (clamps, gap, pushed loop markers), the
// corrections of incoming values, screen positions under a zoom, hovering, the gestures of a drag (held
// until mouse-up, closed when it is cut), double-click resets, the loop that takes the sample's bounds on
// activation, the update lock, and the build error.
#include "SampleWidgetsTestSupport.h"

#include "jucevelquinlib/src/widgets/SampleMarker.h"

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SampleMarker;
using Positions = SampleMarker::Positions;

// Parameter ids by role: Sample Start 1, Sample End 2, Loop Start 3, Loop End 4, Loop Active 5, Tune 6,
// Feedback 7.
class SampleMarkerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        const char* names[] = {"Start", "End", "LoopStart", "LoopEnd", "LoopOn", "Tune", "Play"};
        const float values[] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.0f};
        for (std::int32_t i = 0; i < 7; ++i)
            AddParam(i + 1, names[i], values[i]).defaultValue = values[i];
    }

    SampleMarker* Make(const std::string& attributes = std::string())
    {
        const std::string xml =
            R"(<samplemarker title="Markers" x="0" y="0" w="400" h="100" )" + attributes + ">" +
            R"(<multiple_params param="Start" title="Sample Start"/><multiple_params param="End" title="Sample End"/>)"
            R"(<multiple_params param="LoopStart" title="Loop Start"/><multiple_params param="LoopEnd" title="Loop End"/>)"
            R"(<multiple_params param="LoopOn" title="Loop Active"/><multiple_params param="Tune" title="Tune Position"/>)"
            R"(<multiple_params param="Play" title="Feedback"/></samplemarker>)";
        if (!Build(xml))
            return nullptr;
        mTable.journal.clear();
        return Find<SampleMarker>("Markers");
    }
    // The host sets a value and tells the overlay.
    void Host(SampleMarker& marker, std::int32_t id, float value)
    {
        mTable.Get(id).value = value;
        marker.UpdateViewFromModel(id);
    }
    // A press on a marker's line at its position, a drag to x, and the release.
    void Drag(SampleMarker& marker, float fromX, float y, std::initializer_list<float> xs, bool release = true)
    {
        marker.mouseMove(MouseEventAt(marker, fromX, y));
        marker.mouseDown(MouseEventAt(marker, fromX, y));
        for (const float x : xs)
            marker.mouseDrag(MouseEventAt(marker, x, y));
        if (release)
            marker.mouseUp(MouseEventAt(marker, *(xs.end() - 1), y));
    }
    float Value(std::int32_t id) { return mTable.Get(id).value; }
};

TEST(SampleMarkerDrag, ClampsKeepsTheGapAndPushesTheLoop)
{
    struct Case
    {
        const char* what;
        Positions from;
        std::int32_t marker;
        float p;
        float gap;
        Positions to;
        bool pushedLoopStart;
        bool pushedLoopEnd;
    };
    const Case cases[] = {
        {"end held a gap after the start", {0.2f, 0.8f, 0.25f, 0.8f}, 1, 0.05f, 0.1f, {0.2f, 0.3f, 0.2f, 0.3f}, true, true},
        {"start pushes both loop markers", {0.0f, 1.0f, 0.1f, 0.3f}, 0, 0.5f, 0.1f, {0.5f, 1.0f, 0.5f, 0.6f}, true, true},
        {"start stops a gap before the end", {0.0f, 0.8f, 0.0f, 0.7f}, 0, 0.9f, 0.1f, {0.7f, 0.8f, 0.7f, 0.8f}, true, true},
        {"start pushes only the loop start", {0.0f, 0.8f, 0.0f, 0.7f}, 0, 0.3f, 0.1f, {0.3f, 0.8f, 0.3f, 0.7f}, true, false},
        {"end pulls the loop in", {0.0f, 1.0f, 0.5f, 0.9f}, 1, 0.4f, 0.1f, {0.0f, 0.4f, 0.3f, 0.4f}, true, true},
        {"loop start stays inside", {0.2f, 0.8f, 0.3f, 0.6f}, 2, 0.1f, 0.0f, {0.2f, 0.8f, 0.2f, 0.6f}, false, false},
        {"loop start a gap before the loop end", {0.2f, 0.8f, 0.3f, 0.6f}, 2, 0.7f, 0.1f, {0.2f, 0.8f, 0.5f, 0.6f}, false, false},
        {"loop end stops at the end", {0.2f, 0.8f, 0.3f, 0.6f}, 3, 0.95f, 0.0f, {0.2f, 0.8f, 0.3f, 0.8f}, false, false},
        {"loop end a gap after the loop start", {0.2f, 0.8f, 0.3f, 0.6f}, 3, 0.1f, 0.1f, {0.2f, 0.8f, 0.3f, 0.4f}, false, false},
        {"a gap of the whole sample keeps all in 0..1", {0.0f, 1.0f, 0.0f, 1.0f}, 0, 0.5f, 1.0f, {0.0f, 1.0f, 0.0f, 1.0f}, false, false},
    };
    for (const Case& c : cases)
    {
        std::array<bool, 4> pushed{};
        const Positions to = SampleMarker::Dragged(c.from, c.marker, c.p, c.gap, pushed);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(to[i], c.to[i], 1e-6f) << c.what << ", marker " << i;
        EXPECT_EQ(pushed[2], c.pushedLoopStart) << c.what;
        EXPECT_EQ(pushed[3], c.pushedLoopEnd) << c.what;
    }
}

TEST_F(SampleMarkerTest, TheGapComesFromTheLengthAndIncomingValuesAreCorrected)
{
    SampleMarker* marker = Make(R"(min-loop-w="4410")");
    ASSERT_NE(marker, nullptr) << Error();
    const auto length = SlotOf<void(int)>(*marker, "SampleLength");
    struct Case
    {
        int samples;
        float gap;
    };
    for (const Case& c : {Case{44100, 0.1f}, Case{0, 0.0f}, Case{-5, 0.0f}, Case{1000, 1.0f}})
    {
        length(c.samples);
        EXPECT_FLOAT_EQ(marker->GetMinGap(), c.gap) << c.samples;
    }
    length(44100);

    // 1.5 for the end is stored as 1 and sent back; a value within bounds is not.
    Host(*marker, 2, 1.5f);
    EXPECT_FLOAT_EQ(marker->GetPositions().end, 1.0f);
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 2", "set 2 1", "end 2"}));
    mTable.journal.clear();
    Host(*marker, 1, 0.2f);
    EXPECT_TRUE(mTable.journal.size() == 3 && mTable.journal[1] == "set 3 0.2") << ::testing::PrintToString(mTable.journal);
    EXPECT_FLOAT_EQ(marker->GetPositions().loopStart, 0.2f); // the loop start followed the start

    // Locked, updates move the markers but are neither corrected nor sent.
    SlotOf<void(int)>(*marker, "LockUpdate")(1);
    mTable.journal.clear();
    Host(*marker, 3, 0.1f);
    EXPECT_FLOAT_EQ(marker->GetPositions().loopStart, 0.1f);
    EXPECT_TRUE(mTable.journal.empty());
    SlotOf<void(int)>(*marker, "LockUpdate")(0);

    // Feedback and tune positions are only recorded.
    Host(*marker, 7, 0.4f);
    Host(*marker, 6, 0.7f);
    EXPECT_FLOAT_EQ(marker->GetFeedbackPosition(), 0.4f);
    EXPECT_FLOAT_EQ(marker->GetTunePosition(), 0.7f);
}

TEST_F(SampleMarkerTest, AFirstRefreshKeepsTheLoopInsideTheSample)
{
    // The editor opens on a sample 0.08 .. 0.92 looping 0.3 .. 0.7; its refresh tells the overlay one
    // parameter at a time, the sample bounds first.
    const float values[] = {0.08f, 0.92f, 0.3f, 0.7f};
    for (std::int32_t i = 0; i < 4; ++i)
        mTable.Get(i + 1).value = values[i];
    mTable.Get(5).value = 1.0f;
    SampleMarker* marker = Make();
    ASSERT_NE(marker, nullptr) << Error();
    // Built, it shows what the parameters hold.
    EXPECT_TRUE(marker->IsLoopActive());
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(marker->GetPositions()[i], values[i]) << i;
    for (std::int32_t id = 1; id <= 4; ++id)
        marker->UpdateViewFromModel(id);
    EXPECT_TRUE(mTable.journal.empty()) << ::testing::PrintToString(mTable.journal);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(marker->GetPositions()[i], values[i]) << i;
}

TEST_F(SampleMarkerTest, PositionsFollowTheZoomAndTheMouseFindsMarkers)
{
    SampleMarker* marker = Make();
    ASSERT_NE(marker, nullptr) << Error();
    Host(*marker, 1, 0.25f);
    EXPECT_FLOAT_EQ(marker->ScreenX(0.25f), 100.0f);
    SlotOf<void(double, double)>(*marker, "NewZoom")(0.5, 0.25);
    EXPECT_FLOAT_EQ(marker->ScreenX(0.25f), 0.0f);
    EXPECT_FLOAT_EQ(marker->GetTriangles(0).front()[0], 0.0f);
    // A window of no width is refused: the markers keep their places.
    SlotOf<void(double, double)>(*marker, "NewZoom")(0.0, 0.5);
    EXPECT_FLOAT_EQ(marker->ScreenX(0.25f), 0.0f);
    SlotOf<void(double, double)>(*marker, "NewZoom")(1.0, 0.0);

    struct Case
    {
        float x;
        float y;
        std::int32_t hovered;
    };
    // s = 0.15 x 100 = 15: start and loop start (pushed) at 100, end and loop end at 400.
    const Case cases[] = {{105.0f, 5.0f, 0},  {90.0f, 40.0f, 0},  {390.0f, 7.0f, 1},   {105.0f, 97.0f, 2},
                          {392.0f, 97.0f, 3}, {200.0f, 50.0f, 4}, {250.0f, 80.0f, 4}, {120.0f, 40.0f, 4},
                          {110.0f, 60.0f, 2}};
    for (const Case& c : cases)
    {
        marker->mouseMove(MouseEventAt(*marker, c.x, c.y));
        EXPECT_EQ(marker->GetHovered(), c.hovered) << c.x << ", " << c.y;
    }
    marker->mouseExit(MouseEventAt(*marker, 0.0f, 0.0f));
    EXPECT_EQ(marker->GetHovered(), 4);
    SlotOf<void()>(*marker, "LoopEndHover")();
    EXPECT_EQ(marker->GetHovered(), 3);
}

TEST_F(SampleMarkerTest, ADragHoldsOneGesturePerParameterUntilMouseUp)
{
    SampleMarker* marker = Make();
    ASSERT_NE(marker, nullptr) << Error();
    Host(*marker, 3, 0.25f);
    Host(*marker, 4, 0.5f);
    mTable.journal.clear();

    // The sample start dragged from 0 past both loop markers pushes them too.
    Drag(*marker, 2.0f, 40.0f, {80.0f, 160.0f, 240.0f});
    EXPECT_FLOAT_EQ(Value(1), 0.6f);
    EXPECT_FLOAT_EQ(Value(3), 0.6f);
    EXPECT_FLOAT_EQ(Value(4), 0.6f);
    EXPECT_EQ(GestureLines(mTable),
              (std::vector<std::string>{"begin 1", "begin 3", "begin 4", "end 1", "end 3", "end 4"}));

    // Cut by hiding: the gesture is closed there.
    mTable.journal.clear();
    Drag(*marker, 398.0f, 40.0f, {300.0f}, false);
    EXPECT_EQ(GestureLines(mTable), std::vector<std::string>{"begin 2"});
    EXPECT_EQ(marker->GetOpenGestures().size(), 1u);
    marker->OnShowingChanged(false);
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 2", "end 2"}));
    marker->mouseUp(MouseEventAt(*marker, 300.0f, 40.0f));
    EXPECT_EQ(GestureLines(mTable).size(), 2u);

    // Cut by the overlay going (an editor closed or rebuilt mid-drag).
    mTable.journal.clear();
    {
        SampleMarker going("Going", mBuilder.get(), {1, 2, 3, 4}, {"Sample Start", "Sample End", "Loop Start", "Loop End"});
        going.setSize(400, 100);
        going.UpdateViewFromModel(2);
        Drag(going, 298.0f, 40.0f, {250.0f}, false);
        EXPECT_EQ(GestureLines(mTable), std::vector<std::string>{"begin 2"});
    }
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 2", "end 2"}));
}

TEST_F(SampleMarkerTest, DoubleClickResetsAndAnActivatedLoopTakesTheSampleBounds)
{
    SampleMarker* marker = Make(R"(hide-loop-markers-when-unactive="1")");
    ASSERT_NE(marker, nullptr) << Error();
    // A loop marker at its default is set again, forced: begin / set / end.
    marker->mouseMove(MouseEventAt(*marker, 3.0f, 97.0f));
    ASSERT_EQ(marker->GetHovered(), 2);
    marker->mouseDoubleClick(MouseEventAt(*marker, 3.0f, 97.0f, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 2));
    EXPECT_EQ(mTable.journal, (std::vector<std::string>{"begin 3", "set 3 0", "end 3"}));

    // The end dragged while the loop is off pulls the loop end; on activation the loop takes start and end.
    Drag(*marker, 398.0f, 40.0f, {200.0f});
    EXPECT_FLOAT_EQ(Value(2), 0.5f);
    Host(*marker, 1, 0.1f);
    mTable.journal.clear();
    Host(*marker, 5, 1.0f);
    EXPECT_TRUE(marker->IsLoopActive());
    EXPECT_FLOAT_EQ(Value(3), 0.1f);
    EXPECT_FLOAT_EQ(Value(4), 0.5f);
    EXPECT_EQ(GestureLines(mTable), (std::vector<std::string>{"begin 3", "end 3", "begin 4", "end 4"}));
    // Once only.
    Host(*marker, 5, 0.0f);
    mTable.journal.clear();
    Host(*marker, 5, 1.0f);
    EXPECT_TRUE(mTable.journal.empty());
}

TEST_F(SampleMarkerTest, AttributesAndTheMissingParametersError)
{
    SampleMarker* marker = Make(R"(min-loop-w="4294967296 * 4294967296" marker-height-ratio="0.2" sample-marker-color="FF112233" )"
                                R"(loop-marker-color="FF445566" fill-outside-markers="0" marker-hover-color="FFFFFFFF")");
    ASSERT_NE(marker, nullptr) << Error();
    EXPECT_EQ(marker->GetMinLoopWidth(), std::numeric_limits<std::int32_t>::max());
    EXPECT_FLOAT_EQ(marker->GetMarkerHeightRatio(), 0.2f);
    EXPECT_EQ(marker->GetMarkerColour(1).getARGB(), 0xFF112233u);
    EXPECT_EQ(marker->GetMarkerColour(3).getARGB(), 0xFF445566u);
    EXPECT_FALSE(marker->GetFillOutside());
    EXPECT_EQ(marker->GetHoverColour().getARGB(), 0xFFFFFFFFu);
    for (std::size_t role = 0; role < SampleMarker::kRoleCount; ++role)
        EXPECT_EQ(marker->RoleId(role), static_cast<std::int32_t>(role) + 1);

    EXPECT_FALSE(Build(R"(<samplemarker title="Markers" x="0" y="0" w="40" h="10"/>)"));
    EXPECT_NE(Error().find("Missing parameters for component 'Markers' "), std::string::npos) << Error();
}

} // namespace
} // namespace Velquin::Testing
