#pragma once
// The live parameter objects of every slot, by id: each slot's internal parameters and its host
// parameters (slot 0's included, which the host glue also lists for the host). A parameter's position
// in its list is its position in the id.
//
// A list holds plain pointers, and beside it the owners of what they point at: a parameter handed in
// alone (its shared owner may end its life as it likes, e.g. through a deleter), or a whole ParamBlock
// whose parameters live side by side: an instance holds thousands of them, and one allocation and one
// owner for all spare a block, a count and a wider entry each.
//
// Thread: the lists change on the message thread while nothing reads them elsewhere (initialisation,
// slot loads); Find and Count from any thread otherwise.
#include "basictools/DefaultInitAllocator.h"
#include "basictools/Params/ParamIds.h"

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Velquin {
namespace WrapperLib {

class BaseParameter;

// Room for a fixed number of parameters of one type, built in order and destroyed with the block.
template <typename T>
class ParamBlock
{
public:
    explicit ParamBlock(std::size_t capacity)
        : mItems(static_cast<T*>(::operator new(capacity * sizeof(T), std::align_val_t(alignof(T)))))
        , mCapacity(capacity)
    {
    }
    ~ParamBlock()
    {
        while (mCount > 0)
            mItems[--mCount].~T();
        ::operator delete(mItems, std::align_val_t(alignof(T)));
    }
    ParamBlock(const ParamBlock&) = delete;
    ParamBlock& operator=(const ParamBlock&) = delete;

    // Builds the next one; throws std::length_error once the block is full.
    template <typename... Args>
    T& Emplace(Args&&... args)
    {
        if (mCount == mCapacity)
            throw std::length_error("ParamBlock full");
        T* item = new (mItems + mCount) T(std::forward<Args>(args)...);
        ++mCount;
        return *item;
    }

    // Builds count more in a row, the i-th of them by make(where, i) (a placement new that cannot throw),
    // which answers it; out[i] gets what it answered. Throws std::length_error, building none, past the room.
    template <typename Make>
    void EmplaceEach(std::size_t count, BaseParameter** out, Make make)
    {
        static_assert(noexcept(make(static_cast<void*>(nullptr), std::size_t(0))), "the row is built whole");
        if (count > mCapacity - mCount)
            throw std::length_error("ParamBlock full");
        T* first = mItems + mCount;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = make(static_cast<void*>(first + i), i);
        mCount += count;
    }

private:
    T* mItems;
    std::size_t mCapacity;
    std::size_t mCount = 0;
};

class ParameterModel
{
public:
    // Grown by a whole row at a time and filled at once (AppendEach): no zeroing pass first.
    using Params = std::vector<BaseParameter*, DefaultInitAllocator<BaseParameter*>>;

    // Empties the slot's internal (or host) parameters and makes room for count of them; what they were
    // built in goes unless held elsewhere.
    void Clear(std::uint32_t slot, bool internal, std::size_t count = 0);
    // Adds the next one: the parameter at position i has in-slot id i; the list shares its ownership.
    void Append(std::uint32_t slot, bool internal, std::shared_ptr<BaseParameter> param)
    {
        // The owner first: a list never points at what nothing owns.
        if (Params* list = List(slot, internal))
        {
            BaseParameter* added = param.get();
            Owners(slot, internal).push_back(std::move(param));
            list->push_back(added);
        }
    }
    // Adds the next one, built in the block, which the list then owns with the others built in it.
    // Inline: an instance appends thousands in a row.
    template <typename T>
    void AppendFromBlock(std::uint32_t slot, bool internal, const std::shared_ptr<ParamBlock<T>>& block, T& param)
    {
        if (Params* list = List(slot, internal))
        {
            Own(slot, internal, block);
            list->push_back(&param);
        }
    }
    // Adds count more in a row, built in the block by make as ParamBlock::EmplaceEach says; the list then
    // owns the block with the others built in it. The bulk road of an instance's thousands.
    template <typename T, typename Make>
    void AppendEach(std::uint32_t slot, bool internal, const std::shared_ptr<ParamBlock<T>>& block,
                    std::size_t count, Make make)
    {
        Params* list = List(slot, internal);
        if (!list || count == 0)
            return;
        Own(slot, internal, block);
        const std::size_t first = list->size();
        list->resize(first + count);
        try
        {
            block->EmplaceEach(count, list->data() + first, make);
        }
        catch (...)
        {
            list->resize(first);
            throw;
        }
    }
    // Empty for a slot out of range. Inline, as Find: asked for each of thousands of parameters.
    const Params& InSlot(std::uint32_t slot, bool internal) const
    {
        if (slot >= kNbSlots)
            return None();
        return internal ? mSlots[slot].mInternal : mSlots[slot].mHost;
    }
    std::uint32_t Count(std::uint32_t slot, bool internal) const
    {
        return static_cast<std::uint32_t>(InSlot(slot, internal).size());
    }
    // The parameter of an id, or null. A plain look-up: an absent id costs nothing more than a miss.
    BaseParameter* Find(std::uint32_t id) const
    {
        const Params& list = InSlot(GetSlotFromParamId(id), IsInternalParamId(id));
        const std::uint32_t position = GetPositionFromParamId(id);
        return position < list.size() ? list[position] : nullptr;
    }

private:
    static const Params& None();
    struct Slot
    {
        Params mInternal;
        Params mHost;
        std::vector<std::shared_ptr<void>> mInternalOwners;
        std::vector<std::shared_ptr<void>> mHostOwners;
    };
    Params* List(std::uint32_t slot, bool internal)
    {
        if (slot >= kNbSlots)
            return nullptr;
        return internal ? &mSlots[slot].mInternal : &mSlots[slot].mHost;
    }
    // Of a slot in range.
    std::vector<std::shared_ptr<void>>& Owners(std::uint32_t slot, bool internal)
    {
        return internal ? mSlots[slot].mInternalOwners : mSlots[slot].mHostOwners;
    }
    // The block among the list's owners, once.
    void Own(std::uint32_t slot, bool internal, const std::shared_ptr<void>& block)
    {
        std::vector<std::shared_ptr<void>>& owners = Owners(slot, internal);
        if (owners.empty() || owners.back() != block)
            owners.push_back(block);
    }

    std::array<Slot, kNbSlots> mSlots;
};

} // namespace WrapperLib
} // namespace Velquin
