#pragma once
// The maker's products: one fixed table whose row number (the product index) every preset stores,
// with the products' modes and parts, the rows superseded by newer products and the older versions of
// a product. Rows keep their numbers forever.
// Thread: any. Everything here is constant after static initialisation.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Velquin {

struct ProductInfo
{
    std::string mBaseName;      // without suffix and version, e.g. "Redero TESSARIN-Q"
    std::int32_t mMajorVersion; // 1 or more on real rows
    std::string mShortCode;
    std::int32_t mCategory;     // see ProductCategory
    std::string mDisplaySuffix; // between the base name and the version in the display name
    std::string mSlug;          // the product's name in the paths of the maker's web pages
};

enum ProductCategory : std::int32_t
{
    kCategoryNone = 0, // effects and a few other rows
    kCategorySynthesizer = 1,
    kCategoryPiano = 2, // piano and electric piano
    kCategoryOrgan = 3,
    kCategoryMultiInstrument = 4, // the host-instrument product
};

constexpr int kProductCount = 57;
constexpr int kNoProduct = 0;
constexpr int kHostInstrumentProduct = 1;
extern const char* const kCurrentProductDisplayName; // "Redero TESSARIN-Q"

// Row lookups: an index outside the table answers "" or 0.
std::string GetProductName(int index);
std::string GetProductDisplaySuffix(int index);
std::string GetProductSlug(int index);
std::int32_t GetProductMajorVersion(int index);
std::int32_t GetProductCategory(int index);
// Base name + suffix, then the major version when above 1 (not for the rows that never show it).
std::string GetProductDisplayName(int index);

// Reverse lookups: the first matching row, 0 when none matches.
int GetProductIndexFromName(const std::string& baseName);
int GetProductIndexFromDisplayName(const std::string& displayName);
int GetCurrentProductIndex();
bool IsCurrentProductAnEffect();

struct ProductModeInfo
{
    std::string mSelectorParam; // the parameter whose value chooses the mode
    std::vector<std::string> mModeNames;
    bool mModesAreParts; // each mode is a part of its own in a multi preset
};
extern const std::map<std::uint32_t, ProductModeInfo> ProductModes;

// Superseded product index -> the index of the product that replaces it.
extern const std::map<std::uint32_t, std::uint32_t> ProductSuccessors;
// Product index -> two older major versions of it.
extern const std::map<std::uint32_t, std::pair<std::int32_t, std::int32_t>> ProductLegacyVersions;

struct ProductPartInfo
{
    std::int32_t mOffset;
    std::string mName;
};

struct ProductPartPrefix
{
    std::string mPrefix; // of parameter names
    std::string mLabel;
};

// ids: product indices as decimal texts. Over the set of 0 and every id, a product counts the number
// of its modes when they are parts, else 1. Throw std::invalid_argument "invalid stoi argument" for an
// id that does not start with a number and std::out_of_range "stoi argument out of range" beyond int.
int CountProductParts(const std::vector<std::string>& ids);
// The parts before the index in that set, and the index's part name; offset 0 and "" when absent.
ProductPartInfo GetProductPartInfo(const std::vector<std::string>& ids, int index);
ProductPartPrefix GetProductPartPrefix(int part, int index);

// The maker's web pages of a product; "" for an index that names no product.
std::string GetProductResourcesUrl(int index);
std::string GetProductFaqUrl(int index);

} // namespace Velquin
