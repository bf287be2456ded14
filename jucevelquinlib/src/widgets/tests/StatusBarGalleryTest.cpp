// The gallery of the status bars and the missing-sample popup (gallery/statusbars.xml) over its fixture
// product's parameters: a bar at 0.3 with its circle, an indeterminate bar at a fixed clock, a status text,
// and the popup opened by two missing samples; compared with the approved PNG.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/dialogs/SampleMissingPopup.h"
#include "jucevelquinlib/src/dialogs/tests/FakeSamplesManager.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/StatusBar.h"

#include <string>

namespace Velquin::Testing {
namespace {

class StatusBarGallery : public WidgetFixture
{
protected:
    ShippedFontsFolder mFonts;
};

TEST_F(StatusBarGallery, LooksOfEveryState)
{
    AddParam(1, "Progress", 0.3f);
    AddParam(2, "Scan", 0.0f);
    AddParam(3, "Status").data = true;
    AddParam(4, "Sample").data = true;
    AddParam(5, "Sample2").data = true;
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(480, 560);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/statusbars.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();

    mTable.SetValue(0, 1, 0.3f);
    const std::string status = "Scanning presets";
    mTable.SetData(0, 3, status.data(), status.size());
    auto* indeterminate = Find<JuceVelquinLib::ProgressBar>("BarIndeterminate");
    ASSERT_NE(indeterminate, nullptr);
    // 0.7 s into the cycle: the span from 9 % to 49 % of the width.
    indeterminate->SetClock([] { return std::int64_t{7'000'000}; });
    indeterminate->SetProgress(-1.0);
    EXPECT_EQ(Find<JuceVelquinLib::IStatusBar>("BarFraction")->GetText(), "30%");
    EXPECT_TRUE(Find<JuceVelquinLib::IStatusBar>("BarStatus")->IsShown());

    FakeSamplesManager manager{{4, 5}};
    auto* popup = Find<JuceVelquinLib::SampleMissingPopup>("SampleMissingPopup");
    ASSERT_NE(popup, nullptr);
    popup->RegisterSamplesManager(&manager);
    manager.Tell(4, WrapperLib::kSampleFileMissing, "/home/me/Samples/Kits/kick_01.wav");
    manager.Tell(5, WrapperLib::kSampleFolderMissing, "/media/usb/Loops/breakbeat.wav");
    ASSERT_TRUE(popup->isVisible());

    const juce::Image image = PaintImage(480, 560, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "statusbars_gallery", 12, 120));
    popup->UnregisterSamplesManager(&manager);
}

} // namespace
} // namespace Velquin::Testing
