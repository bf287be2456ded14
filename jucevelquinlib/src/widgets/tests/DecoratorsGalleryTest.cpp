// The decorators' gallery (gallery/decorators_gallery.xml): shadows and glows on rounded children, a drop
// target highlighted by a hovering drag, a clock's trail, and a page blurred mid-slide in a real OpenGL pass
// under Xvfb; compared with the approved PNG.
#include "OpenGLGallerySupport.h"
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/BlurableComponent.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/FileDropTarget.h"

#include <cstdlib>

namespace Velquin::Testing {
namespace {

class DecoratorsGallery : public WidgetFixture
{
protected:
    void TearDown() override
    {
        mOpenGL.Detach();
        WidgetFixture::TearDown();
    }

    ShippedFontsFolder mFonts;
    OpenGLGalleryCapture mOpenGL;
};

TEST_F(DecoratorsGallery, LooksOfEveryDecorator)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (the test command runs under Xvfb)";
    AddParam(1, "Phase", 0.0f);
    AddParam(2, "Knob", 0.7f);
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(640, 400);
    mOpenGL.Prepare(*mRoot);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/decorators_gallery.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();

    Find<JuceVelquinLib::Button>("ButtonOn")->SetToggleState(true);
    const std::string wav = mEnv.WriteFile("drop/kick.wav", "RIFF");
    auto* hover = Find<JuceVelquinLib::FileDropTarget>("DropHover");
    ASSERT_TRUE(hover->isInterestedInFileDrag(juce::StringArray(wav.c_str())));
    hover->fileDragEnter(juce::StringArray(wav.c_str()), 10, 10);
    // Seven steps of a quarter turn and a bit: the trail sweeps from one o'clock to a quarter past nine.
    for (int i = 0; i < 7; ++i)
        mTable.SetValue(0, 1, 0.05f + 0.12f * static_cast<float>(i));
    auto* page = Find<JuceVelquinLib::BlurableComponent>("BlurPage");
    page->SetMotionBlur(0.6f, true);
    page->UpdateNow();
    ASSERT_TRUE(page->IsSnapshotTaken());

    const juce::Image image = mOpenGL.Capture(*mRoot);
    ASSERT_TRUE(image.isValid()) << "no frame was rendered";
    EXPECT_EQ(page->GetTextureUploads(), 1) << "one upload per snapshot";
    // The blur smears the bar's right end along x: past it the page is tinted, not flat.
    const juce::Colour flat = image.getPixelAt(20 + 250, 262 + 71);
    const juce::Colour smeared = image.getPixelAt(20 + 204, 262 + 71);
    EXPECT_NE(flat.getARGB(), smeared.getARGB());
    EXPECT_TRUE(MatchesApproved(image, "decorators_gallery", 16, 400));
}

} // namespace
} // namespace Velquin::Testing
