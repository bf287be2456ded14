// The info viewer's data side over a catalogue written by the test: merged selections, key look-ups and
// characteristics and tags applied across a selection.
#include "PresetBrowserTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/PresetInfoModel.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

class PresetInfoModelTest : public PresetRootFixture
{
protected:
    PresetInfoModelTest()
        : mController(MakeController())
        , mModel(*mController, nullptr)
    {
        mController->AddAllVariations();
        Add("Pack", "Same", true, "", {"Dark", "Acid"});
        Add("User Pack", "Same", false, "a comment", {"Dark"});
        Add("Pack", "Other", true, "", {"Acid", "Soft"});
        mController->SetUpFilterPanes();
        mController->filterPresetList("", false, 1, false, 5, false); // Other, Same/Pack, Same/User Pack
    }

    void Add(const std::string& pack, const std::string& name, bool factory, const std::string& comment,
             const std::vector<std::string>& characteristics)
    {
        PresetDataId id = MakeId(pack, name, factory);
        id.mComment = comment;
        id.mCharacteristics = characteristics;
        mController->AddOrUpdatePreset(id, WritePreset(id, factory ? "Factory" : "User"), 0, true);
    }
    std::vector<std::string> Characteristics(std::int32_t index)
    {
        std::vector<std::string> names;
        mModel.GetCharacteristicNames(names, index);
        return names;
    }

    // The names linked to one preset, from the catalogue itself.
    std::vector<std::string> LinkedTo(const std::string& pack, const std::string& name,
                                      const std::string& table = "Characteristics",
                                      const std::string& link = "Preset_Characteristics pc ON pc.characteristic_key")
    {
        return Column(mController->GetModel().GetDatabase(),
                      "SELECT c.name FROM " + table + " c JOIN " + link +
                          " = c.key_id JOIN Preset_Id pi ON pi.key_id = pc.preset_key JOIN Packs p ON p.key_id = "
                          "pi.pack WHERE pi.name = ? AND p.name = ? ORDER BY c.name",
                      {name, pack});
    }

    std::unique_ptr<PresetBrowserController> mController;
    PresetInfoModel mModel;
};

using Names = std::vector<std::string>;

TEST_F(PresetInfoModelTest, ASelectionMergesItsFieldsAndMarksTheOnesThatDiffer)
{
    ASSERT_EQ(mController->GetModel().mRows.size(), 3u);
    mModel.LoadSelection({-1, 0, 1, 2, 7});
    const PresetEditInfo& info = mModel.GetEditInfo();
    EXPECT_EQ(info.mPresetKeys.size(), 3u);
    EXPECT_EQ(info.mName, "");
    EXPECT_TRUE(info.HasSeveralValues(PresetEditInfo::kName));
    EXPECT_TRUE(info.HasSeveralValues(PresetEditInfo::kPackName));
    EXPECT_EQ(info.mTypeName, "Bass");
    EXPECT_EQ(info.mSoundDesigner, "Designer");
    EXPECT_TRUE(info.mFactory);

    mModel.LoadSelection({1, 2});
    EXPECT_EQ(mModel.GetEditInfo().mName, "Same");
    EXPECT_FALSE(mModel.GetEditInfo().HasSeveralValues(PresetEditInfo::kName));
    EXPECT_EQ(mModel.GetEditInfo().mComment, "a comment"); // an empty first comment takes the next one
    EXPECT_FALSE(mModel.GetEditInfo().HasSeveralValues(PresetEditInfo::kComment));
    EXPECT_TRUE(mModel.GetEditInfo().mFactory); // a factory and a user pack
    mModel.LoadSelection({2});
    EXPECT_FALSE(mModel.GetEditInfo().mFactory);
    mModel.LoadSelection({-1, 9});
    EXPECT_TRUE(mModel.GetEditInfo().mPresetKeys.empty());
    EXPECT_EQ(mModel.GetEditInfo().mName, "");
}

TEST_F(PresetInfoModelTest, CharacteristicsAndTagsApplyAcrossTheSelection)
{
    mModel.LoadSelection({0, 1, 2});
    EXPECT_EQ(Characteristics(-1), (Names{"Acid", "Dark", "Soft"}));
    // "Dark" leaves every preset, "Bright" joins every one, the others stay as each had them.
    ASSERT_TRUE(mModel.ApplyCharacteristics({"Bright"}, {{"Dark", false}, {"Bright", true}}));
    EXPECT_EQ(LinkedTo("Pack", "Same"), (Names{"Acid", "Bright"}));
    EXPECT_EQ(LinkedTo("User Pack", "Same"), (Names{"Bright"}));
    EXPECT_EQ(LinkedTo("Pack", "Other"), (Names{"Acid", "Bright", "Soft"}));

    ASSERT_TRUE(mModel.ApplyTags({"it's"}, {{"it's", true}, {"Warm", false}}));
    for (const char* pack : {"Pack", "User Pack"})
        EXPECT_EQ(LinkedTo(pack, "Same", "Tags", "Preset_Tags pc ON pc.tag_key"), Names{"it's"});
    std::vector<std::string> tags;
    mModel.GetTagNames(tags, -1);
    EXPECT_EQ(tags, Names{"it's"});

    // One preset takes exactly the names given.
    mModel.LoadSelection({1});
    ASSERT_TRUE(mModel.ApplyCharacteristics({"Rock'n", "Soft"}, {}));
    EXPECT_EQ(LinkedTo("Pack", "Same"), (Names{"Rock'n", "Soft"}));
    EXPECT_EQ(Characteristics(0), (Names{"Rock'n", "Soft"}));
}

TEST_F(PresetInfoModelTest, KeyLookUpsBindTheirTexts)
{
    PresetEditInfo info;
    info.mName = "Same";
    info.mPackName = "User Pack";
    info.mInstrumentKey = Value(mController->GetModel().GetDatabase(), "SELECT instrument_key FROM Preset_Id LIMIT 1");
    ASSERT_TRUE(mModel.SetEditInfo(info));
    EXPECT_EQ(mModel.GetEditInfo().mPresetKeys,
              Names{std::to_string(mController->GetModel().mRows[2].mKeyId)});
    info.mName = "it's' OR '1'='1";
    mModel.SetEditInfo(info);
    EXPECT_EQ(mModel.GetEditInfo().mPresetKeys, Names{""});
    EXPECT_EQ(mModel.GetEditInfo().mName, "it's' OR '1'='1");
    EXPECT_FALSE(mModel.GetPackKeyId("Pack", true).empty());
    EXPECT_TRUE(mModel.GetPackKeyId("Pack", false).empty());
    EXPECT_FALSE(mModel.GetTypeKeyId("Bass").empty());
    EXPECT_TRUE(mModel.GetTypeKeyId("").empty());
    mModel.LoadCharacteristicKeys();
    EXPECT_EQ(mModel.GetCharacteristicKeys().count("Dark"), 1u);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
