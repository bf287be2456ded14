// The missing-sample popup built from GUI XML: its build errors, rows that follow the reports (opening and
// closing the popup, its height following them), the row layout at the popup's width, and a row button whose
// request goes through the message queue to the chooser and back as the parameter's new path.
#include "FakeSamplesManager.h"
#include "jucevelquinlib/src/widgets/tests/WidgetTestSupport.h"

#include "jucevelquinlib/src/dialogs/SampleMissingPopup.h"
#include "jucevelquinlib/src/widgets/Button.h"
#include "jucevelquinlib/src/widgets/TextBox.h"
#include "platform/tests/MessageLoop.h"

#include <string>
#include <vector>

namespace Velquin::Testing {
namespace {

using JuceVelquinLib::SampleMissingPopup;

// The popup is 300 wide and starts hidden, so a visible popup later on comes from a report. The
// title is left to the attributes, so a build-error case can give a wrong one.
std::string PopupXml(const std::string& attributes, const std::string& children)
{
    return R"(<smartcomponent title="Editor" x="0" y="0" w="400" h="300">)"
           R"(<sample-missing-popup x="50" y="0" w="300" h="100" hide="1" )" +
           attributes + ">" + children + "</sample-missing-popup></smartcomponent>";
}

// Each part is 30 high, which gives the popup 60 without rows. The gap between them here, from 30
// to 70, is not kept: the bottom part moves to follow the rows.
const std::string kParts = R"(<smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="300" h="30"/>)"
                           R"(<smartcomponent title="SampleMissingPopup Bottom" x="0" y="70" w="300" h="30">)"
                           R"(<button title="SampleMissingPopup Ok Button" x="120" y="5" w="60" h="20" text="OK"/>)"
                           R"(</smartcomponent>)";

class SampleMissingPopupTest : public WidgetFixture
{
protected:
    // Gives null if the build fails or the popup is not found, so callers assert on the result
    // before using it. The chooser keeps one answer, and a later request replaces it.
    SampleMissingPopup* One(const std::string& attributes = R"(title="SampleMissingPopup")")
    {
        if (!Build(PopupXml(attributes, kParts)))
            return nullptr;
        auto* popup = Find<SampleMissingPopup>("SampleMissingPopup");
        if (popup != nullptr)
        {
            popup->RegisterSamplesManager(&mManager);
            popup->SetFileChooser([this](juce::Component&, const std::string& title, const juce::File&,
                                         const std::string&, JuceVelquinLib::DeclarativeUI::AsyncPopups::FileAnswer a) {
                mTitles.push_back(title);
                mAnswer = std::move(a);
            });
        }
        return popup;
    }
    void TearDown() override
    {
        // The popup is registered with mManager, a member of this class that is destroyed before
        // the base class's members. Releasing the builder and the root here lets the popup leave
        // the manager's listeners while it still exists.
        mBuilder.reset();
        mRoot.reset();
        WidgetFixture::TearDown();
    }

    FakeSamplesManager mManager{{5, 6, 7}};
    std::vector<std::string> mTitles;
    JuceVelquinLib::DeclarativeUI::AsyncPopups::FileAnswer mAnswer;
};

TEST_F(SampleMissingPopupTest, BuildErrorsNameTheirCause)
{
    // Each case passes the checks of the ones before it: the title is right from the second on,
    // both parts are there from the third, and the fourth adds the button but leaves one font size
    // out.
    const struct
    {
        std::string attributes;
        std::string children;
        std::string error;
    } cases[] = {
        {R"(title="Missing")", kParts, R"(sample-missing-popup must have title="SampleMissingPopup".)"},
        {R"(title="SampleMissingPopup")",
         R"(<smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="300" h="30"/>)",
         "Missing mandatory Top and/or Bottom part in SampleMissingPopup"},
        {R"(title="SampleMissingPopup")",
         R"(<smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="300" h="30"/>)"
         R"(<smartcomponent title="SampleMissingPopup Bottom" x="0" y="70" w="300" h="30"/>)",
         "Missing mandatory Ok Button in SampleMissingPopup"},
        {R"(title="SampleMissingPopup" sample-font="Roboto-Regular.ttf" sample-button-fontsize="12")", kParts,
         "Attribute (sample-textbox-fontsize) required not defined"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Build(PopupXml(c.attributes, c.children))) << c.error;
        // The expected text may be part of a longer message, so it is searched for rather than
        // compared whole.
        EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    }
}

TEST_F(SampleMissingPopupTest, RowsFollowTheReportsAndThePopupItsRows)
{
    SampleMissingPopup* popup = One();
    ASSERT_NE(popup, nullptr) << Error();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getHeight(), 60) << "no row: the top and bottom parts";

    mManager.Tell(5, WrapperLib::kSampleFileMissing, "/lib/kick.wav");
    mManager.Tell(7, WrapperLib::kSampleFolderMissing, "/lib/snare.wav");
    EXPECT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->GetRowCount(), 2u);
    // Two rows of 100 between the parts: 30 + 200 + 30 = 260.
    EXPECT_EQ(popup->getHeight(), 260);
    EXPECT_EQ(popup->GetRowTextBox(1)->GetText(), "/lib/snare.wav");
    EXPECT_EQ(popup->GetRowButton(0)->GetText(), "Locate");

    // Rows of 100 at 300 wide: 10 above and below each, margins of 300 * 70 / 2400.
    EXPECT_EQ(popup->GetRowTextBox(1)->getBounds(), juce::Rectangle<int>(8, 140, 240, 80));
    // The margin is 300 * 70 / 2400 = 8.75, cut to 8. Row 1 starts at 30 + 100 = 130, and 10 more
    // gives y = 140. The text box ends at 8 + 240 = 248, the button starts 8 further on at 256 and
    // ends at 292, which leaves 8 on the right.
    EXPECT_EQ(popup->GetRowButton(1)->getBounds(), juce::Rectangle<int>(256, 140, 36, 80));
    // The bottom part starts right under the rows, at 30 + 2 * 100.
    EXPECT_EQ(popup->GetChildByName("SampleMissingPopup Bottom", true)->getY(), 230);

    // A second report for a listed parameter changes its row's text and adds no row.
    mManager.Tell(7, WrapperLib::kSampleFileMissing, "/lib/snare2.wav");
    EXPECT_EQ(popup->GetRowCount(), 2u);
    EXPECT_EQ(popup->GetRowTextBox(1)->GetText(), "/lib/snare2.wav");

    mManager.Tell(5, WrapperLib::kSampleOk, "/lib/kick.wav");
    EXPECT_EQ(popup->GetRowCount(), 1u);
    // One row is left: 30 + 100 + 30. The popup stays open until the last row goes.
    EXPECT_EQ(popup->getHeight(), 160);
    EXPECT_TRUE(popup->isVisible());
    mManager.Tell(7, WrapperLib::kSampleEmpty, "");
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->getHeight(), 60);

    // OK closes it with its rows.
    mManager.Tell(6, WrapperLib::kSampleFileMissing, "/lib/hat.wav");
    EXPECT_TRUE(popup->isVisible());
    // The handler is called directly with the button as its source. It hides the popup but leaves
    // the list alone: the row for 6 is still there afterwards.
    popup->onSmartComponentClicked(popup->GetOkButton(), MouseEventAt(*popup->GetOkButton(), 1, 1));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->GetRowCount(), 1u);
}

TEST_F(SampleMissingPopupTest, ARowButtonLocatesItsSampleThroughTheMessageQueue)
{
    // The attribute shows in the row's caption, "Reimport" instead of the "Locate" seen in the
    // test above.
    SampleMissingPopup* popup = One(R"(title="SampleMissingPopup" copy-no-relocate="1")");
    ASSERT_NE(popup, nullptr) << Error();
    mManager.Tell(6, WrapperLib::kSampleFileMissing, "/lib/hat.wav");
    ASSERT_EQ(popup->GetRowCount(), 1u);
    EXPECT_EQ(popup->GetRowButton(0)->GetText(), "Reimport");
    // Switched off again so that the chosen path itself is stored. With copying on, the file would
    // be copied towards /lib instead.
    popup->SetCopyNoRelocate(false);

    JuceVelquinLib::Button* button = popup->GetRowButton(0);
    popup->onSmartComponentClicked(button, MouseEventAt(*button, 1, 1));
    EXPECT_TRUE(mTitles.empty()) << "the chooser opens after the click";
    // The click only queues the request, so the queue has to be run before the chooser is called.
    // The limit of five seconds turns a lost request into a failed assertion below.
    VelquinTest::DispatchUntil([this] { return !mTitles.empty(); }, std::chrono::seconds(5));
    ASSERT_EQ(mTitles, std::vector<std::string>{"Locate Sample hat.wav"});
    const std::string chosen = mEnv.WriteFile("found/hat.wav", "x");
    // The answer goes all the way back: the manager stores the path, the row goes, and the empty
    // list closes the popup.
    mAnswer(juce::File(chosen));
    EXPECT_EQ(mManager.stored, std::vector<std::string>{chosen});
    EXPECT_EQ(popup->GetRowCount(), 0u);
    EXPECT_FALSE(popup->isVisible());

    // An answer after the popup went does nothing.
    mManager.Tell(6, WrapperLib::kSampleFileMissing, "/lib/hat.wav");
    // Calling Locate directly passes over the queue, so mAnswer holds the new callback at once.
    // The popup is also the owner here, so both go together below.
    popup->Locate(*popup, 6, "/lib/hat.wav");
    mBuilder.reset();
    mRoot.reset();
    mAnswer(juce::File(chosen));
    // The one stored path is from the first answer. The popup also has to have left the manager's
    // listeners when it was destroyed.
    EXPECT_EQ(mManager.stored.size(), 1u);
    EXPECT_EQ(mManager.ListenerCount(), 0u);
}

} // namespace
} // namespace Velquin::Testing
