#pragma once
// TEMPORARY: the product-table services the preset code uses, until the product table lands.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velquin {

struct ProductPartPrefix
{
    std::string mPrefix;
    std::string mLabel;
};

struct ProductModeInfo
{
    std::string mSelectorParam;
    std::vector<std::string> mModeNames;
    bool mModesAreParts = false;
};

extern const std::map<std::uint32_t, ProductModeInfo> ProductModes;

std::string GetProductName(std::int32_t index);
std::int32_t GetProductMajorVersion(std::int32_t index);
std::int32_t GetCurrentProductIndex();
ProductPartPrefix GetProductPartPrefix(std::int32_t part, std::int32_t index);

} // namespace Velquin
