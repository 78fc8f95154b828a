/*
 * Runs a stereo feedback delay whose times, feedback and mix move smoothly towards the targets
 * setParameters sets. Each sample, process first reads both lines, at gliding taps or through an
 * equal-power crossfade between two fixed taps. It then passes the echoes through the tone
 * low-pass and a subtraction high-pass, writes the input plus filtered feedback (crossed in
 * ping-pong), and adds the raw echo to the dry signal. prepare makes currentDelay negative, so the
 * first setParameters takes its times at once.
 */
#include "DelayUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include "PlainUnitArguments.h"
#include <juce_core/juce_core.h>
#include <cmath>

static_assert (EffectUnit<DelayUnit>);

namespace
{
// Below this level, mix and feedback count as silent.
constexpr float quiet = 0.0001f;
} // namespace

void DelayUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // 2.2 s covers the 2 s longest echo time with margin.
    const int longest = 8 + static_cast<int> (2.2 * sampleRate);
    lineLeft.resize (longest);
    lineRight.resize (longest);

    // A render from a fresh preparation repeats: nothing glides on from before it.
    currentDelay[0] = currentDelay[1] = -1.0f;
    primed = false;
    targetFeedback = 0.0f;
    // A 30 ms crossfade: 1440 samples at 48 kHz.
    fadeIncrement = static_cast<float> (1.0 / std::max (0.03 * sampleRate, 1.0));
    reset();
}

void DelayUnit::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    for (int c = 0; c < 2; ++c)
        toneState[c] = highPassState[c] = 0.0f;
    fadePosition = 1.0f;
    // Feedback starts at its target instead of gliding up from an old value.
    currentFeedback = targetFeedback;
}

void DelayUnit::setParameters (float timeLeftSeconds, float timeRightSeconds, float feedback, float tone,
                               float highPass, bool newPingPong, float mix) noexcept
{
    const auto a = static_cast<float> (sampleRate * clampedEchoTime (timeLeftSeconds, 0.001, 2.0));
    const auto b = static_cast<float> (sampleRate * clampedEchoTime (timeRightSeconds, 0.001, 2.0));

    if (currentDelay[0] < 0.0f)
    {
        currentDelay[0] = a;
        currentDelay[1] = b;
    }
    else if (std::abs (a - targetDelay[0]) > 0.01 * sampleRate && fadePosition >= 1.0f)
    {
        // A jump beyond 10 ms would glide through an audible pitch sweep; crossfade the taps instead.
        // Only the left time decides.
        fadeFromDelay[0] = currentDelay[0];
        fadeFromDelay[1] = currentDelay[1];
        fadeToDelay[0] = a;
        fadeToDelay[1] = b;
        fadePosition = 0.0f;
    }

    targetDelay[0] = a;
    targetDelay[1] = b;
    pingPong = newPingPong;
    targetFeedback = std::clamp (feedback, 0.0f, 0.98f);
    targetMix = std::clamp (mix, 0.0f, 1.0f);

    // The first call sets the mix at once, so a render does not start with a mix glide.
    if (! primed)
    {
        currentMix = targetMix;
        primed = true;
    }

    // Tone reaches its open end, 20 kHz, at half travel.
    const float toneTravel = std::min (2.0f * std::clamp (tone, 0.0f, 1.0f), 1.0f);
    toneCoefficient = onePoleCoefficient (mapExponential (toneTravel, 400.0f, 20000.0f), sampleRate);
    highPassCoefficient = onePoleCoefficient (mapExponential (highPass, 30.0f, 1200.0f), sampleRate);
}

void DelayUnit::process (float* left, float* right, int numSamples) noexcept
{
    jassert (numSamples >= 0);

    if (currentMix <= quiet && targetMix <= quiet && currentFeedback <= quiet && targetFeedback <= quiet)
        return;

    // Per-sample smoothing coefficients for 20 ms and 50 ms time constants, computed once per
    // block.
    const float mixStep = timeConstantCoefficient (1, 0.02, sampleRate);
    const float glideStep = timeConstantCoefficient (1, 0.05, sampleRate);
    const DelayLine* const lines[2] { &lineLeft, &lineRight };

    for (int i = 0; i < numSamples; ++i)
    {
        currentFeedback += (targetFeedback - currentFeedback) * glideStep;

        // Both lines are read before this sample is written: distance 1 is the previous input.
        float echo[2];
        if (fadePosition < 1.0f)
        {
            // The cosine and sine gains keep the summed power level; halfway, both are about
            // 0.707.
            const float fromGain = std::cos (fadePosition * effectAngles::halfPi);
            const float toGain = std::sin (fadePosition * effectAngles::halfPi);
            for (int c = 0; c < 2; ++c)
                echo[c] = lines[c]->read (fadeFromDelay[c]) * fromGain + lines[c]->read (fadeToDelay[c]) * toGain;

            fadePosition += fadeIncrement;
            if (fadePosition >= 1.0f)
            {
                // The new taps become current; any later target is then reached by gliding.
                currentDelay[0] = fadeToDelay[0];
                currentDelay[1] = fadeToDelay[1];
                fadePosition = 1.0f;
            }
        }
        else
        {
            for (int c = 0; c < 2; ++c)
            {
                currentDelay[c] += (targetDelay[c] - currentDelay[c]) * glideStep;
                echo[c] = lines[c]->read (currentDelay[c]);
            }
        }

        float filtered[2];
        for (int c = 0; c < 2; ++c)
        {
            toneState[c] += (echo[c] - toneState[c]) * toneCoefficient;
            highPassState[c] += (toneState[c] - highPassState[c]) * highPassCoefficient;
            // Subtracting the high-pass state's own low-pass from the toned echo leaves its
            // high-pass part.
            filtered[c] = toneState[c] - highPassState[c];
        }

        const float dryLeft = left[i], dryRight = right[i];
        // In ping-pong, each line is fed the other channel's echo, so repeats alternate sides.
        const float returnLeft = pingPong ? filtered[1] : filtered[0];
        const float returnRight = pingPong ? filtered[0] : filtered[1];
        lineLeft.write (dryLeft + currentFeedback * returnLeft);
        lineRight.write (dryRight + currentFeedback * returnRight);

        // The output takes the unfiltered echo: the first repeat is full-band, later ones darken.
        currentMix += (targetMix - currentMix) * mixStep;
        // The echo is added to the full dry signal, so a mix of 1 does not lower the dry level.
        left[i] = dryLeft + currentMix * echo[0];
        right[i] = dryRight + currentMix * echo[1];
    }
}
