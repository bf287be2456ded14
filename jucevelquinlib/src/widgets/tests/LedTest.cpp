// The LED built from GUI XML: nothing drawn before its first update, its disc whose inner colour takes the
// parameter's value as alpha (inset by the width on both axes), its image drawn with the value as opacity,
// and the image attribute read from the element alone.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/Led.h"

#include <cstdlib>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::Led;

constexpr std::int32_t kFeedback = 7;

class LedTest : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kFeedback, "Feedback", 0.5f);
        WriteImage("lamp.png", 10, 10, [](juce::Graphics& g) { g.fillAll(juce::Colours::red); });
    }

    Led* One(const std::string& attributes, const std::string& geometry = R"(x="0" y="0" w="40" h="40")",
             const std::string& sections = std::string())
    {
        if (!Build("<led title=\"L\" " + geometry + " param=\"Feedback\" " + attributes + "/>", sections))
            return nullptr;
        return Find<Led>("L");
    }

    static juce::Image Paint(Led& led)
    {
        return PaintImage(led.getWidth(), led.getHeight(), [&](juce::Graphics& g) { led.Draw(g); });
    }

    static bool Near(juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        return std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
               std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
               std::abs(actual.getBlue() - expected.getBlue()) <= tolerance;
    }
};

TEST_F(LedTest, DrawsNothingBeforeItsFirstUpdate)
{
    Led* led = One(R"(bg-color="FF000000" fg-color="FFFFFFFF")");
    ASSERT_NE(led, nullptr) << Error();
    EXPECT_FALSE(led->HasReceivedValue());
    EXPECT_TRUE(SameImage(Paint(*led), PaintImage(40, 40, [](juce::Graphics&) {})));
    mTable.SetValue(0, kFeedback, 0.5f);
    EXPECT_TRUE(led->HasReceivedValue());
    EXPECT_FALSE(SameImage(Paint(*led), PaintImage(40, 40, [](juce::Graphics&) {})));
}

TEST_F(LedTest, TheInnerDiscTakesTheValueAsAlpha)
{
    Led* led = One(R"(bg-color="FF000000" fg-color="FFFFFFFF")");
    ASSERT_NE(led, nullptr) << Error();
    const std::pair<float, int> cases[] = {{0.5f, 127}, {0.0f, 0}, {-1.0f, 0}, {1.0f, 255}, {3.0f, 255}, {0.25f, 63}};
    for (const auto& [value, alpha] : cases)
    {
        mTable.SetValue(0, kFeedback, value);
        // White at that alpha over the black disc.
        const juce::Colour centre = Paint(*led).getPixelAt(20, 20);
        EXPECT_NEAR(centre.getRed(), alpha, 2) << value;
    }
    EXPECT_TRUE(MatchesApproved(Paint(*led), "led_disc_quarter"));
}

TEST_F(LedTest, ATallLedIsInsetByItsWidthVertically)
{
    Led* led = One(R"(bg-color="FF000000" fg-color="FFFFFFFF")", R"(x="0" y="0" w="20" h="60")");
    ASSERT_NE(led, nullptr) << Error();
    mTable.SetValue(0, kFeedback, 1.0f);
    const juce::Image image = Paint(*led);
    // The inner disc spans 3..57 vertically (15 % of the width), not 9..51.
    EXPECT_EQ(image.getPixelAt(10, 6), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(10, 54), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(10, 58), juce::Colours::black);
}

TEST_F(LedTest, AnImageIsDrawnWithTheValueAsOpacity)
{
    Led* led = One(R"(image="lamp.png")");
    ASSERT_NE(led, nullptr) << Error();
    mTable.SetValue(0, kFeedback, 0.5f);
    const juce::Colour half = Paint(*led).getPixelAt(20, 20);
    EXPECT_TRUE(Near(half, juce::Colour(0xFFD8D8D8u).interpolatedWith(juce::Colours::red, 0.5f)))
        << half.toDisplayString(true);
    mTable.SetValue(0, kFeedback, 2.0f);
    EXPECT_EQ(Paint(*led).getPixelAt(20, 20), juce::Colours::red);
}

TEST_F(LedTest, TheImageComesFromTheElementOnly)
{
    // A style's image is not read: its missing file does not fail the build.
    Led* styled = One(R"(predefined-style="lamp")", R"(x="0" y="0" w="40" h="40")",
                      R"(<predefined-styles><predefined-style title="lamp" image="none.png"/></predefined-styles>)");
    ASSERT_NE(styled, nullptr) << Error();
    EXPECT_FALSE(styled->HasImage("image"));

    EXPECT_EQ(One(R"(image="none.png")"), nullptr);
    EXPECT_NE(Error().find("Can't find image none.png for Led L"), std::string::npos) << Error();
}

} // namespace
} // namespace Velquin::Testing
