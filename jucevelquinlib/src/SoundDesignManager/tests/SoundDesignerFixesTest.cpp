#include "SoundDesignerTestSupport.h"

#include "basictools/ProductTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>

namespace Velquin::JuceVelquinLib::SoundDesignManager {
namespace {

using namespace Testing;
using JuceVelquinLib::Testing::ReadText;
namespace fs = std::filesystem;

class SoundDesignerFixesTest : public ValidatedPackFixture
{
protected:
    // Where a preset of this identity lives.
    std::string PathOf(const PresetDataId& id) const
    {
        return ProductFolder() + "/" + (id.mIsFactory ? "Factory" : "User") + "/" + id.mPack + "/" + id.mName;
    }
    Names Styles(const std::string& name)
    {
        Database db(DbPath(), kSQLiteLibraryName, false);
        return Column(db,
                      "SELECT c.name FROM Preset_Characteristics pc, Characteristics c, Preset_Id i WHERE "
                      "pc.characteristic_key = c.key_id AND pc.preset_key = i.key_id AND i.name = ? ORDER BY c.name",
                      {name});
    }
};

struct FixCase
{
    const char* what;
    std::int32_t code;
    std::function<void(PresetDataId&)> bad;   // applied to a clean "Warm Pad" of "Deep Bass"
    std::function<void(PresetDataId&)> fixed; // applied to the bad identity; none: the check fails
};

void PrintTo(const FixCase& c, std::ostream* os)
{
    *os << c.what;
}

std::function<void(PresetDataId&)> Name(const char* name)
{
    return [name](PresetDataId& id) { id.mName = name; };
}
std::function<void(PresetDataId&)> Pack(const char* pack)
{
    return [pack](PresetDataId& id) { id.mPack = pack; };
}
std::function<void(PresetDataId&)> Comment(const char* comment)
{
    return [comment](PresetDataId& id) { id.mComment = comment; };
}

const FixCase kFixCases[] = {
    {"OpenParenthesis", kNameOpenParenthesis, Name("Pad ( Soft)"), Name("Pad (Soft)")},
    {"OpenParenthesisTwoBlanks", kNameOpenParenthesis, Name("Pad (  Soft)"), nullptr},
    {"CloseParenthesis", kNameCloseParenthesis, Name("Pad (Soft )"), Name("Pad (Soft)")},
    {"NameUnderscore", kNameUnderscore, Name("Pad_1"), Name("Pad 1")},
    {"NameUnderscoreInAPackWithOne", kNameUnderscore,
     [](PresetDataId& id) {
         id.mName = "Pad_1";
         id.mPack = "Deep_Bass";
     },
     nullptr},
    {"NameWords", kNameWordCapital, Name("warm pad of doom"), Name("Warm Pad of Doom")},
    {"NameWordInParentheses", kNameWordCapital, Name("pad (soft)"), nullptr},
    {"NameWordAndNumber", kNameWordCapital, Name("lead 2"), Name("Lead 2")},
    // The old name also ends the pack's folder: only the last part of the path changes.
    {"NameThePackBeginsWith", kNameWordCapital,
     [](PresetDataId& id) {
         id.mName = "deep";
         id.mPack = "deep dive";
     },
     Name("Deep")},
    {"CommentCapital", kCommentCapital, Comment("warm pad with a slow attack."),
     Comment("Warm pad with a slow attack.")},
    {"CommentOfADash", kCommentCapital, Comment("-warm pad with a slow attack."), nullptr},
    {"CommentFullStop", kCommentFullStop, Comment("Warm pad with a slow attack  "),
     Comment("Warm pad with a slow attack.")},
    {"PackUnderscore", kPackUnderscore, Pack("Deep_Bass"), Pack("Deep Bass")},
    {"UserPreset", kFactoryFlag, [](PresetDataId& id) { id.mIsFactory = false; },
     [](PresetDataId& id) { id.mIsFactory = true; }},
    {"Favourite", kFavoriteFlag, [](PresetDataId& id) { id.mIsFavorite = true; },
     [](PresetDataId& id) { id.mIsFavorite = false; }},
    {"StyleFM", kStyleFM, [](PresetDataId& id) { id.mCharacteristics = {"FM", "Dark"}; },
     [](PresetDataId& id) { id.mCharacteristics = {"Dark"}; }},
    {"StyleFMTwice", kStyleFM, [](PresetDataId& id) { id.mCharacteristics = {"FM", "FM", "Dark"}; }, nullptr},
    {"PackWords", kPackWordCapital, Pack("deep bass"), Pack("Deep Bass")},
    {"NoFixOfItsOwn", kNoComment, Comment("x"), [](PresetDataId&) {}},
};

class EachFixTest : public SoundDesignerFixesTest, public ::testing::WithParamInterface<FixCase>
{
};

// Each code's correction on a validated preset: the file its new identity names holds it, the old one is
// gone when it moved (with its folder, now empty), and the issue leaves its list. A failed check saves
// nothing and says nothing.
TEST_P(EachFixTest, CorrectsAndSavesOrFailsItsCheck)
{
    const FixCase& c = GetParam();
    PresetDataId bad = GoodId("Warm Pad");
    c.bad(bad);
    Validate({bad}, bad.mPack);
    GuidelineIssue issue = Issue(c.code);
    const std::string oldPath = mPaths[0];
    const std::string before = ReadText(oldPath);
    mDesigner->SetInfo(kInfoBusy, "before");

    const bool fixed = mDesigner->FixIssue(issue, true);

    if (!c.fixed)
    {
        EXPECT_FALSE(fixed);
        EXPECT_EQ(ReadText(oldPath), before);
        EXPECT_EQ(mDesigner->GetInfoText(), "before");
        EXPECT_TRUE(FindIssue(c.code).has_value());
        return;
    }
    PresetDataId expected = bad;
    c.fixed(expected);
    const std::string newPath = PathOf(expected);
    EXPECT_TRUE(fixed);
    EXPECT_EQ(mDesigner->GetInfoText(), "Fixed " + expected.mName);
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess);
    EXPECT_EQ(issue.mFilePath, newPath);
    ASSERT_TRUE(fs::exists(newPath));
    const PresetDataId saved = Read(newPath).mId;
    EXPECT_EQ(saved.mName, expected.mName);
    EXPECT_EQ(saved.mPack, expected.mPack);
    EXPECT_EQ(saved.mComment, expected.mComment);
    EXPECT_EQ(saved.mIsFactory, expected.mIsFactory);
    EXPECT_EQ(saved.mIsFavorite, expected.mIsFavorite);
    EXPECT_EQ(saved.mCharacteristics, expected.mCharacteristics);
    EXPECT_EQ(Rows(), Names{expected.mName});
    if (newPath != oldPath)
    {
        EXPECT_FALSE(fs::exists(oldPath));
        // The preset was the last of its folder: the folder stays only when the preset stayed in it.
        const fs::path oldFolder = fs::path(oldPath).parent_path();
        EXPECT_EQ(fs::exists(oldFolder), oldFolder == fs::path(newPath).parent_path());
    }
    EXPECT_FALSE(FindIssue(c.code).has_value());
}

INSTANTIATE_TEST_SUITE_P(Codes, EachFixTest, ::testing::ValuesIn(kFixCases),
                         [](const ::testing::TestParamInfo<FixCase>& info) { return std::string(info.param.what); });

TEST_F(SoundDesignerFixesTest, TheRelinkedStylesAreTheSavedOnes)
{
    PresetDataId bad = GoodId("Warm Pad");
    bad.mCharacteristics = {"FM", "Dark"};
    Validate({bad});
    EXPECT_EQ(Styles("Warm Pad"), (Names{"Dark", "FM"}));
    GuidelineIssue issue = Issue(kStyleFM);
    ASSERT_TRUE(mDesigner->FixIssue(issue, true));
    EXPECT_EQ(Styles("Warm Pad"), Names{"Dark"});
}

// The other issues of a corrected preset follow it to its new file, so that their fixes replace that file.
TEST_F(SoundDesignerFixesTest, FixesOfOnePresetFollowItsFile)
{
    Validate({GoodId("warm_pad"), GoodId("Other Pad")});
    GuidelineIssue underscore = Issue(kNameUnderscore);
    ASSERT_TRUE(mDesigner->FixIssue(underscore, true));
    const std::string between = PathOf(Read(underscore.mFilePath).mId);
    EXPECT_EQ(between, ProductFolder() + "/Factory/Deep Bass/warm pad");

    GuidelineIssue capitals = Issue(kNameWordCapital);
    EXPECT_EQ(capitals.mSecondFilePath, between);
    EXPECT_EQ(capitals.mPreset.mId.mName, "warm pad");
    ASSERT_TRUE(mDesigner->FixIssue(capitals, true));

    EXPECT_EQ(Rows(), (Names{"Other Pad", "Warm Pad"}));
    EXPECT_FALSE(fs::exists(between));
    EXPECT_FALSE(fs::exists(mPaths[0]));
    EXPECT_TRUE(fs::exists(ProductFolder() + "/Factory/Deep Bass/Warm Pad"));
    EXPECT_TRUE(mDesigner->GetErrors().empty());
}

// A fix whose save fails keeps the old preset with its row and playlist entry, and its issue.
TEST_F(SoundDesignerFixesTest, AFixThatCannotSaveLeavesThePreset)
{
    PresetDataId bad = GoodId("Warm Pad");
    bad.mPack = "Deep_Bass";
    Validate({bad}, bad.mPack);
    PutInPlaylist("Warm Pad");
    // A regular file where the corrected pack's folder would go.
    std::ofstream(ProductFolder() + "/Factory/Deep Bass") << "x";
    const std::string before = ReadText(mPaths[0]);

    GuidelineIssue issue = Issue(kPackUnderscore);
    EXPECT_TRUE(mDesigner->FixIssue(issue, true));

    EXPECT_EQ(mDesigner->GetInfoText(), "Error when trying to fix Warm Pad");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoFailure);
    EXPECT_EQ(ReadText(mPaths[0]), before);
    EXPECT_EQ(Rows(), Names{"Warm Pad"});
    EXPECT_EQ(PlaylistEntries(), Names{"Warm Pad"});
    EXPECT_EQ(Issue(kPackUnderscore).mSecondFilePath, mPaths[0]);
}

// An unreadable preset has no values to save: its file stays as it is.
TEST_F(SoundDesignerFixesTest, AnUnreadablePresetIsNotFixed)
{
    Attach({GoodId("Warm Pad")});
    std::ofstream(mPaths[0], std::ios::trunc) << "not a preset";
    mDesigner = std::make_unique<SoundDesigner>(mManager, GetCurrentProductIndex(), nullptr);
    ASSERT_TRUE(mDesigner->LoadPack(kPack));
    mDesigner->StartValidation();
    ASSERT_TRUE(WaitForEnd(*mDesigner));
    mDesigner->PollTask();

    GuidelineIssue issue = Issue(kUnreadablePreset);
    EXPECT_FALSE(mDesigner->FixIssue(issue, true));
    EXPECT_EQ(mDesigner->GetInfoText(), "Error when trying to fix Warm Pad");
    EXPECT_EQ(ReadText(mPaths[0]), "not a preset");
}

// A corrected name that another preset holds: refused, both presets stay.
TEST_F(SoundDesignerFixesTest, ARenameOntoAnotherPresetIsRefused)
{
    Validate({GoodId("Pad_1"), GoodId("Pad 1")});
    const std::string first = ReadText(mPaths[0]);
    const std::string second = ReadText(mPaths[1]);

    GuidelineIssue issue = Issue(kNameUnderscore);
    EXPECT_TRUE(mDesigner->FixIssue(issue, true));

    EXPECT_EQ(mDesigner->GetInfoText(), "Error when trying to fix Pad 1");
    EXPECT_EQ(ReadText(mPaths[0]), first);
    EXPECT_EQ(ReadText(mPaths[1]), second);
    EXPECT_EQ(Rows(), (Names{"Pad 1", "Pad_1"}));
    EXPECT_TRUE(FindIssue(kNameUnderscore).has_value());
}

// "Fix All" fixes what it can and reports the whole group once.
TEST_F(SoundDesignerFixesTest, FixAllReportsTheGroupOnce)
{
    Validate({GoodId("Bass_1"), GoodId("Lead_1"), GoodId("Pad 1"), GoodId("Pad_1")});
    RecordingObserver observer;
    mDesigner->AddObserver(&observer);
    const auto group = mDesigner->GetErrors().at(kNameUnderscore);
    ASSERT_EQ(group.size(), 3u);

    EXPECT_TRUE(mDesigner->FixAll(group));

    EXPECT_EQ(mDesigner->GetInfoText(), "Fixed 3 Presets");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoSuccess);
    EXPECT_EQ(observer.mCalls, Names{"changed 0"});
    EXPECT_EQ(Rows(), (Names{"Bass 1", "Lead 1", "Pad 1", "Pad_1"}));
    // Only the refused one is left.
    const auto left = mDesigner->GetErrors().at(kNameUnderscore);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().mPreset.mId.mName, "Pad_1");
    mDesigner->RemoveObserver(&observer);
}

TEST_F(SoundDesignerFixesTest, FixesAreRefusedWhileATaskRuns)
{
    Validate({GoodId("Pad_1")});
    const std::string before = ReadText(mPaths[0]);
    GuidelineIssue issue = Issue(kNameUnderscore);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    mDesigner->StartTask([released] { released.wait(); });

    EXPECT_FALSE(mDesigner->FixIssue(issue, true));
    EXPECT_FALSE(mDesigner->FixAll({issue}));
    EXPECT_EQ(mDesigner->GetInfoText(), "A task is running. Wait or cancel it");
    EXPECT_EQ(mDesigner->GetInfoStatus(), kInfoBusy);
    EXPECT_EQ(issue.mPreset.mId.mName, "Pad_1");

    release.set_value();
    ASSERT_TRUE(WaitForEnd(*mDesigner));
    mDesigner->PollTask();
    EXPECT_EQ(ReadText(mPaths[0]), before);
    EXPECT_TRUE(mDesigner->FixIssue(issue, true));
    EXPECT_EQ(Rows(), Names{"Pad 1"});
}

} // namespace
} // namespace Velquin::JuceVelquinLib::SoundDesignManager
