// The parameter text built from GUI XML: the value text at build, following every change of its parameter
// (from outside the GUI or from another widget bound to it), drawn as the component's text.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/ParamTextDisplay.h"
#include "jucevelquinlib/src/widgets/Slider.h"

#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ParamTextDisplay;
using JuceVelquinLib::Slider;

constexpr std::int32_t kMix = 3;
constexpr std::int32_t kWave = 4;

class ParamTextDisplayTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kMix, "Mix", 0.5f);
        AddParam(kWave, "Waveform", 0.0f).items = {"Sine", "Triangle", "Square"};
    }

    // Both texts and a knob of Mix; false (with the error) when they are not all there.
    bool BuildBoth()
    {
        if (!Build(R"(<paramtext title="MixText" x="0" y="0" w="120" h="24" param="Mix" fontsize="14"/>
                      <paramtext title="WaveText" x="0" y="30" w="120" h="24" param="Waveform"/>
                      <knob title="MixKnob" x="0" y="60" w="50" h="50" param="Mix"/>)"))
            return false;
        mMixText = Find<ParamTextDisplay>("MixText");
        mWaveText = Find<ParamTextDisplay>("WaveText");
        return mMixText != nullptr && mWaveText != nullptr && Find<Slider>("MixKnob") != nullptr;
    }

    static juce::Image Paint(ParamTextDisplay& text)
    {
        return PaintImage(text.getWidth(), text.getHeight(), [&](juce::Graphics& g) { text.Draw(g); });
    }

    ParamTextDisplay* mMixText = nullptr;
    ParamTextDisplay* mWaveText = nullptr;
};

TEST_F(ParamTextDisplayTest, ShowsTheValueTextFromItsBuildOn)
{
    ASSERT_TRUE(BuildBoth()) << Error();
    EXPECT_EQ(mMixText->GetText(), "50%");
    EXPECT_EQ(mWaveText->GetText(), "Sine");
}

TEST_F(ParamTextDisplayTest, AContinuousValueReadsAsItsMappedValue)
{
    MappingTools::Mapping percent(0.0f, 100.0f);
    percent.mPrecision = 0;
    percent.mPrecisionFineTune = 1;
    mExtras.mappings[kMix] = percent;
    ASSERT_TRUE(BuildBoth()) << Error();
    const std::pair<float, std::string> cases[] = {{0.5f, "50"}, {0.0f, "0"}, {0.255f, "25.5"}, {1.0f, "100"}};
    for (const auto& [value, text] : cases)
    {
        mTable.SetValue(0, kMix, value);
        EXPECT_EQ(mMixText->GetParamValueAsString(kMix), text) << value;
    }
    // A parameter with items keeps the plain text; its display shows the item.
    EXPECT_EQ(mWaveText->GetParamValueAsString(kWave), "0.000000");
}

TEST_F(ParamTextDisplayTest, FollowsEveryChangeOfItsParameter)
{
    ASSERT_TRUE(BuildBoth()) << Error();
    // A change from outside the GUI (host automation, a MIDI controller).
    mTable.SetValue(0, kMix, 0.8f);
    EXPECT_EQ(mMixText->GetText(), "80%");
    mTable.SetValue(0, kWave, 0.9f);
    EXPECT_EQ(mWaveText->GetText(), "Square");
    // A knob of the same parameter moved in the GUI.
    Find<Slider>("MixKnob")->SetParamValue(kMix, 0.25f, true);
    EXPECT_EQ(mMixText->GetText(), "25%");
    // Only its own parameter moves it.
    EXPECT_EQ(mWaveText->GetText(), "Square");
}

TEST_F(ParamTextDisplayTest, DrawsItsTextAgainOnAChange)
{
    ASSERT_TRUE(BuildBoth()) << Error();
    const juce::Image blank = PaintImage(120, 24, [](juce::Graphics&) {});
    const juce::Image before = Paint(*mMixText);
    EXPECT_FALSE(SameImage(before, blank));
    mTable.SetValue(0, kMix, 0.07f);
    EXPECT_FALSE(SameImage(Paint(*mMixText), before));
}

} // namespace
} // namespace Velquin::Testing
