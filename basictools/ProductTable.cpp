/*
 * Answers questions about a product from constant tables keyed by its row number in kRows.
 * Single-row lookups go through FindRow, where an index outside the table becomes a null pointer
 * and then an empty or zero answer. Lists of ids go through ProductSet, which parses and sorts
 * them, and PartCount weighs each member with the help of ProductModes. That map is built at
 * start-up, so part counts need this file's static initialisation to be over, while kRows exists
 * from compile time.
 */
#include "basictools/ProductTable.h"

#include <array>
#include <set>
#include <stdexcept>

namespace Velquin {
namespace {

const char* const kWebSite = "https://www.velquin.example";
const char* const kProductsPath = "/products/";
const char* const kResourcesPath = "/resources";
const char* const kFaqPath = "/faq";
const char* const kInvalidId = "invalid stoi argument";
const char* const kIdOutOfRange = "stoi argument out of range";

const char* const kVariations = "Variations";
const char* const kStereo = "Stereo";
const char* const kMono = "Mono";

// Holds pointers to literals, so the whole table can be constexpr. When rows are appended,
// kProductCount must grow by the same number: too many initialisers do not compile, but too few
// leave the last rows with null pointers, which the lookups would turn into std::string.
struct Row
{
    const char* baseName;
    std::int32_t majorVersion;
    const char* shortCode;
    std::int32_t category;
    const char* displaySuffix;
    const char* slug;
};

// Presets store the row number: rows are only ever appended.
constexpr std::array<Row, kProductCount> kRows = {{
    {"", 0, "", kCategoryNone, "", ""},                                                   // 0: no product
    {"Pelmira", 4, "pelm", kCategoryMultiInstrument, " ", "pelmira"},                     // 1
    {"Travenna", 1, "trav", kCategorySynthesizer, "", "travenna"},                        // 2
    {"Oskelune", 2, "oske", kCategorySynthesizer, " ", "oskelune"},                       // 3
    {"Dravik", 1, "drav", kCategorySynthesizer, " Duo", "dravik-duo"},                    // 4
    {"Quillane", 1, "quil", kCategoryPiano, "", "quillane"},                              // 5
    {"Merrovan", 1, "merr", kCategoryPiano, "", "merrovan"},                              // 6
    {"Tolvane", 1, "tolv", kCategorySynthesizer, "", "tolvane"},                          // 7
    {"Brismoor", 1, "bris", kCategoryOrgan, "", "brismoor"},                              // 8
    {"Caldessa", 1, "cald", kCategorySynthesizer, "", "caldessa"},                        // 9
    {"Vintrell", 1, "vint", kCategorySynthesizer, "", "vintrell"},                        // 10
    {"Yarrowin", 1, "yarr", kCategoryPiano, "", "yarrowin"},                              // 11
    {"Fennimar", 1, "fenn", kCategorySynthesizer, "", "fennimar"},                        // 12
    {"Orlisca", 1, "orli", kCategorySynthesizer, "", "orlisca"},                          // 13
    {"Zandrel", 1, "zand", kCategorySynthesizer, "", "zandrel"},                          // 14
    {"Halvenor", 2, "halv", kCategorySynthesizer, " Classic", "halvenor-classic"},        // 15
    {"Sorvick", 1, "sorv", kCategorySynthesizer, "", "sorvick"},                          // 16
    {"Ambrell", 1, "ambr", kCategoryPiano, "", "ambrell"},                                // 17
    {"Kestrune", 1, "kest", kCategorySynthesizer, "", "kestrune"},                        // 18
    {"Lunquist", 1, "lunq", kCategoryNone, "", "lunquist"},                               // 19
    {"Redero VALMOR-R", 1, "valm", kCategoryNone, "", "redero-valmor-r"},                 // 20
    {"Dunmarra", 1, "dunm", kCategorySynthesizer, "", "dunmarra"},                        // 21
    {"Greywick", 3, "grey", kCategoryOrgan, " Legacy", "greywick-legacy"},                // 22
    {"Pirenne", 1, "pire", kCategoryPiano, "", "pirenne"},                                // 23
    {"Redero CASSEL-D", 1, "cass", kCategoryNone, "", "redero-cassel-d"},                 // 24
    {"Velmont", 1, "velm", kCategoryOrgan, "", "velmont"},                                // 25
    {"Orlisca", 2, "orl2", kCategorySynthesizer, " ", "orlisca-2"},                       // 26
    {"Tamsrow", 1, "tams", kCategorySynthesizer, "", "tamsrow"},                          // 27
    {"Sorvick", 2, "sor2", kCategorySynthesizer, " ", "sorvick-2"},                       // 28
    {"Redero FIRVANE-C", 1, "firv", kCategoryNone, "", "redero-firvane-c"},               // 29
    {"Redero ORDELL-F", 1, "orde", kCategoryNone, "", "redero-ordell-f"},                 // 30
    {"Redero MIRASK-P", 1, "mira", kCategoryNone, "", "redero-mirask-p"},                 // 31
    {"Redero SELVIN-T", 1, "selv", kCategoryNone, "", "redero-selvin-t"},                 // 32
    {"Redero BRANOK-E", 1, "bran", kCategoryNone, "", "redero-branok-e"},                 // 33
    {"Ruvelle", 1, "ruve", kCategoryPiano, "", "ruvelle"},                                // 34
    {"Cindrath", 1, "cind", kCategorySynthesizer, "", "cindrath"},                        // 35
    {"Ostwynd", 1, "ostw", kCategorySynthesizer, "", "ostwynd"},                          // 36
    {"Marlisse", 1, "marl", kCategoryOrgan, "", "marlisse"},                              // 37
    {"Kestrune", 2, "kes2", kCategorySynthesizer, " ", "kestrune-2"},                     // 38
    {"Redero TULMAR-X", 1, "tulm", kCategoryNone, "", "redero-tulmar-x"},                 // 39
    {"Redero PEWSEN-A", 1, "pews", kCategoryNone, "", "redero-pewsen-a"},                 // 40
    {"Redero GORVIK-S", 1, "gorv", kCategoryNone, "", "redero-gorvik-s"},                 // 41
    {"Redero HELLIN-B", 1, "hell", kCategoryNone, "", "redero-hellin-b"},                 // 42
    {"Redero NORSEL-G", 1, "nors", kCategoryNone, "", "redero-norsel-g"},                 // 43
    {"Redero QUENTAL-M", 1, "quen", kCategoryNone, "", "redero-quental-m"},               // 44
    {"Redero ASKEL-V", 1, "aske", kCategoryNone, "", "redero-askel-v"},                   // 45
    {"Redero WILMAR-K", 1, "wilm", kCategoryNone, "", "redero-wilmar-k"},                 // 46
    {"Redero FENDAL-J", 1, "fend", kCategoryNone, "", "redero-fendal-j"},                 // 47
    {"Bellaquin", 1, "bell", kCategorySynthesizer, "", "bellaquin"},                      // 48
    {"Redero OMBRIX-H", 1, "ombr", kCategoryNone, "", "redero-ombrix-h"},                 // 49
    {"Thornvale", 1, "thor", kCategorySynthesizer, "", "thornvale"},                      // 50
    {"Essamere", 1, "essa", kCategoryPiano, "", "essamere"},                              // 51
    {"Nivolde", 1, "nivo", kCategoryNone, "", "nivolde"},                                 // 52
    {"Carrowen", 1, "carr", kCategorySynthesizer, "", "carrowen"},                        // 53
    {"Redero TESSARIN-Q", 1, "zelk", kCategoryNone, "", "redero-tessarin-q"},             // 54: this plug-in
    {"Redero LUVEN-O", 1, "luve", kCategoryNone, "", "redero-luven-o"},                   // 55
    {"Redero DESKA-W", 1, "desk", kCategoryNone, "", "redero-deska-w"},                   // 56
}};

// Rows whose display name never shows the version.
constexpr int kUnversionedDisplayRows[] = {15, 22};
// The category cannot replace this list: rows 0, 19 and 52 also have kCategoryNone and are not in
// it. A new effect row has to be entered here as well.
constexpr int kEffectRows[] = {20, 24, 29, 30, 31, 32, 33, 39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 54, 55, 56};

// Index 0 yields a real row with empty texts, so callers that must tell it from a product test for
// it themselves; -1 and 57 yield null.
const Row* FindRow(int index)
{
    return index >= 0 && index < kProductCount ? &kRows[static_cast<std::size_t>(index)] : nullptr;
}

// std::stoi skips leading white space, accepts a sign and stops at the first character that is not
// a digit, so "12abc" gives 12 and "-3" gives -3. The result is not checked against the table.
int ToProductIndex(const std::string& id)
{
    try
    {
        return std::stoi(id);
    }
    catch (const std::invalid_argument&)
    {
        throw std::invalid_argument(kInvalidId);
    }
    catch (const std::out_of_range&)
    {
        throw std::out_of_range(kIdOutOfRange);
    }
}

// 0 is always a member: it stands for the parts that belong to no product.
std::set<int> ProductSet(const std::vector<std::string>& ids)
{
    std::set<int> products{kNoProduct};
    for (const std::string& id : ids)
        products.insert(ToProductIndex(id));
    // Duplicates collapse and the members come out in ascending order, which the offsets in
    // GetProductPartInfo rest on: {"16", "6", "6"} gives 0, 6, 16.
    return products;
}

const ProductModeInfo* FindModes(int index)
{
    if (index < 0)
        return nullptr;
    const auto it = ProductModes.find(static_cast<std::uint32_t>(index));
    return it == ProductModes.end() ? nullptr : &it->second;
}

// A product without an entry in ProductModes, or whose modes are not parts, counts as one: row 6
// gives 3, row 29 gives 1 and so does an index outside the table.
int PartCount(int index)
{
    const ProductModeInfo* modes = FindModes(index);
    return modes && modes->mModesAreParts ? static_cast<int>(modes->mModeNames.size()) : 1;
}

// The page must begin with its own slash, as it is appended directly to the slug. Row 0 has an
// empty slug and takes the same way out as an index outside the table.
std::string ProductUrl(int index, const char* page)
{
    const std::string slug = GetProductSlug(index);
    if (slug.empty())
        return std::string(); // no such product: no page to point at
    return std::string(kWebSite) + kProductsPath + slug + page;
}

// Called while ProductModes is being built, which works because the names it reads are
// constant-initialised pointers. The false makes an effect's two modes a single part in PartCount.
ProductModeInfo EffectModes()
{
    return ProductModeInfo{kVariations, {kStereo, kMono}, false};
}

} // namespace

const char* const kCurrentProductDisplayName = "Redero TESSARIN-Q";

// Keys are row numbers of kRows. The order of the mode names counts, because GetProductPartInfo
// names a product's part after the first one.
const std::map<std::uint32_t, ProductModeInfo> ProductModes = {
    {0, ProductModeInfo{"", {"Undefined"}, false}},
    {6, ProductModeInfo{"Piano Model", {"Grand", "Upright", "Felt"}, true}},
    {16, ProductModeInfo{"Layer Mode", {"Upper", "Lower"}, true}},
    {17, ProductModeInfo{"Engine", {"Tine", "Reed"}, false}},
    {26, ProductModeInfo{"Voice Mode", {"Voice 1", "Voice 2", "Voice 3"}, true}},
    {28, ProductModeInfo{"Layer Mode", {"Upper", "Lower"}, true}},
    {29, EffectModes()},
    {30, EffectModes()},
    {33, EffectModes()},
    {40, EffectModes()},
    {41, EffectModes()},
    {42, EffectModes()},
    {44, EffectModes()},
    {45, EffectModes()},
    {46, EffectModes()},
    {54, EffectModes()},
    {55, EffectModes()},
    {56, EffectModes()},
};

// Sorvick gives way to Sorvick 2 and Kestrune to Kestrune 2. A shared base name alone makes no
// successor: rows 13 and 26 have no entry.
const std::map<std::uint32_t, std::uint32_t> ProductSuccessors = {
    {16, 28},
    {18, 38},
};

const std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> ProductLegacyVersions = {
    {kHostInstrumentProduct, {2, 3}},
};

std::string GetProductName(int index)
{
    const Row* row = FindRow(index);
    return row ? row->baseName : "";
}

std::string GetProductDisplaySuffix(int index)
{
    const Row* row = FindRow(index);
    return row ? row->displaySuffix : "";
}

std::string GetProductSlug(int index)
{
    const Row* row = FindRow(index);
    return row ? row->slug : "";
}

std::int32_t GetProductMajorVersion(int index)
{
    const Row* row = FindRow(index);
    return row ? row->majorVersion : 0;
}

std::int32_t GetProductCategory(int index)
{
    const Row* row = FindRow(index);
    return row ? row->category : kCategoryNone;
}

// The suffix brings its own space, since the version is appended without one: row 26 is "Orlisca"
// + " " + "2". Row 4 is at version 1 and stays "Dravik Duo"; row 15 is at version 2 but listed as
// unversioned, so it reads "Halvenor Classic".
std::string GetProductDisplayName(int index)
{
    const Row* row = FindRow(index);
    if (!row || index == kNoProduct)
        return std::string();
    std::string name = std::string(row->baseName) + row->displaySuffix;
    for (int unversioned : kUnversionedDisplayRows)
        if (index == unversioned)
            return name;
    if (row->majorVersion > 1)
        name += std::to_string(row->majorVersion);
    return name;
}

// Base names are not unique, and the lowest row wins: "Orlisca" gives 13 and never 26. An empty
// text matches row 0, which is the no-match answer too.
int GetProductIndexFromName(const std::string& baseName)
{
    for (int index = 0; index < kProductCount; ++index)
        if (baseName == kRows[static_cast<std::size_t>(index)].baseName)
            return index;
    return kNoProduct;
}

// The version tells rows with the same base name apart here: "Orlisca 2" gives 26.
int GetProductIndexFromDisplayName(const std::string& displayName)
{
    for (int index = 0; index < kProductCount; ++index)
        if (displayName == GetProductDisplayName(index))
            return index;
    return kNoProduct;
}

int GetCurrentProductIndex()
{
    // The table and the name are constants: found once, not by making every product's name at each call.
    static const int current = GetProductIndexFromDisplayName(kCurrentProductDisplayName);
    return current;
}

bool IsCurrentProductAnEffect()
{
    const int current = GetCurrentProductIndex();
    for (int effect : kEffectRows)
        if (current == effect)
            return true;
    return false;
}

// {"6", "29", "6"} becomes the set 0, 6, 29 and gives 1 + 3 + 1 = 5. An empty list gives 1, for
// row 0.
int CountProductParts(const std::vector<std::string>& ids)
{
    int parts = 0;
    for (int index : ProductSet(ids))
        parts += PartCount(index);
    return parts;
}

// Adds up the parts of the members before the index: with ids {"6", "16"} and index 16, row 0 adds
// 1 and row 6 adds 3, so the answer is offset 4 and "Upper". Index 0 gives offset 0 and an empty
// name, the same as an absent index.
ProductPartInfo GetProductPartInfo(const std::vector<std::string>& ids, int index)
{
    std::int32_t offset = 0;
    for (int member : ProductSet(ids))
    {
        if (member == index)
        {
            const ProductModeInfo* modes = FindModes(index);
            if (modes && modes->mModesAreParts && !modes->mModeNames.empty())
                return ProductPartInfo{offset, modes->mModeNames.front()};
            return ProductPartInfo{offset, GetProductName(index)};
        }
        // Members ascend, so once past the index it cannot come any more.
        if (member > index)
            break;
        offset += PartCount(member);
    }
    return ProductPartInfo{0, std::string()};
}

// For rows 4, 13 and 26 the prefix counts parts from 0 and the label from 1: part 0 of row 4 gives
// "Patch0_" and "Patch 1". The part is not checked against the product's number of parts.
ProductPartPrefix GetProductPartPrefix(int part, int index)
{
    const std::string n = std::to_string(part);
    // Widened first, because adding 1 to the largest int would overflow.
    const std::string next = std::to_string(static_cast<long long>(part) + 1); // for labels counted from 1
    switch (index)
    {
    case kHostInstrumentProduct:
        // Part 0 of the host instrument has neither prefix nor label, so the others are labelled
        // with their own number: part 1 gives "_Slot1_" and "Part 1".
        if (part == 0)
            return ProductPartPrefix{};
        return ProductPartPrefix{"_Slot" + n + "_", "Part " + n};
    case 4:
        return ProductPartPrefix{"Patch" + n + "_", "Patch " + next};
    case 7:
        return ProductPartPrefix{"PROG" + n + "_", part == 0 ? "Upper" : "Lower"};
    case 13:
    case 26:
        return ProductPartPrefix{"Voice" + n + "_", "Voice " + next};
    default:
        return ProductPartPrefix{};
    }
}

std::string GetProductResourcesUrl(int index)
{
    return ProductUrl(index, kResourcesPath);
}

std::string GetProductFaqUrl(int index)
{
    return ProductUrl(index, kFaqPath);
}

} // namespace Velquin
