/*
 * Saves, reads, moves and damages preset files below a private presets root and checks the
 * resulting presets, log lines and folder contents. Presets sit at root/product/Factory or
 * User/pack/name, and reading corrects a preset's name and pack from that location. Favourite
 * flags of factory presets are kept in a parallel FactoryEdit tree. Writes go to a hidden
 * temporary beside the target that replaces it on commit, so folder listings and inode numbers
 * show whether an old file was replaced, left alone or littered around. The last tests drive that
 * writer directly, including a process killed halfway through a save.
 */
#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Preset/PresetInternal.h"

#include "basictools/CException.h"
#include "basictools/Resources.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Velquin::JuceVelquinLib;
using namespace VelquinTest;

namespace {

const std::string kProduct = "Redero TESSARIN-Q";

// A private program-data folder whose presets root exists.
class PresetFiles : public ::testing::Test
{
protected:
    PresetFiles()
        : mRoot(mEnv.MakeDir("home/.local/share/Velquin/Presets"))
    {
    }

    // Builds the path without creating the folder, so a test can check that a refused save left it
    // absent.
    std::string ProductFolder() const { return mRoot + "/" + kProduct; }

    static std::vector<std::string> FolderContent(const fs::path& folder)
    {
        // Lists hidden files and subfolders as well, so a forgotten temporary shows up. Directory
        // iteration has no defined order, hence the sort before lists are compared.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Tells replacing from rewriting: a file renamed over the old one brings a different inode
    // number, while writing in place keeps it. If stat fails, the zeroed struct makes this return
    // 0.
    static ino_t Inode(const std::string& path)
    {
        struct stat s
        {
        };
        stat(path.c_str(), &s);
        return s.st_ino;
    }

    TestEnv mEnv;
    std::string mRoot;
};

} // namespace

TEST_F(PresetFiles, PresetsRootIsTheProgramDataFolder)
{
    LogCapture log("description debug\n");
    EXPECT_EQ(GetPresetsRootFolder(), mRoot);
    EXPECT_TRUE(log.Contains("[CONF] Presets located on " + mRoot));
}

TEST_F(PresetFiles, PresetsRootFallsBackBesideTheResources)
{
    // The fixture's constructor made this folder; it has to go before the lookup turns to the
    // resources folder. The fallback is the sibling "preset" of "resources", and it is created on
    // demand.
    fs::remove_all(mRoot);
    const std::string product = mEnv.MakeDir("Product");
    Velquin::Resources::Instance().SetResourcesFolder(product + "/resources/");
    EXPECT_EQ(GetPresetsRootFolder(), product + "/preset");
    EXPECT_TRUE(fs::is_directory(product + "/preset"));

    // Neither folder known: refused instead of creating "/preset".
    Velquin::Resources::Instance().SetResourcesFolder("");
    EXPECT_THROW(GetPresetsRootFolder(), Velquin::CException);
}

TEST_F(PresetFiles, SavedPresetReadsBackEqual)
{
    LogCapture log("preset debug\n");
    const PresetData preset = MakeTestPreset("My Pack", "My Preset");
    ASSERT_TRUE(preset.SaveToFile(ProductFolder()));
    const std::string path = ProductFolder() + "/User/My Pack/My Preset";
    EXPECT_EQ(preset.mId.GetFilePath(ProductFolder()), path);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_TRUE(log.Contains("save preset to file : " + path));
    EXPECT_EQ(FolderContent(fs::path(path).parent_path()), (std::vector<std::string>{"My Preset"})); // no leftovers

    PresetData read;
    // The third argument lets the read bring the file into line with its location, and the fourth
    // updates old type names; the tests below switch them separately.
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, true, true));
    EXPECT_EQ(read, preset);
    EXPECT_TRUE(log.Contains("+ preset My Preset in bank My Pack from file " + path));

    // Overwriting says so.
    ASSERT_TRUE(preset.SaveToFileFromFullPath(path));
    EXPECT_TRUE(log.Contains("Writing preset to a file that already exists.\"" + path + "\""));
}

TEST_F(PresetFiles, ReadingFillsDerivedFields)
{
    PresetData multi = MakeTestPreset("Multis", "Combo");
    multi.mValues["Variations"] = 1.0f;
    multi.mId.mModeIndex = -1;
    multi.mId.mType = "Percussive";
    // The first argument counts slots from 1, so 2 fills mChildren[1] and leaves the first slot
    // empty.
    ASSERT_TRUE(multi.ConvertPresetToPelmiraSlot(2, 2));
    // With this cleared, the 54 expected after reading can come only from the filled slot, not
    // from the stored field.
    multi.mId.mInstrumentPart2 = 0; // as in presets saved before the part fields existed
    multi.mChildren[1].mModeIndex = -1;
    const std::string path = mRoot + "/Pelmira/User/Multis/Combo";
    ASSERT_TRUE(multi.SaveToFileFromFullPath(path));

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, false, false));
    EXPECT_EQ(read.mId.mModeIndex, 0); // derived: product 1 has no modes
    EXPECT_EQ(read.mId.mInstrumentPart1, 0);
    EXPECT_EQ(read.mId.mInstrumentPart2, 54);
    EXPECT_EQ(read.mId.mInstrumentPart1VariationIdx, 0); // an empty slot's -1 reads as 0
    EXPECT_EQ(read.mId.mInstrumentPart2VariationIdx, 0);
    EXPECT_EQ(read.mChildren[1].mType, "Percussive");

    // Same file, other flag: "Percussive" is passed through as stored with false and becomes
    // "Percussion" with true.
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, false, true));
    EXPECT_EQ(read.mChildren[1].mType, "Percussion");
}

TEST_F(PresetFiles, MovedPresetFollowsItsLocation)
{
    const PresetData preset = MakeTestPreset("Old Pack", "Old Name", true);
    ASSERT_TRUE(preset.SaveToFile(ProductFolder()));
    const std::string moved = ProductFolder() + "/User/New Pack/new name ";
    // rename does not create parent folders, so the new pack's folder has to exist first.
    fs::create_directories(fs::path(moved).parent_path());
    fs::rename(ProductFolder() + "/Factory/Old Pack/Old Name", moved);
    // Taken after the rename, which keeps the inode, so a later difference comes from the read and
    // not from the move.
    const ino_t before = Inode(moved);

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(moved, read, true, false));
    EXPECT_EQ(read.mId.mName, "new name "); // trailing blank and case count
    EXPECT_EQ(read.mId.mPack, "New Pack");
    EXPECT_TRUE(read.mId.mIsFactory); // the flag stays as read
    EXPECT_NE(Inode(moved), before);  // rewritten through a new file, never truncated in place
    EXPECT_EQ(FolderContent(fs::path(moved).parent_path()), (std::vector<std::string>{"new name "}));

    PresetData again;
    ASSERT_TRUE(PresetData::ReadPresetFile(moved, again, false, false));
    EXPECT_EQ(again.mId.mName, "new name ");

    // A file at its place is only read.
    const ino_t settled = Inode(moved);
    // The flag is on again, but name and pack now agree with the location. An unchanged inode
    // shows that neither this read nor the one for the id replaced the file.
    ASSERT_TRUE(PresetData::ReadPresetFile(moved, again, true, false));
    PresetDataId id;
    ASSERT_TRUE(PresetData::ReadPresetIdFromFile(moved, id));
    EXPECT_EQ(Inode(moved), settled);
    EXPECT_EQ(id.mName, "new name ");
}

TEST_F(PresetFiles, FailedReadsLeaveThePresetAlone)
{
    LogCapture log("preset debug\n");
    PresetData target = MakeTestPreset("Keep", "Keep");
    // Compared after the failed reads: a reader that filled the target before it was sure of the
    // data would be caught here.
    const PresetData before = target;

    const std::string missing = ProductFolder() + "/User/P/missing";
    EXPECT_FALSE(PresetData::ReadPresetFile(missing, target, true, true));
    EXPECT_TRUE(log.Contains("Could not read preset. File not found: " + missing));
    EXPECT_TRUE(log.Contains("[ Velquin::JuceVelquinLib::PresetData::ReadPresetFile ] Could not read preset."));
    log.Clear();
    PresetDataId id = before.mId;
    EXPECT_FALSE(PresetData::ReadPresetIdFromFile(missing, id));
    // The id read is silent about a missing file, whereas the full read above logs it.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(id, before.mId);

    const std::string tooNew = mEnv.WriteFile("home/.local/share/Velquin/Presets/P/User/Pack/New",
                                              ReadFixture("preset_v10.archive"));
    EXPECT_FALSE(PresetData::ReadPresetFile(tooNew, target, true, true));
    EXPECT_TRUE(log.Contains("Invalid preset : could not read data " + tooNew));
    EXPECT_FALSE(PresetData::ReadPresetIdFromFile(tooNew, id));
    EXPECT_EQ(target, before);
    EXPECT_EQ(ReadFileBytes(tooNew), ReadFixture("preset_v10.archive")); // not rewritten either
}

TEST_F(PresetFiles, SavingNeedsANameAndAPackThatAreFileNames)
{
    LogCapture log("preset debug\n");
    EXPECT_FALSE(MakeTestPreset("", "Name").SaveToFile(ProductFolder()));
    // Both fields are required even when the caller supplies the full path and neither is needed
    // to build it.
    EXPECT_FALSE(MakeTestPreset("Pack", "").SaveToFileFromFullPath(ProductFolder() + "/x"));
    EXPECT_TRUE(log.Contains("can not save a preset that has no pack nor preset name : "));

    // The pack and the name each have to be one plain path component: no dot names, no separator
    // of either kind, nothing absolute. An empty result from GetFilePath is the refusal, and
    // SaveToFile turns it into false.
    const std::pair<const char*, const char*> unsafe[] = {
        {"..", "x"}, {"Pack", ".."}, {".", "x"}, {"../../..", "escape"}, {"a/b", "x"}, {"Pack", "sub/x"},
        {"Pack", "..\\x"}, {"/etc", "x"}, {"Pack", "/tmp/x"},
    };
    for (const auto& [pack, name] : unsafe)
    {
        const PresetData preset = MakeTestPreset(pack, name);
        EXPECT_EQ(preset.mId.GetFilePath(ProductFolder()), "") << pack << " " << name;
        EXPECT_FALSE(preset.SaveToFile(ProductFolder())) << pack << " " << name;
    }
    // The length of 3 keeps the zero byte inside the name. System calls end a path at it and would
    // see just "a".
    PresetData nul = MakeTestPreset("Pack", std::string("a\0b", 3));
    EXPECT_FALSE(nul.SaveToFile(ProductFolder()));
    // Nothing was written anywhere in the private folders.
    EXPECT_FALSE(fs::exists(ProductFolder()));
    EXPECT_EQ(FolderContent(mEnv.Root()), (std::vector<std::string>{"home"}));
}

TEST_F(PresetFiles, FailedWriteIsReportedAndKeepsTheOldFile)
{
    LogCapture log("preset debug\n");
    const PresetData preset = MakeTestPreset("Pack", "Name");
    ASSERT_TRUE(preset.SaveToFile(ProductFolder()));
    const std::string path = ProductFolder() + "/User/Pack/Name";
    const std::string old = ReadFileBytes(path);

    // The file system refuses more than 64 bytes per file meanwhile.
    PresetData bigger = preset;
    // Makes the new content differ from the old, so a write that got through would show in the
    // byte comparison.
    bigger.mValues["More"] = 1.0f;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding the file size limit raises a signal that by default ends the process. Ignored, it
    // leaves the write call to fail with an error that the writer can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; an ordinary process may raise that again up to the hard
    // limit.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked later, so nothing can leave the test while the limit is in
    // force. The limit is lifted before the signal handler returns, otherwise a write in between
    // could kill the process.
    const bool written = bigger.SaveToFile(ProductFolder());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_TRUE(log.Contains("Failed to write data to \"" + path + "\" with error : "));
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(FolderContent(fs::path(path).parent_path()), (std::vector<std::string>{"Name"}));

    // A target that cannot be replaced (a folder) is reported as well.
    const std::string folder = mEnv.MakeDir("home/.local/share/Velquin/Presets/P/User/Pack/Taken/inside");
    EXPECT_FALSE(PresetData::WritePresetFile(fs::path(folder).parent_path().string(), preset));
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(PresetFiles, ReadBackIsCheckedAgainstWhatTheFormatHolds)
{
    LogCapture log("preset debug\n");
    const std::string path = ProductFolder() + "/User/Pack/Name";
    PresetData preset = MakeTestPreset("Pack", "Name");
    preset.mValues["Close"] = 0.123456789f; // within the tolerance once written with 8 digits
    EXPECT_TRUE(preset.SaveToFile(ProductFolder()));

    // Eight significant digits move large values by more than the comparison's tolerance; the write
    // still succeeded, and its answer says so.
    const float large[] = {1000.00006f, -10000.0205f, 100696616.0f, 1.00000006e9f, 3.4028235e38f};
    for (float value : large)
    {
        preset.mValues["Far"] = value;
        // Forgets the previous round, so an error line found below belongs to this value.
        log.Clear();
        EXPECT_TRUE(preset.SaveToFile(ProductFolder())) << value;
        EXPECT_FALSE(log.Contains("error while writing preset")) << value;
        PresetData read;
        ASSERT_TRUE(PresetData::ReadPresetFile(path, read, false, false)) << value;
        // The allowance grows with the value, since one fixed number could not suit both 1000 and
        // 3.4e38.
        EXPECT_NEAR(read.mValues.at("Far"), value, std::fabs(value) * 2e-7f) << value;
    }
}

TEST_F(PresetFiles, WritingCreatesMissingFolders)
{
    const std::string path = mRoot + "/a/b/c/d/Name";
    EXPECT_TRUE(PresetData::WritePresetFile(path, MakeTestPreset("d", "Name")));
    EXPECT_TRUE(fs::is_regular_file(path));
}

// ------------------------------------------------------------------------------ factory-edit files

TEST_F(PresetFiles, FactoryFavouritesLiveInSideFiles)
{
    PresetData preset = MakeTestPreset("Pack", "Fav", true);
    // The preset file's own flag stays false throughout, so a true read back later must come from
    // the side file.
    preset.mId.mIsFavorite = false;
    ASSERT_TRUE(preset.SaveToFile(ProductFolder()));
    const std::string path = ProductFolder() + "/Factory/Pack/Fav";
    // The side path inserts "FactoryEdit" right below the presets root, repeats the remaining
    // levels and appends ".info".
    const std::string side = mRoot + "/FactoryEdit/" + kProduct + "/Factory/Pack/Fav.info";
    EXPECT_EQ(PresetData::GetFactoryEditInfoPath(path), side);

    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, true, false));
    EXPECT_FALSE(read.mId.mIsFavorite); // no side file: the file's own flag

    // The "FactoryEdit" tree does not exist yet: it is created.
    PresetDataId favourite = read.mId;
    favourite.mIsFavorite = true;
    ASSERT_TRUE(PresetData::SaveFactoryEditInfo(path, favourite));
    EXPECT_EQ(ReadFileBytes(side), ReadFixture("factory_modified.archive"));
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, true, false));
    EXPECT_TRUE(read.mId.mIsFavorite);
    PresetDataId id;
    ASSERT_TRUE(PresetData::ReadPresetIdFromFile(path, id));
    EXPECT_TRUE(id.mIsFavorite);

    favourite.mIsFavorite = false;
    ASSERT_TRUE(PresetData::SaveFactoryEditInfo(path, favourite));
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, true, false));
    EXPECT_FALSE(read.mId.mIsFavorite);

    // Damaged or too new side files are ignored.
    for (const std::string& bad : {std::string("garbage"), std::string("22 serialization::archive 10 0 10 1\n")})
    {
        WriteFileBytes(side, bad);
        PresetDataId target = read.mId;
        // Set to true first, so a failed load that still wrote a cleared flag would be noticed.
        target.mIsFavorite = true;
        EXPECT_FALSE(PresetData::LoadFactoryEditInfo(path, target));
        EXPECT_TRUE(target.mIsFavorite);
    }
}

TEST_F(PresetFiles, UserPresetsNeverReadSideFiles)
{
    PresetData preset = MakeTestPreset("Pack", "Mine");
    ASSERT_TRUE(preset.SaveToFile(ProductFolder()));
    const std::string path = ProductFolder() + "/User/Pack/Mine";
    PresetDataId favourite = preset.mId;
    favourite.mIsFavorite = true;
    // Saving a side file for a user preset succeeds; it is reading that ignores it. The preset
    // therefore still shows its own false.
    ASSERT_TRUE(PresetData::SaveFactoryEditInfo(path, favourite));
    PresetData read;
    ASSERT_TRUE(PresetData::ReadPresetFile(path, read, true, false));
    EXPECT_FALSE(read.mId.mIsFavorite);
}

TEST_F(PresetFiles, SideFilePathsMirrorTheLevels)
{
    // The last four levels are copied as they stand, so "Other" is accepted in the place of
    // Factory or User, and what lies above them is the root. With exactly four levels no root
    // remains and the result is empty.
    EXPECT_EQ(PresetData::GetFactoryEditInfoPath("/r/Prod/Other/Pack/N"), "/r/FactoryEdit/Prod/Other/Pack/N.info");
    EXPECT_EQ(PresetData::GetFactoryEditInfoPath("Prod/Factory/Pack/N"), ""); // no presets root above
    PresetDataId id;
    EXPECT_FALSE(PresetData::SaveFactoryEditInfo("Pack/N", id));
    // A relative path would have put the tree in the working directory, so that is where to look.
    EXPECT_FALSE(fs::exists("FactoryEdit"));
}

// ------------------------------------------------------------------------------ leftovers of killed saves

namespace {

void MakeOld(const std::string& path)
{
    // One hour back, for access and modification time alike, so a rule based on age would take the
    // file for abandoned.
    const time_t old = time(nullptr) - 3600;
    const timeval times[2] = {{old, 0}, {old, 0}};
    utimes(path.c_str(), times);
}

} // namespace

TEST_F(PresetFiles, AKilledSavesTemporaryGoesOnceNoLiveWriterHoldsItWhateverItsAge)
{
    const std::string folder = ProductFolder() + "/User/Pack";
    fs::create_directories(folder);
    // A save killed in the middle of writing its file.
    const pid_t child = fork();
    if (child == 0)
    {
        PresetInternal::AtomicFileWriter writer(folder + "/Killed");
        writer.Write("half a preset");
        // This signal cannot be caught, so the writer's destructor never runs and the temporary
        // stays behind. The _exit below keeps the child out of the rest of the test should the
        // signal fail.
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    // The child must be gone before the folder is read; its hold on the temporary ends with the
    // process.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> left = FolderContent(folder);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(left[0].rfind(".Killed.tmp-", 0), 0u) << left[0];

    // A writer at work, and names that are not our writer's, however old.
    PresetInternal::AtomicFileWriter live(folder + "/Live");
    std::string held;
    for (const std::string& name : FolderContent(folder))
        if (name.rfind(".Live.tmp-", 0) == 0)
            held = name;
    ASSERT_FALSE(held.empty());
    // Near misses of the writer's pattern, a dot, a name, ".tmp-" and six letters or digits: five
    // and seven characters, no leading dot, no name, a plus sign, and something after the suffix.
    const std::vector<std::string> foreign = {".Name.tmp-12345", ".Name.tmp-1234567", "Name.tmp-ABCDEF", ".tmp-ABCDEF",
                                              ".Name.tmp-AB+DEF", ".Name.tmp-ABCDEF.bak"};
    for (const std::string& name : foreign)
        WriteFileBytes(folder + "/" + name, "theirs");
    for (const std::string& name : FolderContent(folder))
        MakeOld(folder + "/" + name);
    // Ours, unlocked, and written a moment ago.
    WriteFileBytes(folder + "/.Fresh.tmp-ABCDEF", "left a moment ago");

    // The list is taken before the loop, so removing files does not disturb it. The held temporary
    // is old and stays, the fresh one is new and goes: the lock decides, not the age.
    for (const std::string& name : FolderContent(folder))
        EXPECT_EQ(RemoveIfStaleTemporary(fs::path(folder) / name), name == left[0] || name == ".Fresh.tmp-ABCDEF")
            << name;
    EXPECT_FALSE(fs::exists(folder + "/" + left[0]));
    EXPECT_TRUE(fs::exists(folder + "/" + held));

    // A folder written into loses its stale temporaries first, at each write.
    const std::string other = ProductFolder() + "/User/Other";
    fs::create_directories(other);
    // The second round saves a preset with another name, showing that a save clears the folder's
    // leftovers and not just those of its own target.
    for (const char* name : {"Name", "Second"})
    {
        WriteFileBytes(other + "/.Name.tmp-Qx12Zz", "left");
        ASSERT_TRUE(MakeTestPreset("Other", name).SaveToFile(ProductFolder()));
        EXPECT_FALSE(fs::exists(other + "/.Name.tmp-Qx12Zz")) << name;
    }
    EXPECT_EQ(FolderContent(other), (std::vector<std::string>{"Name", "Second"}));
}

// A link in a preset's place keeps pointing at its file, which gets the new bytes; a FIFO there is refused.
TEST_F(PresetFiles, AWriterReplacesALinksFileAndRefusesAFifo)
{
    const std::string folder = ProductFolder() + "/User/Pack";
    fs::create_directories(folder + "/real");
    WriteFileBytes(folder + "/real/Name", "old");
    fs::create_symlink("real/Name", folder + "/Name");
    {
        // The inner block ends the writer's life before the result is checked. The link is
        // relative, so its target is found from the folder the link is in.
        PresetInternal::AtomicFileWriter writer(folder + "/Name");
        ASSERT_TRUE(writer.IsOpen()) << writer.GetError();
        ASSERT_TRUE(writer.Write("new"));
        ASSERT_TRUE(writer.Commit()) << writer.GetError();
    }
    EXPECT_TRUE(fs::is_symlink(folder + "/Name"));
    std::ifstream in(folder + "/real/Name");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "new");

    ASSERT_EQ(::mkfifo((folder + "/Pipe").c_str(), 0600), 0);
    // Opening a FIFO for writing can block until someone reads from it, so the type has to be
    // known before an ordinary open. Commit on a refused writer returns false and leaves the FIFO
    // in place.
    PresetInternal::AtomicFileWriter refused(folder + "/Pipe");
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_NE(refused.GetError().find("not a regular file"), std::string::npos) << refused.GetError();
    EXPECT_FALSE(refused.Commit());
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder + "/Pipe")));
}
