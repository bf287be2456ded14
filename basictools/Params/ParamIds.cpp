/*
 * Prefixes a parameter name with its slot; slot 0 stays bare.
 */
#include "basictools/Params/ParamIds.h"

namespace Velquin {

std::string GetSlotParamName(int slot, const std::string& name)
{
    if (slot == 0)
        return name;
    return "_Slot" + std::to_string(slot) + "_" + name;
}

} // namespace Velquin
