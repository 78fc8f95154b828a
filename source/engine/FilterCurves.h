#pragma once

#include "CurveMath.h"
#include <cstdint>
#include <cstring>

// The ladder filter's control curves in single precision, written once for one float and for any lane
// type: a range reduction whose steps are exact or single roundings, and short polynomials fitted at
// Chebyshev nodes. Each comes within one ulp of the correctly rounded float result over its whole
// domain, as the FilterCurveAccuracy bench checks over every float input.
namespace filterCurves
{
// 2^n for whole numbers n of -126 to 127, held as floats.
inline float powerOfTwo (float n) noexcept
{
    const auto bits = static_cast<uint32_t> (static_cast<int32_t> (n) + 127) << 23;
    float power;
    std::memcpy (&power, &bits, sizeof (power));
    return power;
}

template <typename Floats, size_t size>
[[gnu::always_inline]] inline Floats polynomial (Floats x, const float (&coefficients)[size]) noexcept
{
    Floats sum = coefficients[size - 1];

    for (size_t i = size - 1; i > 0; --i)
        sum = sum * x + coefficients[i - 1];

    return sum;
}

// The cutoff in Hz, 6.9 × 900.6^cv, for cv of -0.05 to 1.15. The exponent cv × log2 900.6 is carried
// in two parts: cv and the logarithm split into halves of 12 bits (Veltkamp), whose products are
// exact, so only the fraction's last two sums round.
template <typename Floats>
[[gnu::always_inline]] inline Floats cutoffForControl (Floats cv) noexcept
{
    constexpr float splitter = 4097.0f; // 2^12 + 1
    constexpr float log2High = 9.81640625f, log2Low = -1.663621631e-3f;
    constexpr float roundingShift = 12582912.0f; // 1.5 × 2^23: adding it rounds to a whole number
    // 6.9 × 2^f for f of -0.51 to 0.51
    constexpr float c[] { 6.900000095e+00f, 4.782715797e+00f, 1.657562971e+00f, 3.829720914e-01f,
                          6.636454910e-02f, 9.248163551e-03f, 1.067001373e-03f };

    const Floats scaled = cv * splitter;
    const Floats cvHigh = scaled - (scaled - cv);
    const Floats cvLow = cv - cvHigh;
    const Floats productHigh = cvHigh * log2High;
    const Floats whole = (productHigh + roundingShift) - roundingShift;
    const Floats fraction = ((productHigh - whole) + cvLow * log2High) + cv * log2Low;
    return polynomial (fraction, c) * powerOfTwo (whole);
}

// The filter's output gain, 10^exponent (× 1.45 for the older revisions), for exponents of -0.2716 to
// -0.064: a polynomial around the domain's middle.
template <typename Floats>
[[gnu::always_inline]] inline Floats outputGainForExponent (Floats exponent, bool revision3) noexcept
{
    constexpr float middle = 0.1678f;
    constexpr float revision3Gain[] { 6.795164943e-01f, 1.564644575e+00f, 1.801363587e+00f, 1.382592916e+00f,
                                      7.958858013e-01f, 3.674013019e-01f, 1.409108192e-01f };
    constexpr float louderGain[] { 9.852989316e-01f, 2.268734694e+00f, 2.611977339e+00f, 2.004759550e+00f,
                                   1.154034376e+00f, 5.327318907e-01f, 2.043206841e-01f };
    const Floats u = exponent + middle;
    return revision3 ? polynomial (u, revision3Gain) : polynomial (u, louderGain);
}

// tan x for x of 0 to 1.12 (a cutoff up to 0.35 of the rate): x + x³ × G(x²) / (pole - x²), the pole
// of tan at π/2 taken out so that G is smooth, and x added last so that at small x the part that
// rounds is small. G is a float polynomial; the correction's products and quotient are the one step
// taken in double, as their four roundings in float would add up to 2 ulps near the top of the range.
template <typename Floats, typename Doubles>
[[gnu::always_inline]] inline Floats tan (Floats x) noexcept
{
    using curveMath::toDouble, curveMath::toFloat;
    constexpr float pole = 2.467401028e+00f; // (π/2)² in float, as G was fitted with it
    constexpr float c[] { 8.224670291e-01f, -4.346525297e-03f, -1.720366272e-04f, -7.393207852e-06f, -3.861868265e-07f };
    const Floats g = polynomial (x * x, c);
    const Doubles wide = toDouble (x);
    const Doubles square = wide * wide;
    return x + toFloat (wide * square * toDouble (g) / (Doubles (pole) - square));
}
} // namespace filterCurves
