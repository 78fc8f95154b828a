#pragma once

#include "Float4.h"
#include <emmintrin.h>

// Four lanes of doubles in two SSE2 registers, for the few curves that Float4 lanes work out in
// double precision and round once. The arithmetic rounds exactly as scalar double does.
struct Double4
{
    Double4() noexcept = default;
    Double4 (__m128d lanes01, __m128d lanes23) noexcept : low (lanes01), high (lanes23) {}
    Double4 (double d) noexcept : low (_mm_set1_pd (d)), high (_mm_set1_pd (d)) {}

    __m128d low, high;
};

inline Double4 operator+ (Double4 a, Double4 b) noexcept { return { _mm_add_pd (a.low, b.low), _mm_add_pd (a.high, b.high) }; }
inline Double4 operator- (Double4 a, Double4 b) noexcept { return { _mm_sub_pd (a.low, b.low), _mm_sub_pd (a.high, b.high) }; }
inline Double4 operator* (Double4 a, Double4 b) noexcept { return { _mm_mul_pd (a.low, b.low), _mm_mul_pd (a.high, b.high) }; }
inline Double4 operator/ (Double4 a, Double4 b) noexcept { return { _mm_div_pd (a.low, b.low), _mm_div_pd (a.high, b.high) }; }

// std::clamp lane by lane, passing a NaN through as it does.
inline Double4 clampLanes (Double4 v, double lowest, double highest) noexcept
{
    const auto clamp = [lowest, highest] (__m128d x)
    {
        const __m128d below = _mm_cmplt_pd (x, _mm_set1_pd (lowest));
        const __m128d above = _mm_cmplt_pd (_mm_set1_pd (highest), x);
        x = _mm_or_pd (_mm_and_pd (below, _mm_set1_pd (lowest)), _mm_andnot_pd (below, x));
        return _mm_or_pd (_mm_and_pd (above, _mm_set1_pd (highest)), _mm_andnot_pd (above, x));
    };
    return { clamp (v.low), clamp (v.high) };
}

// 2^n for whole numbers n of -1022 to 1023, held as doubles.
inline Double4 powerOfTwo (Double4 n) noexcept
{
    const auto power = [] (__m128d x)
    {
        // Zero-extended: whatever carries past bit 11 of n + 1023 is shifted out.
        const __m128i n32 = _mm_unpacklo_epi32 (_mm_cvtpd_epi32 (x), _mm_setzero_si128());
        return _mm_castsi128_pd (_mm_slli_epi64 (_mm_add_epi64 (n32, _mm_set1_epi64x (1023)), 52));
    };
    return { power (n.low), power (n.high) };
}

inline Double4 toDouble (Float4 v) noexcept { return { _mm_cvtps_pd (v.value), _mm_cvtps_pd (_mm_movehl_ps (v.value, v.value)) }; }
inline Float4 toFloat (Double4 v) noexcept { return _mm_movelh_ps (_mm_cvtpd_ps (v.low), _mm_cvtpd_ps (v.high)); }
