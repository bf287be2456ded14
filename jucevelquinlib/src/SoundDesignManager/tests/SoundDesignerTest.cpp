/*
 * Runs a SoundDesigner through pack loading, validation, selection, free-form tasks and the export
 * folder lookup, over presets written to disk by the fixture. Attach writes the files and hands
 * mManager a browser controller, LoadPack selects a pack through it, and a Start call moves the
 * work to a worker. WaitForEnd only waits for the worker and leaves the end unacknowledged;
 * PollTask acknowledges it, tells the observers and returns the designer to idle. A new task is
 * dropped until that has happened, so tests that run several tasks poll between them. Outcomes are
 * read from the info text, its status, the progress and the two issue lists.
 */
#include "SoundDesignerTestSupport.h"

#include "basictools/ProductTable.h"
#include "basictools/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

class SoundDesignerTest : public SoundDesignerFixture
{
};

// --- Validation.

TEST_F(SoundDesignerTest, ACleanPackIsValidAndObserversHearOfItOnThePollOnly)
{
    Attach({GoodId("Alpha Pad"), GoodId("Beta Pad"), GoodId("Gamma Pad")});
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    RecordingObserver observer;
    designer.AddObserver(&observer);
    designer.SetCurrentTab(2);

    ASSERT_TRUE(designer.LoadPack(kPack));
    EXPECT_EQ(designer.GetInfoText(), "Selected Pack Deep Bass");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoSuccess);
    EXPECT_EQ(designer.GetSelectedPackName(), kPack);
    // The observer was already registered when SetCurrentTab ran, so the exact list also shows
    // that choosing a tab notifies nobody by itself. The tab number only travels with the next
    // notification.
    EXPECT_EQ(observer.mCalls, (std::vector<std::string>{"loaded", "changed 2"}));

    designer.StartValidation();
    EXPECT_EQ(observer.mCalls.size(), 3u); // the start
    ASSERT_TRUE(WaitForEnd(designer));
    EXPECT_EQ(observer.mCalls.size(), 3u); // the worker notifies nobody
    EXPECT_EQ(designer.GetInfoText(), "Deep Bass is valid !");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoSuccess);
    EXPECT_DOUBLE_EQ(designer.GetProgress(), 1.0);
    // The first poll after the end returns true, adds the fourth call and goes back to idle. With
    // nothing left to acknowledge, the next poll returns false.
    EXPECT_TRUE(designer.PollTask());
    EXPECT_EQ(observer.mCalls.size(), 4u);
    EXPECT_EQ(designer.GetTaskState(), kTaskIdle);
    EXPECT_FALSE(designer.PollTask());
}

// A tab that goes while the observers are told (another one's notice removed it) hears nothing more.
TEST_F(SoundDesignerTest, AnObserverRemovedWhileOthersAreToldHearsNothingMore)
{
    Attach({GoodId("Alpha Pad")});
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    struct Remover : ObserverSoundDesigner
    {
        void OnPackLoaded() override { Remove(); }
        void OnSoundDesignerChanged(const int&) override { Remove(); }
        void Remove()
        {
            // A callback that arrives after the removal finds no other observer and does nothing.
            if (!mOther)
                return;
            // Unregister before destroying: the designer holds a plain pointer and is in the
            // middle of telling its observers. If it went on over a stale copy of its list, it
            // would call into a destroyed object.
            mDesigner->RemoveObserver(mOther.get());
            mOther.reset();
        }
        SoundDesigner* mDesigner = nullptr;
        std::unique_ptr<RecordingObserver> mOther;
    };
    for (const bool packLoaded : {true, false})
    {
        Remover remover;
        remover.mDesigner = &designer;
        remover.mOther = std::make_unique<RecordingObserver>();
        designer.AddObserver(&remover);
        // Added second, so that with observers told in the order they were added, its turn is
        // still to come when the remover drops it.
        designer.AddObserver(remover.mOther.get());
        if (packLoaded)
            designer.NotifyPackLoaded();
        else
            designer.NotifyObservers();
        EXPECT_EQ(remover.mOther, nullptr);
        // The remover lives for one round of the loop, so it has to be unregistered before the
        // next round notifies again.
        designer.RemoveObserver(&remover);
    }
}

TEST_F(SoundDesignerTest, IssuesNameTheFileTheValidationRead)
{
    // The underscore breaks one naming rule and the rest of the identity is good, so a single kind
    // of error is expected, at index 1 after Alpha Pad.
    PresetDataId bad = GoodId("Pad_1");
    Attach({GoodId("Alpha Pad"), bad});
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    designer.StartValidation();
    ASSERT_TRUE(WaitForEnd(designer));
    EXPECT_EQ(designer.GetInfoText(), "Deep Bass is not valid");
    // Broken guidelines give the busy status; kInfoFailure is what a preset that can't be read
    // gives.
    EXPECT_EQ(designer.GetInfoStatus(), kInfoBusy);

    const auto errors = designer.GetErrors();
    ASSERT_EQ(errors.count(kNameUnderscore), 1u);
    // The reference points into the local copy of the errors, which stays unchanged when an issue
    // is added to the designer's own list further down.
    const GuidelineIssue& issue = errors.at(kNameUnderscore).front();
    EXPECT_EQ(issue.mPresetIndex, 1);
    EXPECT_EQ(issue.mSecondFilePath, mPaths[1]);
    // The first path is where a fix writes the preset: "/" separators, a file that exists here.
    EXPECT_EQ(issue.mFilePath, ProductFolder() + "/Factory/Deep Bass/Pad_1");
    EXPECT_TRUE(fs::exists(issue.mFilePath));
    EXPECT_TRUE(designer.GetWarnings().empty());

    // Once the validation is over, an issue names the file its preset's identity names.
    designer.PollTask();
    PresetData renamed = issue.mPreset;
    renamed.mId.mName = "Pad 1";
    // The visitor's first argument is the list GetErrors reads from. The call returns false
    // without visiting while a task runs, hence the assertion on its result.
    ASSERT_TRUE(designer.WithIssueLists([&renamed](PresetGuidelineChecker& errors, PresetGuidelineChecker&) {
        errors.AddIssueForPreset(kGuideline, "later", renamed, 1);
    }));
    const GuidelineIssue later = designer.GetErrors().at(kGuideline).front();
    // No file called "Pad 1" was written, so this path can only be built from the preset's
    // identity. During the validation the same field held the path of the file being read.
    EXPECT_EQ(later.mSecondFilePath, ProductFolder() + "/Factory/Deep Bass/Pad 1");
}

TEST_F(SoundDesignerTest, ArchiveVersionEightIsRecordedSevenIsNot)
{
    Attach({GoodId("Alpha Pad"), GoodId("Beta Pad")});
    {
        // Opening for both reading and writing keeps the content, where writing alone would
        // truncate it. One byte at offset 31, counted from zero, is replaced without shifting the
        // rest, and the inner scope closes the file before the validation reads it.
        std::fstream file(mPaths[1], std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(31);
        file.put('8');
    }
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    designer.StartValidation();
    ASSERT_TRUE(WaitForEnd(designer));
    const auto errors = designer.GetErrors();
    ASSERT_EQ(errors.count(kPresetDataVersion), 1u) << designer.GetInfoText();
    const GuidelineIssue& issue = errors.at(kPresetDataVersion).front();
    EXPECT_EQ(issue.mPresetIndex, 1);
    const std::string where = GetProductDisplayName(GetCurrentProductIndex()) + "/Factory/Deep Bass/Beta Pad";
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // and the detail may go on after the sentence.
    EXPECT_EQ(issue.mDetail.rfind(where + ". This file will not be readbale into released ZN7 PM3 version.", 0), 0u)
        << issue.mDetail;
}

TEST_F(SoundDesignerTest, AnUnreadablePresetStopsTheValidation)
{
    Attach({GoodId("Alpha Pad"), GoodId("Beta Pad"), GoodId("Gamma_Pad")});
    // Spoiled only after Attach, when the browser has already read the good file, so the pack
    // still lists the preset. The temporary stream closes at the end of the statement, before the
    // validation starts.
    std::ofstream(mPaths[1], std::ios::trunc) << "not a preset";
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    designer.StartValidation();
    ASSERT_TRUE(WaitForEnd(designer));
    const std::string where = GetProductDisplayName(0) + "/Factory/Deep Bass/Beta Pad";
    EXPECT_EQ(designer.GetInfoText(), "Can't read " + where);
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
    // Stopping on an unreadable file leaves the progress short of the end, whereas a cancelled
    // validation sets it to 1.0.
    EXPECT_LT(designer.GetProgress(), 1.0);
    const auto errors = designer.GetErrors();
    ASSERT_EQ(errors.count(kUnreadablePreset), 1u);
    const GuidelineIssue& issue = errors.at(kUnreadablePreset).front();
    EXPECT_EQ(issue.mDetail, where);
    EXPECT_EQ(issue.mSecondFilePath, mPaths[1]);
    // The name can't come from the spoiled content, so the issue carries the identity the pack
    // listing knew.
    EXPECT_EQ(issue.mPreset.mId.mName, "Beta Pad");
    EXPECT_EQ(errors.count(kNameUnderscore), 0u); // the third preset was not validated
}

TEST_F(SoundDesignerTest, CommentsAreSpellCheckedExceptForTwoProducts)
{
    PresetDataId misspelt = GoodId("Warm Pad");
    misspelt.mComment = "Warm pad wrd.";
    PresetDataId exempt = GoodId("Pad Pad");
    // Same misspelt comment as the first preset, so only the instrument can explain why it raises
    // no warning.
    exempt.mInstrument = 16;
    exempt.mComment = "Warm pad wrd.";
    PresetDataId clean = GoodId("Pad Warm");
    clean.mComment = "Warm pad.";
    Attach({misspelt, exempt, clean});
    // The host instrument's tool lists the pack's presets of every product.
    SoundDesigner designer(mManager, kHostInstrumentProduct, MiniSpeller());
    ASSERT_TRUE(designer.LoadPack(kPack));
    ASSERT_EQ(designer.GetPackPresets().size(), 3u);
    designer.StartValidation();
    ASSERT_TRUE(WaitForEnd(designer));
    const auto warnings = designer.GetWarnings();
    ASSERT_EQ(warnings.count(kCommentSpelling), 1u);
    EXPECT_EQ(warnings.at(kCommentSpelling).front().mDetail, "Warm Pad:   wrd -> (word, ward)");

    // This designer never loads a pack: the selection made above lives in the browser both share
    // through mManager. Of the three presets it lists two, leaving out the one of instrument 16.
    SoundDesigner own(mManager, GetCurrentProductIndex(), nullptr);
    EXPECT_EQ(own.GetPackPresets().size(), 2u);
}

TEST_F(SoundDesignerTest, TheSpellerNeedsBothDictionaryFilesOfTheResources)
{
    const std::string shipped = VELQUIN_DICTIONARY_DIR;
    const std::string resources = mRoot.Path() + "/resources/";
    fs::create_directories(resources + "dictionary");
    fs::copy_file(shipped + "/en_US.dic", resources + "dictionary/en_US.dic");
    // The resources folder belongs to a single instance shared by the whole process, so it is
    // reset at the end to keep this setting from reaching other tests.
    Resources::Instance().SetResourcesFolder(resources);
    // Without a third argument the designer looks for its speller in the resources when it is
    // constructed, so a new one is built after each change to the folder.
    EXPECT_FALSE(SoundDesigner(mManager, GetCurrentProductIndex()).HasSpellChecker());
    fs::copy_file(shipped + "/en_US.aff", resources + "dictionary/en_US.aff");
    EXPECT_TRUE(SoundDesigner(mManager, GetCurrentProductIndex()).HasSpellChecker());
    Resources::Instance().SetResourcesFolder("");
}

TEST_F(SoundDesignerTest, TheProductsOwnFactoryPackGetsItsVerdict)
{
    // The factory presets as the build wrote them.
    const fs::path written = fs::path(VELQUIN_BINARY_DIR) / "tools/make-factory-presets/presets" / kCurrentProductDisplayName;
    ASSERT_TRUE(fs::exists(written));
    // The recursive copy creates only the last level of its target, so missing parents have to be
    // made first.
    fs::create_directories(ProductFolder());
    fs::copy(written, ProductFolder(), fs::copy_options::recursive);
    // Writes no preset of its own; it only makes the browser read the copied files, so it must
    // follow the copy.
    Attach({});
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack("Stereo"));
    designer.StartValidation();
    ASSERT_TRUE(WaitForEnd(designer));
    EXPECT_EQ(designer.GetInfoText(), "Stereo is not valid");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoBusy);

    // The product's types and styles are none of the instruments' lists; nothing else is wrong.
    const auto errors = designer.GetErrors();
    EXPECT_TRUE(designer.GetWarnings().empty());
    std::vector<std::string> types;
    for (const GuidelineIssue& issue : errors.at(kInvalidType))
        types.push_back(issue.mDetail);
    const std::string where = std::string("Redero TESSARIN-Q/Factory/Stereo/");
    EXPECT_EQ(types, (std::vector<std::string>{"Invalid Type Chorus for file " + where + "Fast Shimmer",
                                               "Invalid Type Chorus for file " + where + "Init",
                                               "Invalid Type Flanger for file " + where + "Slow Sweep",
                                               "Invalid Type Chorus for file " + where + "Wide Ensemble"}));
    EXPECT_EQ(errors.at(kInvalidStyles).size(), 8u);
    EXPECT_EQ(errors.at(kInvalidStyles).front().mDetail, "Bright for file " + where + "Fast Shimmer");
    // Counts kinds of error, not issues: four types and eight styles make twelve issues under two
    // codes.
    EXPECT_EQ(errors.size(), 2u);
}

// --- Tasks.

TEST_F(SoundDesignerTest, OneTaskAtATime)
{
    Attach({GoodId("Alpha Pad")});
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    std::promise<void> release;
    // A shared future can be copied into the task, which a plain one can't. The task then blocks
    // until the promise is set, holding the designer in its running state for the checks below.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};
    designer.StartTask([released] { released.wait(); });
    EXPECT_EQ(designer.GetTaskState(), kTaskRunning);

    designer.StartTask([&runs] { ++runs; });
    EXPECT_EQ(designer.GetInfoText(), SoundDesigner::kTaskRunningText);
    EXPECT_EQ(designer.GetInfoStatus(), kInfoBusy);
    // Clears the text left by the refused StartTask, so the message checked next must come from
    // RefuseWhileTaskRuns.
    designer.SetInfo(kInfoSuccess, "");
    EXPECT_TRUE(designer.RefuseWhileTaskRuns());
    EXPECT_EQ(designer.GetInfoText(), "A task is running. Wait or cancel it");
    EXPECT_FALSE(designer.WithIssueLists([](PresetGuidelineChecker&, PresetGuidelineChecker&) { ADD_FAILURE(); }));

    release.set_value();
    ASSERT_TRUE(WaitForEnd(designer));
    // Ended but not yet acknowledged: dropped without a word.
    designer.SetInfo(kInfoSuccess, "quiet");
    designer.StartTask([&runs] { ++runs; });
    EXPECT_EQ(designer.GetInfoText(), "quiet");
    // An ended task no longer counts as running here, although StartTask still drops new work
    // until the poll.
    EXPECT_FALSE(designer.RefuseWhileTaskRuns());

    designer.PollTask();
    designer.StartTask([&runs] { ++runs; });
    ASSERT_TRUE(WaitForEnd(designer));
    // Of three attempts to count, the first met a running task and the second an unacknowledged
    // one, so only the third ran.
    EXPECT_EQ(runs.load(), 1);
    bool visited = false;
    designer.PollTask();
    EXPECT_TRUE(designer.WithIssueLists([&visited](PresetGuidelineChecker&, PresetGuidelineChecker&) { visited = true; }));
    EXPECT_TRUE(visited);
}

TEST_F(SoundDesignerTest, SelectionAndValidationStopWhenCancelled)
{
    Attach({GoodId("Alpha Pad"), GoodId("Beta Pad"), GoodId("Delta Pad"), GoodId("Gamma Pad")});
    CancellingDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));

    designer.StartSelection();
    ASSERT_TRUE(WaitForEnd(designer));
    EXPECT_EQ(designer.GetSelectedPresets().size(), 4u);
    // Four presets finish at 0.75, which is 3 / 4, the index of the last preset over the count. A
    // selection that completes does not raise it to 1.0; a cancelled one does.
    EXPECT_DOUBLE_EQ(designer.GetProgress(), 0.75);
    EXPECT_EQ(designer.GetInfoText(), "Selected presets from Deep Bass");
    designer.PollTask();

    // Changed only after the poll, while no worker can be reading it. The hook then cancels when
    // two presets are done, so Alpha Pad and Beta Pad stay selected and the other two are never
    // reached.
    designer.mCancelAfter = 2;
    designer.StartSelection();
    ASSERT_TRUE(WaitForEnd(designer));
    const std::vector<PresetDataId> selected = designer.GetSelectedPresets();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[1].mName, "Beta Pad");
    EXPECT_DOUBLE_EQ(designer.GetProgress(), 1.0);
    EXPECT_EQ(designer.GetInfoText(), "Selection cancelled");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoBusy);
    designer.PollTask();

    // The limit of two still holds, so the same hook cancels the validation.
    designer.StartValidation();
    ASSERT_TRUE(WaitForEnd(designer));
    EXPECT_EQ(designer.GetInfoText(), "Validation cancelled");
    EXPECT_DOUBLE_EQ(designer.GetProgress(), 1.0);
}

TEST_F(SoundDesignerTest, WhatATaskThrowsEndsItWithItsText)
{
    // No browser controller: the message thread gets the error, the worker shows it.
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    try
    {
        designer.LoadPack(kPack);
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The preset Browser Controller hasn't been created yet");
    }
    designer.StartTask([&designer] { designer.GetBrowserController(); });
    ASSERT_TRUE(WaitForEnd(designer));
    EXPECT_EQ(designer.GetInfoText(), "The preset Browser Controller hasn't been created yet");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
    EXPECT_DOUBLE_EQ(designer.GetProgress(), 1.0);
    designer.PollTask();
    // An int carries no message, so only the failure status is checked. It must still end the task
    // instead of escaping from the worker thread.
    designer.StartTask([] { throw 42; });
    ASSERT_TRUE(WaitForEnd(designer));
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
}

TEST_F(SoundDesignerTest, DestructionStopsARunningTaskFirst)
{
    Attach({GoodId("Alpha Pad")});
    std::atomic<bool> sawCancel{false};
    {
        auto designer = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), MiniSpeller());
        // The task is still running while the unique_ptr is being destroyed, so it uses a plain
        // pointer and stays away from the owner.
        SoundDesigner* raw = designer.get();
        designer->StartTask([raw, &sawCancel] {
            // Only a cancel ends this loop, so a destructor that merely waited for the worker
            // would hang here.
            while (raw->GetTaskState() != kTaskCancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The speller is still there while the task runs.
            EXPECT_TRUE(raw->HasSpellChecker());
            sawCancel = true;
        });
    }
    // Set as the task's last step, so finding it true right after the scope shows that the
    // destructor waited for the task to finish.
    EXPECT_TRUE(sawCancel.load());
}

// --- Packs.

TEST_F(SoundDesignerTest, EmptyPacksAndAnEmptyResultListSaySo)
{
    Attach({GoodId("Alpha Pad")});
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    RecordingObserver observer;
    designer.AddObserver(&observer);
    EXPECT_FALSE(designer.LoadPack("Nothing"));
    EXPECT_EQ(designer.GetInfoText(), "No Preset in bank Nothing");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
    // Guards the index arithmetic below. Only the last two calls matter: a failed load still
    // announces the pack and then the change, with tab 0 as none was chosen.
    ASSERT_GE(observer.mCalls.size(), 2u);
    EXPECT_EQ(observer.mCalls[observer.mCalls.size() - 2], "loaded");
    EXPECT_EQ(observer.mCalls.back(), "changed 0");

    // With no pack selected the listing falls back on the browser's result rows, so these have to
    // be emptied as well to get an empty list.
    mBrowser->GetPacksController().SetSelectedItems({}, false);
    mBrowser->GetModel().mRows.clear();
    EXPECT_TRUE(designer.GetPackPresets().empty());
    EXPECT_EQ(designer.GetInfoText(), "No Preset in bank Result List");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
}

TEST_F(SoundDesignerTest, TheResultListStandsInForAMissingPack)
{
    Attach({GoodId("Alpha Pad"), GoodId("Beta Pad")});
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    mBrowser->GetPacksController().SetSelectedItems({}, false);
    PresetRow row;
    row.mFilePath = mPaths[1];
    PresetRow missing;
    missing.mFilePath = Root() + "/gone";
    // The second row names a file that doesn't exist and is left out, so two rows give one preset.
    // Presets and paths stay parallel: entry 0 of both is Beta Pad.
    mBrowser->GetModel().mRows = {row, missing};
    const PackListing listing = designer.ListPack();
    ASSERT_EQ(listing.mPresets.size(), 1u);
    EXPECT_EQ(listing.mPresets[0].mName, "Beta Pad");
    EXPECT_EQ(listing.mPaths[0], mPaths[1]);
}

TEST_F(SoundDesignerTest, PackProductFlags)
{
    PresetDataId other = GoodId("Other Pad");
    other.mInstrument = 1;
    Attach({GoodId("Alpha Pad"), GoodId("Beta Pad"), other});
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    // The flags are read after this call, which works them out from the presets the designer
    // lists. The foreign preset is not among them here, but the host instrument's designer sees it
    // and reports a mixed pack.
    designer.CheckPackProduct();
    EXPECT_TRUE(designer.IsSingleProductPack());
    EXPECT_FALSE(designer.IsPelmiraPack());

    SoundDesigner host(mManager, kHostInstrumentProduct, nullptr);
    host.CheckPackProduct();
    EXPECT_FALSE(host.IsSingleProductPack());
}

TEST_F(SoundDesignerTest, TheExportFolderIsThePreferenceElseTheDesktop)
{
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    // Set after the designer was built, so the preference must be looked up on each call and not
    // kept from construction.
    mManager.preferences[SoundDesigner::kExportFolderPreference] = "/exports/here";
    EXPECT_EQ(designer.GetExportFolder(), "/exports/here");

    mManager.preferences.clear();
    const char* previous = std::getenv("XDG_DESKTOP_DIR");
    // Copied because setenv may invalidate the text getenv returned. Afterwards the old pointer
    // only tells whether the variable existed, so that it is unset again and not left behind as an
    // empty value.
    const std::string saved = previous ? previous : "";
    setenv("XDG_DESKTOP_DIR", (mRoot.Path() + "/Desk").c_str(), 1);
    EXPECT_EQ(designer.GetExportFolder(), mRoot.Path() + "/Desk");
    EXPECT_EQ(designer.GetInfoText(), "Can't set export path ! Desktop by default");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
    if (previous)
        setenv("XDG_DESKTOP_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_DESKTOP_DIR");
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
