#include "Oscillator.h"
#include "ApproachCoefficient.h"
#include <algorithm>
#include <cmath>

float polyBlepResidual (float t) noexcept
{
    if (t > 0.0f && t < 1.0f)
        return -((t - 1.0f) * (t - 1.0f));

    if (t > -1.0f && t < 0.0f)
        return (t + 1.0f) * (t + 1.0f);

    return 0.0f;
}

namespace
{
    constexpr float sawLevel = 1.579f;
    constexpr float triangleLevel = 1.223f;
    constexpr float triangleLeak = 0.9995f;

    // The waveform without band-limiting, for the height of a sync step.
    float naiveValue (float p, float pw, bool saw, bool pulse) noexcept
    {
        return (saw ? (2.0f * p - 1.0f) * sawLevel : 0.0f) + (pulse ? (p < pw ? 1.0f : -1.0f) : 0.0f);
    }

    // Smooths the step at the phase wrap; skipped on a sync reset, whose step is corrected apart.
    float wrapResidual (float p, float d) noexcept
    {
        if (p < d)
            return polyBlepResidual (p / d);

        if (p > 1.0f - d)
            return polyBlepResidual ((p - 1.0f) / d);

        return 0.0f;
    }

    // Square of edges at 0 (up) and at the given width (down).
    float bandLimitedSquare (float p, float d, float width, bool smoothWrap) noexcept
    {
        float q = p < width ? 1.0f : -1.0f;

        if (smoothWrap)
            q += wrapResidual (p, d);

        if (std::abs (p - width) < d)
            q -= polyBlepResidual ((p - width) / d);

        return q;
    }
}

float Oscillator::outputCoefficientFor (double sampleRate) noexcept
{
    return approachCoefficient (15456.637 / sampleRate); // 2 pi x 2460 Hz
}

float Oscillator::render (float pulseWidth, bool saw, bool pulse, bool triangle, bool syncNow, float syncFraction) noexcept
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
