// The sample widgets' gallery (gallery/samples.xml): a generated stereo file in two waveform viewers with
// their marker overlays, drawn in a real OpenGL pass under Xvfb; the capture compared with the approved PNG.
#include "OpenGLGallerySupport.h"
#include "WidgetTestSupport.h"
#include "SampleWidgetsTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/SampleMarker.h"
#include "jucevelquinlib/src/widgets/SampleWaveformViewer.h"

#include <cmath>
#include <cstdlib>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SampleMarker;
using JuceVelquinLib::SampleWaveformViewer;

// Renders two waveform viewers and their marker overlays into one captured frame and compares it
// with an approved image. BuildGallery sets the parameters, writes the sound file and builds the
// XML; Settle then brings each viewer and its overlay to a fixed state, so nothing in the frame
// depends on running timers. One pair shows the whole sample and the other a window of 300 frames,
// which covers both ways of drawing the wave.
constexpr std::int32_t kPathId = 30;

class SamplesGallery : public WidgetFixture
{
protected:
    void TearDown() override
    {
        // The capture was prepared on mRoot, so it lets go before the base class takes the fixture
        // down.
        mGallery.Detach();
        WidgetFixture::TearDown();
    }

    void BuildGallery()
    {
        const char* names[] = {"Start", "End", "LoopStart", "LoopEnd", "LoopOn", "Tune", "Play"};
        const float whole[] = {0.08f, 0.92f, 0.3f, 0.7f, 1.0f, 0.5f, 0.42f};
        for (std::int32_t i = 0; i < 7; ++i)
            AddParam(1 + i, names[i], whole[i]);
        // The zoomed window shows frames 8820 to 9120 of 88200.
        const float zoomed[] = {8850.0f / 88200.0f, 9080.0f / 88200.0f, 8900.0f / 88200.0f, 9010.0f / 88200.0f};
        // Within the 300-frame window the markers fall at 30, 260, 80 and 190 frames from its left
        // edge, so all four are in view.
        const char* zoomNames[] = {"ZStart", "ZEnd", "ZLoopStart", "ZLoopEnd"};
        for (std::int32_t i = 0; i < 4; ++i)
            AddParam(11 + i, zoomNames[i], zoomed[i]);
        const std::string wav = mEnv.Root() + "/burst.wav";
        // Two seconds of a decaying 220 Hz tone. The first channel has a tenth of the burst's
        // height, so a viewer that drew it instead of the second would give a nearly flat picture.
        ASSERT_TRUE(WriteWav(wav, 2, 44100, 88200, [](std::int64_t i, int c) {
            const double t = static_cast<double>(i) / 44100.0;
            const double burst = std::sin(2.0 * 3.141592653589793 * 220.0 * t) * std::exp(-2.5 * t) * 0.95;
            return static_cast<float>(c == 0 ? 0.1 * burst : burst * (0.6 + 0.4 * std::sin(7.0 * t)));
        }));
        MakeDataParam(AddParam(kPathId, "SamplePath"), 0);
        mTable.Get(kPathId).bytes.assign(wav.begin(), wav.end());

        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(420, 290);
        mGallery.Prepare(*mRoot);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
        mBuilder->names = mNames;
        const std::string folder = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery";
        ASSERT_TRUE(mBuilder->BuildUI(folder + "/samples.xml", "", false)) << mBuilder->GetLastError();
    }

    // Loads the file, lets the animation settle and hands the overlay the window and the length.
    void Settle(const std::string& viewerName, const std::string& markerName, double range, double offset)
    {
        auto* viewer = Find<SampleWaveformViewer>(viewerName);
        auto* marker = Find<SampleMarker>(markerName);
        ASSERT_TRUE(viewer != nullptr && marker != nullptr) << viewerName;
        viewer->UpdateViewFromModel(kPathId);
        viewer->timerCallback(SampleWaveformViewer::kLoadTimer);
        // Stepping until the timer stops leaves the wave at its full height; a capture in
        // mid-growth would not match.
        while (viewer->isTimerRunning(SampleWaveformViewer::kAnimationTimer))
            viewer->timerCallback(SampleWaveformViewer::kAnimationTimer);
        // The count is in frames: two channels of 88200 values still give 88200.
        ASSERT_EQ(viewer->GetSampleCount(), 88200.0);
        viewer->NewZoom(range, offset);
        // Viewer and overlay get the same window, or the markers would stand over other frames
        // than the wave shows.
        marker->NewZoom(range, offset);
        marker->SetSampleLength(88200);
        for (const auto& entry : marker->GetEntries())
            marker->UpdateViewFromModel(entry.paramId);
    }

    ShippedFontsFolder mFonts;
    OpenGLGalleryCapture mGallery;
};

TEST_F(SamplesGallery, AWaveformWithItsMarkers)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
    BuildGallery();
    // A failed ASSERT inside a helper leaves only that helper, so the test has to look for the
    // failure itself and stop.
    if (HasFatalFailure())
        return;
    Settle("WaveWhole", "MarkersWhole", 1.0, 0.0);
    Settle("WaveZoom", "MarkersZoom", 300.0 / 88200.0, 8820.0 / 88200.0);
    if (HasFatalFailure())
        return;
    // Puts the hovered look of one marker into the picture without a pointer.
    Find<SampleMarker>("MarkersZoom")->SetHovered(SampleMarker::kSampleEnd);

    const juce::Image image = mGallery.Capture(*mRoot);
    ASSERT_TRUE(image.isValid()) << "no frame was rendered";
    // 88200 frames cannot have a pixel each in a root 420 wide, so they become columns, while the
    // 300 frames of the zoomed viewer stay single points.
    EXPECT_FALSE(Find<SampleWaveformViewer>("WaveWhole")->IsPointMode());
    EXPECT_TRUE(Find<SampleWaveformViewer>("WaveZoom")->IsPointMode());
    EXPECT_TRUE(MatchesApproved(image, "samples_gallery", 16, 400));
}

} // namespace
} // namespace Velquin::Testing
