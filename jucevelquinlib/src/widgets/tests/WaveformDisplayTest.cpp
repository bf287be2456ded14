// The waveform display built from GUI XML: "WaveForm" picks the shape by truncation, "Phase" shifts it,
// "centered" chooses the phase convention; the glow follows the height the GUI was built at (1 before);
// a parameter the display does not know changes nothing; the construction's errors.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/WaveformDisplay.h"

#include <stdexcept>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::WaveformDisplay;

class WaveformDisplayTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(1, "Shape", 0.0f);
        AddParam(2, "Offset", 0.0f);
        AddParam(3, "Other", 0.0f);
    }

    WaveformDisplay* Make(const std::string& attributes = std::string())
    {
        if (!Build(R"(<waveformdisplay title="W" x="0" y="0" w="100" h="60" )" + attributes +
                   R"(><multiple_params param="Shape" title="WaveForm"/><multiple_params param="Offset" title="Phase"/>)"
                   "</waveformdisplay>"))
            return nullptr;
        return Find<WaveformDisplay>("W");
    }
};

TEST_F(WaveformDisplayTest, TheWaveFormValuePicksTheShapeByTruncation)
{
    WaveformDisplay* display = Make();
    ASSERT_NE(display, nullptr) << Error();
    const struct
    {
        float value;
        std::int32_t shape;
    } cases[] = {{0.0f, 0}, {0.2f, 0}, {0.25f, 1}, {0.5f, 2}, {0.75f, 3}, {1.0f, 4}};
    for (const auto& c : cases)
    {
        mTable.SetValue(0, 1, c.value);
        EXPECT_EQ(display->GetShape(), c.shape) << c.value;
    }
    mTable.SetValue(0, 2, 0.5f);
    EXPECT_FLOAT_EQ(display->GetPhase(), 0.5f);
    // An update for a parameter outside the map (a rebound entry) changes nothing and throws nothing.
    EXPECT_NO_THROW(display->UpdateViewFromModel(3));
    EXPECT_NO_THROW(display->UpdateViewFromModel(-1));
    EXPECT_EQ(display->GetShape(), 4);
}

TEST_F(WaveformDisplayTest, ShapesAndPhaseConventions)
{
    const struct
    {
        const char* name;
        std::int32_t shape;
        float phase;
        bool centered;
        std::vector<float> expected; // at i = 0, 1, 2, 3 of 4
    } cases[] = {
        {"sine centered", 0, 0.0f, true, {0, 1, 0, -1}},
        {"sine not centered", 0, 0.0f, false, {0, -1, 0, 1}},
        {"triangle centered", 1, 0.0f, true, {-1, 0, 1, 0}},
        {"triangle not centered", 1, 0.0f, false, {1, 0, -1, 0}},
        {"rising saw centered", 2, 0.0f, true, {0, 0.5f, -1, -0.5f}},
        {"rising saw not centered", 2, 0.0f, false, {-1, -0.5f, 0, 0.5f}},
        {"falling saw centered", 3, 0.0f, true, {0, -0.5f, 1, 0.5f}},
        {"square centered", 4, 0.0f, true, {1, 1, -1, -1}},
        {"square half a period on", 4, 0.5f, true, {-1, -1, 1, 1}},
        {"sine half a period on", 0, 0.5f, true, {0, -1, 0, 1}},
    };
    for (const auto& c : cases)
    {
        const std::vector<float> v = WaveformDisplay::Samples(c.shape, c.phase, c.centered, 4);
        ASSERT_EQ(v.size(), 4u) << c.name;
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(v[i], c.expected[i], 1e-5f) << c.name << " at " << i;
    }
    EXPECT_TRUE(WaveformDisplay::Samples(5, 0.0f, true, 4).empty()) << "no curve for an unknown shape";
}

TEST_F(WaveformDisplayTest, DrawsTheAxesTheCurveAndTheGlowAtItsBuiltHeight)
{
    WaveformDisplay* display = Make(R"(wave-color="FFFF0000" axis-color="FF00FF00" centered="1")");
    ASSERT_NE(display, nullptr) << Error();
    EXPECT_EQ(display->GetReferenceHeight(), 60);
    EXPECT_FLOAT_EQ(display->GlowScale(), 1.0f);
    display->setSize(100, 120);
    EXPECT_FLOAT_EQ(display->GlowScale(), 2.0f);
    display->setSize(100, 60);

    // Sine, centered: both axes where the curve is far.
    const juce::Image sine = PaintImage(100, 60, [&](juce::Graphics& g) { display->paintEntireComponent(g, false); });
    EXPECT_GT(sine.getPixelAt(50, 5).getGreen(), 240) << "the vertical axis";
    EXPECT_LT(sine.getPixelAt(50, 5).getRed(), 40);
    EXPECT_EQ(sine.getPixelAt(25, 30).getARGB(), 0xFF00FF00u) << "the horizontal axis";
    // Square, centered: the first half at the value 1, drawn lower (row 55), the area under it filled.
    mTable.SetValue(0, 1, 1.0f);
    const juce::Image image = PaintImage(100, 60, [&](juce::Graphics& g) { display->paintEntireComponent(g, false); });
    EXPECT_GT(image.getPixelAt(25, 55).getRed(), 200) << "the curve's first half low";
    EXPECT_GT(image.getPixelAt(75, 5).getRed(), 200) << "its second half high";
    EXPECT_GT(image.getPixelAt(75, 40).getAlpha(), 0) << "filled under the curve";

    // Not centered: no vertical axis.
    display = Make(R"(centered="0" axis-color="FF00FF00")");
    ASSERT_NE(display, nullptr) << Error();
    EXPECT_FALSE(display->IsCentered());
    mTable.SetValue(0, 1, 0.9f); // falling saw: nothing at the middle column above the curve
    const juce::Image plain = PaintImage(100, 60, [&](juce::Graphics& g) { display->paintEntireComponent(g, false); });
    EXPECT_EQ(plain.getPixelAt(50, 2).getARGB(), 0xFFD8D8D8u) << "no vertical axis";
}

TEST_F(WaveformDisplayTest, BeforeTheGuiIsBuiltTheGlowIsUnscaledAndRefusedNodes)
{
    EXPECT_EQ(Make(R"(centered="yes")"), nullptr);
    EXPECT_NE(Error().find("Invalid argument for attribute"), std::string::npos) << Error();
    ASSERT_TRUE(Build(R"(<smartcomponent title="S" x="0" y="0" w="10" h="10"/>)")) << Error();
    {
        // A reference height of 0 would give no glow at all.
        WaveformDisplay display("W", mBuilder.get(), {1}, {"WaveForm"});
        display.setSize(100, 60);
        EXPECT_EQ(display.GetReferenceHeight(), 0);
        EXPECT_FLOAT_EQ(display.GlowScale(), 1.0f);
    }
    try
    {
        WaveformDisplay display("W", mBuilder.get(), {1, 2}, {"WaveForm"});
        FAIL() << "lists of different lengths";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The lists of param id and param name must have the same size");
    }
}

} // namespace
} // namespace Velquin::Testing
