/*
 * Checks parameter values against their descriptors, stores or only announces them by origin, and
 * carries values set on other threads to the thread that drains them. Hop leaves a host float in
 * its parameter's slot with a dirty bit, or another small value in a lock-free queue, and Signal
 * then asks the port for one drain. Drain clears that request first, then hands the port the
 * flagged host values and after them the queued ones. Until SetHostParameterCount has run, host
 * floats take the queue too.
 */
#include "wrapperlib/src/Params/ParameterStore.h"

#include "basictools/Log.h"
#include "basictools/math/mapping/Mapping.h"
#include "basictools/Params/ParamIds.h"
#include "wrapperlib/src/Params/BaseParameter.h"
#include "wrapperlib/src/Params/ParamOrigins.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace Velquin {
namespace WrapperLib {

namespace {
constexpr std::uint32_t kFirstGuiCode = kOriginFirstGuiController;
} // namespace

ParameterStore::ParameterStore(const InstrumentParamDescProxy& descriptors, IParameterStorePort& port)
    : mDescriptors(descriptors)
    , mPort(port)
    , mNextGuiControllerCode(kFirstGuiCode)
    , mCells(MakeInZeroPages<HopCells>())
{
}

ParameterStore::~ParameterStore() = default;

bool ParameterStore::Admit(std::int32_t origin, std::uint32_t id, ParamValue& value)
{
    const ParamDescriptor& desc = mDescriptors.GetDescriptorFromParamId(id);
    if (value.IsFloat() != desc.mDefaultValue.IsFloat())
        return false;
    if (value.IsFloat())
    {
        const float number = value.GetFloat();
        if (!std::isfinite(number))
        {
            // As the parameters themselves do: NaN and -inf become 0, +inf becomes 1.
            CLog::Log(LogChannel::kParameters, CLog::kWarning, "Clamped a value that is not a number for param ", desc.mName);
            value = MappingTools::ClampNormalized(number);
        }
        // A host parameter is normalised: what is stored, recorded and sent on is what the host can hold.
        else if (!IsInternalParamId(id))
        {
            // 1.3 becomes 1 here, while an internal parameter keeps any finite number as it came.
            value = std::clamp(number, 0.f, 1.f);
        }
    }
    else if (value.GetSize() > desc.mDefaultValue.GetSize() && !desc.mFlags.test(kVariableSize))
    {
        // Only growth is refused: with a 16-byte default, 12 bytes pass and 20 do not, unless the
        // descriptor has kVariableSize.
        return false;
    }
    // After the corrections, so undo gets the same number the caller finds in value.
    mPort.RecordUndo(origin, id, value);
    return true;
}

void ParameterStore::Store(BaseParameter& param, std::int32_t origin, const ParamValue& value)
{
    // Such a value reaches the listeners without going through SetParamValue.
    if (!OriginStoresValue(origin))
        param.NotifyListeners(value, origin);
    else
        param.SetParamValue(value, origin, OriginNotifies(origin) ? kNotifyAlways : kNotifyNone);
}

std::uint32_t ParameterStore::RegisterListener(std::uint32_t id, IParamListener* listener)
{
    if (BaseParameter* param = mModel.Find(id))
        param->AddListenerForward(listener);
    // A code is used up even when no parameter has the id, so the answer does not tell whether the
    // listener was added.
    return TakeGuiControllerCode();
}

// From 10 the step gives (1 % 4294967285) + 11 = 12. From 4294967294 the remainder is 0, which
// gives 11, and the odd codes follow; codes below 10 never come up.
std::uint32_t ParameterStore::TakeGuiControllerCode()
{
    const std::uint32_t code = mNextGuiControllerCode;
    // Codes 10, 12, 14 ... and back to 11 after the last one that fits in 32 bits.
    mNextGuiControllerCode = ((mNextGuiControllerCode - 9u) % 4294967285u) + 11u;
    return code;
}

bool ParameterStore::UnregisterListener(std::uint32_t id, IParamListener* listener)
{
    BaseParameter* param = mModel.Find(id);
    if (!param)
        return false;
    param->RemoveListenerForward(listener);
    return true;
}

void ParameterStore::SetHostParameterCount(std::uint32_t count)
{
    // The same count keeps the slots and their dirty bits; a changed one replaces both, and host
    // values not drained yet go with them.
    if (count == mHostCount.load(std::memory_order_acquire))
        return;
    // Rounded up to whole words: 33 parameters need (33 + 31) / 32 = 2.
    const std::size_t words = (count + kFlagBits - 1) / kFlagBits;
    // With the count at 0 no id passes the range check in Hop while the arrays are exchanged; the
    // release store below publishes the new ones.
    mHostCount.store(0, std::memory_order_release);
    mHostValues = ZeroPagesArray<std::atomic<float>>(count);
    mHostDirty = ZeroPagesArray<std::atomic<std::uint32_t>>(words);
    mHostCount.store(count, std::memory_order_release);
}

bool ParameterStore::Hop(std::int32_t origin, std::uint32_t id, const ParamValue& value)
{
    if (origin == kOriginHost && value.IsFloat() && !IsInternalParamId(id) &&
        id < mHostCount.load(std::memory_order_acquire))
    {
        // The value goes in before its bit: whoever takes the bit with acquire order then sees
        // this value or a newer one. Id 70 has bit 6 of word 2.
        mHostValues[id].store(value.GetFloat(), std::memory_order_relaxed);
        mHostDirty[id / kFlagBits].fetch_or(1u << (id % kFlagBits), std::memory_order_acq_rel);
        Signal();
        return true;
    }
    HoppedValue hopped{};
    hopped.mOrigin = origin;
    hopped.mId = id;
    hopped.mIsFloat = value.IsFloat() ? 1 : 0;
    if (value.IsFloat())
    {
        const float number = value.GetFloat();
        std::memcpy(hopped.mBytes, &number, sizeof number);
        hopped.mSize = sizeof number;
    }
    else
    {
        if (value.GetSize() > sizeof hopped.mBytes)
            return false;
        hopped.mSize = static_cast<std::uint8_t>(value.GetSize());
        // memcpy may not be given a null pointer even for zero bytes, so empty data skips it.
        if (hopped.mSize > 0)
            std::memcpy(hopped.mBytes, value.GetData(), hopped.mSize);
    }
    if (!PushHopped(hopped))
        return false;
    Signal();
    return true;
}

// A bounded queue of turn-taking cells: a producer claims the next position when its cell's turn has
// come round to it, writes the value, and hands the cell to the consumer by moving the turn on; the
// consumer hands it back for the next round the same way.
bool ParameterStore::PushHopped(const HoppedValue& hopped)
{
    constexpr std::size_t kMask = kHopQueueCapacity - 1;
    std::size_t position = mPushPosition.load(std::memory_order_relaxed);
    HopCell* cell = nullptr;
    for (;;)
    {
        cell = &(*mCells)[position & kMask];
        // Adding the index back gives the real turn: cell 5 of zero bytes has turn 5 and is free
        // for position 5.
        const std::size_t turn = cell->mTurn.load(std::memory_order_acquire) + (position & kMask);
        // The signed difference still orders the two when the counters wrap around.
        const auto ahead = static_cast<std::ptrdiff_t>(turn - position);
        if (ahead == 0)
        {
            // A failed exchange reloads position, so the loop tries again with the current one.
            // Relaxed order is enough, as the cell's turn is what publishes the value.
            if (mPushPosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (ahead < 0)
        {
            return false; // full: the cell still waits for the consumer
        }
        else
        {
            position = mPushPosition.load(std::memory_order_relaxed);
        }
    }
    cell->mValue = hopped;
    // Position 5 moves the turn to 6, which PopHopped waits for; the release makes the value
    // visible with it.
    cell->mTurn.store(position + 1 - (position & kMask), std::memory_order_release);
    return true;
}

bool ParameterStore::PopHopped(HoppedValue& hopped)
{
    constexpr std::size_t kMask = kHopQueueCapacity - 1;
    std::size_t position = mPopPosition.load(std::memory_order_relaxed);
    if (position == mPushPosition.load(std::memory_order_acquire))
        return false; // nothing claimed: no cell is read, so an idle queue touches none of its pages
    HopCell* cell = nullptr;
    for (;;)
    {
        cell = &(*mCells)[position & kMask];
        const std::size_t turn = cell->mTurn.load(std::memory_order_acquire) + (position & kMask);
        const auto ahead = static_cast<std::ptrdiff_t>(turn - (position + 1));
        if (ahead == 0)
        {
            if (mPopPosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (ahead < 0)
        {
            // Later values wait behind an unfinished one even when complete, which keeps the
            // queue's order.
            return false; // empty, or its producer has not finished writing it yet
        }
        else
        {
            position = mPopPosition.load(std::memory_order_relaxed);
        }
    }
    hopped = cell->mValue;
    // Only after the copy, since a producer may overwrite the cell from here on. Position 5 leaves
    // turn 4101, the next position that falls on this cell.
    cell->mTurn.store(position + kHopQueueCapacity - (position & kMask), std::memory_order_release);
    return true;
}

void ParameterStore::Signal()
{
    // Only the caller that turns the flag from false to true makes the request, so many values set
    // before a drain cost one.
    if (!mDrainRequested.exchange(true, std::memory_order_acq_rel))
        mPort.RequestDrain();
}

bool ParameterStore::HasPending() const
{
    // A position claimed but still being written counts as pending, although PopHopped would not
    // answer it yet.
    if (mPushPosition.load(std::memory_order_acquire) != mPopPosition.load(std::memory_order_acquire))
        return true;
    const std::uint32_t count = mHostCount.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < (count + kFlagBits - 1) / kFlagBits; ++i)
        if (mHostDirty[i].load(std::memory_order_acquire) != 0)
            return true;
    return false;
}

std::size_t ParameterStore::Drain()
{
    // Values set from here on ask for another drain.
    mDrainRequested.store(false, std::memory_order_release);
    std::size_t applied = 0;
    const std::uint32_t count = mHostCount.load(std::memory_order_acquire);
    for (std::size_t word = 0; word < (count + kFlagBits - 1) / kFlagBits; ++word)
    {
        // Takes and clears 32 flags in one step; a value set after it raises its bit again for the
        // next drain.
        std::uint32_t bits = mHostDirty[word].exchange(0, std::memory_order_acq_rel);
        while (bits != 0)
        {
            // The lowest set bit first: 1010 in binary gives 1, then 3. __builtin_ctz is undefined
            // for 0, which the loop condition keeps out.
            const std::uint32_t bit = static_cast<std::uint32_t>(__builtin_ctz(bits));
            bits &= bits - 1;
            const std::uint32_t id = static_cast<std::uint32_t>(word * kFlagBits) + bit;
            mPort.ApplyHoppedValue(kOriginHost, id, ParamValue(mHostValues[id].load(std::memory_order_relaxed)));
            ++applied;
        }
    }
    HoppedValue hopped{};
    // Ends also at a value whose producer is still writing; that producer calls Signal when it is
    // done.
    while (PopHopped(hopped))
    {
        if (hopped.mIsFloat)
        {
            float number = 0.f;
            std::memcpy(&number, hopped.mBytes, sizeof number);
            mPort.ApplyHoppedValue(hopped.mOrigin, hopped.mId, ParamValue(number));
        }
        else
        {
            mPort.ApplyHoppedValue(hopped.mOrigin, hopped.mId, ParamValue(hopped.mBytes, hopped.mSize));
        }
        // Each queued value counts, whereas a host parameter set several times before its flag is
        // taken counts once.
        ++applied;
    }
    return applied;
}

} // namespace WrapperLib
} // namespace Velquin
