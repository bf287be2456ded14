// TEMPORARY stand-in for the product table until it lands; only what the preset tests read.
#include "jucevelquinlib/src/Preset/ProductTableFwd.h"

namespace Velquin {

const std::map<std::uint32_t, ProductModeInfo> ProductModes = [] {
    std::map<std::uint32_t, ProductModeInfo> modes;
    modes[0] = {"", {"Undefined"}, false};
    for (std::uint32_t row : {29u, 30u, 33u, 40u, 41u, 42u, 44u, 45u, 46u, 54u, 55u, 56u})
        modes[row] = {"Variations", {"Stereo", "Mono"}, false};
    modes[6] = {"Model", {"A", "B", "C"}, true};
    modes[16] = {"Model", {"A", "B"}, true};
    modes[17] = {"Model", {"A", "B"}, true};
    modes[26] = {"Model", {"A", "B", "C"}, true};
    modes[28] = {"Model", {"A", "B"}, false};
    return modes;
}();

std::string GetProductName(std::int32_t index)
{
    if (index == 1)
        return "Pelmira";
    if (index == 54)
        return "Redero TESSARIN-Q";
    if (index <= 0 || index >= 57)
        return "";
    return "Product " + std::to_string(index);
}

std::int32_t GetProductMajorVersion(std::int32_t index)
{
    return index <= 0 || index >= 57 ? 0 : (index == 1 ? 3 : 1);
}

std::int32_t GetCurrentProductIndex()
{
    return 54;
}

ProductPartPrefix GetProductPartPrefix(std::int32_t part, std::int32_t index)
{
    const std::string n = std::to_string(part);
    switch (index)
    {
    case 1:
        return part == 0 ? ProductPartPrefix{} : ProductPartPrefix{"_Slot" + n + "_", "Part " + n};
    case 4:
        return {"Patch" + n + "_", "Patch " + std::to_string(part + 1)};
    case 7:
        return {"PROG" + n + "_", part == 0 ? "Upper" : "Lower"};
    case 13:
    case 26:
        return {"Voice" + n + "_", "Voice " + std::to_string(part + 1)};
    default:
        return {};
    }
}

} // namespace Velquin
