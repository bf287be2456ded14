/*
 * Empties a slot's list together with its owners, and holds the one empty list that out-of-range
 * slots read.
 */
#include "wrapperlib/src/Params/ParameterModel.h"

#include "wrapperlib/src/Params/BaseParameter.h"

namespace Velquin {
namespace WrapperLib {

void ParameterModel::Clear(std::uint32_t slot, bool internal, std::size_t count)
{
    if (Params* list = List(slot, internal))
    {
        list->clear();
        list->reserve(count);
        // Last, so the list never points at parameters already destroyed.
        Owners(slot, internal).clear();
    }
}

const ParameterModel::Params& ParameterModel::None()
{
    static const Params kNone;
    return kNone;
}

} // namespace WrapperLib
} // namespace Velquin
