// The two-tap delay-line pitch shifter of time-segment processing (Zoelzer (ed.), DAFX: Digital Audio
// Effects, Wiley), placed in a feedback delay.
#include "PitchDelayUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include "PlainUnitArguments.h"
#include <juce_core/juce_core.h>
#include <cmath>

static_assert (EffectUnit<PitchDelayUnit>);

void PitchDelayUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const int longest = 8 + static_cast<int> (2.5 * sampleRate);
    lineLeft.resize (longest);
    lineRight.resize (longest);
    windowLength = static_cast<float> (0.05 * sampleRate);
    // A render from a fresh preparation repeats: the mix starts where it is set, not where it was.
    primed = false;
    reset();
}

void PitchDelayUnit::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    for (int c = 0; c < 2; ++c)
    {
        sweepPhase[c] = 0.0f;
        lowPass[c].reset();
        highPass[c].reset();
    }
}

void PitchDelayUnit::setParameters (const EffectParams& params) noexcept
{
    const auto& k = params.knobs;
    const double seconds = echoTimeSeconds (params);
    const double longest = 2.3 * sampleRate;
    delaySamples[0] = static_cast<float> (clampedEchoTime (sampleRate * seconds, 64.0, longest));
    // Spray holds the right channel back by up to 50 ms more.
    delaySamples[1] = static_cast<float> (clampedEchoTime (sampleRate * (seconds + 0.05 * k[3]), 64.0, longest));

    feedbackGain = std::clamp (0.95f * k[1], 0.0f, 0.95f);

    // Whole semitones only, halves rounded away from zero.
    const float semitones = std::round ((k[2] - 0.5f) * 24.0f);
    pitchRatio = std::exp2 (semitones / 12.0f);

    targetMix = params.mix;
    if (! primed)
    {
        currentMix = targetMix;
        primed = true;
    }

    const auto coefficient = [this] (float frequency)
    { return onePoleCoefficient (std::clamp (frequency, 1.0f, static_cast<float> (0.45 * sampleRate)), sampleRate); };
    const float highPassCoefficient = coefficient (mapExponential (k[4], 20.0f, 2000.0f));
    const float lowPassCoefficient = coefficient (mapExponential (k[5], 400.0f, 18000.0f));
    for (int c = 0; c < 2; ++c)
    {
        highPass[c].coefficient = highPassCoefficient;
        lowPass[c].coefficient = lowPassCoefficient;
    }
}

void PitchDelayUnit::process (float* left, float* right, int numSamples) noexcept
{
    jassert (numSamples >= 0);

    if (currentMix <= bypassMix && targetMix <= bypassMix)
        return;

    const float mixStep = timeConstantCoefficient (1, 0.02, sampleRate);
    // The tap distance changes by this much per sample, so the read point moves at pitchRatio
    // samples per sample.
    const float sweepStep = 1.0f - pitchRatio;
    const float window = windowLength;

    DelayLine* const lines[2] { &lineLeft, &lineRight };
    float* const channels[2] { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < 2; ++c)
        {
            float& offset = sweepPhase[c];
            offset += sweepStep;
            if (offset >= window)
                offset -= window;
            if (offset < 0.0f)
                offset += window;

            // When the offset wraps, the tap fading in takes over the distance of the one that has
            // faded out, so the sum stays continuous. Both reads come before this sample's write.
            const float fade = offset / window;
            const float first = lines[c]->read (delaySamples[c] + offset);
            const float second = lines[c]->read (delaySamples[c] + offset - window);
            const float shifted = first * (1.0f - fade) + second * fade;
            const float wet = highPass[c].processHighPass (lowPass[c].processLowPass (shifted));

            float& sample = channels[c][i];
            lines[c]->write (sample + feedbackGain * wet);

            if (c == 0)
                currentMix += (targetMix - currentMix) * mixStep;
            sample += currentMix * wet;
        }
    }
}
