#pragma once
// The vector views' tests: one knob or bar built through the UI builder on a continuous parameter, painted
// in software over a light grey, and its slots called by name.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/widgets/sliders/SliderViews.h"

#include <boost/any.hpp>

#include <cstdlib>
#include <functional>
#include <string>

namespace Velquin::Testing {

inline constexpr std::int32_t kSoftParam = 1;
inline constexpr char kSquareKnob[] = "x=\"0\" y=\"0\" w=\"100\" h=\"100\"";
inline constexpr char kTallBar[] = "x=\"0\" y=\"0\" w=\"100\" h=\"200\"";
// The parameter, and ring and span (or bar and fill) in the colours the tests probe.
inline constexpr char kColours[] = " param=\"Level\" bg-color=\"FF3A3D45\" fg-color=\"FFB07CE8\" ";

class SoftSlidersFixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        AddParam(kSoftParam, "Level", 0.7f);
    }

    void SetValue(float value) { mTable.Get(kSoftParam).value = value; }

    JuceVelquinLib::SoftKnob* Knob(const std::string& attributes, const std::string& sections = std::string(),
                                   const std::string& geometry = kSquareKnob)
    {
        if (!Build("<softknob title=\"K\" " + geometry + kColours + attributes + "/>", sections))
            return nullptr;
        return Find<JuceVelquinLib::SoftKnob>("K");
    }

    JuceVelquinLib::SoftBar* Bar(const std::string& attributes, const std::string& geometry = kTallBar)
    {
        if (!Build("<softbar title=\"B\" " + geometry + kColours + attributes + "/>"))
            return nullptr;
        return Find<JuceVelquinLib::SoftBar>("B");
    }

    // The component's own painting over light grey, then `extra` (a hook) on the same graphics.
    static juce::Image Paint(juce::Component& component,
                             const std::function<void(juce::Graphics&)>& extra = nullptr)
    {
        return PaintImage(component.getWidth(), component.getHeight(), [&](juce::Graphics& g) {
            component.paintEntireComponent(g, false);
            if (extra)
                extra(g);
        });
    }

    // Pixels of exactly that colour.
    static int CountColour(const juce::Image& image, juce::Colour colour)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y) == colour)
                    ++count;
        return count;
    }

    // Pixels clearly red (the hooks' test colour), where `where` allows.
    static int CountReddish(const juce::Image& image, const std::function<bool(int, int)>& where = nullptr)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Colour c = image.getPixelAt(x, y);
                if ((!where || where(x, y)) && c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90)
                    ++count;
            }
        return count;
    }

    // Equal within rounding.
    static ::testing::AssertionResult Near(juce::Colour actual, juce::Colour expected, int tolerance = 2)
    {
        if (std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
            std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
            std::abs(actual.getBlue() - expected.getBlue()) <= tolerance &&
            std::abs(actual.getAlpha() - expected.getAlpha()) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toString() << " instead of " << expected.toString();
    }

    template <typename Sig, typename... Args>
    static void CallSlot(UI::SmartComponent& component, const std::string& name, Args&&... args)
    {
        UI::SignalSlotEntry entry;
        ASSERT_TRUE(component.GetSlot(name, entry)) << name;
        boost::any_cast<std::function<Sig>>(entry.value)(std::forward<Args>(args)...);
    }
};

} // namespace Velquin::Testing
