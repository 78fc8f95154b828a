// Trapezoidal (topology-preserving) state-variable filter after V. Zavalishin, "The Art of VA Filter
// Design", and a feedback comb filter.
#include "MultiFilterUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <juce_core/juce_core.h>
#include <algorithm>
#include <cmath>

static_assert (EffectUnit<MultiFilterUnit>);

void MultiFilterUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48 kHz the lines hold 2408 samples, more than the 1920 that the comb delay below can
    // reach.
    const int longestCombDelay = 8 + static_cast<int> (std::floor (0.05 * sampleRate));
    for (auto& line : combLines)
        line.resize (longestCombDelay);
    reset();
}

void MultiFilterUnit::reset() noexcept
{
    for (int channel = 0; channel < 2; ++channel)
    {
        integrator1[channel] = 0.0f;
        integrator2[channel] = 0.0f;
        combLines[channel].clear();
    }
}

void MultiFilterUnit::setParameters (const EffectParams& params) noexcept
{
    constexpr double pi = 3.141592653589793;
    const auto rate = static_cast<float> (sampleRate);
    const float resonance = std::clamp (params.knobs[1], 0.0f, 1.0f);

    const float cutoff = std::min (mapExponential (params.knobs[0], 20.0f, 18000.0f), 0.45f * rate);
    // Prewarped trapezoidal gain; the cutoff is capped at 0.45 of the rate so the tangent stays
    // finite.
    frequencyCoefficient = static_cast<float> (std::tan (pi * cutoff / sampleRate));
    // Damping falls from 2 with no resonance to 0.05 at full resonance.
    damping = 2.0f - 1.95f * resonance;
    // A selector outside the enum's range is pulled to its nearest end.
    mode = std::clamp (params.sel, static_cast<int> (lowPass), static_cast<int> (comb));

    const float delay = rate / mapExponential (params.knobs[2], 20.0f, 2000.0f);
    // The delay is one period of the comb's pitch: knob 0.5 gives 200 Hz, 240 samples at 48 kHz,
    // held between 2 samples and 0.04 seconds.
    combDelay = delay < 2.0f ? 2.0f : std::min (delay, 0.04f * rate);
    // The resonance knob doubles as comb feedback, 0.4 to 0.95.
    combFeedback = 0.55f * params.knobs[1] + 0.4f;
    mix = params.mix;
}

void MultiFilterUnit::process (float* left, float* right, int numSamples) noexcept
{
    jassert (numSamples >= 0);
    if (mix <= bypassMix)
        return;

    const float g = frequencyCoefficient;
    const float k = damping;
    // The filter's solve coefficients depend only on g and k, so they are worked out once per
    // block.
    const float a1 = 1.0f / (1.0f + g * (g + k));
    const float a2 = g * a1;
    const float a3 = g * a2;
    float* const channels[] { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const float x = channels[channel][i];
            float y;

            if (mode == comb)
            {
                auto& line = combLines[channel];
                // Read before write, so the line output is the signal from combDelay samples ago,
                // fed back and added to the input.
                const float c = line.read (combDelay);
                line.write (c * combFeedback + x);
                y = x + c;
            }
            else
            {
                float& s1 = integrator1[channel];
                float& s2 = integrator2[channel];
                const float d = x - s2;
                const float band = a1 * s1 + a2 * d;
                const float low = s2 + a2 * s1 + a3 * d;
                // Trapezoidal integrators advance as twice the new output minus the old state.
                s1 = 2.0f * band - s1;
                s2 = 2.0f * low - s2;
                const float high = x - k * band - low;

                switch (mode)
                {
                    case lowPass: y = low; break;
                    case highPass: y = high; break;
                    case bandPass: y = band; break;
                    // The remaining mode sums low and high, which equals the input minus k times
                    // the band, a notch.
                    default: y = low + high; break;
                }
            }

            // Linear crossfade between the input and the filtered signal by the mix.
            channels[channel][i] = (1.0f - mix) * x + mix * y;
        }
    }
}
