// The held search texts, read whole or in shares on several connections and joined.
#include "PresetBrowserTestSupport.h"
#include "jucevelquinlib/src/PresetBrowser/SearchFolding.h"
#include "jucevelquinlib/src/PresetBrowser/SearchTexts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velquin::JuceVelquinLib::Testing {
namespace {

class SearchTextsTest : public PresetRootFixture
{
protected:
    SearchTextsTest()
    {
        auto controller = MakeController();
        controller->AddAllVariations();
        AddGeneratedPresets(*controller, 60);
    }
};

// Two shares split at any key, each read on its own connection, answer every search as the whole read does:
// names in and beyond ASCII, comments, tags, and the first names in either direction.
TEST_F(SearchTextsTest, TextsReadInSharesAndJoinedAnswerAsTheWholeRead)
{
    Database db(DbPath(), kSQLiteLibraryName, false);
    Database other(DbPath(), kSQLiteLibraryName, false);
    SearchTexts whole;
    ASSERT_TRUE(whole.Load(db, "mark"));
    std::vector<std::int64_t> keys;
    for (const std::string& key : Column(db, "SELECT key_id FROM Preset_Id ORDER BY key_id"))
        keys.push_back(std::stoll(key));
    ASSERT_EQ(keys.size(), 60u);
    const std::vector<std::string> texts = {"w", "wa", "ölig", "straße", "σοφια", "4", "comment 1", "tag 3",
                                            "über", "wawa", "nothing"};
    const SearchTexts::Column columns[] = {SearchTexts::kName, SearchTexts::kComment, SearchTexts::kTags,
                                           SearchTexts::kAny};
    for (const std::int64_t split : {keys.front() - 1, keys.front(), keys[7], keys[30], keys[31], keys.back()})
    {
        SCOPED_TRACE("split after key " + std::to_string(split));
        SearchTexts joined;
        SearchTexts later;
        ASSERT_TRUE(joined.LoadShare(db, {INT64_MIN, split, false}));
        ASSERT_TRUE(later.LoadShare(other, {split + 1, INT64_MAX, true}));
        joined.Join(std::move(later), "mark");
        EXPECT_EQ(joined.GetMark(), "mark");
        for (const std::string& text : texts)
            for (const SearchTexts::Column column : columns)
            {
                SCOPED_TRACE(text + " in column " + std::to_string(column));
                EXPECT_EQ(joined.Find(FoldForSearch(text), column), whole.Find(FoldForSearch(text), column));
            }
        for (const bool descending : {false, true})
            for (const std::size_t count : {std::size_t{1}, std::size_t{9}, std::size_t{40}})
                EXPECT_EQ(joined.FirstByLoweredName(keys, count, descending),
                          whole.FirstByLoweredName(keys, count, descending));
    }
}

} // namespace
} // namespace Velquin::JuceVelquinLib::Testing
