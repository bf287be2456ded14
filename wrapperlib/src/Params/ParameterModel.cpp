#include "wrapperlib/src/Params/ParameterModel.h"

#include "wrapperlib/src/Params/BaseParameter.h"

namespace Velquin {
namespace WrapperLib {

ParameterModel::Params* ParameterModel::List(std::uint32_t slot, bool internal)
{
    if (slot >= kNbSlots)
        return nullptr;
    return internal ? &mSlots[slot].mInternal : &mSlots[slot].mHost;
}

void ParameterModel::Clear(std::uint32_t slot, bool internal, std::size_t count)
{
    if (Params* list = List(slot, internal))
    {
        list->clear();
        list->reserve(count);
    }
}

void ParameterModel::Append(std::uint32_t slot, bool internal, std::shared_ptr<BaseParameter> param)
{
    if (Params* list = List(slot, internal))
        list->push_back(std::move(param));
}

const ParameterModel::Params& ParameterModel::None()
{
    static const Params kNone;
    return kNone;
}

} // namespace WrapperLib
} // namespace Velquin
