#pragma once
// Storage for element records that are always written before they are read: the arrays are not
// initialised, so memory that a block never reaches is never touched (and never becomes resident).
// Only for trivially copyable records; elements are created by assignment.
// Thread: as the owner of the storage says.
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace Velquin {
namespace WrapperLib {

// N records inside the owner, left uninitialised.
template <typename T, std::size_t N>
class UninitArray
{
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "records only");

public:
    UninitArray() {} // deliberately leaves the bytes alone
    UninitArray(const UninitArray&) = delete;
    UninitArray& operator=(const UninitArray&) = delete;

    T* data() { return reinterpret_cast<T*>(mBytes); }
    const T* data() const { return reinterpret_cast<const T*>(mBytes); }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    static constexpr std::size_t size() { return N; }

private:
    alignas(T) unsigned char mBytes[sizeof(T) * N];
};

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

// A heap array of records, left uninitialised; null when count is 0 or memory is short.
template <typename T>
using UninitBuffer = std::unique_ptr<T[], FreeDeleter>;

template <typename T>
UninitBuffer<T> MakeUninitBuffer(std::size_t count)
{
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "records only");
    return UninitBuffer<T>(count ? static_cast<T*>(std::malloc(count * sizeof(T))) : nullptr);
}

} // namespace WrapperLib
} // namespace Velquin
