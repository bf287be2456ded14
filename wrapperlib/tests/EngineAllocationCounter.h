#pragma once
// Counts heap allocations made by the current thread while a CountAllocations scope is alive.
// Global operator new/delete are replaced for the whole test program (EngineAllocationCounter.cpp); under
// AddressSanitizer its malloc hooks count malloc, calloc and realloc as well.
#include <cstdint>

namespace EngineTest {

uint64_t AllocationsCounted();

class CountAllocations
{
public:
    CountAllocations();
    ~CountAllocations();
    uint64_t Count() const { return AllocationsCounted() - mStart; }

private:
    uint64_t mStart;
};

} // namespace EngineTest
