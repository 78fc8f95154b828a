#pragma once

#include "Float4.h"
#include <cstddef>
#include <immintrin.h>

// Sixteen lanes of floats: the four lanes of four voice groups side by side, lanes 0 to 3 the first
// group's. The operations round exactly as Float4's do, lane for lane; a comparison gives all ones
// or all zeros per lane, as there. Only code compiled for AVX-512 (F and DQ) may include this.
struct Float16
{
    static constexpr size_t groupsPerVector = 4;
    static constexpr int numLanes = 16;

    Float16() noexcept = default;
    Float16 (__m512 v) noexcept : value (v) {}
    Float16 (float f) noexcept : value (_mm512_set1_ps (f)) {}

    static Float16 load (const float* source) noexcept { return _mm512_loadu_ps (source); }
    void store (float* destination) const noexcept { _mm512_storeu_ps (destination, value); }

    // Four floats from each group's own row.
    static Float16 load (const float* const* rows, int at) noexcept
    {
        const auto pair = [rows, at] (int first)
        {
            return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (rows[first] + at)), _mm_loadu_ps (rows[first + 1] + at), 1);
        };

        // The zero-masked forms: GCC 12 warns about the undefined inputs of the plain ones.
        return joinHalves (pair (0), pair (2));
    }

    void store (float* const* rows, int at) const noexcept
    {
        for (int q = 0; q < 4; ++q)
            _mm_storeu_ps (rows[q] + at, quad (q).value);
    }

    // Lanes 4q to 4q + 3, and the sixteen lanes of four such quarters. The zero-masked forms of
    // the inserts and extracts: GCC 12 warns about the undefined inputs of the plain ones.
    Float4 quad (int q) const noexcept
    {
        switch (q)
        {
            case 0:  return _mm512_maskz_extractf32x4_ps ((__mmask8) 0xf, value, 0);
            case 1:  return _mm512_maskz_extractf32x4_ps ((__mmask8) 0xf, value, 1);
            case 2:  return _mm512_maskz_extractf32x4_ps ((__mmask8) 0xf, value, 2);
            default: return _mm512_maskz_extractf32x4_ps ((__mmask8) 0xf, value, 3);
        }
    }

    static Float16 join (const Float4* quads) noexcept
    {
        const auto pair = [quads] (int first) { return _mm256_insertf128_ps (_mm256_castps128_ps256 (quads[first].value), quads[first + 1].value, 1); };
        return joinHalves (pair (0), pair (2));
    }

    static Float16 joinHalves (__m256 low, __m256 high) noexcept
    {
        return _mm512_maskz_insertf32x8 ((__mmask16) 0xffff, _mm512_maskz_insertf32x8 ((__mmask16) 0xffff, _mm512_setzero_ps(), low, 0), high, 1);
    }

    float lane (int index) const noexcept
    {
        if (index == 0)
            return _mm512_cvtss_f32 (value);

        alignas (64) float lanes[16];
        _mm512_store_ps (lanes, value);
        return lanes[index];
    }

    void setLane (int index, float x) noexcept { value = _mm512_mask_mov_ps (value, (__mmask16) (1 << index), _mm512_set1_ps (x)); }

    // One lane of a mask: all ones for true.
    void setLane (int index, bool flag) noexcept
    {
        value = _mm512_mask_mov_ps (value, (__mmask16) (1 << index), flag ? fromBits ((__mmask16) 0xffff).value : _mm512_setzero_ps());
    }

    bool laneFlag (int index) const noexcept { return (bits() >> index & 1) != 0; }

    // All ones in the lanes whose flag is set.
    static Float16 mask (const bool* const* flags) noexcept
    {
        __mmask16 bits = 0;

        for (int lane = 0; lane < 16; ++lane)
            bits = (__mmask16) (bits | (flags[lane / 4][lane % 4] ? 1 << lane : 0));

        return fromBits (bits);
    }

    static Float16 fromBits (__mmask16 bits) noexcept { return _mm512_castsi512_ps (_mm512_movm_epi32 (bits)); }
    __mmask16 bits() const noexcept { return _mm512_movepi32_mask (_mm512_castps_si512 (value)); }

    bool anyLane() const noexcept { return bits() != 0; }

    __m512 value;
};

inline Float16 operator+ (Float16 a, Float16 b) noexcept { return _mm512_add_ps (a.value, b.value); }
inline Float16 operator- (Float16 a, Float16 b) noexcept { return _mm512_sub_ps (a.value, b.value); }
inline Float16 operator* (Float16 a, Float16 b) noexcept { return _mm512_mul_ps (a.value, b.value); }
inline Float16 operator/ (Float16 a, Float16 b) noexcept { return _mm512_div_ps (a.value, b.value); }
inline Float16 operator- (Float16 a) noexcept { return _mm512_xor_ps (a.value, _mm512_set1_ps (-0.0f)); }

// The predicates of Float4's comparisons: ordered, except != (true for a NaN, as cmpneq is).
inline Float16 operator< (Float16 a, Float16 b) noexcept { return Float16::fromBits (_mm512_cmp_ps_mask (a.value, b.value, _CMP_LT_OS)); }
inline Float16 operator<= (Float16 a, Float16 b) noexcept { return Float16::fromBits (_mm512_cmp_ps_mask (a.value, b.value, _CMP_LE_OS)); }
inline Float16 operator> (Float16 a, Float16 b) noexcept { return Float16::fromBits (_mm512_cmp_ps_mask (a.value, b.value, _CMP_GT_OQ)); }
inline Float16 operator>= (Float16 a, Float16 b) noexcept { return Float16::fromBits (_mm512_cmp_ps_mask (a.value, b.value, _CMP_GE_OQ)); }
inline Float16 operator== (Float16 a, Float16 b) noexcept { return Float16::fromBits (_mm512_cmp_ps_mask (a.value, b.value, _CMP_EQ_OQ)); }
inline Float16 operator!= (Float16 a, Float16 b) noexcept { return Float16::fromBits (_mm512_cmp_ps_mask (a.value, b.value, _CMP_NEQ_UQ)); }
inline Float16 operator& (Float16 a, Float16 b) noexcept { return _mm512_and_ps (a.value, b.value); }
inline Float16 operator| (Float16 a, Float16 b) noexcept { return _mm512_or_ps (a.value, b.value); }
inline Float16 andNot (Float16 mask, Float16 a) noexcept { return _mm512_andnot_ps (mask.value, a.value); }

inline Float16 select (Float16 mask, Float16 chosen, Float16 otherwise) noexcept
{
    return _mm512_mask_blend_ps (mask.bits(), otherwise.value, chosen.value);
}

inline Float16 absolute (Float16 v) noexcept { return _mm512_andnot_ps (_mm512_set1_ps (-0.0f), v.value); }
inline Float16 clampLanes (Float16 v, Float16 low, Float16 high) noexcept { return _mm512_min_ps (high.value, _mm512_max_ps (low.value, v.value)); }

// 2^n for whole numbers n of -126 to 127 in the lanes.
inline Float16 powerOfTwo (Float16 n) noexcept
{
    return _mm512_castsi512_ps (_mm512_slli_epi32 (_mm512_add_epi32 (_mm512_cvttps_epi32 (n.value), _mm512_set1_epi32 (127)), 23));
}

// One bit per lane, lane 0 lowest.
inline int laneBits (Float16 mask) noexcept { return mask.bits(); }
