#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// The power of the voice's pitch control, written once for plain doubles and for lanes of doubles:
// worked out in double and rounded to float once, it comes within one float ulp of the C library's
// float function, and the one-voice and lane routes get the same bits from it.
namespace curveMath
{
inline double clampLanes (double v, double lowest, double highest) noexcept { return std::clamp (v, lowest, highest); }

inline double powerOfTwo (double n) noexcept
{
    const auto bits = static_cast<uint64_t> (static_cast<int64_t> (n) + 1023) << 52;
    double power;
    std::memcpy (&power, &bits, sizeof (power));
    return power;
}

// 2^x: x splits into a whole power of two and a fraction of at most one half, whose power comes from
// the series of e^(x ln 2) to the twelfth term (relative error below 1e-15). The series is summed
// in pairs of terms (Estrin's scheme), which keeps its chain of dependent steps short.
template <typename Doubles>
[[gnu::always_inline]] inline Doubles exp2 (Doubles x) noexcept
{
    constexpr double roundingShift = 6755399441055744.0; // 1.5 × 2^52: adding it rounds to a whole number
    constexpr double c[] { 1.0,
                           0.6931471805599453,    0.24022650695910072,   0.05550410866482158,
                           0.009618129107628477,  0.0013333558146428443, 0.0001540353039338161,
                           1.5252733804059841e-05, 1.321548679014431e-06, 1.01780860092397e-07,
                           7.054911620801123e-09, 4.4455382718708116e-10, 2.5678435993488206e-11 };

    // Beyond ±160 the float result is 0 or infinite either way.
    x = clampLanes (x, -160.0, 160.0);
    const Doubles whole = (x + Doubles (roundingShift)) - Doubles (roundingShift);
    const Doubles f = x - whole;
    const Doubles f2 = f * f, f4 = f2 * f2, f8 = f4 * f4;
    const auto pair = [f] (double low, double high) { return Doubles (low) + Doubles (high) * f; };
    const Doubles low = (pair (c[0], c[1]) + pair (c[2], c[3]) * f2) + (pair (c[4], c[5]) + pair (c[6], c[7]) * f2) * f4;
    const Doubles high = (pair (c[8], c[9]) + pair (c[10], c[11]) * f2) + Doubles (c[12]) * f4;
    return (low + high * f8) * powerOfTwo (whole);
}

inline double toDouble (float v) noexcept { return v; }
inline float toFloat (double v) noexcept { return static_cast<float> (v); }
} // namespace curveMath
