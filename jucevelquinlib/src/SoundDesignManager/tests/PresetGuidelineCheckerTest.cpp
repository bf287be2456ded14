/*
 * Checks the rules for preset metadata, the check of a preset file's archive header, the upkeep of
 * the issue lists and the spelling report. The metadata tests start from MakeGoodPreset, change
 * what a rule looks at, run CheckPresetMetadata and compare the codes in an error and a warning
 * checker. Comparing whole sets of codes also catches a rule that fires where it should not. The
 * header tests write small files to a folder of their own, and the spelling tests run Hunspell on
 * a small dictionary and on the shipped one.
 */
#include "GuidelineTestSupport.h"

#include "basictools/tests/LogCapture.h"
#include "jucevelquinlib/src/SoundDesignManager/SpellChecker.h"

#include <gtest/gtest.h>
#include <hunspell.hxx>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
namespace fs = std::filesystem;

// The styles allowed in the checks below. "FM" is not among them, so it records an invalid style
// (17) as well as its own warning (9).
const std::vector<std::string> kStyles = {"Dark", "Soft"};

// One change to a good preset with the complete sets of codes it must record. An empty set means
// that nothing at all may be recorded.
struct MetadataCase
{
    // Labels the row for the reader; gtest numbers the cases by position, as no name generator is
    // given.
    const char* mWhat;
    // Gets the identity of a fresh copy, so no case can influence another.
    std::function<void(PresetDataId&)> mChange;
    std::set<int> mErrors;
    std::set<int> mWarnings;
};

class MetadataRules : public ::testing::TestWithParam<MetadataCase>
{
};

// The table holds both sides of each limit. A comment of 19 characters records 12 together with 0
// and 1 for its ends, and one of 20 records nothing. The comment "w" records just 13, although it
// has neither a capital nor a full stop. A pack name of 21 bytes passes and one of 22 records 14.
TEST_P(MetadataRules, RecordExactlyTheCodesOfTheRule)
{
    PresetData preset = MakeGoodPreset();
    GetParam().mChange(preset.mId);
    PresetGuidelineChecker errors("/root");
    PresetGuidelineChecker warnings("/root");
    // The selected pack is the preset's own: only the pack rule's own cases change it.
    CheckPresetMetadata(errors, warnings, preset, GetAllowedPresetTypes(), kStyles, {preset.mId.mPack}, 3);
    // Equality of sets: a missing code and an extra one both fail.
    EXPECT_EQ(Codes(errors), GetParam().mErrors);
    EXPECT_EQ(Codes(warnings), GetParam().mWarnings);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, MetadataRules, ::testing::Values(
    MetadataCase{"good", [](PresetDataId&) {}, {}, {}},
    MetadataCase{"product 16 escapes every rule", [](PresetDataId& id) {
        // Breaks the rules for origin, type, styles, comment, name and pack all at once, so the
        // empty sets show that this product skips every one of them.
        id.mInstrument = 16; id.mIsFactory = false; id.mIsFavorite = true; id.mType = "Bogus";
        id.mCharacteristics = {"FM", "Bogus"}; id.mComment = "x"; id.mName = "pad_( x )"; id.mPack = "deep_bass";
    }, {}, {}},
    MetadataCase{"product 18 escapes every rule", [](PresetDataId& id) {
        id.mInstrument = 18; id.mIsFactory = false; id.mComment = ""; id.mType = "Bogus";
    }, {}, {}},
    MetadataCase{"user preset", [](PresetDataId& id) { id.mIsFactory = false; }, {7}, {}},
    MetadataCase{"favourite", [](PresetDataId& id) { id.mIsFavorite = true; }, {8}, {}},
    MetadataCase{"host-instrument single", [](PresetDataId& id) { id.mInstrument = 1; }, {21}, {}},
    MetadataCase{"host-instrument multi", [](PresetDataId& id) { id.mInstrument = 1; id.mMulti = 1; }, {}, {}},
    MetadataCase{"type", [](PresetDataId& id) { id.mType = "Bogus"; }, {15}, {}},
    MetadataCase{"FM and an allowed style", [](PresetDataId& id) { id.mCharacteristics = {"FM", "Dark"}; }, {17}, {9}},
    MetadataCase{"one-character comment", [](PresetDataId& id) { id.mComment = "w"; }, {}, {13}},
    MetadataCase{"blank comment", [](PresetDataId& id) { id.mComment = "     "; }, {}, {13}},
    MetadataCase{"19 characters", [](PresetDataId& id) { id.mComment = "warm pad, very soft"; }, {}, {12, 1, 0}},
    MetadataCase{"20 characters", [](PresetDataId& id) { id.mComment = "Warm pad, very soft."; }, {}, {}},
    MetadataCase{"trimmed before its ends are read", [](PresetDataId& id) { id.mComment = "  Warm pad with redero.  "; }, {}, {}},
    MetadataCase{"lower-case start", [](PresetDataId& id) { id.mComment = "warm pad with redero."; }, {}, {0}},
    MetadataCase{"no full stop", [](PresetDataId& id) { id.mComment = "Warm pad with redero"; }, {}, {1}},
    MetadataCase{"question mark", [](PresetDataId& id) { id.mComment = "Warm pad with redero?"; }, {}, {}},
    MetadataCase{"exclamation mark", [](PresetDataId& id) { id.mComment = "Warm pad with redero!"; }, {}, {}},
    MetadataCase{"digit start", [](PresetDataId& id) { id.mComment = "80s pad with a slow attack."; }, {}, {}},
    MetadataCase{"apostrophe start", [](PresetDataId& id) { id.mComment = "'Warm' pad with a slow attack."; }, {}, {}},
    MetadataCase{"quote start", [](PresetDataId& id) { id.mComment = "\"Warm\" pad with a slow attack."; }, {}, {}},
    MetadataCase{".IN of another product", [](PresetDataId& id) { id.mComment = ".INIT sound of the pack."; }, {}, {0}},
    MetadataCase{".IN of product 26", [](PresetDataId& id) { id.mInstrument = 26; id.mComment = ".INIT sound of the pack."; }, {}, {}},
    MetadataCase{"pack word in lower case", [](PresetDataId& id) { id.mPack = "Deep bass"; }, {11}, {}},
    MetadataCase{"listed lower-case pack words", [](PresetDataId& id) { id.mPack = "Tales of the Deep"; }, {}, {}},
    MetadataCase{"pack underscore", [](PresetDataId& id) { id.mPack = "Deep_Bass"; }, {6}, {}},
    MetadataCase{"pack of 21 bytes", [](PresetDataId& id) { id.mPack = "Twenty One Bytes Pack"; }, {}, {}},
    MetadataCase{"pack of 22 bytes", [](PresetDataId& id) { id.mPack = "Twenty Two Bytes Packs"; }, {14}, {}},
    MetadataCase{"blank before )", [](PresetDataId& id) { id.mName = "Pad (Soft )"; }, {3}, {}},
    MetadataCase{"blank after (", [](PresetDataId& id) { id.mName = "Pad ( Soft)"; }, {2}, {}},
    MetadataCase{"name underscore", [](PresetDataId& id) { id.mName = "Pad_1"; }, {4}, {}},
    MetadataCase{"listed name word", [](PresetDataId& id) { id.mName = "Bass with Drive"; }, {}, {}},
    MetadataCase{"dB", [](PresetDataId& id) { id.mName = "Bass dB"; }, {5}, {}},
    MetadataCase{"lower-case word", [](PresetDataId& id) { id.mName = "Bass dark"; }, {5}, {}},
    MetadataCase{"excused words", [](PresetDataId& id) { id.mName = "Bass wAH d'Or '80 (Dark) (2)"; }, {}, {}}));
// clang-format on

TEST(MetadataRules, DetailsNameTheRuleAndThePreset)
{
    PresetData preset = MakeGoodPreset();
    preset.mId.mType = "Bogus";
    preset.mId.mCharacteristics = {"FM", "Dark"};
    // One name breaks four pack rules: it is not the selected pack, begins in lower case, has an
    // underscore and is 23 bytes long. The "of" is no offence, as the table's "Tales of the Deep"
    // shows.
    preset.mId.mPack = "deep_bass of Twenty-Two";
    PresetGuidelineChecker errors("/root");
    PresetGuidelineChecker warnings("/root");
    // With "Dark" allowed, "FM" is the one style that the invalid-styles detail names.
    CheckPresetMetadata(errors, warnings, preset, GetAllowedPresetTypes(), {"Dark"}, {"Deep Bass"}, 3);
    // Relies on MakeGoodPreset giving product 12 when it is called without an argument, as does
    // the path further down.
    const std::string where = Where(12, preset.mId.mPack);
    EXPECT_EQ(Details(errors, kInvalidType), std::vector<std::string>{"Invalid Type Bogus for file " + where});
    EXPECT_EQ(Details(errors, kInvalidStyles), std::vector<std::string>{"FM for file " + where});
    EXPECT_EQ(Details(warnings, kStyleFM), std::vector<std::string>{"FM style is not allowed anymore for file " + where});
    EXPECT_EQ(Details(errors, kInvalidPack), std::vector<std::string>{preset.mId.mPack + " for file " + where});
    EXPECT_EQ(Details(errors, kPackWordCapital), std::vector<std::string>{"Pack " + preset.mId.mPack + " for file " + where});
    EXPECT_EQ(Details(errors, kPackUnderscore), std::vector<std::string>{preset.mId.mPack});
    EXPECT_EQ(Details(errors, kPackNameLength), std::vector<std::string>{"22characters max"});

    // Both paths of an issue name the preset's file with "/" separators; each keeps the preset as checked.
    const GuidelineIssue& issue = errors.GetIssues().at(kInvalidType).front();
    const std::string file = "/root/" + GetProductDisplayName(12) + "/Factory/" + preset.mId.mPack + "/Warm Pad";
    EXPECT_EQ(issue.mFilePath, file);
    EXPECT_EQ(issue.mSecondFilePath, file);
    EXPECT_EQ(issue.mPresetIndex, 3);
    EXPECT_EQ(issue.mPreset.mId.mType, "Bogus");
}

TEST(MetadataRules, TheCommentIsTrimmedInTheWorkingCopy)
{
    PresetData preset = MakeGoodPreset();
    // Blanks, a tab and a line break at the two ends must go, while the single blanks between the
    // words stay.
    preset.mId.mComment = " \t Warm pad with redero. \n";
    PresetGuidelineChecker errors("/root");
    PresetGuidelineChecker warnings("/root");
    // The preset is passed by reference and changed by the check, so a caller that needs the
    // comment as typed has to keep its own copy.
    CheckPresetMetadata(errors, warnings, preset, GetAllowedPresetTypes(), kStyles, {"Deep Bass"}, 0);
    EXPECT_EQ(preset.mId.mComment, "Warm pad with redero.");
}

TEST(MetadataRules, PackSetsOfTwoProductsAcceptTheirPacksWhicheverPackIsSelected)
{
    PresetGuidelineChecker errors("/root");
    PresetGuidelineChecker warnings("/root");
    // The checkers live outside the lambda and are shared by all calls below. Clear drops the
    // recorded issues, but a pack accepted earlier stays remembered, so the order of the calls is
    // part of the test.
    const auto packRecorded = [&](std::int32_t product, std::int32_t multi, const std::string& pack,
                                  const std::string& selected) {
        PresetData preset = MakeGoodPreset(product);
        preset.mId.mMulti = multi;
        preset.mId.mPack = pack;
        errors.Clear();
        CheckPresetMetadata(errors, warnings, preset, GetAllowedPresetTypes(), kStyles, {selected}, 0);
        return errors.GetIssues().count(kInvalidPack) > 0;
    };
    // For product 26 the pack is accepted by its own set, but only for a preset that is not a
    // multi; a multi needs the pack to be selected.
    EXPECT_FALSE(packRecorded(26, 0, "BELLS", "Other"));
    EXPECT_TRUE(packRecorded(26, 1, "BELLS", "Other"));
    EXPECT_FALSE(packRecorded(26, 1, "BELLS", "BELLS"));
    // Has to run before "Winter" has been selected once: the next call makes product 22 remember
    // it, and from then on the same arguments record nothing.
    EXPECT_TRUE(packRecorded(22, 0, "Winter", "Other"));
    EXPECT_FALSE(packRecorded(22, 0, "Winter", "Winter"));
    EXPECT_FALSE(packRecorded(22, 0, "Winter", "Other")); // remembered
    EXPECT_TRUE(packRecorded(12, 0, "Winter", "Other"));  // only for its own product
}

// --- The archive header.

class ArchiveHeader : public ::testing::Test
{
protected:
    ArchiveHeader()
    {
        // mkdtemp replaces the six X characters in place, so it needs a string it may write to.
        std::string folder = (fs::temp_directory_path() / "velquin-header-XXXXXX").string();
        // Throws because gtest's fatal assertions cannot be used in a constructor; gtest reports
        // the exception as a failure of the test.
        if (!mkdtemp(folder.data()))
            throw std::runtime_error("cannot create a temporary folder");
        mFolder = folder;
    }
    ~ArchiveHeader() override
    {
        // The overload with an error code does not throw on a failed removal, and an exception
        // leaving a destructor would end the whole run.
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    std::string Write(const std::string& content)
    {
        // Each call takes the next letter, "preseta" and then "presetb", so the files of earlier
        // cases are not overwritten.
        const std::string path = mFolder + "/preset" + std::string(1, static_cast<char>('a' + mCount++));
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::string mFolder;
    int mCount = 0;
};

TEST_F(ArchiveHeader, StatesItsVersionAndReportsWhatDiffers)
{
    // The version and the codes are separate answers: version 0 may come with or without a
    // recorded issue.
    struct Case
    {
        const char* mContent;
        int mVersion;
        std::set<int> mCodes;
    };
    // The version is the digit at byte 31, after "22 serialization::archive 10 0 ". With "9" in
    // place of "10" everything moves up by one and the fixed start no longer matches, so the
    // header is recorded. With "x" at byte 31 the start does match: version 0, but no issue.
    const Case cases[] = {
        {"22 serialization::archive 10 0 7 rest\n", 7, {}},
        {"22 serialization::archive 10 0 8\n", 8, {}},
        {"22 serialization::archive 9 0 7\n", 0, {kArchiveHeader}},
        // Too short to state a version: nothing is read past its end.
        {"22 serialization::archive 10 0 \n", 0, {}},
        {"22 ser", 0, {kArchiveHeader}},
        {"", 0, {kArchiveHeader}},
        {"22 serialization::archive 10 0 x\n", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mContent);
        PresetGuidelineChecker errors("/root");
        const std::string path = Write(c.mContent);
        EXPECT_EQ(errors.CheckArchiveHeader(path, 2), c.mVersion);
        EXPECT_EQ(Codes(errors), c.mCodes);
        if (!c.mCodes.empty())
        {
            const std::string content = c.mContent;
            // The detail quotes the first line without its line break. When there is none, find
            // gives npos and substr takes the whole content.
            EXPECT_EQ(Details(errors, kArchiveHeader).front(), path + " : " + content.substr(0, content.find('\n')));
        }
    }
}

TEST_F(ArchiveHeader, AMissingFileIsInvalidAndReadsEmpty)
{
    PresetGuidelineChecker errors("/root");
    const std::string path = mFolder + "/missing";
    EXPECT_EQ(errors.CheckArchiveHeader(path, 0), 0);
    // A file that cannot be opened is then judged like an empty one, so the header code comes on
    // top of the invalid file.
    EXPECT_EQ(Codes(errors), (std::set<int>{kInvalidFile, kArchiveHeader}));
    EXPECT_EQ(Details(errors, kInvalidFile), std::vector<std::string>{path});
    EXPECT_EQ(Details(errors, kArchiveHeader), std::vector<std::string>{path + " : "});
}

TEST_F(ArchiveHeader, APresetFileOfOursPasses)
{
    const std::string path = mFolder + "/written";
    // Ties the header check to the writer: if the written format changes, this test fails along
    // with the expected version 7.
    ASSERT_TRUE(PresetData::WritePresetFile(path, MakeGoodPreset()));
    PresetGuidelineChecker errors("/root");
    EXPECT_EQ(errors.CheckArchiveHeader(path, 0), 7);
    EXPECT_TRUE(errors.IsEmpty());
}

// --- Updating the lists after a fix.

TEST(UpdateIssue, TheFixedIssueGoesAndTheOthersOfItsPresetFollowIt)
{
    PresetGuidelineChecker errors("/root");
    PresetData preset = MakeGoodPreset();
    // Breaks two name rules at once, the underscore and the lower-case word, so that one issue can
    // be fixed while another of the same preset remains.
    preset.mId.mName = "pad_one";
    // The same checker is passed for errors and warnings, which collects everything in one list.
    // The last argument, 3, is the index that ties the issues of this preset together.
    CheckPresetMetadata(errors, errors, preset, GetAllowedPresetTypes(), kStyles, {"Deep Bass"}, 3);
    errors.ReportGuideline(preset, "Own text", 3);
    PresetData other = MakeGoodPreset();
    other.mId.mName = "other_one";
    CheckPresetMetadata(errors, errors, other, GetAllowedPresetTypes(), kStyles, {"Deep Bass"}, 4);
    ASSERT_EQ(errors.GetIssues().at(kNameUnderscore).size(), 2u);

    // A copy, so the new name and path do not reach the list until UpdateIssue is called.
    GuidelineIssue fixed = errors.GetIssues().at(kNameUnderscore).front();
    fixed.mPreset.mId.mName = "pad one";
    fixed.mFilePath = "/root/new/pad one";
    // Removes the issue with this code and index, then gives the other issues of index 3 the new
    // preset and path. Those of index 4 must not change.
    errors.UpdateIssue(fixed);

    const auto& issues = errors.GetIssues();
    ASSERT_EQ(issues.at(kNameUnderscore).size(), 1u);
    EXPECT_EQ(issues.at(kNameUnderscore).front().mPresetIndex, 4);
    const GuidelineIssue& words = issues.at(kNameWordCapital).front();
    EXPECT_EQ(words.mPresetIndex, 3);
    EXPECT_EQ(words.mPreset.mId.mName, "pad one");
    EXPECT_EQ(words.mFilePath, "/root/new/pad one");
    // The second path follows too, although only mFilePath was changed in the fixed issue.
    EXPECT_EQ(words.mSecondFilePath, "/root/new/pad one");
    EXPECT_EQ(words.mDetail, fixed.mDetail);
    EXPECT_EQ(words.mCode, kNameWordCapital);
    const GuidelineIssue& guideline = issues.at(kGuideline).front();
    // The text keeps the old name, since it was composed when the issue was recorded; only the
    // preset inside the issue is renewed.
    EXPECT_EQ(guideline.mDetail, "[" + GetProductName(12) + "] pad_one - Own text.");
    EXPECT_EQ(guideline.mPreset.mId.mName, "pad one");
    const GuidelineIssue& untouched = issues.at(kNameWordCapital).back();
    EXPECT_EQ(untouched.mPresetIndex, 4);
    EXPECT_EQ(untouched.mPreset.mId.mName, "other_one");

    // The last issue of a code takes its list with it; an index without an issue removes nothing.
    fixed = issues.at(kNameUnderscore).front();
    // Here the fixed issue is the last one of its code, so the entry itself must leave the map and
    // not stay behind with an empty list.
    errors.UpdateIssue(fixed);
    EXPECT_EQ(errors.GetIssues().count(kNameUnderscore), 0u);
    GuidelineIssue stranger;
    stranger.mCode = kNameWordCapital;
    stranger.mPresetIndex = 9;
    // The answer tells whether the code has a list, not whether something was removed: index 9 has
    // no issue, and the result is still true. A code without a list gives false.
    EXPECT_TRUE(errors.RemoveIssue(stranger));
    EXPECT_EQ(errors.GetIssues().at(kNameWordCapital).size(), 2u);
    stranger.mCode = kAlgorithm;
    EXPECT_FALSE(errors.RemoveIssue(stranger));
}

TEST(GuidelineMessages, EveryCodeButTwentySevenHasItsTitle)
{
    // Codes run from 0 to 31, which makes 32, less the one without a title.
    EXPECT_EQ(GuidelineMessages.size(), 31u);
    EXPECT_EQ(GetGuidelineMessage(0), "Comment shoud start with a capital letter ");
    EXPECT_EQ(GetGuidelineMessage(14), "Pack name length should be");
    // A code that is not in the table gives an empty text instead of an error.
    EXPECT_EQ(GetGuidelineMessage(27), "");
    EXPECT_EQ(GetGuidelineMessage(31), "Preset's name may contain spell errors");
}

TEST(ReportGuideline, RecordsAndLogsTheMessageUnderTen)
{
    Velquin::Testing::LogCapture log("common warning\n");
    PresetGuidelineChecker warnings("/root");
    const PresetData preset = MakeGoodPreset(14);
    warnings.ReportGuideline(preset, "Some text", 1);
    warnings.ReportFailedFix(preset, "Conversion failed", 1);
    const std::string product = "[" + GetProductName(14) + "] Warm Pad";
    // Both kinds of report share one code and stay in the order they were made. Each adds the full
    // stop itself, so callers pass their text without one.
    EXPECT_EQ(Details(warnings, kGuideline),
              (std::vector<std::string>{product + " - Some text.", product + " (failed). Conversion failed."}));
    EXPECT_TRUE(log.Contains(product + " - Some text."));
}

TEST(GetPresetStringValue, CutsAtTheFirstNul)
{
    PresetData preset;
    // The length is given because a string built from the literal alone would stop at the NUL: 11
    // characters, the NUL and 4 more make 16.
    preset.SetStringValue("Macro 3 Name", std::string("Carr Env RM\0junk", 16));
    EXPECT_EQ(GetPresetStringValue(preset, "Macro 3 Name"), "Carr Env RM");
    EXPECT_EQ(GetPresetStringValue(preset, "Missing"), "");
}

// --- Spelling.

std::string DataFile(const std::string& name)
{
    // The build has to define VELQUIN_SOURCE_DIR as a string literal, since the path is joined
    // from it.
    return std::string(VELQUIN_SOURCE_DIR) + "/jucevelquinlib/src/SoundDesignManager/tests/data/" + name;
}

TEST(CheckSpelling, ListsRejectedWordsWithTheirSuggestions)
{
    // Hunspell takes the affix file first and the word list second.
    Hunspell speller(DataFile("mini.aff").c_str(), DataFile("mini.dic").c_str());
    struct Case
    {
        const char* mText;
        bool mRejected;
        const char* mReport;
    };
    // Punctuation at a word's end is cut before the lookup, so "wrd," is reported as "wrd" with
    // its suggestions in parentheses. "xqz" has no suggestions and gets no parentheses.
    const Case cases[] = {
        {"Warm pad wrd, xqz.", true, "Warm Pad:   wrd -> (word, ward), xqz"},
        {"Warm pad word.", false, "Warm Pad: "},
        // One trailing mark goes, not two.
        {"xqz?!", true, "Warm Pad:   xqz?"},
        {"", false, "Warm Pad: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mText);
        std::istringstream words(c.mText);
        // The check adds to the text the caller has begun, so the preset's name has to be in place
        // before the call.
        std::string report = "Warm Pad: ";
        EXPECT_EQ(CheckSpelling(words, speller, report), c.mRejected);
        // For accepted text only the beginning is compared; a report with rejected words must
        // match to its last character.
        EXPECT_EQ(report.substr(0, std::string(c.mReport).size()), c.mReport);
        if (c.mRejected)
        {
            EXPECT_EQ(report, c.mReport);
        }
    }
}

TEST(SpellChecker, UsesTheShippedDictionaryAndTheMakersWords)
{
    const std::string dictionary = VELQUIN_DICTIONARY_DIR;
    const std::string makerWords = std::string(VELQUIN_SOURCE_DIR) + "/resources/dictionary/en_US_velquin.dic";
    auto speller = CreateSpellChecker(dictionary + "/en_US.aff", dictionary + "/en_US.dic", makerWords);
    ASSERT_NE(speller, nullptr);
    EXPECT_TRUE(speller->spell(std::string("attack")));
    // Not in the general dictionary, as the second checker below shows, so it is accepted here
    // through the extra word list.
    EXPECT_TRUE(speller->spell(std::string("Redero")));
    EXPECT_FALSE(speller->spell(std::string("xqzv")));

    // A missing extra list is tolerated: the checker is still created and merely lacks those
    // words.
    auto plain = CreateSpellChecker(dictionary + "/en_US.aff", dictionary + "/en_US.dic", dictionary + "/missing.dic");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->spell(std::string("Redero")));

    // Without its affix file there is no checker at all, so callers have to be ready for a null
    // pointer.
    EXPECT_EQ(CreateSpellChecker(dictionary + "/missing.aff", dictionary + "/en_US.dic", makerWords), nullptr);
    EXPECT_EQ(CreateSpellChecker(dictionary + "/en_US.aff", "", makerWords), nullptr);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
