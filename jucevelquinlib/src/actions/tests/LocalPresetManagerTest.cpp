// The local preset manager built from GUI XML through the builder, on a fixture resources tree: list
// order, loads into targets (sizes, defaults, Base64 data, undo in one step), saves read back byte for
// byte, the refusal of unsafe names and of deleting factory presets, every error text, and the GUI XML
// errors of the element.
#include "LocalPresetTestSupport.h"

#include "../../DeclarativeUI/tests/UiTestSupport.h"
#include "basictools/tests/GermanLocale.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace Velquin::Testing {
namespace {

using LP::LocalPresetManager;

// Tests write preset files with WriteFile, build a manager from XML, drive it through Manager()
// and then look at the parameters in mTable, the undo history in mPresets and the files on disk.
// Files must be written before the build to be listed; a test that adds some later calls
// RefreshPresetLists. An index passed to the manager counts the factory presets first and then the
// user presets, so with an empty factory folder the first user preset is 0.
class LocalPresetManagerTest : public ::testing::Test, public LocalPresetFixture
{
protected:
    void SetUp() override
    {
        // The defaults run 0.1, 0.2, 0.3, 0.4, 0.5 while the starting value is 0.5 throughout, so
        // a reset shows on P1 to P4. P5 reads 0.5 either way.
        for (std::int32_t id = 1; id <= 5; ++id)
            mTable.Add(id, "P" + std::to_string(id), 0.5f).defaultValue = 0.1f * static_cast<float>(id);
        TestParam& data = mTable.Add(6, "Data");
        data.data = true;
        data.bytes = {1, 2, 3, 4};
        TestParam& name = mTable.Add(7, "Name");
        // The 16 bytes are the room a preset name has; the tests on long names count on this size.
        name.data = true;
        name.bytes.assign(16, 0);
        // The GUI XML names parameters by text, and this map gives the ids behind those names.
        for (std::int32_t id = 1; id <= 7; ++id)
            mNames[mTable.Get(id).name] = id;
    }

    // A manager over P1..P5 (target 0, name parameter "Name") and Data, P1 (target 1).
    bool BuildManager(const std::string& attributes = "")
    {
        // The attributes are pasted into the opening tag. P1 sits in both targets, at position 0
        // of target 0 and position 1 of target 1, and preset files store positions, not parameter
        // ids.
        return Build("", R"(<localpresetmanager title="Presets" extension="lp" path="lp" )" + attributes + R"(>
              <controlled-block preset-name-param="Name">
                <controlled param="P1"/><controlled param="P2"/><controlled param="P3"/>
                <controlled param="P4"/><controlled param="P5"/>
              </controlled-block>
              <controlled-block><controlled param="Data"/><controlled param="P1"/></controlled-block>
            </localpresetmanager>)");
    }

    std::string NameParam() { return Manager()->GetPresetNameParam(0); }
};

TEST_F(LocalPresetManagerTest, ListsDefaultFirstThenByteOrderAndOneLevelOfSubFolders)
{
    // notes.txt has the wrong extension and Under.lp lies two folders deep, so neither may show up
    // in the lists below.
    for (const char* name : {"Zeta.lp", "Default.lp", "alpha.lp", "Alpha.lp", "notes.txt", "Pads/Soft.lp",
                             "Pads/Deep/Under.lp", "Keys/Bell.lp"})
        WriteFile(Factory(name), PresetText({"0.5"}, "Factory"));
    for (const char* name : {"b.lp", "a.lp", "a.txt", "Mine/x.lp"})
        WriteFile(User(name), PresetText({"0.5"}));

    ASSERT_TRUE(BuildManager(R"(show-subfolders="1")")) << Error();
    LocalPresetManager* manager = Manager();
    // "Default" leads although "Alpha" sorts before it. Byte order puts capitals ahead of small
    // letters, hence Alpha, Zeta, alpha, and presets in sub-folders follow those at the top level.
    EXPECT_EQ(manager->GetFactoryPresets(),
              (std::vector<std::string>{"Default", "Alpha", "Zeta", "alpha", "Keys/Bell", "Pads/Soft"}));
    EXPECT_EQ(manager->GetUserPresets(), (std::vector<std::string>{"a", "b", "Mine/x"}));
    // Six factory presets take 0 to 5, so the user presets a, b and Mine/x are 6, 7 and 8. The
    // name drops the folder, giving "Soft" for "Pads/Soft", while the path keeps it.
    EXPECT_EQ(manager->GetPresetNameFromIdx(5), "Soft");
    EXPECT_EQ(manager->GetPresetNameFromIdx(8), "x");
    EXPECT_EQ(manager->GetPresetPathFromIdx(5), Factory("Pads/Soft.lp"));
    EXPECT_EQ(manager->GetPresetPathFromIdx(7), User("b.lp"));

    // The same files without show-subfolders: the entries with a folder in their name drop out and
    // the rest keep their order.
    ASSERT_TRUE(BuildManager()) << Error();
    EXPECT_EQ(Manager()->GetFactoryPresets(), (std::vector<std::string>{"Default", "Alpha", "Zeta", "alpha"}));
    EXPECT_EQ(Manager()->GetUserPresets(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LocalPresetManagerTest, FreshFoldersAreCreatedBesideWritableResourcesAndListNothing)
{
    // No preset file was written first, so both folders must come from building the manager.
    ASSERT_TRUE(BuildManager()) << Error();
    EXPECT_TRUE(std::filesystem::is_directory(PresetFolder() + "Factory"));
    EXPECT_TRUE(std::filesystem::is_directory(PresetFolder() + "User"));
    EXPECT_TRUE(Manager()->GetFactoryPresets().empty());
    EXPECT_TRUE(Manager()->GetUserPresets().empty());
}

TEST_F(LocalPresetManagerTest, TwoValuesLoadIntoATargetOfFiveAndTheRestGoesToDefaultsAsOneUndoStep)
{
    WriteFile(Factory("Default.lp"), PresetText({"0.250000", "0.750000"}, "Factory"));
    ASSERT_TRUE(BuildManager()) << Error();
    UndoPresetManager& presets = mPresets;
    const std::size_t before = presets.undo.GetNbTransactions();

    // The two values go to positions 0 and 1. Positions 2, 3 and 4 have none in the file and take
    // their defaults 0.3, 0.4 and 0.5.
    ASSERT_TRUE(Manager()->LoadPreset(0, 0)) << Manager()->GetErrorText();
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.25f);
    EXPECT_FLOAT_EQ(mTable.Get(2).value, 0.75f);
    EXPECT_FLOAT_EQ(mTable.Get(3).value, 0.3f);
    EXPECT_FLOAT_EQ(mTable.Get(4).value, 0.4f);
    EXPECT_FLOAT_EQ(mTable.Get(5).value, 0.5f);
    EXPECT_EQ(NameParam(), "Default");
    // The name is shorter than the parameter, which must keep its full 16 bytes.
    EXPECT_EQ(mTable.Get(7).bytes.size(), 16u);
    EXPECT_EQ(Manager()->GetCurrentPreset(), 0u);
    // The list that InitParamIdsFromTarget fills elsewhere must be empty once a load is over.
    EXPECT_TRUE(Manager()->GetParamList().empty());

    // Five values and a name changed, yet the history may grow by one transaction.
    ASSERT_EQ(presets.undo.GetNbTransactions(), before + 1);
    // Transaction names are numbered from 1, so the newest has the number of the count itself.
    EXPECT_EQ(presets.undo.GetTransactionName(static_cast<std::uint32_t>(before + 1)), "Load Default");
    // A single undo must bring back all five values, both the loaded ones and those set to
    // defaults.
    presets.undo.Undo();
    for (std::int32_t id = 1; id <= 5; ++id)
        EXPECT_FLOAT_EQ(mTable.Get(id).value, 0.5f) << id;
}

TEST_F(LocalPresetManagerTest, HistoryDescriptionNamesTheTransaction)
{
    WriteFile(User("Warm.lp"), PresetText({"0.2"}));
    // The description takes the place of the word "Load" in front of the preset's name, giving
    // "LFO Warm" instead of "Load Warm".
    ASSERT_TRUE(BuildManager(R"(history-description="LFO")")) << Error();
    ASSERT_TRUE(Manager()->LoadPreset(0, 0));
    EXPECT_EQ(mPresets.undo.GetTransactionName(static_cast<std::uint32_t>(mPresets.undo.GetNbTransactions())),
              "LFO Warm");
}

TEST_F(LocalPresetManagerTest, FailedLoadsApplyNothingAndSayWhy)
{
    struct Case
    {
        const char* file;
        std::string text;
        int code;
        const char* message;
    };
    // Code 3 stands for text that does not parse or has no rootnode, 4 for a size that is absent,
    // incomplete or different from the number of values (3 announced, 2 present), and 5 for a
    // param without a value. In NoValue.lp the first param is good, so its 0.9 shows whether
    // values are applied before the whole file has been read.
    const std::vector<Case> cases = {
        {"Mismatch.lp", PresetText({"0.9", "0.9"}, "User", 3), 4, "Corrupted file."},
        {"NoSize.lp", "<rootnode><param value=\"0.9\"/></rootnode>", 4, "Corrupted file."},
        {"BadSize.lp", "<rootnode><size/><param value=\"0.9\"/></rootnode>", 4, "Corrupted file."},
        {"NoValue.lp", "<rootnode><size nb-params=\"2\"/><param value=\"0.9\"/><param id=\"1\"/></rootnode>", 5,
         "Could not read file."},
        {"Broken.lp", "<rootnode><size nb-params=\"1\"><param value=\"0.9\"/></rootnode>", 3, "Could not open file."},
        {"Empty.lp", "", 3, "Could not open file."},
        {"NoRoot.lp", "<other/>", 3, "Could not open file."},
    };
    for (const Case& c : cases)
        WriteFile(User(c.file), c.text);
    ASSERT_TRUE(BuildManager()) << Error();
    LocalPresetManager* manager = Manager();
    for (const Case& c : cases)
    {
        // The list is sorted, unlike the cases, so each file is looked up by name. With no factory
        // presets, its place in the user list is also its index for LoadPreset.
        const auto& users = manager->GetUserPresets();
        // Drops the three characters of ".lp", as the list holds names without the extension.
        const std::string stem = std::string(c.file).substr(0, std::string(c.file).size() - 3);
        const auto index = std::find(users.begin(), users.end(), stem) - users.begin();
        EXPECT_FALSE(manager->LoadPreset(index, 0)) << c.file;
        EXPECT_EQ(manager->GetError(), c.code) << c.file;
        EXPECT_EQ(manager->GetErrorText(), c.message) << c.file;
        // The files carry 0.9 and the parameters start at 0.5, so a value that slipped through
        // would show.
        for (std::int32_t id = 1; id <= 5; ++id)
            EXPECT_FLOAT_EQ(mTable.Get(id).value, 0.5f) << c.file;
    }
    // A failed load must not leave an empty step in the undo history either.
    EXPECT_EQ(mPresets.undo.GetNbTransactions(), 0u);

    // Past the end and below zero are both refused without touching a file.
    EXPECT_FALSE(manager->LoadPreset(99, 0));
    EXPECT_EQ(manager->GetErrorText(), "File not found.");
    EXPECT_FALSE(manager->LoadPreset(-1, 0));
    EXPECT_EQ(manager->GetError(), 2);
    // The preset at 0 exists, but BuildManager defines targets 0 and 1 only, so the target is what
    // fails here.
    EXPECT_FALSE(manager->LoadPreset(0, 2));
    EXPECT_EQ(manager->GetErrorText(), "Could not load/save parameters.");
    const auto& users = manager->GetUserPresets();
    // The index is taken before the file is removed. The list is not refreshed, so the index stays
    // in range and the load gets as far as the file itself, which gives another error than an
    // unknown index.
    const auto empty = std::find(users.begin(), users.end(), "Empty") - users.begin();
    std::filesystem::remove(User("Empty.lp"));
    EXPECT_FALSE(manager->LoadPreset(empty, 0)); // listed, gone since
    EXPECT_EQ(manager->GetErrorText(), "Corrupted file.");
}

TEST_F(LocalPresetManagerTest, PositionsOutsideTheListAreSkippedAndMissingIdsCountInOrder)
{
    // Ids -1 and 7 fall outside the target's positions 0 to 4 and are passed over, but they still
    // count: the third param, having no id, takes position 2 (P3) and the fourth takes position 3
    // (P4).
    WriteFile(User("Ids.lp"), "<rootnode><size nb-params=\"4\"/><param id=\"-1\" value=\"0.9\"/>"
                              "<param id=\"7\" value=\"0.9\"/><param value=\"0.6\"/><param value=\"0.7\"/></rootnode>");
    ASSERT_TRUE(BuildManager()) << Error();
    // Starting from 0.9 keeps the outcomes apart: 0.9 means untouched, 0.6 and 0.7 loaded, 0.5 the
    // default of P5.
    for (std::int32_t id = 1; id <= 5; ++id)
        mTable.Get(id).value = 0.9f;
    ASSERT_TRUE(Manager()->LoadPreset(0, 0));
    // Positions 0 and 1 get no value; only the positions past the four announced go to defaults.
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.9f);
    EXPECT_FLOAT_EQ(mTable.Get(2).value, 0.9f);
    EXPECT_FLOAT_EQ(mTable.Get(3).value, 0.6f);
    EXPECT_FLOAT_EQ(mTable.Get(4).value, 0.7f);
    EXPECT_FLOAT_EQ(mTable.Get(5).value, 0.5f);
}

TEST_F(LocalPresetManagerTest, SavedFilesReadBackAndSaveAgainByteForByte)
{
    ASSERT_TRUE(BuildManager()) << Error();
    mTable.Get(1).value = 0.25f;
    // Five bytes do not fill a whole number of Base64 groups of three, so the text ends in one
    // "=". The zero in second place shows that the data is not handled as a C string, which would
    // end there.
    mTable.Get(6).bytes = {0xFF, 0x00, 0x41, 0x42, 0x43};
    ASSERT_TRUE(Manager()->SavePreset("Mixed", 1, true)) << Manager()->GetErrorText();
    const std::string text = ReadFile(User("Mixed.lp"));
    // Pins the whole layout: the protection flag, the number of params, then one param per
    // position, with data as Base64 and values with six decimals.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n\t<protection flag=\"User\"/>\n"
                    "\t<size nb-params=\"2\"/>\n\t<param id=\"0\" value=\"/wBBQkM=\"/>\n"
                    "\t<param id=\"1\" value=\"0.250000\"/>\n</rootnode>\n\n");
    EXPECT_EQ(Manager()->GetUserPresets(), std::vector<std::string>{"Mixed"});

    // Both parameters are changed first, so the checks after the load can pass only on values from
    // the file. Data also grows to six bytes, one more than was saved.
    mTable.Get(1).value = 0.9f;
    mTable.Get(6).bytes = {0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(Manager()->LoadPreset(0, 1));
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.25f);
    // Cut or padded to the parameter's size.
    EXPECT_EQ(mTable.Get(6).bytes, (std::vector<std::uint8_t>{0xFF, 0x00, 0x41, 0x42, 0x43, 0}));
    // Back to five bytes: saving the padded six would encode the extra zero as well and end in
    // "QkMA" instead of "QkM=".
    mTable.Get(6).bytes = {0xFF, 0x00, 0x41, 0x42, 0x43};
    // With false as the last argument the existing file may be replaced.
    ASSERT_TRUE(Manager()->SavePreset("Mixed", 1, false));
    EXPECT_EQ(ReadFile(User("Mixed.lp")), text);
}

// A host on a German desktop: saved files hold the "C" locale's bytes and load its values.
class LocalPresetManagerInGermanLocale : public LocalPresetManagerTest
{
protected:
    void SetUp() override
    {
        // The locale comes before the base set-up, so the fixture is prepared under it too. If it
        // cannot be entered, the assertion ends SetUp and googletest skips the test body.
        ASSERT_TRUE(mGerman.Enter());
        LocalPresetManagerTest::SetUp();
    }
    // googletest calls TearDown even after a fatal failure in SetUp, so the locale is left in that
    // case too and does not carry over into later tests.
    void TearDown() override { mGerman.Leave(); }

    GermanLocale mGerman;
};

TEST_F(LocalPresetManagerInGermanLocale, SavesTheCLocalesBytesAndLoadsItsValues)
{
    ASSERT_TRUE(BuildManager()) << Error();
    // Besides plain fractions the values hold both ends of the range and 1e-7, which is smaller
    // than six decimals can show.
    const float values[] = {0.71f, 0.125f, 1.0f, 0.0f, 1e-7f};
    for (std::int32_t id = 1; id <= 5; ++id)
        mTable.Get(id).value = values[id - 1];
    // The same manager saves the same values twice, first inside the "C" locale and then in the
    // German one. A failed first save yields an empty string, which cannot match the second file.
    const std::string inC = GermanLocale::InCLocale([this] {
        return Manager()->SavePreset("Numbers", 0, false) ? ReadFile(User("Numbers.lp")) : std::string();
    });
    ASSERT_TRUE(Manager()->SavePreset("Numbers", 0, false)) << Manager()->GetErrorText();
    const std::string saved = ReadFile(User("Numbers.lp"));
    EXPECT_EQ(saved, inC);
    // Checked apart from the comparison, since two files could agree and both be wrong. A number
    // printed under the German locale would read 0,710000.
    EXPECT_NE(saved.find("<param id=\"0\" value=\"0.710000\"/>"), std::string::npos) << saved;

    // Reading takes the number at the start of the text and ignores what follows: a leading blank,
    // a plus sign and an exponent are accepted, and "0.5x" gives 0.5. Under German rules ",5"
    // would be 0.5; here it must give 0.
    WriteFile(Factory("Typed.lp"), PresetText({" 0.71", "+2.5e-1", "0.5x", "0.75 ", ",5"}, "Factory"));
    // The manager is built again so that it lists the new file. Typed is a factory preset and so
    // comes at index 0, before the saved user preset Numbers.
    ASSERT_TRUE(BuildManager()) << Error();
    // None of the expected results is 0.9, so a parameter that was not loaded shows up.
    for (std::int32_t id = 1; id <= 5; ++id)
        mTable.Get(id).value = 0.9f;
    ASSERT_TRUE(Manager()->LoadPreset(0, 0)) << Manager()->GetErrorText();
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.71f);
    EXPECT_FLOAT_EQ(mTable.Get(2).value, 0.25f);
    EXPECT_FLOAT_EQ(mTable.Get(3).value, 0.5f);
    EXPECT_FLOAT_EQ(mTable.Get(4).value, 0.75f);
    EXPECT_FLOAT_EQ(mTable.Get(5).value, 0.0f); // no number before the comma
}

TEST_F(LocalPresetManagerTest, SaveNamesTheTargetAndRefusesAnExistingNameWhenAsked)
{
    ASSERT_TRUE(BuildManager()) << Error();
    ASSERT_TRUE(Manager()->SavePreset("Bright", 0, true));
    EXPECT_EQ(NameParam(), "Bright");
    const std::string first = ReadFile(User("Bright.lp"));
    // With another value in P1 a second save would give different bytes, so the comparisons tell a
    // kept file from a replaced one.
    mTable.Get(1).value = 0.9f;
    // True as the last argument refuses a name that is already there, and the file must stay as it
    // was.
    EXPECT_FALSE(Manager()->SavePreset("Bright", 0, true));
    EXPECT_EQ(Manager()->GetErrorText(), "Preset already existing. Please choose another name.");
    EXPECT_EQ(ReadFile(User("Bright.lp")), first);
    // The same call with false replaces the file.
    EXPECT_TRUE(Manager()->SavePreset("Bright", 0, false));
    EXPECT_NE(ReadFile(User("Bright.lp")), first);
    // Bright is the one preset there is, and saving it also makes it the current one.
    EXPECT_EQ(Manager()->GetCurrentPreset(), 0u);
}

TEST_F(LocalPresetManagerTest, UnsafeNamesWriteNothing)
{
    ASSERT_TRUE(BuildManager()) << Error();
    // The last name is built with an explicit length of 3, because a C string would end at the
    // zero byte and leave the valid name "a".
    for (const std::string& name : std::vector<std::string>{"../x", "", ".", "..", "a/b", std::string("a\0b", 3)})
    {
        EXPECT_FALSE(Manager()->SavePreset(name, 0, false)) << name;
        EXPECT_EQ(Manager()->GetErrorText(), "Could not create file.") << name;
    }
    // From the User folder, "../x" would have landed one level up as x.lp, so that place is
    // checked as well as the folder itself.
    EXPECT_FALSE(Exists(PresetFolder() + "x.lp"));
    EXPECT_TRUE(std::filesystem::is_empty(PresetFolder() + "User"));
}

TEST_F(LocalPresetManagerTest, NamesAreCutToTheNameParameterOnACharacterBoundary)
{
    ASSERT_TRUE(BuildManager()) << Error();
    // 15 bytes of ASCII, then a two-byte character that does not fit.
    const std::string name = "abcdefghijklmno\xC3\xA9z";
    // The two-byte character would take bytes 16 and 17 of a 16-byte parameter. Cutting inside it
    // would leave half a UTF-8 sequence, so it goes as a whole, and the "z" behind it is dropped
    // too, not moved up.
    Manager()->SetPresetNameParam(0, name);
    EXPECT_EQ(mTable.Get(7).bytes.size(), 16u);
    EXPECT_EQ(NameParam(), "abcdefghijklmno");
    // Target 5 does not exist and target 1 has no name parameter; both calls must leave the name
    // of target 0 alone.
    Manager()->SetPresetNameParam(5, "ignored");
    Manager()->SetPresetNameParam(1, "no name parameter");
    EXPECT_EQ(NameParam(), "abcdefghijklmno");
}

TEST_F(LocalPresetManagerTest, AFailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(BuildManager()) << Error();
    ASSERT_TRUE(Manager()->SavePreset("Kept", 0, true));
    const std::string before = ReadFile(User("Kept.lp"));
    // Writing past the file size limit raises SIGXFSZ, which by default ends the process. When it
    // is ignored, the write fails with an error that the manager can report.
    const auto old = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // A preset of five values is far longer than 64 bytes, so the save cannot finish. Only the
    // soft limit is lowered, as a process may raise that again up to the hard limit.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved2 = Manager()->SavePreset("Kept", 0, false);
    // The limit holds for the whole process, so it and the signal handler are put back before the
    // checks, which may write output of their own.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old);
    EXPECT_FALSE(saved2);
    // The failure may come up on creating the file or on writing it, so either text will do.
    EXPECT_TRUE(Manager()->GetErrorText() == "Could not create file."
                || Manager()->GetErrorText() == "Could not write in file.")
        << Manager()->GetErrorText();
    // Writing straight over the old file would have cut it short; its content must come through
    // the failed save unchanged.
    EXPECT_EQ(ReadFile(User("Kept.lp")), before);
}

TEST_F(LocalPresetManagerTest, DeleteRemovesUserPresetsOnly)
{
    // The folder and the flag disagree on purpose: Default lies in Factory but is flagged User,
    // Locked lies in User but is flagged Factory. Either sign is enough to refuse the deletion.
    WriteFile(Factory("Default.lp"), PresetText({"0.5"}, "User"));
    WriteFile(User("Locked.lp"), PresetText({"0.5"}, "Factory"));
    WriteFile(User("Mine.lp"), PresetText({"0.5"}));
    // The flag of a file that does not parse cannot be read, so it is kept and not taken for a
    // user preset.
    WriteFile(User("Torn.lp"), "<rootnode><size");
    ASSERT_TRUE(BuildManager()) << Error();
    LocalPresetManager* manager = Manager();
    // Default takes index 0, which makes Locked 1, Mine 2 and Torn 3.
    ASSERT_EQ(manager->GetUserPresets(), (std::vector<std::string>{"Locked", "Mine", "Torn"}));

    EXPECT_FALSE(manager->DeletePreset(0));
    EXPECT_EQ(manager->GetErrorText(), "Removing factory presets is not allowed.");
    EXPECT_TRUE(Exists(Factory("Default.lp")));
    EXPECT_FALSE(manager->DeletePreset(1));
    EXPECT_EQ(manager->GetError(), 9);
    EXPECT_TRUE(Exists(User("Locked.lp")));
    EXPECT_FALSE(manager->DeletePreset(3));
    EXPECT_EQ(manager->GetErrorText(), "Could not open file.");
    EXPECT_TRUE(Exists(User("Torn.lp")));
    EXPECT_FALSE(manager->DeletePreset(9));
    EXPECT_EQ(manager->GetError(), 2);

    // The successful deletion comes last, since it shifts the indices behind it. The list is up to
    // date afterwards without a call to RefreshPresetLists.
    EXPECT_TRUE(manager->DeletePreset(2));
    EXPECT_FALSE(Exists(User("Mine.lp")));
    EXPECT_EQ(manager->GetUserPresets(), (std::vector<std::string>{"Locked", "Torn"}));
}

TEST_F(LocalPresetManagerTest, StepSlotsWrapAroundAndDoNothingWithoutPresets)
{
    ASSERT_TRUE(BuildManager()) << Error();
    UI::SignalSlotEntry next;
    ASSERT_TRUE(Manager()->GetSlot("LoadNext", next));
    // any_cast needs the exact function type that the slot was stored with and throws on any
    // other. With both lists empty the call must not load anything or open an undo step.
    boost::any_cast<std::function<void()>>(next.value)();
    EXPECT_EQ(mPresets.undo.GetNbTransactions(), 0u);

    WriteFile(Factory("A.lp"), PresetText({"0.11"}, "Factory"));
    WriteFile(User("B.lp"), PresetText({"0.22"}));
    WriteFile(User("C.lp"), PresetText({"0.33"}));
    // These files were written after the build, so the lists have to be read again. The slot
    // fetched before stays usable, as the manager is the same.
    Manager()->RefreshPresetLists();
    UI::SignalSlotEntry previous;
    UI::SignalSlotEntry index;
    ASSERT_TRUE(Manager()->GetSlot("LoadPrevious", previous));
    ASSERT_TRUE(Manager()->GetSlot("LoadIdx", index));
    // A, B and C have the indices 0, 1 and 2. Stepping back before anything was loaded ends on the
    // last one, 2, and the step forward from there wraps to 0.
    boost::any_cast<std::function<void()>>(previous.value)();
    EXPECT_EQ(Manager()->GetCurrentPreset(), 2u);
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.33f);
    boost::any_cast<std::function<void()>>(next.value)();
    EXPECT_EQ(Manager()->GetCurrentPreset(), 0u);
    boost::any_cast<std::function<void(int)>>(index.value)(1);
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.22f);
    // Unlike the step slots, LoadIdx does not wrap: 3 and -1 lie outside 0 to 2 and leave B as the
    // current preset.
    boost::any_cast<std::function<void(int)>>(index.value)(3);
    boost::any_cast<std::function<void(int)>>(index.value)(-1);
    EXPECT_EQ(Manager()->GetCurrentPreset(), 1u);
}

TEST_F(LocalPresetManagerTest, WidgetsGiveAllTheirParametersThePrioritaryFirstAndHiddenOnesAreNotSaved)
{
    ASSERT_TRUE(Build(R"(<testknob title="Knob A" ids="1,2" x="0" y="0" w="10" h="10"/>
                         <testknob title="Knob B" ids="3,4" x="0" y="0" w="10" h="10"/>
                         <smartcomponent title="Group" x="0" y="0" w="100" h="100">
                           <testknob title="Inner" ids="5" x="0" y="0" w="10" h="10"/>
                         </smartcomponent>)",
                      R"(<localpresetmanager title="Presets" extension="lp" path="lp" prioritary-param="1"
                              save-only-shown-targets="1">
                           <controlled-block>
                             <controlled name="Knob A"/><controlled name="Knob B"/>
                             <controlled name="Group" recursive="1"/><controlled name="Nothing"/>
                           </controlled-block>
                         </localpresetmanager>)"))
        << Error();
    // Fills the list that GetParamList returns; a load or save is not needed for that.
    ASSERT_TRUE(Manager()->InitParamIdsFromTarget(0));
    std::vector<std::uint32_t> ids;
    for (const auto& entry : Manager()->GetParamList())
        ids.push_back(entry.id);
    // prioritary-param="1" picks the second id of a widget and puts it at the front of the whole
    // list. Knob A gives 2, 1; Knob B then puts 4 in front and 3 at the end, giving 4, 2, 1, 3.
    // Inner has a single id, so 5 is just appended. It is found through recursive="1", and the
    // unknown name "Nothing" adds no entry.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{4, 2, 1, 3, 5}));

    // Shown only on a showing window: put the root on the desktop, hide one knob.
    mRoot->addToDesktop(0);
    mRoot->setVisible(true);
    // Knob A holds ids 2 and 1, which are at positions 1 and 2 of the list above.
    mBuilder->GetContext().FindComponent("Knob A")->setVisible(false);
    ASSERT_TRUE(Manager()->SavePreset("Shown", 0, true));
    const std::string text = ReadFile(User("Shown.lp"));
    // Three of five are saved and the size counts those three, but they keep their positions 0, 3
    // and 4 from the full list. The numbers are not closed up, so each value still belongs to the
    // same parameter.
    EXPECT_NE(text.find("<size nb-params=\"3\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<param id=\"0\""), std::string::npos) << text;
    EXPECT_EQ(text.find("<param id=\"1\""), std::string::npos) << text;
    EXPECT_EQ(text.find("<param id=\"2\""), std::string::npos) << text;
    EXPECT_NE(text.find("<param id=\"3\""), std::string::npos) << text;
    EXPECT_NE(text.find("<param id=\"4\""), std::string::npos) << text;
    // Undoes addToDesktop, so the root does not stay behind as a window of its own.
    mRoot->removeFromDesktop();
}

TEST_F(LocalPresetManagerTest, SaveAllTargetsCoversEveryTarget)
{
    ASSERT_TRUE(BuildManager(R"(save-all-targets="1")")) << Error();
    ASSERT_TRUE(Manager()->InitParamIdsFromTarget(1));
    // Target 1 alone has two parameters. With save-all-targets the list holds 5 + 2 = 7, so P1,
    // which is in both targets, counts twice.
    EXPECT_EQ(Manager()->GetParamList().size(), 7u);
}

TEST_F(LocalPresetManagerTest, GuiXmlErrorsStopTheBuild)
{
    const std::string head = R"(<localpresetmanager title="Presets" )";
    // Starts with the ">" that closes the opening tag, so a case can put its attributes between
    // head and block.
    const std::string block = R"(><controlled-block><controlled param="P1"/></controlled-block></localpresetmanager>)";
    struct Case
    {
        std::string actions;
        std::string error;
    };
    // An absent path and an empty one have separate errors, and so do a handler name that matches
    // no component and one whose component is not a GuiHandler.
    const std::vector<Case> cases = {
        {head + R"(extension="lp" path="lp"><controlled-block><controlled name="x" param="P1"/></controlled-block></localpresetmanager>)",
         "Presets: controlled can't have both 'name' and 'param' attribute."},
        {head + R"(extension="lp" path="lp"><controlled-block><controlled/></controlled-block></localpresetmanager>)",
         "Presets: controlled requires either 'name' or 'param' attribute."},
        {head + R"(path="lp")" + block, "Presets: Attribute (extension) required not defined"},
        {head + R"(extension="lp")" + block, "Presets: Attribute (path) required not defined"},
        {head + R"(extension="lp" path="")" + block, "Local Preset Manager : The preset path is empty."},
        {head + R"(extension="lp" path="lp" handler="Nobody")" + block,
         "Local Preset Manager : handler Nobody not found."},
        {head + R"(extension="lp" path="lp" handler="Plain")" + block,
         "Local Preset Manager : handler Plain not a GuiHandler."},
    };
    for (const Case& c : cases)
    {
        // Plain is there for the last case: it can be found by name but does not implement
        // GuiHandler.
        EXPECT_FALSE(Build(R"(<smartcomponent title="Plain" x="0" y="0" w="1" h="1"/>)", c.actions)) << c.actions;
        EXPECT_EQ(Error(), c.error);
    }
}

// A handler that records what the manager tells it.
class RecordingHandler : public UI::SmartComponent, public LocalPresetManager::GuiHandler
{
public:
    explicit RecordingHandler(const std::string& name) : SmartComponent(name) {}
    void OnPresetNameChanged(std::size_t target, const std::string& name) override
    {
        // Joins target and name, as in "0 Warm", so that one comparison checks both.
        heard.push_back(std::to_string(target) + " " + name);
    }
    std::vector<std::string> heard;
};

TEST_F(LocalPresetManagerTest, HandlersHearNameChangesAndTheLinkIsCutFromEitherSide)
{
    ASSERT_TRUE(BuildManager()) << Error();
    auto handler = std::make_unique<RecordingHandler>("Handler");
    // The handler is not part of the built GUI, so it is entered by hand for Create to find by
    // name. The entry is taken out again right after Create, because the handler is owned here and
    // would leave a dangling pointer in the context.
    mBuilder->GetContext().mComponents["Handler"] = handler.get();
    // Rebuilding links the handler by name.
    auto* context = &mBuilder->GetContext();
    // Parsed once and kept, as the second Create further down reads the same node.
    XmlTextDocument xml(R"(<localpresetmanager title="Second" extension="lp" path="lp" handler="Handler">
                             <controlled-block preset-name-param="Name"><controlled param="P1"/></controlled-block>
                           </localpresetmanager>)",
                        false);
    // Create hands back a plain pointer; the unique_ptr takes it over, so that the test decides
    // when the manager goes.
    std::unique_ptr<LocalPresetManager> second(LocalPresetManager::Create(xml.GetFirstNode(), "Second", *context));
    mBuilder->GetContext().mComponents.erase("Handler");
    EXPECT_EQ(handler->GetManager(), second.get());

    const char bytes[] = "Warm";
    // The change goes to the parameter table directly and not through the manager, so the handler
    // hears of it only if the manager listens to its name parameter. The length of 4 leaves out
    // the terminating zero.
    mTable.SetData(0, 7, bytes, 4); // a change from elsewhere (a restored state)
    EXPECT_EQ(handler->heard, std::vector<std::string>{"0 Warm"});
    // P1 is controlled by the manager but is not a name parameter, so the handler must not be
    // told.
    mTable.SetValue(0, 1, 0.3f);
    EXPECT_EQ(handler->heard.size(), 1u);

    // First order: the manager goes while the handler lives on, and the handler must forget it.
    second.reset();
    EXPECT_EQ(handler->GetManager(), nullptr);

    mBuilder->GetContext().mComponents["Handler"] = handler.get();
    second.reset(LocalPresetManager::Create(xml.GetFirstNode(), "Second", *context));
    mBuilder->GetContext().mComponents.erase("Handler");
    // Second order: the handler goes first. The manager is still listening, so the next name
    // change would call into freed memory if the link were not cut.
    handler.reset();
    mTable.SetData(0, 7, bytes, 4); // the manager no longer reaches the destroyed handler
}

TEST_F(LocalPresetManagerTest, InsideTheInstalledBundleUserPresetsGoToTheUserDataFolder)
{
    // Lets the test choose the module path, so that a bundle can be laid out in the test's own
    // folder.
    class InstalledResources : public Resources
    {
    public:
        explicit InstalledResources(const std::string& module) : Resources(module) {}
    };
    // The usual layout of a VST3 bundle on Linux, with the module in a folder named for the
    // architecture and the resources beside that folder under Contents.
    const std::string bundle = mEnv.MakeDir("Plugins/Product.vst3/Contents");
    const std::string module = bundle + "/x86_64-linux/Product.so";
    WriteFile(module, "");
    const InstalledResources installed(module);
    const std::string resources = bundle + "/resources/";
    EXPECT_EQ(LocalPresetManager::PresetFolderFor(resources, "lfo"), bundle + "/resources/lfo/");
    // Factory presets stay in the bundle, while user presets go below the user's data folder, in a
    // folder named after the module (Product.so gives Product).
    EXPECT_EQ(LocalPresetManager::UserFolderFor(installed, resources, "lfo"),
              mEnv.DataHome() + "/Velquin/Product/lfo/User/");
    // The same module with resources outside its bundle: the user folder stays beside them.
    EXPECT_EQ(LocalPresetManager::UserFolderFor(installed, mResources, "lfo"), mResources + "lfo/User/");
}

} // namespace
} // namespace Velquin::Testing

namespace Velquin::Testing {
namespace {

// Internal parameters (the product's name parameter among them) have the top bit of their id set, so
// their ids read as negative numbers: they are parameters all the same.
TEST_F(LocalPresetManagerTest, InternalParametersWithTheTopBitSetAreBound)
{
    // 0x80000003 reads as -2147483645 in a signed 32-bit id, so code that took a negative id for
    // "not found" would drop this parameter.
    const auto internalName = static_cast<std::int32_t>(0x80000003u);
    const auto internalRate = static_cast<std::int32_t>(0x80000004u);
    TestParam& name = mTable.Add(internalName, "Internal Name");
    name.data = true;
    name.bytes.assign(16, 0);
    mTable.Add(internalRate, "Internal Rate", 0.5f);
    mNames["Internal Name"] = internalName;
    mNames["Internal Rate"] = internalRate;
    WriteFile(Factory("Fast.lp"), PresetText({"0.8", "0.3"}, "Factory"));
    ASSERT_TRUE(Build("", R"(<localpresetmanager title="Presets" extension="lp" path="lp">
              <controlled-block preset-name-param="Internal Name">
                <controlled param="Internal Rate"/><controlled param="P1"/>
              </controlled-block>
            </localpresetmanager>)"))
        << Error();
    // One load covers both uses: Internal Rate as a controlled parameter at position 0 and
    // Internal Name as the place for the preset's name.
    ASSERT_TRUE(Manager()->LoadPreset(0, 0)) << Manager()->GetErrorText();
    EXPECT_FLOAT_EQ(mTable.Get(internalRate).value, 0.8f);
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.3f);
    EXPECT_EQ(NameParam(), "Fast");
    // Only the first four bytes are compared, as the parameter keeps its 16 bytes and the name
    // fills four.
    EXPECT_EQ(std::string(mTable.Get(internalName).bytes.begin(), mTable.Get(internalName).bytes.begin() + 4), "Fast");
}

// The product's own files: its local presets GUI and message popup, included by a main file, over a copy
// of its resources (the copy is writable, the checkout is never written to).
TEST_F(LocalPresetManagerTest, TheProductsLfoPresetsBuildAndLoad)
{
    const std::filesystem::path shipped = std::filesystem::path(VELQUIN_SOURCE_DIR) / "resources";
    for (const char* file : {"TESSARIN-Q_localpresets_gui.xml", "TESSARIN-Q_messagepopup_gui.xml"})
        std::filesystem::copy_file(shipped / file, mResources + file);
    std::filesystem::copy(shipped / "localpresets", mResources + "localpresets",
                          std::filesystem::copy_options::recursive);
    // The popup's check box draws its mark in the shipped icon font.
    std::filesystem::copy(VELQUIN_FONTS_DIR, mResources + "fonts", std::filesystem::copy_options::recursive);
    // Replaces the names from SetUp, so the names used by the shipped GUI lead to parameters of
    // the test table. P1 stands in for the rate, P2 for the waveform.
    mNames = {{"LFO_Rate", 1}, {"LFO_Waveform", 2}, {"LFO Preset Name", 7}};
    // Three items spread over 0 to 1 as 0, 0.5 and 1, so Square, the last, is the 1.0 expected for
    // Square Chop below.
    mTable.Get(2).items = {"Sine", "Triangle", "Square"};
    mTable.Get(7).bytes.assign(64, 0);

    // The actions are left empty, as the manager comes out of the included file; that is why it is
    // fetched by its title.
    ASSERT_TRUE(Build(R"(<xmlfile_component title="LFO Presets" filename="TESSARIN-Q_localpresets_gui.xml"/>
                         <xmlfile_component title="Messages" filename="TESSARIN-Q_messagepopup_gui.xml"/>)",
                      ""))
        << Error();
    LocalPresetManager* manager = Manager("LFO Preset Manager");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetFactoryPresets(),
              (std::vector<std::string>{"Default", "Fast Wobble", "Slow Sweep", "Square Chop", "Rhythmic/Pulse",
                                        "Rhythmic/Ramp Step"}));
    // Goes through all six presets in the list, so a shipped file that does not parse or does not
    // fit the target is reported with its index and error.
    for (std::int64_t i = 0; i < 6; ++i)
        EXPECT_TRUE(manager->LoadPreset(i, 0)) << i << " " << manager->GetErrorText();
    ASSERT_TRUE(manager->LoadPreset(3, 0));
    EXPECT_FLOAT_EQ(mTable.Get(1).value, 0.7f);
    EXPECT_FLOAT_EQ(mTable.Get(2).value, 1.0f);
    EXPECT_EQ(manager->GetPresetNameParam(0), "Square Chop");
    // The words before the name come from the included GUI; without a description they would be
    // "Load".
    EXPECT_EQ(mPresets.undo.GetTransactionName(static_cast<std::uint32_t>(mPresets.undo.GetNbTransactions())),
              "LFO preset Square Chop");
    // The copy is writable, so the file system would allow the deletions; the refusal has to come
    // from the manager.
    for (std::int64_t i = 0; i < 6; ++i)
        EXPECT_FALSE(manager->DeletePreset(i));
}

} // namespace
} // namespace Velquin::Testing
