// The soft and image meters' gallery (gallery/meters-vu.xml) over fixture parameters named as the
// product's: each meter driven to a maximum and down again, a few 40 ms steps later, so that the peaks
// hold above the falling bars; the clip light lit, the peak text refreshed; compared with the approved PNG.
#include "MeterGallerySupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/VuMeterClip.h"
#include "jucevelquinlib/src/widgets/VuMeterPeakDisplay.h"
#include "jucevelquinlib/src/widgets/VuMeterViews.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::IVuMeter;
using JuceVelquinLib::VuMeterClip;
using JuceVelquinLib::VuMeterPeakDisplay;

class MetersVuGallery : public MeterGalleryFixture
{
};

TEST_F(MetersVuGallery, SegmentsImagesClipAndPeak)
{
    BuildGallery("meters-vu.xml");
    if (HasFatalFailure())
        return;

    // Mix peaks at -1 dB and falls to -9 dB; Depth clips; LFO_Rate and Feedback peak lower.
    const Drive drives[] = {{1, 1.0f, 0.3f}, {2, 0.89f, 0.35f}, {3, 0.6f, 0.05f}, {4, 0.7f, 0.06f}};
    for (const Drive& d : drives)
        mTable.SetValue(0, d.id, d.maximum);
    const char* meters[] = {"Segments", "Glow", "Clipping", "Cropped", "Strip", "Segmented", "HorizontalSoft",
                            "HorizontalImage"};
    const auto step = [&](int count) {
        for (int i = 0; i < count; ++i)
            for (const char* name : meters)
                Find<IVuMeter>(name)->timerCallback();
    };
    step(1);
    Find<VuMeterPeakDisplay>("Peak")->RefreshFromMax();
    for (const Drive& d : drives)
        mTable.SetValue(0, d.id, d.after);
    step(3);
    for (const char* name : meters)
    {
        IVuMeter* meter = Find<IVuMeter>(name);
        ASSERT_NE(meter, nullptr) << name;
        EXPECT_GT(meter->GetPeakPosition(), meter->GetDisplayedPosition() + 0.1f) << name;
    }
    EXPECT_TRUE(Find<VuMeterClip>("Clip")->IsLit());
    EXPECT_EQ(Find<VuMeterPeakDisplay>("Peak")->GetText(), "-1.0 dB\n");

    const juce::Image image = PaintImage(420, 240, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "meters_vu_gallery", 12, 120));
}

} // namespace
} // namespace Velquin::Testing
