// The gallery of the lists (gallery/lists.xml): a selectable list with three rows selected, the file
// navigator showing a chosen file, and the log view with one line of each level in its colour; compared
// with the approved PNG.
#include "WidgetTestSupport.h"

#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "jucevelquinlib/src/widgets/FileNavigator.h"
#include "jucevelquinlib/src/widgets/LoggerOutputView.h"
#include "jucevelquinlib/src/widgets/SCList.h"
#include "platform/tests/MessageLoop.h"

#include <chrono>
#include <gmock/gmock.h>

#include <fstream>
#include <string>

namespace Velquin::Testing {
namespace {

class ListsGallery : public WidgetFixture
{
protected:
    ShippedFontsFolder mFonts;
};

TEST_F(ListsGallery, LooksOfEveryPart)
{
    AddParam(1, "Variations").items = {"Stereo", "Mono"};
    mRoot = std::make_unique<UI::SmartComponent>("root");
    mRoot->setSize(480, 360);
    mBuilder = std::make_unique<WidgetBuilder>(mRoot.get(), mTable, mExtras);
    mBuilder->names = mNames;
    const std::string gallery = VELQUIN_TEST_DATA_DIR "/../../src/widgets/tests/gallery/lists.xml";
    ASSERT_TRUE(mBuilder->BuildUI(gallery, "", false)) << mBuilder->GetLastError();

    auto* list = Find<JuceVelquinLib::SCList>("Presets");
    ASSERT_NE(list, nullptr);
    // The combobox's item selects its row.
    mTable.SetValue(0, 1, 0.75f);
    EXPECT_EQ(list->GetLastActive(), 1);
    const auto click = [&](int index, juce::ModifierKeys mods) {
        UI::SmartComponent* item = list->GetItems()[static_cast<std::size_t>(index)].component;
        list->onSmartComponentClicked(item, MouseEventAt(*item, 1, 1, mods));
    };
    click(0, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    click(3, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_THAT(list->GetSelection(), ::testing::ElementsAre(1, 0, 3));

    auto* navigator = Find<JuceVelquinLib::FileNavigator>("Navigator");
    ASSERT_NE(navigator, nullptr);
    const std::string take = mEnv.MakeDir("takes") + "/guitar_take_03.wav";
    std::ofstream(take) << "x";
    ASSERT_TRUE(navigator->OnFileChosen(take, true));

    auto* log = Find<JuceVelquinLib::LoggerOutputView>("Log");
    ASSERT_NE(log, nullptr);
    // Fixed lines: the log's own carry times and thread ids.
    for (const char* line : {"[LOG] 12     | 4242  | gui             | debug  | Add Listeners for widget Presets\n",
                             "[LOG] 15     | 4242  | gui             | info   | GUI built in 38 ms\n",
                             "[LOG] 16     | 4242  | gui_event       | notice | Downkey pressed on SCList Presets\n",
                             "[LOG] 20     | 4243  | preset          | warning | preset Slow Sweep: unknown tag\n",
                             "[LOG] 21     | 4243  | preset          | error  | cannot read Jet Flange.vqp\n",
                             "  a second line of the message above\n",
                             "[LOG] 30     | 4242  | internal        | except | std::bad_alloc\n",
                             "[LOG] 31     | 4242  | internal        | assert | assert fail  => index < size\n"})
        log->OutputLine(line);
    log->Flush();
    log->GetEditor().moveCaretTo(juce::CodeDocument::Position(log->GetDocument(), 0, 0), false);
    // The editor tokenises the new lines on its next message.
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));

    const juce::Image image = PaintImage(480, 360, [&](juce::Graphics& g) { mRoot->paintEntireComponent(g, false); });
    EXPECT_TRUE(MatchesApproved(image, "lists_gallery", 12, 150));
}

} // namespace
} // namespace Velquin::Testing
