#pragma once

#include "Float4.h"
#include "RandomStream.h"

// Four RandomStreams side by side, one per lane: the 48-bit generator stepped in 64-bit vector lanes
// (two to a register) and turned into a float exactly as juce::Random::nextFloat does.
struct RandomStreamLanes
{
    void setSeed (int lane, juce::int64 seed) noexcept
    {
        alignas (16) juce::int64 seeds[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (seeds), low);
        _mm_store_si128 (reinterpret_cast<__m128i*> (seeds + 2), high);
        seeds[lane] = seed;
        low = _mm_load_si128 (reinterpret_cast<const __m128i*> (seeds));
        high = _mm_load_si128 (reinterpret_cast<const __m128i*> (seeds + 2));
    }

    juce::int64 getSeed (int lane) const noexcept
    {
        alignas (16) juce::int64 seeds[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (seeds), low);
        _mm_store_si128 (reinterpret_cast<__m128i*> (seeds + 2), high);
        return seeds[lane];
    }

    Float4 nextFloat() noexcept
    {
        low = step (low);
        high = step (high);

        // seed >> 16 of each lane, packed into four 32-bit lanes.
        const __m128i bitsLow = _mm_shuffle_epi32 (_mm_srli_epi64 (low, 16), _MM_SHUFFLE (3, 1, 2, 0));
        const __m128i bitsHigh = _mm_shuffle_epi32 (_mm_srli_epi64 (high, 16), _MM_SHUFFLE (3, 1, 2, 0));
        const __m128i bits = _mm_unpacklo_epi64 (bitsLow, bitsHigh);

        // Unsigned to float in two exact halves, rounded once by their sum, as the one-lane cast.
        const Float4 upper = _mm_cvtepi32_ps (_mm_srli_epi32 (bits, 16));
        const Float4 lower = _mm_cvtepi32_ps (_mm_and_si128 (bits, _mm_set1_epi32 (0xffff)));
        // Scaling by 2^-32 is exact, so the product equals the one-lane division.
        const Float4 result = (upper * 65536.0f + lower) * 0x1p-32f;
        return select (result == 1.0f, 1.0f - std::numeric_limits<float>::epsilon(), result);
    }

    __m128i low = _mm_setzero_si128();  // lanes 0 and 1
    __m128i high = _mm_setzero_si128(); // lanes 2 and 3

private:
    // seed × 0x5deece66d + 11, modulo 2^48, from 32-bit halves.
    static __m128i step (__m128i seed) noexcept
    {
        const __m128i multiplierLow = _mm_set1_epi64x (0xdeece66dLL);
        const __m128i multiplierHigh = _mm_set1_epi64x (0x5LL);
        const __m128i lowProduct = _mm_mul_epu32 (seed, multiplierLow);
        const __m128i cross = _mm_add_epi64 (_mm_mul_epu32 (seed, multiplierHigh), _mm_mul_epu32 (_mm_srli_epi64 (seed, 32), multiplierLow));
        const __m128i product = _mm_add_epi64 (lowProduct, _mm_slli_epi64 (cross, 32));
        return _mm_and_si128 (_mm_add_epi64 (product, _mm_set1_epi64x (11)), _mm_set1_epi64x (0xffffffffffffLL));
    }
};
