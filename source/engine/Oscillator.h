#pragma once

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

// Band-limited saw, pulse and triangle with hard sync.
// Steps are smoothed by a two-sample polyBLEP (Valimaki and Huovilainen, "Antialiasing oscillators
// in subtractive synthesis", 2007); the triangle is the leaky integral of a polyBLEP square.
// The sample path is inline: it runs once per voice and oversampled sample.

// Correction of a two-sample polyBLEP for a step from -1 to +1, t samples from the step.
inline float polyBlepResidual (float t) noexcept
{
    if (t > 0.0f && t < 1.0f)
        return -((t - 1.0f) * (t - 1.0f));

    if (t > -1.0f && t < 0.0f)
        return (t + 1.0f) * (t + 1.0f);

    return 0.0f;
}

struct Oscillator
{
    // Coefficient of the output one-pole: a 6 dB per octave low-pass at 2460 Hz.
    static float outputCoefficientFor (double sampleRate) noexcept;

    // Advances one sample; the value returned is the previous sample's, low-passed, so that a
    // sync step can still be spread over the sample before it.
    float render (float pulseWidth, bool saw, bool pulse, bool triangle, bool syncNow, float syncFraction) noexcept;

    float phase = 0.0f;         // 0 to 1
    float increment = 0.0f;     // cycles per sample, at most 0.45
    float triangleState = 0.0f; // leaky integrator of the square
    float wrapFraction = 0.0f;  // after a wrap: the part of a sample since it, else 0
    float output = 0.0f;
    float outputCoefficient = 1.0f;
    float pendingSample = 0.0f;
    bool wrapped = false;       // wrapped in this sample and no sync reset followed

private:
    static constexpr float sawLevel = 1.579f;
    static constexpr float triangleLevel = 1.223f;
    static constexpr float triangleLeak = 0.9995f;

    // The waveform without band-limiting, for the height of a sync step.
    static float naiveValue (float p, float pw, bool saw, bool pulse) noexcept
    {
        return (saw ? (2.0f * p - 1.0f) * sawLevel : 0.0f) + (pulse ? (p < pw ? 1.0f : -1.0f) : 0.0f);
    }

    // Smooths the step at the phase wrap; skipped on a sync reset, whose step is corrected apart.
    static float wrapResidual (float p, float d) noexcept
    {
        if (p < d)
            return polyBlepResidual (p / d);

        if (p > 1.0f - d)
            return polyBlepResidual ((p - 1.0f) / d);

        return 0.0f;
    }

    // Square of edges at 0 (up) and at the given width (down).
    static float bandLimitedSquare (float p, float d, float width, bool smoothWrap) noexcept
    {
        float q = p < width ? 1.0f : -1.0f;

        if (smoothWrap)
            q += wrapResidual (p, d);

        if (std::abs (p - width) < d)
            q -= polyBlepResidual ((p - width) / d);

        return q;
    }
};

forcedinline float Oscillator::render (float pulseWidth, bool saw, bool pulse, bool triangle, bool syncNow, float syncFraction) noexcept
{
    const float d = increment;
    const float pw = std::clamp (pulseWidth, 0.02f, 0.98f);

    wrapped = false;
    wrapFraction = 0.0f;
    phase += d;

    if (phase >= 1.0f)
    {
        wrapped = true;
        phase -= 1.0f;
        wrapFraction = d > 0.0f ? phase / d : 0.0f;
    }

    float jump = 0.0f;

    if (syncNow)
    {
        const float before = naiveValue (phase, pw, saw, pulse);
        phase = d * syncFraction;

        if (phase >= 1.0f)
            phase -= 1.0f;

        jump = naiveValue (phase, pw, saw, pulse) - before;
        wrapped = false;
    }

    float out = 0.0f;

    if (saw)
    {
        float s = 2.0f * phase - 1.0f;

        if (! syncNow)
            s -= wrapResidual (phase, d);

        out = s * sawLevel;
    }

    if (pulse)
        out += bandLimitedSquare (phase, d, pw, ! syncNow);

    if (triangle)
    {
        const float q = bandLimitedSquare (phase, d, 0.5f, true);
        triangleState = q * d + triangleState * triangleLeak;
        out += triangleState * 4.0f * triangleLevel;
    }

    float previous = pendingSample;

    if (syncNow)
    {
        previous = pendingSample + polyBlepResidual (syncFraction - 1.0f) * jump * 0.5f;
        out += polyBlepResidual (syncFraction) * jump * 0.5f;
    }

    output += (previous - output) * outputCoefficient;
    pendingSample = out;
    return output;
}
