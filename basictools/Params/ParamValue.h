#pragma once
// The value of one parameter: a normalised float, or a block of bytes (a data parameter).
// Data of up to 16 bytes is stored inline; longer data lives in a heap block the value owns.
// Thread: any, one writer; a float set over a float is read whole (GetFloat) on any thread. Data may allocate.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Velquin {

class ParamValue
{
public:
    enum Kind : std::uint8_t
    {
        kInlineData = 0,
        kHeapData = 1,
        kFloat = 2,
    };
    static constexpr std::size_t kInlineCapacity = 16;
    // Longer data throws std::bad_alloc.
    static constexpr std::size_t kMaxDataSize = 0xFFFFFFFFu;

    // The float ones inline: every parameter holds a value, and floats are set on every path.
    ParamValue() noexcept { BecomeFloat(0.0f); }
    explicit ParamValue(float value) noexcept { BecomeFloat(value); }
    // A null pointer gives length zero bytes.
    ParamValue(const void* data, std::size_t length);
    ParamValue(const ParamValue& other);
    ParamValue(ParamValue&& other) noexcept;
    ~ParamValue() { FreeHeap(); }

    ParamValue& operator=(const ParamValue& other);
    ParamValue& operator=(ParamValue&& other) noexcept;
    ParamValue& operator=(float value) noexcept
    {
        FreeHeap();
        BecomeFloat(value);
        return *this;
    }

    // Stores length bytes (zeros for a null pointer). The source may point into this value's own bytes.
    void SetData(const void* data, std::size_t length);

    // The float; on data it logs an error and answers 0.
    float GetFloat() const;

    Kind GetKind() const { return mKind; }
    bool IsFloat() const { return mKind == kFloat; }
    bool IsData() const { return mKind != kFloat; }
    // The bytes: the four bytes of a float, or the data.
    const std::uint8_t* GetData() const;
    std::size_t GetSize() const { return static_cast<std::size_t>(mSize); }
    // Bytes of the heap block, 0 unless the data is on the heap.
    std::size_t GetCapacity() const;
    // In-place writing of data that already has its storage (inline or heap), for a thread that must not
    // allocate: the storage, its size in bytes (0 for a float), and a new length that fits it. SetDataSize
    // answers false, changing nothing, for a float or a length beyond the storage.
    std::uint8_t* GetWritableData();
    std::size_t GetStorageSize() const;
    bool SetDataSize(std::size_t length);

    bool operator==(const ParamValue& other) const;
    bool operator!=(const ParamValue& other) const { return !(*this == other); }

private:
    struct HeapBlock
    {
        std::uint8_t* bytes;
        std::uint64_t capacity;
    };
    union Payload
    {
        float value;
        std::uint8_t bytes[kInlineCapacity];
        HeapBlock heap;
    };
    static_assert(sizeof(Payload) == kInlineCapacity, "the payload is 16 bytes");

    void FreeHeap() noexcept
    {
        if (mKind == kHeapData)
            FreeHeapBlock();
    }
    void FreeHeapBlock() noexcept;
    void BecomeFloat(float value) noexcept
    {
        std::memset(mPayload.bytes, 0, kInlineCapacity);
        mPayload.value = value;
        mSize = sizeof(float);
        mKind = kFloat;
    }

    // 24 bytes in all: every parameter holds one.
    Payload mPayload;
    std::uint32_t mSize;
    Kind mKind;
};

} // namespace Velquin
