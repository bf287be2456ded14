#pragma once
// Four-wide single-precision exponential and logarithm (the Cephes polynomials) for the block forms
// of the curves. Internal to the mapping curves.
// Thread: any.
#if defined(__SSE2__)
#define VELQUIN_MAPPING_SIMD 1
#include <emmintrin.h>

namespace Velquin {
namespace MappingTools {
namespace Simd {

inline __m128 Select(__m128 mask, __m128 ifTrue, __m128 ifFalse)
{
    return _mm_or_ps(_mm_and_ps(mask, ifTrue), _mm_andnot_ps(mask, ifFalse));
}

// e^x; inputs beyond +-88.376 are clamped (the float range ends there).
inline __m128 Exp(__m128 x)
{
    const __m128 one = _mm_set1_ps(1.0f);
    x = _mm_min_ps(x, _mm_set1_ps(88.3762626647949f));
    x = _mm_max_ps(x, _mm_set1_ps(-88.3762626647949f));

    // x = n * ln2 + r, n = round(x / ln2)
    __m128 fx = _mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(1.44269504088896341f)), _mm_set1_ps(0.5f));
    __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(fx));
    const __m128 tooBig = _mm_cmpgt_ps(truncated, fx);
    fx = _mm_sub_ps(truncated, _mm_and_ps(tooBig, one));

    x = _mm_sub_ps(x, _mm_mul_ps(fx, _mm_set1_ps(0.693359375f)));
    x = _mm_sub_ps(x, _mm_mul_ps(fx, _mm_set1_ps(-2.12194440e-4f)));
    const __m128 z = _mm_mul_ps(x, x);

    __m128 y = _mm_set1_ps(1.9875691500e-4f);
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.3981999507e-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(8.3334519073e-3f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(4.1665795894e-2f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.6666665459e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(5.0000001201e-1f));
    y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(y, z), x), one);

    // times 2^n, built in the exponent bits
    __m128i n = _mm_cvttps_epi32(fx);
    n = _mm_slli_epi32(_mm_add_epi32(n, _mm_set1_epi32(0x7f)), 23);
    return _mm_mul_ps(y, _mm_castsi128_ps(n));
}

// ln x; 0 gives a large negative number (the log of the smallest normal float), x < 0 gives NaN.
inline __m128 Log(__m128 x)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 invalid = _mm_cmplt_ps(x, _mm_setzero_ps());
    x = _mm_max_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x00800000))); // no denormals

    // x = m * 2^e with m in [0.5, 1)
    __m128i e = _mm_srli_epi32(_mm_castps_si128(x), 23);
    x = _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(~0x7f800000)));
    x = _mm_or_ps(x, _mm_set1_ps(0.5f));
    e = _mm_sub_epi32(e, _mm_set1_epi32(0x7f));
    __m128 fe = _mm_add_ps(_mm_cvtepi32_ps(e), one);

    // m < sqrt(1/2): use 2m - 1 and e - 1, so that the polynomial runs on [-0.29, 0.41]
    const __m128 small = _mm_cmplt_ps(x, _mm_set1_ps(0.707106781186547524f));
    const __m128 extra = _mm_and_ps(x, small);
    x = _mm_sub_ps(x, one);
    fe = _mm_sub_ps(fe, _mm_and_ps(one, small));
    x = _mm_add_ps(x, extra);
    const __m128 z = _mm_mul_ps(x, x);

    __m128 y = _mm_set1_ps(7.0376836292e-2f);
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-1.1514610310e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.1676998740e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-1.2420140846e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(1.4249322787e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-1.6668057665e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(2.0000714765e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(-2.4999993993e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, x), _mm_set1_ps(3.3333331174e-1f));
    y = _mm_mul_ps(_mm_mul_ps(y, x), z);

    y = _mm_add_ps(y, _mm_mul_ps(fe, _mm_set1_ps(-2.12194440e-4f)));
    y = _mm_sub_ps(y, _mm_mul_ps(z, _mm_set1_ps(0.5f)));
    x = _mm_add_ps(x, y);
    x = _mm_add_ps(x, _mm_mul_ps(fe, _mm_set1_ps(0.693359375f)));
    return _mm_or_ps(x, invalid); // all bits set is a NaN
}

// base^p for base >= 0 and p > 0 (0^p is 0).
inline __m128 Pow(__m128 base, __m128 p)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 result = Exp(_mm_mul_ps(p, Log(base)));
    return Select(_mm_cmpeq_ps(base, zero), zero, result);
}

} // namespace Simd
} // namespace MappingTools
} // namespace Velquin
#endif
