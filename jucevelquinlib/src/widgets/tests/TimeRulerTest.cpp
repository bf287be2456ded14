// The time rulers built from GUI XML: the grid label formatters, the plain ruler's tick steps and labels,
// its zoom and scroll by drag (dead zone, bounds kept around the window), its slots, double-click and
// outside resize; the synced rulers' grid and label levels, step labels, the controlled ruler's resolution
// table and the syncable ruler's switch; and the creation errors, unsupported resolutions among them.
#include "PointDragSupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/widgets/SyncedTimeRuler.h"
#include "jucevelquinlib/src/widgets/TimeRuler.h"
#include "jucevelquinlib/src/widgets/TimeRulerGridLabels.h"

#include <boost/any.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::MakeEighthGridLabel;
using JuceVelquinLib::MakeSixteenthGridLabel;
using JuceVelquinLib::MakeThirtySecondGridLabel;
using JuceVelquinLib::SyncableTimeRuler;
using JuceVelquinLib::SyncedTimeRuler;
using JuceVelquinLib::SyncedTimeRulerControlled;
using JuceVelquinLib::TimeRuler;

// ---- Grid labels ----

TEST(TimeRulerGridLabels, FirstStepsOfEveryForm)
{
    using Formatter = std::function<std::string(std::int32_t)>;
    const std::vector<std::pair<Formatter, std::vector<std::string>>> rows = {
        {[](std::int32_t i) { return MakeEighthGridLabel(i, false); },
         {"1", "", "1.2", "", "1.3", "", "1.4", "", "2"}},
        {[](std::int32_t i) { return MakeEighthGridLabel(i, true); }, {"1", "", "", "", "", "", "2", "", ""}},
        {[](std::int32_t i) { return MakeSixteenthGridLabel(i, false); },
         {"1", "1.1.2", "1.1.3", "1.1.4", "1.2", "1.2.2", "1.2.3", "1.2.4", "1.3"}},
        {[](std::int32_t i) { return MakeSixteenthGridLabel(i, true); },
         {"1", "1.1.2", "1.1.3", "1.2", "1.2.2", "1.2.3", "1.3", "1.3.2", "1.3.3"}},
        {[](std::int32_t i) { return MakeThirtySecondGridLabel(i, false); },
         {"1", "", "1.1.2", "", "1.1.3", "", "1.1.4", "", "1.2"}},
        {[](std::int32_t i) { return MakeThirtySecondGridLabel(i, true); },
         {"1", "", "1.1.2", "", "1.1.3", "", "1.2", "", "1.2.2"}},
    };
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::int32_t i = 0; i < 9; ++i)
            EXPECT_EQ(rows[row].first(i), rows[row].second[static_cast<std::size_t>(i)]) << "row " << row << " step " << i;
}

TEST(TimeRulerGridLabels, BarEndsAndLaterBars)
{
    struct Case
    {
        std::string (*format)(std::int32_t, bool);
        std::int32_t step;
        bool triplet;
        const char* expected;
    };
    const Case cases[] = {
        {&MakeSixteenthGridLabel, 15, false, "1.4.4"}, {&MakeSixteenthGridLabel, 16, false, "2"},
        {&MakeSixteenthGridLabel, 80, false, "6"},     {&MakeSixteenthGridLabel, 43, false, "3.3.4"},
        {&MakeThirtySecondGridLabel, 30, false, "1.4.4"}, {&MakeThirtySecondGridLabel, 31, false, ""},
        {&MakeThirtySecondGridLabel, 32, false, "2"},  {&MakeThirtySecondGridLabel, 22, true, "1.4.3"},
        {&MakeThirtySecondGridLabel, 23, true, ""},    {&MakeThirtySecondGridLabel, 24, true, "2"},
        {&MakeEighthGridLabel, 12, true, "3"},         {&MakeEighthGridLabel, 0, true, "1"},
        {&MakeThirtySecondGridLabel, 0, true, "1"},    {&MakeSixteenthGridLabel, 0, true, "1"},
        // Never asked for: a negative step reads as the first.
        {&MakeSixteenthGridLabel, -5, false, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.step, c.triplet), c.expected) << c.step << (c.triplet ? " triplet" : "");
}

// ---- Plain ruler ----

TEST(TimeRulerTicks, StepsAndLabels)
{
    // Max time 10 on 500 px: d = 50. A label of 20 px would overlap one every 12.5 px: the quarters get small
    // ticks, the halves labels; 25 px fit a label every half (25 px), every tick labelled.
    struct Case
    {
        float labelWidth, step, labelStep;
        bool minor;
    };
    for (const Case& c : {Case{60.0f, 1.0f, 5.0f, true}, Case{40.0f, 0.5f, 1.0f, true}, Case{20.0f, 0.25f, 0.5f, true}, Case{25.0f, 0.5f, 1.0f, false},
                          Case{1e6f, 1.0f, 1.0f, true}})
    {
        const TimeRuler::TickSteps steps = TimeRuler::ComputeTickSteps(c.labelWidth, 50.0f);
        EXPECT_EQ(steps.step, c.step) << c.labelWidth;
        EXPECT_EQ(steps.labelStep, c.labelStep) << c.labelWidth;
        EXPECT_EQ(steps.minor, c.minor) << c.labelWidth;
    }
    EXPECT_EQ(TimeRuler::FormatTickLabel(2.0f), "2");
    EXPECT_EQ(TimeRuler::FormatTickLabel(2.5f), "2.50");
    EXPECT_EQ(TimeRuler::FormatTickLabel(0.125f), "0.125");
}

class TimeRulerTest : public WidgetFixture
{
protected:
    // A ruler of 300 x 100 (band 40) in a window of the same size at (20, 10).
    TimeRuler& BuildRuler(const std::string& attributes, const std::string& tag = "timeruler")
    {
        const std::string xml = "<smartcomponent title=\"Win\" x=\"20\" y=\"10\" w=\"300\" h=\"100\"><" + tag +
                                " title=\"R\" x=\"0\" y=\"0\" w=\"300\" h=\"100\" ruler_height=\"40\" " + attributes +
                                "/></smartcomponent>";
        EXPECT_TRUE(Build(xml)) << Error();
        auto* ruler = Find<TimeRuler>("R");
        EXPECT_NE(ruler, nullptr);
        mZooms.clear();
        UI::SignalSlotEntry entry;
        EXPECT_TRUE(ruler->GetSignal("ZoomChanged", entry));
        mConnection = boost::any_cast<boost::signals2::signal<void(double, double)>*>(entry.value)->connect(
            [this](double visible, double offset) { mZooms.emplace_back(visible, offset); });
        return *ruler;
    }

    // Mouse events at a window x (the ruler moves under the pointer) and a y.
    static juce::MouseEvent At(TimeRuler& ruler, juce::Point<int> down, int windowX, int y)
    {
        return DragEvent(ruler, down.toFloat(), {static_cast<float>(windowX - ruler.getX()), static_cast<float>(y)});
    }

    template <typename Sig, typename... Args>
    static void CallSlot(TimeRuler& ruler, const char* name, Args... args)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(ruler.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<Sig>>(entry.value)(args...);
    }

    std::vector<std::pair<double, double>> mZooms;
    boost::signals2::scoped_connection mConnection;
};

TEST_F(TimeRulerTest, DeadZoneThenZoomAroundThePress)
{
    TimeRuler& ruler = BuildRuler("max_time=\"10\"");
    ASSERT_EQ(ruler.GetFullWidth(), 300);
    ASSERT_EQ(ruler.BandHeight(), 40);
    const juce::Point<int> down{150, 10};
    ruler.mouseDown(At(ruler, down, 150, 10));
    // 3 down and 1 across: inside the dead zone of 20 px, announced but unchanged.
    ruler.mouseDrag(At(ruler, down, 151, 13));
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 1.0f);
    ASSERT_EQ(mZooms.size(), 1u);
    EXPECT_DOUBLE_EQ(mZooms[0].first, 1.0);
    // Leaving the dead zone starts the gesture without zooming; 10 px more down zoom by 1.1.
    ruler.mouseDrag(At(ruler, down, 151, 30));
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 1.0f);
    ruler.mouseDrag(At(ruler, down, 151, 40));
    EXPECT_NEAR(ruler.GetZoom(), 1.1f, 1e-5f);
    EXPECT_EQ(ruler.getWidth(), 330);
    // The time under the press stays under it: anchor fraction 0.5, anchor x 150.
    EXPECT_EQ(ruler.getX(), -15);
    EXPECT_NEAR(mZooms.back().first, 1.0 / 1.1, 1e-6);
    EXPECT_NEAR(mZooms.back().second, 15.0 / 330.0, 1e-9);
    // Dragging up far zooms out, never below 1 nor leaving a gap.
    ruler.mouseDrag(At(ruler, down, 151, -400));
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 1.0f);
    EXPECT_EQ(ruler.getX(), 0);
    ruler.mouseUp(At(ruler, down, 151, -400));
}

TEST_F(TimeRulerTest, SidewaysDragScrollsWithinTheEnds)
{
    TimeRuler& ruler = BuildRuler("max_time=\"10\" default_zoom=\"2\"");
    ASSERT_EQ(ruler.getWidth(), 600);
    const juce::Point<int> down{100, 10};
    ruler.mouseDown(At(ruler, down, 100, 10));
    // Sideways scrolls even in the dead zone.
    ruler.mouseDrag(At(ruler, down, 60, 11));
    EXPECT_EQ(ruler.getX(), -40);
    EXPECT_EQ(ruler.GetAnchorX(), 60);
    ruler.mouseDrag(At(ruler, down, -1000, 12));
    EXPECT_EQ(ruler.getX(), -300); // full width - W
    ruler.mouseDrag(At(ruler, down, 2000, 12));
    EXPECT_EQ(ruler.getX(), 0);
    // The scroll ended the dead zone: a small vertical move now zooms.
    ruler.mouseDrag(At(ruler, down, 2000, 22));
    EXPECT_NEAR(ruler.GetZoom(), 2.2f, 1e-5f);
    ruler.mouseUp(At(ruler, down, 2000, 22));
    // A press under the band does nothing.
    const juce::Point<int> below{100, 60};
    ruler.mouseDown(At(ruler, below, 100 + ruler.getX(), 60));
    ruler.mouseDrag(At(ruler, below, 0, 60));
    EXPECT_NEAR(ruler.GetZoom(), 2.2f, 1e-5f);
}

TEST_F(TimeRulerTest, SlotsDoubleClickAndOutsideResize)
{
    TimeRuler& ruler = BuildRuler("max_time=\"10\" min-time-interval=\"0.5\" zoom_reset=\"1\" default_zoom=\"1.5\"");
    EXPECT_EQ(ruler.GetMaxZoom(), 20);
    CallSlot<void(double)>(ruler, "AutoZoom", 0.5);
    EXPECT_NEAR(ruler.GetZoom(), 1.0f / (0.5f * 1.05f), 1e-5f);
    EXPECT_EQ(ruler.getX(), 0);
    CallSlot<void(double)>(ruler, "AutoZoom", 0.0);
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 1.5f);
    // Following another view: no announcement.
    CallSlot<void(double, double)>(ruler, "NewZoom", 0.25, 0.5);
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 4.0f);
    EXPECT_EQ(ruler.getX(), -600);
    EXPECT_TRUE(mZooms.empty());
    CallSlot<void(double)>(ruler, "SetMaxValue", 0.75);
    EXPECT_EQ(ruler.GetMaxZoom(), 1);
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 1.0f);
    EXPECT_EQ(ruler.getWidth(), 300);
    CallSlot<void(double)>(ruler, "SetMaxValue", 10.0);
    CallSlot<void(double, double)>(ruler, "NewZoom", 0.5, 0.0);
    // A double-click returns to the default zoom at the start and announces it.
    ruler.mouseDoubleClick(At(ruler, {10, 10}, 10, 10));
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 1.5f);
    EXPECT_EQ(ruler.getX(), 0);
    ASSERT_EQ(mZooms.size(), 1u);
    EXPECT_NEAR(mZooms[0].first, 1.0 / 1.5, 1e-6);
    // A new GUI size: the zoom stays, the full width follows.
    CallSlot<void(double, double)>(ruler, "NewZoom", 0.5, 0.0);
    ruler.setBounds(0, 0, 450, 150);
    EXPECT_EQ(ruler.GetFullWidth(), 450);
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 2.0f);
    EXPECT_EQ(ruler.getWidth(), 900);
}

TEST_F(TimeRulerTest, DoubleClickWithoutResetOrWithAutoReset)
{
    TimeRuler& plain = BuildRuler("max_time=\"10\"");
    CallSlot<void(double, double)>(plain, "NewZoom", 0.5, 0.0);
    plain.mouseDoubleClick(At(plain, {10, 10}, 10, 10));
    EXPECT_FLOAT_EQ(plain.GetZoom(), 2.0f);
    EXPECT_TRUE(mZooms.empty());

    TimeRuler& automatic = BuildRuler("max_time=\"10\" zoom_reset=\"1\" auto_zoom_reset=\"1\"");
    int resets = 0;
    UI::SignalSlotEntry entry;
    ASSERT_TRUE(automatic.GetSignal("AutoZoomReset", entry));
    boost::signals2::scoped_connection c =
        boost::any_cast<boost::signals2::signal<void()>*>(entry.value)->connect([&] { ++resets; });
    CallSlot<void(double, double)>(automatic, "NewZoom", 0.5, 0.0);
    automatic.mouseDoubleClick(At(automatic, {10, 10}, 10, 10));
    EXPECT_EQ(resets, 1);
    EXPECT_FLOAT_EQ(automatic.GetZoom(), 2.0f);
    EXPECT_EQ(mZooms.size(), 1u);
}

TEST_F(TimeRulerTest, HugeMaxTimePaintEnds)
{
    // Ticks far closer than a pixel, values past a float's whole steps: the paint walks no more ticks than
    // there are columns, where it would loop for ever.
    TimeRuler& ruler = BuildRuler("max_time=\"1e30\"");
    EXPECT_FLOAT_EQ(ruler.GetMaxTime(), 1e30f);
    juce::Image image(juce::Image::ARGB, 300, 100, true);
    juce::Graphics g(image);
    ruler.paintEntireComponent(g, false);
}

TEST_F(TimeRulerTest, HiddenPointerStepsFromThePressAndComesBack)
{
    TimeRuler& ruler = BuildRuler("max_time=\"10\" display-mouse=\"0\"");
    const juce::Point<int> down{150, 10};
    ruler.mouseDown(At(ruler, down, 150, 10));
    EXPECT_EQ(ruler.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NoCursor));
    const juce::Point<int> press = At(ruler, down, 150, 10).getMouseDownScreenPosition();
    // Past the dead zone the pointer is put back at the press after each step: the next step is measured
    // from there (10 px down each time: no zoom for the first, then 1.1 twice).
    for (int step = 0; step < 3; ++step)
    {
        ruler.mouseDrag(At(ruler, down, 150, 10 + 20 + (step > 0 ? 10 - 20 : 0)));
        EXPECT_EQ(juce::Desktop::getMousePosition(), press) << step;
    }
    EXPECT_NEAR(ruler.GetZoom(), 1.21f, 1e-4f);
    ruler.mouseUp(At(ruler, down, 150, 20));
    EXPECT_EQ(juce::Desktop::getMousePosition(), press);
    EXPECT_EQ(ruler.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
}

TEST_F(TimeRulerTest, CreationErrors)
{
    struct Case
    {
        std::string element;
        std::string message;
    };
    const Case cases[] = {
        {R"(<timeruler title="R" w="300" h="100" ruler_height="40"/>)", "Time Ruler - undefined max time value"},
        {R"(<timeruler title="R" w="300" h="100" max_time="10"/>)", "Time Ruler - undefined ruler height"},
        {R"(<timeruler title="R" w="300" h="100" max_time="10" ruler_height="40" max-zoom-factor="4" min-time-interval="1"/>)",
         "TimeRuler 'R': max-zoom-factor and min-time-interval are mutually exclusive."},
        {R"(<timeruler title="R" w="300" h="100" max_time="ten" ruler_height="40"/>)", "max time value is not a number"},
        {R"(<timeruler title="R" w="300" h="100" max_time="10" ruler_height="40" max-zoom-factor="0"/>)",
         "max-zoom-factor must be at least 1"},
        {R"(<syncedtimeruler title="R" w="300" h="100" length="64" resolution="16"/>)", "Time Ruler - undefined ruler height"},
        {R"(<syncedtimeruler title="R" w="300" h="100" ruler_height="40" resolution="16"/>)",
         "Synced Time Ruler - undefined length"},
        {R"(<syncedtimeruler title="R" w="300" h="100" ruler_height="40" length="64"/>)",
         "Synced Time Ruler - undefined resolution"},
        {R"(<syncedtimeruler title="R" w="300" h="100" ruler_height="40" length="0" resolution="16"/>)",
         "length must be at least 1"},
        {R"(<syncedtimeruler title="R" w="300" h="100" ruler_height="40" length="64" resolution="16" max-synced-zoom="0"/>)",
         "max-synced-zoom of R must be a whole number from 1"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.element)) << c.element;
        EXPECT_NE(Error().find(c.message), std::string::npos) << Error();
    }
}

// ---- Synced rulers ----

TEST(SyncedTimeRulerLevels, GridAndLabelLevels)
{
    struct Case
    {
        std::int32_t resolution, steps;
        float width;
        SyncedTimeRuler::Levels grid;
    };
    const Case cases[] = {
        // 16 beats need 480 px against A = 420 at 600 px; at 1000 px beats show, sixteenths (1920) not.
        {16, 64, 600.0f, {true, false, false, false, false}},
        {16, 64, 1000.0f, {true, true, false, false, false}},
        {16, 64, 3000.0f, {true, true, false, true, false}},
        {32, 64, 1500.0f, {true, true, false, true, false}},
        {32, 64, 3000.0f, {true, true, false, true, true}},
        {8, 16, 1000.0f, {true, true, true, false, false}},
        {4, 16, 1000.0f, {true, true, false, true, false}}, // level 3 set, never used at 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyncedTimeRuler::ComputeGridLevels(c.resolution, c.steps, c.width), c.grid)
            << c.resolution << " " << c.width;
    // "XX.X" 30 px wide on 600 px: four bar labels fit (120 <= 510), beat labels not (480 > 180).
    const SyncedTimeRuler::Levels labels = SyncedTimeRuler::ComputeLabelLevels(16, 64.0f, 600.0f, 30.0f, 36.0f);
    EXPECT_EQ(labels, (SyncedTimeRuler::Levels{true, false, false, false, false}));
    EXPECT_EQ(SyncedTimeRuler::ComputeLabelLevels(16, 64.0f, 100.0f, 30.0f, 36.0f), SyncedTimeRuler::Levels{});
    EXPECT_EQ(SyncedTimeRuler::ComputeLabelLevels(32, 32.0f, 8000.0f, 30.0f, 36.0f),
              (SyncedTimeRuler::Levels{true, true, false, true, true}));
}

TEST(SyncedTimeRulerLevels, StepLevels)
{
    struct Case
    {
        std::int32_t resolution;
        std::vector<std::int32_t> levels; // of steps 0 .. n-1
    };
    const Case cases[] = {
        {4, {0, 1, 1, 1, 0}},
        {6, {0, 1, 1, 1, 1, 1, 0}},
        {8, {0, 2, 1, 2, 1, 2, 1, 2, 0}},
        {12, {0, 3, 3, 1, 3, 3, 1}},
        {16, {0, 3, 3, 3, 1, 3}},
        {24, {0, 4, 3, 4, 3, 4, 1}},
        {32, {0, 4, 3, 4, 3, 4, 3, 4, 1}},
    };
    for (const Case& c : cases)
        for (std::size_t i = 0; i < c.levels.size(); ++i)
            EXPECT_EQ(SyncedTimeRuler::StepLevel(static_cast<std::int32_t>(i), c.resolution), c.levels[i])
                << c.resolution << " step " << i;
}

class SyncedTimeRulerTest : public TimeRulerTest
{
};

TEST_F(SyncedTimeRulerTest, FixedResolutionLabelsAndLevelsFollowTheWidth)
{
    auto& ruler = dynamic_cast<SyncedTimeRuler&>(BuildRuler("length=\"64\" resolution=\"16\"", "syncedtimeruler"));
    EXPECT_EQ(ruler.GetMaxZoom(), 64);
    EXPECT_FLOAT_EQ(ruler.GetMaxTime(), 64.0f);
    struct Label
    {
        std::int32_t resolution, step;
        const char* text;
    };
    for (const Label& l : {Label{16, 0, "1"}, Label{16, 4, "1.2"}, Label{16, 5, "1.2.2"}, Label{16, 16, "2"},
                           Label{32, 1, ""}, Label{32, 2, "1.1.2"}, Label{8, 2, "1.2"}, Label{8, 1, ""},
                           Label{4, 6, "2.3"}, Label{6, 6, "2"}, Label{6, 3, ""}, Label{12, 4, "1.2.2"}})
    {
        ruler.SetResolution(l.resolution);
        EXPECT_EQ(ruler.GetStepLabel(l.step), l.text) << l.resolution << " step " << l.step;
    }
    ruler.SetResolution(16);
    ruler.ComputeLevels();
    EXPECT_EQ(ruler.GetGridLevels(), (SyncedTimeRuler::Levels{true, false, false, false, false}));
    // Zooming in reveals the beats.
    CallSlot<void(double, double)>(ruler, "NewZoom", 0.25, 0.0);
    EXPECT_EQ(ruler.getWidth(), 1200);
    EXPECT_EQ(ruler.GetGridLevels(), (SyncedTimeRuler::Levels{true, true, false, false, false}));
}

TEST_F(SyncedTimeRulerTest, UnsupportedResolutionsAreRefused)
{
    for (const char* resolution : {"0", "3", "5", "7", "64", "-16"})
    {
        EXPECT_FALSE(Build(std::string(R"(<syncedtimeruler title="R" w="300" h="100" ruler_height="40" length="64" resolution=")") +
                           resolution + "\"/>"))
            << resolution;
        EXPECT_NE(Error().find("unsupported resolution"), std::string::npos) << Error();
    }
    // A syncable ruler without "resolution" would get 0.
    AddParam(1, "Sync", 0.0f).items = {"off", "on"};
    AddParam(2, "Other", 0.0f);
    EXPECT_FALSE(Build(R"(<syncedtimeruler title="R" w="300" h="100" ruler_height="40" length="64"><multiple_params param="Sync"/><multiple_params param="Other"/></syncedtimeruler>)"));
    EXPECT_NE(Error().find("unsupported resolution 0"), std::string::npos) << Error();
}

TEST_F(SyncedTimeRulerTest, ControlledRulerFollowsItsIndex)
{
    TestParam& division = AddParam(7, "Division", 2.0f / 9.0f);
    division.items = {"1/32", "1/24", "1/16", "1/12", "1/8", "1/6", "1/4", "x", "y", "z"};
    auto& ruler = dynamic_cast<SyncedTimeRulerControlled&>(
        BuildRuler("length=\"128\" param=\"Division\" max-synced-zoom=\"8\"", "syncedtimeruler"));
    EXPECT_EQ(ruler.GetResolution(), 16);
    EXPECT_FLOAT_EQ(ruler.GetMaxTime(), 64.0f);
    EXPECT_EQ(ruler.GetMaxZoom(), 8);
    mTable.SetValue(0, 7, 4.0f / 9.0f);
    EXPECT_EQ(ruler.GetResolution(), 8);
    EXPECT_FLOAT_EQ(ruler.GetMaxTime(), 32.0f);
    EXPECT_EQ(ruler.GetMaxZoom(), 32);
    // Past the table: the last resolution stays.
    mTable.SetValue(0, 7, 8.0f / 9.0f);
    EXPECT_EQ(ruler.GetResolution(), 8);
    EXPECT_FLOAT_EQ(ruler.GetMaxTime(), 32.0f);
    // Built on such an index it is refused.
    mTable.SetValue(0, 7, 1.0f);
    EXPECT_FALSE(Build(R"(<syncedtimeruler title="R" w="300" h="100" ruler_height="40" length="128" param="Division"/>)"));
    EXPECT_NE(Error().find("resolution index 9 of R is outside 0..6"), std::string::npos) << Error();
}

TEST_F(SyncedTimeRulerTest, SyncableRulerSwitchesOnItsFirstParameter)
{
    AddParam(1, "Sync", 0.0f).items = {"off", "on"};
    AddParam(2, "Other", 0.0f).items = {"a", "b"};
    const std::string xml =
        R"(<smartcomponent title="Win" x="0" y="0" w="300" h="100"><syncedtimeruler title="R" x="0" y="0" w="300" h="100" ruler_height="40" length="16" resolution="4"><multiple_params param="Sync"/><multiple_params param="Other"/></syncedtimeruler></smartcomponent>)";
    ASSERT_TRUE(Build(xml)) << Error();
    auto* ruler = Find<SyncableTimeRuler>("R");
    ASSERT_NE(ruler, nullptr);
    EXPECT_FALSE(ruler->IsSynced());
    mTable.SetValue(0, 2, 1.0f);
    EXPECT_FALSE(ruler->IsSynced());
    mTable.SetValue(0, 1, 1.0f);
    EXPECT_TRUE(ruler->IsSynced());
    EXPECT_EQ(ruler->GetMaxZoom(), 16);
}

} // namespace
} // namespace Velquin::Testing
