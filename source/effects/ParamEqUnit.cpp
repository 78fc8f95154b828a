// Shelves and peak from R. Bristow-Johnson's Audio EQ Cookbook.
#include "ParamEqUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <juce_core/juce_core.h>
#include <cmath>

static_assert (EffectUnit<ParamEqUnit>);

namespace
{
// Time constant for the knob glide.
constexpr double glideSeconds = 0.03;
// Once a step is this small the value snaps to its target, so changed stays false and redesigns
// stop.
constexpr float settledDistance = 0.000001f;
constexpr float shelfQ = 0.707f;
constexpr float peakQ = 1.2f;

// Knob 0 to 1 to -15 .. +15 dB, flat at the centre.
float gainDb (float knob) noexcept { return (knob - 0.5f) * 30.0f; }
} // namespace

void ParamEqUnit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
    // This forces a redesign at the new sample rate on the next block, even if the knobs have
    // settled.
    coefficientsValid = false;
}

void ParamEqUnit::reset() noexcept
{
    for (auto& band : sections)
        for (auto& section : band)
            section.reset();
}

void ParamEqUnit::setParameters (const EffectParams& params) noexcept
{
    // Only the targets move here; currents follow in updateCoefficients.
    targets = params.knobs;
    mix = params.mix;

    // On the first call the values jump to the targets instead of gliding up from zero.
    if (! primed)
    {
        currents = targets;
        primed = true;
    }
}

void ParamEqUnit::updateCoefficients (int numSamples) noexcept
{
    // The glide runs once per block, so a longer block takes a proportionally larger step.
    const float k = timeConstantCoefficient (numSamples, glideSeconds, sampleRate);
    bool changed = false;

    for (size_t i = 0; i < currents.size(); ++i)
    {
        const float candidate = currents[i] + (targets[i] - currents[i]) * k;
        if (std::abs (candidate - currents[i]) > settledDistance)
        {
            currents[i] = candidate;
            changed = true;
        }
        else
        {
            currents[i] = targets[i];
        }
    }

    // If nothing moved and the design is current, the existing coefficients stay.
    if (! changed && coefficientsValid)
        return;

    coefficientsValid = true;
    // These are references into currents, in the knob order A to F.
    auto& [lowFreq, lowGain, midFreq, midGain, highFreq, highGain] = currents;
    sections[lowShelf][0].setLowShelf (sampleRate, mapExponential (lowFreq, 30.0f, 500.0f), shelfQ, gainDb (lowGain));
    sections[peak][0].setPeaking (sampleRate, mapExponential (midFreq, 200.0f, 6000.0f), peakQ, gainDb (midGain));
    sections[highShelf][0].setHighShelf (sampleRate, mapExponential (highFreq, 1500.0f, 16000.0f), shelfQ, gainDb (highGain));

    // The right channel takes the left's coefficients and keeps its own state.
    for (auto& band : sections)
        static_cast<SectionCoefficients<float>&> (band[1]) = band[0];
}

void ParamEqUnit::process (float* left, float* right, int numSamples) noexcept
{
    jassert (numSamples >= 0);
    // While bypassed, updateCoefficients is not called, so the glide pauses where it is.
    if (mix <= bypassMix)
        return;

    // Coefficients are held constant across the whole block.
    updateCoefficients (numSamples);
    float* const channels[] { left, right };

    for (int channel = 0; channel < 2; ++channel)
    {
        auto& low = sections[lowShelf][channel];
        auto& mid = sections[peak][channel];
        auto& high = sections[highShelf][channel];
        float* const samples = channels[channel];

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const float y = high.process (mid.process (low.process (x)));
            // A linear crossfade between the dry and the equalised sample.
            samples[i] = (1.0f - mix) * x + y * mix;
        }
    }
}
