// The displays' gallery (gallery/displays.xml) over fixture parameters: histograms (unsigned with a sawtooth
// spectrum, signed, restricted to octaves, feedback mode), both effect screens, the five waveform shapes,
// and the OpenGL knobs and bands viewer drawn in a real OpenGL pass under Xvfb; the whole capture compared
// with the approved PNG.
#include "GLGallerySupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/CircularBandsViewer.h"
#include "jucevelquinlib/src/widgets/Histogram.h"
#include "jucevelquinlib/src/widgets/OpenGLSlider.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::CircularBandsViewer;
using JuceVelquinLib::Histogram;
using JuceVelquinLib::OpenGLSlider;
using namespace juce::gl;

class DisplaysGallery : public WidgetFixture
{
protected:
    void TearDown() override
    {
        mGallery.Detach();
        WidgetFixture::TearDown();
    }

    void BuildGallery()
    {
        for (std::int32_t i = 0; i < 16; ++i)
        {
            AddParam(100 + i, "Bar" + std::to_string(i), 1.0f / static_cast<float>(i + 1));
            AddParam(200 + i, "Signed" + std::to_string(i), 0.5f + 0.45f * std::sin(static_cast<float>(i) * 0.8f));
        }
        AddParam(1, "Drive", 0.5f);
        AddParam(2, "RoomSize", 0.5f);
        AddParam(3, "Amount", 0.6f);
        AddParam(4, "Phase", 0.0f);
        AddParam(5, "KnobA", 0.6f);
        AddParam(6, "KnobB", 0.3f);
        for (std::int32_t i = 0; i < 5; ++i)
            AddParam(10 + i, "Shape" + std::to_string(i), 0.25f * static_cast<float>(i));
        const float bands[] = {0.9f, 0.7f, 0.4f, 0.55f, 0.3f, 0.2f, 0.45f, 0.8f};
        for (std::int32_t i = 0; i < 8; ++i)
            AddParam(20 + i, "Band" + std::to_string(i), bands[i]);

        mRoot = std::make_unique<UI::SmartComponent>("root");
        mRoot->setSize(520, 290);
        mGallery.Prepare(*mRoot);
        mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
        mBuilder->names = mNames;
        const std::string folder = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery";
        ASSERT_TRUE(mBuilder->BuildUI(folder + "/displays.xml", "", false)) << mBuilder->GetLastError();
    }

    juce::Image Capture() { return mGallery.Capture(*mRoot); }

    ShippedFontsFolder mFonts;
    GLGallery mGallery;
};

TEST_F(DisplaysGallery, EveryDisplayInItsLooks)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
    BuildGallery();
    if (HasFatalFailure())
        return;
    Find<Histogram>("Restricted")->SetRestriction(3);
    // The bipolar knob selected for MIDI learn: tinted, with its outline.
    auto* learning = Find<OpenGLSlider>("KnobBi");
    ASSERT_NE(learning, nullptr);
    learning->GetEntries()[0].midi.mMidiLearnOn = true;
    learning->GetEntries()[0].midi.mIsSelected = true;
    learning->UpdateViewFromModel(6);
    ASSERT_TRUE(learning->HasLearnOutline());

    const juce::Image image = Capture();
    ASSERT_TRUE(image.isValid()) << "no frame was rendered";
    // The OpenGL pass drew: the unipolar knob's value arc above its centre (y growing downwards).
    EXPECT_NE(image.getPixelAt(272, 138).getARGB(), image.getPixelAt(232, 150).getARGB());
    EXPECT_TRUE(MatchesApproved(image, "displays_gallery", 16, 400));
    // Their software paint alone shows what the OpenGL pass drew (an editor lays its component layer over
    // that pass): the knobs' rings and the bands' curve, on an otherwise transparent background.
    for (const char* name : {"KnobUni", "KnobBi", "Bands"})
    {
        UI::SmartComponent* display = Find<UI::SmartComponent>(name);
        ASSERT_NE(display, nullptr) << name;
        const juce::Image software = display->createComponentSnapshot(display->getLocalBounds(), false);
        int covered = 0;
        for (int y = 0; y < software.getHeight(); ++y)
            for (int x = 0; x < software.getWidth(); ++x)
                covered += software.getPixelAt(x, y).getAlpha() > 16 ? 1 : 0;
        EXPECT_GT(covered, software.getWidth() * software.getHeight() / 20) << name;
    }
    // The bands' curve was rebuilt in the OpenGL pass and waits for the next change.
    EXPECT_FALSE(Find<CircularBandsViewer>("Bands")->NeedsRebuild());
}

} // namespace
} // namespace Velquin::Testing
