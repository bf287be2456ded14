// The list query over a catalogue written by the test: search and ranking, sort orders, favourites,
// random order, the filter panes' selections, values and matching sets.
#include "PresetBrowserTestSupport.h"
#include "platform/tests/MessageLoop.h"

#include <fstream>
#include <functional>
#include <future>
#include <thread>
#include <utility>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

struct CataloguePreset
{
    std::string mPack;
    std::string mName;
    std::string mType;
    std::vector<std::string> mCharacteristics;
    std::vector<std::string> mTags;
    std::string mComment;
    bool mFactory = true;
    bool mFavorite = false;
};

// Five listed presets of the product, one hidden; "Zeta" then "Alpha Lead" are featured, in that order.
const std::vector<CataloguePreset> kCatalogue = {
    {"Factory", "Alpha Lead", "Lead", {"Dark", "Acid"}, {"Warm", "Wide"}, "plain", true, false},
    {"Factory", "Bass Line", "Bass", {"Dark"}, {"Lead"}, "it's deep", true, true},
    {"Other", "Zeta", "Pad", {"Acid"}, {"Shimmer"}, "a lead sound", true, false},
    {"Bob's", "it's Pad", "Pad", {"Dark", "Acid"}, {"Warm"}, "soft", false, true},
    {"Bob's", "Quiet", "Keys", {"Rock'n"}, {}, "", false, false},
    {"Factory", "Hidden One", "Hidden Type", {"Dark"}, {"Warm"}, "lead", true, false},
};

// A step that lists anew, named for the test's trace.
struct ListStep
{
    const char* mWhat;
    std::function<void()> mStep;
};

class PresetBrowserQueryTest : public PresetRootFixture
{
protected:
    PresetBrowserQueryTest()
        : mController(MakeController())
        , mDb(mController->GetModel().GetDatabase())
    {
        mController->AddAllVariations();
        AddCatalogue(kCatalogue);
        mDb.execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE name = ?", {std::string("Hidden One")});
        std::ofstream(ProductFolder() + "/presets.featured.xml")
            << "<rootnode><item path=\"/" << kCurrentProductDisplayName << "/Factory/Other/Zeta\"/><item path=\"/"
            << kCurrentProductDisplayName << "/Factory/Factory/Alpha Lead\"/></rootnode>";
        EXPECT_TRUE(mController->LoadFeaturedPresets());
        mController->SetUpFilterPanes();
    }

    // The keys of the whole list read at once by a new controller, without the held texts, the search index
    // or the catalogue's order: what every quicker road must list.
    // The list is whole and counted, and the searches' preparation (the order included) is done.
    bool ListSettled() { return ListSettled(*mController); }
    static bool ListSettled(PresetBrowserController& controller)
    {
        return VelquinTest::DispatchUntil(
            [&] {
                return controller.AreListRowsComplete() && !controller.AreResultCountsPending() &&
                       !controller.IsSearchPreparationPending();
            },
            std::chrono::seconds(20));
    }

    std::vector<std::int64_t> PlainScan(const std::string& text, std::int32_t first, std::int32_t second,
                                        bool firstDescending = false)
    {
        auto controller = MakeController();
        controller->SetUpFilterPanes(false);
        controller->GetModel().mHasSearchIndex = false;
        controller->filterPresetList(text, false, first, firstDescending, second, false);
        std::vector<std::int64_t> keys;
        for (const PresetRow& row : controller->GetModel().mRows)
            keys.push_back(row.mKeyId);
        return keys;
    }

    void AddCatalogue(const std::vector<CataloguePreset>& catalogue)
    {
        for (const CataloguePreset& entry : catalogue)
        {
            PresetDataId id(entry.mPack, entry.mName, entry.mType, "Designer");
            id.mInstrument = GetCurrentProductIndex();
            id.mIsFactory = entry.mFactory;
            id.mIsFavorite = entry.mFavorite;
            id.mCharacteristics = entry.mCharacteristics;
            id.mTags = entry.mTags;
            id.mComment = entry.mComment;
            const std::string path = WritePreset(id, entry.mFactory ? "Factory" : "User");
            EXPECT_GT(mController->AddOrUpdatePreset(id, path, 0, true), 0) << entry.mName;
        }
    }

    // The keys of a controller's rows, in their order.
    static std::vector<std::int64_t> ListedKeys(PresetBrowserController& controller)
    {
        std::vector<std::int64_t> keys;
        for (const PresetRow& row : controller.GetModel().mRows)
            keys.push_back(row.mKeyId);
        return keys;
    }

    // Each step lists at once the first screen of the whole list a plain scan reads in the controller's new
    // order, then that whole list.
    template <std::size_t N>
    void ExpectFirstScreenThenWholeList(PresetBrowserController& controller, const ListStep (&steps)[N])
    {
        constexpr auto kScreen = static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows);
        for (const ListStep& step : steps)
        {
            SCOPED_TRACE(step.mWhat);
            step.mStep();
            const std::vector<std::int64_t> expected =
                PlainScan("", controller.GetPrimarySortKind(), controller.GetSecondarySortKind(),
                          controller.IsPrimarySortDescending());
            ASSERT_GT(expected.size(), kScreen);
            EXPECT_EQ(ListedKeys(controller), std::vector<std::int64_t>(expected.begin(), expected.begin() + kScreen));
            ASSERT_TRUE(ListSettled(controller));
            EXPECT_EQ(ListedKeys(controller), expected);
        }
    }

    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (const PresetRow& row : mController->GetModel().mRows)
            names.push_back(row.mId.mName);
        return names;
    }

    std::vector<std::string> Search(const std::string& text, std::int32_t first = 6, std::int32_t second = 2,
                                    bool favoritesFirst = false)
    {
        mController->filterPresetList(text, favoritesFirst, first, false, second, false);
        return ListedNames();
    }

    static std::vector<std::string> Sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::vector<std::string> Matching(const SmartFilledController& pane)
    {
        return {pane.mMatching.begin(), pane.mMatching.end()};
    }

    std::unique_ptr<PresetBrowserController> mController;
    Database& mDb;
};

using Names = std::vector<std::string>;

TEST_F(PresetBrowserQueryTest, TheDefaultOrderListsFeaturedPresetsFirstInFileOrderThenTheOthersByName)
{
    EXPECT_EQ(Search(""), (Names{"Zeta", "Alpha Lead", "Bass Line", "it's Pad", "Quiet"}));
    const std::vector<PresetRow>& rows = mController->GetModel().mRows;
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[0].mFeatured);
    EXPECT_TRUE(rows[1].mFeatured);
    EXPECT_FALSE(rows[2].mFeatured);
    // The row carries what the browser shows and loads.
    const PresetRow& bass = rows[2];
    EXPECT_EQ(bass.mId.mPack, "Factory");
    EXPECT_EQ(bass.mId.mType, "Bass");
    EXPECT_EQ(bass.mId.mDesigner, "Designer");
    EXPECT_EQ(bass.mId.mInstrument, GetCurrentProductIndex());
    EXPECT_TRUE(bass.mId.mIsFavorite);
    EXPECT_TRUE(bass.mId.mIsFactory);
    EXPECT_FALSE(rows[3].mId.mIsFactory);
    EXPECT_EQ(bass.mFilePath, ProductFolder() + "/Factory/Factory/Bass Line");
    EXPECT_EQ(std::to_string(bass.mKeyId), Value(mDb, "SELECT key_id FROM Preset_Id WHERE name = 'Bass Line'"));
    EXPECT_EQ(mController->FindRowIndex(bass.mId, 0), 2);
    EXPECT_EQ(mController->FindRowIndex(bass.mId, 2), 2);
    EXPECT_EQ(mController->FindRowIndex(PresetDataId("Factory", "Nowhere", "", ""), 1), -1);
}

TEST_F(PresetBrowserQueryTest, SearchRanksNameThenCommentThenTagIgnoringBlanksAndCase)
{
    struct Case
    {
        std::string mText;
        Names mExpected;
    };
    const Case cases[] = {
        {"lead", {"Alpha Lead", "Zeta", "Bass Line"}}, // name, comment, tag; the hidden one never
        {"A LPHA le ad", {"Alpha Lead"}},
        {"it's", {"it's Pad", "Bass Line"}},
        {"rock'n", {}},
        {"%", {"Zeta", "Alpha Lead", "Bass Line", "it's Pad", "Quiet"}},
        {"nothing", {}},
        {"'); DROP TABLE Preset_Id; --", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Search(c.mText), c.mExpected) << c.mText;
    EXPECT_EQ(Value(mDb, "SELECT COUNT(*) FROM Preset_Id"), "6");
    EXPECT_EQ(mController->GetSearchText(), "'); DROP TABLE Preset_Id; --");
}

// The search index only narrows the candidates: every text lists the same rows in the same order as the
// plain scan, also after another connection renames, retags and deletes presets, and after the index
// was dropped and a later open rebuilt it.
TEST_F(PresetBrowserQueryTest, SearchListsTheSameRowsWithAndWithoutTheSearchIndex)
{
    AddCatalogue({
        {"Factory", "Écho Sombre", "Pad", {"Dark"}, {"Räum", "Big Hall"}, "très doux", true, false},
        {"Factory", "100% Wet_Mix", "Lead", {}, {"fx_send"}, "50%_mix", true, false},
        {"Other", "MiXeD CaSe", "Keys", {}, {"Warm Wide"}, "with  two  blanks", true, false},
    });
    auto compare = [&](PresetBrowserController& controller, const std::string& stage) {
        const std::string texts[] = {"",         "a",     "le",   " l e ",      "lea",       "LEAD",     "écho",
                                     "ÉCHO",     "Écho",  "räum", "RÄUM",       "très",      "%",        "%%%",
                                     "0%",       "100%",  "t_m",  "_mix",       "_",         "___",      "x_s",
                                     "mixed case", "mi xe dc", "two blanks", "wa%wi", "warmwide", "hallbig", "m%d",
                                     "it's",     "shimmer", "renamed", "nothing", "'); DROP"};
        PresetBrowserModel& model = controller.GetModel();
        ASSERT_TRUE(model.mHasSearchIndex) << stage;
        for (const std::string& text : texts)
        {
            controller.filterPresetList(text, true, 1, false, 2, false);
            const std::vector<PresetRow> indexed = model.mRows;
            model.mHasSearchIndex = false;
            controller.filterPresetList(text, true, 1, false, 2, false);
            model.mHasSearchIndex = true;
            ASSERT_EQ(indexed.size(), model.mRows.size()) << stage << ": " << text;
            for (std::size_t i = 0; i < indexed.size(); ++i)
                EXPECT_EQ(indexed[i].mKeyId, model.mRows[i].mKeyId) << stage << ": " << text << " row " << i;
        }
    };
    compare(*mController, "catalogue");
    EXPECT_EQ(Search("_mix"), (Names{"100% Wet_Mix"}));
    EXPECT_EQ(Search("ÉCHO"), (Names{"Écho Sombre"}));
    EXPECT_EQ(Search("écho"), (Names{"Écho Sombre"}));

    // Another product writes the shared file with a SQLite that knows nothing of the index.
    Database peer(DbPath(), kSQLiteLibraryName, false);
    peer.execute("UPDATE Preset_Id SET name = 'Lead Renamed', comment = 'Écho' WHERE name = 'Quiet'");
    peer.execute("UPDATE Tags SET name = 'Hall Big' WHERE name = 'Big Hall'");
    peer.execute("DELETE FROM Preset_Tags WHERE tag_key = (SELECT key_id FROM Tags WHERE name = 'Warm')");
    peer.execute("INSERT INTO Preset_Tags (preset_key, tag_key) SELECT p.key_id, t.key_id FROM Preset_Id p, Tags t "
                 "WHERE p.name = 'Lead Renamed' AND t.name = 'Shimmer'");
    peer.execute("DELETE FROM Preset_Tags WHERE preset_key = (SELECT key_id FROM Preset_Id WHERE name = 'Zeta')");
    peer.execute("DELETE FROM Preset_Id WHERE name = 'Zeta'");
    peer.execute("INSERT INTO Preset_Id (name, type, instrument_key, sound_designer, pack, comment, file_path, "
                 "time_last_save) SELECT 'Peer Glockenspiel', type, instrument_key, sound_designer, pack, 'von nebenan', "
                 "'/elsewhere/peer', '0' FROM Preset_Id WHERE name = 'Bass Line'");
    compare(*mController, "peer writes");
    EXPECT_EQ(Search("shimmer"), (Names{"Lead Renamed"}));
    EXPECT_EQ(Search("hallbig"), (Names{"Écho Sombre"}));
    EXPECT_EQ(Search("GLOCKEN"), (Names{"Peer Glockenspiel"}));
    {
        Database index(SearchIndex::PathFor(DbPath()), kSQLiteLibraryName, false);
        EXPECT_EQ(Value(index, "SELECT COUNT(*) FROM Preset_Search"), Value(peer, "SELECT COUNT(*) FROM Preset_Id"));
    }

    // A missing index file, then an unreadable one: a later open builds it again.
    const std::string indexPath = SearchIndex::PathFor(DbPath());
    const std::string version = Value(peer, "PRAGMA user_version");
    peer.execute("INSERT INTO Preset_Tags (preset_key, tag_key) SELECT p.key_id, t.key_id FROM Preset_Id p, Tags t "
                 "WHERE p.name = 'Alpha Lead' AND t.name = 'fx_send'");
    for (const bool damaged : {false, true})
    {
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(indexPath + suffix);
        if (damaged)
            std::ofstream(indexPath, std::ios::binary) << std::string(8192, 'x');
        auto reopened = MakeController();
        reopened->SetUpFilterPanes();
        EXPECT_EQ(Value(peer, "PRAGMA user_version"), version);
        compare(*reopened, damaged ? "damaged index" : "missing index");
        reopened->filterPresetList("x_s", false, 1, false, 2, false);
        EXPECT_EQ(reopened->GetModel().mRows.size(), 2u);
    }
    EXPECT_EQ(Column(peer, "SELECT name FROM sqlite_master WHERE name LIKE '%Search%'"), Names{});
}

// A text of one or two characters is looked up in the presets' held texts: over a generated catalogue, with
// and without pane selections, its list, pages, count and matching sets are those of the plain scan, also
// after another connection renames, retags and deletes presets.
TEST_F(PresetBrowserQueryTest, ShortSearchesGiveWhatThePlainScanGives)
{
    AddGeneratedPresets(*mController);
    mController->SetUpFilterPanes(false);
    PresetBrowserModel& model = mController->GetModel();
    ASSERT_TRUE(model.mHasSearchIndex);
    SmartFilledController& types = mController->GetTypesController();
    SmartFilledController& packs = mController->GetPacksController();
    SmartFilledController& styles = mController->GetCharacteristicsController();
    struct State
    {
        std::vector<std::int64_t> mList;
        std::vector<std::int64_t> mPages;
        std::int64_t mCount = 0;
        Names mTypes, mPacks, mStyles;
    };
    auto run = [&](const std::string& text, bool held) {
        model.mHasSearchIndex = held;
        State state;
        mController->filterPresetList(text, true, 6, false, 2, false);
        for (const PresetRow& row : model.mRows)
            state.mList.push_back(row.mKeyId);
        mController->filterPresetPages(text, false, 1, false, 3, false);
        for (std::int64_t offset = 0;; offset += 50)
        {
            const std::vector<PresetRow> page = mController->GetResultPage(offset, 50);
            for (const PresetRow& row : page)
                state.mPages.push_back(row.mKeyId);
            if (page.size() < 50)
                break;
        }
        mController->UpdateResultCounts();
        state.mCount = mController->GetResultCount();
        state.mTypes = Matching(types);
        state.mPacks = Matching(packs);
        state.mStyles = Matching(styles);
        model.mHasSearchIndex = true;
        return state;
    };
    auto compare = [&](const std::string& stage) {
        const std::string texts[] = {"w", "W", " w a ", "ÖL", "σ", "ss", "23", "ta", "g ", "ü", "zq", "'", "_"};
        const std::pair<Names, Names> filters[] = {{{}, {}}, {{"Pad", "Bass"}, {"Dark"}}};
        for (const auto& [selectedTypes, selectedStyles] : filters)
            for (const std::string& text : texts)
            {
                types.SetSelectedItems(selectedTypes, false);
                styles.SetSelectedItems(selectedStyles, false);
                const std::string label = stage + ": '" + text + "' with " + std::to_string(selectedTypes.size()) +
                                          " types, " + std::to_string(selectedStyles.size()) + " styles";
                const State held = run(text, true);
                const State scanned = run(text, false);
                EXPECT_EQ(held.mList, scanned.mList) << label;
                EXPECT_EQ(held.mPages, scanned.mPages) << label;
                EXPECT_EQ(held.mCount, scanned.mCount) << label;
                EXPECT_EQ(held.mCount, static_cast<std::int64_t>(held.mList.size())) << label;
                EXPECT_EQ(held.mTypes, scanned.mTypes) << label;
                EXPECT_EQ(held.mPacks, scanned.mPacks) << label;
                EXPECT_EQ(held.mStyles, scanned.mStyles) << label;
            }
        types.SetSelectedItems({}, false);
        styles.SetSelectedItems({}, false);
    };
    compare("catalogue");
    EXPECT_EQ(Search("zq"), Names{});

    // Another product writes the shared file: the held texts are read again.
    Database peer(DbPath(), kSQLiteLibraryName, false);
    peer.execute("UPDATE Preset_Id SET name = 'Zq Renamed', comment = 'Ölig' WHERE name = 'Cold 1'");
    peer.execute("UPDATE Tags SET name = 'Zq Tag' WHERE name = 'tag 3'");
    peer.execute("DELETE FROM Preset_Tags WHERE tag_key = (SELECT key_id FROM Tags WHERE name = 'wa wa')");
    peer.execute("DELETE FROM Preset_Id WHERE name = 'Warm 6'");
    compare("peer writes");
    EXPECT_EQ(Search("zq").front(), "Zq Renamed");
}

// The texts and the order that a job reads ahead answer as those a search reads itself: a search typed
// while the job is still held, one typed once its reading is taken (in the sort it read and in another),
// one typed after a change of sort, and one typed after another connection changed the catalogue while the
// job read; each lists and pages what the plain scan lists, with the same count.
TEST_F(PresetBrowserQueryTest, SearchesTypedBeforeOrAfterTheirPreparationAnswerTheSame)
{
    AddGeneratedPresets(*mController);
    mController->SetUpFilterPanes(false);
    struct Answer
    {
        std::vector<std::int64_t> mPages;
        std::int64_t mCount = -1;
    };
    auto answer = [](PresetBrowserController& controller, const std::string& text, std::int32_t first,
                     std::int32_t second) {
        Answer found;
        controller.filterPresetPages(text, false, first, false, second, false);
        for (std::int64_t offset = 0;; offset += 40)
        {
            const std::vector<PresetRow> page = controller.GetResultPage(offset, 40);
            for (const PresetRow& row : page)
                found.mPages.push_back(row.mKeyId);
            if (page.size() < 40)
                break;
        }
        controller.UpdateResultCounts();
        found.mCount = controller.GetResultCount();
        return found;
    };
    auto scanned = [&](const std::string& text, std::int32_t first, std::int32_t second) {
        Answer expected;
        expected.mPages = PlainScan(text, first, second);
        expected.mCount = static_cast<std::int64_t>(expected.mPages.size());
        return expected;
    };
    struct Case
    {
        std::string mText;
        std::int32_t mFirst;
        std::int32_t mSecond;
    };
    const Case cases[] = {{"w", 6, 2}, {"ÖL", 6, 2}, {"ta", 6, 2}, {"", 6, 2}, {"w", 1, 3}, {"zq", 6, 2}, {"arm 1", 6, 2}};
    auto compare = [&](PresetBrowserController& controller, const std::string& stage) {
        for (const Case& c : cases)
        {
            const std::string label = stage + ": '" + c.mText + "' by " + std::to_string(c.mFirst);
            const Answer expected = scanned(c.mText, c.mFirst, c.mSecond);
            const Answer found = answer(controller, c.mText, c.mFirst, c.mSecond);
            EXPECT_EQ(found.mPages, expected.mPages) << label;
            EXPECT_EQ(found.mCount, expected.mCount) << label;
        }
    };
    auto settled = [](PresetBrowserController& controller) {
        return VelquinTest::DispatchUntil([&] { return !controller.IsSearchPreparationPending(); },
                                          std::chrono::seconds(20));
    };
    // Opened on leaving, whatever fails before.
    struct Gate
    {
        std::promise<void> mRelease;
        std::shared_future<void> mReleased = mRelease.get_future().share();
        bool mOpen = false;
        void Open()
        {
            if (!std::exchange(mOpen, true))
                mRelease.set_value();
        }
        ~Gate() { Open(); }
    };
    // Held: every search reads for itself.
    {
        Gate gate;
        mController->PrepareSearchesAhead([released = gate.mReleased] { released.wait(); });
        ASSERT_TRUE(mController->IsSearchPreparationPending());
        compare(*mController, "typed before the texts are ready");
        EXPECT_TRUE(mController->IsSearchPreparationPending());
        gate.Open();
        ASSERT_TRUE(settled(*mController));
        compare(*mController, "after the held job");
    }
    // Typed as the user types, while the job is held: the search waits and reads nothing, the list shows what
    // it showed, a later keystroke takes its place, and the job's handover answers it as the plain scan.
    {
        auto opened = MakeController();
        opened->SetUpFilterPanes(false);
        Gate gate;
        opened->PrepareSearchesAhead([released = gate.mReleased] { released.wait(); });
        opened->filterPresetPages("", false, 6, false, 2, false);
        const std::vector<PresetRow> screen = opened->GetResultPage(0, 40);
        std::vector<std::string> answered;
        Answer found;
        auto typed = [&](const std::string& text) {
            opened->TypeSearchText(text, [&, text] {
                answered.push_back(text);
                found = answer(*opened, text, 6, 2);
            });
        };
        typed("w");
        typed("ta");
        EXPECT_TRUE(answered.empty());
        EXPECT_TRUE(opened->IsTypedSearchPending());
        EXPECT_EQ(opened->GetSearchText(), "");
        EXPECT_EQ(opened->GetResultPage(0, 40).size(), screen.size());
        EXPECT_FALSE(opened->IsSearchPreparationRead());
        gate.Open();
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !answered.empty(); }, std::chrono::seconds(20)));
        EXPECT_EQ(answered, std::vector<std::string>{"ta"});
        EXPECT_EQ(opened->GetSearchText(), "ta");
        EXPECT_FALSE(opened->IsTypedSearchPending());
        const Answer expected = scanned("ta", 6, 2);
        EXPECT_EQ(found.mPages, expected.mPages);
        EXPECT_EQ(found.mCount, expected.mCount);
        // Once taken, a typed search is answered at once.
        typed("w");
        EXPECT_EQ(answered, (std::vector<std::string>{"ta", "w"}));
        EXPECT_EQ(found.mPages, scanned("w", 6, 2).mPages);
    }
    // A refilter (a pane's change) takes the waiting text and lists it at once; a list query of its own drops
    // it; the controller going takes it along.
    for (const bool refilter : {true, false})
    {
        auto opened = MakeController();
        opened->SetUpFilterPanes(false);
        Gate gate;
        opened->PrepareSearchesAhead([released = gate.mReleased] { released.wait(); });
        int answers = 0;
        opened->TypeSearchText("w", [&] { ++answers; });
        ASSERT_TRUE(opened->IsTypedSearchPending());
        if (refilter)
        {
            opened->UpdatePresetList(true, false);
            EXPECT_FALSE(opened->IsTypedSearchPending());
            EXPECT_EQ(opened->GetSearchText(), "w");
            std::vector<std::int64_t> listed;
            for (const PresetRow& row : opened->GetModel().mRows)
                listed.push_back(row.mKeyId);
            EXPECT_EQ(listed, scanned("w", 6, 2).mPages);
            continue;
        }
        opened->filterPresetPages("", false, 6, false, 2, false);
        EXPECT_FALSE(opened->IsTypedSearchPending());
        opened->TypeSearchText("ta", [&] { ++answers; });
        ASSERT_TRUE(opened->IsTypedSearchPending());
        gate.Open();
        opened.reset();
        EXPECT_EQ(answers, 0);
    }
    // The catalogue changes while the job reads: the job is dropped and the waiting search is answered, as of
    // the change. The job started again (as after a scan) in its place: the search waits for the new one,
    // unless the new one no longer reads its texts (the held texts off): then it is answered at once.
    enum class Road { Changed, Restarted, RestartedWithoutTexts };
    for (const Road road : {Road::Changed, Road::Restarted, Road::RestartedWithoutTexts})
    {
        auto opened = MakeController();
        opened->SetUpFilterPanes(false);
        Gate gate;
        opened->PrepareSearchesAhead([released = gate.mReleased] { released.wait(); });
        Answer found;
        bool done = false;
        opened->TypeSearchText("w", [&] {
            done = true;
            found = answer(*opened, "w", 6, 2);
        });
        ASSERT_TRUE(opened->IsTypedSearchPending());
        Gate again;
        if (road == Road::Changed)
            Database(DbPath(), kSQLiteLibraryName, false)
                .execute("UPDATE Preset_Id SET name = ? WHERE name = ?", {std::string("Cold Later"), std::string("Warm 6")});
        else if (road == Road::Restarted)
        {
            opened->PrepareSearchesAhead([released = again.mReleased] { released.wait(); });
            gate.Open();
            VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(200));
            EXPECT_FALSE(done);
            EXPECT_TRUE(opened->IsTypedSearchPending());
            again.Open();
        }
        else
        {
            opened->GetModel().mHasSearchIndex = false;
            opened->PrepareSearchesAhead([released = again.mReleased] { released.wait(); });
            ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return done; }, std::chrono::seconds(20)));
            EXPECT_FALSE(opened->IsSearchPreparationRead());
            again.Open();
        }
        gate.Open();
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return done; }, std::chrono::seconds(20)));
        const Answer expected = scanned("w", 6, 2);
        EXPECT_EQ(found.mPages, expected.mPages);
        EXPECT_EQ(found.mCount, expected.mCount);
        if (road == Road::Changed)
            Database(DbPath(), kSQLiteLibraryName, false)
                .execute("UPDATE Preset_Id SET name = ? WHERE name = ?", {std::string("Warm 6"), std::string("Cold Later")});
    }
    // Taken: a new controller searches with what its job read.
    {
        auto opened = MakeController();
        opened->SetUpFilterPanes(false);
        ASSERT_TRUE(settled(*opened));
        compare(*opened, "typed after the texts are ready");
    }
    // A change of sort: its order's ranks by key are read ahead; searches typed before and after that
    // answer the same.
    {
        auto opened = MakeController();
        opened->SetUpFilterPanes(false);
        ASSERT_TRUE(settled(*opened));
        opened->filterPresetPages("", false, 1, false, 3, false);
        std::vector<std::int64_t> screen;
        for (const PresetRow& row : opened->GetResultPage(0, 40))
            screen.push_back(row.mKeyId);
        std::vector<std::int64_t> expected = scanned("", 1, 3).mPages;
        expected.resize(std::min<std::size_t>(expected.size(), 40));
        EXPECT_EQ(screen, expected);
        EXPECT_TRUE(opened->IsSearchPreparationPending());
        compare(*opened, "typed after a change of sort, before its order is read");
        ASSERT_TRUE(settled(*opened));
        compare(*opened, "typed once the orders of the changes of sort are read");
    }
    // Typed just after a change of sort, a search is answered at once from the held texts, without the new
    // order (its first screen by the order's leading terms), and lists as the plain scan.
    {
        auto opened = MakeController();
        opened->SetUpFilterPanes(false);
        ASSERT_TRUE(settled(*opened));
        opened->filterPresetPages("", false, 1, false, 3, false);
        EXPECT_EQ(opened->GetResultPage(0, 40).size(), 40u);
        Answer found;
        opened->TypeSearchText("w", [&] { found = answer(*opened, opened->GetSearchText(), 1, 3); });
        EXPECT_FALSE(opened->IsTypedSearchPending());
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return found.mCount >= 0; }, std::chrono::seconds(20)));
        const Answer expected = scanned("w", 1, 3);
        EXPECT_EQ(found.mPages, expected.mPages);
        EXPECT_EQ(found.mCount, expected.mCount);
    }
    // Read before another connection's change, which comes before the answer is taken: not taken; the texts
    // and the order, then the order alone (the held texts off).
    Database peer(DbPath(), kSQLiteLibraryName, false);
    for (const bool texts : {true, false})
    {
        auto opened = MakeController();
        opened->SetUpFilterPanes(false);
        opened->GetModel().mHasSearchIndex = texts;
        opened->PrepareSearchesAhead();
        for (int wait = 0; wait < 4000 && !opened->IsSearchPreparationRead(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(opened->IsSearchPreparationRead());
        const std::string renamed = texts ? "Zq Renamed" : "Zq Again";
        peer.execute("UPDATE Preset_Id SET name = ? WHERE name = ?",
                     {renamed, std::string(texts ? "Cold 1" : "Cold 7")});
        peer.execute("UPDATE Preset_Id SET name = ? WHERE name = ?",
                     {std::string(texts ? "Aaa First" : "Aab Second"), std::string(texts ? "Wide 3" : "Wide 9")});
        peer.execute("DELETE FROM Preset_Id WHERE name = ?", {std::string(texts ? "Warm 6" : "Warm 12")});
        ASSERT_TRUE(settled(*opened));
        compare(*opened, std::string("after another connection's change") + (texts ? "" : ", the order alone"));
        EXPECT_EQ(answer(*opened, renamed, 6, 2).mCount, 1);
        opened->GetModel().mHasSearchIndex = true;
    }
    // Typed after another connection's change that the controller has not looked at yet, a short search and a
    // longer one: the keystroke starts the job rather than reading the texts and the order again itself, and
    // lists as the plain scan once the job hands over.
    for (const std::string text : {"zq", "zq lat"})
    {
        auto opened = MakeController();
        opened->SetUpFilterPanes(false);
        ASSERT_TRUE(settled(*opened));
        EXPECT_EQ(answer(*opened, "w", 6, 2).mPages, scanned("w", 6, 2).mPages);
        peer.execute("UPDATE Preset_Id SET name = ? WHERE name = ?", {std::string("Zq Later"), std::string("Ölig 2")});
        Answer found;
        opened->TypeSearchText(text, [&] { found = answer(*opened, opened->GetSearchText(), 6, 2); });
        EXPECT_TRUE(opened->IsTypedSearchPending()) << text;
        EXPECT_EQ(found.mCount, -1) << text;
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return found.mCount >= 0; }, std::chrono::seconds(20))) << text;
        const Answer expected = scanned(text, 6, 2);
        EXPECT_EQ(found.mPages, expected.mPages) << text;
        EXPECT_EQ(found.mCount, expected.mCount) << text;
        EXPECT_GE(found.mCount, 1) << text;
        peer.execute("UPDATE Preset_Id SET name = ? WHERE name = ?", {std::string("Ölig 2"), std::string("Zq Later")});
    }
    // A longer search listed from the held texts keeps to them for its later pages, read again after another
    // connection's change.
    {
        auto opened = MakeController();
        opened->SetUpFilterPanes(false);
        ASSERT_TRUE(settled(*opened));
        const std::vector<std::int64_t> expected = scanned("arm 1", 6, 2).mPages;
        ASSERT_GE(expected.size(), 2u);
        opened->filterPresetPages("arm 1", false, 6, false, 2, false);
        const std::vector<PresetRow> first = opened->GetResultPage(0, 1);
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(first[0].mKeyId, expected[0]);
        ASSERT_EQ(peer.execute("UPDATE Preset_Id SET rating = rating + 1 WHERE key_id = (SELECT MIN(key_id) FROM "
                               "Preset_Id)"),
                  kSqliteOk);
        std::vector<std::int64_t> rest;
        for (const PresetRow& row : opened->GetResultPage(1, 1000))
            rest.push_back(row.mKeyId);
        EXPECT_EQ(rest, std::vector<std::int64_t>(expected.begin() + 1, expected.end()));
    }
}

// A search typed the moment a list opens, or just after a change of sort or of the catalogue, is answered
// from the held texts before the list's order is read: its first screen is the whole search's, with its
// ranks (name, comment, tags) in turn, featured presets first, names beyond ASCII, presets that tie on the
// order's leading terms put in place by the terms after them, a tie that the first presets read would cut
// in two, names in either direction, a preset this browser added meanwhile and another connection's rename.
TEST_F(PresetBrowserQueryTest, ASearchTypedBeforeTheOrderShowsTheWholeSearchsFirstScreen)
{
    AddGeneratedPresets(*mController);
    int added = 0;
    auto add = [&](PresetBrowserController& controller, const std::string& name, const char* type,
                   const std::string& comment, std::vector<std::string> tags) {
        PresetDataId id("Factory", name, type, "Designer");
        id.mInstrument = GetCurrentProductIndex();
        id.mIsFactory = true;
        id.mComment = comment;
        id.mTags = std::move(tags);
        EXPECT_GT(controller.AddOrUpdatePreset(id, ProductFolder() + "/Factory/Ties/" + std::to_string(added++), 1, false),
                  0);
    };
    {
        DatabaseTransaction transaction(mController->GetModel().GetDatabase());
        // Named alike, by type: the last ones added come first.
        for (int n = 0; n < 120; ++n)
            add(*mController, "Wa Tie", n < 100 ? "Pad" : "Bass", "", {});
        for (int n = 0; n < 6; ++n)
            add(*mController, "Arm Tie", n < 3 ? "Pad" : n < 5 ? "Lead" : "Bass", "", {});
        for (int n = 0; n < 5; ++n)
            add(*mController, "Quiet", n < 4 ? "Pad" : "Bass", "a farm", {});
        // Ordered by SQLite's LOWER, which leaves all but ASCII as it is.
        add(*mController, "Arm \xC3\x80", "Lead", "", {});
        add(*mController, "\xC3\x80 arm", "Lead", "", {});
        add(*mController, "ARM", "Pad", "", {});
        // More than the candidates read: the names hold the first of them in either direction.
        for (int n = 0; n < 60; ++n)
            add(*mController, "Arm " + std::to_string(n), "Bass", "", {});
        // Before every other by name, but ranked after the names and comments that hold the text.
        for (int n = 0; n < 110; ++n)
            add(*mController, "Aaa Still " + std::to_string(n), "Lead", "", {"charm"});
        transaction.Commit();
    }
    // Featured, late by name.
    std::ofstream(ProductFolder() + "/presets.featured.xml")
        << "<rootnode><item path=\"/" << kCurrentProductDisplayName << "/Factory/Bob's/Warm 234\"/><item path=\"/"
        << kCurrentProductDisplayName << "/Factory/Factory/Alpha Lead\"/></rootnode>";
    ASSERT_TRUE(mController->LoadFeaturedPresets());
    mController->SetUpFilterPanes(false);
    std::string featured;
    ASSERT_EQ(mDb.execute("SELECT key_id FROM Preset_Id WHERE name = 'Warm 234'", {}, featured), kSqliteOk);
    ASSERT_EQ(PlainScan("arm", 6, 2).front(), std::strtoll(featured.c_str(), nullptr, 10));
    auto expected = [&](const std::string& text, std::int32_t first, bool descending, std::int32_t second) {
        std::vector<std::int64_t> keys = PlainScan(text, first, second, descending);
        keys.resize(std::min<std::size_t>(keys.size(), PresetBrowserController::kFirstScreenRows));
        return keys;
    };
    // Typed as the plug-in's search bar hands it over; the first screen as its list shows it.
    struct Typed
    {
        bool mAnswered = false;
        std::vector<std::int64_t> mScreen;
    };
    auto type = [](PresetBrowserController& controller, const std::string& text, Typed& typed) {
        controller.TypeSearchText(text, [&] {
            controller.ListResultsPaged();
            for (const PresetRow& row : controller.GetModel().mRows)
                if (typed.mScreen.size() < static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows))
                    typed.mScreen.push_back(row.mKeyId);
            typed.mAnswered = true;
        });
    };
    auto open = [&] {
        auto opened = MakeController();
        opened->SetUpFilterPanes(false);
        opened->filterPresetPages("", false, 6, false, 2, false);
        opened->GetResultPage(0, PresetBrowserController::kFirstScreenRows);
        return opened;
    };
    enum class Road { SortChanged, SortReversed, Opened, AddedHere, RenamedElsewhere };
    Database peer(DbPath(), kSQLiteLibraryName, false);
    for (const Road road : {Road::SortChanged, Road::SortReversed, Road::Opened, Road::AddedHere, Road::RenamedElsewhere})
        for (const std::string text : {"arm", "w"})
        {
            const std::string label = text + " on road " + std::to_string(static_cast<int>(road));
            std::int32_t first = 6;
            std::int32_t second = 2;
            bool descending = false;
            Typed typed;
            auto opened = open();
            if (road == Road::SortChanged || road == Road::SortReversed)
            {
                ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !opened->IsSearchPreparationPending(); },
                                                       std::chrono::seconds(20)));
                if (road == Road::SortChanged)
                {
                    first = 1;
                    second = 3;
                }
                descending = road == Road::SortReversed;
                opened->filterPresetPages("", false, first, descending, second, false);
                opened->GetResultPage(0, PresetBrowserController::kFirstScreenRows);
                type(*opened, text, typed);
                // The texts are held: answered at once, before the new order is read.
                EXPECT_TRUE(typed.mAnswered) << label;
                EXPECT_TRUE(opened->IsSearchPreparationPending()) << label;
            }
            else
            {
                if (road == Road::AddedHere)
                    add(*opened, "Warm Edited " + text, "Lead", "", {});
                else if (road == Road::RenamedElsewhere)
                    peer.execute("UPDATE Preset_Id SET name = ? WHERE name = ?",
                                 {std::string("Arm Aaa Renamed"), std::string(text == "w" ? "Cold 1" : "Cold 7")});
                type(*opened, text, typed);
            }
            ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return typed.mAnswered; }, std::chrono::seconds(20))) << label;
            EXPECT_EQ(typed.mScreen, expected(text, first, descending, second)) << label;
        }
}

// Searches fold case by Unicode on both sides, whatever the process locale: in names, comments and tags,
// through the index and without it, and in the search dialog's pane values.
TEST_F(PresetBrowserQueryTest, SearchFoldsCaseBeyondAscii)
{
    AddCatalogue({
        {"Factory", "Überbass", "Bass", {"Äther"}, {"Ölig"}, "", true, false},
        {"Factory", "ΣΟΦΙΑ Pad", "Pad", {}, {}, "Très Doux", true, false},
        {"Factory", "Straße", "Lead", {}, {}, "", true, false},
        {"Factory", "Кирилл", "Keys", {}, {"ТЁПЛЫЙ"}, "", true, false},
    });
    mController->UpdateSmartFilledControllers(false);
    struct Case
    {
        std::string mText;
        Names mExpected;
    };
    const Case cases[] = {
        {"überbass", {"Überbass"}}, {"ÜBERBASS", {"Überbass"}}, {"über", {"Überbass"}},
        {"ölig", {"Überbass"}},     {"σοφια", {"ΣΟΦΙΑ Pad"}},    {"σοφιας", {}},
        {"TRÈS", {"ΣΟΦΙΑ Pad"}},    {"strasse", {"Straße"}},    {"STRASSE", {"Straße"}},
        {"кирилл", {"Кирилл"}},     {"тёплый", {"Кирилл"}},     {"ü", {"Überbass"}},
    };
    PresetBrowserModel& model = mController->GetModel();
    for (const bool indexed : {true, false})
    {
        model.mHasSearchIndex = indexed;
        for (const Case& c : cases)
            EXPECT_EQ(Search(c.mText), c.mExpected) << c.mText << (indexed ? " (index)" : " (scan)");
    }
    EXPECT_EQ(mController->SearchFilterValues(FilterType::Style, "ÄTHER"), Names{"Äther"});
    EXPECT_EQ(mController->SearchFilterValues(FilterType::Type, "BASS"), Names{"Bass"});
}

// The views' pages: for a table of filter states, the count is the list's length, pages of any size
// concatenate to the list, and every pane's matching set is what selecting each value alone says (a value
// matches when the list with it selected, and the other panes as they are, is not empty).
TEST_F(PresetBrowserQueryTest, PagesCountsAndMatchingSetsAgreeWithTheList)
{
    struct Case
    {
        std::string mSearch;
        Names mTypes;
        Names mPacks;
        Names mStyles;
        std::int32_t mFirst;
        std::int32_t mSecond;
        bool mFavoritesFirst;
    };
    const Case cases[] = {
        {"", {}, {}, {}, 6, 2, false},
        {"", {}, {}, {}, 1, 3, true},
        {"lead", {}, {}, {}, 1, 2, true},
        {"a", {"Pad"}, {}, {}, 6, 2, false},
        {"", {"Pad", "Lead"}, {}, {}, 5, 1, false},
        {"", {}, {"Factory", "Bob's"}, {}, 6, 2, true},
        {"", {}, {}, {"Dark", "Acid"}, 6, 2, false},
        {"warm", {}, {}, {"Dark"}, 2, 1, false},
        {"", {"Keys"}, {}, {"Rock'n"}, 6, 2, false},
        {"nothing", {}, {}, {}, 6, 2, false},
    };
    SmartFilledController& types = mController->GetTypesController();
    SmartFilledController& packs = mController->GetPacksController();
    SmartFilledController& styles = mController->GetCharacteristicsController();
    auto keys = [](const std::vector<PresetRow>& rows) {
        std::vector<std::int64_t> list;
        for (const PresetRow& row : rows)
            list.push_back(row.mKeyId);
        return list;
    };
    for (const Case& c : cases)
    {
        const std::string label = c.mSearch + "/" + std::to_string(c.mFirst) + "," + std::to_string(c.mSecond);
        auto select = [&](const Names& t, const Names& p, const Names& s) {
            types.SetSelectedItems(t, false);
            packs.SetSelectedItems(p, false);
            styles.SetSelectedItems(s, false);
        };
        auto listed = [&](const Names& t, const Names& p, const Names& s) {
            select(t, p, s);
            mController->filterPresetList(c.mSearch, c.mFavoritesFirst, c.mFirst, false, c.mSecond, false);
            return mController->GetModel().mRows;
        };
        // Matching sets, one list per value.
        auto valueByValue = [&](SmartFilledController& pane) {
            Names matching;
            for (const std::string& value : pane.mValues)
            {
                Names t = &pane == &types ? Names{value} : c.mTypes;
                Names p = &pane == &packs ? Names{value} : c.mPacks;
                Names s = c.mStyles;
                if (&pane == &styles)
                    s.push_back(value);
                if (!listed(t, p, s).empty())
                    matching.push_back(value);
            }
            std::sort(matching.begin(), matching.end());
            return matching;
        };
        const Names typesExpected = valueByValue(types);
        const Names packsExpected = valueByValue(packs);
        const Names stylesExpected = valueByValue(styles);
        const std::vector<std::int64_t> full = keys(listed(c.mTypes, c.mPacks, c.mStyles));

        mController->GetModel().ClearRows();
        mController->filterPresetPages(c.mSearch, c.mFavoritesFirst, c.mFirst, false, c.mSecond, false);
        EXPECT_TRUE(mController->GetModel().mRows.empty()) << label;
        EXPECT_EQ(mController->GetResultCount(), -1) << label;
        mController->UpdateResultCounts();
        EXPECT_EQ(mController->GetResultCount(), static_cast<std::int64_t>(full.size())) << label;
        EXPECT_EQ(Matching(types), typesExpected) << label;
        EXPECT_EQ(Matching(packs), packsExpected) << label;
        EXPECT_EQ(Matching(styles), stylesExpected) << label;
        for (const std::int32_t size : {1, 2, 50})
        {
            std::vector<std::int64_t> paged;
            for (std::int64_t offset = 0;; offset += size)
            {
                const std::vector<std::int64_t> page = keys(mController->GetResultPage(offset, size));
                paged.insert(paged.end(), page.begin(), page.end());
                if (page.size() < static_cast<std::size_t>(size))
                    break;
            }
            EXPECT_EQ(paged, full) << label << " pages of " << size;
        }
    }
    EXPECT_TRUE(mController->GetResultPage(-1, 5).empty());
    EXPECT_TRUE(mController->GetResultPage(0, 0).empty());
}

// Counts finished off the message thread are those counted on it; a later keystroke's counts are never
// overwritten by an earlier one's, whose answer is dropped unheard.
TEST_F(PresetBrowserQueryTest, CountsOffTheMessageThreadGiveTheLatestQuerysCounts)
{
    struct Case
    {
        std::string mEarlier;
        std::string mSearch;
        Names mTypes;
        Names mStyles;
    };
    const Case cases[] = {
        {"zeta", "", {}, {}},          {"", "lead", {}, {}},         {"lead", "a", {"Pad"}, {}},
        {"a", "", {}, {"Dark", "Acid"}}, {"it", "warm", {}, {"Dark"}}, {"", "nothing", {}, {}},
    };
    SmartFilledController& types = mController->GetTypesController();
    SmartFilledController& packs = mController->GetPacksController();
    SmartFilledController& styles = mController->GetCharacteristicsController();
    for (const Case& c : cases)
    {
        SCOPED_TRACE("'" + c.mEarlier + "' then '" + c.mSearch + "'");
        types.SetSelectedItems(c.mTypes, false);
        styles.SetSelectedItems(c.mStyles, false);
        mController->filterPresetPages(c.mSearch, false, 6, false, 2, false);
        mController->UpdateResultCounts();
        const std::int64_t count = mController->GetResultCount();
        const Names typesExpected = Matching(types);
        const Names packsExpected = Matching(packs);
        const Names stylesExpected = Matching(styles);

        int earlierDone = 0;
        int laterDone = 0;
        mController->filterPresetPages(c.mEarlier, false, 6, false, 2, false);
        mController->StartResultCounts([&] { ++earlierDone; });
        EXPECT_TRUE(mController->AreResultCountsPending());
        // The earlier count may well be done by now: its answer waits on the message queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mController->filterPresetPages(c.mSearch, false, 6, false, 2, false);
        EXPECT_FALSE(mController->AreResultCountsPending());
        EXPECT_EQ(mController->GetResultCount(), -1);
        mController->StartResultCounts([&] { ++laterDone; });
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return laterDone > 0; }, std::chrono::seconds(10)));
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(30));
        EXPECT_EQ(earlierDone, 0);
        EXPECT_EQ(laterDone, 1);
        EXPECT_FALSE(mController->AreResultCountsPending());
        EXPECT_EQ(mController->GetResultCount(), count);
        EXPECT_EQ(Matching(types), typesExpected);
        EXPECT_EQ(Matching(packs), packsExpected);
        EXPECT_EQ(Matching(styles), stylesExpected);
    }
    types.SetSelectedItems({}, false);
    styles.SetSelectedItems({}, false);

    // A controller that goes before its counts' answer is handled hears nothing of them, whether the job
    // was still counting or had answered already.
    for (const int wait : {0, 50})
    {
        int done = 0;
        auto other = MakeController();
        other->SetUpFilterPanes(false);
        other->filterPresetPages("a", false, 6, false, 2, false);
        other->StartResultCounts([&] { ++done; });
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        other.reset();
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(done, 0) << "after " << wait << " ms";
    }
}

// The search bar's list: its first screen at once, the whole list once the rest is read (off the message
// thread, the search index attached there too), as the whole list read at once.
TEST_F(PresetBrowserQueryTest, ATypedSearchListsItsFirstScreenAtOnceThenTheWholeList)
{
    AddGeneratedPresets(*mController);
    mController->SetUpFilterPanes(false);
    auto keys = [](PresetBrowserController& controller) {
        std::vector<std::int64_t> found;
        for (const PresetRow& row : controller.GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    auto type = [&](const std::string& text, std::int32_t first, std::int32_t second) {
        mController->filterPresetPages("", false, first, false, second, false);
        mController->SetSearchText(text);
        mController->ListResultsPaged();
    };
    auto settled = [&] {
        return VelquinTest::DispatchUntil(
            [&] { return mController->AreListRowsComplete() && !mController->AreResultCountsPending(); },
            std::chrono::seconds(20));
    };
    constexpr auto kScreen = static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows);
    struct Case
    {
        std::string mText;
        std::int32_t mFirst;
        std::int32_t mSecond;
    };
    // No search, a short one, one the search index answers, one that fits a screen, none.
    const Case cases[] = {{"", 6, 2}, {"w", 1, 3}, {"comment", 6, 2}, {"wide", 6, 2}, {"zq", 6, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("'" + c.mText + "' by " + std::to_string(c.mFirst));
        const std::vector<std::int64_t> expected = PlainScan(c.mText, c.mFirst, c.mSecond);
        type(c.mText, c.mFirst, c.mSecond);
        const std::size_t screen = std::min(expected.size(), kScreen);
        EXPECT_EQ(keys(*mController), std::vector<std::int64_t>(expected.begin(), expected.begin() + screen));
        EXPECT_EQ(mController->AreListRowsComplete(), expected.size() < kScreen);
        ASSERT_TRUE(settled());
        EXPECT_EQ(keys(*mController), expected);
        EXPECT_EQ(mController->GetListedRowCount(), static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(mController->GetResultCount(), static_cast<std::int64_t>(expected.size()));
    }
    ASSERT_GT(PlainScan("comment", 6, 2).size(), kScreen);

    // A click on a pane's value lists the same way.
    {
        mController->filterPresetPages("", false, 6, false, 2, false);
        SmartFilledController& types = mController->GetTypesController();
        types.ToggleItem("Lead", false, true, false);
        EXPECT_FALSE(mController->AreListRowsComplete());
        ASSERT_TRUE(settled());
        const std::vector<std::int64_t> listed = keys(*mController);
        mController->filterPresetList("", false, 6, false, 2, false);
        EXPECT_GT(listed.size(), kScreen);
        EXPECT_EQ(listed, keys(*mController));
        types.ToggleItem("Lead", false, false, false);
    }

    // A list query takes the place of a rest on its way, whether it was still read or had answered.
    const std::vector<std::int64_t> searched = PlainScan("w", 6, 2);
    for (const int wait : {0, 50})
    {
        type("", 6, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        mController->filterPresetList("w", false, 6, false, 2, false);
        EXPECT_TRUE(mController->AreListRowsComplete());
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(400));
        EXPECT_EQ(keys(*mController), searched) << "after " << wait << " ms";
    }
    // Whoever walks the whole list reads the rest at once.
    type("", 6, 2);
    ASSERT_FALSE(mController->AreListRowsComplete());
    mController->CompleteListRows();
    EXPECT_TRUE(mController->AreListRowsComplete());
    EXPECT_EQ(keys(*mController), PlainScan("", 6, 2));
    ASSERT_TRUE(settled());

    // A controller that goes first hears nothing of its rest.
    for (const int wait : {0, 50})
    {
        auto other = MakeController();
        other->SetUpFilterPanes(false);
        other->ListResultsPaged();
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        other.reset();
        VelquinTest::DispatchUntil([] { return false; }, std::chrono::milliseconds(100));
    }
}

// The user's clear-all empties the search and the panes and lists every preset as a pane click does: the
// first screen at once, then the whole list.
TEST_F(PresetBrowserQueryTest, ClearingAllFiltersListsTheFirstScreenAtOnceThenEveryPreset)
{
    AddGeneratedPresets(*mController);
    mController->SetUpFilterPanes(false);
    mController->GetTypesController().SetSelectedItems({"Lead"}, false);
    mController->SetSearchText("w");
    mController->filterPresetList("w", false, 6, false, 2, false);
    auto keys = [&] {
        std::vector<std::int64_t> found;
        for (const PresetRow& row : mController->GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    const std::vector<std::int64_t> every = PlainScan("", 6, 2);
    constexpr auto kScreen = static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows);
    ASSERT_GT(every.size(), kScreen);
    mController->ClearAllFiltersPaged();
    EXPECT_EQ(mController->GetSearchText(), "");
    EXPECT_TRUE(mController->GetTypesController().mSelected.empty());
    EXPECT_EQ(keys(), std::vector<std::int64_t>(every.begin(), every.begin() + kScreen));
    EXPECT_FALSE(mController->AreListRowsComplete());
    ASSERT_TRUE(VelquinTest::DispatchUntil(
        [&] { return mController->AreListRowsComplete() && !mController->AreResultCountsPending(); },
        std::chrono::seconds(20)));
    EXPECT_EQ(keys(), every);
    EXPECT_EQ(mController->GetResultCount(), static_cast<std::int64_t>(every.size()));
}

// A change of sort lists its first screen at once without ordering the whole catalogue on the message
// thread (temp.Result_Order still holds the order before); the searches' job reads the new order, which is
// then written a slice at a time, and the whole list comes from its own job. Each ends as the whole list read
// at once in that sort lists it.
TEST_F(PresetBrowserQueryTest, AChangeOfSortListsItsFirstScreenAndLeavesTheCatalogueOrderToItsJob)
{
    AddGeneratedPresets(*mController);
    mController->SetUpFilterPanes(false);
    Database& db = mController->GetModel().GetDatabase();
    auto keys = [&] {
        std::vector<std::int64_t> found;
        for (const PresetRow& row : mController->GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    auto ordered = [&] { return Column(db, "SELECT key_id FROM temp.Result_Order ORDER BY rank"); };
    mController->ListResultsPaged();
    ASSERT_TRUE(ListSettled());
    constexpr auto kScreen = static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows);
    struct Case
    {
        const char* mWhat;
        std::function<void()> mSort;
    };
    const Case cases[] = {
        {"by type", [&] { mController->OnSortRequested(1, 0, true); }},
        {"by name", [&] { mController->OnColumnKindChanged(0, 1); }},
        {"by name, descending", [&] { mController->OnSortRequested(0, 1, false); }},
        {"by designer", [&] { mController->OnSortRequested(1, 1, true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const std::vector<std::string> before = ordered();
        ASSERT_FALSE(before.empty());
        c.mSort();
        auto expected = [&] {
            auto plain = MakeController();
            plain->SetUpFilterPanes(false);
            plain->filterPresetList("", false, mController->GetPrimarySortKind(), mController->IsPrimarySortDescending(),
                                    mController->GetSecondarySortKind(), mController->IsSecondarySortDescending());
            std::vector<std::int64_t> found;
            for (const PresetRow& row : plain->GetModel().mRows)
                found.push_back(row.mKeyId);
            return found;
        }();
        ASSERT_GT(expected.size(), kScreen);
        EXPECT_EQ(keys(), std::vector<std::int64_t>(expected.begin(), expected.begin() + kScreen));
        EXPECT_EQ(ordered(), before);
        ASSERT_TRUE(ListSettled());
        EXPECT_EQ(keys(), expected);
        // The order ranks every preset of the catalogue; the listed ones in the list's order.
        std::vector<std::int64_t> listedOrder;
        for (const std::string& key : ordered())
            if (std::find(expected.begin(), expected.end(), std::stoll(key)) != expected.end())
                listedOrder.push_back(std::stoll(key));
        EXPECT_EQ(listedOrder, expected);
        // A later page walks the order the job brought.
        mController->filterPresetPages("", false, mController->GetPrimarySortKind(),
                                       mController->IsPrimarySortDescending(), mController->GetSecondarySortKind(),
                                       mController->IsSecondarySortDescending());
        std::vector<std::int64_t> paged;
        for (const PresetRow& row : mController->GetResultPage(kScreen, static_cast<std::int32_t>(kScreen)))
            paged.push_back(row.mKeyId);
        EXPECT_EQ(paged, std::vector<std::int64_t>(expected.begin() + kScreen, expected.begin() + 2 * kScreen));
    }
}

// The catalogue's opening (its panes set up and its list read, as a scan's start does it) lists the first
// screen at once, then the whole list from its job, as the whole list read at once lists it.
TEST_F(PresetBrowserQueryTest, OpeningTheCatalogueListsTheFirstScreenAtOnceThenTheWholeList)
{
    AddGeneratedPresets(*mController);
    const std::vector<std::int64_t> expected = PlainScan("", 6, 2);
    constexpr auto kScreen = static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows);
    ASSERT_GT(expected.size(), kScreen);
    auto opened = MakeController();
    opened->SetUpFilterPanes();
    auto keys = [&] {
        std::vector<std::int64_t> found;
        for (const PresetRow& row : opened->GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    EXPECT_EQ(keys(), std::vector<std::int64_t>(expected.begin(), expected.begin() + kScreen));
    EXPECT_FALSE(opened->AreListRowsComplete());
    ASSERT_TRUE(VelquinTest::DispatchUntil(
        [&] { return opened->AreListRowsComplete() && !opened->AreResultCountsPending(); }, std::chrono::seconds(20)));
    EXPECT_EQ(keys(), expected);
    EXPECT_EQ(opened->GetResultCount(), static_cast<std::int64_t>(expected.size()));
}

// Opening lists at once and reads the panes' values on their job. A catalogue change after the job read
// them, before they are shown, reads them again: the values shown are the catalogue's as it is. A value
// clicked meanwhile stays while it is still listed; one no longer listed goes, and the list follows.
TEST_F(PresetBrowserQueryTest, OpeningReadsThePanesValuesOnTheirJobAndAgainAfterAChangeKeepingWhatWasClicked)
{
    struct Case
    {
        std::string mClicked;
        Names mSelected;
        Names mListed;
    };
    const Case cases[] = {
        {"Pad", {"Pad"}, {"Zeta", "it's Pad"}},
        {"Keys", {}, {"Zeta", "Alpha Lead", "Bass Line", "it's Pad", "Quiet"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mClicked);
        mDb.execute("UPDATE Preset_Id SET type = (SELECT key_id FROM Types WHERE name = 'Keys') WHERE name = 'Quiet'");
        Database peer(DbPath(), kSQLiteLibraryName, false);
        std::atomic<int> reads{0};
        auto opened = MakeController();
        // Once the job has read the values the first time, another instance gives "Quiet" a type of its own.
        opened->SetUpFilterPanes(true, true, [&](bool read) {
            if (read && ++reads == 1)
            {
                peer.execute("INSERT OR IGNORE INTO Types (name) VALUES ('Pluck')");
                peer.execute("UPDATE Preset_Id SET type = (SELECT key_id FROM Types WHERE name = 'Pluck') WHERE name = "
                             "'Quiet'");
            }
        });
        EXPECT_TRUE(opened->ArePaneValuesPending());
        EXPECT_TRUE(opened->GetTypesController().mValues.empty());
        EXPECT_EQ(opened->GetModel().mRows.size(), 5u);
        opened->GetTypesController().ToggleItem(c.mClicked, false, true, false);
        ASSERT_TRUE(VelquinTest::DispatchUntil(
            [&] {
                return !opened->ArePaneValuesPending() && opened->AreListRowsComplete() &&
                       !opened->AreResultCountsPending();
            },
            std::chrono::seconds(20)));
        EXPECT_EQ(reads.load(), 2);
        auto plain = MakeController();
        plain->SetUpFilterPanes(false);
        EXPECT_EQ(opened->GetTypesController().mValues, plain->GetTypesController().mValues);
        EXPECT_EQ(opened->GetTypesController().mValues, (Names{"Bass", "Lead", "Pad", "Pluck"}));
        EXPECT_EQ(opened->GetPacksController().mValues, plain->GetPacksController().mValues);
        EXPECT_EQ(opened->GetCharacteristicsController().mValues, plain->GetCharacteristicsController().mValues);
        EXPECT_EQ(opened->GetTagsController().GetSelectedItems(), Names{});
        EXPECT_EQ(opened->GetTypesController().GetSelectedItems(), c.mSelected);
        Names listed;
        for (const PresetRow& row : opened->GetModel().mRows)
            listed.push_back(row.mId.mName);
        EXPECT_EQ(listed, c.mListed);
    }
}

// A library new to the browser: the panes' job makes its indexes, whose commit has the values read again,
// and another instance's read keeps the log, whose copy the job is asked again to make. The values read
// again still arrive when that ask comes while they are being read.
TEST_F(PresetBrowserQueryTest, OpeningALibraryNewToTheBrowserShowsThePanesValuesWhileTheLogIsCopiedAgain)
{
    Database peer(DbPath(), kSQLiteLibraryName, false);
    peer.execute("DROP INDEX IF EXISTS Preset_Id_Filters");
    peer.execute("BEGIN");
    std::string counted;
    peer.execute("SELECT COUNT(*) FROM Preset_Id", counted);
    std::atomic<int> reads{0};
    auto opened = MakeController();
    // The second reading (after the indexes' commit) lasts past the log's next copy.
    opened->SetUpFilterPanes(true, true, [&](bool read) {
        if (!read && ++reads == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    const bool arrived =
        VelquinTest::DispatchUntil([&] { return !opened->ArePaneValuesPending(); }, std::chrono::seconds(10));
    peer.execute("COMMIT");
    ASSERT_TRUE(arrived);
    EXPECT_GE(reads.load(), 2);
    auto plain = MakeController();
    plain->SetUpFilterPanes(false);
    EXPECT_EQ(opened->GetTypesController().mValues, plain->GetTypesController().mValues);
    EXPECT_EQ(opened->GetPacksController().mValues, plain->GetPacksController().mValues);
}

// A bank deleted from its pane lists the first screen at once without its presets, then the whole list:
// the deleted presets are never shown once the rest is in.
TEST_F(PresetBrowserQueryTest, ADeletedBankListsTheFirstScreenAtOnceThenTheRestWithoutItsPresets)
{
    AddGeneratedPresets(*mController);
    mController->SetUpFilterPanes(false);
    mController->ListResultsPaged();
    auto keys = [&] {
        std::vector<std::int64_t> found;
        for (const PresetRow& row : mController->GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    ASSERT_TRUE(ListSettled());
    ASSERT_TRUE(mController->GetPacksController().IsUserPack("Bob's"));
    mController->GetPacksController().DeletePack("Bob's");
    constexpr auto kScreen = static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows);
    EXPECT_EQ(mController->GetModel().mRows.size(), kScreen);
    EXPECT_FALSE(mController->AreListRowsComplete());
    for (const PresetRow& row : mController->GetModel().mRows)
        EXPECT_NE(row.mId.mPack, "Bob's") << row.mId.mName;
    ASSERT_TRUE(ListSettled());
    const std::vector<std::int64_t> expected = PlainScan("", 6, 2);
    ASSERT_GT(expected.size(), kScreen);
    EXPECT_EQ(keys(), expected);
    for (const PresetRow& row : mController->GetModel().mRows)
        EXPECT_NE(row.mId.mPack, "Bob's") << row.mId.mName;
}

// A bank's rows are deleted on a job of their own: while it waits for the write lock (another connection
// holds it) the list, its count and the panes leave the bank's presets out, and its rows and files are all
// still there; once it commits the rows, the names only they used and then the files are gone, and the list
// read again is the same.
TEST_F(PresetBrowserQueryTest, ABanksPresetsAreListedCountedAndOfferedNowhereWhileItsDeletionRunsAndAfter)
{
    mController->ListResultsPaged();
    ASSERT_TRUE(ListSettled());
    std::vector<std::int64_t> doomed;
    std::vector<std::string> files;
    for (const PresetRow& row : mController->GetModel().mRows)
        if (row.mId.mPack == "Bob's")
        {
            doomed.push_back(row.mKeyId);
            files.push_back(row.mFilePath);
        }
    ASSERT_EQ(doomed.size(), 2u);
    const auto without = [&](std::vector<std::int64_t> keys) {
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [&](std::int64_t key) {
                                      return std::find(doomed.begin(), doomed.end(), key) != doomed.end();
                                  }),
                   keys.end());
        return keys;
    };
    const std::vector<std::int64_t> expected = without(PlainScan("", 6, 2));
    ASSERT_EQ(expected.size(), 3u);
    const auto has = [](const std::vector<std::string>& values, const char* value) {
        return std::find(values.begin(), values.end(), value) != values.end();
    };
    const auto check = [&] {
        ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return ListSettled() && !mController->ArePaneValuesPending(); },
                                               std::chrono::seconds(20)));
        std::vector<std::int64_t> listed;
        for (const PresetRow& row : mController->GetModel().mRows)
            listed.push_back(row.mKeyId);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(mController->GetResultCount(), 3);
        EXPECT_FALSE(has(mController->GetPacksController().mValues, "Bob's"));
        EXPECT_FALSE(has(mController->GetPackNames(2), "Bob's"));
        EXPECT_TRUE(has(mController->GetPackNames(2), "Other"));
        // Only the bank's presets are of these.
        EXPECT_FALSE(has(mController->GetTypesController().mValues, "Keys"));
        EXPECT_FALSE(has(mController->GetCharacteristicsController().mValues, "Rock'n"));
        EXPECT_TRUE(has(mController->GetTypesController().mValues, "Pad"));
    };
    Database peer(DbPath(), kSQLiteLibraryName, false);
    const auto rowsOfTheBank = [&] {
        std::string count;
        peer.execute("SELECT COUNT(*) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE p.name = ?",
                     {std::string("Bob's")}, count);
        return count;
    };
    // The bank list's indexes are made before the lock is taken (their first list makes them).
    ASSERT_TRUE(has(mController->GetPackNames(2), "Bob's"));
    ASSERT_EQ(peer.execute("BEGIN IMMEDIATE"), kSqliteOk);
    mController->GetPacksController().DeletePack("Bob's");
    {
        SCOPED_TRACE("while the deletion waits for the write lock");
        check();
        EXPECT_TRUE(mController->AreDeletionsPending());
        EXPECT_EQ(rowsOfTheBank(), "2");
        for (const std::string& file : files)
            EXPECT_TRUE(fs::exists(file)) << file;
        // A list read again meanwhile (favourites first and back) leaves them out too.
        mController->OnFavoritesFirstChanged(true);
        mController->OnFavoritesFirstChanged(false);
        check();
    }
    ASSERT_EQ(peer.execute("ROLLBACK"), kSqliteOk);
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !mController->AreDeletionsPending(); }, std::chrono::seconds(20)));
    {
        SCOPED_TRACE("once the deletion committed");
        check();
        EXPECT_EQ(rowsOfTheBank(), "0");
        std::string names;
        peer.execute("SELECT (SELECT COUNT(*) FROM Packs WHERE name = 'Bob''s') + (SELECT COUNT(*) FROM Types WHERE "
                     "name = 'Keys')",
                     names);
        EXPECT_EQ(names, "0");
        for (const std::string& file : files)
            EXPECT_FALSE(fs::exists(file)) << file;
        EXPECT_EQ(without(PlainScan("", 6, 2)), expected);
    }
}

// A new sort's first screen is the whole list's when the presets first in the order's leading terms are not
// all listed (a missing type keeps them off), when the tie of the last ones read goes on past them (the tie's
// presets are ordered by their type, which the leading terms do not read), and by type, whose first type
// holds a few presets.
TEST_F(PresetBrowserQueryTest, ANewSortsFirstScreenIsTheWholeListsPastUnlistedPresetsAndTies)
{
    AddGeneratedPresets(*mController);
    {
        static const char* const kTypes[] = {"Pad", "Bass", "Lead"};
        DatabaseTransaction transaction(mDb);
        auto add = [&](const std::string& name, const std::string& type, const std::string& file) {
            PresetDataId id("Factory", name, type, "Designer");
            id.mInstrument = GetCurrentProductIndex();
            id.mIsFactory = true;
            EXPECT_GT(mController->AddOrUpdatePreset(id, ProductFolder() + "/Factory/Factory/" + file, 1, false), 0);
        };
        for (int n = 0; n < 40; ++n)
            add("Aaa Lost " + std::to_string(n), "Gone", "Lost " + std::to_string(n));
        for (int n = 0; n < 20; ++n)
            add("Aab " + std::to_string(n + 10), "Pad", "Aab " + std::to_string(n));
        for (int n = 0; n < 60; ++n)
            add("Aac Tie", kTypes[n % 3], "Tie " + std::to_string(n));
        // A first type of a few presets: by type, the presets of the first types are read ahead.
        for (int n = 0; n < 5; ++n)
            add("Few " + std::to_string(n), "Aaa Few", "Few " + std::to_string(n));
        transaction.Commit();
    }
    mDb.execute("DELETE FROM Types WHERE name = 'Gone'");
    mController->SetUpFilterPanes(false);
    mController->ListResultsPaged();
    ASSERT_TRUE(ListSettled());
    const ListStep sorts[] = {
        {"by name", [&] { mController->OnColumnKindChanged(0, 1); }},
        {"by type", [&] { mController->OnSortRequested(1, 0, true); }},
        {"by name again", [&] { mController->OnSortRequested(0, 1, true); }},
        {"by name, descending", [&] { mController->OnSortRequested(0, 1, false); }},
    };
    ExpectFirstScreenThenWholeList(*mController, sorts);
}

// A name-led first screen, read without the catalogue's order (the opening's, the featured presets first;
// by name, descending), is the whole list's where names differ only in case (lowered as SQLite lowers them:
// the ASCII letters alone) and lie beyond ASCII (never lowered: "\xC3\x89b" comes before "\xC3\xA9a"); the
// featured presets, last by name, come first.
TEST_F(PresetBrowserQueryTest, ANameLedFirstScreenIsTheWholeListsAcrossCaseAndNamesBeyondAscii)
{
    AddGeneratedPresets(*mController);
    {
        static const char* const kCases[] = {"AB", "Ab", "ab", "aB"};
        DatabaseTransaction transaction(mDb);
        auto add = [&](const std::string& name, const std::string& file) {
            PresetDataId id("Factory", name, "Pad", "Designer");
            id.mInstrument = GetCurrentProductIndex();
            id.mIsFactory = true;
            EXPECT_GT(mController->AddOrUpdatePreset(id, ProductFolder() + "/Factory/Factory/" + file, 1, false), 0);
        };
        for (int n = 0; n < 90; ++n)
            add(std::string(kCases[n % 4]) + " " + std::to_string(100 + n), "Case " + std::to_string(n));
        for (int n = 0; n < 60; ++n)
            add(std::string(n % 2 ? "\xC3\x89" "b " : "\xC3\xA9" "a ") + std::to_string(100 + n),
                "Accent " + std::to_string(n));
        transaction.Commit();
    }
    auto opened = MakeController();
    const ListStep steps[] = {
        {"opening", [&] { opened->SetUpFilterPanes(); }},
        {"by name, descending", [&] { opened->OnSortRequested(0, 1, false); }},
    };
    ExpectFirstScreenThenWholeList(*opened, steps);
}

// An INFO edit's or a deletion's first screen, at once, is the whole list's read again: an edited preset
// moves into it or out of it and deleted ones leave it, also after another connection renamed a preset;
// the whole list follows.
TEST_F(PresetBrowserQueryTest, TheFirstScreenAfterAnEditOrADeletionIsTheWholeListsFirstScreen)
{
    AddGeneratedPresets(*mController);
    mController->SetUpFilterPanes(false);
    Database peer(DbPath(), kSQLiteLibraryName, false);
    auto keys = [&] {
        std::vector<std::int64_t> found;
        for (const PresetRow& row : mController->GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    auto pathOf = [&](std::int64_t key) {
        std::string path;
        mDb.execute("SELECT file_path FROM Preset_Id WHERE key_id = ?", {key}, path);
        return path;
    };
    // As the INFO panel applies a new name and refreshes the browser; the preset's file written first.
    auto rename = [&](std::int64_t key, const std::string& name) {
        const std::string path = pathOf(key);
        PresetData preset;
        preset.mId = mController->GetPresetInfoByKey(key);
        fs::create_directories(fs::path(path).parent_path());
        ASSERT_TRUE(PresetData::WritePresetFile(path, preset));
        PresetEditInfo info;
        info.mName = name;
        ASSERT_TRUE(mController->updatePreset(info, std::to_string(key), false, false, false));
        mController->UpdateSmartFilledControllers(false);
        mController->RemoveOrphanEntries(true);
    };
    struct Case
    {
        const char* mWhat;
        std::int32_t mFirst;
        std::function<void(const std::vector<std::int64_t>&)> mChange;
    };
    const Case cases[] = {
        {"by name, the last preset renamed to come first", 1,
         [&](const std::vector<std::int64_t>& shown) { rename(shown.back(), "0 Early"); }},
        {"by name, the first preset renamed to come last", 1,
         [&](const std::vector<std::int64_t>& shown) { rename(shown.front(), "zz Late"); }},
        {"featured first, two presets renamed", 6,
         [&](const std::vector<std::int64_t>& shown) {
             rename(shown.back(), "00 Early");
             rename(shown[3], "zzz Later");
         }},
        {"three presets deleted", 6,
         [&](const std::vector<std::int64_t>& shown) {
             for (std::size_t i = 2; i < 5; ++i)
                 mController->DeletePreset(shown[i], pathOf(shown[i]));
             mController->RemoveOrphanEntries(true);
         }},
        {"another connection's rename, then an edit", 1,
         [&](const std::vector<std::int64_t>& shown) {
             peer.execute("UPDATE Preset_Id SET name = '000 Peer' WHERE key_id = ?", {shown[shown.size() - 2]});
             rename(shown.back(), "0 Earlier");
         }},
    };
    constexpr auto kScreen = static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        mController->filterPresetPages("", false, c.mFirst, false, 2, false);
        mController->ListResultsPaged();
        ASSERT_TRUE(ListSettled());
        const std::vector<std::int64_t> shown = keys();
        ASSERT_GT(shown.size(), kScreen);
        c.mChange(shown);
        mController->ListAfterEdit(true);
        const std::vector<std::int64_t> expected = PlainScan("", c.mFirst, 2);
        ASSERT_GT(expected.size(), kScreen);
        EXPECT_EQ(keys(), std::vector<std::int64_t>(expected.begin(), expected.begin() + kScreen));
        ASSERT_TRUE(ListSettled());
        EXPECT_EQ(keys(), expected);
    }
}

// A favourite marked in the list reads the list again, favourites first here, while the rows shown stay;
// a search whose held texts the write left behind waits for them first. Each ends as the whole list read at
// once lists it, with the same search text.
TEST_F(PresetBrowserQueryTest, AFavouriteMarkedInTheListIsListedAgainWhileTheShownRowsStay)
{
    AddGeneratedPresets(*mController);
    mController->SetUpFilterPanes(false);
    mController->PrepareSearchesAhead();
    ASSERT_TRUE(VelquinTest::DispatchUntil([&] { return !mController->IsSearchPreparationPending(); },
                                           std::chrono::seconds(20)));
    auto keys = [&] {
        std::vector<std::int64_t> found;
        for (const PresetRow& row : mController->GetModel().mRows)
            found.push_back(row.mKeyId);
        return found;
    };
    for (const std::string text : {"", "w", "comment"})
    {
        SCOPED_TRACE("'" + text + "'");
        mController->filterPresetList(text, true, 6, false, 2, false);
        const std::vector<std::int64_t> shown = keys();
        ASSERT_GT(shown.size(), static_cast<std::size_t>(PresetBrowserController::kFirstScreenRows));
        const std::int32_t last = static_cast<std::int32_t>(shown.size()) - 1;
        mController->OnFavoriteToggled(last, true);
        EXPECT_EQ(keys(), shown);
        // A search's texts are read again first; without one the list is on its way.
        EXPECT_EQ(mController->IsTypedSearchPending(), !text.empty());
        EXPECT_EQ(mController->AreListRowsComplete(), !text.empty());
        ASSERT_TRUE(VelquinTest::DispatchUntil(
            [&] {
                return !mController->IsTypedSearchPending() && mController->AreListRowsComplete() &&
                       !mController->AreResultCountsPending();
            },
            std::chrono::seconds(20)));
        const std::vector<std::int64_t> listed = keys();
        EXPECT_EQ(mController->GetSearchText(), text);
        EXPECT_EQ(mController->GetResultCount(), static_cast<std::int64_t>(listed.size()));
        // The last row comes up among the favourites (of its search rank).
        EXPECT_NE(listed.back(), shown.back());
        mController->filterPresetList(text, true, 6, false, 2, false);
        EXPECT_EQ(listed, keys());
        mController->SetFavorites({shown.back()}, false);
    }
}

// Past the first ranks a page walks the presets its filter admits: the matches all lie late in a catalogue
// larger than that first stretch, and every filter's pages still give its list.
TEST_F(PresetBrowserQueryTest, PagesOfFiltersMatchingLateInALargeCatalogueGiveTheirList)
{
    {
        DatabaseTransaction transaction(mDb);
        for (int n = 0; n < 2300; ++n)
        {
            const bool late = n % 9 == 0;
            PresetDataId id("Factory", std::string(late ? "Zulu " : "Able ") + std::to_string(n), n % 2 ? "Lead" : "Bass",
                            "Designer");
            id.mInstrument = GetCurrentProductIndex();
            id.mIsFactory = true;
            id.mCharacteristics = {late ? "Acid" : "Dark"};
            id.mTags = {late && n % 2 ? "Nocturne" : "Plain"};
            id.mComment = late ? "nocturne" : "day";
            EXPECT_GT(mController->AddOrUpdatePreset(id, ProductFolder() + "/Factory/Factory/" + id.mName, 1, false), 0);
        }
        transaction.Commit();
    }
    mController->SetUpFilterPanes(false);
    ASSERT_TRUE(mController->GetModel().mHasSearchIndex);
    struct Case
    {
        const char* mSearch;
        std::vector<std::string> mTypes;
        std::vector<std::string> mStyles;
    };
    const Case cases[] = {
        {"zulu", {}, {}},      {"nocturne", {}, {}}, {"", {"Lead"}, {"Acid"}},
        {"", {}, {"Acid"}},    {"zul", {"Lead"}, {}}, {"noct", {"Bass"}, {"Acid"}},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::string("'") + c.mSearch + "'";
        mController->GetTypesController().SetSelectedItems(c.mTypes, false);
        mController->GetCharacteristicsController().SetSelectedItems(c.mStyles, false);
        mController->filterPresetList(c.mSearch, false, 6, false, 2, false);
        std::vector<std::int64_t> full;
        for (const PresetRow& row : mController->GetModel().mRows)
            full.push_back(row.mKeyId);
        ASSERT_GT(full.size(), 100u) << label;
        mController->filterPresetPages(c.mSearch, false, 6, false, 2, false);
        for (const std::int32_t size : {50, 37})
        {
            std::vector<std::int64_t> paged;
            for (std::int64_t offset = 0;; offset += size)
            {
                const std::vector<PresetRow> page = mController->GetResultPage(offset, size);
                for (const PresetRow& row : page)
                    paged.push_back(row.mKeyId);
                if (page.size() < static_cast<std::size_t>(size))
                    break;
            }
            EXPECT_EQ(paged, full) << label << " pages of " << size;
        }
    }
}

TEST_F(PresetBrowserQueryTest, SortKindsDirectionsAndFavouritesFirst)
{
    struct Case
    {
        std::int32_t mFirst;
        bool mFirstDescending;
        std::int32_t mSecond;
        bool mFavoritesFirst;
        Names mExpected;
    };
    const Case cases[] = {
        {1, false, 2, false, {"Alpha Lead", "Bass Line", "it's Pad", "Quiet", "Zeta"}},
        {1, true, 2, false, {"Zeta", "Quiet", "it's Pad", "Bass Line", "Alpha Lead"}},
        {1, false, 2, true, {"Bass Line", "it's Pad", "Alpha Lead", "Quiet", "Zeta"}},
        {6, false, 2, true, {"Bass Line", "it's Pad", "Zeta", "Alpha Lead", "Quiet"}},
        // Featured order descending reverses the name order only; featured presets stay in file order.
        {6, true, 2, false, {"Zeta", "Alpha Lead", "Quiet", "it's Pad", "Bass Line"}},
        {2, false, 1, false, {"Bass Line", "Quiet", "Alpha Lead", "it's Pad", "Zeta"}},
        {5, false, 1, false, {"it's Pad", "Quiet", "Alpha Lead", "Bass Line", "Zeta"}},
    };
    for (const Case& c : cases)
    {
        mController->filterPresetList("", c.mFavoritesFirst, c.mFirst, c.mFirstDescending, c.mSecond, false);
        EXPECT_EQ(ListedNames(), c.mExpected) << c.mFirst << " " << c.mFirstDescending << " " << c.mSecond;
    }
    // Relevance and favourites lead within each rank.
    EXPECT_EQ(Search("lead", 1, 2, true), (Names{"Alpha Lead", "Zeta", "Bass Line"}));
    EXPECT_EQ(Search("a", 1, 2, true), (Names{"Bass Line", "it's Pad", "Alpha Lead", "Zeta"}));
}

TEST_F(PresetBrowserQueryTest, OrderClauseTexts)
{
    EXPECT_EQ(BuildOrderBy(false, 6, false, 2, false, false),
              " ORDER BY f.featured_idx IS NULL, f.featured_idx, LOWER(pi.name) ASC , LOWER(t.name) ASC ");
    EXPECT_EQ(BuildOrderBy(true, 1, false, 2, false, true),
              " ORDER BY  cast(search_found as text) ASC,  favorite DESC, LOWER(pi.name) ASC , LOWER(t.name) ASC ");
    EXPECT_EQ(BuildOrderBy(true, 0, false, 2, false, true), "");
    EXPECT_EQ(BuildOrderBy(true, 1, true, 0, false, true), " ORDER BY LOWER(pi.name) DESC ");
    EXPECT_EQ(BuildOrderBy(false, 9, false, 2, false, false), "");
}

TEST_F(PresetBrowserQueryTest, RandomOrderKeepsTheRowsAndFavouritesOnTop)
{
    mController->SetRandomOrder(1);
    std::set<Names> orders;
    for (int run = 0; run < 30; ++run)
    {
        const Names names = Search("", 1, 2, true);
        ASSERT_EQ(Sorted(names), Sorted({"Alpha Lead", "Bass Line", "Zeta", "it's Pad", "Quiet"}));
        EXPECT_EQ(Sorted({names[0], names[1]}), (Names{"Bass Line", "it's Pad"}));
        orders.insert(names);
    }
    EXPECT_GT(orders.size(), 1u);
    mController->SetRandomOrder(0);
    EXPECT_EQ(Search("", 1, 2, false), (Names{"Alpha Lead", "Bass Line", "it's Pad", "Quiet", "Zeta"}));
}

TEST_F(PresetBrowserQueryTest, PaneSelectionsFilterTheListAndValuesWithQuotesAreSafe)
{
    SmartFilledController& types = mController->GetTypesController();
    SmartFilledController& packs = mController->GetPacksController();
    SmartFilledController& styles = mController->GetCharacteristicsController();

    // Two styles keep the presets carrying both, however many tags they have.
    styles.SetSelectedItems({"Dark", "Acid"}, true);
    EXPECT_EQ(ListedNames(), (Names{"Alpha Lead", "it's Pad"}));
    EXPECT_EQ(Search("wide"), (Names{"Alpha Lead"}));
    styles.ClearSelection(false);

    packs.ToggleItem("Bob's", false, true, false);
    EXPECT_EQ(Search(""), (Names{"it's Pad", "Quiet"}));
    types.ToggleItem("Pad", false, true, false);
    EXPECT_EQ(ListedNames(), (Names{"it's Pad"}));
    // A single-choice pane replaces its value; the other pane keeps its own.
    types.ToggleItem("Keys", false, true, false);
    EXPECT_EQ(types.GetSelectedItems(), Names{"Keys"});
    EXPECT_EQ(ListedNames(), (Names{"Quiet"}));
    types.ClearSelection(false);
    packs.ClearSelection(false);
    styles.ToggleItem("Rock'n", false, true, false);
    EXPECT_EQ(ListedNames(), (Names{"Quiet"}));
    styles.ToggleItem("Rock'n", false, true, false);
    EXPECT_EQ(ListedNames().size(), 5u);
}

TEST_F(PresetBrowserQueryTest, PaneValuesAndMatchingSetsFollowTheOtherFilters)
{
    SmartFilledController& types = mController->GetTypesController();
    SmartFilledController& packs = mController->GetPacksController();
    SmartFilledController& styles = mController->GetCharacteristicsController();

    // Values come from listed presets only; packs begin with "Factory", then factory packs, then users'.
    EXPECT_EQ(types.mValues, (Names{"Bass", "Keys", "Lead", "Pad"}));
    EXPECT_EQ(packs.mValues, (Names{"Factory", "Other", "Bob's"}));
    EXPECT_EQ(styles.mValues, (Names{"Acid", "Dark", "Rock'n"}));
    EXPECT_EQ(mController->GetTagsController().mValues, (Names{"Lead", "Shimmer", "Warm", "Wide"}));

    Search("deep");
    EXPECT_EQ(Matching(types), Names{"Bass"});
    EXPECT_EQ(Matching(packs), Names{"Factory"});
    EXPECT_EQ(Matching(styles), Names{"Dark"});

    // A pane's own selection does not narrow its matching set; the others' do.
    types.ToggleItem("Pad", false, false, false);
    Search("");
    EXPECT_EQ(Matching(types), (Names{"Bass", "Keys", "Lead", "Pad"}));
    EXPECT_EQ(Matching(packs), (Names{"Bob's", "Other"}));
    EXPECT_EQ(Matching(styles), (Names{"Acid", "Dark"}));
    EXPECT_EQ(types.GetMatchingIndices(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    types.ClearSelection(false);

    // With two styles, the other panes name the values of presets carrying both.
    styles.SetSelectedItems({"Dark", "Acid"}, true);
    EXPECT_EQ(Matching(types), (Names{"Lead", "Pad"}));
    EXPECT_EQ(Matching(packs), (Names{"Bob's", "Factory"}));
    EXPECT_EQ(Matching(styles), (Names{"Acid", "Dark"}));

    // A refresh drops selected values that are no longer listed and keeps the others.
    styles.SetSelectedItems({"Dark", "Gone"}, false);
    mController->UpdateSmartFilledControllers(false);
    EXPECT_EQ(styles.GetSelectedItems(), Names{"Dark"});
}

// The styles and tags panes find their values from each value's own links, through indexes made on open.
TEST_F(PresetBrowserQueryTest, LinkedValuesOfHiddenOrNoPresetsAreNotListed)
{
    EXPECT_EQ(Column(mDb, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE '%_Values' ORDER BY name"),
              (Names{"Preset_Characteristics_Values", "Preset_Tags_Values"}));
    const std::string hidden = Value(mDb, "SELECT key_id FROM Preset_Id WHERE name = 'Hidden One'");
    for (const char* table : {"Characteristics", "Tags"})
        mDb.execute(std::string("INSERT INTO ") + table + " (name) VALUES ('Unlinked'), ('Hidden Only')");
    mDb.execute("INSERT INTO Preset_Characteristics (preset_key, characteristic_key) SELECT ?, key_id FROM "
                "Characteristics WHERE name = 'Hidden Only'",
                {std::int64_t{std::stoll(hidden)}}, nullptr, nullptr);
    mDb.execute("INSERT INTO Preset_Tags (preset_key, tag_key) SELECT ?, key_id FROM Tags WHERE name = 'Hidden Only'",
                {std::int64_t{std::stoll(hidden)}}, nullptr, nullptr);
    mController->UpdateSmartFilledControllers(false);
    SmartFilledController& styles = mController->GetCharacteristicsController();
    EXPECT_EQ(styles.mValues, (Names{"Acid", "Dark", "Rock'n"}));
    EXPECT_EQ(mController->GetTagsController().mValues, (Names{"Lead", "Shimmer", "Warm", "Wide"}));

    // The whole list, a search and a narrow type selection name the styles of their listed presets only.
    Search("");
    EXPECT_EQ(Matching(styles), (Names{"Acid", "Dark", "Rock'n"}));
    Search("quiet");
    EXPECT_EQ(Matching(styles), Names{"Rock'n"});
    mController->GetTypesController().SetSelectedItems({"Bass"}, false);
    Search("");
    EXPECT_EQ(Matching(styles), Names{"Dark"});
}

TEST_F(PresetBrowserQueryTest, TheResultListHeaderChangesTheOrder)
{
    // The first column's entry only turns the direction while the first key is already of that column.
    mController->OnSortRequested(0, 1, false);
    EXPECT_EQ(mController->GetPrimarySortKind(), 6);
    EXPECT_TRUE(mController->IsPrimarySortDescending());
    EXPECT_EQ(ListedNames(), (Names{"Zeta", "Alpha Lead", "Quiet", "it's Pad", "Bass Line"}));
    // The second column's kind moves the name kind to the second place.
    mController->OnSortRequested(1, 2, true);
    EXPECT_EQ(mController->GetPrimarySortKind(), 5);
    EXPECT_EQ(mController->GetSecondarySortKind(), 6);
    EXPECT_EQ(ListedNames(), (Names{"it's Pad", "Quiet", "Alpha Lead", "Bass Line", "Zeta"}));
    mController->OnColumnKindChanged(1, 0);
    EXPECT_EQ(mController->GetPrimarySortKind(), 2);
    // Now the first column's entry moves the type key to the second place.
    mController->OnSortRequested(0, 1, true);
    EXPECT_EQ(mController->GetPrimarySortKind(), 1);
    EXPECT_EQ(mController->GetSecondarySortKind(), 2);
    EXPECT_EQ(ListedNames(), (Names{"Alpha Lead", "Bass Line", "it's Pad", "Quiet", "Zeta"}));
}

// A list, page or count statement that fails tells the user why the browser is empty: the catalogue's
// status names the problem, one warning is logged, and the first query that works again clears it.
class CatalogueQueryFailureTest : public PresetRootFixture
{
protected:
    CatalogueQueryFailureTest()
        : PresetRootFixture("database warning\npreset error\ninit error\n")
    {
    }
};

TEST_F(CatalogueQueryFailureTest, AFailingQueryIsTheCatalogueStatusNotAnEmptyList)
{
    struct Case
    {
        const char* mName;
        const char* mBreak;
        const char* mMend;
        CatalogueProblem mProblem;
    };
    const Case cases[] = {
        {"a table another program renamed", "ALTER TABLE Types RENAME TO Kinds", "ALTER TABLE Kinds RENAME TO Types",
         CatalogueProblem::ForeignSchema},
        {"a link table another program dropped", "ALTER TABLE Preset_Characteristics RENAME TO Links",
         "ALTER TABLE Links RENAME TO Preset_Characteristics", CatalogueProblem::ForeignSchema},
    };
    using Query = std::function<void(PresetBrowserController&)>;
    const std::pair<const char*, Query> queries[] = {
        {"list", [](PresetBrowserController& c) { c.filterPresetList("", false, 6, false, 2, false); }},
        {"page",
         [](PresetBrowserController& c) {
             c.filterPresetPages("", false, 6, false, 2, false);
             c.GetResultPage(0, 50);
         }},
        {"count", [](PresetBrowserController& c) { c.UpdateResultCounts(); }},
    };
    auto controller = MakeController();
    controller->AddAllVariations();
    controller->SetUpFilterPanes(false);
    EXPECT_GT(controller->AddOrUpdatePreset(MakeId("Factory", "Alpha"), WritePreset(MakeId("Factory", "Alpha")), 0,
                                            true),
              0);
    controller->GetCharacteristicsController().SetSelectedItems({"Dark"}, false);
    Database other(DbPath(), kSQLiteLibraryName, false);
    for (const Case& c : cases)
        for (const auto& [name, query] : queries)
        {
            SCOPED_TRACE(std::string(c.mName) + ", " + name);
            controller->filterPresetPages("", false, 6, false, 2, false);
            ASSERT_EQ(other.execute(c.mBreak), kSqliteOk);
            mLog.Clear();
            query(*controller);
            const CatalogueStatus status = controller->GetModel().GetCatalogueStatus();
            EXPECT_EQ(status.mProblem, c.mProblem);
            EXPECT_EQ(mLog.Matching(status.mMessage).size(), 1u) << "one warning: " << status.mMessage;
            query(*controller);
            EXPECT_EQ(mLog.Matching(status.mMessage).size(), 1u) << "the same failure is not logged again";
            ASSERT_EQ(other.execute(c.mMend), kSqliteOk);
            query(*controller);
            EXPECT_EQ(controller->GetModel().GetCatalogueStatus().mProblem, CatalogueProblem::None);
        }
    controller->filterPresetPages("", false, 6, false, 2, false);
    EXPECT_EQ(controller->GetResultPage(0, 50).size(), 1u);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
