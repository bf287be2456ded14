// The playlists as rows of the catalogue: the flattened entry list, selecting and loading entries,
// stepping, program changes, browsing, titles and the autosave of a modified playlist preset.
#include "PlaylistTestSupport.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Records what the controller tells it as short texts.
class RecordingView : public PlaylistController::IView
{
public:
    // Leaving from inside the notification calls RemoveView while the controller is still telling
    // its views, so the controller has to cope with its list of views shrinking during that walk.
    // The text is recorded first, so a view that leaves still shows that it was told.
    void OnControllerDeleted() override
    {
        calls.push_back("deleted");
        if (leaveOnDelete && controller)
            controller->RemoveView(this);
    }
    void OnPlaylistsReloaded() override { calls.push_back("reloaded"); }
    void OnEntrySelected(std::int32_t entry) override { calls.push_back("selected " + std::to_string(entry)); }
    void OnShowEntry(std::int32_t entry) override { calls.push_back("show " + std::to_string(entry)); }
    void OnEntryBrowsed(std::int32_t entry) override { calls.push_back("browsed " + std::to_string(entry)); }

    std::vector<std::string> calls;
    // A borrowed pointer, needed only together with leaveOnDelete; while it is null the view stays
    // registered.
    PlaylistController* controller = nullptr;
    bool leaveOnDelete = false;
};

using Calls = std::vector<std::string>;

// Playlists A (a1, a2), B (b1, b2, b3) and an empty C: entries
// 0 A, 1 a1, 2 a2, 3 B, 4 b1, 5 b2, 6 b3, 7 C.
class PlaylistControllerTest : public PresetRootFixture
{
protected:
    // The rows go straight into the database, so ReloadPlaylists must follow them before the
    // controller knows any playlist. The view is added after that reload and the hooks are cleared
    // last, so a test starts with empty recordings and with no entry selected.
    PlaylistControllerTest()
        : PresetRootFixture("database error\npreset error\ninit error\ngui error\n")
        , mDb(DbPath(), kSQLiteLibraryName, false)
    {
        mManager.Wrapper().params = {{"Gain", 0, 0, 0.0f}};
        mBrowser = AttachBrowser();
        AddPlaylist("A", 0, {"a1", "a2"});
        AddPlaylist("B", 1, {"b1", "b2", "b3"});
        AddPlaylist("C", 2, {});
        Playlists().ReloadPlaylists();
        Playlists().AddView(&mView);
        mManager.hooks.clear();
    }

    // A browser of the manager, with its playlists (none read yet).
    PresetBrowserController* AttachBrowser()
    {
        // The raw pointer has to be taken before the move, as the unique_ptr is empty afterwards
        // and the manager owns the browser. The update job is waited for so that it does not run
        // alongside the test. mBrowser is not set here: a test that attaches another browser must
        // work through the returned pointer.
        auto controller = std::make_unique<PresetBrowserController>(
            DbPath(), &mManager, std::vector<std::string>{kCurrentProductDisplayName}, kSQLiteLibraryName, Clock());
        controller->SetUserDataFolder(UserDataFolder());
        PresetBrowserController* browser = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        browser->WaitForUpdateJob();
        return browser;
    }
    PlaylistController& Playlists() { return static_cast<PlaylistController&>(mBrowser->GetPlaylistController()); }
    std::string Instrument() const { return std::to_string(GetCurrentProductIndex()); }
    float Gain() { return mManager.Wrapper().Value("Gain"); }
    // Gives each preset of the fixture its own value, so a loaded value tells which preset it came
    // from: a1 gives 0.1, a2 0.2, b1 0.6 and b3 0.8. The name must not be empty and must end in a
    // digit.
    static float GainOf(const std::string& name) { return static_cast<float>(name.back() - '0') / 10.0f + (name[0] == 'b' ? 0.5f : 0.0f); }

    // The folder between playlist and pack has a fixed ten-digit name here, so a test can build
    // the path of a preset without asking the controller for it.
    std::string PresetPath(const std::string& playlist, const std::string& name) const
    {
        return UserDataFolder() + "/User/Playlist/" + playlist + "/0123456789/User/Pack/" + name;
    }

    // Writes one playlist and its presets as files and rows, past the controller; the change shows
    // after the next ReloadPlaylists. A failed ASSERT_TRUE leaves this helper but not the test
    // that called it.
    void AddPlaylist(const std::string& name, int idx, const std::vector<std::string>& presets)
    {
        mDb.execute("INSERT INTO Playlists (name, idx, instrument_id) VALUES (?, ?, ?)",
                    {name, std::int64_t{idx}, std::int64_t{GetCurrentProductIndex()}});
        // The row just inserted is taken to have the highest key, which holds as long as keys
        // ascend and nothing else inserts a playlist in between.
        const std::string key = Value(mDb, "SELECT MAX(key_id) FROM Playlists");
        for (std::size_t i = 0; i < presets.size(); ++i)
        {
            PresetDataId id = MakeId("Pack", presets[i], false);
            id.mPlaylistPreset = 1;
            const std::string path = PresetPath(name, presets[i]);
            fs::create_directories(fs::path(path).parent_path());
            PresetData preset;
            preset.mId = id;
            preset.mValues["Gain"] = GainOf(presets[i]);
            ASSERT_TRUE(PresetData::WritePresetFile(path, preset));
            // The file is written before its row is added, and the returned key ties the preset to
            // the playlist below. The position i counts from 0 within this playlist.
            const std::int64_t presetKey = mBrowser->AddOrUpdatePreset(id, path, 0, true);
            mDb.execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, ?)",
                        {presetKey, std::int64_t{std::stoi(key)}, static_cast<std::int64_t>(i)});
        }
    }

    std::string CurrentName() { return Playlists().GetCurrentEntry().mName; }
    // A load is recognised by the undo record it opens. The hooks pile up, so a test must clear
    // them before the step it asks about, or an older load answers for it.
    bool Loaded() const
    {
        return std::find(mManager.hooks.begin(), mManager.hooks.end(), "begin undo 0") != mManager.hooks.end();
    }
    // Reads the file itself and not the value held by the manager, which is how the autosave test
    // tells a saved change from one that exists in memory alone.
    float GainInFile(const std::string& path)
    {
        PresetData preset;
        EXPECT_TRUE(PresetData::ReadPresetFile(path, preset, false, false)) << path;
        return preset.mValues["Gain"];
    }

    Database mDb;
    RecordingView mView; // outlives the controller, which tells it when it goes
    PlaylistManager mManager;
    PresetBrowserController* mBrowser = nullptr;
};

TEST_F(PlaylistControllerTest, TheEntriesAreAHeaderPerPlaylistFollowedByItsPresets)
{
    PlaylistController& playlists = Playlists();
    EXPECT_TRUE(fs::is_directory(UserDataFolder() + "/User/Playlist"));
    EXPECT_EQ(playlists.GetPlaylistFolder(), UserDataFolder() + "/User/Playlist");
    std::vector<std::string> rows;
    for (const PlaylistListEntry& entry : playlists.GetEntries())
        rows.push_back(entry.mIsHeader ? "[" + entry.mPlaylistName + "]" : std::to_string(entry.mItemIdx) + entry.mName);
    // The item number starts again at 0 below each header, and the empty playlist C still has its
    // header row.
    EXPECT_EQ(rows, (Calls{"[A]", "0a1", "1a2", "[B]", "0b1", "1b2", "2b3", "[C]"}));
    EXPECT_EQ(playlists.GetPlaylistCount(), 3);
    EXPECT_EQ(playlists.FindEntryByPath(PresetPath("B", "b2")), 5);
    // The entry of a header has an empty path too, yet searching for an empty path must not land
    // on one.
    EXPECT_EQ(playlists.FindEntryByPath(""), -1);
    EXPECT_EQ(playlists.GetEntryPlaylistIndex(6), 1);
    // The rows run from 0 to 7, so 8 is the first index past the end; row 6 is b3, in the playlist
    // with index 1.
    EXPECT_EQ(playlists.GetEntryPlaylistIndex(8), -1);

    // Presets without a name or a path are left out, their numbers stay; other products' playlists too.
    mDb.execute("UPDATE Preset_Id SET name = '' WHERE file_path = ?", {PresetPath("B", "b2")});
    mDb.execute("INSERT INTO Playlists (name, idx, instrument_id) VALUES ('Other', 3, ?)",
                {std::int64_t{GetCurrentProductIndex() + 1}});
    playlists.ReloadPlaylists();
    // Eight rows less b2 make seven, and the playlist of the other product adds none.
    ASSERT_EQ(playlists.GetEntries().size(), 7u);
    // Row 5 is b3 now. Its number stays 2 because it comes from the stored position and is not
    // counted anew, while the header's item list shrinks to two.
    EXPECT_EQ(playlists.GetEntries()[5].mItemIdx, 2);
    EXPECT_EQ(playlists.GetEntries()[3].mItems.size(), 2u);
    EXPECT_EQ(mView.calls, Calls{"reloaded"});
}

// A stored position no int holds (a damaged or foreign row) leaves that preset out, logged; the rest stays.
TEST_F(PlaylistControllerTest, APositionNoIntHoldsLeavesItsPresetOut)
{
    for (const char* position : {"1e300", "-1e300", "3e9"})
    {
        // The row is found through the path in Preset_Id and not through the controller, so the
        // next round can still change a2 although the reload has left it out. 3e9 is the close
        // case: it fits 64 bits but exceeds 2147483647, the largest 32-bit int.
        mDb.execute("UPDATE Preset_Playlists SET idx = CAST(? AS REAL) WHERE preset_key = (SELECT key_id FROM "
                    "Preset_Id WHERE file_path = ?)",
                    {std::string(position), PresetPath("A", "a2")});
        Playlists().ReloadPlaylists();
        EXPECT_EQ(Playlists().GetPlaylist(0).mItems.size(), 1u) << position;
        EXPECT_EQ(Playlists().GetPlaylist(1).mItems.size(), 3u) << position;
        EXPECT_TRUE(mLog.Contains(std::string(", which is out of range: left out"))) << position;
    }
}

TEST_F(PlaylistControllerTest, TitlesAndTexts)
{
    PlaylistController& playlists = Playlists();
    // The product with index 1 calls its playlists songs, so the expected titles depend on the
    // product the test is built for.
    const std::string type = GetCurrentProductIndex() == 1 ? "Song" : "Playlist";
    EXPECT_EQ(playlists.GetPlaylistTypeName(), type);
    // Titles count from 1 while indices count from 0: index 1 is shown as 2. An index past the
    // last playlist, or an item the empty playlist C does not have, gives an empty title.
    EXPECT_EQ(playlists.GetPlaylistTitle(1), type + " 2 - B");
    EXPECT_EQ(playlists.GetPlaylistTitle(3), "");
    EXPECT_EQ(playlists.GetPlaylistItemTitle(1, 0), "1 - b1");
    EXPECT_EQ(playlists.GetPlaylistItemTitle(2, 0), "");
    playlists.SetBrowsedEntry(4);
    // The browsed text shows the position counted from 0, unlike the item title above, which gives
    // the same preset as 1.
    EXPECT_EQ(playlists.GetBrowsedEntryText(), "0 - b1");
    EXPECT_EQ(playlists.GetBrowsedPlaylistName(), "B");
    // Browsing to b1 has selected nothing, so both names are still empty.
    EXPECT_EQ(playlists.GetCurrentPlaylistAndPresetNames(), (std::pair<std::string, std::string>{}));
    playlists.SelectEntry(5, true, true);
    EXPECT_EQ(playlists.GetCurrentPlaylistAndPresetNames(), (std::pair<std::string, std::string>{"B", "b2"}));
    const PlaylistEntry current = playlists.GetCurrentEntry();
    EXPECT_EQ(current.mNumber, 1);
    EXPECT_EQ(current.mFilePath, PresetPath("B", "b2"));
    // The first step goes from b2 to b3. The second finds no preset after it and rests on the last
    // header, where the name is a placeholder and the path is empty.
    playlists.SelectNextEntry();
    playlists.SelectNextEntry(); // ends on C's header
    EXPECT_EQ(playlists.GetCurrentEntryIndex(), 7);
    EXPECT_EQ(playlists.GetCurrentPlaylistAndPresetNames(), (std::pair<std::string, std::string>{"C", "No preset"}));
    EXPECT_EQ(playlists.GetCurrentEntry().mFilePath, "");

    // An index out of range answers with an empty playlist and a log line that names both the
    // argument and the number of playlists.
    EXPECT_TRUE(playlists.GetPlaylist(5).mName.empty());
    EXPECT_TRUE(mLog.Contains("[PlaylistController] Error : GetPlaylist() called with argument 5 when there is only 3 playlists."));
}

TEST_F(PlaylistControllerTest, SelectingAnEntryLoadsItsPresetOnceAndTellsTheViews)
{
    PlaylistController& playlists = Playlists();
    struct Step
    {
        std::int32_t entry;
        bool selectOnly;
        bool result;
        std::int32_t current;
        bool loads;
        Calls calls;
        std::vector<float> programs;
    };
    // The steps build on one another: whether one loads depends on the entry the step before left
    // current. The program number counts presets from 0 without the headers, so entry 2 gives 1,
    // entry 4 gives 2 and entry 6 gives 4. Clearing with -1 succeeds and is told without a "show",
    // whereas 8 and -2 are refused and told to nobody.
    const Step steps[] = {
        {2, false, true, 2, true, {"show 2", "selected 2"}, {1.0f}},
        // The same entry again: nothing is loaded, the views hear it again.
        {2, false, true, 2, false, {"show 2", "selected 2"}, {1.0f}},
        // A header: the current entry stays, no program number.
        {3, false, true, 2, false, {"show 3", "selected 3"}, {}},
        {6, true, true, 6, false, {"show 6", "selected 6"}, {4.0f}},
        {-1, false, true, -1, false, {"selected -1"}, {}},
        {8, false, false, -1, false, {}, {}},
        {-2, false, false, -1, false, {}, {}},
        {4, false, true, 4, true, {"show 4", "selected 4"}, {2.0f}},
    };
    for (const Step& step : steps)
    {
        // Only the recordings are emptied; the controller keeps its selection, which the next step
        // needs.
        mView.calls.clear();
        mManager.hooks.clear();
        mManager.programs.clear();
        EXPECT_EQ(playlists.SelectEntry(step.entry, false, step.selectOnly), step.result) << step.entry;
        EXPECT_EQ(playlists.GetCurrentEntryIndex(), step.current) << step.entry;
        EXPECT_EQ(Loaded(), step.loads) << step.entry;
        EXPECT_EQ(mView.calls, step.calls) << step.entry;
        EXPECT_EQ(mManager.programs, step.programs) << step.entry;
    }
    // The undo record opens before the load (the loader's own opening finds it pending), the preset's
    // values are in place, and the load kept the selection.
    EXPECT_EQ(mManager.hooks, (Calls{"begin undo 0", "begin undo 0"}));
    EXPECT_FLOAT_EQ(Gain(), GainOf("b1"));
    EXPECT_EQ(CurrentName(), "b1");
    EXPECT_EQ(mManager.GetCurrentPreset().mId.mName, "b1");

    // A preset loaded from elsewhere clears the playlist selection.
    mView.calls.clear();
    // This load goes to the browser directly and not through SelectEntry, so the playlists learn
    // of it from outside and drop their own selection, although a1 belongs to a playlist.
    mBrowser->LoadPresetFile(0, PresetPath("A", "a1"), false);
    EXPECT_EQ(playlists.GetCurrentEntryIndex(), -1);
    EXPECT_EQ(mView.calls, Calls{"selected -1"});
}

TEST_F(PlaylistControllerTest, SteppingSkipsHeadersAndStopsAtTheEnds)
{
    PlaylistController& playlists = Playlists();
    EXPECT_TRUE(playlists.SelectNextEntry()); // from none: the first preset
    EXPECT_EQ(CurrentName(), "a1");
    // From a2 in row 2 the next row is B's header, so the step lands on b1 in row 4; the step back
    // passes over the same header.
    playlists.SelectEntry(2, false, false);
    EXPECT_TRUE(playlists.SelectNextEntry());
    EXPECT_EQ(CurrentName(), "b1");
    EXPECT_FLOAT_EQ(Gain(), GainOf("b1"));
    playlists.SelectPreviousEntry();
    EXPECT_EQ(CurrentName(), "a2");
    playlists.SelectEntry(6, false, false);
    mView.calls.clear();
    mManager.hooks.clear();
    // With no preset left the step answers false, yet the current index still moves on to C's
    // header in row 7. The views are not told about that move.
    EXPECT_FALSE(playlists.SelectNextEntry());
    EXPECT_EQ(playlists.GetCurrentEntryIndex(), 7);
    EXPECT_TRUE(mView.calls.empty());
    // Back from the header the last preset is loaded again: a header's path differs from it.
    playlists.SelectPreviousEntry();
    EXPECT_EQ(playlists.GetCurrentEntryIndex(), 6);
    EXPECT_TRUE(Loaded());
    playlists.SelectEntry(1, false, false);
    mView.calls.clear();
    // The other end behaves alike: before a1 there is nothing but A's header, so the index becomes
    // 0 in silence.
    playlists.SelectPreviousEntry();
    EXPECT_EQ(playlists.GetCurrentEntryIndex(), 0);
    EXPECT_TRUE(mView.calls.empty());
}

TEST_F(PlaylistControllerTest, ProgramChangesCountPresetsFromTheCurrentBank)
{
    struct Case
    {
        std::int32_t bank; // -1: no bank select
        std::int32_t program;
        std::string selected; // "": refused
    };
    // Without a bank the count runs on from one playlist into the next, so program 2 is b1 after
    // the two presets of A. With bank 1 it starts at B and b1 is program 0; program 3 lies past b3
    // and is refused. Bank 2 is the empty C, where even 0 finds nothing.
    const Case cases[] = {
        {-1, 0, "a1"}, {-1, 1, "a2"}, {-1, 2, "b1"}, {-1, 4, "b3"}, {-1, 5, ""}, {-1, -1, ""},
        {1, 0, "b1"},  {1, 2, "b3"},  {1, 3, ""},    {2, 0, ""},    {9, 2, "b1"}, // a bad bank changes nothing
    };
    for (const Case& c : cases)
    {
        // A fresh browser per case starts without bank or selection, so a refused program leaves
        // the current name empty. Its playlists must be read first, and the test has to use this
        // pointer and not Playlists(), which goes through mBrowser.
        PresetBrowserController* browser = AttachBrowser();
        auto& playlists = static_cast<PlaylistController&>(browser->GetPlaylistController());
        playlists.ReloadPlaylists();
        if (c.bank != -1)
            playlists.SetCurrentBank(c.bank);
        mManager.programs.clear();
        EXPECT_EQ(playlists.SelectProgram(c.program), !c.selected.empty()) << c.bank << " " << c.program;
        EXPECT_EQ(playlists.GetCurrentEntry().mName, c.selected) << c.bank << " " << c.program;
        if (!c.selected.empty())
        {
            // The program sent back is the one that selects the entry.
            EXPECT_EQ(mManager.programs, std::vector<float>{static_cast<float>(c.program)});
            EXPECT_FLOAT_EQ(Gain(), GainOf(c.selected));
        }
        // A valid bank stays as it was set. Otherwise a program from 0 up makes the bank 0 even
        // when the program itself is refused, as 5 is, while program -1 leaves it at -1.
        EXPECT_EQ(playlists.GetCurrentBank(), c.bank == 1 || c.bank == 2 ? c.bank : (c.program >= 0 ? 0 : -1));
    }
}

TEST_F(PlaylistControllerTest, BrowsingMovesASecondPositionThatLoadsOnRequest)
{
    PlaylistController& playlists = Playlists();
    struct Case
    {
        std::int32_t from;
        bool next;
        std::int32_t browsed;
    };
    // Stepping goes by playlist and not by preset, so it lands on the first preset of the
    // neighbour wherever the start was: from b2 in row 5 back to a1 in row 1.
    const Case cases[] = {
        {1, true, 4},   // A to B's first preset
        {5, true, 5},   // B is the last playlist with presets: C is skipped, nothing moves
        {-1, true, 1},  // from none: the first playlist
        {5, false, 1},  // B to A's first preset
        {2, false, -1}, // from the first playlist: cleared
        {7, true, 7},   // already on the last header
    };
    for (const Case& c : cases)
    {
        // Sets the start anew for each case, so the cases do not depend on their order.
        playlists.SetBrowsedEntry(c.from);
        c.next ? playlists.BrowseNextPlaylist() : playlists.BrowsePreviousPlaylist();
        EXPECT_EQ(playlists.GetBrowsedEntryIndex(), c.browsed) << c.from << (c.next ? " next" : " previous");
    }
    playlists.SetBrowsedEntry(5);
    mView.calls.clear();
    // Row 8 does not exist: the browsed position stays at 5 and the views hear nothing, as the
    // calls compared at the end show.
    playlists.SetBrowsedEntry(8);
    EXPECT_EQ(playlists.GetBrowsedEntryIndex(), 5);
    EXPECT_EQ(CurrentName(), "");
    // Until here no preset was current despite all the browsing; this call turns the browsed
    // position into an ordinary selection with its load.
    playlists.SelectBrowsedEntry();
    EXPECT_EQ(CurrentName(), "b2");
    EXPECT_FLOAT_EQ(Gain(), GainOf("b2"));
    EXPECT_EQ(mView.calls, (Calls{"show 5", "selected 5"}));
}

TEST_F(PlaylistControllerTest, AModifiedPlaylistPresetIsSavedInPlaceWhenLeftUnlessBypassed)
{
    struct Case
    {
        const char* preference; // nullptr: not set
        bool modified;
        bool skipAutosave;
        bool saved;
    };
    // The preference says whether to bypass the autosave, so "0.0" saves and "1.0" does not. When
    // it is not set, the product with index 1 saves and the others do not.
    const Case cases[] = {
        {"0.0", true, false, true},
        {"1.0", true, false, false},
        {"0.0", false, false, false},
        {"0.0", true, true, false},
        {nullptr, true, false, GetCurrentProductIndex() == 1},
    };
    const std::string a1 = PresetPath("A", "a1");
    for (const Case& c : cases)
    {
        PlaylistController& playlists = Playlists();
        mManager.preferences.clear();
        if (c.preference)
            mManager.preferences["BypassPlaylistPresetAutosave"] = c.preference;
        playlists.SelectEntry(1, false, false);
        // Read anew in each round, because a round that saves changes the file: the first takes a1
        // from 0.1 to 0.35, and the next one starts from there.
        const float before = GainInFile(a1);
        // Changing the parameter does not mark the preset as modified, so the flag is set on its
        // own. That lets the third case show that a changed value without the flag is not saved.
        mManager.Wrapper().params[0].value = before + 0.25f;
        mManager.SetModified(c.modified);
        // No toolbar is attached: the editor is closed.
        EXPECT_TRUE(playlists.SelectEntry(2, c.skipAutosave, false));
        EXPECT_FLOAT_EQ(GainInFile(a1), c.saved ? before + 0.25f : before) << (c.preference ? c.preference : "unset");
        EXPECT_EQ(CurrentName(), "a2");
        // Whether or not a1 was saved, the value of a2 has to replace the edited one.
        EXPECT_FLOAT_EQ(Gain(), GainOf("a2"));
    }
    Playlists().SetPresetAutosaveBypassed(true);
    EXPECT_EQ(mManager.preferences["BypassPlaylistPresetAutosave"], "1.0");
    EXPECT_TRUE(Playlists().IsPresetAutosaveBypassed());
    Playlists().SetPresetAutosaveBypassed(false);
    EXPECT_FALSE(Playlists().IsPresetAutosaveBypassed());
}

TEST_F(PlaylistControllerTest, AFailedAutosaveIsLoggedAndLeavesLaterSelectionsPossible)
{
    PlaylistController& playlists = Playlists();
    mManager.preferences["BypassPlaylistPresetAutosave"] = "0";
    playlists.SelectEntry(1, false, false);
    mManager.SetModified(true);
    mManager.DropWrapper(); // neither the save nor the load can run
    // The selection may throw here, since the load has no wrapper either. What counts is the log
    // line, and that the next selection is not blocked by the one that failed.
    try
    {
        playlists.SelectEntry(2, false, false);
    }
    catch (const std::exception&)
    {
    }
    EXPECT_TRUE(mLog.Contains("could not autosave the playlist preset " + PresetPath("A", "a1")));
    mView.calls.clear();
    EXPECT_TRUE(playlists.SelectEntry(-1, false, false));
    EXPECT_EQ(mView.calls, Calls{"selected -1"});
}

TEST_F(PlaylistControllerTest, AReloadKeepsTheCurrentEntryByPathWithoutLoadingIt)
{
    PlaylistController& playlists = Playlists();
    playlists.SelectEntry(5, false, false);
    // 0.99 differs from the 0.7 stored for b2, so a reload that loaded the preset again would show
    // in the value.
    mManager.Wrapper().params[0].value = 0.99f;
    mManager.SetModified(true);
    mManager.hooks.clear();
    mView.calls.clear();
    // A new first playlist moves b2 down by two entries.
    mDb.execute("UPDATE Playlists SET idx = idx + 1");
    AddPlaylist("New", 0, {"n1"});
    playlists.ReloadPlaylists();
    EXPECT_EQ(playlists.GetCurrentEntryIndex(), 7);
    EXPECT_EQ(CurrentName(), "b2");
    EXPECT_FLOAT_EQ(Gain(), 0.99f);
    EXPECT_TRUE(mManager.IsModified());
    EXPECT_TRUE(mManager.hooks.empty());
    // The reload is told before the selection, so a view has the new rows by the time it is asked
    // to show row 7.
    EXPECT_EQ(mView.calls, (Calls{"reloaded", "show 7", "selected 7"}));

    // A path that went keeps the old number.
    mDb.execute("DELETE FROM Preset_Playlists WHERE preset_key = (SELECT key_id FROM Preset_Id WHERE file_path = ?)",
                {PresetPath("B", "b2")});
    playlists.ReloadPlaylists();
    // With b2 gone, row 7 holds b3. The number is kept although it now stands for another preset.
    EXPECT_EQ(playlists.GetCurrentEntryIndex(), 7);
}

TEST_F(PlaylistControllerTest, ViewsAreToldOnceAndMayLeaveWhenTheControllerGoes)
{
    RecordingView leaving;
    PlaylistController& playlists = Playlists();
    leaving.controller = &playlists;
    leaving.leaveOnDelete = true;
    playlists.AddView(&leaving);
    // mView was already added by the fixture. Adding it a second time must not register it twice,
    // or it would hear "reloaded" twice.
    playlists.AddView(&mView);
    playlists.ReloadPlaylists();
    EXPECT_EQ(mView.calls, Calls{"reloaded"});
    mView.calls.clear();
    leaving.calls.clear();
    // From here on the reference playlists and leaving.controller refer to a controller that is
    // gone and must not be used.
    mBrowser->CreatePlaylistController(mManager); // the old controller goes
    EXPECT_EQ(mView.calls, Calls{"deleted"});
    EXPECT_EQ(leaving.calls, Calls{"deleted"});
}

TEST(PlaylistControllerConstruction, NeedsABrowserController)
{
    Velquin::Testing::LogCapture log("database error\n");
    TempRoot root;
    try
    {
        PlaylistController controller(root.Path() + "/db.db3", nullptr, nullptr, kSQLiteLibraryName, root.Path());
        FAIL() << "no throw";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Creating a PlaylistController without a PresetBrowserController is not allowed !");
    }
    // The refusal has to come before the constructor creates the playlist folder, so nothing is
    // left on disk.
    EXPECT_FALSE(fs::exists(root.Path() + "/User"));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
