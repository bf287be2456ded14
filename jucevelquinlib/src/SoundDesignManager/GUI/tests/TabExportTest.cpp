// The export tab over a small pack: which export each button starts, the refusal while a task runs, errors
// shown instead of thrown, the folder chosen through the chooser (kept, shown, used, and ignored once the tab
// went), the layout and the looks.
#include "jucevelquinlib/src/PresetBrowser/GUI/tests/MenuTestSupport.h"
#include "jucevelquinlib/src/SoundDesignManager/GUI/TabExport.h"
#include "jucevelquinlib/src/SoundDesignManager/tests/SoundDesignerTestSupport.h"
#include "jucevelquinlib/src/tests/ImageCheck.h"
#include "jucevelquinlib/src/tests/ShippedFontsSupport.h"
#include "platform/tests/MessageLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
using JuceVelquinLib::Testing::ChooserStandIn;
namespace fs = std::filesystem;

// Works on the designer and the tab alone, without window or info bar, so the tests themselves run
// the message jobs and acknowledge the end of tasks. mTab is declared after mDesigner and thus
// destroyed first, since it was built on a reference to the designer.
class TabExportTest : public SoundDesignerFixture
{
protected:
    TabExportTest()
    {
        fs::create_directories(Exports());
        // Set before the tab is built, because the tab's label shows the folder from its
        // construction on.
        mManager.preferences[SoundDesigner::kExportFolderPreference] = Exports();
        Attach({GoodId("Warm Pad"), GoodId("Soft Pad")});
        mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
        EXPECT_TRUE(mDesigner->LoadPack(kPack));
        mTab = std::make_unique<TabExport>(*mDesigner);
        mTab->setSize(1000, 640);
    }

    std::string Exports() const { return mRoot.Path() + "/Exports"; }

    static std::set<std::string> Entries(const std::string& folder)
    {
        // Lists only the top level: an exported folder such as "Deep Bass_InApp" counts as one
        // name, whatever it holds. The set makes comparisons independent of the order in which the
        // directory is read.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Runs what the tab posted until the condition holds, with the jobs a task hands to the message thread.
    bool Settle(const std::function<bool()>& done)
    {
        return VelquinTest::DispatchUntil(
            [&] {
                // Run at every check, because a task waiting for its job on the message thread
                // would otherwise never end.
                mDesigner->RunMessageJobs();
                return done();
            },
            std::chrono::seconds(10));
    }
    // Clicks the button and waits for the task it started to end; the end is acknowledged as the info bar
    // does.
    bool ClickAndFinish(juce::Button& button)
    {
        button.triggerClick();
        // The ended state stays until PollTask acknowledges it, so this wait cannot miss a short
        // task. The result is kept because the state changes with the next call.
        const bool ended = Settle([&] { return mDesigner->GetTaskState() == kTaskEnded; });
        mDesigner->PollTask();
        return ended;
    }

    ChooserStandIn mChooser;
    std::unique_ptr<SoundDesigner> mDesigner;
    std::unique_ptr<TabExport> mTab;
};

TEST_F(TabExportTest, EachButtonWritesItsExportIntoTheFolder)
{
    const struct
    {
        SoundDesigner::ExportKind kind;
        const char* text;
        std::vector<std::string> written;
    } cases[] = {
        {SoundDesigner::kExportYaml, "Export to Yaml", {"Deep Bass_info.yml"}},
        {SoundDesigner::kExportInApp, "Export to InApp", {"Deep Bass_InApp", "Deep Bass_InApp.zip"}},
        {SoundDesigner::kExportCsv, "Export to .CSV", {"Deep Bass.csv"}},
        {SoundDesigner::kExportComments, "Export Comments", {"Deep Bass_COMMENTS.txt"}},
        {SoundDesigner::kExportSpellIssues, "Spell Issues", {"preset_spell_issues.txt"}},
    };
    for (const auto& c : cases)
    {
        juce::TextButton& button = mTab->GetExportButton(c.kind);
        EXPECT_EQ(button.getButtonText(), c.text);
        // The exports pile up in one folder, so the expectation is what was there plus what this
        // button writes. The third case expects four names: three from the first two exports and
        // its own. Comparing the whole folder also catches stray files.
        std::set<std::string> expected = Entries(Exports());
        expected.insert(c.written.begin(), c.written.end());
        ASSERT_TRUE(ClickAndFinish(button)) << c.text;
        EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess) << c.text << ": " << mDesigner->GetInfoText();
        EXPECT_EQ(Entries(Exports()), expected) << c.text;
    }
}

TEST_F(TabExportTest, AnExportWhileATaskRunsIsRefused)
{
    std::promise<void> release;
    // A shared future can be copied, so the task's lambda holds its own and does not depend on
    // this local variable.
    std::shared_future<void> released = release.get_future().share();
    mDesigner->StartTask([released] { released.wait(); });
    mTab->GetExportButton(SoundDesigner::kExportCsv).triggerClick();
    // The click arrives as a message, so the refusal only shows after some dispatching; the task
    // is still blocked at that point.
    EXPECT_TRUE(Settle([&] { return mDesigner->GetInfoText() == SoundDesigner::kTaskRunningText; }));
    // Must come before the polling below, which waits for the blocked task to end.
    release.set_value();
    ASSERT_TRUE(PollUntilEnded(*mDesigner));
    // The refused export is dropped, not queued: nothing is written after the first task has ended
    // either.
    EXPECT_TRUE(Entries(Exports()).empty());
}

// A click that throws (no browser controller to list the pack) shows why and leaves the tab working.
TEST_F(TabExportTest, AnExportThatThrowsShowsItsText)
{
    mManager.SetPresetBrowserController(nullptr);
    mTab->GetExportButton(SoundDesigner::kExportYaml).triggerClick();
    ASSERT_TRUE(Settle([&] { return mDesigner->GetInfoStatus() == kInfoFailure; }));
    EXPECT_EQ(mDesigner->GetInfoText(), "The preset Browser Controller hasn't been created yet");
    // The exception came before a task was started, so there is no end to acknowledge.
    EXPECT_EQ(mDesigner->GetTaskState(), kTaskIdle);
    EXPECT_TRUE(Entries(Exports()).empty());
}

TEST_F(TabExportTest, AChosenFolderIsKeptShownAndUsed)
{
    EXPECT_EQ(mTab->GetFolderLabel().getText(), "Export Folder: " + juce::String(Exports()));
    // The accents check that the path survives as UTF-8 from the chooser through the label, the
    // preference and the export; hence fromUTF8 wherever it is compared as a juce::String.
    const std::string chosen = mRoot.Path() + "/Chosen été";
    fs::create_directories(chosen);

    // A cancelled chooser changes nothing.
    mTab->GetFolderButton().triggerClick();
    ASSERT_TRUE(Settle([&] { return mChooser.count == 1; }));
    EXPECT_EQ(mChooser.title, TabExport::kChooserTitle);
    EXPECT_EQ(mChooser.start, juce::File::getCurrentWorkingDirectory());
    EXPECT_FALSE(mChooser.save);
    // An empty answer stands for a cancelled chooser.
    mChooser.Answer("");
    EXPECT_EQ(mTab->GetFolderLabel().getText(), "Export Folder: " + juce::String(Exports()));
    EXPECT_EQ(mManager.preferences[SoundDesigner::kExportFolderPreference], Exports());

    mTab->GetFolderButton().triggerClick();
    ASSERT_TRUE(Settle([&] { return mChooser.count == 2; }));
    mChooser.Answer(chosen);
    // After a choice the label starts with "Export path: "; a newly built tab starts it with
    // "Export Folder: ", as the end of this test shows.
    EXPECT_EQ(mTab->GetFolderLabel().getText(), "Export path: " + juce::String::fromUTF8(chosen.c_str()));
    EXPECT_EQ(mManager.preferences[SoundDesigner::kExportFolderPreference], chosen);
    EXPECT_FALSE(mManager.savedAtOnce);
    EXPECT_EQ(mDesigner->GetInfoText(), "New path : " + chosen);
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess);

    // The same tab and designer export into the new folder at once, with nothing rebuilt.
    ASSERT_TRUE(ClickAndFinish(mTab->GetExportButton(SoundDesigner::kExportComments)));
    EXPECT_EQ(Entries(chosen), std::set<std::string>{"Deep Bass_COMMENTS.txt"});
    EXPECT_TRUE(Entries(Exports()).empty());

    // A tab built later shows the folder kept.
    TabExport later(*mDesigner);
    EXPECT_EQ(later.GetFolderLabel().getText(), "Export Folder: " + juce::String::fromUTF8(chosen.c_str()));
}

TEST_F(TabExportTest, AnAnswerAfterTheTabWentDoesNothing)
{
    mTab->GetFolderButton().triggerClick();
    ASSERT_TRUE(Settle([&] { return mChooser.count == 1; }));
    const std::string info = mDesigner->GetInfoText();
    // The tab goes while its chooser is still open, so the answer below reaches a callback whose
    // tab no longer exists.
    mTab.reset();
    // An existing folder other than the one kept, so that an answer wrongly taken would show in
    // the preference.
    mChooser.Answer(mRoot.Path());
    EXPECT_EQ(mManager.preferences[SoundDesigner::kExportFolderPreference], Exports());
    EXPECT_EQ(mDesigner->GetInfoText(), info);
}

TEST_F(TabExportTest, LayoutAndLooks)
{
    const struct
    {
        // At a width of 1000 the first row is split into two halves of 500, and the five export
        // buttons share the second at 200 each.
        juce::Component* component;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {&mTab->GetFolderLabel(), {0, 0, 500, 20}},
        {&mTab->GetFolderButton(), {500, 0, 500, 20}},
        {&mTab->GetExportButton(SoundDesigner::kExportYaml), {0, 40, 200, 40}},
        {&mTab->GetExportButton(SoundDesigner::kExportInApp), {200, 40, 200, 40}},
        {&mTab->GetExportButton(SoundDesigner::kExportCsv), {400, 40, 200, 40}},
        {&mTab->GetExportButton(SoundDesigner::kExportComments), {600, 40, 200, 40}},
        {&mTab->GetExportButton(SoundDesigner::kExportSpellIssues), {800, 40, 200, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.component->getBounds(), c.bounds) << c.component->getName();
    EXPECT_EQ(mTab->GetFolderButton().getButtonText(), "Select Folder");
    EXPECT_EQ(mTab->GetFolderLabel().getJustificationType(), juce::Justification(juce::Justification::centred));

    Velquin::Testing::ShippedFontsFolder fonts;
    // A fixed text, so the image does not depend on the fixture's folder. The lowest button ends
    // at 40 + 40 = 80, within the 96 pixels painted.
    mTab->GetFolderLabel().setText("Export Folder: /home/ann/Exports", juce::dontSendNotification);
    // The top of the tab, where everything lies.
    const juce::Image image =
        Velquin::Testing::PaintImage(1000, 96, [&](juce::Graphics& g) { mTab->paintEntireComponent(g, true); });
    EXPECT_TRUE(Velquin::Testing::MatchesApproved(image, "sound_design_export_tab", 12, 40));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
