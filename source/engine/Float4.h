#pragma once

#include <cstddef>
#include <emmintrin.h>

// Four lanes of floats, one voice per lane; a float operand is broadcast to every lane, so the
// arithmetic reads as it does for one voice and rounds exactly as it does there. A comparison
// gives a mask of all ones or all zeros per lane.
struct Float4
{
    static constexpr size_t groupsPerVector = 1; // voice groups of four lanes it carries
    static constexpr int numLanes = 4;

    Float4() noexcept = default;
    Float4 (__m128 v) noexcept : value (v) {}
    Float4 (float f) noexcept : value (_mm_set1_ps (f)) {}

    static Float4 load (const float* source) noexcept { return _mm_loadu_ps (source); }
    static Float4 of (float lane0, float lane1, float lane2, float lane3) noexcept { return _mm_setr_ps (lane0, lane1, lane2, lane3); }
    void store (float* destination) const noexcept { _mm_storeu_ps (destination, value); }

    // The forms a wider type shares: one row per group carried.
    static Float4 load (const float* const* rows, int at) noexcept { return load (rows[0] + at); }
    void store (float* const* rows, int at) const noexcept { store (rows[0] + at); }
    static Float4 mask (const bool* const* flags) noexcept
    {
        const auto bit = [flags] (int lane) { return flags[0][lane] ? -1 : 0; };
        return _mm_castsi128_ps (_mm_setr_epi32 (bit (0), bit (1), bit (2), bit (3)));
    }

    bool anyLane() const noexcept { return _mm_movemask_ps (value) != 0; }

    // The forms a wider type shares: its four-lane quarters, lanes 4q to 4q + 3.
    Float4 quad (int) const noexcept { return *this; }
    static Float4 join (const Float4* quads) noexcept { return quads[0]; }

    float lane (int index) const noexcept
    {
        switch (index)
        {
            case 0:  return _mm_cvtss_f32 (value);
            case 1:  return _mm_cvtss_f32 (_mm_shuffle_ps (value, value, 1));
            case 2:  return _mm_cvtss_f32 (_mm_shuffle_ps (value, value, 2));
            default: return _mm_cvtss_f32 (_mm_shuffle_ps (value, value, 3));
        }
    }

    // Replaces one lane, in registers: a round trip through memory would stall on the reload.
    void setLane (int index, float x) noexcept
    {
        const __m128 mask = laneMask (index);
        value = _mm_or_ps (_mm_and_ps (mask, _mm_set1_ps (x)), _mm_andnot_ps (mask, value));
    }

    // One lane of a mask: all ones for true.
    void setLane (int index, bool flag) noexcept
    {
        const __m128 mask = laneMask (index);
        value = _mm_or_ps (flag ? mask : _mm_setzero_ps(), _mm_andnot_ps (mask, value));
    }

    bool laneFlag (int index) const noexcept { return (_mm_movemask_ps (value) >> index & 1) != 0; }

    __m128 value;

private:
    static __m128 laneMask (int index) noexcept
    {
        return _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_setr_epi32 (0, 1, 2, 3), _mm_set1_epi32 (index)));
    }
};

inline Float4 operator+ (Float4 a, Float4 b) noexcept { return _mm_add_ps (a.value, b.value); }
inline Float4 operator- (Float4 a, Float4 b) noexcept { return _mm_sub_ps (a.value, b.value); }
inline Float4 operator* (Float4 a, Float4 b) noexcept { return _mm_mul_ps (a.value, b.value); }
// A true division: a reciprocal estimate would part the lanes from the one-voice arithmetic.
inline Float4 operator/ (Float4 a, Float4 b) noexcept { return _mm_div_ps (a.value, b.value); }
inline Float4 operator- (Float4 a) noexcept { return _mm_xor_ps (a.value, _mm_set1_ps (-0.0f)); }

inline Float4 operator< (Float4 a, Float4 b) noexcept { return _mm_cmplt_ps (a.value, b.value); }
inline Float4 operator<= (Float4 a, Float4 b) noexcept { return _mm_cmple_ps (a.value, b.value); }
inline Float4 operator> (Float4 a, Float4 b) noexcept { return _mm_cmpgt_ps (a.value, b.value); }
inline Float4 operator>= (Float4 a, Float4 b) noexcept { return _mm_cmpge_ps (a.value, b.value); }
inline Float4 operator== (Float4 a, Float4 b) noexcept { return _mm_cmpeq_ps (a.value, b.value); }
inline Float4 operator!= (Float4 a, Float4 b) noexcept { return _mm_cmpneq_ps (a.value, b.value); }

inline Float4 operator& (Float4 a, Float4 b) noexcept { return _mm_and_ps (a.value, b.value); }
inline Float4 operator| (Float4 a, Float4 b) noexcept { return _mm_or_ps (a.value, b.value); }
inline Float4 andNot (Float4 mask, Float4 a) noexcept { return _mm_andnot_ps (mask.value, a.value); }

// Per lane: chosen where the mask is set, otherwise the other.
inline Float4 select (Float4 mask, Float4 chosen, Float4 otherwise) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask.value, chosen.value), _mm_andnot_ps (mask.value, otherwise.value));
}

inline Float4 absolute (Float4 v) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), v.value); }

// std::clamp (v, low, high) lane by lane, passing a NaN through as it does.
inline Float4 clampLanes (Float4 v, Float4 low, Float4 high) noexcept
{
    return _mm_min_ps (high.value, _mm_max_ps (low.value, v.value));
}

// 2^n for whole numbers n of -126 to 127 in the lanes.
inline Float4 powerOfTwo (Float4 n) noexcept
{
    return _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (_mm_cvttps_epi32 (n.value), _mm_set1_epi32 (127)), 23));
}

// One bit per lane, lane 0 lowest.
inline int laneBits (Float4 mask) noexcept { return _mm_movemask_ps (mask.value); }
