/*
 * Runs the pack exports of a SoundDesigner and compares the files they leave, byte for byte where
 * the layout is fixed. A test attaches presets to one of two managers, builds a designer on that
 * manager, loads the pack and calls Run or RunInApp, which wait for the task before any file or
 * info text is read. The fixture points the export folder preference of both managers at the same
 * folder. The process's time zone is held at UTC during a test, because the in-app package names a
 * folder after its start time. Failed and cancelled runs are also checked for what must not be on
 * disk.
 */
#include "GuidelineTestSupport.h"
#include "SoundDesignerTestSupport.h"

#include "basictools/ProductTable.h"
#include "basictools/tests/TestEnv.h"
#include "jucevelquinlib/src/PresetBrowser/FolderArchive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
using JuceVelquinLib::Testing::FilesBelow;
using JuceVelquinLib::Testing::ReadText;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// 2020-08-14 09:05:00 UTC.
constexpr std::time_t kExportTime = 1597395900;
// kExportTime as the package writes it: 1597395900 is 32700 seconds into its day, so 9 hours and 5
// minutes. Seconds are not part of the name, so two runs in the same minute share a folder.
constexpr const char* kDated = "20200814_09h05";
// A product whose display name has no dot, named by a sample's prefix text.
constexpr int kPrefixProduct = 14;

// The dated folder's name is local time: the tests read it in UTC.
class UtcZone
{
public:
    UtcZone()
    {
        // The value is copied at once, since the setenv below may invalidate the pointer that
        // getenv returned.
        if (const char* zone = std::getenv("TZ"))
            mSaved = zone;
        // The last argument replaces a zone already set. tzset then makes the C library take up
        // the change, as not every local-time function reads TZ again by itself.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcZone()
    {
        // A zone that was not set is unset again rather than set to an empty text, which would be
        // a setting of its own.
        if (mSaved)
            setenv("TZ", mSaved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set before the test, which is different from holding an empty text.
    std::optional<std::string> mSaved;
};

// The samples each preset plays, by preset name, as the plug-in's controller would list them.
class SamplesManager : public JuceVelquinLib::Testing::PlaylistManager
{
public:
    // Appends to the caller's list and never clears it; a preset without an entry in the map adds
    // nothing.
    void AddPresetSamplesToExport(PresetData& preset, std::vector<FileToExport>& files) override
    {
        const auto found = samples.find(preset.mId.mName);
        if (found != samples.end())
            files.insert(files.end(), found->second.begin(), found->second.end());
    }
    // Keyed by the preset's name alone, so presets of the same name in two products would share
    // one list. An entry gives the source file, its relative path and an optional prefix text that
    // names a product.
    std::map<std::string, std::vector<FileToExport>> samples;
};

// Gives each test an export folder, a fixed time zone and a second manager that can list samples.
// Tests without samples use the base fixture's mManager.
class PackExporterTest : public SoundDesignerFixture
{
protected:
    PackExporterTest()
    {
        // The folder has to exist before an export starts: the exports report a failure on a
        // missing folder instead of making it.
        fs::create_directories(Exports());
        mSamples.preferences[SoundDesigner::kExportFolderPreference] = Exports();
        mManager.preferences[SoundDesigner::kExportFolderPreference] = Exports();
    }

    std::string Exports() const { return mRoot.Path() + "/Exports"; }

    // Takes the designer before the type, while the PresetDataId constructor takes the type first.
    // Both are strings, so the compiler would not notice a swap.
    static PresetDataId Entry(const std::string& name, const std::string& designer, const std::string& type,
                              std::int32_t product, const std::vector<std::string>& styles, const std::string& comment)
    {
        PresetDataId id(kPack, name, type, designer);
        id.mInstrument = product;
        id.mIsFactory = true;
        id.mCharacteristics = styles;
        id.mComment = comment;
        return id;
    }

    // Two presets by Ann and one by Bob; types "Pad", "Bass" and "bass"; two products.
    void AttachSmallPack(IPresetManager* manager = nullptr)
    {
        // The order here is the order of mPaths: 0 is Alpha Pad, 1 is Beta Bass, 2 is Gamma, and
        // the tests damage files by these indices. Tests that expect two product groups need the
        // current product to be other than 12.
        const std::int32_t product = GetCurrentProductIndex();
        Attach({Entry("Alpha Pad", "Ann", "Pad", product, {"Dark", "Soft"}, "Warm, soft pad."),
                Entry("Beta Bass", "Bob", "Bass", 12, {}, "Deep bass."),
                Entry("Gamma", "Ann", "bass", product, {"Dark"}, "Low, low, low.")},
               manager);
    }

    // Runs one export to its end; answers its text.
    static std::string Run(SoundDesigner& designer, SoundDesigner::ExportKind kind)
    {
        // Polling first collects a task that has already ended, so one designer can run several
        // exports in a row.
        designer.PollTask();
        designer.StartExport(kind);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // that return void.
        EXPECT_TRUE(WaitForEnd(designer));
        return designer.GetInfoText();
    }

    // The in-app export with its start fixed at kExportTime.
    static std::string RunInApp(SoundDesigner& designer)
    {
        designer.PollTask();
        // StartExport takes only the kind of export, so the job is prepared here, its start time
        // replaced and the export step started by hand. Every path with kDated in it depends on
        // this.
        SoundDesigner::ExportJob job = designer.PrepareExport(SoundDesigner::kExportInApp);
        job.mStartTime = kExportTime;
        // The job is copied into the task, but the designer is held by reference and must outlive
        // it; waiting for the end below sees to that.
        designer.StartTask([&designer, job] { designer.ExportToInApp(job); });
        EXPECT_TRUE(WaitForEnd(designer));
        return designer.GetInfoText();
    }

    // The folder around the dated one. The zip has the same name with ".zip" added and lies beside
    // it.
    std::string Package() const { return Exports() + "/Deep Bass_InApp"; }

    std::string WriteSample(const std::string& name, const std::string& bytes)
    {
        // Returns the full path, ready to be the source file of a sample entry. The folder is made
        // first because a file stream does not create directories, and the unnamed stream closes
        // at the end of its statement, so the bytes are on disk when the path is returned.
        const std::string path = mRoot.Path() + "/Samples/" + name;
        fs::create_directories(mRoot.Path() + "/Samples");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Built before the constructor's body runs and destroyed with the fixture, so the old zone is
    // back before the next test.
    UtcZone mZone;
    // A test that needs samples passes this manager both to AttachSmallPack and to the designer,
    // so that the presets and their sample lists come from the same place.
    SamplesManager mSamples;
};

// --- The description, the table, the comments and the spelling issues.

TEST_F(PackExporterTest, TheTextExportsOfASmallPackByteForByte)
{
    AttachSmallPack();
    // Any product's tool exports the pack's presets of every product.
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));

    EXPECT_EQ(Run(designer, SoundDesigner::kExportYaml), "Successfully exported to .YAML");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoSuccess);
    EXPECT_DOUBLE_EQ(designer.GetProgress(), 1.0);
    const std::string productSlug = GetProductSlug(GetCurrentProductIndex());
    const std::string slug12 = GetProductSlug(12);
    // The expected products stand in order of their index, so the current product's lines come
    // before those of product 12 only if its index is lower.
    const bool ownFirst = GetCurrentProductIndex() < 12;
    const std::string ownLines = "    - slug: " + productSlug + "\n      nb: 2\n";
    const std::string lines12 = "    - slug: " + slug12 + "\n      nb: 1\n";
    // Types are counted by their exact spelling, sorted by bytes and printed in lower case:
    // "Bass", "Pad" and "bass" give the lines bass, pad, bass with one preset each. Ann has two
    // presets but is named once, and each designer is followed by " , ", the last one too.
    EXPECT_EQ(ReadText(Exports() + "/Deep Bass_info.yml"),
              "---\n"
              "  product_id: TBD\n"
              "  slug: TBD\n"
              "  is_inapp: true\n"
              "  name: Deep Bass\n"
              "  baseline: TBD\n"
              "  intro_phrase: TBD\n"
              "  sound_designer: Ann , Bob , \n"
              "  preset_count: 3\n"
              "  price: 500\n"
              "  title_color: 0xFFFF0000\n"
              "  bg_color: 0xFF0000FF\n"
              "  description: TBD\n"
              "\n"
              "  previewable: \n"
              "    - \n    - \n    - \n    - \n    - \n"
              "\n"
              "  all_presets: \n"
              "    - Alpha Pad\n"
              "    - Beta Bass\n"
              "    - Gamma\n"
              "\n"
              "  sounds_distribution: \n"
              "    - type: bass\n      nb: 1\n"
              "    - type: pad\n      nb: 1\n"
              "    - type: bass\n      nb: 1\n"
              "\n"
              "  plugins_distribution: \n" +
                  (ownFirst ? ownLines + lines12 : lines12 + ownLines) +
                  "\n"
                  "  demo_songs: \n"
                  "    - title:\n"
                  "      file:\n");

    EXPECT_EQ(Run(designer, SoundDesigner::kExportCsv), "Successfully exported to CSV");
    const std::string own = GetProductName(GetCurrentProductIndex());
    // Fields are not quoted, so commas are dropped from the comment: "Warm, soft pad." becomes
    // "Warm soft pad.". Styles begin with a blank and each is followed by one, which gives " Dark
    // Soft " for two and a single blank for none. The type keeps its case here, unlike in the
    // description.
    EXPECT_EQ(ReadText(Exports() + "/Deep Bass.csv"),
              "Preset,Designer,Bank,Instrument,Type,Styles,Comment\n"
              "Alpha Pad,Ann,Deep Bass," + own + ",Pad, Dark Soft ,Warm soft pad.\n"
              "Beta Bass,Bob,Deep Bass," + GetProductName(12) + ",Bass, ,Deep bass.\n"
              "Gamma,Ann,Deep Bass," + own + ",bass, Dark ,Low low low.\n");

    EXPECT_EQ(Run(designer, SoundDesigner::kExportComments), "Successfully exported comments to text");
    // Commas stay in this format, and an empty line follows each comment, the last one included.
    EXPECT_EQ(ReadText(Exports() + "/Deep Bass_COMMENTS.txt"),
              "[Alpha Pad] Warm, soft pad.\n\n[Beta Bass] Deep bass.\n\n[Gamma] Low, low, low.\n\n");
}

// A designer is skipped when the name already occurs anywhere in the text collected so far, not
// only when it is equal to an earlier name. The order of the presets therefore decides the result.
TEST_F(PackExporterTest, ADesignerInsideAnEarlierOneIsLeftOut)
{
    struct Case
    {
        std::string pack;
        Names designers; // of the presets "P1", "P2"
        std::string line;
    };
    // "Ann" is found inside "Anne" and left out, whereas "Anne" is not found inside "Ann" and is
    // added.
    const std::vector<Case> cases = {
        {"Anne First", {"Anne", "Ann"}, "  sound_designer: Anne , \n"},
        {"Ann First", {"Ann", "Anne"}, "  sound_designer: Ann , Anne , \n"},
    };
    std::vector<PresetDataId> ids;
    for (const Case& c : cases)
        for (std::size_t i = 0; i < c.designers.size(); ++i)
        {
            // Builds the names "P1" and "P2"; adding to the character '1' works for up to nine
            // designers.
            ids.push_back(Entry(std::string("P") + static_cast<char>('1' + i), c.designers[i], "Pad",
                                GetCurrentProductIndex(), {}, "A."));
            // Entry fills in kPack, so the pack is replaced afterwards. Both packs are attached
            // together and one designer loads them in turn.
            ids.back().mPack = c.pack;
        }
    Attach(ids);
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    for (const Case& c : cases)
    {
        ASSERT_TRUE(designer.LoadPack(c.pack)) << c.pack;
        ASSERT_EQ(Run(designer, SoundDesigner::kExportYaml), "Successfully exported to .YAML");
        const std::string yaml = ReadText(Exports() + "/" + c.pack + "_info.yml");
        // The leading line break ties the match to the start of a line, so the whole line has to
        // be equal.
        EXPECT_NE(yaml.find("\n" + c.line), std::string::npos) << c.pack << "\n" << yaml;
    }
}

TEST_F(PackExporterTest, TheSpellingFileHoldsTheLastValidationsSpellingIssuesOnly)
{
    AttachSmallPack();
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));

    // No spelling issue: an empty file, and no empty list of the code appears among the warnings.
    EXPECT_EQ(Run(designer, SoundDesigner::kExportSpellIssues), "Successfully exported spell issues to text");
    EXPECT_EQ(ReadText(Exports() + "/preset_spell_issues.txt"), "");
    EXPECT_TRUE(designer.GetWarnings().empty());

    designer.PollTask();
    // The issues are put straight into the warning list in place of a validation run. The "too
    // short" issue stands between the two spelling issues, so the file shows both that other codes
    // are filtered out and that the order is kept. "Warm Pad" is no preset of this pack: the text
    // comes from the issues alone, one detail to a line.
    ASSERT_TRUE(designer.WithIssueLists([](PresetGuidelineChecker&, PresetGuidelineChecker& warnings) {
        const PresetData preset = MakeGoodPreset();
        warnings.AddIssueForPreset(kCommentSpelling, "Warm Pad:   wrd -> (word, ward), xqz", preset, 0);
        warnings.AddIssueForPreset(kCommentTooShort, "too short", preset, 0);
        warnings.AddIssueForPreset(kCommentSpelling, "Gamma:   lw -> (low)", preset, 2);
    }));
    EXPECT_EQ(Run(designer, SoundDesigner::kExportSpellIssues), "Successfully exported spell issues to text");
    EXPECT_EQ(ReadText(Exports() + "/preset_spell_issues.txt"),
              "Warm Pad:   wrd -> (word, ward), xqz\nGamma:   lw -> (low)\n");
}

TEST_F(PackExporterTest, ACancelledCsvKeepsTheHeaderAndTheLinesWritten)
{
    AttachSmallPack();
    CancellingDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    // Lets one preset through before the cancel takes effect, so of three lines only Alpha Pad's
    // is written.
    designer.mCancelAfter = 1;
    EXPECT_EQ(Run(designer, SoundDesigner::kExportCsv), "Export cancelled");
    // A cancelled export counts neither as a success nor as a failure, yet its progress still ends
    // at 1.
    EXPECT_EQ(designer.GetInfoStatus(), kInfoBusy);
    EXPECT_DOUBLE_EQ(designer.GetProgress(), 1.0);
    EXPECT_EQ(ReadText(Exports() + "/Deep Bass.csv"),
              "Preset,Designer,Bank,Instrument,Type,Styles,Comment\nAlpha Pad,Ann,Deep Bass," +
                  GetProductName(GetCurrentProductIndex()) + ",Pad, Dark Soft ,Warm soft pad.\n");
}

TEST_F(PackExporterTest, AnUnreadablePresetHasNoCsvLine)
{
    AttachSmallPack();
    // Index 1 is Beta Bass, in the middle, so the export has to go on past the bad file to reach
    // Gamma.
    std::ofstream(mPaths[1], std::ios::trunc) << "not a preset";
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    // The preset is skipped without a word: the result is still a success, whereas the in-app
    // export reports an error for such a file.
    EXPECT_EQ(Run(designer, SoundDesigner::kExportCsv), "Successfully exported to CSV");
    const std::string csv = ReadText(Exports() + "/Deep Bass.csv");
    EXPECT_EQ(csv.find("Beta Bass"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\nGamma,"), std::string::npos) << csv;
}

TEST_F(PackExporterTest, AnExportFolderThatCannotBeWrittenIsAFailure)
{
    AttachSmallPack();
    // A missing folder makes the open fail for every user; taking away write permission would not
    // stop a test run as root.
    mManager.preferences[SoundDesigner::kExportFolderPreference] = Exports() + "/missing";
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    // The description too: its failure is no success.
    for (const SoundDesigner::ExportKind kind : {SoundDesigner::kExportYaml, SoundDesigner::kExportCsv,
                                                 SoundDesigner::kExportComments, SoundDesigner::kExportSpellIssues})
    {
        EXPECT_EQ(Run(designer, kind), "Error when trying to open file") << kind;
        EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure) << kind;
    }
    // The in-app package cannot make its folder: the task ends with the file system's text.
    Run(designer, SoundDesigner::kExportInApp);
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
    // The rest of the text comes from the file system and differs between platforms, so only the
    // folder's name is looked for.
    EXPECT_NE(designer.GetInfoText().find("missing"), std::string::npos) << designer.GetInfoText();
    EXPECT_FALSE(fs::exists(Exports() + "/missing"));
}

TEST_F(PackExporterTest, WithoutAFolderPreferenceTheExportsGoToTheDesktop)
{
    // Has to live until the last check, since the desktop path is asked of it.
    Velquin::Testing::TestEnv env;
    AttachSmallPack();
    // Takes away the folder that the fixture's constructor had set, which leaves the designer with
    // its fallback.
    mManager.preferences.clear();
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    EXPECT_EQ(Run(designer, SoundDesigner::kExportComments), "Successfully exported comments to text");
    EXPECT_TRUE(fs::is_regular_file(env.Desktop() + "/Deep Bass_COMMENTS.txt"));
}

// --- Names that would leave the export folder.

TEST_F(PackExporterTest, APackNameWithSeparatorsIsRefusedByEveryExport)
{
    PresetDataId escaping = Entry("Alpha Pad", "Ann", "Pad", GetCurrentProductIndex(), {}, "Warm.");
    escaping.mPack = "../../Escape";
    Attach({escaping});
    SoundDesigner designer(mManager, GetCurrentProductIndex(), nullptr);
    // The result is not checked, because the test only needs the pack to be selected; the next
    // line makes sure of that.
    designer.LoadPack("../../Escape");
    ASSERT_EQ(designer.GetSelectedPackName(), "../../Escape");
    // The spelling file is not in this list because its name, preset_spell_issues.txt, has no pack
    // name in it.
    for (const SoundDesigner::ExportKind kind :
         {SoundDesigner::kExportYaml, SoundDesigner::kExportCsv, SoundDesigner::kExportComments})
    {
        EXPECT_EQ(Run(designer, kind), "Error when trying to open file") << kind;
        EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure) << kind;
    }
    // The text is "Error ", the pack name and "Check _CONVERSION_INVALID.txt" joined without a
    // blank, so the name runs into "Check".
    EXPECT_EQ(Run(designer, SoundDesigner::kExportInApp), "Error ../../EscapeCheck _CONVERSION_INVALID.txt");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
    // Nothing lands beside the test's own folder, where the names lead.
    const std::string outside = fs::path(mRoot.Path()).parent_path().string() + "/Escape";
    for (const char* suffix : {"_info.yml", ".csv", "_COMMENTS.txt", "_InApp", "_InApp.zip"})
        EXPECT_FALSE(fs::exists(outside + suffix)) << suffix;
    EXPECT_TRUE(FilesBelow(Exports()).empty());
}

// --- The in-app package.

TEST_F(PackExporterTest, TheInAppPackageOfASmallPack)
{
    const std::string kick = WriteSample("Kick.wav", "kick");
    const std::string snare = WriteSample("Snare.wav", "snare");
    const std::string sine = WriteSample("Sine.wav", "sine");
    const std::string square = WriteSample("Square.wav", "square");
    mSamples.samples["Alpha Pad"] = {{kick, "Samples/Kick.wav", {}}, {sine, "Samples/Sine.wav", {}}};
    // The prefix names the product whose samples folder takes the file.
    ASSERT_EQ(GetProductDisplayName(kPrefixProduct).find('.'), std::string::npos);
    // Kick.wav is listed for presets of two products, so each product's folder must get a copy of
    // its own.
    mSamples.samples["Beta Bass"] = {{kick, "Samples/Kick.wav", {}},
                                     {snare, "Samples/Snare.wav", GetProductDisplayName(kPrefixProduct)},
                                     {square, "Samples/Square.wav", {}}};
    AttachSmallPack(&mSamples);
    // The presets of archive version 8 and 9 are rewritten in the current format first.
    {
        // Opening for both reading and writing keeps the content, so just one byte changes. Byte
        // 31 is the version digit: "22 " takes bytes 0 to 2, "serialization::archive" 3 to 24,
        // then a blank, "10" at 26 and 27, a blank, "0" at 29 and a blank.
        std::fstream file(mPaths[2], std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(31);
        file.put('8');
    }
    // An existing sample copy is kept.
    const std::string dated = Package() + "/" + kDated;
    const std::string ownSlug = GetProductSlug(GetCurrentProductIndex());
    // The dated folder exists before the export runs, so a package can be built into a folder that
    // already holds files. The older copy's text differs from "kick", which shows whether it was
    // overwritten.
    fs::create_directories(dated + "/samples/" + ownSlug);
    std::ofstream(dated + "/samples/" + ownSlug + "/Kick.wav") << "older kick";

    // The host instrument's tool packages the pack's presets of every product.
    SoundDesigner designer(mSamples, kHostInstrumentProduct, nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    EXPECT_EQ(RunInApp(designer), "Successfully exported Deep Bass to InApp");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoSuccess);
    EXPECT_DOUBLE_EQ(designer.GetProgress(), 1.0);

    const std::string slug12 = GetProductSlug(12);
    // Presets and samples are grouped by product slug. Snare.wav goes to the prefix product
    // although a preset of product 12 plays it, and Sine.wav and Square.wav get no copy although
    // presets list them.
    Names expected = {std::string(kDated) + "/Deep Bass.pelx",
                      std::string(kDated) + "/presets/" + ownSlug + "/Alpha Pad",
                      std::string(kDated) + "/presets/" + ownSlug + "/Gamma",
                      std::string(kDated) + "/presets/" + slug12 + "/Beta Bass",
                      std::string(kDated) + "/samples/" + ownSlug + "/Kick.wav",
                      std::string(kDated) + "/samples/" + GetProductSlug(kPrefixProduct) + "/Snare.wav",
                      std::string(kDated) + "/samples/" + slug12 + "/Kick.wav"};
    // The slugs depend on the current product, so the order of the entries is not known
    // beforehand.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesBelow(Package()), expected);
    EXPECT_EQ(ReadText(dated + "/samples/" + ownSlug + "/Kick.wav"), "older kick");
    EXPECT_EQ(ReadText(dated + "/samples/" + slug12 + "/Kick.wav"), "kick");
    EXPECT_EQ(ReadText(dated + "/presets/" + slug12 + "/Beta Bass"), ReadText(mPaths[1]));
    // The source file itself was rewritten, not just the packaged copy, and the copy below equals
    // it only because it was made after the rewrite.
    EXPECT_EQ(ReadText(mPaths[2])[31], '7');
    EXPECT_EQ(ReadText(dated + "/presets/" + ownSlug + "/Gamma"), ReadText(mPaths[2]));

    // The archive holds the three presets with their samples.
    std::vector<PresetData> imported;
    ASSERT_TRUE(Import(dated + "/Deep Bass.pelx", imported, nullptr, mRoot.Path() + "/Imported"));
    Names names;
    for (const PresetData& preset : imported)
        names.push_back(preset.mId.mName);
    // The order in which presets are imported does not matter here, so the names are sorted before
    // they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"Alpha Pad", "Beta Bass", "Gamma"}));

    // The zip holds the package folder, its entries beginning with the date.
    const std::string unpacked = mRoot.Path() + "/Unpacked";
    EXPECT_EQ(UnpackCheckedArchive(Exports() + "/Deep Bass_InApp.zip", unpacked, ArchiveLimits{}), kDated);
    EXPECT_EQ(FilesBelow(unpacked), expected);
    EXPECT_EQ(ReadText(unpacked + "/" + kDated + "/Deep Bass.pelx"), ReadText(dated + "/Deep Bass.pelx"));

    // A second run in the same minute finds its archive there and fails; the first archive stays.
    const std::string archive = ReadText(dated + "/Deep Bass.pelx");
    EXPECT_EQ(RunInApp(designer), "Error Deep BassCheck _CONVERSION_INVALID.txt");
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
    EXPECT_EQ(ReadText(dated + "/Deep Bass.pelx"), archive);
    // This failure concerns the archive and not a preset, so it shows in the status and the text
    // alone.
    EXPECT_TRUE(designer.GetErrors().empty());
}

TEST_F(PackExporterTest, AnUnreadablePresetIsRecordedAndTheOthersArePackaged)
{
    AttachSmallPack();
    // Index 0 is Alpha Pad: the very first preset fails, and the package still has to take the
    // other two.
    std::ofstream(mPaths[0], std::ios::trunc) << "not a preset";
    SoundDesigner designer(mManager, kHostInstrumentProduct, nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    // The text is the same as for a failed archive, but here the archive was written without the
    // bad preset.
    EXPECT_EQ(RunInApp(designer), "Error Deep BassCheck _CONVERSION_INVALID.txt");
    // A named copy, because the issue reference below points into it.
    const auto errors = designer.GetErrors();
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_EQ(errors.count(kUnreadablePreset), 1u);
    const GuidelineIssue& issue = errors.at(kUnreadablePreset).front();
    // The file has no readable identity, so the detail is built as "Factory/", the pack and the
    // name; the full path is in mSecondFilePath.
    EXPECT_EQ(issue.mDetail, "Factory/Deep Bass/Alpha Pad");
    EXPECT_EQ(issue.mPresetIndex, 0);
    EXPECT_EQ(issue.mSecondFilePath, mPaths[0]);
    const std::string presets = Package() + "/" + kDated + "/presets";
    // The expected names are not sorted here, so they must stand in the order FilesBelow gives,
    // with the slug of product 12 first.
    EXPECT_EQ(FilesBelow(presets), (Names{GetProductSlug(12) + "/Beta Bass",
                                          GetProductSlug(GetCurrentProductIndex()) + "/Gamma"}));
    EXPECT_TRUE(fs::exists(Package() + "/" + kDated + "/Deep Bass.pelx"));
}

TEST_F(PackExporterTest, APresetNameWithSeparatorsIsRecordedAndLeftOut)
{
    AttachSmallPack();
    // The file's own identity names a place outside the package.
    PresetData sneaky;
    ASSERT_TRUE(PresetData::ReadPresetFile(mPaths[2], sneaky, false, true));
    sneaky.mId.mName = "../../../Gamma";
    // Only the file is rewritten. The entry attached for it keeps the name "Gamma", so the file
    // and the entry now disagree.
    ASSERT_TRUE(PresetData::WritePresetFile(mPaths[2], sneaky));
    SoundDesigner designer(mManager, kHostInstrumentProduct, nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    // The listing must still hold this preset at index 2, or its absence from the package would
    // prove nothing.
    const PackListing listing = designer.ListPack();
    ASSERT_EQ(listing.mPaths.size(), 3u);
    ASSERT_EQ(listing.mPaths[2], mPaths[2]);

    EXPECT_EQ(RunInApp(designer), "Error Deep BassCheck _CONVERSION_INVALID.txt");
    const auto errors = designer.GetErrors();
    ASSERT_EQ(errors.count(kUnreadablePreset), 1u);
    EXPECT_EQ(errors.at(kUnreadablePreset).front().mPresetIndex, 2);
    EXPECT_EQ(FilesBelow(Package() + "/" + kDated + "/presets"),
              (Names{GetProductSlug(12) + "/Beta Bass", GetProductSlug(GetCurrentProductIndex()) + "/Alpha Pad"}));
    EXPECT_FALSE(fs::exists(Exports() + "/Gamma"));
    EXPECT_FALSE(fs::exists(mRoot.Path() + "/Gamma"));
}

TEST_F(PackExporterTest, ACancelledInAppExportStopsBeforeTheNextPreset)
{
    AttachSmallPack();
    CancellingDesigner designer(mManager, kHostInstrumentProduct, nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    designer.mCancelAfter = 1;
    RunInApp(designer);
    // The whole package folder is listed, so this also shows that no archive was begun: one preset
    // copied, then the stop.
    EXPECT_EQ(FilesBelow(Package()),
              (Names{std::string(kDated) + "/presets/" + GetProductSlug(GetCurrentProductIndex()) + "/Alpha Pad"}));
    EXPECT_FALSE(fs::exists(Exports() + "/Deep Bass_InApp.zip"));
    EXPECT_NE(designer.GetInfoText(), "Successfully exported Deep Bass to InApp");
}

TEST_F(PackExporterTest, AFailedCopyEndsTheTaskWithItsText)
{
    // The file is listed but never written, so copying it fails. It belongs to the second preset,
    // after the first has gone through.
    mSamples.samples["Beta Bass"] = {{mRoot.Path() + "/Samples/Gone.wav", "Samples/Gone.wav", {}}};
    AttachSmallPack(&mSamples);
    SoundDesigner designer(mSamples, kHostInstrumentProduct, nullptr);
    ASSERT_TRUE(designer.LoadPack(kPack));
    const std::string text = RunInApp(designer);
    EXPECT_EQ(designer.GetInfoStatus(), kInfoFailure);
    EXPECT_NE(text.find("Gone.wav"), std::string::npos) << text;
    // An error inside the task must still bring it to its end, and the poll below must be able to
    // collect it. Otherwise the designer would stay busy.
    EXPECT_EQ(designer.GetTaskState(), kTaskEnded);
    EXPECT_TRUE(designer.PollTask());
    EXPECT_FALSE(fs::exists(Exports() + "/Deep Bass_InApp.zip"));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
