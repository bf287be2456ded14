#pragma once
// The live parameter objects of every slot, by id: each slot's internal parameters and its host
// parameters (slot 0's included, which the host glue also lists for the host). A parameter's position
// in its list is its position in the id.
//
// A list holds shared owners: the host glue hands in objects whose life its own reference counting
// ends (the owner's deleter releases them), internal parameters are plain objects.
//
// Thread: the lists change on the message thread while nothing reads them elsewhere (initialisation,
// slot loads); Find and Count from any thread otherwise.
#include "basictools/Params/ParamIds.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Velquin {
namespace WrapperLib {

class BaseParameter;

class ParameterModel
{
public:
    using Params = std::vector<std::shared_ptr<BaseParameter>>;

    // Empties the slot's internal (or host) parameters and makes room for count of them.
    void Clear(std::uint32_t slot, bool internal, std::size_t count = 0);
    // Adds the next one: the parameter at position i has in-slot id i.
    void Append(std::uint32_t slot, bool internal, std::shared_ptr<BaseParameter> param);
    // Empty for a slot out of range.
    const Params& InSlot(std::uint32_t slot, bool internal) const;
    std::uint32_t Count(std::uint32_t slot, bool internal) const;
    // The parameter of an id, or null. A plain look-up: an absent id costs nothing more than a miss.
    BaseParameter* Find(std::uint32_t id) const;

private:
    struct Slot
    {
        Params mInternal;
        Params mHost;
    };
    Params* List(std::uint32_t slot, bool internal);

    std::array<Slot, kNbSlots> mSlots;
};

} // namespace WrapperLib
} // namespace Velquin
