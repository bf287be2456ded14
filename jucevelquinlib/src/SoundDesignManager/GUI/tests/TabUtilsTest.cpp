// The utilities tab over a pack of fixture presets: its layout, the comparison box's effect on the value
// field, the operations its buttons start with the arguments of its controls, the host instrument's rows,
// and its looks.
#include "basictools/ProductTable.h"
#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabUtils.h"
#include "jucevelquinlib/src/SoundDesignManager/tests/SoundDesignerTestSupport.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

// Works a TabUtils as a user would: controls are set, buttons clicked, and the outcome is read
// from the designer's info text and task state, from the listed rows, or from files on disk. The
// constructor attaches two presets, builds the designer, then the tab on it, and loads the pack
// last so that the tab hears of it. Operations that run as a task need RunClick, which waits and
// polls; those that answer within the click need only Click. HostInstrumentTabTest keeps the
// designer and swaps in a tab made for kHostInstrumentProduct.
class TabUtilsTest : public SoundDesignerFixture
{
protected:
    TabUtilsTest()
    {
        Attach({GoodId("ACID_BASS 303"), GoodId("Warm Pad Old")});
        // The export folder lies inside the fixture's own root, so the files a filter writes can
        // be looked up there and nothing lands in a real folder.
        mManager.preferences[SoundDesigner::kExportFolderPreference] = Exports();
        fs::create_directories(Exports());
        mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
        mTab = std::make_unique<TabUtils>(*mDesigner);
        mTab->setBounds(0, 0, 960, 640);
        // Loaded only now that the tab exists: the load is what fills its base preset box.
        EXPECT_TRUE(mDesigner->LoadPack(kPack));
    }
    ~TabUtilsTest() override
    {
        // The tab refers to the designer, so it goes first; messages still queued are then
        // delivered while the designer is alive.
        mTab.reset();
        Settle();
    }
    std::string Exports() const { return mRoot.Path() + "/Exports"; }
    // The condition never holds, so messages are dispatched for the whole 20 ms instead of up to a
    // first event.
    static void Settle() { VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(20)); }
    // Clicks, then waits for the task it started and acknowledges it as the info bar does.
    void RunClick(juce::Button& button)
    {
        Click(button);
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after a RunClick still run and can fail as well.
        ASSERT_TRUE(WaitForEnd(*mDesigner)) << button.getButtonText();
        mDesigner->PollTask();
    }
    // A click is delivered from a message of its own.
    static void Click(juce::Button& button)
    {
        button.triggerClick();
        Settle();
    }
    // The synchronous notification runs the box's listeners before this returns, so a test can
    // look at the effect on its next line.
    void Choose(juce::ComboBox& box, int id) { box.setSelectedId(id, juce::sendNotificationSync); }

    // Declared before the tab, so it is destroyed after it.
    std::unique_ptr<SoundDesigner> mDesigner;
    std::unique_ptr<TabUtils> mTab;
};

TEST_F(TabUtilsTest, RowsOfA960By640Tab)
{
    TabUtils& t = *mTab;
    // Bounds are relative to the tab. The first row starts at 192 and runs to the right edge
    // without gaps: 192 + 288 = 480, + 192 = 672, + 192 = 864, + 96 = 960.
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] = {
        {&t.GetAffixEditor(), {192, 0, 288, 20}},       {&t.GetPositionBox(), {480, 0, 192, 20}},
        {&t.GetActionBox(), {672, 0, 192, 20}},         {&t.GetAffixButton(), {864, 0, 96, 20}},
        {&t.GetCapitalizeButton(), {480, 40, 96, 20}},  {&t.GetInstrumentBox(), {480, 80, 384, 20}},
        {&t.GetInstrumentButton(), {864, 80, 96, 20}},  {&t.GetMultiButton(), {10, 120, 240, 20}},
        {&t.GetParameterLabel(), {0, 160, 960, 24}},    {&t.GetCheckButton(), {0, 184, 96, 20}},
        {&t.GetParameterEditor(), {96, 184, 192, 20}},  {&t.GetComparisonBox(), {288, 184, 192, 20}},
        {&t.GetValueEditor(), {480, 184, 192, 20}},     {&t.GetGetSetButton(), {672, 184, 96, 20}},
        {&t.GetReloadButton(), {768, 184, 96, 20}},     {&t.GetBasePresetBox(), {192, 224, 288, 20}},
        {&t.GetDuplicateButton(), {480, 224, 96, 20}},
    };
    for (const auto& [component, bounds] : cases)
        EXPECT_EQ(component->getBounds(), bounds) << component->getName() << " at " << bounds.toString();

    // This product is not the host instrument: its rows stay hidden, and unheard.
    EXPECT_FALSE(t.GetMultiButton().isVisible());
    EXPECT_FALSE(t.GetBasePresetBox().isVisible());
    EXPECT_FALSE(t.GetDuplicateButton().isVisible());
    EXPECT_TRUE(t.GetMultiButton().getButtonText().isEmpty());
    // triggerClick doesn't ask whether the button is visible, so the click does arrive; the idle
    // state after it shows that it started no task.
    Click(t.GetMultiButton());
    EXPECT_EQ(mDesigner->GetTaskState(), kTaskIdle);
    // Filled at each pack load all the same.
    EXPECT_EQ(t.GetBasePresetBox().getNumItems(), 2);
    EXPECT_EQ(t.GetBasePresetBox().getItemText(0), "ACID_BASS 303");

    // Nothing chosen: "Instrument"; the items are the named products with id row + 1.
    EXPECT_EQ(t.GetInstrumentBox().getSelectedItemIndex(), -1);
    EXPECT_EQ(t.GetInstrumentBox().getTextWhenNothingSelected(), "Instrument");
    const int product = GetCurrentProductIndex();
    // indexOfItemId gives -1 for an id that isn't in the box. Ids are one above the product index
    // because a ComboBox keeps id 0 for "nothing selected".
    EXPECT_EQ(t.GetInstrumentBox().indexOfItemId(product + 1) >= 0, true);
    EXPECT_EQ(t.GetInstrumentBox().getItemText(t.GetInstrumentBox().indexOfItemId(product + 1)),
              juce::String(GetProductName(product)));
}

TEST_F(TabUtilsTest, TheComparisonDecidesGetOrSetAndTheValueFilter)
{
    juce::TextEditor& value = mTab->GetValueEditor();
    auto typed = [&](const char* text) {
        value.clear();
        // insertTextAtCaret passes the field's input filter as typing does; setText would go round
        // it.
        value.insertTextAtCaret(text);
        return value.getText();
    };
    EXPECT_EQ(mTab->GetGetSetButton().getButtonText(), "GET");
    EXPECT_EQ(typed("a0.5b"), "0.5");

    // Id 7 is the one choice here that sets instead of comparing: letters, blanks and commas now
    // stay in the field.
    Choose(mTab->GetComparisonBox(), 7);
    EXPECT_EQ(mTab->GetGetSetButton().getButtonText(), "SET");
    EXPECT_EQ(typed("Saw wave, long text"), "Saw wave, long text");

    Choose(mTab->GetComparisonBox(), 5); // "<"
    EXPECT_EQ(mTab->GetGetSetButton().getButtonText(), "GET");
    EXPECT_EQ(typed("x12.5y"), "12.5");
    // Back on a comparison the length is limited too: of 15 digits typed, the first 10 stay.
    EXPECT_EQ(typed("123456789012345"), "1234567890");
}

// The buttons start their operations with the controls' values, as the texts the operations end with show.
TEST_F(TabUtilsTest, ButtonsStartTheirOperations)
{
    // Position 2 with action 2 takes the text off the end of a name: "Warm Pad Old" becomes "Warm
    // Pad", and "ACID_BASS 303", which doesn't end with " Old", keeps its name.
    mTab->GetAffixEditor().setText(" Old");
    Choose(mTab->GetPositionBox(), 2);
    Choose(mTab->GetActionBox(), 2);
    RunClick(mTab->GetAffixButton());
    EXPECT_EQ(mDesigner->GetInfoText(), "Affix Changed");
    EXPECT_EQ(Rows(), (Names{"ACID_BASS 303", "Warm Pad"}));

    RunClick(mTab->GetCapitalizeButton());
    // An underscore starts a new word just as a blank does, so "ACID_BASS" becomes "Acid_Bass".
    EXPECT_EQ(Rows(), (Names{"Acid_Bass 303", "Warm Pad"}));

    // "Instrument" shown: no product.
    RunClick(mTab->GetInstrumentButton());
    EXPECT_EQ(mDesigner->GetInfoText(), "No instrument chosen");

    // "GET" with "<=" 0.5 filters with code 1, "<" with code 3; the fixture presets hold Gain 0.5.
    mTab->GetParameterEditor().GetField().setText("Gain", false);
    // Both presets hold exactly the limit: 0.5 <= 0.5 is true for the two of them, and 0.5 < 0.5
    // further down for neither. The value field keeps its 0.5 between the two clicks.
    Choose(mTab->GetComparisonBox(), 3);
    mTab->GetValueEditor().setText("0.5");
    RunClick(mTab->GetGetSetButton());
    EXPECT_EQ(mDesigner->GetInfoText(), "2 presets match. See the result list");
    EXPECT_TRUE(fs::exists(Exports() + "/Gain.csv"));
    Choose(mTab->GetComparisonBox(), 5);
    RunClick(mTab->GetGetSetButton());
    EXPECT_EQ(mDesigner->GetInfoText(), "No preset match");

    // "SET" hands the text as it is.
    Choose(mTab->GetComparisonBox(), 7);
    mTab->GetValueEditor().setText("0.25");
    RunClick(mTab->GetGetSetButton());
    EXPECT_EQ(mDesigner->GetInfoText(), "Gain  changed to 0.25 for 2 presets");
    // The affix step renamed the second preset's file, so it is read under its new name beside the
    // old path. 0.25 has an exact float value, so plain equality holds.
    EXPECT_EQ(Read((fs::path(mPaths[1]).parent_path() / "Warm Pad").string()).mValues.at("Gain"), 0.25f);
}

// The tab of the host instrument.
class HostInstrumentTabTest : public TabUtilsTest
{
protected:
    HostInstrumentTabTest()
    {
        // The base constructor's load came before this tab existed, hence the second load below to
        // fill its boxes.
        mTab = std::make_unique<TabUtils>(*mDesigner, kHostInstrumentProduct);
        mTab->setBounds(0, 0, 960, 640);
        mTab->setVisible(true); // as the window's current tab
        EXPECT_TRUE(mDesigner->LoadPack(kPack));
    }
    // What the tab shows at the middle of the bounds.
    juce::Component* At(juce::Rectangle<int> bounds) { return mTab->getComponentAt(bounds.getCentre()); }
};

TEST_F(HostInstrumentTabTest, ItsRowsShowWhereTheyBelong)
{
    TabUtils& t = *mTab;
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] = {
        {&t.GetMultiButton(), {10, 120, 240, 20}},
        {&t.GetBaseLabel(), {0, 224, 192, 20}},
        {&t.GetBasePresetBox(), {192, 224, 288, 20}},
        {&t.GetDuplicateButton(), {480, 224, 96, 20}},
    };
    for (const auto& [component, bounds] : cases)
    {
        EXPECT_EQ(component->getBounds(), bounds) << bounds.toString();
        EXPECT_TRUE(component->isVisible()) << bounds.toString();
        // getComponentAt returns the innermost component, which inside a combo box is its label,
        // so a child of the expected control counts too.
        juce::Component* shown = At(bounds);
        EXPECT_TRUE(shown == component || component->isParentOf(shown)) << bounds.toString();
    }
    EXPECT_EQ(t.GetMultiButton().getButtonText(), "Convert To Multi");
    EXPECT_EQ(t.GetBaseLabel().getText(), "Pelmira FXs");
    EXPECT_EQ(t.GetBasePresetBox().getTextWhenNothingSelected(), "Base Preset");
    EXPECT_EQ(t.GetDuplicateButton().getButtonText(), "Duplicate");
    for (juce::TextButton* button : {&t.GetMultiButton(), &t.GetDuplicateButton()})
        EXPECT_EQ(button->findColour(juce::TextButton::buttonColourId), juce::Colour(0xFF008000u));
    EXPECT_EQ(t.GetBasePresetBox().getNumItems(), 2);
}

// A click on what the tab shows there starts the operation with the base preset box's text.
TEST_F(HostInstrumentTabTest, ClickingItsButtonsStartsTheirOperations)
{
    // Taken from the position and not from the getter, so a component lying over the button would
    // fail the test. The cast gives null for anything but a button, and the ASSERT stops before it
    // is used.
    auto* duplicate = dynamic_cast<juce::Button*>(At({480, 224, 96, 20}));
    ASSERT_EQ(duplicate, &mTab->GetDuplicateButton());
    // Id 1 is the first item, "ACID_BASS 303". It is chosen silently, so the box's text can only
    // reach the operation through the click.
    mTab->GetBasePresetBox().setSelectedId(1, juce::dontSendNotification);
    RunClick(*duplicate);
    EXPECT_EQ(mDesigner->GetInfoText(), "Duplicate FX from ACID_BASS 303: OK");

    // The conversion comes second because it takes the preset files out of the pack's folder.
    auto* multi = dynamic_cast<juce::Button*>(At({10, 120, 240, 20}));
    ASSERT_EQ(multi, &mTab->GetMultiButton());
    RunClick(*multi);
    EXPECT_EQ(mDesigner->GetInfoText(), "Conversion Done");
    for (const std::string& path : mPaths)
        EXPECT_FALSE(fs::exists(path)) << path << " went to the host instrument's folder";
}

TEST_F(TabUtilsTest, AValueThatIsNoNumberStartsNothing)
{
    RecordingObserver observer;
    mDesigner->AddObserver(&observer);
    for (const char* text : {".", "", "1.2.3"})
    {
        // Emptied in each round, so the last check speaks of this click's notification alone.
        observer.mCalls.clear();
        // setText bypasses the input filter, so the button's own check of the value is what gets
        // tested.
        mTab->GetValueEditor().setText(text);
        Click(mTab->GetGetSetButton());
        EXPECT_EQ(mDesigner->GetInfoText(), "Wrong value") << text;
        EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure) << text;
        EXPECT_EQ(mDesigner->GetTaskState(), kTaskIdle) << text;
        EXPECT_FALSE(observer.mCalls.empty()) << text;
    }
    // The observer is local to the test while the designer lives on in the fixture, so it has to
    // be taken off before it goes.
    mDesigner->RemoveObserver(&observer);
}

TEST_F(TabUtilsTest, CheckTellsWhetherThePackHoldsOneProduct)
{
    // The answer is there as soon as the click is delivered; there is no task to wait for.
    Click(mTab->GetCheckButton());
    EXPECT_EQ(mDesigner->GetInfoText(), "All presets shared the same instrument");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess);

    // The second preset's file names another product than the database does.
    PresetData other = Read(mPaths[1]);
    // Only the file changes and the pack isn't loaded again, so the failure below comes from what
    // the file says.
    other.mId.mInstrument = 12;
    ASSERT_TRUE(PresetData::WritePresetFile(mPaths[1], other));
    Click(mTab->GetCheckButton());
    EXPECT_EQ(mDesigner->GetInfoText(), "All presets doesnt share the same instrument");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
}

// A running task refuses what a button starts, and an error never leaves the click.
TEST_F(TabUtilsTest, ClicksWhileATaskRunsOrWithoutBrowserAreRefused)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The task blocks on the shared future until the promise is fulfilled, so each click in the
    // loop surely meets a running task.
    mDesigner->StartTask([released] { released.wait(); });
    for (juce::TextButton* button : {&mTab->GetAffixButton(), &mTab->GetCapitalizeButton(),
                                     &mTab->GetInstrumentButton(), &mTab->GetGetSetButton()})
    {
        // Cleared before each click, so a refusal left by the previous button can't pass for this
        // one's.
        mDesigner->SetInfo(kInfoSuccess, "");
        Click(*button);
        EXPECT_EQ(mDesigner->GetInfoText(), SoundDesigner::kTaskRunningText) << button->getButtonText();
    }
    // Has to come before WaitForEnd, as the task can't end until then.
    release.set_value();
    ASSERT_TRUE(WaitForEnd(*mDesigner));
    mDesigner->PollTask();
    // The refused clicks were dropped, not queued: the names are unchanged once the task has
    // ended.
    EXPECT_EQ(Rows(), (Names{"ACID_BASS 303", "Warm Pad Old"}));

    mManager.SetPresetBrowserController(nullptr);
    for (juce::TextButton* button : {&mTab->GetCheckButton(), &mTab->GetReloadButton(), &mTab->GetAffixButton()})
    {
        EXPECT_NO_THROW(Click(*button));
        EXPECT_EQ(mDesigner->GetInfoText(), "The preset Browser Controller hasn't been created yet")
            << button->getButtonText();
        EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
    }
}

TEST_F(TabUtilsTest, LooksOfTheTabs)
{
    Velquin::Testing::ShippedFontsFolder fonts;
    // Both fields get a text so that the approved image covers filled fields as well.
    mTab->GetAffixEditor().setText("_new");
    mTab->GetValueEditor().setText("0.5");
    const juce::Image image =
        Velquin::Testing::PaintImage(960, 640, [&](juce::Graphics& g) { mTab->paintEntireComponent(g, true); });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "sound_design_utilities_tab", 12, 40));

    TabLeveling leveling(*mDesigner);
    leveling.setBounds(0, 0, 40, 30);
    // This tab has no controls, so the pixel at its middle is the background colour.
    EXPECT_EQ(leveling.getNumChildComponents(), 0);
    const juce::Image empty =
        Velquin::Testing::PaintImage(40, 30, [&](juce::Graphics& g) { leveling.paintEntireComponent(g, true); });
    EXPECT_EQ(empty.getPixelAt(20, 15), juce::Colour(0xFF27272Du));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
