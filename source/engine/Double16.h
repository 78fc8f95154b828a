#pragma once

#include "Float16.h"
#include <immintrin.h>

// Sixteen lanes of doubles in two AVX-512 registers, for the curves that Float16 lanes work out in
// double precision and round once: Double4's arithmetic, lane for lane. Only code compiled for
// AVX-512 (F and DQ) may include this.
struct Double16
{
    Double16() noexcept = default;
    Double16 (__m512d lanes0to7, __m512d lanes8to15) noexcept : low (lanes0to7), high (lanes8to15) {}
    Double16 (double d) noexcept : low (_mm512_set1_pd (d)), high (_mm512_set1_pd (d)) {}

    __m512d low, high;
};

inline Double16 operator+ (Double16 a, Double16 b) noexcept { return { _mm512_add_pd (a.low, b.low), _mm512_add_pd (a.high, b.high) }; }
inline Double16 operator- (Double16 a, Double16 b) noexcept { return { _mm512_sub_pd (a.low, b.low), _mm512_sub_pd (a.high, b.high) }; }
inline Double16 operator* (Double16 a, Double16 b) noexcept { return { _mm512_mul_pd (a.low, b.low), _mm512_mul_pd (a.high, b.high) }; }
inline Double16 operator/ (Double16 a, Double16 b) noexcept { return { _mm512_div_pd (a.low, b.low), _mm512_div_pd (a.high, b.high) }; }

// std::clamp lane by lane, passing a NaN through as it does.
inline Double16 clampLanes (Double16 v, double lowest, double highest) noexcept
{
    const auto clamp = [lowest, highest] (__m512d x)
    {
        x = _mm512_mask_blend_pd (_mm512_cmp_pd_mask (x, _mm512_set1_pd (lowest), _CMP_LT_OS), x, _mm512_set1_pd (lowest));
        return _mm512_mask_blend_pd (_mm512_cmp_pd_mask (_mm512_set1_pd (highest), x, _CMP_LT_OS), x, _mm512_set1_pd (highest));
    };
    return { clamp (v.low), clamp (v.high) };
}

// 2^n for whole numbers n of -1022 to 1023, held as doubles.
inline Double16 powerOfTwo (Double16 n) noexcept
{
    const auto power = [] (__m512d x)
    {
        // Zero-extended: whatever carries past bit 11 of n + 1023 is shifted out.
        const __m512i n64 = _mm512_cvtepu32_epi64 (_mm512_cvtpd_epi32 (x));
        return _mm512_castsi512_pd (_mm512_slli_epi64 (_mm512_add_epi64 (n64, _mm512_set1_epi64 (1023)), 52));
    };
    return { power (n.low), power (n.high) };
}

inline Double16 toDouble (Float16 v) noexcept
{
    return { _mm512_cvtps_pd (_mm512_castps512_ps256 (v.value)), _mm512_cvtps_pd (_mm512_maskz_extractf32x8_ps ((__mmask8) 0xff, v.value, 1)) };
}

inline Float16 toFloat (Double16 v) noexcept { return Float16::joinHalves (_mm512_cvtpd_ps (v.low), _mm512_cvtpd_ps (v.high)); }
