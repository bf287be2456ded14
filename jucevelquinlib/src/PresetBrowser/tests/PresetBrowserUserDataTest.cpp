// What only the catalogue holds (favourites, ratings, playlists) survives scans racing with saves and the
// rebuild of a damaged or older file; a catalogue that cannot work says why.
#include "PresetBrowserTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/PresetBrowserConstants.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// A scanner that lets something happen between reading the files of a folder and writing their rows.
class InterleavedScanner : public PresetBrowserController
{
public:
    InterleavedScanner(const std::string& databasePath, std::function<void()> meanwhile)
        : PresetBrowserController(databasePath, nullptr, std::vector<std::string>{kCurrentProductDisplayName})
        , mMeanwhile(std::move(meanwhile))
    {
    }
    void OnPresetFilesRead(const std::string&) override { mMeanwhile(); }

private:
    std::function<void()> mMeanwhile;
};

class PresetBrowserUserDataTest : public PresetRootFixture
{
protected:
    PresetBrowserUserDataTest()
        : PresetRootFixture("database warning\npreset error\ninit error\n")
    {
    }

    std::unique_ptr<PresetBrowserController> ControllerOn(const std::string& root)
    {
        return std::make_unique<PresetBrowserController>(root + "/" + kDatabaseFileName, nullptr,
                                                         std::vector<std::string>{kCurrentProductDisplayName});
    }

    // Saves a user preset as the plug-in does: the file, then its row; answers its key.
    std::int64_t Save(PresetBrowserController& controller, const std::string& root, const PresetDataId& id)
    {
        const std::string path = id.GetFilePath(root + "/" + kCurrentProductDisplayName);
        PresetData preset;
        preset.mId = id;
        EXPECT_TRUE(PresetData::WritePresetFile(path, preset)) << path;
        return controller.AddOrUpdatePreset(id, path, 0, true);
    }

    static std::string Favourite(Database& db, const std::string& name)
    {
        return Value(db, "SELECT favorite FROM Preset_Id WHERE name = ?", {name});
    }
};

TEST_F(PresetBrowserUserDataTest, SavesFavouritesAndAScanAtOnceNeverLoseAFavourite)
{
    constexpr int kRounds = 6;
    constexpr int kPresets = 24;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string root = mRoot.Path() + "/round" + std::to_string(round);
        fs::create_directories(root);
        ControllerOn(root); // the file and its tables
        std::atomic<int> saversLeft{2};
        const auto saver = [&](const std::string& label) {
            auto controller = ControllerOn(root);
            for (int n = 0; n < kPresets; ++n)
            {
                const std::int64_t key = Save(*controller, root, MakeId(label, label + " " + std::to_string(n), false));
                if (n % 2 == 0)
                    controller->SetFavorites({key}, true);
            }
            --saversLeft;
        };
        // Scans one after the other for as long as the saves run, as instances starting meanwhile would;
        // each pauses between reading the files and writing their rows, where the race lies.
        const auto scanner = [&] {
            do
            {
                InterleavedScanner controller(root + "/" + kDatabaseFileName,
                                              [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
                controller.StartDatabaseUpdate(false);
            } while (saversLeft.load() > 0);
        };
        std::thread a(saver, "A");
        std::thread b(saver, "B");
        std::thread scan(scanner);
        a.join();
        b.join();
        scan.join();

        for (int pass = 0; pass < 2; ++pass)
        {
            auto controller = ControllerOn(root);
            Database& db = controller->GetModel().GetDatabase();
            for (const char* label : {"A", "B"})
                for (int n = 0; n < kPresets; ++n)
                {
                    const std::string name = std::string(label) + " " + std::to_string(n);
                    EXPECT_EQ(Favourite(db, name), n % 2 == 0 ? "1" : "0") << name << " pass " << pass;
                    PresetDataId stored;
                    ASSERT_TRUE(PresetData::ReadPresetIdFromFile(
                        MakeId(label, name, false).GetFilePath(root + "/" + kCurrentProductDisplayName), stored));
                    EXPECT_EQ(stored.mIsFavorite, n % 2 == 0) << name;
                }
            // A later scan keeps what the first left.
            controller->StartDatabaseUpdate(false);
        }
    }
}

TEST_F(PresetBrowserUserDataTest, AFavouriteSetWhileAScanHasReadTheFileIsKeptByThatScanAndTheNext)
{
    // Another instance saves a preset and marks it favourite after this scan has read the file, before
    // it writes the row: once as a new preset, once as a changed one.
    const PresetDataId id = MakeId("Mine", "Raced", false);
    for (const bool known : {false, true})
    {
        SCOPED_TRACE(known ? "changed preset" : "new preset");
        auto other = MakeController();
        const std::int64_t key = Save(*other, Root(), id);
        other->SetFavorites({key}, false);
        if (!known)
            other->GetModel().GetDatabase().execute("DELETE FROM Preset_Id WHERE key_id = ?", {key});
        else
            SetFileTime(id.GetFilePath(ProductFolder()), 1'600'000'000);
        InterleavedScanner scanner(DbPath(), [&] {
            const std::int64_t saved = Save(*other, Root(), id);
            other->SetFavorites({saved}, true);
        });
        scanner.StartDatabaseUpdate(false);
        Database& db = scanner.GetModel().GetDatabase();
        EXPECT_EQ(Favourite(db, "Raced"), "1");
        MakeController()->StartDatabaseUpdate(false);
        EXPECT_EQ(Favourite(db, "Raced"), "1");
    }
}

TEST_F(PresetBrowserUserDataTest, AFileChangedBetweenItsReadAndItsRowIsLeftToTheNextScan)
{
    // Changes no writer of ours makes (they replace files whole), made after the scan read the files
    // and before it writes their rows: the rows never get what the scan read, the next scan reads anew.
    const auto rewriteInPlace = [](const std::string& path, const PresetDataId& id, const std::string& type) {
        PresetData preset;
        preset.mId = id;
        preset.mId.mType = type;
        preset.mValues["Gain"] = 0.5f;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        PresetData::WriteToStream(out, preset);
    };
    const PresetDataId inPlace = MakeId("In place", "New");
    const PresetDataId known = MakeId("Known", "Changed");
    const PresetDataId replaced = MakeId("Replaced", "Moved");
    const std::string knownPath = WritePreset(known);
    MakeController()->StartDatabaseUpdate(false);
    const std::string inPlacePath = WritePreset(inPlace);
    // The known preset's file is newer than its row when the scan reads it.
    rewriteInPlace(knownPath, known, "Drum");
    SetFileTime(knownPath, 1'600'000'000);
    WritePreset(replaced, "Extra");
    {
        InterleavedScanner scanner(DbPath(), [&] {
            rewriteInPlace(inPlacePath, inPlace, "Lead");
            // In a later second than the row's, so that the next scan sees it by its time.
            rewriteInPlace(knownPath, known, "Lead");
            SetFileTime(knownPath, 1'650'000'000);
            // A folder above the pack's goes, and another takes its name.
            fs::rename(ProductFolder() + "/Extra", mRoot.Path() + "/elsewhere");
            PresetDataId other = replaced;
            other.mType = "Lead";
            WritePreset(other, "Extra");
        });
        scanner.StartDatabaseUpdate(false);
    }
    auto controller = MakeController();
    Database& db = controller->GetModel().GetDatabase();
    const auto types = [&] {
        return Column(db, "SELECT p.name || '/' || pi.name || ': ' || t.name FROM Preset_Id pi JOIN Types t ON "
                          "t.key_id = pi.type JOIN Packs p ON p.key_id = pi.pack ORDER BY p.name");
    };
    EXPECT_EQ(types(), std::vector<std::string>{"Known/Changed: Bass"});
    controller->StartDatabaseUpdate(false);
    EXPECT_EQ(types(), (std::vector<std::string>{"In place/New: Lead", "Known/Changed: Lead", "Replaced/Moved: Lead"}));
}

TEST_F(PresetBrowserUserDataTest, AnInstanceThatFoundTheFileLockedScansOnceTheLockIsGone)
{
    MakeController()->StartDatabaseUpdate(false); // "DBUpdate" is "0"
    WritePreset(MakeId("Pack", "Preset"));
    auto holder = std::make_unique<Database>(DbPath());
    holder->execute("BEGIN IMMEDIATE");
    holder->execute("INSERT INTO Status (name, value, timestamp) VALUES ('Other', '1', '0')");
    auto waiting = MakeController();
    waiting->StartDatabaseUpdate(true);
    EXPECT_TRUE(waiting->IsUpdateInProgress());
    EXPECT_FALSE(waiting->HasUpdateJob());
    holder->execute("ROLLBACK");
    holder.reset();
    // "DBUpdate" still reads "0": nobody scanned, so this instance does.
    waiting->timerCallback(0);
    waiting->WaitForUpdateJob();
    EXPECT_EQ(Column(waiting->GetModel().GetDatabase(), "SELECT name FROM Preset_Id"),
              std::vector<std::string>{"Preset"});
    EXPECT_FALSE(waiting->IsUpdateInProgress());
}

// A user preset whose favourite lives in its file, one rated, one whose favourite only the catalogue
// holds, one whose file is newer than its row, and a playlist of two of them.
class RebuildTest : public PresetBrowserUserDataTest
{
protected:
    void WriteCatalogue()
    {
        auto controller = MakeController();
        for (const char* name : {"Faved", "Rated", "Only in the catalogue", "Newer file"})
            mKeys[name] = Save(*controller, Root(), MakeId("Mine", name, false));
        controller->SetFavorites({mKeys["Faved"]}, true);
        Database& db = controller->GetModel().GetDatabase();
        db.execute("UPDATE Preset_Id SET rating = 4.5 WHERE key_id = ?", {mKeys["Rated"]});
        db.execute("UPDATE Preset_Id SET favorite = 1 WHERE key_id IN (?, ?)",
                   {mKeys["Only in the catalogue"], mKeys["Newer file"]});
        const std::string newer = Value(db, "SELECT file_path FROM Preset_Id WHERE key_id = ?", {mKeys["Newer file"]});
        SetFileTime(newer, std::stoll(Value(db, "SELECT time_last_save FROM Preset_Id WHERE key_id = ?",
                                            {mKeys["Newer file"]})) + 100);
        db.execute("INSERT INTO Playlists (key_id, name, idx) VALUES (7, 'Live set', 0)");
        db.execute("INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, 7, 0), (?, 7, 1)",
                   {mKeys["Rated"], mKeys["Faved"]});
    }

    // Checks the carried data, before and after the scan that reads every file again.
    void ExpectUserDataKept()
    {
        auto controller = MakeController();
        Database& db = controller->GetModel().GetDatabase();
        EXPECT_EQ(Value(db, "PRAGMA user_version"), "29");
        EXPECT_EQ(Value(db, "SELECT value FROM Status WHERE name = 'RereadPresetFiles'"), "1");
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(pass == 0 ? "carried" : "scanned");
            EXPECT_EQ(Favourite(db, "Faved"), "1");
            EXPECT_EQ(Value(db, "SELECT rating FROM Preset_Id WHERE name = 'Rated'"), "4.5");
            EXPECT_EQ(Favourite(db, "Only in the catalogue"), "1");
            EXPECT_EQ(Column(db, "SELECT pi.name FROM Preset_Playlists pp JOIN Playlists p ON p.key_id = "
                                 "pp.playlist_key JOIN Preset_Id pi ON pi.key_id = pp.preset_key WHERE p.name = "
                                 "'Live set' ORDER BY pp.idx"),
                      (std::vector<std::string>{"Rated", "Faved"}));
            EXPECT_EQ(Value(db, "SELECT key_id FROM Preset_Id WHERE name = 'Rated'"),
                      std::to_string(mKeys["Rated"]));
            controller->StartDatabaseUpdate(false);
        }
        // The file newer than its row gives its own favourite; the scan is done with rereading.
        EXPECT_EQ(Favourite(db, "Newer file"), "0");
        EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Status WHERE name = 'RereadPresetFiles'"), "0");
        EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Preset_Id WHERE hide_in_browser = 0"), "4");
        EXPECT_TRUE(mLog.Contains("The preset catalogue was rebuilt; 4 presets and 2 playlist entries"));
    }

    std::map<std::string, std::int64_t> mKeys;
};

TEST_F(RebuildTest, AnOlderVersionIsRebuiltWithTheUsersDataCarriedOver)
{
    WriteCatalogue();
    {
        Database db(DbPath());
        db.execute("PRAGMA user_version = 28");
    }
    ExpectUserDataKept();
}

TEST_F(RebuildTest, ADamagedFileIsRebuiltWithWhatCanStillBeRead)
{
    WriteCatalogue();
    std::string page;
    std::string pageSize;
    {
        Database db(DbPath());
        page = Value(db, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_Preset_Id_1'");
        pageSize = Value(db, "PRAGMA page_size");
    }
    ASSERT_FALSE(page.empty());
    // The index over the paths is garbled; the presets' own rows can still be read.
    {
        std::fstream file(DbPath(), std::ios::in | std::ios::out | std::ios::binary);
        const std::streamoff size = std::stoll(pageSize);
        file.seekp((std::stoll(page) - 1) * size + size / 2);
        const std::string garbage(static_cast<std::size_t>(size / 2), '\xA5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    ExpectUserDataKept();
    bool aside = false;
    for (const auto& entry : fs::directory_iterator(Root()))
        aside |= entry.path().filename().string().rfind("db.db3.corrupt-", 0) == 0;
    EXPECT_TRUE(aside);
}

// Opening reads only the edges of each table; damage between them is found by the full check that runs
// after opening, off the thread that opened, and the file is rebuilt as at opening.
TEST_F(RebuildTest, DamageFoundAfterOpeningIsRebuiltWithWhatCanStillBeRead)
{
    WriteCatalogue();
    std::string page;
    std::string pageSize;
    {
        Database db(DbPath());
        DatabaseTransaction transaction(db);
        for (int n = 0; n < 600; ++n)
            db.execute("INSERT INTO Preset_Id (name, type, instrument_key, sound_designer, pack, comment, file_path, "
                       "time_last_save, hide_in_browser) VALUES (?, 1, 1, 1, 1, ?, ?, '0', 1)",
                       {"Filler " + std::to_string(n), std::string(300, 'c'), "/nowhere/" + std::to_string(n)});
        transaction.Commit();
    }
    {
        Database db(DbPath());
        const std::vector<std::string> leaves =
            Column(db, "SELECT pageno FROM dbstat WHERE name = 'Preset_Id' AND pagetype = 'leaf' ORDER BY path");
        ASSERT_GE(leaves.size(), 5u);
        page = leaves[leaves.size() / 2];
        pageSize = Value(db, "PRAGMA page_size");
    }
    {
        std::fstream file(DbPath(), std::ios::in | std::ios::out | std::ios::binary);
        const std::streamoff size = std::stoll(pageSize);
        file.seekp((std::stoll(page) - 1) * size + size / 2);
        const std::string garbage(static_cast<std::size_t>(size / 2), '\xA5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }

    auto controller = MakeController();
    Database& db = controller->GetModel().GetDatabase();
    EXPECT_FALSE(mLog.Contains("ReCreateDatabase"));
    controller->StartDatabaseUpdate(false);
    while (controller->GetModel().PollFileCheck() == FileCheck::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(controller->GetModel().PollFileCheck(), FileCheck::Damaged);
    controller->timerCallback(3);

    EXPECT_TRUE(mLog.Contains("The preset catalogue is damaged; it is rebuilt"));
    EXPECT_EQ(Value(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Favourite(db, "Faved"), "1");
    EXPECT_EQ(Favourite(db, "Only in the catalogue"), "1");
    EXPECT_EQ(Value(db, "SELECT rating FROM Preset_Id WHERE name = 'Rated'"), "4.5");
    EXPECT_EQ(Column(db, "SELECT pi.name FROM Preset_Playlists pp JOIN Playlists p ON p.key_id = pp.playlist_key "
                         "JOIN Preset_Id pi ON pi.key_id = pp.preset_key WHERE p.name = 'Live set' ORDER BY pp.idx"),
              (std::vector<std::string>{"Rated", "Faved"}));
    // The scan after the rebuild has read every file again.
    EXPECT_EQ(Value(db, "SELECT COUNT(*) FROM Status WHERE name = 'RereadPresetFiles'"), "0");
    bool aside = false;
    for (const auto& entry : fs::directory_iterator(Root()))
        aside |= entry.path().filename().string().rfind("db.db3.corrupt-", 0) == 0;
    EXPECT_TRUE(aside);
}

// ------------------------------------------------------------------------------------- failures

// Makes a folder read-only, also for root (which ignores permissions): immutable while the object lives.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const std::string& path)
        : mPath(path)
    {
        chmod(path.c_str(), 0555);
        mApplied = SetImmutable(true) || geteuid() != 0;
    }
    ~ReadOnlyFolder()
    {
        SetImmutable(false);
        chmod(mPath.c_str(), 0755);
    }
    bool Applied() const { return mApplied; }

private:
    bool SetImmutable(bool on)
    {
        const int fd = open(mPath.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }

    std::string mPath;
    bool mApplied = false;
};

TEST_F(PresetBrowserUserDataTest, ACatalogueThatCannotWorkSaysWhyAndIsNotScanned)
{
    WritePreset(MakeId("Pack", "Kept"));
    struct Case
    {
        const char* mName;
        CatalogueProblem mProblem;
        const char* mMessage;
    };
    const Case cases[] = {
        {"foreign schema", CatalogueProblem::ForeignSchema, "holds tables this version does not know"},
        {"read-only folder", CatalogueProblem::CannotWrite, "cannot be written (unable to open database file)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(DbPath() + suffix);
        {
            Database db(DbPath());
            if (c.mProblem == CatalogueProblem::ForeignSchema)
            {
                db.execute("CREATE TABLE Preset_Id (id INTEGER, title TEXT)");
                db.execute("INSERT INTO Preset_Id VALUES (1, 'theirs')");
                db.execute("PRAGMA user_version = 31");
            }
            else
            {
                MakeController();
            }
        }
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (c.mProblem == CatalogueProblem::CannotWrite)
        {
            readOnly = std::make_unique<ReadOnlyFolder>(Root());
            if (!readOnly->Applied())
                GTEST_SKIP() << "the folder cannot be made read-only here";
        }
        mLog.Clear();
        auto controller = MakeController();
        controller->StartDatabaseUpdate(false);
        const CatalogueStatus& status = controller->GetModel().GetCatalogueStatus();
        EXPECT_EQ(status.mProblem, c.mProblem);
        EXPECT_NE(status.mMessage.find(c.mMessage), std::string::npos) << status.mMessage;
        EXPECT_EQ(mLog.Matching(status.mMessage).size(), 1u) << "one warning";
        EXPECT_FALSE(controller->IsUpdateInProgress()) << "nobody waits for an update that never comes";
        readOnly.reset();
        Database db(DbPath());
        if (c.mProblem == CatalogueProblem::ForeignSchema)
        {
            EXPECT_EQ(Column(db, "SELECT title FROM Preset_Id"), std::vector<std::string>{"theirs"});
        }
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
