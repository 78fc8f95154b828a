#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// The powers and the tangent of the voice's pitch and cutoff controls, written once for plain
// doubles and for Double4 lanes: worked out in double and rounded to float once, they come within
// one float ulp of the C library's float functions, and the one-voice and four-lane routes get
// the same bits from them.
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

// tan x for 0 <= x <= 1.2 (a cutoff up to 0.35 of the rate): the sine and cosine series to x^19 and
// x^20, divided (relative error below 1e-15), summed in pairs of terms as exp2's.
template <typename Doubles>
[[gnu::always_inline]] inline Doubles tan (Doubles x) noexcept
{
    constexpr double s[] { 1.0, -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0, -1.0 / 39916800.0,
                           1.0 / 6227020800.0, -1.0 / 1307674368000.0, 1.0 / 355687428096000.0,
                           -1.0 / 121645100408832000.0 };
    constexpr double c[] { 1.0, -1.0 / 2.0, 1.0 / 24.0, -1.0 / 720.0, 1.0 / 40320.0, -1.0 / 3628800.0,
                           1.0 / 479001600.0, -1.0 / 87178291200.0, 1.0 / 20922789888000.0,
                           -1.0 / 6402373705728000.0, 1.0 / 2432902008176640000.0 };
    const Doubles y = x * x, y2 = y * y, y4 = y2 * y2, y8 = y4 * y4;
    const auto pair = [y] (double low, double high) { return Doubles (low) + Doubles (high) * y; };
    const Doubles sine = ((pair (s[0], s[1]) + pair (s[2], s[3]) * y2) + (pair (s[4], s[5]) + pair (s[6], s[7]) * y2) * y4)
                         + pair (s[8], s[9]) * y8;
    const Doubles cosine = ((pair (c[0], c[1]) + pair (c[2], c[3]) * y2) + (pair (c[4], c[5]) + pair (c[6], c[7]) * y2) * y4)
                           + (pair (c[8], c[9]) + Doubles (c[10]) * y2) * y8;
    return sine * x / cosine;
}

inline double toDouble (float v) noexcept { return v; }
inline float toFloat (double v) noexcept { return static_cast<float> (v); }
} // namespace curveMath
