// Sine auto-panner with a sine/cosine pan law.
#include "StereoPanUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include "TempoDivision.h"
#include <juce_core/juce_core.h>
#include <cmath>

static_assert (EffectUnit<StereoPanUnit>);

void StereoPanUnit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void StereoPanUnit::reset() noexcept { phase = 0.0f; }

void StereoPanUnit::setParameters (const EffectParams& params) noexcept
{
    // Synced, 120 bpm at 1/4 (one beat) gives 120 / 60 / 1 = 2 Hz; free, knob A maps exponentially
    // to 0.05..12 Hz.
    const double rateHz = params.s1 ? params.bpm / 60.0 / divisionBeats (params.sel)
                                    : static_cast<double> (mapExponential (params.knobs[0], 0.05f, 12.0f));
    increment = static_cast<float> (rateHz / sampleRate);
    amount = params.knobs[1];
    mix = params.mix;
}

void StereoPanUnit::process (float* left, float* right, int numSamples) noexcept
{
    jassert (numSamples >= 0);
    // At zero amount or bypass mix the buffers are left untouched and the phase does not advance.
    if (mix <= bypassMix || amount <= 0.0001f)
        return;

    constexpr float centreGain = 1.414f; // both gains near unity at the centre of the swing

    for (int i = 0; i < numSamples; ++i)
    {
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;

        // Amount 1 swings theta over 0..pi/2; at the centre, pi/4, cos and sin are both about
        // 0.707, and 0.707 * 1.414 is about 1.
        const float theta = (sineWave (phase) * amount * 0.5f + 0.5f) * effectAngles::halfPi;
        // Each channel crossfades its panned and dry versions by mix.
        left[i] = std::cos (theta) * left[i] * centreGain * mix + (1.0f - mix) * left[i];
        right[i] = std::sin (theta) * right[i] * centreGain * mix + (1.0f - mix) * right[i];
    }
}
