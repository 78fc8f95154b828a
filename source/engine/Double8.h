#pragma once

#include "Float8.h"
#include <immintrin.h>

// Eight lanes of doubles in two AVX registers, for the curves that Float8 lanes work out in double
// precision and round once: Double4's arithmetic, lane for lane. Only code compiled for AVX may
// include this.
struct Double8
{
    Double8() noexcept = default;
    Double8 (__m256d lanes0to3, __m256d lanes4to7) noexcept : low (lanes0to3), high (lanes4to7) {}
    Double8 (double d) noexcept : low (_mm256_set1_pd (d)), high (_mm256_set1_pd (d)) {}

    __m256d low, high;
};

inline Double8 operator+ (Double8 a, Double8 b) noexcept { return { _mm256_add_pd (a.low, b.low), _mm256_add_pd (a.high, b.high) }; }
inline Double8 operator- (Double8 a, Double8 b) noexcept { return { _mm256_sub_pd (a.low, b.low), _mm256_sub_pd (a.high, b.high) }; }
inline Double8 operator* (Double8 a, Double8 b) noexcept { return { _mm256_mul_pd (a.low, b.low), _mm256_mul_pd (a.high, b.high) }; }
inline Double8 operator/ (Double8 a, Double8 b) noexcept { return { _mm256_div_pd (a.low, b.low), _mm256_div_pd (a.high, b.high) }; }

// std::clamp lane by lane, passing a NaN through as it does.
inline Double8 clampLanes (Double8 v, double lowest, double highest) noexcept
{
    const auto clamp = [lowest, highest] (__m256d x)
    {
        const __m256d below = _mm256_cmp_pd (x, _mm256_set1_pd (lowest), _CMP_LT_OS);
        const __m256d above = _mm256_cmp_pd (_mm256_set1_pd (highest), x, _CMP_LT_OS);
        x = _mm256_or_pd (_mm256_and_pd (below, _mm256_set1_pd (lowest)), _mm256_andnot_pd (below, x));
        return _mm256_or_pd (_mm256_and_pd (above, _mm256_set1_pd (highest)), _mm256_andnot_pd (above, x));
    };
    return { clamp (v.low), clamp (v.high) };
}

// 2^n for whole numbers n of -1022 to 1023, held as doubles.
inline Double8 powerOfTwo (Double8 n) noexcept
{
    const auto power = [] (__m256d x)
    {
        // Zero-extended: whatever carries past bit 11 of n + 1023 is shifted out.
        const __m128i n32 = _mm256_cvtpd_epi32 (x);
        const auto exponent = [] (__m128i n64) { return _mm_castsi128_pd (_mm_slli_epi64 (_mm_add_epi64 (n64, _mm_set1_epi64x (1023)), 52)); };
        const __m128d lanes01 = exponent (_mm_unpacklo_epi32 (n32, _mm_setzero_si128()));
        const __m128d lanes23 = exponent (_mm_unpackhi_epi32 (n32, _mm_setzero_si128()));
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (lanes01), lanes23, 1);
    };
    return { power (n.low), power (n.high) };
}

inline Double8 toDouble (Float8 v) noexcept
{
    return { _mm256_cvtps_pd (_mm256_castps256_ps128 (v.value)), _mm256_cvtps_pd (_mm256_extractf128_ps (v.value, 1)) };
}

inline Float8 toFloat (Double8 v) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (v.low)), _mm256_cvtpd_ps (v.high), 1);
}
