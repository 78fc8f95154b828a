#pragma once

#include <cstddef>
#include <immintrin.h>

// Eight lanes of floats: the four lanes of two voice groups side by side, lanes 0 to 3 the first
// group's. The operations round exactly as Float4's do, lane for lane. Only code compiled for AVX
// may include this.
struct Float8
{
    static constexpr size_t groupsPerVector = 2;

    Float8() noexcept = default;
    Float8 (__m256 v) noexcept : value (v) {}
    Float8 (float f) noexcept : value (_mm256_set1_ps (f)) {}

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

    __m256 value;
};

inline Float8 operator+ (Float8 a, Float8 b) noexcept { return _mm256_add_ps (a.value, b.value); }
inline Float8 operator- (Float8 a, Float8 b) noexcept { return _mm256_sub_ps (a.value, b.value); }
inline Float8 operator* (Float8 a, Float8 b) noexcept { return _mm256_mul_ps (a.value, b.value); }
inline Float8 operator/ (Float8 a, Float8 b) noexcept { return _mm256_div_ps (a.value, b.value); }

inline Float8 operator> (Float8 a, Float8 b) noexcept { return _mm256_cmp_ps (a.value, b.value, _CMP_GT_OQ); }
inline Float8 operator>= (Float8 a, Float8 b) noexcept { return _mm256_cmp_ps (a.value, b.value, _CMP_GE_OQ); }
inline Float8 operator& (Float8 a, Float8 b) noexcept { return _mm256_and_ps (a.value, b.value); }
inline Float8 operator| (Float8 a, Float8 b) noexcept { return _mm256_or_ps (a.value, b.value); }

// Not blendv: the compiler turns that into a per-lane integer test, which AVX can only do lane by lane.
inline Float8 select (Float8 mask, Float8 chosen, Float8 otherwise) noexcept
{
    return _mm256_or_ps (_mm256_and_ps (mask.value, chosen.value), _mm256_andnot_ps (mask.value, otherwise.value));
}

inline Float8 absolute (Float8 v) noexcept { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), v.value); }
inline Float8 clampLanes (Float8 v, Float8 low, Float8 high) noexcept { return _mm256_min_ps (high.value, _mm256_max_ps (low.value, v.value)); }
