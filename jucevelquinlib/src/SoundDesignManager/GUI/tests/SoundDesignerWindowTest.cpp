// The sound design tool's window over a small pack: its place on the display, the content's layout, the
// tabs and the toolbar's button, the bank box and what a choice starts, the info bar's polling, progress,
// cancel and fade, the window closed while a task runs, and its looks.
#include "jucevelquinlib/src/SoundDesignManager/GUI/SoundDesignerWindow.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabPresetValidator.h"
#include "jucevelquinlib/src/SoundDesignManager/tests/SoundDesignerTestSupport.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

// A designer that waits after each preset until released, so that a task is surely running.
class HeldDesigner : public SoundDesigner
{
public:
    using SoundDesigner::SoundDesigner;
    // Holding from the start, so a designer built in the middle of a test cannot run past its
    // first preset before the test looks. Atomic, as is mDone, because the task's thread and the
    // test's thread both use them.
    std::atomic<bool> mHold{true};
    std::atomic<int> mDone{0};

protected:
    // Runs on the task's thread. The count goes up before the wait, so a test can see the first
    // preset done while the task is still held. The loop also ends when the state leaves
    // kTaskRunning: a cancelled task gets out without mHold being cleared, and closing the window
    // cannot hang on it.
    void OnPresetDone(std::size_t) override
    {
        ++mDone;
        while (mHold.load() && GetTaskState() == kTaskRunning)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// The window owns the designer, and mDesigner is only a plain pointer into it, valid as long as
// mWindow lives. Members go in reverse order, so the window is destroyed before the fonts folder.
class SoundDesignerWindowTest : public SoundDesignerFixture
{
protected:
    SoundDesignerWindowTest()
    {
        fs::create_directories(mRoot.Path() + "/Exports");
        mManager.preferences[SoundDesigner::kExportFolderPreference] = mRoot.Path() + "/Exports";
        // Three presets: tests wait for mDone to reach 3 for a whole validation, and one preset
        // done means a progress of one third.
        Attach({GoodId("Warm Pad"), GoodId("Soft Pad"), GoodId("Dark Pad")});
        auto designer = std::make_unique<HeldDesigner>(mManager, GetCurrentProductIndex(), nullptr);
        // Taken before the move below, which leaves the local pointer null.
        mDesigner = designer.get();
        mDesigner->mHold = false;
        mWindow = std::make_unique<SoundDesignerWindow>(std::move(designer), 1920, 1080);
    }

    ContentWindow& Content() { return mWindow->GetContent(); }
    BottomInfoBar& Bar() { return Content().GetInfoBar(); }
    ToolbarSoundDesigner& Toolbar() { return Content().GetToolbar(); }
    // Finds the tab by its text, so the tests do not depend on the order of the tabs. A name that
    // is not there gives index -1, which selects no tab.
    void SelectTab(const char* name)
    {
        const juce::StringArray names = Content().GetTabs().getTabNames();
        Content().GetTabs().setCurrentTabIndex(names.indexOf(name));
    }
    // Ticks the info bar as its timer does until the condition holds, at most ten seconds.
    bool TickUntil(const std::function<bool()>& done)
    {
        // Ticks by hand without dispatching messages, so the bar's own timer does not add ticks.
        // The condition is asked before the first tick, so one that already holds costs none, and
        // once more at the end, so running out of turns returns false.
        for (int i = 0; i < 10000 && !done(); ++i)
        {
            Bar().Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Refills the list first, then selects by text; a bank that is not listed changes nothing. The
    // synchronous notification runs the box's handler before this returns, so a caller can check
    // at once whether a task started.
    void Choose(const juce::String& bank)
    {
        ComboBoxSoundDesigner& box = Toolbar().GetBankBox();
        box.RefreshBankList();
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText(i) == bank)
                box.setSelectedItemIndex(i, juce::sendNotificationSync);
    }

    Velquin::Testing::ShippedFontsFolder mFonts;
    HeldDesigner* mDesigner = nullptr;
    std::unique_ptr<SoundDesignerWindow> mWindow;
};

TEST_F(SoundDesignerWindowTest, TheWindowIsCentredOnTheMainDisplay)
{
    // The expected sizes are 0.375 of the display's width and 0.875 of its height, centred. For
    // 1920 by 1080 that is 720 by 945, with x (1920 - 720) / 2 = 600 and y (1080 - 945) / 2 =
    // 67.5, taken as 68. The 1366 case covers a width that is not whole, 512.25 becoming 512.
    const struct
    {
        int w, h;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {1920, 1080, {600, 68, 720, 945}},
        {1366, 768, {427, 48, 512, 672}},
        {1000, 1000, {313, 63, 375, 875}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundDesignerWindow::BoundsOnDisplay(c.w, c.h), c.bounds) << c.w << "x" << c.h;
    EXPECT_EQ(mWindow->getName(), "Sound Design Manager");
    EXPECT_EQ(mWindow->getBounds(), juce::Rectangle<int>(600, 68, 720, 945));
    EXPECT_TRUE(mWindow->isResizable());
    EXPECT_EQ(mWindow->getContentComponent(), &Content());
}

TEST_F(SoundDesignerWindowTest, ContentLaysOutToolbarTabsAndInfoBar)
{
    Content().setSize(720, 945);
    EXPECT_EQ(Toolbar().getBounds(), juce::Rectangle<int>(0, 0, 720, 29));
    EXPECT_EQ(Bar().getBounds(), juce::Rectangle<int>(0, 906, 720, 39));
    // The tabs take what the two bars leave: 945 - 29 - 39 = 877, starting right below the
    // toolbar.
    EXPECT_EQ(Content().GetTabs().getBounds(), juce::Rectangle<int>(0, 29, 720, 877));
    EXPECT_EQ(Toolbar().GetBankBox().getBounds(), juce::Rectangle<int>(0, 0, 360, 29));
    EXPECT_EQ(Toolbar().GetValidateButton().getBounds(), juce::Rectangle<int>(360, 0, 360, 29));

    Tab& tabs = Content().GetTabs();
    EXPECT_EQ(tabs.getTabNames(), juce::StringArray({"Validation", "Featured", "Utilities", "Leveling", "Export"}));
    EXPECT_EQ(tabs.getOrientation(), juce::TabbedButtonBar::TabsAtLeft);
    EXPECT_EQ(tabs.getTabBarDepth(), 40);
    // The cast gives null for any other type, so this checks that the first tab really holds the
    // validator.
    EXPECT_NE(dynamic_cast<TabPresetValidator*>(tabs.getTabContentComponent(0)), nullptr);
    EXPECT_EQ(Toolbar().GetBankBox().getTextWhenNothingSelected(), "Select Bank");
    EXPECT_EQ(Bar().GetLabel().getText(), "Please select a Pack and press Validate");
    EXPECT_FALSE(Bar().GetCancelButton().isVisible());
}

TEST_F(SoundDesignerWindowTest, TabsSetTheDesignersTabAndTheValidateButton)
{
    juce::TextButton& validate = Toolbar().GetValidateButton();
    EXPECT_EQ(validate.getButtonText(), "Validate/Refresh");
    EXPECT_TRUE(validate.isVisible());
    const struct
    {
        // Selected first, so each case starts from a known tab. The designer's number is not the
        // index in the tab bar: "Export" is the fifth tab, index 4, but sets 3, since "Leveling"
        // before it sets none.
        const char* previous;
        const char* tab;
        int designerTab;
        bool buttonShown;
    } cases[] = {
        {"Validation", "Featured", 1, false},
        {"Validation", "Utilities", 2, false},
        {"Validation", "Export", 3, false},
        {"Utilities", "Leveling", 2, false}, // the leveling tab leaves both as they were
        {"Featured", "Validation", 0, true},
        {"Validation", "Leveling", 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.previous) + " then " + c.tab);
        SelectTab(c.previous);
        SelectTab(c.tab);
        EXPECT_EQ(mDesigner->GetCurrentTab(), c.designerTab);
        EXPECT_EQ(validate.isVisible(), c.buttonShown);
    }
    // Still on "Leveling" after "Validation": the button validates the chosen pack, the bar's timer polls.
    ASSERT_TRUE(mDesigner->LoadPack(kPack));
    // triggerClick only posts the click, so messages have to be dispatched before anything starts.
    validate.triggerClick();
    // Both conditions are needed: the task is idle before the click is delivered too, so idle
    // alone would hold at once. mHold is false here, which lets all three presets pass.
    ASSERT_TRUE(VelquinTest::DispatchUntil(
        [&] { return mDesigner->mDone >= 3 && mDesigner->GetTaskState() == kTaskIdle; }, std::chrono::seconds(10)));
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess) << mDesigner->GetInfoText();
}

TEST_F(SoundDesignerWindowTest, TheBankBoxListsPacksThenResultList)
{
    ComboBoxSoundDesigner& box = Toolbar().GetBankBox();
    box.RefreshBankList();
    ASSERT_EQ(box.getNumItems(), 2);
    EXPECT_EQ(box.getItemText(0), kPack);
    // Ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
    EXPECT_EQ(box.getItemId(0), 1);
    EXPECT_EQ(box.getItemText(1), "Result List");
    EXPECT_EQ(box.getItemId(1), 2);
    box.RefreshBankList(); // anew, not doubled
    EXPECT_EQ(box.getNumItems(), 2);
}

TEST_F(SoundDesignerWindowTest, ChoosingABankLoadsItAndSelectsOnValidationOnly)
{
    const struct
    {
        const char* tab;
        const char* bank;
        bool selects;
    } cases[] = {
        {"Validation", kPack, true},
        {"Featured", "Result List", true},
        {"Export", kPack, false},
        {"Utilities", "Result List", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.tab) + ", " + c.bank);
        SelectTab(c.tab);
        // Clears the selection silently, so that the choice below counts as a change and the
        // handler runs.
        Toolbar().GetBankBox().setSelectedId(0, juce::dontSendNotification);
        // Empties the text, so the check on "Selected Pack" cannot be met by a message from an
        // earlier case.
        mDesigner->SetInfo(kInfoSuccess, "");
        Choose(c.bank);
        // "Result List" is not a pack, so no pack name is expected in the info text for it.
        const std::string loaded = std::string(c.bank) == "Result List" ? "" : c.bank;
        EXPECT_EQ(mDesigner->GetTaskState() != kTaskIdle, c.selects);
        if (!c.selects && !loaded.empty())
            EXPECT_EQ(mDesigner->GetInfoText(), "Selected Pack " + loaded);
        // A task started by this case must end before the next one selects a bank; without a task
        // this returns at once.
        ASSERT_TRUE(TickUntil([&] { return mDesigner->GetTaskState() == kTaskIdle; }));
    }
}

TEST_F(SoundDesignerWindowTest, WithoutABrowserTheBankBoxShowsTheErrorInsteadOfThrowing)
{
    mManager.SetPresetBrowserController(nullptr);
    Velquin::Testing::LogCapture log("gui error\n");
    ComboBoxSoundDesigner& box = Toolbar().GetBankBox();
    // The refresh itself throws; it is the mouse handler that catches, logs and sets the info.
    // That is why one matching log line is expected after two failing calls.
    EXPECT_THROW(box.RefreshBankList(), std::runtime_error);
    EXPECT_NO_THROW(box.mouseDown(Velquin::Testing::MouseAt(box)));
    EXPECT_EQ(box.getNumItems(), 0);
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
    EXPECT_EQ(mDesigner->GetInfoText(), "The preset Browser Controller hasn't been created yet");
    EXPECT_EQ(log.Matching("sound design bank box: The preset Browser Controller").size(), 1u);
    Bar().Tick();
    EXPECT_EQ(Bar().GetLabel().getText(), "The preset Browser Controller hasn't been created yet");
    EXPECT_EQ(Bar().GetStatusColour(), juce::Colour(0xFFFF0000u));
}

TEST_F(SoundDesignerWindowTest, TheInfoBarShowsProgressAndCancelThenFades)
{
    Content().setSize(400, 960); // the bar 400 by 40
    ASSERT_TRUE(mDesigner->LoadPack(kPack));
    // Set before the start, or the three presets could be done before the running state is
    // checked.
    mDesigner->mHold = true;
    mDesigner->StartValidation();
    ASSERT_EQ(mDesigner->GetTaskState(), kTaskRunning);
    EXPECT_TRUE(Bar().IsPolling());
    EXPECT_TRUE(Bar().GetCancelButton().isVisible());
    // While Cancel is shown the label has three quarters of the width, 300 of 400, and the button
    // the last 100.
    EXPECT_EQ(Bar().GetLabel().getBounds(), juce::Rectangle<int>(0, 0, 300, 40));
    EXPECT_EQ(Bar().GetCancelButton().getBounds(), juce::Rectangle<int>(300, 0, 100, 40));

    // A third of the presets done: the progress fills a third of the label's three quarters.
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mDesigner->mDone >= 1; }, std::chrono::seconds(5)));
    Bar().Tick();
    // Calls paint directly, which leaves out the child components: the label's text cannot cover
    // the pixels checked below.
    const juce::Image shot = Velquin::Testing::PaintImage(400, 40, [&](juce::Graphics& g) { Bar().paint(g); });
    // With one of three presets done this is 100, so pixel 99 must be filled and pixel 101 black.
    // Pixel 399 lies under the button, beyond the 300 that progress can fill.
    const int filled = juce::roundToInt(mDesigner->GetProgress() * 300);
    EXPECT_GT(filled, 0);
    EXPECT_EQ(shot.getPixelAt(filled - 1, 20), juce::Colour(0xFF03bcfau));
    EXPECT_EQ(shot.getPixelAt(filled + 1, 20), juce::Colours::black);
    EXPECT_EQ(shot.getPixelAt(399, 20), juce::Colours::black);

    // "CANCEL": from the next tick the button goes and the bar fades; the end is still acknowledged.
    RecordingObserver observer;
    // Added only now, so whatever was told when the validation started is not recorded.
    mDesigner->AddObserver(&observer);
    Bar().GetCancelButton().triggerClick();
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return mDesigner->GetTaskState() != kTaskRunning; },
                                           std::chrono::seconds(5)));
    mDesigner->mHold = false;
    ASSERT_TRUE(TickUntil([&] { return mDesigner->GetTaskState() == kTaskIdle; }));
    EXPECT_EQ(observer.mCalls, std::vector<std::string>{"changed 0"}) << "told once, at the end";
    // The observer is a local object and must be unregistered before it goes; removing it here
    // also keeps the notification below out of it.
    mDesigner->RemoveObserver(&observer);
    EXPECT_EQ(mDesigner->GetInfoText(), "Validation cancelled");

    // A message of status 0 on red that darkens for 100 ticks, then black and the timer stops.
    mDesigner->SetInfo(kInfoFailure, "Broken");
    mDesigner->NotifyObservers();
    Bar().Tick();
    EXPECT_FALSE(Bar().GetCancelButton().isVisible());
    EXPECT_EQ(Bar().GetLabel().getBounds(), juce::Rectangle<int>(0, 0, 400, 40));
    const juce::Image red = Velquin::Testing::PaintImage(400, 40, [&](juce::Graphics& g) { Bar().paint(g); });
    // Not exactly 255, because the tick above has already begun the darkening.
    EXPECT_GT(red.getPixelAt(10, 10).getRed(), 250);
    // Starts at 1 for the tick made above, so the loop adds 99. The bound of 1000 ends the loop if
    // the bar never stops polling.
    int ticks = 1;
    while (Bar().IsPolling() && ticks < 1000)
    {
        Bar().Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 100);
    const juce::Image black = Velquin::Testing::PaintImage(400, 40, [&](juce::Graphics& g) { Bar().paint(g); });
    EXPECT_EQ(black.getPixelAt(10, 10), juce::Colours::black);
}

// The window goes while a task runs, as its close button or the toolbar's end deletes it: the task stops
// and nothing it does reaches a component that went.
TEST_F(SoundDesignerWindowTest, ClosingWhileAValidationOrAFilterRunsStopsTheTask)
{
    for (const bool filter : {false, true})
    {
        SCOPED_TRACE(filter ? "filter" : "validation");
        // The first case destroyed the window and its designer with it, so the second builds both
        // anew; mDesigner must be set again because it points to the old one.
        if (!mWindow)
        {
            auto designer = std::make_unique<HeldDesigner>(mManager, GetCurrentProductIndex(), nullptr);
            mDesigner = designer.get();
            mWindow = std::make_unique<SoundDesignerWindow>(std::move(designer), 1920, 1080);
        }
        ASSERT_TRUE(mDesigner->LoadPack(kPack));
        mDesigner->mHold = true;
        if (filter)
            mDesigner->StartFilterPresetsByParameter("Gain", 2, 0.0f);
        else
            mDesigner->StartValidation();
        // No message runs meanwhile: the filter waits to hand its rows over, the validation is held.
        for (int i = 0; i < 5000 && mDesigner->mDone < 1 && mDesigner->GetInfoText().rfind("Filtering", 0) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(mDesigner->GetTaskState(), kTaskRunning);
        bool closed = false;
        // The function destroys the window from inside its own closeButtonPressed, so that method
        // must not touch the window once the function has been called. From here on mDesigner
        // dangles until the next case sets it.
        mWindow->SetCloseFunction([&] {
            closed = true;
            mWindow.reset();
        });
        mWindow->closeButtonPressed();
        EXPECT_TRUE(closed);
        EXPECT_EQ(mWindow, nullptr);
    }
}

TEST_F(SoundDesignerWindowTest, Looks)
{
    Content().setSize(720, 945);
    const juce::Image image = Velquin::Testing::PaintImage(720, 945, [&](juce::Graphics& g) {
        // Unlike paint, this draws the children as well: toolbar, tabs and info bar all appear in
        // the compared image.
        Content().paintEntireComponent(g, true);
    });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "sound_design_window", 12, 200));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
