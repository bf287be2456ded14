// The selectors' gallery (gallery/selectors_gallery.xml) over parameters set here: a lit voice, three
// labels, a hovered and an unhovered knob, partials in all five looks in colours with copy icons and in
// images, modulable buttons plain, assigned with the amount on and driven by a source, and a spinner a
// quarter turn on; compared with the approved PNG. It runs with the behaviours, where the partial
// selector is registered.
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/HoverableSlider.h"
#include "jucevelquinlib/src/widgets/ModulableButton.h"
#include "jucevelquinlib/src/widgets/PartialSelector.h"
#include "jucevelquinlib/src/widgets/Spinner.h"

#include <cmath>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::HoverableSlider;
using JuceVelquinLib::ModulableButton;
using JuceVelquinLib::PartialSelector;

std::string Int(int n)
{
    return juce::String(n).toStdString();
}

class SelectorsGallery : public WidgetFixture
{
protected:
    // Adds a parameter whose items are the numbers from 0 up to `count` - 1. Item k then sits at
    // the normalised value k / (count - 1), which is why the calls below pass fractions: with 13
    // items, 3/12 chooses item 3.
    TestParam& Items(std::int32_t id, const std::string& name, float value, int count)
    {
        TestParam& param = AddParam(id, name, value);
        for (int i = 0; i < count; ++i)
            param.items.push_back(Int(i));
        return param;
    }
    // A strip of five frames: a knob of that diameter whose pointer turns with the frame.
    void Strip(const std::string& name, int size, juce::Colour body)
    {
        // The frame number is appended to a name that already ends in a digit: "knob_5" gives
        // knob_51.png to knob_55.png.
        for (int frame = 1; frame <= 5; ++frame)
            WriteImage(name + Int(frame) + ".png", size, size, [=](juce::Graphics& g) {
                const auto s = static_cast<float>(size);
                g.setColour(body);
                g.fillEllipse(1.0f, 1.0f, s - 2.0f, s - 2.0f);
                // The pointer swings over three quarters of a turn: -0.75 pi at frame 1, 0
                // (straight up) at frame 3, +0.75 pi at frame 5. The end point takes sin for x and
                // minus cos for y because y grows downwards.
                const float angle = juce::MathConstants<float>::pi * (-0.75f + 0.375f * static_cast<float>(frame - 1));
                g.setColour(juce::Colour(0xFFE8F0FFu));
                g.drawLine(s / 2.0f, s / 2.0f, s / 2.0f + std::sin(angle) * s * 0.4f,
                           s / 2.0f - std::cos(angle) * s * 0.4f, 2.0f);
            });
    }

    // As a fixture member it exists before SetUp runs and until after TearDown, so it spans the
    // build and the painting.
    ShippedFontsFolder mFonts;
};

TEST_F(SelectorsGallery, LooksOfEverySelector)
{
    AddParam(1, "Full", 1.0f);
    Items(2, "Voice", 0.0f, 8);
    AddParam(3, "Mix", 0.5f);
    AddParam(4, "Gain", 0.25f);
    Items(10, "PSel", 3.0f / 12.0f, 13);
    // The three groups take ids 11 to 22, 31 to 42 and 51 to 62, so they overlap neither each
    // other nor the single parameters.
    for (int i = 1; i <= 12; ++i)
    {
        AddParam(10 + i, "POn" + Int(i), i == 2 || i == 6 ? 1.0f : 0.0f);
        AddParam(30 + i, "PDis" + Int(i), i == 10 || i == 11 ? 1.0f : 0.0f);
        AddParam(50 + i, "PExc" + Int(i), 0.0f);
    }
    // 1/5 of six items is item 1, so partial 1 is the selected one. With 2 on, 5 disabled, 3
    // hovered further down and 4 left alone, the image selector shows each look once.
    Items(70, "ISel", 1.0f / 5.0f, 6);
    for (int i = 1; i <= 5; ++i)
    {
        AddParam(70 + i, "IOn" + Int(i), i == 2 ? 1.0f : 0.0f);
        AddParam(80 + i, "IDis" + Int(i), i == 5 ? 1.0f : 0.0f);
    }
    Items(90, "Power", 1.0f, 2);
    Items(91, "Amount1", 0.0f, 2);
    Items(92, "Amount2", 1.0f, 2);
    Items(93, "FeedbackOff", 1.0f / 3.0f, 4);
    Items(94, "FeedbackOn", 2.0f / 3.0f, 4);

    Strip("knob_5", 40, juce::Colour(0xFF3A3D45u));
    Strip("knobhover_5", 52, juce::Colour(0xFF4A4E5Au));
    // The folder has to exist before the images below are written into it.
    mEnv.MakeDir("gui/partials");
    const std::pair<const char*, juce::uint32> looks[] = {
        {"_n", 0xFF2A2C33u}, {"_on", 0xFF3ED1A0u}, {"_off", 0xFF1A1B20u}, {"_sel", 0xFFFFC94Au}};
    // Four looks for each of the five partials. The colour is captured as `colour = colour`
    // because C++17 does not let a lambda capture a structured binding by its plain name.
    for (int i = 1; i <= 5; ++i)
        for (const auto& [suffix, colour] : looks)
            WriteImage("partials/" + Int(i) + suffix + ".png", 28, 24, [colour = colour, i](juce::Graphics& g) {
                g.setColour(juce::Colour(colour));
                g.fillRoundedRectangle(0.0f, 0.0f, 28.0f, 24.0f, 4.0f);
                g.setColour(juce::Colour(0xFF8A90A0u));
                g.fillEllipse(10.0f, 8.0f, 8.0f, 8.0f);
                (void)i;
            });
    WriteImage("driven_off.png", 70, 24, [](juce::Graphics& g) {
        g.setColour(juce::Colour(0xFF3A3D45u));
        g.fillRoundedRectangle(0.0f, 0.0f, 70.0f, 24.0f, 3.0f);
        g.setColour(juce::Colour(0xFFB07CE8u));
        g.drawRoundedRectangle(1.0f, 1.0f, 68.0f, 22.0f, 3.0f, 2.0f);
    });
    WriteImage("driven_on.png", 70, 24, [](juce::Graphics& g) {
        g.setColour(juce::Colour(0xFFB07CE8u));
        g.fillRoundedRectangle(0.0f, 0.0f, 70.0f, 24.0f, 3.0f);
    });

    // The root is made first because the builder is given a raw pointer to it.
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(420, 430);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/selectors_gallery.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();
    mRoot->setVisible(true);
    mRoot->addToDesktop(0);

    // The lamps' first reading, then voice 4 (3 of 0 ... 7) lit.
    mTable.Notify(0, 1);
    mTable.SetValue(0, 2, 3.0f / 7.0f);
    auto* knob = Find<HoverableSlider>("KnobHovered");
    ASSERT_NE(knob, nullptr);
    // The hovers are made by calling the handlers directly, so the picture does not depend on
    // where the real mouse is.
    knob->mouseEnter(MouseEventAt(*knob, 20.0f, 20.0f));
    auto* colours = Find<PartialSelector>("PC");
    ASSERT_NE(colours, nullptr);
    auto* hovered = Find<UI::SmartComponent>("PC_Item_8");
    colours->onSmartComponentMouseEnter(hovered, MouseEventAt(*hovered, 5.0f, 5.0f));
    auto* images = Find<PartialSelector>("PI");
    auto* imageHovered = Find<UI::SmartComponent>("PI_Item_3");
    images->onSmartComponentMouseEnter(imageHovered, MouseEventAt(*imageHovered, 5.0f, 5.0f));
    Find<ModulableButton>("ModAssigned")->SetAssigned(true);
    auto* spinner = Find<JuceVelquinLib::Spinner>("Spin");
    // Calling the callback a fixed number of times makes the angle repeatable, which elapsed time
    // would not.
    for (int tick = 0; tick < 25; ++tick)
        spinner->timerCallback();

    // By zero-based index: 1 and 5 are on (POn2, POn6), 2 is selected (PSel at 3/12), 7 is hovered
    // (PC_Item_8), and 9 and 10 are disabled, which reads as 0 like the untouched ones.
    const std::vector<std::int32_t> statuses{0, 1, 3, 0, 0, 1, 0, 2, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(colours->GetStatus(i), statuses[static_cast<std::size_t>(i)]) << i;
    // The root and its children are painted into an image of the root's own size, while it is
    // still on the desktop.
    const juce::Image image = PaintImage(420, 430, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    mRoot->removeFromDesktop();
    EXPECT_TRUE(MatchesApproved(image, "selectors_gallery", 12, 200));
}

} // namespace
} // namespace Velquin::Testing
