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

const ParameterModel::Params& ParameterModel::InSlot(std::uint32_t slot, bool internal) const
{
    static const Params kNone;
    if (slot >= kNbSlots)
        return kNone;
    return internal ? mSlots[slot].mInternal : mSlots[slot].mHost;
}

std::uint32_t ParameterModel::Count(std::uint32_t slot, bool internal) const
{
    return static_cast<std::uint32_t>(InSlot(slot, internal).size());
}

BaseParameter* ParameterModel::Find(std::uint32_t id) const
{
    const Params& list = InSlot(GetSlotFromParamId(id), IsInternalParamId(id));
    const std::uint32_t position = GetPositionFromParamId(id);
    return position < list.size() ? list[position].get() : nullptr;
}

} // namespace WrapperLib
} // namespace Velquin
