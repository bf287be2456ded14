// The popups' widget gallery: an open "toplevel" darkening the editor, a "window", and the message popup
// with its check box and three buttons, painted and compared with the approved PNG.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/dialogs/MessagePopup.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/AWindow.h"
#include "jucevelquinlib/src/widgets/Button.h"

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::ATopLevelComponent;
using JuceVelquinLib::AWindow;
using JuceVelquinLib::MessagePopup;

// Adds nothing to WidgetFixture and only gives the gallery test its own suite name; mRoot, mTable
// and mExtras come from the base.
class PopupGalleryTest : public WidgetFixture
{
};

TEST_F(PopupGalleryTest, TheGalleryMatchesItsApprovedImage)
{
    // Declared before the build and held to the end of the test, so its lifetime spans both the
    // layout of the widgets and the painting.
    const ShippedFontsFolder fonts;
    mRoot->setSize(720, 360);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/popups.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << BuildErrorText(mBuilder->GetLastError(), "popups.xml");
    auto* plain = Find<ATopLevelComponent>("Plain Popup");
    auto* window = Find<AWindow>("Framed Window");
    auto* message = Find<MessagePopup>("Gallery MessagePopup");
    // The pointers are dereferenced from here on, so a title changed in the gallery file has to
    // stop the test at this line.
    ASSERT_TRUE(plain != nullptr && window != nullptr && message != nullptr);
    plain->Show(std::string());
    window->Show(std::string());
    message->Reset();
    message->SetTitle("Delete Preset");
    message->SetMessage("The preset \"Slow Sweep\" will be removed from the user folder. This cannot be undone.");
    message->SetButton(0, "Delete", [] { return true; }, true);
    message->SetButton(1, "Keep", [] { return true; }, true);
    message->SetButton(2, "Cancel", [] { return true; }, true);
    message->SetCheckbox("Do not ask me again", [] { return true; }, {0});
    message->GetCheckbox()->SetToggleState(true);
    message->Show(std::string());
    // 360 is half the root's width of 720: the popup must sit in the middle horizontally. Integer
    // division drops the half pixel of an odd width.
    EXPECT_EQ(message->getX() + message->getWidth() / 2, 360);
    // The image has the root's own size, so popups and darkened background land in one picture.
    const juce::Image image = PaintImage(720, 360, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "popups_gallery", 12, 60));
}

} // namespace
} // namespace Velquin::Testing
