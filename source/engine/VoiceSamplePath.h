#pragma once

#include "CurveMath.h"
#include "Voice.h"
#include <iterator>

// What the voice's sample path and its four-lane form share: the ramps in their fixed order and the
// scalings of the path.
namespace voiceSamplePath
{
    inline constexpr BlockRamp Voice::*allRamps[] {
        &Voice::mixARamp,      &Voice::mixBRamp,      &Voice::noiseRamp,       &Voice::cutoffRamp,
        &Voice::resoRamp,      &Voice::envAmountRamp, &Voice::velFilterRamp,   &Voice::velAmpRamp,
        &Voice::pwARamp,       &Voice::pwBRamp,       &Voice::pmFiltEnvRamp,   &Voice::pmOscBRamp,
        &Voice::gainLeftRamp,  &Voice::gainRightRamp, &Voice::driftPwRamp,     &Voice::driftCutoffRamp,
        &Voice::driftResoRamp, &Voice::driftAmpRamp,
    };

    // Positions in allRamps.
    enum RampIndex : size_t
    {
        mixARampIndex, mixBRampIndex, noiseRampIndex, cutoffRampIndex, resoRampIndex, envAmountRampIndex,
        velFilterRampIndex, velAmpRampIndex, pwARampIndex, pwBRampIndex, pmFiltEnvRampIndex, pmOscBRampIndex,
        gainLeftRampIndex, gainRightRampIndex, driftPwRampIndex, driftCutoffRampIndex, driftResoRampIndex,
        driftAmpRampIndex, numRamps
    };

    static_assert (std::size (allRamps) == numRamps);

    inline constexpr float mixLevel = 0.323f; // headroom of the oscillator and noise sum into the filter
    inline constexpr float envelopeToCutoff = 1.1309798f;
    inline constexpr float keyTrackPerSemitone = 0.00849083811f; // one octave of cutoff per octave of pitch
    inline constexpr float wheelToPitch = 7.0f;
    inline constexpr float wheelToPulseWidth = 0.45f;
    inline constexpr float wheelToCutoff = 0.5f;
    inline constexpr float polyModToPitch = 48.0f;
    inline constexpr float polyModToPulseWidth = 0.45f;
    inline constexpr float polyModToCutoff = 0.7f;

    inline constexpr float maxIncrement = 0.45f;

    // Phase increment of an oscillator at a pitch, one lane or four, clamped to 0 .. 0.45:
    // 2^((pitch - 69) / 12) × 440 × factor / rate, the exponent in float, the rest in double, rounded once.
    template <typename Floats, typename Doubles>
    [[gnu::always_inline]] inline Floats phaseIncrement (Floats pitch, float factor, double sampleRate) noexcept
    {
        using curveMath::clampLanes, curveMath::toDouble, curveMath::toFloat;
        constexpr float oneTwelfth = 1.0f / 12.0f;
        const double scale = 440.0 * factor / sampleRate;
        const Doubles increment = curveMath::exp2 (toDouble ((pitch - 69.0f) * oneTwelfth)) * Doubles (scale);
        return toFloat (clampLanes (increment, 0.0, static_cast<double> (maxIncrement)));
    }
}
