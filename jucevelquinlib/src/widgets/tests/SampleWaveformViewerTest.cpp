// The sample waveform viewer: loading on the next loop pass after the path changes and what it reports,
// the second channel of a stereo file, refused files (three channels, no libsndfile) logged and shown
// empty, the growing animation, and the points or columns of a zoom window (a window past the sample
// shows the flat line).
#include "SampleWidgetsTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/widgets/SampleWaveformViewer.h"

#include <cmath>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SampleWaveformViewer;

// Builds one viewer from XML and drives it by hand, calling its timer callbacks directly, so
// loading and animation run at known points of the test. A path travels from the parameter's bytes
// through UpdateViewFromModel to the load timer, whose pass reads the file and fires the signals
// that the fixture records as text. The zoom slot then marks the display for a rebuild, and
// RebuildDisplay turns the samples in view into points or columns. A fixture helper writes the WAV
// files, so the expected numbers follow from the frame counts and formulas given beside them.
constexpr std::int32_t kPathId = 8;

class SampleWaveformViewerTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        MakeDataParam(AddParam(kPathId, "SamplePath"), 0);
    }

    // Gives null when the build fails or the title is not found, so a test can stop with Error()
    // as its message. The signals are connected only after the build, so mSignals holds nothing
    // that was fired while building.
    SampleWaveformViewer* Make()
    {
        if (!Build(R"(<samplewaveformviewer title="Wave" x="0" y="0" w="400" h="100" param="SamplePath" )"
                   R"(curve-color="FF7CE8A8" glow-color="FF2080FF"/>)"))
            return nullptr;
        auto* viewer = Find<SampleWaveformViewer>("Wave");
        if (viewer == nullptr)
            return nullptr;
        // The four signals share one list of strings, which lets a test compare their order across
        // signals as well as their values.
        SignalOf<void(double, double)>(*viewer, "ZoomChanged")->connect([this](double range, double offset) {
            mSignals.push_back("ZoomChanged " + TestController::Short(static_cast<float>(range)) + " " +
                               TestController::Short(static_cast<float>(offset)));
        });
        SignalOf<void(double)>(*viewer, "LengthChanged")->connect([this](double seconds) {
            mSignals.push_back("LengthChanged " + TestController::Short(static_cast<float>(seconds)));
        });
        SignalOf<void(int)>(*viewer, "SampleLength")->connect(
            [this](int frames) { mSignals.push_back("SampleLength " + std::to_string(frames)); });
        SignalOf<void(int)>(*viewer, "EmptySample")->connect(
            [this](int empty) { mSignals.push_back("EmptySample " + std::to_string(empty)); });
        return viewer;
    }

    // The parameter names the file; the load runs on the timer's pass.
    void Show(SampleWaveformViewer& viewer, const std::string& path)
    {
        // Writing the bytes straight into the table bypasses the notifying setters, so the viewer
        // is told of the change by the next call. That call may only start the timer; the file is
        // read in the callback, which must also stop the timer again.
        mTable.Get(kPathId).bytes.assign(path.begin(), path.end());
        viewer.UpdateViewFromModel(kPathId);
        EXPECT_TRUE(viewer.isTimerRunning(SampleWaveformViewer::kLoadTimer));
        viewer.timerCallback(SampleWaveformViewer::kLoadTimer);
        EXPECT_FALSE(viewer.isTimerRunning(SampleWaveformViewer::kLoadTimer));
    }

    // The rate is fixed at 44100 Hz, so 44100 frames last exactly one second. The function is
    // asked for each value by frame index and channel.
    std::string Wav(const std::string& name, int channels, std::int64_t frames,
                    const std::function<float(std::int64_t, int)>& value)
    {
        const std::string path = mEnv.Root() + "/" + name;
        EXPECT_TRUE(WriteWav(path, channels, 44100, frames, value));
        return path;
    }

    std::vector<std::string> mSignals;
};

TEST_F(SampleWaveformViewerTest, ALoadReportsTheWindowAndTheLengthOnce)
{
    SampleWaveformViewer* viewer = Make();
    ASSERT_NE(viewer, nullptr) << Error();
    const std::string path = Wav("one.wav", 1, 44100, [](std::int64_t i, int) { return i % 2 == 0 ? 0.5f : -0.5f; });
    Show(*viewer, path);
    // The whole list is compared, so an extra, repeated or reordered signal fails too. 44100
    // frames at 44100 Hz give a length of 1 second.
    EXPECT_EQ(mSignals, (std::vector<std::string>{"EmptySample 0", "ZoomChanged 1 0", "LengthChanged 1",
                                                  "SampleLength 44100"}));
    EXPECT_EQ(viewer->GetSamples().size(), 44100u);
    EXPECT_EQ(viewer->GetLoadedPath(), path);
    // The load only starts the animation: progress stands at its start of -0.1 until the first
    // animation callback.
    EXPECT_FLOAT_EQ(viewer->GetAnimationProgress(), -0.1f);
    EXPECT_TRUE(viewer->isTimerRunning(SampleWaveformViewer::kAnimationTimer));

    // The same path again: only "EmptySample".
    mSignals.clear();
    Show(*viewer, path);
    EXPECT_EQ(mSignals, std::vector<std::string>{"EmptySample 0"});

    // The animation: eleven 33 ms steps from -0.1 to 1, overshooting before it settles at 1.
    float highest = 0.0f;
    for (int step = 0; step < 11; ++step)
    {
        EXPECT_TRUE(viewer->isTimerRunning(SampleWaveformViewer::kAnimationTimer)) << step;
        viewer->timerCallback(SampleWaveformViewer::kAnimationTimer);
        // The peak has to be kept along the way, because the value ends at 1 and would not show
        // the overshoot.
        highest = std::max(highest, viewer->GetAnimationValue());
    }
    EXPECT_FALSE(viewer->isTimerRunning(SampleWaveformViewer::kAnimationTimer));
    EXPECT_FLOAT_EQ(viewer->GetAnimationValue(), 1.0f);
    EXPECT_GT(highest, 1.0f);
    // At progress -0.1 the remaining part u is 1.1, and the curve is 1 - (u^3 - sin(u pi) u / 6).
    // With u^3 = 1.331 and sin(1.1 pi) about -0.309, this starts at about -0.388.
    EXPECT_NEAR(SampleWaveformViewer::AnimationValue(-0.1f), 1.0f - (1.331f - std::sin(1.1f * 3.1415927f) * 1.1f / 6.0f),
                1e-5f);

    // An empty path empties the view.
    mSignals.clear();
    Show(*viewer, "");
    EXPECT_EQ(mSignals, std::vector<std::string>{"EmptySample 1"});
    EXPECT_TRUE(viewer->GetSamples().empty());
    // The rebuild follows a display that had samples, so points or columns left over from them
    // would show up here.
    viewer->RebuildDisplay(400);
    EXPECT_TRUE(viewer->GetPoints().empty() && viewer->GetColumnsA().empty());
}

TEST_F(SampleWaveformViewerTest, StereoShowsTheSecondChannelAndRefusedFilesShowNothing)
{
    LogCapture log("internal error\n");
    SampleWaveformViewer* viewer = Make();
    ASSERT_NE(viewer, nullptr) << Error();
    // The channels differ in sign and size, so frame 500 tells which one was kept: the first would
    // give 0.25, a mean of both -0.25.
    Show(*viewer, Wav("stereo.wav", 2, 1000, [](std::int64_t, int c) { return c == 0 ? 0.25f : -0.75f; }));
    ASSERT_EQ(viewer->GetSamples().size(), 1000u);
    EXPECT_FLOAT_EQ(viewer->GetSamples()[500], -0.75f);

    struct Case
    {
        const char* what;
        // A function rather than a string, so each file is written when its own case runs and a
        // failure is reported under that case's trace.
        std::function<std::string()> path;
        bool withoutLibrary;
        std::string logged;
    };
    const Case cases[] = {
        {"three channels", [&] { return Wav("three.wav", 3, 100, [](std::int64_t, int) { return 0.1f; }); }, false,
         " with error: "},
        {"no file", [&] { return mEnv.Root() + "/missing.wav"; }, false, " with error: "},
        {"no libsndfile", [&] { return Wav("fine.wav", 1, 100, [](std::int64_t, int) { return 0.1f; }); }, true,
         " with error: ERROR : unable to load libsndfile at /nonexistent/libsndfile.so.1: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.Clear();
        mSignals.clear();
        // The path is made before NoSndFile exists, so the WAV file is written while the
        // environment variable is still unset.
        const std::string path = c.path();
        {
            // The inner block ends the variable's life straight after the load, so the checks and
            // the next case run without it. A null pointer leaves the library available.
            std::unique_ptr<NoSndFile> without(c.withoutLibrary ? new NoSndFile : nullptr);
            Show(*viewer, path);
        }
        // A refused file still reports 0, although no samples remain; the 1 seen in the first test
        // came from an empty path. No window or length is reported either.
        EXPECT_EQ(mSignals, std::vector<std::string>{"EmptySample 0"});
        EXPECT_TRUE(viewer->GetSamples().empty());
        EXPECT_TRUE(log.Contains("Failed to read file " + path + c.logged));
    }
}

TEST_F(SampleWaveformViewerTest, TheWindowMakesPointsOrColumns)
{
    SampleWaveformViewer* viewer = Make();
    ASSERT_NE(viewer, nullptr) << Error();
    // A ramp over 1000 frames: frame i holds (i mod 200) / 100 - 1.
    Show(*viewer, Wav("ramp.wav", 1, 1000,
                      [](std::int64_t i, int) { return static_cast<float>(i % 200) / 100.0f - 1.0f; }));
    const auto zoom = SlotOf<void(double, double)>(*viewer, "NewZoom");
    struct Case
    {
        const char* what;
        double range;
        double offset;
        // When points is false, count is the size of both column arrays and the two x values are
        // not checked.
        bool points;
        std::size_t count;
        float firstX;
        float lastX;
    };
    const Case cases[] = {
        {"100 samples: 4 pixels apart up to the edge", 0.1, 0.0, true, 101, 0.0f, 400.0f},
        {"the sample ends inside: its last point moved past the edge", 0.1, 0.95, true, 50, 0.0f, 401.0f},
        {"exactly the width: points", 0.4, 0.0, true, 401, 0.0f, 400.0f},
        {"one more than the width: columns", 0.401, 0.0, false, 399, 0.0f, 0.0f},
        {"the whole sample", 1.0, 0.0, false, 399, 0.0f, 0.0f},
        {"a window past the sample: the flat line", 0.1, 1.5, true, 2, 0.0f, 400.0f},
        {"less than one sample: the flat line", 0.0005, 0.5, true, 2, 0.0f, 400.0f},
        {"a window from before the sample", 0.1, -0.05, true, 51, 200.0f, 400.0f},
    };
    // With 1000 frames on 400 pixels, range 0.1 shows 100 frames, 4 pixels apart. From offset 0.95
    // only frames 950 to 999 exist, 50 points, the last moved from x = 196 to 401. Offset -0.05
    // starts at frame -50, so frame 0 lands at x = 200 and frames 0 to 50 make 51 points.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        zoom(c.range, c.offset);
        // The slot only marks the display as outdated; the points and columns read below belong to
        // the new window after RebuildDisplay has run.
        EXPECT_TRUE(viewer->NeedsRebuild());
        viewer->RebuildDisplay(400);
        EXPECT_EQ(viewer->IsPointMode(), c.points);
        if (c.points)
        {
            const auto& points = viewer->GetPoints();
            ASSERT_EQ(points.size(), c.count);
            EXPECT_NEAR(points.front().first, c.firstX, 1e-3f);
            EXPECT_FLOAT_EQ(points.back().first, c.lastX);
            continue;
        }
        EXPECT_EQ(viewer->GetColumnsA().size(), c.count);
        EXPECT_EQ(viewer->GetColumnsB().size(), c.count);
    }

    // 100 samples in view: x = 4 i, y = -sample.
    zoom(0.1, 0.0);
    viewer->RebuildDisplay(400);
    // Frame 10 holds 10 / 100 - 1 = -0.9, so its y is 0.9.
    EXPECT_FLOAT_EQ(viewer->GetPoints()[10].first, 40.0f);
    EXPECT_FLOAT_EQ(viewer->GetPoints()[10].second, 0.9f);
    // The whole sample: column 0 spans frames 0 to 2 (1.5, 0.5 up), column 80 frames 199 to 202 and holds the
    // ramp's top (0.99) and bottom (-1); A is -minimum, B -maximum.
    zoom(1.0, 0.0);
    viewer->RebuildDisplay(400);
    // Frames 0 and 1 hold -1 and -0.99, which gives A = 1 and B = 0.99. Column 80 has the same A,
    // because frame 200 starts the ramp again at -1, so only B tells the two columns apart.
    EXPECT_FLOAT_EQ(viewer->GetColumnsA()[0], 1.0f);
    EXPECT_FLOAT_EQ(viewer->GetColumnsB()[0], 0.99f);
    EXPECT_FLOAT_EQ(viewer->GetColumnsA()[80], 1.0f);
    EXPECT_FLOAT_EQ(viewer->GetColumnsB()[80], -0.99f);
}

TEST_F(SampleWaveformViewerTest, TheParameterIsRequired)
{
    // The missing attribute must fail the whole build and leave a message; its wording is not
    // fixed here.
    EXPECT_FALSE(Build(R"(<samplewaveformviewer title="Wave" x="0" y="0" w="40" h="10"/>)"));
    EXPECT_FALSE(Error().empty());
}

} // namespace
} // namespace Velquin::Testing
