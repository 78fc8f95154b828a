/*
 * Turns a frequency, Q and gain into the coefficients of a Biquad. designAngle clamps frequency
 * and Q and derives cos w0 and alpha from them. Each setter then builds the six raw terms of its
 * design, and normalised divides five of them by a0 before they replace the section's
 * coefficients. The shelf builders are templates, so the same formulas serve float callers here
 * and double-precision callers elsewhere.
 */
#include "Biquad.h"
#include <algorithm>
#include <cmath>

namespace
{
// Dividing by a0 leaves a section whose leading denominator term is an implicit 1, which is the
// form processSection computes.
template <typename Real>
SectionCoefficients<Real> normalised (Real b0, Real b1, Real b2, Real a0, Real a1, Real a2) noexcept
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

struct DesignAngle
{
    float cosW0;
    float alpha;
};

DesignAngle designAngle (double sampleRate, float frequency, float q) noexcept
{
    constexpr float twoPi = 6.2831853f;
    const auto rate = static_cast<float> (sampleRate);
    // The clamp keeps w0 at or below 0.9 pi. For example, 30 kHz at 48 kHz becomes 21.6 kHz, and
    // w0 = 2π × 0.45 ≈ 2.827 rad.
    const float w0 = twoPi * std::clamp (frequency, 10.0f, 0.45f * rate) / rate;
    // Alpha is sin w0 / (2Q), and the 0.05 floor on Q keeps the divisor above zero. At w0 = π/2
    // with Q 0.707, alpha ≈ 0.707.
    return { std::cos (w0), std::sin (w0) / (2.0f * std::max (q, 0.05f)) };
}

// A is the square root of the linear gain, so +6 dB gives A ≈ 1.41.
float gainFactor (float gainDb) noexcept { return std::pow (10.0f, gainDb / 40.0f); }
} // namespace

template <typename Real>
SectionCoefficients<Real> cookbookLowShelf (Real gainFactor, Real cosW0, Real alpha) noexcept
{
    const Real a = gainFactor;
    const Real shelf = 2 * std::sqrt (a) * alpha;
    return normalised (a * ((a + 1) - (a - 1) * cosW0 + shelf),
                       2 * a * ((a - 1) - (a + 1) * cosW0),
                       a * ((a + 1) - (a - 1) * cosW0 - shelf),
                       (a + 1) + (a - 1) * cosW0 + shelf,
                       -2 * ((a - 1) + (a + 1) * cosW0),
                       (a + 1) + (a - 1) * cosW0 - shelf);
}

template <typename Real>
SectionCoefficients<Real> cookbookHighShelf (Real gainFactor, Real cosW0, Real alpha) noexcept
{
    const Real a = gainFactor;
    const Real shelf = 2 * std::sqrt (a) * alpha;
    return normalised (a * ((a + 1) + (a - 1) * cosW0 + shelf),
                       -2 * a * ((a - 1) + (a + 1) * cosW0),
                       a * ((a + 1) + (a - 1) * cosW0 - shelf),
                       (a + 1) - (a - 1) * cosW0 + shelf,
                       2 * ((a - 1) - (a + 1) * cosW0),
                       (a + 1) - (a - 1) * cosW0 - shelf);
}

// The templates are defined only in this file, so these float and double instances are the only
// ones callers can link against.
template SectionCoefficients<float> cookbookLowShelf (float, float, float) noexcept;
template SectionCoefficients<double> cookbookLowShelf (double, double, double) noexcept;
template SectionCoefficients<float> cookbookHighShelf (float, float, float) noexcept;
template SectionCoefficients<double> cookbookHighShelf (double, double, double) noexcept;

void Biquad::setLowPass (double sampleRate, float frequency, float q) noexcept
{
    const auto [c, alpha] = designAngle (sampleRate, frequency, q);
    // The b terms sum to 2(1 − c) and so do the a terms, so DC passes at unity gain.
    SectionCoefficients<float>::operator= (
        normalised ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha));
}

void Biquad::setHighPass (double sampleRate, float frequency, float q) noexcept
{
    const auto [c, alpha] = designAngle (sampleRate, frequency, q);
    SectionCoefficients<float>::operator= (
        normalised ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha));
}

void Biquad::setPeaking (double sampleRate, float frequency, float q, float gainDb) noexcept
{
    const auto [c, alpha] = designAngle (sampleRate, frequency, q);
    // At 0 dB, a is 1, the numerator equals the denominator, and the section passes its input
    // unchanged.
    const float a = gainFactor (gainDb);
    SectionCoefficients<float>::operator= (
        normalised (1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a));
}

void Biquad::setLowShelf (double sampleRate, float frequency, float q, float gainDb) noexcept
{
    const auto [c, alpha] = designAngle (sampleRate, frequency, q);
    SectionCoefficients<float>::operator= (cookbookLowShelf (gainFactor (gainDb), c, alpha));
}

void Biquad::setHighShelf (double sampleRate, float frequency, float q, float gainDb) noexcept
{
    const auto [c, alpha] = designAngle (sampleRate, frequency, q);
    SectionCoefficients<float>::operator= (cookbookHighShelf (gainFactor (gainDb), c, alpha));
}
