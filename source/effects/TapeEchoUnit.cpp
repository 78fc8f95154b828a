#include "TapeEchoUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include "PlainUnitArguments.h"
#include <juce_core/juce_core.h>
#include <cmath>

static_assert (EffectUnit<TapeEchoUnit>);

namespace
{

// The read point closes this fraction of its distance to the target each sample, but never moves
// faster than slewPerSample: a time change bends the pitch, by at most 75 %, instead of jumping.
// Both count samples, so the exponential part of the slew is shorter at higher rates.
constexpr float slewFraction = 0.0008f;
constexpr float slewPerSample = 0.75f;
} // namespace

void TapeEchoUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const int longest = 8 + static_cast<int> (2.5 * sampleRate);
    lineLeft.resize (longest);
    lineRight.resize (longest);
    wowIncrement = static_cast<float> (0.6 / sampleRate);
    flutterIncrement = static_cast<float> (7.3 / sampleRate);
    // A render from a fresh preparation repeats: the tape starts as it was built, not where it stopped.
    primed = false;
    targetDelay[0] = targetDelay[1] = 0.0f;
    wowDepth = 0.0f;
    reset();
}

void TapeEchoUnit::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    for (int c = 0; c < 2; ++c)
    {
        lowPass[c].reset();
        highPass[c].reset();
        currentDelay[c] = targetDelay[c];
    }
    wowPhase = flutterPhase = 0.0f;
}

void TapeEchoUnit::setParameters (const EffectParams& params) noexcept
{
    const auto& k = params.knobs;
    const double seconds = echoTimeSeconds (params);
    const double longest = 2.4 * sampleRate;
    targetDelay[0] = static_cast<float> (clampedEchoTime (sampleRate * seconds, 16.0, longest));
    targetDelay[1] = static_cast<float> (clampedEchoTime ((1.0 + 0.35 * k[4]) * seconds * sampleRate, 16.0, longest));

    feedbackGain = std::clamp (0.95f * k[1], 0.0f, 0.95f);
    saturationDrive = 1.0f + 6.0f * k[3];
    inputGain = k[5] + 0.5f;
    targetWowDepth = 0.01f * k[2];
    targetMix = params.mix;

    if (! primed)
    {
        currentMix = targetMix;
        primed = true;
    }

    const float lowPassCoefficient = onePoleCoefficient (static_cast<float> (std::min (0.45 * sampleRate, 6500.0)), sampleRate);
    const float highPassCoefficient = onePoleCoefficient (static_cast<float> (std::min (0.45 * sampleRate, 110.0)), sampleRate);
    for (int c = 0; c < 2; ++c)
    {
        lowPass[c].coefficient = lowPassCoefficient;
        highPass[c].coefficient = highPassCoefficient;
    }
}

void TapeEchoUnit::process (float* left, float* right, int numSamples) noexcept
{
    jassert (numSamples >= 0);

    // Only the mix counts: at mix 0 the lines are not fed and nothing of the input lingers.
    if (currentMix <= bypassMix && targetMix <= bypassMix)
        return;

    const float mixStep = timeConstantCoefficient (1, 0.02, sampleRate);
    wowDepth += timeConstantCoefficient (numSamples, 0.04, sampleRate) * (targetWowDepth - wowDepth);

    // Scaling the feedback by tanh (drive) keeps the loop gain of quiet repeats at feedbackGain,
    // whatever the drive.
    const float normaliser = std::tanh (saturationDrive);
    const float inputDrive = saturationDrive * inputGain;
    const float feedbackDrive = feedbackGain * normaliser;

    DelayLine* const lines[2] { &lineLeft, &lineRight };
    float* const channels[2] { left, right };

    for (int i = 0; i < numSamples; ++i)
    {
        wowPhase += wowIncrement;
        if (wowPhase >= 1.0f)
            wowPhase -= 1.0f;
        flutterPhase += flutterIncrement;
        if (flutterPhase >= 1.0f)
            flutterPhase -= 1.0f;

        const float modulation = 1.0f + (0.7f * sineWave (wowPhase) + 0.3f * sineWave (flutterPhase)) * wowDepth;

        for (int c = 0; c < 2; ++c)
        {
            currentDelay[c] += std::clamp ((targetDelay[c] - currentDelay[c]) * slewFraction, -slewPerSample, slewPerSample);

            // Read before this sample's write: distance 1 is the previous input.
            const float echo = lines[c]->read (currentDelay[c] * modulation);
            float& sample = channels[c][i];
            const float recorded = std::tanh (inputDrive * sample + feedbackDrive * echo) / normaliser;
            lines[c]->write (highPass[c].processHighPass (lowPass[c].processLowPass (recorded)));

            if (c == 0)
                currentMix += (targetMix - currentMix) * mixStep;
            sample += currentMix * echo;
        }
    }
}
