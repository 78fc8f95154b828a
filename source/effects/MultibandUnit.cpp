// Bands split by fourth-order Linkwitz-Riley crossovers (two Butterworth sections in series).
#include "MultibandUnit.h"
#include "DynamicsCurve.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <cmath>

static_assert (EffectUnit<MultibandUnit>);

namespace
{
// This is 1/√2, the Butterworth Q. Two such sections in series make each crossover filter
// fourth-order.
constexpr float butterworthQ = 0.7071f;

// Stage 0 then stage 1, both with the same coefficients, form one fourth-order filter per channel.
float twoStages (Biquad (&stages)[2], float x) noexcept
{
    return stages[1].process (stages[0].process (x));
}
} // namespace

void MultibandUnit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Only the state is cleared here. The coefficients change only in setParameters, so it must
    // run after prepare for a new sample rate to take effect.
    reset();
}

void MultibandUnit::reset() noexcept
{
    for (auto& filter : sections)
        for (auto& channel : filter)
            for (auto& stage : channel)
                stage.reset();

    // Each band's detector starts again from silence.
    for (auto& envelope : bandEnvelopes)
        envelope = 0.0f;
}

void MultibandUnit::setParameters (const EffectParams& params) noexcept
{
    const auto& knobs = params.knobs;
    // The two ranges meet at 800 Hz, so the crossovers can coincide but never swap order.
    const float lowCrossover = mapExponential (knobs[0], 50.0f, 800.0f);
    const float highCrossover = mapExponential (knobs[1], 800.0f, 8000.0f);

    Biquad designs[4];
    designs[lowCrossoverLowPass].setLowPass (sampleRate, lowCrossover, butterworthQ);
    designs[lowCrossoverHighPass].setHighPass (sampleRate, lowCrossover, butterworthQ);
    designs[highCrossoverLowPass].setLowPass (sampleRate, highCrossover, butterworthQ);
    designs[highCrossoverHighPass].setHighPass (sampleRate, highCrossover, butterworthQ);

    // Coefficients only: the sections' states carry on across the change.
    for (int filter = 0; filter < 4; ++filter)
        for (auto& channel : sections[filter])
            for (auto& stage : channel)
                static_cast<SectionCoefficients<float>&> (stage) = designs[filter];

    // Knob 0 gives −48 dB and knob 1 gives 0 dB; 0.625 gives −18 dB.
    thresholdDb = 48.0f * knobs[2] - 48.0f;
    // The quadratic taper puts more of the knob's travel at gentle ratios: 1 at 0, 5.75 at 0.5, 20
    // at 1.
    ratio = 19.0f * knobs[3] * knobs[3] + 1.0f;
    // Knob F gives ±24 dB, with 0 dB at the centre.
    inputGain = std::pow (10.0f, (48.0f * knobs[5] - 24.0f) / 20.0f);
    // Dividing out the input gain makes the input knob drive the compression, not the level.
    outputGain = std::pow (10.0f, (24.0f * knobs[4] - 12.0f) / 20.0f) / std::max (inputGain, 0.05f);
    // These are per-sample coefficients for 10 ms attack and 150 ms release.
    attackCoefficient = timeConstantCoefficient (1, 0.010, sampleRate);
    releaseCoefficient = timeConstantCoefficient (1, 0.150, sampleRate);
    mix = params.mix;
}

void MultibandUnit::process (float* left, float* right, int numSamples) noexcept
{
    // At or below bypassMix the buffer is untouched, and the filter and envelope states freeze
    // until processing resumes.
    if (mix <= bypassMix)
        return;

    float* const channels[2] { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        float bands[3][2]; // low, mid, high by channel

        for (int c = 0; c < 2; ++c)
        {
            // Input gain is applied before the split, so the detectors see the boosted level.
            const float x = channels[c][i] * inputGain;
            // The low band passes no filter of the high crossover, so it is not phase-compensated
            // against the other two.
            bands[0][c] = twoStages (sections[lowCrossoverLowPass][c], x);
            // The mid and high bands both come from this high-passed remainder.
            const float rest = twoStages (sections[lowCrossoverHighPass][c], x);
            bands[1][c] = twoStages (sections[highCrossoverLowPass][c], rest);
            bands[2][c] = twoStages (sections[highCrossoverHighPass][c], rest);
        }

        float bandGains[3];
        for (int band = 0; band < 3; ++band)
        {
            // The louder channel drives a single envelope per band, so both channels get the same
            // gain and the stereo image holds.
            followPeak (bandEnvelopes[band], std::max (std::abs (bands[band][0]), std::abs (bands[band][1])),
                        attackCoefficient, releaseCoefficient);
            bandGains[band] = compressionGain (bandEnvelopes[band], thresholdDb, ratio);
        }

        for (int c = 0; c < 2; ++c)
        {
            float sum = 0.0f;
            for (int band = 0; band < 3; ++band)
                sum += bandGains[band] * bands[band][c];

            // tanh keeps the wet sum within (−1, 1) however hard the makeup gain pushes it.
            const float wet = std::tanh (sum * outputGain);
            // A linear crossfade: mix 1 is fully wet.
            channels[c][i] = wet * mix + (1.0f - mix) * channels[c][i];
        }
    }
}
