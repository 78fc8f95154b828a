/*
 * Distorts each channel through drive gain, one of six curves picked by sel, an optional high-pass
 * before or after the curve, a one-pole tone low-pass and a DC blocker, then applies output gain
 * and a crossfade with the dry input. settleAtRest presets the filter states to what silence
 * leaves after the curve, so a biased curve's offset does not start as a step. process runs
 * settleAtRest once after each reset.
 */
#include "DistortionUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <cmath>

static_assert (EffectUnit<DistortionUnit>);

float DistortionUnit::shapeSample (int shapeIndex, float y, float& tapeState) noexcept
{
    switch (shapeIndex)
    {
        case tube:
        {
            // The bias makes the curve asymmetric, hence even harmonics; the DC blocker takes out
            // the offset it leaves.
            const float v = y + 0.18f;
            // The negative half is gentler, peaking at 0.74 against 1 for the positive half.
            return v > 0.0f ? std::tanh (0.8f * v) : 0.74f * std::tanh (1.35f * v);
        }
        case tape:
        {
            // The magnitude is bounded at 1; the one-pole follower then smooths the result with a
            // per-channel memory.
            const float s = std::copysign (std::min (std::abs (y) / (1.0f + 0.28f * y * y), 1.0f), y);
            tapeState += (s - tapeState) * 0.42f;
            return tapeState;
        }
        case opAmp:
        {
            const float c = std::clamp (0.55f * y, -1.0f, 1.0f);
            // The cubic reaches the clamp near c = 0.5, which is about |y| = 0.91.
            return std::clamp (1.45f * (1.5f * c - 0.5f * c * c * c), -1.0f, 1.0f);
        }
        case fold:
            // This is a quarter-cycle sine: it peaks at y = 1 and folds back beyond.
            return std::sin (1.5707964f * y);
        case overdrive:
            return std::tanh (y);
        default:
            // A hard clip that starts at |y| = 0.625.
            return std::clamp (1.6f * y, -1.0f, 1.0f);
    }
}

void DistortionUnit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void DistortionUnit::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        highPass[c].reset();
        toneFilters[c].reset();
        tapeState[c] = 0.0f;
        dcLastIn[c] = dcLastOut[c] = 0.0f;
    }
    // The next process call settles the filters again for the current shape.
    settled = false;
}

void DistortionUnit::settleAtRest() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        // A throwaway tape state, so settling leaves the real one untouched.
        float unusedTapeState = 0.0f;
        float rest = shapeSample (shape, 0.0f, unusedTapeState);
        if (filterOn && postFilter)
            rest = highPass[c].settleAt (rest);
        toneFilters[c].state = rest;
        // With the last input at the rest value and the last output at 0, a constant rest input
        // leaves the DC blocker at 0.
        dcLastIn[c] = rest;
        dcLastOut[c] = 0.0f;
    }
    settled = true;
}

void DistortionUnit::setParameters (const EffectParams& params) noexcept
{
    const auto& knobs = params.knobs;
    // Drive spans 0 to 36 dB, and output -24 to 0 dB.
    driveGain = std::pow (10.0f, 36.0f * knobs[0] / 20.0f);
    outputGain = std::pow (10.0f, (24.0f * knobs[2] - 24.0f) / 20.0f);
    shape = std::clamp (params.sel, 0, 5);
    filterOn = params.s1;
    postFilter = params.s2;
    mix = params.mix;

    // The tone cutoff is capped at 0.45 of the sample rate, keeping it under Nyquist.
    const float toneHz = std::clamp (mapExponential (knobs[1], 400.0f, 16000.0f), 1.0f, 0.45f * static_cast<float> (sampleRate));
    const float cutoffHz = mapExponential (knobs[3], 20.0f, 2000.0f);
    // Q spans 0.5 to 8.5; the floor of 0.05 only applies to knob values below 0.
    const float q = std::max (8.0f * knobs[4] + 0.5f, 0.05f);

    for (int c = 0; c < 2; ++c)
    {
        toneFilters[c].coefficient = onePoleCoefficient (toneHz, sampleRate);
        highPass[c].setHighPass (sampleRate, cutoffHz, q);
    }
}

void DistortionUnit::process (float* left, float* right, int numSamples) noexcept
{
    if (mix <= bypassMix)
        return;
    // Settled here, not at the reset, so that the shape and filter of the block after it count.
    if (! settled)
        settleAtRest();

    const bool filterBefore = filterOn && ! postFilter;
    const bool filterAfter = filterOn && postFilter;
    float* const channels[2] { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float x = channels[c][i];
            float y = filterBefore ? highPass[c].process (x) : x;
            y = shapeSample (shape, y * driveGain, tapeState[c]);

            if (filterAfter)
                y = highPass[c].process (y);

            y = toneFilters[c].processLowPass (y);

            // This is a first-order DC blocker: the difference of the inputs plus the scaled
            // previous output.
            const float o = y - dcLastIn[c] + dcBlockerCoefficient * dcLastOut[c];
            dcLastIn[c] = y;
            dcLastOut[c] = o;

            // The crossfade takes the unprocessed input as dry, not the high-passed one.
            channels[c][i] = o * outputGain * mix + (1.0f - mix) * x;
        }
    }
}
