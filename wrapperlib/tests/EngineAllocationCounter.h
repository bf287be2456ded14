#pragma once
// Counts heap allocations and mutex locks made by the current thread while a CountAllocations scope is
// alive. Global operator new/delete are replaced for the whole test program (EngineAllocationCounter.cpp);
// under AddressSanitizer its malloc hooks count malloc, calloc and realloc as well. Locks are counted by
// standing in for pthread_mutex_lock and pthread_mutex_trylock, except under ThreadSanitizer, whose own
// stand-ins must stay in place (LocksAreCounted answers which).
#include <cstdint>

namespace EngineTest {

uint64_t AllocationsCounted();
uint64_t LocksCounted();
bool LocksAreCounted();

class CountAllocations
{
public:
    CountAllocations();
    ~CountAllocations();
    uint64_t Count() const { return AllocationsCounted() - mStart; }
    uint64_t Locks() const { return LocksCounted() - mLockStart; }

private:
    uint64_t mStart;
    uint64_t mLockStart;
};

} // namespace EngineTest
