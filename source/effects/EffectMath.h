#pragma once

#include <algorithm>
#include <cmath>

// Small maths shared by the effect units and the tone stage, used inline on the audio thread.

// At or below this mix an effect passes its input as it is.
inline constexpr float bypassMix = 0.0001f;

// Pole of the units' DC blockers; not scaled with the sample rate.
inline constexpr float dcBlockerCoefficient = 0.9995f;

// The single-precision angles the units' sweeps and fades were tuned with (halfPi is a step below
// the nearest float to pi/2).
namespace effectAngles
{
inline constexpr float twoPi = 6.2831853f;
inline constexpr float halfPi = 1.5707963f;
} // namespace effectAngles

// (1 - mix/2) dry plus mix wet: the dry never drops below half, so even fully wet the effect is
// heard against the input.
inline float halfDryMix (float dry, float wet, float mix) noexcept
{
    return (1.0f - 0.5f * mix) * dry + mix * wet;
}

// One smoothing step towards target. A value that lands within snap of its target takes the target
// exactly, so that a settled value stops moving and later equality tests hold.
inline void smoothTowards (float coefficient, float& value, float target, float snap) noexcept
{
    if (value == target)
        return;

    value += (target - value) * coefficient;

    if (std::abs (target - value) < snap)
        value = target;
}

// Coefficient of an exponential approach with time constant tau, stepped once per numSamples
// samples: with 1 it is a per-sample follower, with the block length a per-block step.
inline float timeConstantCoefficient (int numSamples, double timeConstantSeconds, double sampleRate) noexcept
{
    return static_cast<float> (1.0 - std::exp (-numSamples / (timeConstantSeconds * sampleRate)));
}

// Coefficient of a one-pole low-pass with the given corner.
inline float onePoleCoefficient (float frequency, double sampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    return static_cast<float> (1.0 - std::exp (-twoPi * frequency / sampleRate));
}

// Exponential knob range: low at t = 0, high at t = 1; t outside 0..1 is clamped.
inline float mapExponential (float t, float low, float high) noexcept
{
    return low * std::pow (high / low, std::clamp (t, 0.0f, 1.0f));
}

inline float sineWave (float phase) noexcept
{
    return std::sin (effectAngles::twoPi * phase);
}

// +1 at phase 0, -1 at half a cycle.
inline float triangleWave (float phase) noexcept
{
    return std::abs (phase - std::floor (phase) - 0.5f) * 4.0f - 1.0f;
}
