#pragma once

#include "Float4.h"
#include <cstddef>
#include <immintrin.h>

// Eight lanes of floats: the four lanes of two voice groups side by side, lanes 0 to 3 the first
// group's. The operations round exactly as Float4's do, lane for lane. Only code compiled for AVX
// may include this.
struct Float8
{
    static constexpr size_t groupsPerVector = 2;
    static constexpr int numLanes = 8;

    Float8() noexcept = default;
    Float8 (__m256 v) noexcept : value (v) {}
    Float8 (float f) noexcept : value (_mm256_set1_ps (f)) {}

    static Float8 load (const float* source) noexcept { return _mm256_loadu_ps (source); }
    void store (float* destination) const noexcept { _mm256_storeu_ps (destination, value); }

    // Four floats from each group's own row.
    static Float8 load (const float* const* rows, int at) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (rows[0] + at)), _mm_loadu_ps (rows[1] + at), 1);
    }

    void store (float* const* rows, int at) const noexcept
    {
        _mm_storeu_ps (rows[0] + at, _mm256_castps256_ps128 (value));
        _mm_storeu_ps (rows[1] + at, _mm256_extractf128_ps (value, 1));
    }

    // All ones in the lanes whose flag is set.
    static Float8 mask (const bool* const* flags) noexcept
    {
        const auto bit = [flags] (int lane) { return flags[lane / 4][lane % 4] ? -1 : 0; };
        return _mm256_castsi256_ps (_mm256_setr_epi32 (bit (0), bit (1), bit (2), bit (3), bit (4), bit (5), bit (6), bit (7)));
    }

    bool anyLane() const noexcept { return _mm256_movemask_ps (value) != 0; }

    // Lanes 4q to 4q + 3, and the eight lanes of two such quarters.
    Float4 quad (int q) const noexcept { return q == 0 ? _mm256_castps256_ps128 (value) : _mm256_extractf128_ps (value, 1); }
    static Float8 join (const Float4* quads) noexcept { return _mm256_insertf128_ps (_mm256_castps128_ps256 (quads[0].value), quads[1].value, 1); }

    float lane (int index) const noexcept
    {
        if (index == 0)
            return _mm256_cvtss_f32 (value);

        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, value);
        return lanes[index];
    }

    void setLane (int index, float x) noexcept
    {
        const __m256 mask = laneMask (index);
        value = _mm256_or_ps (_mm256_and_ps (mask, _mm256_set1_ps (x)), _mm256_andnot_ps (mask, value));
    }

    // One lane of a mask: all ones for true.
    void setLane (int index, bool flag) noexcept
    {
        const __m256 mask = laneMask (index);
        value = _mm256_or_ps (flag ? mask : _mm256_setzero_ps(), _mm256_andnot_ps (mask, value));
    }

    bool laneFlag (int index) const noexcept { return (_mm256_movemask_ps (value) >> index & 1) != 0; }

    __m256 value;

private:
    static __m256 laneMask (int index) noexcept
    {
        return _mm256_cmp_ps (_mm256_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f), _mm256_set1_ps ((float) index), _CMP_EQ_OQ);
    }
};

inline Float8 operator+ (Float8 a, Float8 b) noexcept { return _mm256_add_ps (a.value, b.value); }
inline Float8 operator- (Float8 a, Float8 b) noexcept { return _mm256_sub_ps (a.value, b.value); }
inline Float8 operator* (Float8 a, Float8 b) noexcept { return _mm256_mul_ps (a.value, b.value); }
inline Float8 operator/ (Float8 a, Float8 b) noexcept { return _mm256_div_ps (a.value, b.value); }
inline Float8 operator- (Float8 a) noexcept { return _mm256_xor_ps (a.value, _mm256_set1_ps (-0.0f)); }

// The predicates of Float4's comparisons: ordered, except != (true for a NaN, as cmpneq is).
inline Float8 operator< (Float8 a, Float8 b) noexcept { return _mm256_cmp_ps (a.value, b.value, _CMP_LT_OS); }
inline Float8 operator<= (Float8 a, Float8 b) noexcept { return _mm256_cmp_ps (a.value, b.value, _CMP_LE_OS); }
inline Float8 operator> (Float8 a, Float8 b) noexcept { return _mm256_cmp_ps (a.value, b.value, _CMP_GT_OQ); }
inline Float8 operator>= (Float8 a, Float8 b) noexcept { return _mm256_cmp_ps (a.value, b.value, _CMP_GE_OQ); }
inline Float8 operator== (Float8 a, Float8 b) noexcept { return _mm256_cmp_ps (a.value, b.value, _CMP_EQ_OQ); }
inline Float8 operator!= (Float8 a, Float8 b) noexcept { return _mm256_cmp_ps (a.value, b.value, _CMP_NEQ_UQ); }
inline Float8 operator& (Float8 a, Float8 b) noexcept { return _mm256_and_ps (a.value, b.value); }
inline Float8 operator| (Float8 a, Float8 b) noexcept { return _mm256_or_ps (a.value, b.value); }
inline Float8 andNot (Float8 mask, Float8 a) noexcept { return _mm256_andnot_ps (mask.value, a.value); }

// Not blendv: the compiler turns that into a per-lane integer test, which AVX can only do lane by lane.
inline Float8 select (Float8 mask, Float8 chosen, Float8 otherwise) noexcept
{
    return _mm256_or_ps (_mm256_and_ps (mask.value, chosen.value), _mm256_andnot_ps (mask.value, otherwise.value));
}

inline Float8 absolute (Float8 v) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), v.value); }
inline Float8 clampLanes (Float8 v, Float8 low, Float8 high) noexcept { return _mm256_min_ps (high.value, _mm256_max_ps (low.value, v.value)); }

// 2^n for whole numbers n of -126 to 127 in the lanes; AVX has no 256-bit integer additions, so the
// exponents are made in halves.
inline Float8 powerOfTwo (Float8 n) noexcept
{
    const __m256i whole = _mm256_cvttps_epi32 (n.value);
    const auto power = [] (__m128i w) { return _mm_slli_epi32 (_mm_add_epi32 (w, _mm_set1_epi32 (127)), 23); };
    const __m128i low = power (_mm256_castsi256_si128 (whole)), high = power (_mm256_extractf128_si256 (whole, 1));
    return _mm256_castsi256_ps (_mm256_insertf128_si256 (_mm256_castsi128_si256 (low), high, 1));
}

// One bit per lane, lane 0 lowest.
inline int laneBits (Float8 mask) noexcept { return _mm256_movemask_ps (mask.value); }
