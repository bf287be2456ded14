// The CPU meter built from GUI XML: the tenth it shows of the bound value, repainting only when that
// tenth changes, and its bars: a pixels wide with gaps of a, a = (width - 3) / 30, one more than the
// tenths shown.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/CpuMeter.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::CpuMeter;

constexpr std::int32_t kCpu = 9;

class CpuMeterTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kCpu, "CPU", 0.0f);
    }

    CpuMeter* One(int width, int height = 20)
    {
        const std::string xml = "<cpumeter title=\"C\" x=\"0\" y=\"0\" w=\"" + std::to_string(width) + "\" h=\"" +
                                std::to_string(height) + "\" param=\"CPU\" bg-color=\"FF000000\" fg-color=\"FFFFFFFF\"/>";
        if (!Build(xml))
            return nullptr;
        return Find<CpuMeter>("C");
    }

    static juce::Image Paint(CpuMeter& meter)
    {
        return PaintImage(meter.getWidth(), meter.getHeight(), [&](juce::Graphics& g) { meter.Draw(g); });
    }
};

TEST_F(CpuMeterTest, ShowsTheNearestTenthAndRepaintsOnlyWhenItChanges)
{
    CpuMeter* meter = One(93);
    ASSERT_NE(meter, nullptr) << Error();
    struct Case
    {
        float value;
        int tenths;
        bool repaints;
    };
    const Case cases[] = {
        {0.44f, 4, true}, {0.41f, 4, false}, {0.46f, 5, true}, {0.54f, 5, false}, {1.0f, 10, true},
        {0.0f, 0, true},  {0.04f, 0, false}, {0.05f, 1, true}, {0.0f, 0, true},
    };
    for (const Case& c : cases)
    {
        const int before = meter->GetRepaintRequests();
        mTable.SetValue(0, kCpu, c.value);
        EXPECT_EQ(meter->GetTenths(), c.tenths) << c.value;
        EXPECT_EQ(meter->GetRepaintRequests(), before + (c.repaints ? 1 : 0)) << c.value;
    }
}

TEST_F(CpuMeterTest, BarsAreAsWideAsTheirGapsAndOneMoreThanTheTenths)
{
    struct Case
    {
        int width;
        float value;
        std::vector<int> lit;   // x of lit columns (middle row)
        std::vector<int> unlit; // x of background columns
    };
    const Case cases[] = {
        // a = 3: bars at 4, 10, 16, ... each 3 wide; 0.2 lights three.
        {93, 0.2f, {4, 6, 10, 16, 18}, {0, 3, 7, 9, 13, 22, 24, 90}},
        // A value of 0 still lights the first bar.
        {93, 0.0f, {4, 5, 6}, {7, 10}},
        // All eleven: the last at 4 + 60 = 64 .. 66.
        {93, 1.0f, {4, 64, 66}, {67, 70, 92}},
        // a = 4: bars at 5, 13, 21 ...
        {123, 0.1f, {5, 8, 13, 16}, {4, 9, 12, 17, 21}},
        // Narrower than 33 pixels: a = 0, only the background.
        {32, 1.0f, {}, {0, 1, 2, 10, 31}},
    };
    for (const Case& c : cases)
    {
        CpuMeter* meter = One(c.width);
        ASSERT_NE(meter, nullptr) << Error();
        mTable.SetValue(0, kCpu, c.value);
        const juce::Image image = Paint(*meter);
        for (const int x : c.lit)
            EXPECT_EQ(image.getPixelAt(x, 10), juce::Colours::white) << c.width << " " << c.value << " x " << x;
        for (const int x : c.unlit)
            EXPECT_EQ(image.getPixelAt(x, 10), juce::Colours::black) << c.width << " " << c.value << " x " << x;
    }
    // Bars run from y = a + 1 over h - 2a - 2 rows: 4 .. 15 of 20.
    CpuMeter* meter = One(93);
    ASSERT_NE(meter, nullptr) << Error();
    mTable.SetValue(0, kCpu, 0.5f);
    const juce::Image image = Paint(*meter);
    EXPECT_EQ(image.getPixelAt(5, 3), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(5, 4), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(5, 15), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(5, 16), juce::Colours::black);
}

} // namespace
} // namespace Velquin::Testing
