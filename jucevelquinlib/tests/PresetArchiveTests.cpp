#include "jucevelquinlib/src/Preset/PresetData.h"
#include "jucevelquinlib/src/Preset/PresetVocabulary.h"
#include "jucevelquinlib/src/Preset/TextArchive.h"
#include "basictools/ProductTable.h"
#include "basictools/tests/GermanLocale.h"

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <utility>

using namespace Velquin::JuceVelquinLib;
using namespace VelquinTest;

namespace {

const std::string kHeader = "22 serialization::archive 10 ";

std::string Written(const PresetData& preset)
{
    std::ostringstream out;
    PresetData::WriteToStream(out, preset);
    return out.str();
}

PresetData Read(const std::string& bytes)
{
    PresetData preset;
    std::istringstream in(bytes);
    PresetData::ReadFromStream(preset, in);
    return preset;
}

std::string ReadError(const std::string& bytes, PresetData& target)
{
    std::istringstream in(bytes);
    try
    {
        PresetData::ReadFromStream(target, in);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace

TEST(PresetArchive, DefaultPresetHasTheExactTokens)
{
    EXPECT_EQ(Written(PresetData()),
              kHeader + "0 7 0 7 0  0  0 0  7 Unknown 0 0 0 0 0 0 0  0 0  0 0 0 0 -1 0 0 0  0 0 0 0 0 0 0 7 0 0 0 0 "
                        "0 0 0 0 0 0\n");
}

TEST(PresetArchive, GoldenSinglePresetReadsAndWritesBackByteForByte)
{
    const std::string golden = ReadFixture("preset_v7_single.archive");
    const PresetData preset = Read(golden);
    const PresetDataId& id = preset.mId;
    EXPECT_EQ(id.mName, "Deep Space");
    EXPECT_EQ(id.mPack, "Factory Pack");
    EXPECT_EQ(id.mInstrument, 54);
    EXPECT_EQ(id.mDesigner, "A. Sound");
    EXPECT_EQ(id.mType, "Pad");
    EXPECT_EQ(id.mCharacteristics, (std::vector<std::string>{"Dark", "Evolving"}));
    EXPECT_TRUE(id.mIsFactory);
    EXPECT_TRUE(id.mIsFavorite);
    EXPECT_EQ(id.mComment, "two words  and more");
    EXPECT_EQ(id.mDate, 1700000000u);
    EXPECT_EQ(id.mVersion, "1.0.0.2146");
    EXPECT_EQ(id.mReservedFlags, (std::array<std::uint8_t, 3>{200, 0, 7}));
    EXPECT_EQ(id.mModeIndex, 1);
    EXPECT_EQ(id.mReservedIds, (std::vector<std::int32_t>{3, -4}));
    EXPECT_EQ(id.mReservedText, "ref");
    EXPECT_EQ(id.mTags, (std::vector<std::string>{"warm", "wide"}));
    EXPECT_EQ(id.mPlaylistPreset, 3);
    EXPECT_EQ(id.mOriginalPackName, "Old Pack");
    EXPECT_EQ(id.mExtraInfo.at("Zeta"), "kept");
    EXPECT_EQ(id.mInstrumentPart1VariationIdx, -1);

    ASSERT_EQ(preset.mValues.size(), 5u);
    EXPECT_FLOAT_EQ(preset.mValues.at("Depth"), 0.25f);
    EXPECT_FLOAT_EQ(preset.mValues.at("Rate"), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(preset.mValues.at("Neg"), -2.5e-7f);
    EXPECT_EQ(preset.mStringValues.at("Blob"), std::string("\0\1 \n\xff", 5));
    EXPECT_EQ(preset.mStringValues.at("Empty"), "");
    EXPECT_EQ(preset.mStringValues.at("__HW_Mapped__Knob1"), std::string("\5\0\0\0", 4));

    EXPECT_EQ(Written(preset), golden);
}

TEST(PresetArchive, GoldenMultiPresetReadsAndWritesBackByteForByte)
{
    const std::string golden = ReadFixture("preset_v7_multi.archive");
    const PresetData preset = Read(golden);
    EXPECT_EQ(preset.mId.mInstrument, 1);
    EXPECT_EQ(preset.mId.mMulti, 2);
    EXPECT_EQ(preset.mId.mInstrumentPart1, 54);
    EXPECT_EQ(preset.mId.mInstrumentPart2, 30);
    EXPECT_EQ(preset.mId.mInstrumentPart2VariationIdx, 1);
    ASSERT_EQ(preset.mChildren.size(), 2u);
    EXPECT_EQ(preset.mChildren[0].mName, "Lead A");
    EXPECT_EQ(preset.mChildren[0].mTags, (std::vector<std::string>{"bright"}));
    EXPECT_EQ(preset.mChildren[1].mInstrument, 30);
    ASSERT_EQ(preset.mNestedChildren.size(), 2u);
    EXPECT_TRUE(preset.mNestedChildren[0].empty());
    ASSERT_EQ(preset.mNestedChildren[1].size(), 2u);
    EXPECT_EQ(preset.mNestedChildren[1][1].mModeIndex, 2);
    EXPECT_FLOAT_EQ(preset.mValues.at("_Slot2_Depth"), 0.125f);

    EXPECT_EQ(Written(preset), golden);
    const PresetData again = Read(Written(preset));
    EXPECT_EQ(again, preset);
}

TEST(PresetArchive, WrittenPresetReadsBackEqualAndWritesTheSameBytes)
{
    PresetData preset;
    preset.mId = PresetDataId("Pack", "Name", "Lead", "Me");
    preset.mId.mInstrument = 54;
    preset.mId.mTags = {"one", "two"};
    preset.mId.mInstrumentPart2VariationIdx = 0;
    preset.mId.mPlaylistPresetMappingInitialized = true;
    preset.mId.mReservedFlags = {200, 1, 255};
    preset.mValues = {{"a", 0.1f}, {"b", 1e-10f}, {"c", 1e8f}, {"d", -0.0f}, {"e", 123456789.0f}};
    preset.SetStringValue("s", std::string("\0x", 2));
    preset.mChildren.resize(2);
    preset.mNestedChildren.resize(1);
    preset.mNestedChildren[0].push_back(preset.mId);

    const std::string bytes = Written(preset);
    EXPECT_NE(bytes.find(" 200 1 255 "), std::string::npos); // flag bytes as numbers
    EXPECT_NE(bytes.find(" 1 a 0.1 "), std::string::npos);
    EXPECT_NE(bytes.find(" 1 b 1e-10 "), std::string::npos);
    EXPECT_NE(bytes.find(" 1 c 1e+08 "), std::string::npos);
    EXPECT_NE(bytes.find(" 1 e 1.2345679e+08 "), std::string::npos);
    EXPECT_NE(bytes.find("4 Tags 7 one|two"), std::string::npos);

    const PresetData back = Read(bytes);
    EXPECT_EQ(back, preset);
    EXPECT_EQ(back.mId.mReservedFlags, preset.mId.mReservedFlags);
    EXPECT_TRUE(back.mId.mPlaylistPresetMappingInitialized);
    EXPECT_EQ(back.mId.mInstrumentPart2VariationIdx, 0);
    EXPECT_EQ(Written(back), bytes);
}

// A host on a German desktop: the archives read and write the "C" locale's values and bytes.
class PresetArchiveInGermanLocale : public Velquin::Testing::InGermanLocale
{
};

TEST_F(PresetArchiveInGermanLocale, ArchivesReadAndWriteTheCLocalesValuesAndBytes)
{
    for (const char* file : {"preset_v7_single.archive", "preset_v7_multi.archive", "preset_v0.archive",
                             "preset_v2.archive", "preset_v6.archive", "preset_v9.archive"})
    {
        const std::string golden = ReadFixture(file);
        const auto inC = InCLocale([&golden] {
            const PresetData preset = Read(golden);
            return std::make_pair(preset.mValues, Written(preset));
        });
        const PresetData preset = Read(golden);
        EXPECT_EQ(preset.mValues, inC.first) << file;
        EXPECT_EQ(Written(preset), inC.second) << file;
    }
    PresetData preset;
    preset.mValues = {{"Rate", 0.71f}, {"Mix", 0.5f}, {"Small", -2.5e-7f}};
    const std::string bytes = Written(preset);
    EXPECT_NE(bytes.find(" 4 Rate 0.70999998 "), std::string::npos) << bytes;
    EXPECT_EQ(bytes, InCLocale([&preset] { return Written(preset); }));
    EXPECT_EQ(Read(bytes).mValues, preset.mValues);
}

TEST(PresetArchive, ExtraInformationKeysFollowTheirFields)
{
    PresetDataId id;
    id.mExtraInfo = {{"Tags", "stale"}, {"InstrumentPart1", "9"}, {"SampleDuration", "441"}};
    EXPECT_EQ(id.GetUpdatedExtraInfo(), (std::map<std::string, std::string>{{"SampleDuration", "441"}}));

    id.mExtraInfo.clear();
    id.mTags = {"a", "b"};
    id.mPlaylistPreset = 1;
    id.mOriginalPresetName = "Orig";
    id.mInstrumentPart1VariationIdx = 2;
    const std::map<std::string, std::string> updated{{"InstrumentPart1VariationIdx", "2"},
                                                     {"OriginalPresetName", "Orig"},
                                                     {"PlaylistPreset", "1"},
                                                     {"Tags", "a|b"}};
    EXPECT_EQ(id.GetUpdatedExtraInfo(), updated);

    // Writing leaves the update in every identity written, even through a const preset.
    PresetData preset;
    preset.mId = id;
    preset.mId.mExtraInfo = {{"Tags", "stale"}, {"InstrumentPart1", "9"}};
    preset.mChildren = {id};
    preset.mNestedChildren = {{id}};
    const PresetData& written = preset;
    Written(written);
    EXPECT_EQ(preset.mId.mExtraInfo, updated);
    EXPECT_EQ(preset.mChildren[0].mExtraInfo, updated);
    EXPECT_EQ(preset.mNestedChildren[0][0].mExtraInfo, updated);

    const struct
    {
        const char* stored;
        std::vector<std::string> tags;
    } cases[] = {{"one||two", {"one", "two"}}, {"|", {}}, {"solo", {"solo"}}};
    for (const auto& c : cases)
    {
        PresetDataId read;
        read.mExtraInfo = {{"Tags", c.stored}};
        read.ReadFieldsFromExtraInfo();
        EXPECT_EQ(read.mTags, c.tags) << c.stored;
    }

    PresetDataId bad;
    bad.mExtraInfo = {{"PlaylistPreset", "abc"}};
    EXPECT_THROW(bad.ReadFieldsFromExtraInfo(), std::invalid_argument);
    bad.mExtraInfo = {{"InstrumentPart2", "99999999999"}};
    EXPECT_THROW(bad.ReadFieldsFromExtraInfo(), std::out_of_range);
}

TEST(PresetArchive, Version0ConvertsNumericTextsAndItsFlags)
{
    const PresetData preset = Read(ReadFixture("preset_v0.archive"));
    EXPECT_EQ(preset.mId.mName, "Old One");
    EXPECT_EQ(preset.mId.mDesigner, "Ann");
    EXPECT_EQ(preset.mId.mType, "Percussive");
    EXPECT_TRUE(preset.mId.mIsFactory);
    EXPECT_EQ(preset.mId.mPack, "Factory");
    EXPECT_EQ(preset.mId.mReservedFlags, (std::array<std::uint8_t, 3>{22, 11, 33}));
    EXPECT_EQ(preset.mId.mMulti, 1); // 5 reads as multi
    ASSERT_EQ(preset.mChildren.size(), 1u);
    EXPECT_EQ(preset.mChildren[0].mPack, "User");

    EXPECT_FLOAT_EQ(preset.mValues.at("A"), 0.25f);
    EXPECT_FLOAT_EQ(preset.mValues.at("C"), 12.0f);
    EXPECT_FLOAT_EQ(preset.mValues.at("D"), 7.0f);
    EXPECT_FLOAT_EQ(preset.mValues.at("Already"), 0.75f); // the text value replaces the float
    EXPECT_EQ(preset.mStringValues, (std::map<std::string, std::string>{{"B", "abc"}}));

    EXPECT_EQ(Read(ReadFixture("preset_v0_negative_multi.archive")).mId.mMulti, -3);
}

TEST(PresetArchive, OlderVersionsReadTheirFieldsOnly)
{
    const PresetData v2 = Read(ReadFixture("preset_v2.archive"));
    EXPECT_EQ(v2.mId.mReservedFlags, (std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(v2.mId.mMulti, 1);
    EXPECT_EQ(v2.mId.mModeIndex, -1);
    EXPECT_TRUE(v2.mNestedChildren.empty());
    EXPECT_FLOAT_EQ(v2.mValues.at("X"), 0.5f);

    const PresetData v6 = Read(ReadFixture("preset_v6.archive"));
    EXPECT_EQ(v6.mId.mExtraInfo, (std::map<std::string, std::string>{{"SampleDuration", "441"}}));
    EXPECT_EQ(v6.mId.mModeIndex, 0);
    EXPECT_FLOAT_EQ(v6.mValues.at("X"), 0.5f);
    EXPECT_TRUE(Read(ReadFixture("preset_v6_no_duration.archive")).mId.mExtraInfo.empty());

    const PresetData v9 = Read(ReadFixture("preset_v9.archive"));
    EXPECT_EQ(v9.mId.mTags, (std::vector<std::string>{"list", "tags"}));
    EXPECT_EQ(v9.mId.mPlaylistPreset, 8);
    EXPECT_EQ(v9.mId.mExtraInfo.at("Other"), "x");
    ASSERT_EQ(v9.mChildren.size(), 1u);
    EXPECT_EQ(v9.mChildren[0].mTags, (std::vector<std::string>{"child"}));
    EXPECT_EQ(v9.mChildren[0].mPlaylistPreset, 2);
}

TEST(PresetArchive, FieldsAnOldVersionLacksKeepTheCallersValues)
{
    PresetData target;
    target.mId.mModeIndex = 4;
    target.mNestedChildren.resize(3);
    std::istringstream in(ReadFixture("preset_v2.archive"));
    PresetData::ReadFromStream(target, in);
    EXPECT_EQ(target.mId.mName, "Two");
    EXPECT_EQ(target.mId.mModeIndex, 4);
    EXPECT_EQ(target.mNestedChildren.size(), 3u);
}

TEST(PresetArchive, VersionsAbove9AreRefusedAndTheTargetIsUntouched)
{
    PresetData target;
    target.mId.mName = "keep";
    target.mValues["v"] = 1.0f;
    const PresetData before = target;
    EXPECT_EQ(ReadError(ReadFixture("preset_v10.archive"), target),
              "PresetData version 10 is too high. Can't read preset.");
    EXPECT_EQ(ReadError(ReadFixture("preset_id_v10.archive"), target),
              "PresetDataId version 10 is too high. Can't read preset.");
    EXPECT_EQ(target, before);
    EXPECT_EQ(target.mId.mName, "keep");
}

TEST(PresetArchive, BadHeadersAreRefused)
{
    PresetData target;
    const std::string body = Written(PresetData()).substr(kHeader.size());
    EXPECT_NE(ReadError("22 serialization::archive 11 " + body, target).find("unsupported version"), std::string::npos);
    EXPECT_NE(ReadError("22 serialization::archivX 10 " + body, target).find("invalid signature"), std::string::npos);
    EXPECT_NE(ReadError("", target).find("invalid archive"), std::string::npos);
    // An older library version has no item versions after counts.
    EXPECT_EQ(Read("22 serialization::archive 3 0 7 0 7 1 n 0  0 0  7 Unknown 0 0 0 0 0 0  0 0  0 0 0 0 -1 0 0  "
                   "0 0 0 0 0 0 0 0 0 0 0 0 0\n")
                  .mId.mName,
              "n");
}

TEST(PresetArchive, CountsAndLengthsBeyondTheRemainingBytesFailWithoutTouchingTheTarget)
{
    PresetData target;
    target.mId.mName = "keep";
    const PresetData before = target;
    const std::string cases[] = {
        kHeader + "0 7 0 7 999999999999 x",                        // text longer than the archive
        kHeader + "0 7 0 7 0  0  0 0  7 Unknown 0 0 18446744073709551615 0", // count of characteristics
        kHeader + "0 7 0 7 0  0  0 0  7 Unknown 0 0 0 0 0 0  0  0 0 0 0 -1 4000000000 0", // product list
        kHeader + "0 7 0 7 0  0  99999999999999999999999 0",          // number beyond 64 bits
        kHeader + "0 7 0 7 0  0  0 0  7 Unknown 0 0 0 0 2 1",         // bool 2
        kHeader + "0 7 0 7 0  0  x",                                  // not a number
    };
    for (const std::string& bytes : cases)
    {
        EXPECT_NE(ReadError(bytes, target), "(nothing thrown)") << bytes;
        EXPECT_EQ(target, before);
    }
}

TEST(PresetArchive, EveryTruncationFailsAndLeavesTheTargetAlone)
{
    const std::string golden = ReadFixture("preset_v7_multi.archive");
    PresetData target;
    target.mId.mName = "keep";
    const PresetData before = target;
    // The last token ends one byte before the line break: every shorter prefix is damaged.
    for (std::size_t length = 0; length + 1 < golden.size(); ++length)
    {
        EXPECT_NE(ReadError(golden.substr(0, length), target), "(nothing thrown)") << length;
        ASSERT_EQ(target, before) << length;
    }
}

TEST(PresetArchive, ReadingStopsRightAfterThePreset)
{
    const std::string preset = ReadFixture("preset_v7_single.archive");
    std::istringstream in(preset + "tail");
    PresetData read;
    PresetData::ReadFromStream(read, in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(static_cast<std::size_t>(in.tellg()), preset.size() - 1); // before the line break
    std::string rest;
    std::getline(in, rest);
    std::getline(in, rest);
    EXPECT_EQ(rest, "tail");
}

TEST(PresetArchive, StreamsThatCannotSeekAreReadToo)
{
    const std::string golden = ReadFixture("preset_v7_single.archive");
    NonSeekableBuf buffer(golden);
    std::istream in(&buffer);
    PresetData read;
    PresetData::ReadFromStream(read, in);
    EXPECT_EQ(read.mId.mName, "Deep Space");
}

TEST(PresetArchive, WriteFailureThrows)
{
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_THROW(PresetData::WriteToStream(out, PresetData()), ArchiveException);
}

TEST(PresetArchive, NonFiniteValuesSurviveARoundTrip)
{
    PresetData preset;
    preset.mValues = {{"inf", INFINITY}, {"nan", NAN}};
    const PresetData back = Read(Written(preset));
    EXPECT_TRUE(std::isinf(back.mValues.at("inf")));
    EXPECT_TRUE(std::isnan(back.mValues.at("nan")));
    EXPECT_EQ(back, preset);
}

TEST(PresetArchive, ParseHelperReadsOnlyTheHead)
{
    PresetDataParseHelper helper;
    std::istringstream in(ReadFixture("preset_v0.archive"));
    PresetDataParseHelper::ReadFromStream(helper, in);
    EXPECT_EQ(helper.mId.mName, "Old One");
    EXPECT_EQ(helper.mId.mMulti, 1);
    EXPECT_EQ(helper.mId.mReservedFlags, (std::array<std::uint8_t, 3>{22, 11, 33}));

    // Whatever follows the identity is not looked at.
    const std::string golden = ReadFixture("preset_v7_multi.archive");
    std::istringstream head(golden.substr(0, golden.find("2 7 6 Lead A")) + "garbage");
    EXPECT_NO_THROW(PresetDataParseHelper::ReadFromStream(helper, head));
    EXPECT_EQ(helper.mId.mName, "Combo");
}

TEST(PresetArchive, FactoryModifiedRecord)
{
    std::ostringstream out;
    WriteFactoryModified(out, PresetDataFactoryModified{true});
    EXPECT_EQ(out.str(), ReadFixture("factory_modified.archive"));
    PresetDataFactoryModified record;
    std::istringstream in(out.str());
    EXPECT_TRUE(ReadFactoryModified(record, in).mIsFavorite);

    std::istringstream tooNew(kHeader + "0 10 1\n");
    EXPECT_THROW(ReadFactoryModified(record, tooNew), std::runtime_error);
}

TEST(PresetArchive, FilesToImportRoundTrip)
{
    std::vector<FileToImport> files = {{"Samples\\Kick.wav", std::string("\0RIFF\n ", 7)}, {"b/c.txt", ""}};
    std::ostringstream out;
    WriteFilesToImport(out, files);
    EXPECT_EQ(out.str(), kHeader + "0 0 2 1 0 1 16 Samples/Kick.wav 7 " + std::string("\0RIFF\n ", 7) +
                             " 7 b/c.txt 0 \n");
    std::vector<FileToImport> back;
    std::istringstream in(out.str());
    ReadFilesToImport(back, in);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].mPath.generic_string(), "Samples/Kick.wav");
    EXPECT_EQ(back[0].mData, files[0].mData);

    // A damaged second element keeps the first.
    std::vector<FileToImport> partial;
    std::istringstream cut(out.str().substr(0, out.str().find(" 7 b/c")) + " 99 b");
    EXPECT_THROW(ReadFilesToImport(partial, cut), std::exception);
    EXPECT_EQ(partial.size(), 1u);
}

// ---------------------------------------------------------------------------------- records

TEST(PresetRecords, DefaultsAndText)
{
    const PresetDataId id;
    EXPECT_EQ(id.mType, "Unknown");
    EXPECT_EQ(id.mModeIndex, -1);
    EXPECT_EQ(id.mInstrumentPart1VariationIdx, -1);
    EXPECT_EQ(id.mInstrumentPart2VariationIdx, -1);
    EXPECT_EQ(id.mDate, 0u);
    EXPECT_FALSE(id.mIsFactory);
    EXPECT_EQ(id.ToString(), "p :  sd :  pk :  i :  -1 t : Unknown m : Single c : [] (User)");

    PresetDataId full("Pack", "Name", "Keys", "Des");
    full.mInstrument = 54;
    full.mModeIndex = 1;
    full.mMulti = 1;
    full.mIsFactory = true;
    full.mCharacteristics = {"Dark", "Soft"};
    EXPECT_EQ(full.ToString(), "p : Name sd : Des pk : Pack i : Redero TESSARIN-Q 1 t : Keys m : Multi c : [Dark, Soft] (Factory)");
    EXPECT_EQ(full.GetDisplayLabel(), "Name [Keys][Redero TESSARIN-Q]");
    full.mInstrument = 57;
    EXPECT_EQ(full.GetDisplayLabel(), "Name [Keys][]");
}

TEST(PresetRecords, IdentityEqualityIgnoresTheUncomparedFields)
{
    PresetDataId a("Pack", "Name", "Keys", "Des");
    PresetDataId b = a;
    b.mModeIndex = 3;
    b.mTags = {"x"};
    b.mExtraInfo["k"] = "v";
    b.mReservedIds = {1};
    b.mLoadedSlot = 2;
    b.mMultiFromSingle = true;
    EXPECT_EQ(a, b);
    b.mReservedFlags[2] = 1;
    EXPECT_NE(a, b);
    b = a;
    b.mDate = 1;
    EXPECT_NE(a, b);
}

TEST(PresetRecords, PresetEqualityToleratesTinyValueDifferences)
{
    LogCapture log("preset debug\n");
    PresetData a;
    a.mValues = {{"p", 0.5f}, {"q", 0.25f}};
    PresetData b = a;
    b.mValues["p"] = 0.500001f;
    EXPECT_EQ(a, b);
    b.mValues["p"] = 0.5001f;
    EXPECT_NE(a, b);
    EXPECT_TRUE(log.Contains("Preset are different p : 0.5 =/= p : 0.5001"));
    b = a;
    b.mValues["r"] = 0.0f;
    EXPECT_NE(a, b);
    b = a;
    b.mNestedChildren.resize(1);
    EXPECT_NE(a, b);
}

TEST(PresetRecords, SetStringValueReplaces)
{
    PresetData preset;
    preset.SetStringValue("k", "one");
    preset.SetStringValue("k", "two");
    EXPECT_EQ(preset.mStringValues, (std::map<std::string, std::string>{{"k", "two"}}));
}

TEST(PresetRecords, CopiesAreDeep)
{
    PresetData source;
    source.mChildren.resize(2);
    source.mNestedChildren.resize(2);
    source.mNestedChildren[1].push_back(PresetDataId("p", "n", "t", "d"));
    PresetData copy = source;
    copy.mNestedChildren[1][0].mName = "changed";
    copy.mChildren[0].mName = "changed";
    EXPECT_EQ(source.mNestedChildren[1][0].mName, "n");
    EXPECT_EQ(source.mChildren[0].mName, "");
}

TEST(PresetRecords, ComputeModeIndex)
{
    const struct
    {
        std::int32_t instrument;
        bool hasValue;
        float value;
        bool result;
        std::int32_t mode;
    } cases[] = {
        {54, true, 0.49f, true, 0}, {54, true, 0.5f, true, 1},   {54, true, 1.0f, true, 1},
        {54, true, -3.0f, true, 0}, {54, true, NAN, true, 0},    {54, true, 1e30f, true, 1},
        {54, false, 0.0f, false, 0}, {26, true, 0.7f, true, 2},  {2, false, 0.0f, true, 0},
    };
    for (const auto& c : cases)
    {
        PresetData preset;
        preset.mId.mInstrument = c.instrument;
        if (c.hasValue)
            preset.mValues[Velquin::ProductModes.at(static_cast<std::uint32_t>(c.instrument)).mSelectorParam] = c.value;
        EXPECT_EQ(preset.ComputeModeIndex(), c.result) << c.instrument << " " << c.value;
        EXPECT_EQ(preset.mId.mModeIndex, c.mode) << c.instrument << " " << c.value;
    }

    // Product 7 has no mode row: its mode stays 0, which clears its multi flag.
    PresetData seven;
    seven.mId.mInstrument = 7;
    seven.mId.mMulti = 1;
    EXPECT_TRUE(seven.ComputeModeIndex());
    EXPECT_EQ(seven.mId.mModeIndex, 0);
    EXPECT_EQ(seven.mId.mMulti, 0);
}

TEST(PresetVocabulary, TablesByCategoryAndRenames)
{
    EXPECT_TRUE(kTypesByCategory[0].empty());
    EXPECT_TRUE(kCharacteristicsByCategory[0].empty());
    EXPECT_EQ(kTypesByCategory[1], kInstrumentTypes);
    EXPECT_EQ(kTypesByCategory[2], kVariantTypes);
    EXPECT_EQ(kCharacteristicsByCategory[3], kOrganCharacteristics);
    EXPECT_EQ(kInstrumentTypes.back(), "Template");
    EXPECT_EQ(kCharacteristics.size(), 23u);
    EXPECT_EQ(kCharacteristics.front(), kVintageFactory);
    EXPECT_EQ(kCharacteristics.back(), "Multi/Split");
    EXPECT_EQ(kLoaderModes.size(), 3u);
    EXPECT_EQ(kLoaderModes.count("solo"), 0u);

    PresetDataId id;
    id.mType = "Percussive";
    EXPECT_TRUE(id.UpgradeLegacyInstrumentName());
    EXPECT_EQ(id.mType, "Percussion");
    EXPECT_TRUE(id.UpgradeLegacyInstrumentName());
    EXPECT_EQ(id.mType, "Percussion");
}
