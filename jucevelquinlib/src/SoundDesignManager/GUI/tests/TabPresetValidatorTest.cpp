// The validation tab over a validated pack of fixture presets: its sections and groups, folding, the
// buttons, selection, the fixes and loads its clicks start, and its looks.
#include "jucevelquinlib/src/DeclarativeUI/tests/SmartComponentTestSupport.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabPresetValidator.h"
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
using Velquin::Testing::MouseAt;
namespace fs = std::filesystem;

// A tab on a main display of a chosen width.
class TestTab : public TabPresetValidator
{
public:
    TestTab(SoundDesigner& designer, int width, int height, int displayWidth)
        : TabPresetValidator(designer, width, height)
        , mDisplayWidth(displayWidth)
    {
    }

protected:
    // Lets a test choose the layout without a real display. mDisplayWidth is set after the base
    // constructor has run, and a virtual call from that constructor would not reach this override,
    // so the chosen width takes effect with the notification MakeTab sends afterwards.
    int GetMainDisplayWidth() const override { return mDisplayWidth; }

private:
    int mDisplayWidth;
};

// Tests fill the lists in one of two ways, MakeLists with made-up issues and no preset files, or
// Validate with real presets where a fix or a load needs the file, and then call MakeTab. mTab
// belongs to this class and so goes before the inherited designer it refers to.
class TabPresetValidatorTest : public ValidatedPackFixture
{
protected:
    // A tab 1000 by 600 on a display of 1920 (wide), shown with the designer's lists.
    TestTab& MakeTab(int width = 1000, int height = 600, int displayWidth = 1920)
    {
        // A second call builds the new tab before the old one is destroyed, and references from
        // the first call are then dead.
        mTab = std::make_unique<TestTab>(*mDesigner, width, height, displayWidth);
        mDesigner->NotifyObservers();
        return *mTab;
    }
    // A designer whose lists hold the issues given as (errors?, code, count) without any preset file.
    void MakeLists(const std::vector<std::tuple<bool, int, int>>& groups)
    {
        mTab.reset(); // it hears the designer that goes
        Attach({});
        mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
        // Nothing is announced here; MakeTab's notification shows the lists. Tuples with different
        // codes become separate groups, and the texts count from "issue 0" within each tuple.
        ASSERT_TRUE(mDesigner->WithIssueLists([&](PresetGuidelineChecker& errors, PresetGuidelineChecker& warnings) {
            for (const auto& [isError, code, count] : groups)
                for (int i = 0; i < count; ++i)
                    (isError ? errors : warnings).AddIssue(code, "issue " + std::to_string(i), i);
        }));
    }
    // Runs what the tab posted, until the condition holds.
    static bool Settle(const std::function<bool()>& done)
    {
        return VelquinTest::DispatchUntil(done, std::chrono::seconds(5));
    }
    static LinePresetToValidate* Line(GroupPresetToValidate& group, int row)
    {
        return dynamic_cast<LinePresetToValidate*>(group.GetList().getComponentForRowNumber(row));
    }

    std::unique_ptr<TestTab> mTab;
};

TEST_F(TabPresetValidatorTest, SectionsShareTheTabByTheDisplayWidth)
{
    MakeLists({{true, kNameUnderscore, 1}, {false, kNoComment, 1}});
    const struct
    {
        int display;
        juce::Rectangle<int> errors;
        juce::Rectangle<int> warnings;
    } cases[] = {
        {1920, {0, 0, 500, 600}, {500, 0, 500, 600}}, // half the display is 960: side by side
        {2560, {0, 0, 1000, 300}, {0, 300, 1000, 300}},
    };
    for (const auto& c : cases)
    {
        TestTab& tab = MakeTab(1000, 600, c.display);
        EXPECT_EQ(tab.GetErrorsFrame().getBounds(), c.errors) << c.display;
        EXPECT_EQ(tab.GetWarningsFrame().getBounds(), c.warnings) << c.display;
        // The viewport leaves 15 free on the left, top and bottom and none on the right: a frame
        // of 500 by 600 at 0, 0 holds one of 485 by 570 at 15, 15.
        EXPECT_EQ(tab.GetErrorsViewport().getBounds(), c.errors.withTrimmedLeft(15).withTrimmedTop(15).withTrimmedBottom(15))
            << c.display;
    }

    MakeLists({{true, kNameUnderscore, 1}});
    // A section without issues gives up its space: errors take all 1000 by 600 even on a display
    // that would put two sections side by side.
    TestTab& errorsOnly = MakeTab();
    EXPECT_TRUE(errorsOnly.GetErrorsFrame().isVisible());
    EXPECT_EQ(errorsOnly.GetErrorsFrame().getBounds(), juce::Rectangle<int>(0, 0, 1000, 600));
    EXPECT_FALSE(errorsOnly.GetWarningsFrame().isVisible());
    EXPECT_FALSE(errorsOnly.GetWarningsViewport().isVisible());

    MakeLists({});
    TestTab& empty = MakeTab();
    EXPECT_FALSE(empty.GetErrorsFrame().isVisible());
    EXPECT_FALSE(empty.GetWarningsFrame().isVisible());
}

TEST_F(TabPresetValidatorTest, GroupsStackWithTheirHeightsAndFold)
{
    MakeLists({{true, kNameUnderscore, 3}, {true, kInvalidPack, 20}});
    TestTab& tab = MakeTab(1000, 600, 2560);
    const auto groups = tab.GetErrorGroups();
    ASSERT_EQ(groups.size(), 2u);
    GroupPresetToValidate& small = *groups[0];
    GroupPresetToValidate& large = *groups[1];
    EXPECT_EQ(small.getHeight(), 100);        // 20 + 3 rows of 25 + 5
    EXPECT_EQ(large.getHeight(), 155);        // 500 pixels of rows are not below 300: 300 / 2 + 5
    EXPECT_EQ(large.getY(), 100);
    EXPECT_EQ(small.GetTitle().getText(), "[Preset] name should not contain _ (3) ");
    EXPECT_EQ(large.GetTitle().getText(), "Invalid Pack (20) ");
    // The title's 20 leave 80 of the height of 100, and the list takes 77 of them.
    EXPECT_EQ(small.GetList().getHeight(), 77);

    // Sent synchronously, so the group has its new height and the next one has moved before the
    // following line. Folded, the title's 20 remain.
    small.GetFoldButton().setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(small.getHeight(), 20);
    EXPECT_FALSE(small.GetList().isVisible());
    EXPECT_EQ(large.getY(), 20);

    small.GetFoldButton().setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(small.getHeight(), 100);
    EXPECT_TRUE(small.GetList().isVisible());
    EXPECT_EQ(small.GetList().getHeight(), 77);
    EXPECT_EQ(large.getY(), 100);
}

TEST_F(TabPresetValidatorTest, FixButtonsOnlyForFixableCodes)
{
    const struct
    {
        int code;
        int count;
        bool fix;
        bool fixAll;
    } cases[] = {
        {kNameUnderscore, 1, true, false},
        {kNameUnderscore, 2, true, true},
        {kCommentTooShort, 2, false, false},
        {kEffectSlotValue, 1, false, false},
    };
    for (const auto& c : cases)
    {
        // Codes in this table below 10 go to the errors list, the others to the warnings, and the
        // groups are read back by the same test.
        MakeLists({{c.code < 10, c.code, c.count}});
        TestTab& tab = MakeTab();
        const auto groups = c.code < 10 ? tab.GetErrorGroups() : tab.GetWarningGroups();
        ASSERT_EQ(groups.size(), 1u) << c.code;
        GroupPresetToValidate& group = *groups[0];
        // Fix All needs a code that can be fixed and more than one issue: kNameUnderscore lacks
        // the button at 1 and has it at 2, kCommentTooShort lacks it at 2.
        EXPECT_EQ(group.GetFixAllButton() != nullptr, c.fixAll) << c.code << " " << c.count;
        LinePresetToValidate* line = Line(group, 0);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetFixButton() != nullptr, c.fix) << c.code;
        EXPECT_EQ(line->GetLabel().getText(), "issue 0");
        // Every group has a title, the code without a message included.
        EXPECT_NE(group.GetTitle().getText().trim(), "(" + juce::String(c.count) + ")") << c.code;
        if (c.fix)
        {
            // The button sits at the right edge whatever the row's width: in a row of 400 it would
            // span 370 to 400.
            EXPECT_EQ(line->GetFixButton()->getBounds(), juce::Rectangle<int>(line->getWidth() - 30, 1, 30, 22));
        }
    }
}

TEST_F(TabPresetValidatorTest, OneRowIsSelectedInTheWholeTab)
{
    MakeLists({{true, kNameUnderscore, 2}, {true, kInvalidPack, 2}, {false, kNoComment, 2}});
    TestTab& tab = MakeTab();
    GroupPresetToValidate& first = *tab.GetErrorGroups()[0];
    GroupPresetToValidate& second = *tab.GetErrorGroups()[1];
    GroupPresetToValidate& warning = *tab.GetWarningGroups()[0];

    // The label takes the mouse, so a click on it has to select the row in the list. Black text
    // marks the selected row, white the others.
    Line(first, 1)->GetLabel().mouseDown(MouseAt(Line(first, 1)->GetLabel()));
    EXPECT_EQ(first.GetList().getSelectedRow(), 1);
    EXPECT_EQ(Line(first, 1)->GetLabel().findColour(juce::Label::textColourId), juce::Colours::black);

    Line(warning, 0)->GetLabel().mouseDown(MouseAt(Line(warning, 0)->GetLabel()));
    EXPECT_EQ(warning.GetList().getSelectedRow(), 0);
    EXPECT_EQ(first.GetList().getNumSelectedRows(), 0);
    EXPECT_EQ(Line(first, 1)->GetLabel().findColour(juce::Label::textColourId), juce::Colours::white);

    // Selected by code and not by a click: clearing the other groups must follow from the list's
    // selection itself.
    second.GetList().selectRow(0);
    EXPECT_EQ(warning.GetList().getNumSelectedRows(), 0);
}

TEST_F(TabPresetValidatorTest, ADoubleClickLoadsThePresetOfTheIssue)
{
    Validate({GoodId("Pad_1")});
    LoadRecordingBrowser& loads = AttachLoadRecorder();
    TestTab& tab = MakeTab();
    CustomLabelListener& label = Line(*tab.GetErrorGroups()[0], 0)->GetLabel();

    // Click counts 1 and 2, as in a real double-click. The load is posted, hence the wait, and the
    // single recorded entry shows that the first click loads nothing.
    label.mouseDown(MouseAt(label, 1.0f, 2.0f, 1));
    label.mouseDown(MouseAt(label, 1.0f, 2.0f, 2));
    ASSERT_TRUE(Settle([&] { return !loads.mLoads.empty(); }));
    // The file itself, with "/" separators.
    EXPECT_EQ(loads.mLoads, std::vector<std::string>{"0 " + ProductFolder() + "/Factory/Deep Bass/Pad_1 checked"});
    EXPECT_TRUE(fs::exists(ProductFolder() + "/Factory/Deep Bass/Pad_1"));
}

// With no browser controller, a double-click shows why instead of throwing out of the mouse event.
TEST_F(TabPresetValidatorTest, ADoubleClickWithoutBrowserShowsTheError)
{
    MakeLists({{true, kNameUnderscore, 1}});
    TestTab& tab = MakeTab();
    mManager.SetPresetBrowserController(nullptr);
    CustomLabelListener& label = Line(*tab.GetErrorGroups()[0], 0)->GetLabel();
    label.mouseDown(MouseAt(label, 1.0f, 2.0f, 2));
    ASSERT_TRUE(Settle([&] { return mDesigner->GetInfoStatus() == kInfoFailure; }));
    EXPECT_EQ(mDesigner->GetInfoText(), "The preset Browser Controller hasn't been created yet");
    EXPECT_EQ(tab.GetErrorGroups().size(), 1u);
}

// "Fix" and "Fix All" fix through the designer and the tab shows the lists that are left.
TEST_F(TabPresetValidatorTest, FixAndFixAllRebuildTheTab)
{
    // Three names with _ and one without a capital letter make two groups, of three issues and of
    // one.
    Validate({GoodId("Bass_1"), GoodId("Lead_1"), GoodId("Pad_1"), GoodId("pad two")});
    TestTab& tab = MakeTab();
    ASSERT_EQ(tab.GetErrorGroups().size(), 2u);
    GroupPresetToValidate& underscores = *tab.GetErrorGroups()[0];
    ASSERT_EQ(underscores.getNumRows(), 3);

    // Row 2 is Pad_1. The fix rebuilds the groups, so the reference underscores is dead afterwards
    // and the code below asks the tab for its groups again.
    Line(underscores, 2)->GetFixButton()->triggerClick();
    ASSERT_TRUE(Settle([&] { return mDesigner->GetInfoText() == "Fixed Pad 1"; }));
    ASSERT_EQ(tab.GetErrorGroups().size(), 2u);
    EXPECT_EQ(tab.GetErrorGroups()[0]->getNumRows(), 2);

    // Two issues are left, so the button is still there; it fixes its own group and leaves "pad
    // two" alone.
    tab.GetErrorGroups()[0]->GetFixAllButton()->triggerClick();
    ASSERT_TRUE(Settle([&] { return mDesigner->GetInfoText() == "Fixed 2 Presets"; }));
    ASSERT_EQ(tab.GetErrorGroups().size(), 1u);
    EXPECT_EQ(tab.GetErrorGroups()[0]->GetTitle().getText(),
              "[Preset] All word should start with a capital letter (1) ");
    EXPECT_EQ(Rows(), (Names{"Bass 1", "Lead 1", "Pad 1", "pad two"}));
}

TEST_F(TabPresetValidatorTest, AFixWhileATaskRunsIsRefused)
{
    Validate({GoodId("Pad_1")});
    TestTab& tab = MakeTab();
    // Keeps the task running until the test lets it go. The future is shared because a lambda
    // holding a plain one could not be copied. Should an ASSERT end the test early, destroying the
    // promise also wakes the task.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    mDesigner->StartTask([released] { released.wait(); });
    GroupPresetToValidate* shown = tab.GetErrorGroups()[0];

    Line(*shown, 0)->GetFixButton()->triggerClick();
    ASSERT_TRUE(Settle([&] { return mDesigner->GetInfoText() == SoundDesigner::kTaskRunningText; }));
    EXPECT_TRUE(fs::exists(mPaths[0]));
    // The lists are the task's meanwhile: the tab keeps what it showed.
    EXPECT_EQ(tab.GetErrorGroups(), std::vector<GroupPresetToValidate*>{shown});

    release.set_value();
    ASSERT_TRUE(WaitForEnd(*mDesigner));
    // PollTask takes in the end of the task. The refused fix was not kept for later, so the issue
    // is still listed.
    mDesigner->PollTask();
    EXPECT_EQ(tab.GetErrorGroups().size(), 1u);
}

// A fix asked for just before the tab goes is dropped with it.
TEST_F(TabPresetValidatorTest, AClickPendingWhenTheTabGoesDoesNothing)
{
    Validate({GoodId("Pad_1")});
    TestTab& tab = MakeTab();
    GroupPresetToValidate& group = *tab.GetErrorGroups()[0];
    // Called directly, so both requests are already queued when the tab is destroyed.
    group.Fix(group.GetIssues()[0]);
    group.FixAll();
    mTab.reset();
    // Posted after the two requests, so by the time it runs theirs have had their turn.
    auto marker = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([marker] { *marker = true; });
    ASSERT_TRUE(Settle([marker] { return *marker; }));
    EXPECT_TRUE(fs::exists(mPaths[0]));
    EXPECT_EQ(mDesigner->GetInfoText(), "Deep Bass is not valid");
}

// Another tab current: the tab keeps what it shows.
TEST_F(TabPresetValidatorTest, OnlyTheCurrentTabRebuilds)
{
    MakeLists({{true, kNameUnderscore, 1}});
    TestTab& tab = MakeTab();
    // The designer starts on this tab's index, so MakeTab's notification filled it. The pointer is
    // compared because a rebuild would make new groups with the same content.
    GroupPresetToValidate* shown = tab.GetErrorGroups()[0];
    mDesigner->SetCurrentTab(1);
    mDesigner->NotifyObservers();
    ASSERT_EQ(tab.GetErrorGroups().size(), 1u);
    EXPECT_EQ(tab.GetErrorGroups()[0], shown);
}

TEST_F(TabPresetValidatorTest, LooksOfAValidatedPack)
{
    Velquin::Testing::ShippedFontsFolder fonts;
    PresetDataId quiet = GoodId("Warm Pad");
    quiet.mComment = "warm pad";
    Validate({GoodId("Pad_1"), GoodId("pad (soft)"), quiet, GoodId("Lead_2")});
    // Half of 1600 is 800, less than the tab's 900, so the picture shows the sections side by
    // side.
    TestTab& tab = MakeTab(900, 360, 1600);
    // The two names with _ give the first group the second row that is selected here.
    tab.GetErrorGroups()[0]->GetList().selectRow(1);
    const juce::Image image =
        Velquin::Testing::PaintImage(900, 360, [&](juce::Graphics& g) { tab.paintEntireComponent(g, true); });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "sound_design_validation_tab", 12, 40));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
