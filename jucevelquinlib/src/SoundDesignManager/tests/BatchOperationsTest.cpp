/*
 * Runs the batch operations of SoundDesigner on packs of preset files and checks what they leave:
 * files, database rows, info text, status and progress. A test writes its presets with Put or
 * PutHost, calls Open to attach the browser and create the designer, then hands Run a lambda that
 * starts one operation. Run loads the pack, starts the operation and polls until it has ended, so
 * the checks after it read settled results. Tests for the host instrument replace the designer
 * after Open with one made for that product. FilterTest does the writing and opening in its
 * constructor, so its tests begin with the operation itself.
 */
#include "SoundDesignerTestSupport.h"

#include "basictools/ProductTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
using JuceVelquinLib::Testing::FilesBelow;
using JuceVelquinLib::Testing::Names;
using JuceVelquinLib::Testing::ReadText;
namespace fs = std::filesystem;

// Keeps the info text after each preset, where the texts of skipped presets show; cancels after a number
// of presets (never at 0).
class RecordingDesigner : public SoundDesigner
{
public:
    using SoundDesigner::SoundDesigner;
    // Set it before Run starts the operation, as OnPresetDone compares it on the worker's side
    // with the count of presets done.
    std::size_t mCancelAfter = 0;
    Names mTexts; // the worker's; read once the poll has joined it

protected:
    // The text is taken before the cancel is requested, so it is the one this preset left.
    // Cancelling from inside the callback fixes the point where the run stops: with mCancelAfter
    // at 2 and a pack of four, two presets are rewritten and the progress stays at 0.5, however
    // fast the worker is.
    void OnPresetDone(std::size_t done) override
    {
        mTexts.push_back(GetInfoText());
        if (done == mCancelAfter)
            CancelTask();
    }
};

// Holds the designer by pointer so that a test can swap it for one of another product while the
// attached browser and the files on disk stay as they are.
class BatchTest : public SoundDesignerFixture
{
protected:
    using Values = std::map<std::string, float>;
    using Texts = std::map<std::string, std::string>;

    // A preset of the pack, written before Open.
    std::string Put(const std::string& pack, const std::string& name, const Values& values = {{"Gain", 0.5f}},
                    const Texts& strings = {})
    {
        // The version "0.9" works as a marker: a rewrite replaces it, so a test can tell a
        // rewritten file from an untouched one even when name and values are the same.
        PresetData preset;
        preset.mId = GoodId(name);
        preset.mId.mPack = pack;
        preset.mId.mVersion = "0.9";
        preset.mValues = values;
        preset.mStringValues = strings;
        fs::create_directories(PackFolder(pack));
        const std::string path = PackFolder(pack) + "/" + name;
        // EXPECT and not ASSERT, because ASSERT macros return without a value and so can't stand
        // in a function that returns one.
        EXPECT_TRUE(PresetData::WritePresetFile(path, preset)) << path;
        return path;
    }
    // A preset of the pack that names the host instrument as its product.
    std::string PutHost(const std::string& pack, const std::string& name, const Values& values)
    {
        // Only the instrument in the id changes; the file stays below PackFolder. An operation
        // that rewrites it puts it into the host instrument's own folder, so a test can see from
        // its new place that it was handled.
        const std::string path = Put(pack, name, values);
        PresetData preset = Read(path);
        preset.mId.mInstrument = kHostInstrumentProduct;
        EXPECT_TRUE(PresetData::WritePresetFile(path, preset));
        return path;
    }
    void Open()
    {
        // Nothing is passed to Attach, so the rows found later come from the files already on
        // disk. The browser is attached before the designer is made.
        Attach({});
        mDesigner = std::make_unique<RecordingDesigner>(mManager, GetCurrentProductIndex(), nullptr);
    }
    // Loads the pack, starts the operation and polls as the info bar does until it has ended.
    bool Run(const std::string& pack, const std::function<void(SoundDesigner&)>& start)
    {
        // Emptied while no worker runs, so the texts belong to this run alone. The result is false
        // when the pack can't be loaded, and then the operation isn't started; tests wrap the call
        // in ASSERT_TRUE because their checks need an operation that has ended.
        mDesigner->mTexts.clear();
        if (!mDesigner->LoadPack(pack))
            return false;
        start(*mDesigner);
        return PollUntilEnded(*mDesigner);
    }

    std::string PackFolder(const std::string& pack) const { return ProductFolder() + "/Factory/" + pack; }
    // The expected lists are written in byte order, capitals before small letters, so "ZAP" stands
    // before "xPad".
    Names Files(const std::string& pack) const { return FilesBelow(PackFolder(pack)); }
    // The pack's names as the database lists them, sorted.
    Names Rows(const std::string& pack)
    {
        Names names;
        for (const PresetDataId& id : mBrowser->GetPresetsByPackAndType(2, pack, 2, "", GetCurrentProductIndex()))
            names.push_back(id.mName);
        // Sorting lets one expected list serve for both Files and Rows, whatever order the query
        // gives.
        std::sort(names.begin(), names.end());
        return names;
    }
    PresetData Read(const std::string& path)
    {
        PresetData preset;
        // A failed read is reported with its path but the test goes on, so an at() on a value that
        // wasn't read then throws.
        EXPECT_TRUE(PresetData::ReadPresetFile(path, preset, false, false)) << path;
        return preset;
    }
    // Left in the model's order, so a comparison checks the order of the result list as well as
    // its names.
    Names ResultRows()
    {
        Names names;
        for (const PresetRow& row : mBrowser->GetModel().mRows)
            names.push_back(row.mId.mName);
        return names;
    }

    std::unique_ptr<RecordingDesigner> mDesigner;
};

// --- Names.

TEST_F(BatchTest, AffixesAreAddedOrRemovedOnEveryPreset)
{
    struct Case
    {
        std::string pack;
        bool prefix;
        bool add;
        std::string affix;
        Names before;
        Names after;
    };
    // Removing takes out the first place where the text is found: "Soft Pad Pad" without "Pad" is
    // "Soft " and " Pad" joined, hence the two spaces. "Lead" doesn't occur in "Pad", so that name
    // stays. The names in the last column are sorted, as Files and Rows return them.
    const Case cases[] = {
        {"Prefixed", true, true, "Old ", {"Pad", "Lead"}, {"Old Lead", "Old Pad"}},
        {"Suffixed", false, true, " Old", {"Pad"}, {"Pad Old"}},
        {"First Found", false, false, "Pad", {"Soft Pad Pad"}, {"Soft  Pad"}},
        {"Not Found", true, false, "Lead", {"Pad"}, {"Pad"}},
    };
    // All the packs are written up front, since Open is called once for the whole loop.
    for (const Case& c : cases)
        for (const std::string& name : c.before)
            Put(c.pack, name);
    Open();
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Run(c.pack, [&c](SoundDesigner& d) { d.StartSetAffix(c.prefix, c.add, c.affix); })) << c.pack;
        EXPECT_EQ(Files(c.pack), c.after) << c.pack;
        EXPECT_EQ(Rows(c.pack), c.after) << c.pack;
        EXPECT_EQ(mDesigner->GetInfoText(), "Affix Changed") << c.pack;
        EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess) << c.pack;
        EXPECT_DOUBLE_EQ(mDesigner->GetProgress(), 1.0) << c.pack;
    }
    // A name the affix leaves alone is still written again.
    EXPECT_NE(Read(PackFolder("Not Found") + "/Pad").mId.mVersion, "0.9");
}

// The first capital of a word stays and later ones are lowered. A space or an underscore ends a
// word, a digit doesn't: "PAD2X" becomes "Pad2x" and "WARM PAD_ONE" becomes "Warm Pad_One". Small
// letters aren't raised, so "xPAD" becomes "xPad", and "McLAREN" becomes "Mclaren" because its M
// was the first capital.
TEST_F(BatchTest, CapitalsOpenWordsAndOthersAreLowered)
{
    for (const char* name : {"ACID_BASS 303", "LEAD", "Lead", "McLAREN", "PAD2X", "WARM PAD_ONE", "xPAD", "ZAP"})
        Put("Caps", name);
    Open();
    // Unreadable once listed: skipped with a message, the others go on.
    std::ofstream(PackFolder("Caps") + "/ZAP", std::ios::trunc) << "not a preset";

    ASSERT_TRUE(Run("Caps", [](SoundDesigner& d) { d.StartCapitalizeNames(); }));
    // "LEAD" would replace "Lead": refused and reported.
    const Names after = {"Acid_Bass 303", "LEAD", "Lead", "Mclaren", "Pad2x", "Warm Pad_One", "ZAP", "xPad"};
    EXPECT_EQ(Files("Caps"), after);
    EXPECT_EQ(mDesigner->mTexts.back(), "Error when loading preset");
    // rfind at position 0 matches only at the start, which leaves open the path that follows. The
    // count is 1 although two presets keep their old names: the refused "LEAD" is counted, the
    // unreadable "ZAP" is not. The progress still reaches 1.0, as skipped presets count as done.
    const std::string text = mDesigner->GetInfoText();
    EXPECT_EQ(text.rfind("Conversion Done - 1 presets not rewritten: A preset already exists at ", 0), 0u) << text;
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
    EXPECT_DOUBLE_EQ(mDesigner->GetProgress(), 1.0);
}

TEST_F(BatchTest, ACancelKeepsWhatWasRewrittenAndShowsNoFinalText)
{
    for (const char* name : {"Alpha", "Beta", "Delta", "Gamma"})
        Put("Four", name);
    Open();
    mDesigner->mCancelAfter = 2;
    // A cancelled operation counts as ended too, so Run returns true. Of the four presets, Alpha
    // and Beta are done when the cancel comes, which gives 2 / 4 = 0.5, and the text is still the
    // one shown during the work.
    ASSERT_TRUE(Run("Four", [](SoundDesigner& d) { d.StartSetAffix(true, true, "X "); }));
    EXPECT_EQ(Files("Four"), (Names{"Delta", "Gamma", "X Alpha", "X Beta"}));
    EXPECT_EQ(mDesigner->GetInfoText(), "Setting Affix");
    EXPECT_DOUBLE_EQ(mDesigner->GetProgress(), 0.5);
}

// --- One parameter on every preset.

TEST_F(BatchTest, AParameterIsSetAsANumberOrAsText)
{
    // Alpha holds "Gain" both as a number and as text, Beta only as a number, so a text value can
    // be set on Alpha alone.
    const std::string alpha = Put("Params", "Alpha", {{"Gain", 0.2f}}, {{"Gain", "old"}});
    const std::string beta = Put("Params", "Beta", {{"Gain", 0.2f}});
    Open();
    struct Case
    {
        std::string name;
        std::string value;
        float alphaValue;
        std::string alphaText;
        float betaValue;
        Names skipped; // the texts after each preset that was not set
    };
    const std::string cannot = "Can't set the value : ";
    // The rows run in turn on the same two files, so each expects what the earlier ones left: 0.25
    // from the second row stays to the end. A leading space still reads as a number, but "0.75 "
    // with a trailing one is taken as text and goes into Alpha's text only. "1.5" is a number out
    // of range and is refused for both presets. "Cutoff" is in neither preset, so both report it.
    const Case cases[] = {
        {"Gain", "0.5", 0.5f, "old", 0.5f, {}},
        {"Gain", " 0.25", 0.25f, "old", 0.25f, {}},
        {"Gain", "Lead", 0.25f, "Lead", 0.25f, {cannot + "Lead to parameter: Gain"}},
        {"Gain", "0.75 ", 0.25f, "0.75 ", 0.25f, {cannot + "0.75  to parameter: Gain"}},
        {"Gain", "1.5", 0.25f, "0.75 ", 0.25f, {"The value must be between 0 and 1", "The value must be between 0 and 1"}},
        {"Cutoff", "0.5", 0.25f, "0.75 ", 0.25f, {cannot + "0.5 to parameter: Cutoff", cannot + "0.5 to parameter: Cutoff"}},
    };
    for (const Case& c : cases)
    {
        const std::string what = c.name + "=" + c.value;
        ASSERT_TRUE(Run("Params", [&c](SoundDesigner& d) { d.StartSetParameterOnAll(c.name, c.value); })) << what;
        const PresetData a = Read(alpha);
        const PresetData b = Read(beta);
        EXPECT_FLOAT_EQ(a.mValues.at("Gain"), c.alphaValue) << what;
        EXPECT_EQ(a.mStringValues.at("Gain"), c.alphaText) << what;
        EXPECT_FLOAT_EQ(b.mValues.at("Gain"), c.betaValue) << what;
        // Setting changes entries a preset already has and adds none: Beta gets no text for
        // "Gain", and neither preset gets a "Cutoff".
        EXPECT_EQ(b.mStringValues.count("Gain"), 0u) << what;
        EXPECT_EQ(a.mValues.count("Cutoff") + b.mValues.count("Cutoff"), 0u) << what;
        // After a preset that was set, the running text of the operation still shows. Dropping
        // those texts leaves the messages of the presets that were not set.
        Names skipped;
        for (const std::string& text : mDesigner->mTexts)
            if (text.rfind("Setting all the presets for the parameter ", 0) != 0)
                skipped.push_back(text);
        EXPECT_EQ(skipped, c.skipped) << what;
        // Every entry counts, set or not.
        EXPECT_EQ(mDesigner->GetInfoText(), c.name + "  changed to " + c.value + " for 2 presets") << what;
        EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess) << what;
    }
}

TEST_F(BatchTest, TheInstrumentIdMovesPresetsToTheirProduct)
{
    Put("Moved", "Alpha");
    const std::string kept = Put("Kept", "Alpha");
    Open();
    // Looks from index 2 upwards for a product other than the current one that has a display name,
    // since the target folder is named after it. The loop ends only if the product table holds
    // such a product.
    int other = 2;
    while (other == GetCurrentProductIndex() || GetProductDisplayName(other).empty())
        ++other;

    ASSERT_TRUE(Run("Moved", [other](SoundDesigner& d) { d.StartSetInstrumentId(other); }));
    EXPECT_TRUE(Files("Moved").empty());
    const std::string moved = Root() + "/" + GetProductDisplayName(other) + "/Factory/Moved/Alpha";
    ASSERT_TRUE(fs::exists(moved));
    EXPECT_EQ(Read(moved).mId.mInstrument, other);
    // The message names the product by GetProductName, while the folder above uses
    // GetProductDisplayName.
    EXPECT_EQ(mDesigner->GetInfoText(), "Instrument ID changed to " + GetProductName(other) + " - Please reload the bank");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess);

    // No instrument chosen: no product folder to go to.
    const std::string before = ReadText(kept);
    ASSERT_TRUE(Run("Kept", [](SoundDesigner& d) { d.StartSetInstrumentId(0); }));
    // Comparing the whole text also catches a rewrite that would change nothing but the version.
    EXPECT_EQ(ReadText(kept), before);
    EXPECT_EQ(mDesigner->GetInfoText(), "No instrument chosen");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
}

// --- The host instrument's operations.

TEST_F(BatchTest, ConvertToMultiPutsEachPresetOfAnotherProductIntoSlotOneOfTheHostInstrument)
{
    Put("Single", "Pad", {{"Gain", 0.25f}});
    Put("Single", "Lead");
    Open();
    ASSERT_TRUE(Run("Single", [](SoundDesigner& d) { d.StartConvertToMulti(); }));
    EXPECT_EQ(mDesigner->GetInfoText(), "Conversion Done");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess);
    EXPECT_DOUBLE_EQ(mDesigner->GetProgress(), 1.0);
    // Converting moves the presets: they leave the pack folder of their product and appear under
    // the same pack name below the host instrument.
    EXPECT_TRUE(Files("Single").empty());
    const std::string host = Root() + "/" + GetProductDisplayName(kHostInstrumentProduct) + "/Factory/Single/";
    ASSERT_TRUE(fs::exists(host + "Pad"));
    ASSERT_TRUE(fs::exists(host + "Lead"));
    const PresetData pad = Read(host + "Pad");
    EXPECT_EQ(pad.mId.mInstrument, kHostInstrumentProduct);
    // The converted preset is marked as a multi and keeps the product it came from as the
    // instrument of part 1. Its parameter gets the slot's prefix, so "Gain" at 0.25 becomes
    // "_Slot1_Gain" at 0.25, and the old name is gone.
    EXPECT_EQ(pad.mId.mMulti, 1);
    EXPECT_EQ(pad.mId.mInstrumentPart1, GetCurrentProductIndex());
    EXPECT_EQ(pad.mValues, (Values{{"_Slot1_Gain", 0.25f}}));

    // Presets of the host instrument are left alone: no rewrite, no progress.
    mDesigner = std::make_unique<RecordingDesigner>(mManager, kHostInstrumentProduct, nullptr);
    const std::string before = ReadText(host + "Pad");
    ASSERT_TRUE(Run("Single", [](SoundDesigner& d) { d.StartConvertToMulti(); }));
    EXPECT_EQ(mDesigner->GetInfoText(), "Conversion Done");
    // This designer was made after the first conversion, so its progress doesn't carry over the
    // 1.0 reached there.
    EXPECT_EQ(mDesigner->GetProgress(), 0.0);
    EXPECT_EQ(ReadText(host + "Pad"), before);
}

// The "FXBus_" values are the ones copied. Pad's reverb goes from 0.1 to the base's 0.7 and it
// gains the delay of 0.2 it didn't have, while its "Gain" stays at 0.5 and doesn't take the base's
// 0.9. Lead isn't a preset of the host instrument, so it is skipped with a message and keeps its
// file and values.
TEST_F(BatchTest, DuplicateFxCopiesTheBasePresetsEffectValuesIntoTheHostInstrumentsPresets)
{
    PutHost("Fx", "Base", {{"FXBus_Reverb", 0.7f}, {"FXBus_Delay", 0.2f}, {"Gain", 0.9f}});
    PutHost("Fx", "Pad", {{"FXBus_Reverb", 0.1f}, {"Gain", 0.5f}});
    Put("Fx", "Lead", {{"Gain", 0.3f}});
    Open();
    // Open has made a designer for the current product; the operation is run with one for the host
    // instrument.
    mDesigner = std::make_unique<RecordingDesigner>(mManager, kHostInstrumentProduct, nullptr);

    ASSERT_TRUE(Run("Fx", [](SoundDesigner& d) { d.StartDuplicateFx("Nope"); }));
    EXPECT_EQ(mDesigner->GetInfoText(), "Base Preset Nope not initialized");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);

    ASSERT_TRUE(Run("Fx", [](SoundDesigner& d) { d.StartDuplicateFx("Base"); }));
    EXPECT_EQ(mDesigner->GetInfoText(), "Duplicate FX from Base: OK");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess);
    // Searched among the recorded texts, because the final text has replaced this message by the
    // time the run ends.
    EXPECT_NE(std::find(mDesigner->mTexts.begin(), mDesigner->mTexts.end(), "Preset Lead must be an Pelmira preset"),
              mDesigner->mTexts.end());
    const std::string host = Root() + "/" + GetProductDisplayName(kHostInstrumentProduct) + "/Factory/Fx/";
    ASSERT_TRUE(fs::exists(host + "Pad"));
    EXPECT_EQ(Read(host + "Pad").mValues, (Values{{"FXBus_Delay", 0.2f}, {"FXBus_Reverb", 0.7f}, {"Gain", 0.5f}}));
    EXPECT_EQ(Read(PackFolder("Fx") + "/Lead").mValues, (Values{{"Gain", 0.3f}}));
}

// A cancel or an unreadable preset stops them there: what was rewritten stays, and no final text shows.
TEST_F(BatchTest, TheHostInstrumentsOperationsStopAtACancelOrAnUnreadablePreset)
{
    struct Case
    {
        std::string pack;
        bool duplicate; // DuplicateFx from "Master", else ConvertToMulti
        std::size_t cancelAfter; // 0: no cancel
        std::string unreadable;
        Names rewritten; // in the host instrument's folder now
        std::string text;
        int status;
        double progress;
    };
    // A case has either a cancel or an unreadable preset. Cancelled after two of four presets, the
    // progress is 0.5 and the status still busy. With Beta unreadable only Alpha is done, so it is
    // 1 / 4 = 0.25: the preset that fails isn't counted. Here the run stops at it, where the
    // renaming operations skip it and go on.
    const Case cases[] = {
        {"ConvertCancelled", false, 2, "", {"Alpha", "Beta"}, "Converting to Multi", kInfoBusy, 0.5},
        {"ConvertUnreadable", false, 0, "Beta", {"Alpha"}, "Error when loading preset", kInfoFailure, 0.25},
        {"DuplicateCancelled", true, 2, "", {"Alpha", "Beta"}, "Duplicate FX from Master", kInfoBusy, 0.5},
        {"DuplicateUnreadable", true, 0, "Beta", {"Alpha"}, "Error when loading preset Beta", kInfoFailure, 0.25},
    };
    for (const Case& c : cases)
        for (const char* name : {"Alpha", "Beta", "Gamma", "Master"})
        {
            // Only "Master" starts at 0.7, so finding 0.7 in another preset shows that the value
            // was copied. The std::string makes the comparison one of contents and not of
            // pointers.
            if (c.duplicate)
                PutHost(c.pack, name, {{"FXBus_Reverb", name == std::string("Master") ? 0.7f : 0.1f}});
            else
                Put(c.pack, name);
        }
    Open();
    for (const Case& c : cases)
    {
        // Each case gets a new designer, so that neither progress nor info text comes from the
        // case before.
        mDesigner = std::make_unique<RecordingDesigner>(
            mManager, c.duplicate ? kHostInstrumentProduct : GetCurrentProductIndex(), nullptr);
        mDesigner->mCancelAfter = c.cancelAfter;
        // Spoiled only after Open, so the preset has been listed while it could still be read, and
        // the failure comes in the operation itself.
        if (!c.unreadable.empty())
            std::ofstream(PackFolder(c.pack) + "/" + c.unreadable, std::ios::trunc) << "not a preset";
        ASSERT_TRUE(Run(c.pack, [&c](SoundDesigner& d) {
            if (c.duplicate)
                d.StartDuplicateFx("Master");
            else
                d.StartConvertToMulti();
        })) << c.pack;
        const std::string host = Root() + "/" + GetProductDisplayName(kHostInstrumentProduct) + "/Factory/" + c.pack;
        EXPECT_EQ(FilesBelow(host), c.rewritten) << c.pack;
        for (const std::string& name : c.rewritten)
            if (c.duplicate)
                EXPECT_FLOAT_EQ(Read(host + "/" + name).mValues.at("FXBus_Reverb"), 0.7f) << c.pack << " " << name;
        // A rewritten preset leaves the pack folder and the others stay, the unreadable one
        // included: with only Alpha rewritten, 4 - 1 = 3 files remain.
        EXPECT_EQ(Files(c.pack).size(), 4 - c.rewritten.size()) << c.pack;
        EXPECT_EQ(mDesigner->GetInfoText(), c.text) << c.pack;
        EXPECT_EQ(mDesigner->GetInfoStatus(), c.status) << c.pack;
        EXPECT_DOUBLE_EQ(mDesigner->GetProgress(), c.progress) << c.pack;
    }
}

// --- The filter.

// A pack of the host instrument keeps its presets' parameters in slots: the filter looks in slot 1.
TEST_F(BatchTest, APackOfTheHostInstrumentIsFilteredInItsFirstSlot)
{
    // The plain "Gain" of 0.0 is a decoy: the filter below asks for at least 0.5, so the presets
    // match only if it reads "_Slot1_Gain".
    const Values slotted = {{"_Slot1_Gain", 0.5f}, {"Gain", 0.0f}};
    PutHost("Host", "Alpha", slotted);
    PutHost("Host", "Beta", slotted);
    PutHost("Mixed", "Delta", slotted);
    Put("Mixed", "Gamma");
    mManager.preferences[SoundDesigner::kExportFolderPreference] = mRoot.Path();
    Open();
    mDesigner = std::make_unique<RecordingDesigner>(mManager, kHostInstrumentProduct, nullptr);

    // CheckPackProduct judges the pack that is loaded, so LoadPack comes first, here and for the
    // mixed pack below. The filter needs the result too, to look in the slot.
    ASSERT_TRUE(mDesigner->LoadPack("Host"));
    mDesigner->CheckPackProduct();
    EXPECT_TRUE(mDesigner->IsSingleProductPack());
    EXPECT_TRUE(mDesigner->IsPelmiraPack());
    ASSERT_TRUE(Run("Host", [](SoundDesigner& d) { d.StartFilterPresetsByParameter("Gain", 2, 0.5f); }));
    EXPECT_EQ(ResultRows(), (Names{"Alpha", "Beta"}));
    // The file is named after the parameter that was really read, with the slot's prefix, and not
    // after the "Gain" that was asked for.
    EXPECT_TRUE(fs::exists(mRoot.Path() + "/_Slot1_Gain.csv"));

    // A mixed pack is no pack of one product, but stays counted as the host instrument's.
    ASSERT_TRUE(mDesigner->LoadPack("Mixed"));
    mDesigner->CheckPackProduct();
    EXPECT_FALSE(mDesigner->IsSingleProductPack());
    EXPECT_TRUE(mDesigner->IsPelmiraPack());
}

// Adds a pack with "Gain" at 0.75, 0.5 and 0.25, so that a filter at 0.5 has one preset above, one
// equal and one below. A fourth preset has no "Gain" at all and must not match, not even for "not
// equal". The export folder is made and set in the preferences before Open.
class FilterTest : public BatchTest
{
protected:
    FilterTest()
    {
        mHigh = Put("Filter", "High", {{"Gain", 0.75f}});
        mLow = Put("Filter", "Low", {{"Gain", 0.25f}});
        mMid = Put("Filter", "Mid", {{"Gain", 0.5f}});
        Put("Filter", "None", {{"Mix", 0.5f}});
        fs::create_directories(Exports());
        mManager.preferences[SoundDesigner::kExportFolderPreference] = Exports();
        Open();
    }
    std::string Exports() const { return mRoot.Path() + "/Exports"; }

    // Full paths as Put returned them; the CSV lists its presets by these.
    std::string mHigh;
    std::string mLow;
    std::string mMid;
};

TEST_F(FilterTest, ComparisonsPickThePresetsAndTheirCsv)
{
    // The codes 0 to 5 stand for equal, at most, at least, below, above and not equal, each
    // against 0.5. 6 and -1 lie outside that range and match nothing.
    const std::pair<int, Names> cases[] = {
        {0, {"Mid"}},         {1, {"Low", "Mid"}},  {2, {"High", "Mid"}}, {3, {"Low"}},
        {4, {"High"}},        {5, {"High", "Low"}}, {6, {}},              {-1, {}},
    };
    for (const auto& [comparison, matches] : cases)
    {
        // The value is copied into a new name, since C++17 doesn't let a lambda capture a
        // structured binding directly.
        ASSERT_TRUE(Run("Filter", [c = comparison](SoundDesigner& d) { d.StartFilterPresetsByParameter("Gain", c, 0.5f); }));
        if (matches.empty())
        {
            EXPECT_EQ(mDesigner->GetInfoText(), "No preset match") << comparison;
            // Finding nothing is not a failure, and the status stays as it was during the work.
            EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoBusy) << comparison;
            continue;
        }
        EXPECT_EQ(ResultRows(), matches) << comparison;
        EXPECT_EQ(mDesigner->GetInfoText(), std::to_string(matches.size()) + " presets match. See the result list");
        EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess) << comparison;
        EXPECT_EQ(mBrowser->GetModel().mCurrentRow, -1);
        for (const PresetRow& row : mBrowser->GetModel().mRows)
        {
            EXPECT_GT(row.mKeyId, 0) << row.mId.mName;
            EXPECT_TRUE(row.mFeatured) << row.mId.mName;
            EXPECT_TRUE(row.mId.mComment.empty() && row.mId.mCharacteristics.empty()) << row.mId.mName;
        }
    }
    // The last file written, of "<=" 0.5.
    fs::remove(Exports() + "/Gain.csv");
    ASSERT_TRUE(Run("Filter", [](SoundDesigner& d) { d.StartFilterPresetsByParameter("Gain", 1, 0.5f); }));
    // One header line, then path and value for each match, in the order of the result list.
    EXPECT_EQ(ReadText(Exports() + "/Gain.csv"), "Preset,Value\n" + mLow + ",0.25\n" + mMid + ",0.5\n");
}

TEST_F(FilterTest, AnUnwritableCsvStillShowsTheMatches)
{
    fs::remove_all(Exports());
    // With its folder gone the CSV can't be written, yet the text is the same as after a
    // successful export.
    ASSERT_TRUE(Run("Filter", [](SoundDesigner& d) { d.StartFilterPresetsByParameter("Gain", 4, 0.5f); }));
    EXPECT_EQ(ResultRows(), Names{"High"});
    EXPECT_EQ(mDesigner->GetInfoText(), "1 presets match. See the result list");
}

// Typed texts that become file names may not leave their folder; nothing is renamed or written.
TEST_F(FilterTest, AffixesAndParameterNamesThatClimbOutAreRefused)
{
    // Taken before the attempts, to show at the end that no preset was renamed. The affix with a
    // backslash is refused as well, though the message speaks only of "/" and "..".
    const Names presets = Files("Filter");
    for (const char* affix : {"/", "../", "..", "a\\b"})
    {
        ASSERT_TRUE(Run("Filter", [affix](SoundDesigner& d) { d.StartSetAffix(true, true, affix); })) << affix;
        EXPECT_EQ(mDesigner->GetInfoText(), std::string("The affix ") + affix + " can't hold \"/\" or \"..\"");
        EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure) << affix;
    }
    for (const char* name : {"../Gain", "Sub/Gain"})
    {
        ASSERT_TRUE(Run("Filter", [name](SoundDesigner& d) { d.StartFilterPresetsByParameter(name, 4, 0.0f); }));
        EXPECT_EQ(mDesigner->GetInfoText(), std::string("The parameter name ") + name + " can't hold \"/\" or \"..\"");
        EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure) << name;
    }
    EXPECT_EQ(Files("Filter"), presets);
    // Searches the whole root and not just the export folder, since "../Gain" would have put its
    // file beside that folder.
    for (const std::string& file : FilesBelow(mRoot.Path()))
        EXPECT_NE(fs::path(file).extension(), ".csv") << file;
}

// The tool closed while the filter waits to show its rows: it goes at once, and the rows never come.
TEST_F(FilterTest, ClosingDuringAFilterLeavesTheResultListAlone)
{
    // A row planted in the result list; if the filter's matches arrived after all, they would
    // replace it.
    PresetRow shown;
    shown.mId.mName = "Shown";
    ASSERT_TRUE(mDesigner->LoadPack("Filter"));
    mBrowser->GetModel().mRows = {shown};
    mDesigner->StartFilterPresetsByParameter("Gain", 2, 0.0f);
    // Run isn't used here, as its polling would let the filter finish. The pause gives the worker
    // time to find its matches, since "at least 0.0" fits three presets, and the designer is then
    // destroyed with nobody polling.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    mDesigner.reset();
    EXPECT_EQ(ResultRows(), Names{"Shown"});
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
