#pragma once

// One second-order section in transposed direct form II, with the low-pass, high-pass, peaking and
// shelving designs of R. Bristow-Johnson's Audio EQ Cookbook.

// Coefficients already divided by a0; the identity by default.
template <typename Real>
struct SectionCoefficients
{
    Real b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// One sample through a section whose two states the caller keeps.
template <typename Coefficients>
inline float processSection (const Coefficients& c, float& s1, float& s2, float x) noexcept
{
    const float y = c.b0 * x + s1;
    s1 = c.b1 * x - c.a1 * y + s2;
    s2 = c.b2 * x - c.a2 * y;
    return y;
}

// The cookbook shelves from A = 10^(dB/40), cos w0 and the design's alpha. The units set alpha from
// a Q in single precision; the tone stage sets it from a shelf slope in double precision.
template <typename Real>
SectionCoefficients<Real> cookbookLowShelf (Real gainFactor, Real cosW0, Real alpha) noexcept;
template <typename Real>
SectionCoefficients<Real> cookbookHighShelf (Real gainFactor, Real cosW0, Real alpha) noexcept;

struct Biquad : SectionCoefficients<float>
{
    float process (float x) noexcept { return processSection (*this, s1, s2, x); }

    void reset() noexcept
    {
        s1 = 0.0f;
        s2 = 0.0f;
    }

    // Sets the state that holding a constant input leaves behind, and returns the output it then
    // gives, so that a section started on a steady signal does not ring.
    float settleAt (float input) noexcept
    {
        const float denominator = 1.0f + a1 + a2;
        const float output = denominator != 0.0f ? (b0 + b1 + b2) * input / denominator : 0.0f;
        s1 = output - b0 * input;
        s2 = b2 * input - a2 * output;
        return output;
    }

    // The designs set the coefficients only; the state carries on. The frequency is held to
    // 10 Hz .. 0.45 x sample rate and Q to at least 0.05.
    void setLowPass (double sampleRate, float frequency, float q) noexcept;
    void setHighPass (double sampleRate, float frequency, float q) noexcept;
    void setPeaking (double sampleRate, float frequency, float q, float gainDb) noexcept;
    void setLowShelf (double sampleRate, float frequency, float q, float gainDb) noexcept;
    void setHighShelf (double sampleRate, float frequency, float q, float gainDb) noexcept;

    float s1 = 0.0f, s2 = 0.0f;
};
