/*
 * Checks that a ZeroPagesArray reads as zero and takes up memory only for pages written to.
 * ResidentPages asks the kernel through mincore, and the typed test compares its count before and
 * after one write.
 */
#include "basictools/ZeroPages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace {

// How many of the array's pages are resident.
template <typename T>
std::size_t ResidentPages(const Velquin::ZeroPagesArray<T>& array)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = array.size() * sizeof(T);
    std::vector<unsigned char> pages((bytes + page - 1) / page);
    // A failed query gives the largest size_t, which matches no expected count.
    if (mincore(static_cast<void*>(array.data()), bytes, pages.data()) != 0)
        return ~std::size_t(0);
    std::size_t resident = 0;
    // Only the lowest bit tells residency; the others are reserved.
    for (unsigned char p : pages)
        resident += p & 1u;
    return resident;
}

template <typename T>
double StoredValue(const T& value)
{
    return static_cast<double>(value);
}

// Chosen for atomics as the more specialised overload.
template <typename U>
double StoredValue(const std::atomic<U>& value)
{
    return static_cast<double>(value.load());
}

template <typename T>
class ZeroPagesArrayTest : public testing::Test
{
};

// The per-parameter tables of an instance: plain values and the atomics that threads share.
using TableTypes = testing::Types<float, std::uint32_t, std::atomic<std::uint32_t>, std::atomic<std::uint64_t>,
                                  std::atomic<float>>;
TYPED_TEST_SUITE(ZeroPagesArrayTest, TableTypes);

TYPED_TEST(ZeroPagesArrayTest, StartsAsZeroAndHoldsOnlyThePagesWritten)
{
    constexpr std::size_t kCount = 64 * 1024;
    Velquin::ZeroPagesArray<TypeParam> table(kCount);
    ASSERT_NE(table.data(), nullptr);
    EXPECT_EQ(ResidentPages(table), 0u) << "nothing is written up front";

    // With 4-byte elements and 4096-byte pages, index 32768 lies at byte 131072, the start of page
    // 32.
    table[kCount / 2] = 3;
    EXPECT_EQ(ResidentPages(table), 1u) << "a write makes its own page resident, no other";
    EXPECT_EQ(StoredValue(table[kCount / 2]), 3.0);
    // These reads come after the counts, since reading may make pages resident too.
    for (std::size_t i = 0; i < kCount; i += 997)
        if (i != kCount / 2)
            EXPECT_EQ(StoredValue(table[i]), 0.0) << "record " << i;
}

} // namespace
