/*
 * Compresses both channels with one gain, taken from the louder channel's peak envelope.
 * setParameters turns the knobs into threshold, ratio, envelope coefficients and make-up gain;
 * process follows the peak each sample, takes the gain from the curve and crossfades with the dry
 * signal by mix.
 */
#include "CompressorUnit.h"
#include "DynamicsCurve.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <cmath>

static_assert (EffectUnit<CompressorUnit>);

void CompressorUnit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void CompressorUnit::reset() noexcept
{
    envelope = 0.0f;
}

void CompressorUnit::setParameters (const EffectParams& params) noexcept
{
    const auto& knobs = params.knobs;
    // The threshold spans -48 to 0 dB.
    thresholdDb = 48.0f * knobs[0] - 48.0f;
    // A squared taper gives ratios from 1 to 20; a knob at 0.5 gives 5.75.
    ratio = 19.0f * knobs[1] * knobs[1] + 1.0f;

    const float attackMs = mapExponential (knobs[2], 0.1f, 200.0f);
    const float releaseMs = mapExponential (knobs[3], 5.0f, 2000.0f);
    attackCoefficient = timeConstantCoefficient (1, attackMs * 0.001, sampleRate);
    releaseCoefficient = timeConstantCoefficient (1, releaseMs * 0.001, sampleRate);

    // The automatic make-up restores a little over half of what the curve takes at 0 dB.
    const float makeupDb = params.s1 ? (1.0f - 1.0f / ratio) * -thresholdDb * 0.6f : 48.0f * knobs[4] - 24.0f;
    makeupGain = std::pow (10.0f, makeupDb / 20.0f);
    mix = params.mix;
}

void CompressorUnit::process (float* left, float* right, int numSamples) noexcept
{
    if (mix <= bypassMix)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i], r = right[i];
        followPeak (envelope, std::max (std::abs (l), std::abs (r)), attackCoefficient, releaseCoefficient);
        const float gain = compressionGain (envelope, thresholdDb, ratio) * makeupGain;

        left[i] = gain * l * mix + (1.0f - mix) * l;
        right[i] = gain * r * mix + (1.0f - mix) * r;
    }
}
