#include "basictools/ProductTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <stdexcept>

using namespace Velquin;

namespace {

using Ids = std::vector<std::string>;

TEST(ProductTableTest, RowLookups)
{
    const struct
    {
        int index;
        const char* name;
        const char* suffix;
        const char* slug;
        std::int32_t version;
        std::int32_t category;
        const char* displayName;
    } cases[] = {
        {0, "", "", "", 0, kCategoryNone, ""},
        {1, "Pelmira", " ", "pelmira", 4, kCategoryMultiInstrument, "Pelmira 4"},
        {4, "Dravik", " Duo", "dravik-duo", 1, kCategorySynthesizer, "Dravik Duo"},
        {15, "Halvenor", " Classic", "halvenor-classic", 2, kCategorySynthesizer, "Halvenor Classic"}, // no version
        {22, "Greywick", " Legacy", "greywick-legacy", 3, kCategoryOrgan, "Greywick Legacy"},         // no version
        {28, "Sorvick", " ", "sorvick-2", 2, kCategorySynthesizer, "Sorvick 2"},
        {54, "Redero TESSARIN-Q", "", "redero-tessarin-q", 1, kCategoryNone, "Redero TESSARIN-Q"},
        {56, "Redero DESKA-W", "", "redero-deska-w", 1, kCategoryNone, "Redero DESKA-W"},
        {57, "", "", "", 0, kCategoryNone, ""},
        {200, "", "", "", 0, kCategoryNone, ""},
        {-1, "", "", "", 0, kCategoryNone, ""},
        {INT_MIN, "", "", "", 0, kCategoryNone, ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetProductName(c.index), c.name) << c.index;
        EXPECT_EQ(GetProductDisplaySuffix(c.index), c.suffix) << c.index;
        EXPECT_EQ(GetProductSlug(c.index), c.slug) << c.index;
        EXPECT_EQ(GetProductMajorVersion(c.index), c.version) << c.index;
        EXPECT_EQ(GetProductCategory(c.index), c.category) << c.index;
        EXPECT_EQ(GetProductDisplayName(c.index), c.displayName) << c.index;
    }
}

// Presets name their product's folder by display name and store the index: both must be unambiguous.
TEST(ProductTableTest, EveryRealRowIsComplete)
{
    std::set<std::string> displayNames;
    std::set<std::string> slugs;
    for (int index = 1; index < kProductCount; ++index)
    {
        EXPECT_FALSE(GetProductName(index).empty()) << index;
        EXPECT_GE(GetProductMajorVersion(index), 1) << index;
        EXPECT_TRUE(displayNames.insert(GetProductDisplayName(index)).second) << index;
        EXPECT_TRUE(slugs.insert(GetProductSlug(index)).second) << index;
        EXPECT_EQ(GetProductIndexFromDisplayName(GetProductDisplayName(index)), index);
    }
    for (int effect : {20, 24, 29, 30, 31, 32, 33, 39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 54, 55, 56})
        EXPECT_EQ(GetProductCategory(effect), kCategoryNone) << effect;
}

TEST(ProductTableTest, ReverseLookups)
{
    const struct
    {
        const char* text;
        int fromName;
        int fromDisplayName;
    } cases[] = {
        {"Redero TESSARIN-Q", 54, 54},
        {"Pelmira", 1, 0},
        {"Pelmira 4", 0, 1},
        {"Sorvick", 16, 16}, // the first row of that name
        {"Sorvick 2", 0, 28},
        {"Halvenor", 15, 0},
        {"Halvenor Classic", 0, 15},
        {"Halvenor Classic2", 0, 0},
        {"redero tessarin-q", 0, 0}, // byte for byte
        {"Redero TESSARIN-Q ", 0, 0},
        {"", 0, 0},
        {"nothing", 0, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetProductIndexFromName(c.text), c.fromName) << c.text;
        EXPECT_EQ(GetProductIndexFromDisplayName(c.text), c.fromDisplayName) << c.text;
    }
}

TEST(ProductTableTest, CurrentProductIsThisEffect)
{
    EXPECT_EQ(GetCurrentProductIndex(), 54);
    EXPECT_EQ(GetProductDisplayName(GetCurrentProductIndex()), kCurrentProductDisplayName);
    EXPECT_TRUE(IsCurrentProductAnEffect());
}

TEST(ProductTableTest, CompanionTables)
{
    EXPECT_EQ(ProductModes.size(), 18u);
    const ProductModeInfo& none = ProductModes.at(0);
    EXPECT_EQ(none.mSelectorParam, "");
    EXPECT_EQ(none.mModeNames, std::vector<std::string>{"Undefined"});
    EXPECT_FALSE(none.mModesAreParts);

    for (std::uint32_t effect : {29u, 30u, 33u, 40u, 41u, 42u, 44u, 45u, 46u, 54u, 55u, 56u})
    {
        const ProductModeInfo& modes = ProductModes.at(effect);
        EXPECT_EQ(modes.mSelectorParam, "Variations") << effect;
        EXPECT_EQ(modes.mModeNames, (std::vector<std::string>{"Stereo", "Mono"})) << effect;
        EXPECT_FALSE(modes.mModesAreParts) << effect;
    }
    int instruments = 0;
    int withParts = 0;
    for (const auto& [index, modes] : ProductModes)
    {
        if (index == 0 || modes.mSelectorParam == "Variations")
            continue;
        ++instruments;
        withParts += modes.mModesAreParts ? 1 : 0;
        EXPECT_GE(modes.mModeNames.size(), 2u) << index;
        EXPECT_LE(modes.mModeNames.size(), 3u) << index;
        EXPECT_NE(GetProductCategory(static_cast<int>(index)), kCategoryNone) << index;
    }
    EXPECT_EQ(instruments, 5);
    EXPECT_EQ(withParts, 4);

    EXPECT_EQ(ProductSuccessors, (std::map<std::uint32_t, std::uint32_t>{{16, 28}, {18, 38}}));
    ASSERT_EQ(ProductLegacyVersions.size(), 1u);
    EXPECT_EQ(ProductLegacyVersions.at(1), std::make_pair(2, 3));
}

TEST(ProductTableTest, CountProductParts)
{
    const struct
    {
        Ids ids;
        int parts;
    } cases[] = {
        {{}, 1},                  // index 0 alone
        {{"0"}, 1},
        {{"54"}, 2},              // 0 and 54, one part each
        {{"54", "54", "0"}, 2},   // duplicates count once
        {{"16"}, 3},              // two modes that are parts
        {{"26", "16"}, 6},        // unordered: 1 + 2 + 3
        {{"17"}, 2},              // modes that are not parts count 1
        {{"26", "1", "54"}, 6},   // 1 + 1 + 3 + 1
        {{" 54"}, 2},             // leading blanks accepted
        {{"54abc", "+16"}, 4},    // trailing text ignored, a sign accepted
        {{"-3"}, 2},              // no such row: one part
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountProductParts(c.ids), c.parts) << ::testing::PrintToString(c.ids);
}

TEST(ProductTableTest, GetProductPartInfo)
{
    const struct
    {
        Ids ids;
        int index;
        std::int32_t offset;
        const char* name;
    } cases[] = {
        {{"54", "55"}, 55, 2, "Redero LUVEN-O"},
        {{"55", "54"}, 54, 1, "Redero TESSARIN-Q"},
        {{"54"}, 55, 0, ""},      // not in the list
        {{"54"}, 0, 0, ""},       // index 0 is always there, with no name
        {{"6", "16"}, 16, 4, "Upper"}, // modes that are parts: the first mode names the part
        {{"6"}, 6, 1, "Grand"},
        {{"17", "54"}, 54, 2, "Redero TESSARIN-Q"},
        {{"17"}, 17, 1, "Ambrell"},    // modes that are not parts: the product's name
        {{"1", "26", "54"}, 54, 5, "Redero TESSARIN-Q"},
    };
    for (const auto& c : cases)
    {
        const ProductPartInfo info = GetProductPartInfo(c.ids, c.index);
        EXPECT_EQ(info.mOffset, c.offset) << ::testing::PrintToString(c.ids) << " " << c.index;
        EXPECT_EQ(info.mName, c.name) << ::testing::PrintToString(c.ids) << " " << c.index;
    }
}

TEST(ProductTableTest, PartRoutinesRejectIdsThatAreNotNumbers)
{
    const struct
    {
        Ids ids;
        bool outOfRange;
    } cases[] = {
        {{"abc"}, false},
        {{""}, false},
        {{"54", "x54"}, false},
        {{"99999999999"}, true},
        {{"-99999999999"}, true},
    };
    for (const auto& c : cases)
    {
        const std::string what = c.outOfRange ? "stoi argument out of range" : "invalid stoi argument";
        for (int routine = 0; routine < 2; ++routine)
        {
            try
            {
                if (routine == 0)
                    CountProductParts(c.ids);
                else
                    GetProductPartInfo(c.ids, 54);
                ADD_FAILURE() << "no exception for " << ::testing::PrintToString(c.ids);
            }
            catch (const std::out_of_range& e)
            {
                EXPECT_TRUE(c.outOfRange);
                EXPECT_EQ(e.what(), what);
            }
            catch (const std::invalid_argument& e)
            {
                EXPECT_FALSE(c.outOfRange);
                EXPECT_EQ(e.what(), what);
            }
        }
    }
}

TEST(ProductTableTest, GetProductPartPrefix)
{
    const struct
    {
        int part;
        int index;
        const char* prefix;
        const char* label;
    } cases[] = {
        {2, 1, "_Slot2_", "Part 2"},
        {1, 1, "_Slot1_", "Part 1"},
        {0, 1, "", ""},
        {0, 4, "Patch0_", "Patch 1"},
        {1, 4, "Patch1_", "Patch 2"},
        {0, 7, "PROG0_", "Upper"},
        {1, 7, "PROG1_", "Lower"},
        {5, 7, "PROG5_", "Lower"},
        {2, 13, "Voice2_", "Voice 3"},
        {0, 26, "Voice0_", "Voice 1"},
        {3, 54, "", ""},
        {0, 0, "", ""},
        {1, 57, "", ""},
        {INT_MAX, 4, "Patch2147483647_", "Patch 2147483648"},
    };
    for (const auto& c : cases)
    {
        const ProductPartPrefix prefix = GetProductPartPrefix(c.part, c.index);
        EXPECT_EQ(prefix.mPrefix, c.prefix) << c.part << " " << c.index;
        EXPECT_EQ(prefix.mLabel, c.label) << c.part << " " << c.index;
    }
}

// An index that names no product gives no address instead of reading past the table.
TEST(ProductTableTest, WebPagesOnlyForRealRows)
{
    const struct
    {
        int index;
        const char* resources;
        const char* faq;
    } cases[] = {
        {54, "https://www.velquin.example/products/redero-tessarin-q/resources",
         "https://www.velquin.example/products/redero-tessarin-q/faq"},
        {1, "https://www.velquin.example/products/pelmira/resources",
         "https://www.velquin.example/products/pelmira/faq"},
        {0, "", ""},
        {57, "", ""},
        {1000, "", ""},
        {-1, "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetProductResourcesUrl(c.index), c.resources) << c.index;
        EXPECT_EQ(GetProductFaqUrl(c.index), c.faq) << c.index;
    }
}

} // namespace
