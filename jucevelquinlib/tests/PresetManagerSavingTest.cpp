// The preset manager's saving: the live state under a target identity, the database rows and lists,
// playlist presets, temporary files, imports under free names and exports of the live state.
#include "PresetManagerTestSupport.h"

#include "basictools/ProductTable.h"
#include "basictools/tests/LogCapture.h"
#include "basictools/tests/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Velquin::JuceVelquinLib;
using namespace VelquinTest;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, float>;
using Lines = std::vector<std::string>;

// Saving takes its values from the live parameters and only the identity from the target preset.
// The tests therefore read the files back and compare them with the parameters set up here.
class PresetManagerSavingTest : public ::testing::Test
{
protected:
    PresetManagerSavingTest()
    {
        presets = env.MakeDir("Presets");
        manager.SetPresetsFolder(presets);
        // Cutoff belongs to no single slot and is stored under its plain name; Drive lies in slot
        // 1 and is stored as "_Slot1_Drive".
        manager.Wrapper().params = {{"Cutoff", 0, 0, 0.25f}, {"Drive", 0, 1, 0.75f}};
        manager.Current().mId = MakeId("Pack", "Current", product);
    }

    // The browser is attached only on request, so a test that doesn't call this runs the manager
    // without a database.
    FakeBrowser& Browser()
    {
        FakeBrowser& browser = manager.AttachBrowser();
        browser.databasePath = presets + "/db.db3";
        return browser;
    }
    // The expected place of a saved preset, put together without asking the manager: presets
    // folder, product name, "User" or "Factory", pack, preset name.
    std::string UserFile(const std::string& pack, const std::string& name, bool factory = false) const
    {
        return presets + "/" + Velquin::GetProductDisplayName(product) + "/" + (factory ? "Factory" : "User") + "/" +
               pack + "/" + name;
    }
    // A failed read is reported together with its path and the test goes on with the preset as it
    // stands, because a function returning a value can't use ASSERT.
    static PresetData Read(const std::string& path)
    {
        PresetData preset;
        EXPECT_TRUE(PresetData::ReadPresetFile(path, preset, false, false)) << path;
        return preset;
    }
    // The target has no values on purpose: whatever the written file holds must come from the live
    // parameters.
    PresetData Target(const std::string& pack, const std::string& name) const
    {
        PresetData target;
        target.mId = MakeId(pack, name, product);
        return target;
    }

    // The product is declared before the other members, so it has its value by the time the
    // constructor and the path helpers use it.
    const std::int32_t product = Velquin::GetCurrentProductIndex();
    Velquin::Testing::TestEnv env;
    std::string presets;
    TestPresetManager manager;
};

TEST_F(PresetManagerSavingTest, SaveWritesTheLiveStateUnderTheTargetAndMakesItCurrent)
{
    FakeBrowser& browser = Browser();
    manager.SetModified(true);
    ASSERT_TRUE(manager.SavePreset(Target("Mine", "Saved"), 0, true));
    EXPECT_EQ("save", manager.Wrapper().mode);
    const PresetData written = Read(UserFile("Mine", "Saved"));
    EXPECT_EQ((Values{{"Cutoff", 0.25f}, {"_Slot1_Drive", 0.75f}}), written.mValues);
    EXPECT_EQ(manager.Wrapper().GetProductVersion(static_cast<std::uint32_t>(product)), written.mId.mVersion);
    EXPECT_FALSE(written.mId.mIsFactory);
    // The browser is told before the write, then gets the row, then refreshes its filters and its
    // list. The list also reselects here because the saved preset becomes the current one; a save
    // with false only asks for "list".
    EXPECT_EQ(Lines({"saving", "row Mine/Saved " + UserFile("Mine", "Saved"), "filters", "list reselect"}),
              browser.calls);
    // A new name: the change of the current preset is one undo step.
    EXPECT_EQ(Lines({"begin undo 0", "end undo"}), manager.hooks);
    EXPECT_EQ("Saved", manager.Current().mId.mName);
    EXPECT_FALSE(manager.IsModified());

    // Saving again under the same name, pack and product rewrites the file without an undo step.
    manager.hooks.clear();
    manager.Wrapper().params[0].value = 0.5f;
    // The 0.5 exists only in the live parameter, so finding it in the file proves that the file
    // was written again.
    ASSERT_TRUE(manager.SavePreset(Target("Mine", "Saved"), 0, true));
    EXPECT_TRUE(manager.hooks.empty());
    EXPECT_FLOAT_EQ(0.5f, Read(UserFile("Mine", "Saved")).mValues.at("Cutoff"));
}

TEST_F(PresetManagerSavingTest, SaveWithoutMakingCurrentLeavesTheCurrentPreset)
{
    // No browser is attached, so this also shows that a preset can be saved without a database.
    ASSERT_TRUE(manager.SavePreset(Target("Mine", "Copy"), 0, false));
    EXPECT_TRUE(fs::exists(UserFile("Mine", "Copy")));
    EXPECT_EQ("Current", manager.Current().mId.mName);
    EXPECT_TRUE(manager.hooks.empty());
}

TEST_F(PresetManagerSavingTest, AFailedSaveTouchesNeitherTheCurrentPresetNorTheUndoHistory)
{
    Velquin::Testing::LogCapture log("preset debug\n");
    // Neither an empty pack nor a name that climbs out of its folder gives a usable path.
    for (const auto& [pack, name] : {std::pair<std::string, std::string>{"", "NoPack"}, {"Mine", "../Escape"}})
    {
        EXPECT_FALSE(manager.SavePreset(Target(pack, name), 0, true));
        EXPECT_EQ("Current", manager.Current().mId.mName);
    }
    // The undo step is opened only once the file has been written, so a failed save leaves no
    // empty step in the history.
    EXPECT_TRUE(manager.hooks.empty());
    EXPECT_EQ(2u, log.Matching("[ Velquin::JuceVelquinLib::IPresetManager::SaveSlotAsSinglePreset ] "
                               "could not save to file ")
                      .size());
    EXPECT_FALSE(fs::exists(presets + "/Escape"));
}

TEST_F(PresetManagerSavingTest, SoundDesignersSaveFactoryPresets)
{
    // This switch alone moves the save from the "User" to the "Factory" folder and sets the
    // factory flag; the target is no different from that of a user preset.
    manager.soundDesign = true;
    ASSERT_TRUE(manager.SavePreset(Target("Mine", "Factory one"), 0, false));
    EXPECT_TRUE(Read(UserFile("Mine", "Factory one", true)).mId.mIsFactory);
    EXPECT_FALSE(fs::exists(UserFile("Mine", "Factory one")));
}

TEST_F(PresetManagerSavingTest, APlaylistPresetIsWrittenToTheCurrentPlaylistEntry)
{
    FakeBrowser& browser = Browser();
    FakePlaylist playlist;
    const std::string entryPath = env.Root() + "/Playlists/Song/Entry";
    playlist.entryPaths = {entryPath};
    playlist.current = 0;
    PresetData target = Target("Mine", "In a playlist");
    // A playlist preset number other than 0 sends the save to the current playlist entry instead
    // of the user folder.
    target.mId.mPlaylistPreset = 3;

    EXPECT_THROW(manager.SavePreset(target, 0, false), Velquin::CException); // no playlist controller yet
    // The attempt that threw may already have told the browser something, so the calls are counted
    // afresh.
    browser.calls.clear();
    browser.playlist = &playlist;
    ASSERT_TRUE(manager.SavePreset(target, 0, false));
    const PresetData written = Read(entryPath);
    EXPECT_TRUE(written.mId.mPlaylistPresetMappingInitialized);
    EXPECT_FALSE(fs::exists(UserFile("Mine", "In a playlist")));
    // The row carries the path of the entry, and the list is refreshed without a reselection
    // because the preset was not made current.
    EXPECT_EQ(Lines({"saving", "row Mine/In a playlist " + entryPath, "filters", "list"}), browser.calls);
}

TEST_F(PresetManagerSavingTest, TemporaryFilesLieInTheTmpFolderOfThePresetsRoot)
{
    Browser();
    std::string path;
    ASSERT_TRUE(manager.SaveCurrentPresetToTempFile(path));
    EXPECT_EQ(presets + "/tmp/Current", path);
    EXPECT_EQ((Values{{"Cutoff", 0.25f}, {"_Slot1_Drive", 0.75f}}), Read(path).mValues);

    // A slot comes out as a single preset, without its slot prefix.
    manager.Current().mId = MakeId("Pack", "Whole", 1);
    manager.Current().mId.mMulti = 1;
    manager.Current().mChildren = {MakeId("A", "In slot 1", product), PresetDataId()};
    // Only values of slot 1 come out: "_Slot1_Drive" is written as "Drive", and Cutoff, which is
    // not of that slot, is left out.
    ASSERT_TRUE(manager.SaveSlotToTempFile(path, 1));
    EXPECT_EQ(presets + "/tmp/In slot 1", path);
    EXPECT_EQ((Values{{"Drive", 0.75f}}), Read(path).mValues);

    // The path is an output that is written only on success; after a failure the caller still has
    // its old value.
    std::string untouched = "untouched";
    EXPECT_FALSE(manager.SaveFileSlotToTempFile(untouched, 1, env.Root() + "/missing"));
    EXPECT_EQ("untouched", untouched);

    // From the tmp folder, two steps up would lead out of the presets root.
    manager.Current().mId = MakeId("Pack", "../../outside");
    EXPECT_FALSE(manager.SaveCurrentPresetToTempFile(untouched));
    EXPECT_EQ("untouched", untouched);
}

TEST(PresetNames, StripNumericSuffix)
{
    // What follows the last '_' is read as std::stoi reads it: leading blanks, a sign and trailing
    // letters are accepted, so "Bass_3abc" becomes "Bass". Only one suffix goes, so "A_B_12"
    // becomes "A_B", and "_5" leaves an empty name. Without a number, or with one too large for an
    // int, the name stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"Bass_3", "Bass"},       {"Bass", "Bass"},          {"Bass_x", "Bass_x"}, {"Bass_ 7", "Bass"},
        {"Bass_-2", "Bass"},      {"Bass_3abc", "Bass"},     {"A_B_12", "A_B"},    {"_5", ""},
        {"Bass_", "Bass_"},       {"Bass_99999999999", "Bass_99999999999"},
    };
    for (const auto& [name, stripped] : cases)
        EXPECT_EQ(stripped, IPresetManager::StripNumericSuffix(name)) << name;
}

TEST_F(PresetManagerSavingTest, UniqueNamesAreNumberedFromTheNameAsGiven)
{
    EXPECT_EQ("Bass", manager.MakeUniquePresetName("Bass_3")); // no database: the stripped name
    FakeBrowser& browser = Browser();
    browser.presetNames = {"Bass", "Bass_3_1"};
    browser.packNames = {"pack"};
    // The stripped name "Bass" is taken, so counting starts from the name as given: "Bass_3_1" is
    // taken too, and "Bass_3_2" is the first free one.
    EXPECT_EQ("Bass_3_2", manager.MakeUniquePresetName("Bass_3"));
    // The stripped name is tried first and is free here, so the number is simply dropped.
    EXPECT_EQ("Lead", manager.MakeUniquePresetName("Lead_4"));
    EXPECT_EQ("pack_1", manager.MakeUniquePackName("pack"));
    EXPECT_EQ("pack_2_1", manager.MakeUniquePackName("pack_2")); // "pack" is taken: numbered from "pack_2"
}

TEST_F(PresetManagerSavingTest, ImportedPresetsGoToAFreePackAndFreeNames)
{
    FakeBrowser& browser = Browser();
    browser.AddFile(MakeId("pack", "Bass_3", product), UserFile("pack", "Bass_3"));
    // With "Bass" taken as well, the import can't fall back on the stripped name.
    browser.presetNames.insert("Bass");
    // A user preset "Bass_3" of "pack_1" that the pack look-up does not see.
    browser.files[FakeBrowser::FileKey(MakeId("pack_1", "Bass_3", product), true)] = UserFile("pack_1", "Bass_3");

    std::vector<PresetData> imported = {Target("pack", "Bass_3"), Target("pack", "Lead")};
    // The list is changed in place: afterwards each preset carries the pack and name it was really
    // saved under.
    manager.AddPresetsToDataBase(imported, false);
    EXPECT_EQ("pack_1", imported[0].mId.mPack);
    EXPECT_EQ("Bass_3_1", imported[0].mId.mName);
    // The whole list shares one new pack, although "Lead" alone had no conflict of names.
    EXPECT_EQ("pack_1", imported[1].mId.mPack);
    EXPECT_EQ("Lead", imported[1].mId.mName);
    EXPECT_TRUE(fs::exists(UserFile("pack_1", "Bass_3_1")));
    EXPECT_TRUE(fs::exists(UserFile("pack_1", "Lead")));
    // The refresh that makes the browser show the new presets comes last, after the files are
    // written.
    EXPECT_EQ("filters refilter", browser.calls.back());
}

TEST_F(PresetManagerSavingTest, ImportedNamesThatAreNoPlainFileNamesAreRefused)
{
    Velquin::Testing::LogCapture log("preset debug\n");
    FakeBrowser& browser = Browser();
    // The pack is common to the list, so a bad one stops the import before the browser is told
    // anything.
    std::vector<PresetData> badPack = {Target("../up", "Name")};
    manager.AddPresetsToDataBase(badPack, false);
    EXPECT_TRUE(browser.calls.empty());

    // A bad preset name costs only that preset; the one after it is still imported.
    std::vector<PresetData> badName = {Target("ok", "../../escape"), Target("ok", "Fine")};
    manager.AddPresetsToDataBase(badName, false);
    EXPECT_TRUE(fs::exists(UserFile("ok", "Fine")));
    EXPECT_FALSE(fs::exists(presets + "/escape"));
    // From the folder "User/ok", two steps up lead to the product's folder, so the file would land
    // here.
    EXPECT_FALSE(fs::exists(presets + "/" + Velquin::GetProductDisplayName(product) + "/escape"));
    EXPECT_TRUE(log.Contains("Import : could not save to file "));
}

TEST_F(PresetManagerSavingTest, ExportTakesTheLiveStateOfTheCurrentPreset)
{
    const std::string archive = env.Root() + "/export.zip";
    // This has the identity of the current preset but an old Cutoff of 0.9, while the live
    // parameter holds 0.25.
    PresetData stale = Target("Pack", "Current");
    stale.mValues = {{"Cutoff", 0.9f}};
    PresetData other = Target("Pack", "Other");
    other.mValues = {{"Cutoff", 0.1f}};
    ASSERT_TRUE(manager.ExportPresets(archive, {other, stale}));
    EXPECT_EQ(Lines({"samples Other", "samples Current"}), manager.hooks);

    std::vector<PresetData> back;
    ASSERT_TRUE(Import(archive, back, nullptr, env.MakeDir("imported")));
    ASSERT_EQ(2u, back.size());
    // The presets are compared by name, so the order in which the archive returns them doesn't
    // matter.
    std::map<std::string, Values> byName;
    for (const PresetData& preset : back)
        byName[preset.mId.mName] = preset.mValues;
    EXPECT_EQ((Values{{"Cutoff", 0.1f}}), byName["Other"]);
    EXPECT_EQ((Values{{"Cutoff", 0.25f}, {"_Slot1_Drive", 0.75f}}), byName["Current"]); // live, not stale

    // A list without the current preset goes out unchanged.
    const std::string second = env.Root() + "/second.zip";
    ASSERT_TRUE(manager.ExportPresets(second, {other}));
    // The list is emptied so that the count below covers the second archive alone.
    back.clear();
    ASSERT_TRUE(Import(second, back, nullptr, env.MakeDir("imported2")));
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ((Values{{"Cutoff", 0.1f}}), back[0].mValues);
}

TEST_F(PresetManagerSavingTest, PresetFileExistsForAnyEntryOfThatPath)
{
    Browser();
    const PresetDataId id = MakeId("Pack", "Entry", product);
    EXPECT_FALSE(manager.PresetFileExists(id));
    // Only the existence of the path is tested, not whether a preset can be read from it.
    fs::create_directories(UserFile("Pack", "Entry")); // a folder of that name counts
    EXPECT_TRUE(manager.PresetFileExists(id));
    EXPECT_FALSE(manager.PresetFileExists(MakeId("..", "Entry", product)));
}

} // namespace
