// Phaser: a cascade of first-order allpass sections with a common swept corner, mixed with the dry
// signal so that the phase shift turns into moving notches.
#include "PhaserUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include "SweepSteps.h"
#include <cmath>

static_assert (EffectUnit<PhaserUnit>);

void PhaserUnit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void PhaserUnit::reset() noexcept
{
    for (auto& channel : allpassState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    lfoPhase = 0.0f;
    lastWet[0] = lastWet[1] = 0.0f;
}

void PhaserUnit::setParameters (const EffectParams& params) noexcept
{
    // This is the phase step per sample in cycles: 1 Hz at 48 kHz adds about 2.08e-5.
    lfoIncrement = static_cast<float> (mapExponential (params.knobs[0], 0.02f, 8.0f) / sampleRate);
    // The clamp keeps the loop gain at 0.95 or below even for knob values outside 0..1.
    feedback = std::clamp (0.95f * params.knobs[1], 0.0f, 0.95f);
    centreHz = mapExponential (params.knobs[2], 100.0f, 6000.0f);
    amount = params.knobs[3];
    spread = 0.5f * params.knobs[4];
    // An out-of-range selector picks 2 or 12 stages. Twelve is the size of each allpassState row.
    poles = phaserPoles[static_cast<size_t> (std::clamp (params.sel, 0, static_cast<int> (phaserPoles.size()) - 1))];
    mix = params.mix;
}

void PhaserUnit::process (float* left, float* right, int numSamples) noexcept
{
    if (mix <= bypassMix)
        return;

    constexpr float pi = 3.14159265f;
    const auto rate = static_cast<float> (sampleRate);
    // Keeping the corner below Nyquist keeps tan finite.
    const float highestCorner = 0.45f * rate;

    const auto step = [&] (int c, float x, float phase)
    {
        // 4^(sine x amount): the sweep spans +-2 x amount octaves around the centre.
        const float corner = std::clamp (centreHz * std::exp2 (2.0f * sineWave (phase) * amount), 20.0f, highestCorner);
        // With a prewarped t, a corner at a quarter of the sample rate gives t = 1 and a = 0.
        const float t = std::tan (pi * corner / rate);
        const float a = (t - 1.0f) / (t + 1.0f);

        // Feedback takes the chain's output from the previous sample, so the loop has one sample
        // of delay.
        float v = x + feedback * lastWet[c];
        for (int stage = 0; stage < poles; ++stage)
        {
            float& state = allpassState[c][stage];
            // A first-order allpass: unity gain, with phase that turns around the corner
            // frequency.
            const float y = a * v + state;
            state = v - a * y;
            v = y;
        }
        lastWet[c] = v;
        return halfDryMix (x, v, mix);
    };

    for (int i = 0; i < numSamples; ++i)
    {
        // Both channels share one phase per sample. The right channel adds spread, up to half a
        // cycle, so knob E at 1 puts the channels 180° apart.
        advanceLfoPhase (lfoPhase, lfoIncrement);
        left[i] = step (0, left[i], lfoPhase);
        right[i] = step (1, right[i], lfoPhase + spread);
    }
}
