// The searches' preparation hands what its job read to the message thread. Built and run under
// ThreadSanitizer by the test command (the "Tsan" in its name).
#include "PresetBrowserTestSupport.h"
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"
#include "jucevelquinlib/src/PresetBrowser/SearchPreparation.h"
#include "platform/tests/MessageLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

class SearchPreparationTsan : public PresetRootFixture
{
protected:
    SearchPreparationTsan()
    {
        auto controller = MakeController();
        controller->AddAllVariations();
        AddGeneratedPresets(*controller, 600);
    }
};

// Controllers search while their job reads, once its answer was taken and its order written a slice at a
// time, or go while it reads; another connection writes meanwhile. Every answer is the plain scan's.
TEST_F(SearchPreparationTsan, TsanSearchesWhileTheJobReadsAndHandsOver)
{
    std::int64_t expected = -1;
    {
        auto scan = MakeController();
        scan->SetUpFilterPanes(false);
        scan->GetModel().mHasSearchIndex = false;
        scan->filterPresetList("w", false, 6, false, 2, false);
        expected = static_cast<std::int64_t>(scan->GetModel().mRows.size());
    }
    ASSERT_GT(expected, 0);
    Database peer(DbPath(), kSQLiteLibraryName, false);
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        auto controller = MakeController();
        controller->SetUpFilterPanes(false);
        if (round % 4 == 1)
            VelquinTest::DispatchUntil([&] { return !controller->IsSearchPreparationPending(); }, std::chrono::seconds(20));
        if (round % 4 == 2)
        {
            // A later preparation takes the place of the running one, which ends on its own.
            controller->PrepareSearchesAhead();
            while (!controller->IsSearchPreparationRead())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            controller->PrepareSearchesAhead();
            // A write that leaves the texts as they were: the job's answer is not taken.
            peer.execute("UPDATE Preset_Id SET favorite = favorite");
        }
        if (round % 4 != 3)
        {
            controller->filterPresetPages("w", false, 6, false, 2, false);
            EXPECT_EQ(controller->GetResultPage(0, 50).size(), 50u);
            controller->UpdateResultCounts();
            EXPECT_EQ(controller->GetResultCount(), expected);
            controller->PrepareSearchesAhead();
        }
        // Answers still on the message queue find the controller gone.
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(round % 3));
    }
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
}

// The panes' values come from their job while another connection writes, the message thread reads them
// itself, or the controller goes while the job reads. Once in, they are those of a reading here.
TEST_F(SearchPreparationTsan, TsanPaneValuesArriveOrAreDroppedAsTheCatalogueChanges)
{
    std::vector<std::string> types;
    std::vector<std::string> packs;
    {
        auto plain = MakeController();
        plain->SetUpFilterPanes(false);
        types = plain->GetTypesController().mValues;
        packs = plain->GetPacksController().mValues;
    }
    ASSERT_FALSE(types.empty());
    Database peer(DbPath(), kSQLiteLibraryName, false);
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool newLibrary = round % 6 == 0;
        if (newLibrary)
        {
            // A library new to the browser: the job makes the indexes, and the order is prepared again; a
            // reader of the file before them keeps their pages in the log, whose copy is tried again.
            peer.execute("DROP INDEX IF EXISTS Preset_Id_Filters");
            peer.execute("BEGIN");
            peer.execute("SELECT COUNT(*) FROM Preset_Id");
        }
        auto controller = MakeController();
        controller->SetUpFilterPanes(true, true);
        if (round % 4 == 1)
            // A write of another connection: the values are read again.
            peer.execute("UPDATE Preset_Id SET favorite = favorite");
        if (round % 4 == 2)
            // A reading here takes the place of the job's.
            controller->UpdateSmartFilledControllers(false);
        if (round % 4 != 3)
        {
            ASSERT_TRUE(VelquinTest::DispatchUntil(
                [&] {
                    return !controller->ArePaneValuesPending() && controller->AreListRowsComplete() &&
                           !controller->AreResultCountsPending() && !controller->IsSearchPreparationPending();
                },
                std::chrono::seconds(20)));
            EXPECT_EQ(controller->GetTypesController().mValues, types);
            EXPECT_EQ(controller->GetPacksController().mValues, packs);
        }
        if (newLibrary)
        {
            VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(150));
            peer.execute("COMMIT");
            VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(round == 0 ? 250 : 0));
        }
        // Values still on the message queue find the controller gone.
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(round % 3));
    }
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
}

// The name lists' connection is opened and its lists read ahead on a thread of its own while another
// connection writes and the message thread lists through the model's connection, or the controller goes
// while it reads. Once handed over, its lists are those of a reading on the model's connection.
TEST_F(SearchPreparationTsan, TsanNameListsAreReadAheadWhileTheCatalogueChanges)
{
    const std::int32_t product = GetCurrentProductIndex();
    const auto lists = [product](PresetBrowserController& controller) {
        return std::make_tuple(controller.GetPackNames(2), controller.GetTypeNames(0),
                               controller.GetPackNamesOfInstrument(2, 2, product), controller.GetTagNames(0));
    };
    const auto expected = lists(*MakeController());
    ASSERT_FALSE(std::get<1>(expected).empty());
    Database peer(DbPath(), kSQLiteLibraryName, false);
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        auto controller = MakeController();
        // The browser opens: the lists are read ahead.
        controller->SetUpFilterPanes(true, true);
        if (round % 3 == 0)
            peer.execute("UPDATE Preset_Id SET rating = rating + 1 WHERE key_id = (SELECT MIN(key_id) FROM Preset_Id)");
        if (round % 3 != 2)
        {
            EXPECT_EQ(lists(*controller), expected);
            ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !controller->IsNameListPreparationPending(); },
                                                   std::chrono::seconds(20)));
            EXPECT_EQ(lists(*controller), expected);
        }
        // The controller goes while its lists may still be read.
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(round % 3));
    }
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
}

// The rest of a long list comes from its job while the message thread lists again, goes, or waits for it;
// another connection writes meanwhile. A list that became whole is the plain scan's.
TEST_F(SearchPreparationTsan, TsanListRestsArriveOrAreDroppedAsTheListChanges)
{
    std::vector<std::int64_t> expected;
    {
        auto scan = MakeController();
        scan->SetUpFilterPanes(false);
        scan->filterPresetList("", false, 6, false, 2, false);
        for (const PresetRow& row : scan->GetModel().mRows)
            expected.push_back(row.mKeyId);
    }
    ASSERT_GT(expected.size(), static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows));
    Database peer(DbPath(), kSQLiteLibraryName, false);
    auto keys = [](PresetBrowserController& controller) {
        std::vector<std::int64_t> found;
        for (const PresetRow& row : controller.GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    for (int round = 0; round < 9; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        auto controller = MakeController();
        controller->SetUpFilterPanes(false);
        controller->ListResultsPaged();
        peer.execute("UPDATE Preset_Id SET favorite = favorite");
        if (round % 3 == 0)
        {
            ASSERT_TRUE(VelquinTest::DispatchUntil(
                [&] { return controller->AreListRowsComplete() && !controller->AreResultCountsPending(); },
                std::chrono::seconds(20)));
            EXPECT_EQ(keys(*controller), expected);
        }
        else if (round % 3 == 1)
        {
            // A later list takes the place of the rest, which may be read or answered already.
            std::this_thread::sleep_for(std::chrono::milliseconds(round));
            controller->ListResultsPaged();
            controller->CompleteListRows();
            EXPECT_EQ(keys(*controller), expected);
        }
        // Otherwise the controller goes with its rest on the way.
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(round % 3));
    }
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
}

// Sorts change while the searches' job reads the previous sort's order, while that order is written a
// slice at a time, or while the rest of the list is on its way; another connection writes meanwhile, and
// controllers go with their jobs running. A list that became whole is the plain scan's in its sort, and
// the order the job brought walks the same presets.
TEST_F(SearchPreparationTsan, TsanSortChangesWhileTheOrderIsReadAndWritten)
{
    auto plain = [&](std::int32_t primary, bool descending, std::int32_t secondary) {
        auto scan = MakeController();
        scan->SetUpFilterPanes(false);
        scan->filterPresetList("", false, primary, descending, secondary, false);
        std::vector<std::int64_t> found;
        for (const PresetRow& row : scan->GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    auto keys = [](PresetBrowserController& controller) {
        std::vector<std::int64_t> found;
        for (const PresetRow& row : controller.GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    Database peer(DbPath(), kSQLiteLibraryName, false);
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        auto controller = MakeController();
        controller->SetUpFilterPanes(false);
        controller->ListResultsPaged();
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(round * 3));
        // By type, then by name, one after the other while the first one's order is still read or written.
        controller->OnSortRequested(1, 0, true);
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(round % 4));
        if (round % 2 == 0)
            peer.execute("UPDATE Preset_Id SET favorite = favorite");
        controller->OnColumnKindChanged(0, 1);
        if (round % 4 == 3)
            continue; // the controller goes with its jobs on their way
        ASSERT_TRUE(VelquinTest::DispatchUntil(
            [&] {
                return controller->AreListRowsComplete() && !controller->AreResultCountsPending() &&
                       !controller->IsSearchPreparationPending();
            },
            std::chrono::seconds(30)));
        const std::vector<std::int64_t> expected =
            plain(controller->GetPrimarySortKind(), controller->IsPrimarySortDescending(),
                  controller->GetSecondarySortKind());
        EXPECT_EQ(keys(*controller), expected);
        controller->filterPresetPages("", false, controller->GetPrimarySortKind(),
                                      controller->IsPrimarySortDescending(), controller->GetSecondarySortKind(),
                                      controller->IsSecondarySortDescending());
        const std::vector<PresetRow> page = controller->GetResultPage(50, 50);
        ASSERT_EQ(page.size(), 50u);
        for (std::size_t i = 0; i < page.size(); ++i)
            EXPECT_EQ(page[i].mKeyId, expected[50 + i]);
    }
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
}

// Banks go on the deletion's job while the list, its rest, its counts and the panes are read, while another
// connection writes, or while the controller goes (which waits for the job) with two deletions posted, the
// first waiting for the write lock. Once a deletion is handed over,
// or the controller that asked for it is gone, none of the bank's rows is left, and none was listed meanwhile.
TEST_F(SearchPreparationTsan, TsanBanksGoOnTheirJobWhileTheListIsReadOrTheControllerGoes)
{
    constexpr int kRounds = 9;
    {
        auto writer = MakeController();
        DatabaseTransaction transaction(writer->GetModel().GetDatabase());
        for (int bank = 0; bank < 2 * kRounds; ++bank)
            for (int n = 0; n < 40; ++n)
            {
                const std::string pack = "Bank " + std::to_string(bank);
                PresetDataId id(pack, "Doomed " + std::to_string(bank) + " " + std::to_string(n), "Bass", "Designer");
                id.mInstrument = GetCurrentProductIndex();
                id.mIsFactory = false;
                EXPECT_GT(writer->AddOrUpdatePreset(id, ProductFolder() + "/User/" + pack + "/" + id.mName, 1, false), 0);
            }
        transaction.Commit();
    }
    Database peer(DbPath(), kSQLiteLibraryName, false);
    const auto rowsOf = [&](const std::string& pack) {
        std::string count;
        peer.execute("SELECT COUNT(*) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE p.name = ?",
                     {pack}, count);
        return count;
    };
    const auto listedOf = [](PresetBrowserController& controller, const std::string& pack) {
        return std::count_if(controller.GetModel().mRows.begin(), controller.GetModel().mRows.end(),
                             [&](const PresetRow& row) { return row.mId.mPack == pack; });
    };
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string bank = "Bank " + std::to_string(round);
        // A second bank, deleted after the first while that one waits.
        const std::string second = "Bank " + std::to_string(kRounds + round);
        {
            auto controller = MakeController();
            controller->SetUpFilterPanes(true, true);
            controller->ListResultsPaged();
            VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(round % 3));
            ASSERT_EQ(rowsOf(bank), "40");
            // The controller that goes does so while its job waits for the write lock, which another
            // connection lets go of meanwhile.
            std::thread release;
            if (round % 3 == 2)
            {
                controller->GetPackNames(2); // the bank list's indexes, before the lock
                ASSERT_EQ(peer.execute("BEGIN IMMEDIATE"), kSqliteOk);
                release = std::thread([&peer] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    peer.execute("ROLLBACK");
                });
            }
            controller->GetPacksController().DeletePack(bank);
            EXPECT_EQ(listedOf(*controller, bank), 0);
            if (round % 3 == 2)
            {
                controller->GetPacksController().DeletePack(second);
                EXPECT_EQ(listedOf(*controller, second), 0);
            }
            if (round % 3 == 0)
                peer.execute("UPDATE Preset_Id SET favorite = favorite");
            if (round % 3 != 2)
            {
                // Lists read while the job deletes: favourites first and back, the whole list at once.
                controller->OnFavoritesFirstChanged(true);
                controller->OnFavoritesFirstChanged(false);
                controller->CompleteListRows();
                EXPECT_EQ(listedOf(*controller, bank), 0);
                ASSERT_TRUE(VelquinTest::DispatchUntil(
                    [&] {
                        return !controller->AreDeletionsPending() && controller->AreListRowsComplete() &&
                               !controller->AreResultCountsPending() && !controller->ArePaneValuesPending();
                    },
                    std::chrono::seconds(30)));
                EXPECT_EQ(listedOf(*controller, bank), 0);
                const auto& packs = controller->GetPacksController().mValues;
                EXPECT_EQ(std::find(packs.begin(), packs.end(), bank), packs.end());
            }
            // Otherwise the controller goes with its deletion on its job.
            controller.reset();
            if (release.joinable())
                release.join();
        }
        EXPECT_EQ(rowsOf(bank), "0");
        if (round % 3 == 2)
            EXPECT_EQ(rowsOf(second), "0");
        // What the message queue still holds finds the controller gone.
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(round % 3));
    }
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
}

// A search typed the moment a list opens, whose job reads the texts beside the list's first screen and hands
// them over before the order: answered from them while the job reads the order, after another connection's
// write, or not at all when the controller goes first. Every first screen answered is the plain scan's.
TEST_F(SearchPreparationTsan, TsanSearchesTypedAtOnceAreAnsweredFromTheTextsWhileTheOrderIsRead)
{
    std::vector<std::int64_t> expected;
    {
        auto scan = MakeController();
        scan->SetUpFilterPanes(false);
        scan->GetModel().mHasSearchIndex = false;
        scan->filterPresetList("w", false, 6, false, 2, false);
        for (const PresetRow& row : scan->GetModel().mRows)
            if (expected.size() < static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows))
                expected.push_back(row.mKeyId);
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows));
    Database peer(DbPath(), kSQLiteLibraryName, false);
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        auto controller = MakeController();
        controller->SetUpFilterPanes(false);
        controller->filterPresetPages("", false, 6, false, 2, false);
        controller->GetResultPage(0, PresetBrowserController::kFirstScreenRows);
        if (round % 3 == 1)
            peer.execute("UPDATE Preset_Id SET favorite = favorite");
        std::vector<std::int64_t> screen;
        bool answered = false;
        controller->TypeSearchText("w", [&] {
            controller->ListResultsPaged();
            for (const PresetRow& row : controller->GetModel().mRows)
                if (screen.size() < expected.size())
                    screen.push_back(row.mKeyId);
            answered = true;
        });
        if (round % 4 == 3)
        {
            // The texts' message still on its way finds the controller gone.
            VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(round % 5));
            continue;
        }
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return answered; }, std::chrono::seconds(30)));
        EXPECT_EQ(screen, expected);
    }
    VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(50));
}

// The texts are read in two shares on two connections at once while another connection writes; the
// preparation goes while either reads, or hands over the whole texts, which answer as a read here.
TEST_F(SearchPreparationTsan, TsanTextsReadOnTwoConnectionsAreWholeOrCancelled)
{
    Database peer(DbPath(), kSQLiteLibraryName, false);
    // Keys spread as a large catalogue's are: the texts are read in two shares.
    ASSERT_EQ(peer.execute("UPDATE Preset_Id SET key_id = key_id + 100000 WHERE key_id > 300"), kSqliteOk);
    ASSERT_EQ(peer.execute("UPDATE Preset_Tags SET preset_key = preset_key + 100000 WHERE preset_key > 300"), kSqliteOk);
    SearchTexts expected;
    ASSERT_TRUE(expected.Load(peer, "mark"));
    const std::vector<std::string> texts = {"w", "a", "1", "über"};
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        SearchPreparation::Request request;
        request.mPath = DbPath();
        request.mLibrary = kSQLiteLibraryName;
        request.mMark = "mark";
        std::atomic<bool> ready{false};
        request.mReady = [&] { ready.store(true); };
        auto preparation = std::make_unique<SearchPreparation>(std::move(request));
        // A write that leaves the texts as they were.
        if (round % 2 == 1)
            peer.execute("UPDATE Preset_Id SET favorite = favorite");
        if (round % 3 != 2)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
            preparation.reset();
            continue;
        }
        SearchTexts taken;
        ASSERT_TRUE(preparation->TakeTexts(taken));
        EXPECT_EQ(taken.GetMark(), "mark");
        for (const std::string& text : texts)
            EXPECT_EQ(taken.Find(FoldForSearch(text), SearchTexts::kAny), expected.Find(FoldForSearch(text), SearchTexts::kAny));
        EXPECT_EQ(taken.FirstByLoweredName(expected.Find("", SearchTexts::kAny), 20, false),
                  expected.FirstByLoweredName(expected.Find("", SearchTexts::kAny), 20, false));
        while (!ready.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
