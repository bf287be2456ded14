#include "basictools/Params/ParamValue.h"

#include "basictools/Log.h"

#include <cstring>
#include <new>

namespace Velquin {

ParamValue::ParamValue(const void* data, std::size_t length)
{
    BecomeFloat(0.0f);
    SetData(data, length);
}

ParamValue::ParamValue(const ParamValue& other)
{
    BecomeFloat(0.0f);
    *this = other;
}

ParamValue::ParamValue(ParamValue&& other) noexcept
{
    mPayload = other.mPayload;
    mSize = other.mSize;
    mKind = other.mKind;
    other.BecomeFloat(0.0f);
}

ParamValue& ParamValue::operator=(const ParamValue& other)
{
    if (this == &other)
        return *this;
    if (other.IsFloat() && IsFloat())
    {
        // A float over a float changes only the float, in one store: the audio thread and host threads read
        // a parameter's float while the message thread sets it (GetFloat).
        float value = other.mPayload.value;
        __atomic_store(&mPayload.value, &value, __ATOMIC_RELAXED);
    }
    else if (other.IsFloat())
        *this = other.mPayload.value;
    else
        SetData(other.GetData(), other.GetSize());
    return *this;
}

ParamValue& ParamValue::operator=(ParamValue&& other) noexcept
{
    if (this == &other)
        return *this;
    FreeHeap();
    mPayload = other.mPayload;
    mSize = other.mSize;
    mKind = other.mKind;
    other.BecomeFloat(0.0f);
    return *this;
}

void ParamValue::SetData(const void* data, std::size_t length)
{
    // Beyond what the size field holds, as an allocation that large would.
    if (length > kMaxDataSize)
        throw std::bad_alloc();
    if (length > kInlineCapacity)
    {
        std::uint8_t* block = nullptr;
        const bool reuse = mKind == kHeapData && length <= mPayload.heap.capacity && mPayload.heap.capacity <= 2 * length;
        if (reuse)
            block = mPayload.heap.bytes;
        else
            block = new std::uint8_t[length];
        // The source may lie inside the old block: copy before that block is freed, and with
        // memmove when the block is kept.
        if (data)
            std::memmove(block, data, length);
        else
            std::memset(block, 0, length);
        if (!reuse)
        {
            FreeHeap();
            mPayload.heap.bytes = block;
            mPayload.heap.capacity = length;
        }
        mKind = kHeapData;
    }
    else
    {
        // The inline bytes share their storage with the heap pointer: go through a copy.
        std::uint8_t copy[kInlineCapacity] = {};
        if (data && length > 0)
            std::memcpy(copy, data, length);
        FreeHeap();
        std::memcpy(mPayload.bytes, copy, kInlineCapacity);
        mKind = kInlineData;
    }
    mSize = static_cast<std::uint32_t>(length);
}

float ParamValue::GetFloat() const
{
    if (mKind == kFloat)
    {
        float value = 0.0f;
        __atomic_load(&mPayload.value, &value, __ATOMIC_RELAXED);
        return value;
    }
    VLOG(LogChannel::kInternal, CLog::kError, "GetFloat called on a ParamValue containing data.");
    return 0.0f;
}

const std::uint8_t* ParamValue::GetData() const
{
    return mKind == kHeapData ? mPayload.heap.bytes : mPayload.bytes;
}

std::size_t ParamValue::GetCapacity() const
{
    return mKind == kHeapData ? static_cast<std::size_t>(mPayload.heap.capacity) : 0;
}

std::uint8_t* ParamValue::GetWritableData()
{
    if (mKind == kFloat)
        return nullptr;
    return mKind == kHeapData ? mPayload.heap.bytes : mPayload.bytes;
}

std::size_t ParamValue::GetStorageSize() const
{
    if (mKind == kFloat)
        return 0;
    return mKind == kHeapData ? static_cast<std::size_t>(mPayload.heap.capacity) : kInlineCapacity;
}

bool ParamValue::SetDataSize(std::size_t length)
{
    if (mKind == kFloat || length > GetStorageSize())
        return false;
    mSize = static_cast<std::uint32_t>(length);
    return true;
}

bool ParamValue::operator==(const ParamValue& other) const
{
    if (IsFloat() || other.IsFloat())
        return IsFloat() && other.IsFloat() && mPayload.value == other.mPayload.value;
    return mSize == other.mSize && (mSize == 0 || std::memcmp(GetData(), other.GetData(), GetSize()) == 0);
}

void ParamValue::FreeHeapBlock() noexcept
{
    delete[] mPayload.heap.bytes;
    mPayload.heap.bytes = nullptr;
    mPayload.heap.capacity = 0;
    mKind = kInlineData;
    mSize = 0;
}

} // namespace Velquin
