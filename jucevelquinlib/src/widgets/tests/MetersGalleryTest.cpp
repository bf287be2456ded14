// The meters' widget gallery (gallery/meters.xml) over fixture parameters named as the product's: each
// meter driven to a maximum and down again, a few 40 ms ticks later, so that the peaks hold above the
// falling bars; the LED at half and the CPU meter at 0.5 (six bars); compared with the approved PNG.
#include "MeterGallerySupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/VuMeter.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::VuMeter;

class MetersGallery : public MeterGalleryFixture
{
};

TEST_F(MetersGallery, PeaksHoldAboveFallingBars)
{
    BuildGallery("meters.xml");
    if (HasFatalFailure())
        return;

    const Drive drives[] = {{1, 1.0f, 0.05f}, {2, 0.9f, 0.1f}, {3, 0.6f, 0.02f}, {4, 0.5f, 0.03f}};
    for (const Drive& d : drives)
        mTable.SetValue(0, d.id, d.maximum);
    const char* meters[] = {"Clipped", "Series", "Fill", "Horizontal"};
    const auto tick = [&](int count) {
        for (int i = 0; i < count; ++i)
            for (const char* name : meters)
                Find<VuMeter>(name)->timerCallback();
    };
    tick(2);
    for (const Drive& d : drives)
        mTable.SetValue(0, d.id, d.after);
    tick(4);
    for (const char* name : meters)
    {
        VuMeter* meter = Find<VuMeter>(name);
        ASSERT_NE(meter, nullptr) << name;
        EXPECT_GT(meter->GetPeakLevel(), meter->GetLevel() + 0.1f) << name;
    }
    ASSERT_EQ(Find<VuMeter>("Series")->GetPeakFrames().size(), 7u);
    mTable.SetValue(0, 2, 0.5f);
    tick(1);

    const juce::Image image = PaintImage(420, 240, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "meters_gallery", 12, 120));
}

} // namespace
} // namespace Velquin::Testing
