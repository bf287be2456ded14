// The info viewer's data side over a catalogue written by the test: merged selections, key look-ups and
// characteristics and tags applied across a selection.
#include "PresetBrowserTestSupport.h"

#include "jucevelquinlib/src/PresetBrowser/PresetInfoModel.h"
#include "jucevelquinlib/tests/PresetManagerTestSupport.h"

namespace Velquin::JuceVelquinLib::Testing {
namespace {

// Stores three presets through a controller, lists them in a known order and builds the info model
// over that same controller, so that a test can name a preset by its row. Selections, edits and
// look-ups go through the model, while what it writes is read back with SQL from the catalogue's
// tables. A scripted combobox stands in for the selector and records what the model sends to it.
// The listing must come after the presets are added, as the model's selections are rows of that
// list.
class PresetInfoModelTest : public PresetRootFixture
{
protected:
    // The null leaves the model without a preset manager. Packs it adds are then user packs; the
    // pack test passes a manager to get factory ones.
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
        // The comment and characteristics are set before the id is passed on, because both the
        // written preset and the stored row are made from it.
        PresetDataId id = MakeId(pack, name, factory);
        id.mComment = comment;
        id.mCharacteristics = characteristics;
        mController->AddOrUpdatePreset(id, WritePreset(id, factory ? "Factory" : "User"), 0, true);
    }
    // -1 merges the names of the whole selection; 0 and up is a position in the selection, not a
    // list row. After LoadSelection({1}), index 0 means the preset of row 1.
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
        // The link text must define the alias pc and end with its key column, since " = c.key_id"
        // is appended right after it. Table names cannot be bound, so they are pasted in; name and
        // pack are bound, in that order, the reverse of the parameters.
        return Column(mController->GetModel().GetDatabase(),
                      "SELECT c.name FROM " + table + " c JOIN " + link +
                          " = c.key_id JOIN Preset_Id pi ON pi.key_id = pc.preset_key JOIN Packs p ON p.key_id = "
                          "pi.pack WHERE pi.name = ? AND p.name = ? ORDER BY c.name",
                      {name, pack});
    }

    // Must stay declared before mModel: members are built in declaration order, and the model's
    // constructor is given *mController. It also outlives the model on destruction.
    std::unique_ptr<PresetBrowserController> mController;
    PresetInfoModel mModel;
};

using Names = std::vector<std::string>;

TEST_F(PresetInfoModelTest, ASelectionMergesItsFieldsAndMarksTheOnesThatDiffer)
{
    ASSERT_EQ(mController->GetModel().mRows.size(), 3u);
    mModel.LoadSelection({-1, 0, 1, 2, 7});
    const PresetEditInfo& info = mModel.GetEditInfo();
    // Rows -1 and 7 lie outside the three-row list and are skipped without spoiling the rest.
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
    // Row 2 alone is the user preset, so the flag above came from the factory one: one factory
    // preset in the selection is enough to set it.
    mModel.LoadSelection({2});
    EXPECT_FALSE(mModel.GetEditInfo().mFactory);
    // A selection without a valid row clears the previous one instead of keeping it.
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
    // This preset had only "Dark", so "Bright" is all that remains: "Acid" and "Soft", found
    // elsewhere in the selection, are not spread to it.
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
    // The map of changes is empty here, so the list alone decides: "Acid" and "Bright" go although
    // nothing marks them as removed.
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
    // Two presets are called "Same"; the pack name picks the one in row 2.
    EXPECT_EQ(mModel.GetEditInfo().mPresetKeys,
              Names{std::to_string(mController->GetModel().mRows[2].mKeyId)});
    info.mName = "it's' OR '1'='1";
    mModel.SetEditInfo(info);
    // A name that matches nothing leaves one empty key, not an empty list as an invalid selection
    // does. Pasted into the SQL, the quotes would have changed the condition.
    EXPECT_EQ(mModel.GetEditInfo().mPresetKeys, Names{""});
    EXPECT_EQ(mModel.GetEditInfo().mName, "it's' OR '1'='1");
    EXPECT_FALSE(mModel.GetPackKeyId("Pack", true).empty());
    // The factory flag is part of the look-up: "Pack" exists only as a factory pack.
    EXPECT_TRUE(mModel.GetPackKeyId("Pack", false).empty());
    EXPECT_FALSE(mModel.GetTypeKeyId("Bass").empty());
    EXPECT_TRUE(mModel.GetTypeKeyId("").empty());
    mModel.LoadCharacteristicKeys();
    EXPECT_EQ(mModel.GetCharacteristicKeys().count("Dark"), 1u);
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing

namespace Velquin::JuceVelquinLib::Testing {
namespace {

class FakeCombobox : public BrowserCombobox
{
public:
    std::vector<std::string> GetItems() const override { return mItems; }
    void SetItems(const std::vector<std::string>& items) override
    {
        mItems = items;
        ++mRefills;
    }
    std::int32_t GetCurrentIndex() const override { return mCurrent; }
    std::string GetText() const override { return mText; }
    // Records the calls made through the interface only; a test that assigns mText directly leaves
    // mTexts alone.
    void SetText(const std::string& text) override { mTexts.push_back(mText = text); }
    ListKind GetListKind() const override { return mKind; }
    std::int32_t GetCategory() const override { return 0; }

    std::vector<std::string> mItems;
    std::int32_t mCurrent = -1;
    std::string mText;
    ListKind mKind = kPackNames;
    int mRefills = 0;
    std::vector<std::string> mTexts;
};

TEST_F(PresetInfoModelTest, ATypedPackOrTypeIsAddedOnceAndTheSelectorRefilled)
{
    Database& db = mController->GetModel().GetDatabase();
    // Gives entries such as "Pack:1" in key order, so an added pack is expected at the end.
    const std::string packs = "SELECT name || ':' || factory FROM Packs ORDER BY key_id";
    const Names before = Column(db, packs);

    // An unedited selector whose current item is not the first adds nothing.
    FakeCombobox selector;
    selector.mItems = {"Pack", "User Pack"};
    selector.mCurrent = 1;
    selector.mText = "User Pack";
    mModel.AddPackOrType(selector, "Packs");
    EXPECT_EQ(0, selector.mRefills);

    // An edited name becomes a user pack, bound as typed; the selector shows it again.
    selector.mText = "Bob's ') ; DROP TABLE Packs; --";
    mModel.AddPackOrType(selector, "Packs");
    Names expected = before;
    expected.push_back(selector.mText + ":0");
    EXPECT_EQ(expected, Column(db, packs));
    EXPECT_EQ(1, selector.mRefills);
    EXPECT_EQ(mController->GetPackNames(2), selector.mItems);
    EXPECT_EQ(Names{selector.mText}, selector.mTexts); // a pack without presets is not listed

    // A name either kind of pack holds is not added again; sound-design mode adds factory packs.
    VelquinTest::TestPresetManager manager;
    manager.soundDesign = true;
    PresetInfoModel designer(*mController, &manager);
    selector.mText = "Pack";
    // With no current item, "Pack" cannot pass for an unedited choice, so it is the existing pack
    // that stops the insertion.
    selector.mCurrent = -1;
    designer.AddPackOrType(selector, "Packs");
    selector.mText = "Designed";
    designer.AddPackOrType(selector, "Packs");
    expected.push_back("Designed:1");
    EXPECT_EQ(expected, Column(db, packs));

    // Types, from a type selector edited at its first item.
    FakeCombobox types;
    types.mKind = BrowserCombobox::kTypeNames;
    types.mItems = {"Bass"};
    types.mCurrent = 0;
    types.mText = "Wobble";
    mModel.AddPackOrType(types, "Types");
    EXPECT_EQ("1", Value(db, "SELECT COUNT(*) FROM Types WHERE name = 'Wobble'"));
    EXPECT_EQ(mController->GetTypeNames(0), types.mItems);

    // An empty text or another table changes nothing.
    types.mText.clear();
    mModel.AddPackOrType(types, "Types");
    types.mText = "Other";
    mModel.AddPackOrType(types, "Designers");
    // The one refill is from "Wobble"; neither of the last two calls added to it.
    EXPECT_EQ(1, types.mRefills);
    EXPECT_EQ("0", Value(db, "SELECT COUNT(*) FROM Types WHERE name = 'Other'"));
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
