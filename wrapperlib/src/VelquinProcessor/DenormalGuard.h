#pragma once
// Flushes denormals to zero (MXCSR FTZ and DAZ) for the lifetime of the guard and puts back the
// mode found on entry, also when an exception leaves the scope. Thread: the calling thread only
// (MXCSR is per thread).
#include <xmmintrin.h>

namespace Velquin {
namespace WrapperLib {

class ScopedFlushDenormals
{
public:
    static constexpr unsigned kFlushToZero = 0x8000;     // FTZ: denormal results become zero
    static constexpr unsigned kDenormalsAreZero = 0x0040; // DAZ: denormal inputs read as zero

    ScopedFlushDenormals()
        : mSaved(_mm_getcsr())
    {
        _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero);
    }
    ~ScopedFlushDenormals() { _mm_setcsr(mSaved); }
    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    unsigned mSaved;
};

} // namespace WrapperLib
} // namespace Velquin
