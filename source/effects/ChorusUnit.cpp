// Modulated fractional delay lines (the classic chorus structure); the voices share one LFO at
// evenly spread phases.
#include "ChorusUnit.h"
#include "EffectMath.h"
#include "EffectUnit.h"
#include <algorithm>

static_assert (EffectUnit<ChorusUnit>);

namespace
{

// The one-pole smoothing of the taps darkens the wet signal; part of the sound.
constexpr float chorusWetSmoothing = 0.62f;
constexpr float jun6WetSmoothing = 0.55f;

// 5.5 ms is 264 samples at 48 kHz; the tap never comes closer than 0.2 ms.
constexpr float jun6CentreMs = 5.5f;
constexpr float jun6ShortestMs = 0.2f;


// Returns cycles per sample for a rate clamped to 0.01..20 Hz.
float lfoIncrementFor (float rateHz, double sampleRate) noexcept
{
    return static_cast<float> (std::clamp (rateHz, 0.01f, 20.0f) / sampleRate);
}

// A single subtraction is enough while the sum stays below 2: the increment is at most 20 /
// sampleRate and the jun-6 offset at most 0.5.
float wrappedPhase (float phase) noexcept { return phase >= 1.0f ? phase - 1.0f : phase; }
} // namespace

void ChorusUnit::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // 45 ms at the new rate plus 8 samples; both effects share these lines.
    const int longestDelay = 8 + static_cast<int> (0.045 * sampleRate);
    lineLeft.resize (longestDelay);
    lineRight.resize (longestDelay);
    reset();
}

void ChorusUnit::reset() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    // The phase restarts at 0, so a render after a reset modulates the same way each time.
    lfoPhase = 0.0f;
    std::fill (std::begin (wetState), std::end (wetState), 0.0f);
    std::fill (std::begin (jun6WetState), std::end (jun6WetState), 0.0f);
}

void ChorusUnit::setParameters (float rateHz, float newDepthMs, float newDelayMs, float newFeedback, int newVoices,
                                bool newTriangle, bool newStereo, float newMix) noexcept
{
    lfoIncrement = lfoIncrementFor (rateHz, sampleRate);
    delayMs = std::clamp (newDelayMs, 0.6f, 20.0f);
    // The swept delay never comes closer than 0.4 ms.
    depthMs = std::clamp (newDepthMs, 0.0f, std::min (delayMs - 0.4f, 10.0f));
    feedback = std::clamp (newFeedback, 0.0f, 0.95f);
    voices = std::clamp (newVoices, 1, 3);
    triangle = newTriangle;
    stereo = newStereo;
    mix = std::clamp (newMix, 0.0f, 1.0f);
}

void ChorusUnit::setJun6Parameters (float rateHz, float newDepthMs, float phaseDegrees, float newMix) noexcept
{
    lfoIncrement = lfoIncrementFor (rateHz, sampleRate);
    jun6Depth = std::clamp (newDepthMs, 0.0f, 10.0f);
    // Degrees become cycles; for example, 90 degrees is 0.25.
    jun6PhaseOffset = std::clamp (phaseDegrees, 0.0f, 180.0f) / 360.0f;
    jun6Mix = std::clamp (newMix, 0.0f, 1.0f);
}

void ChorusUnit::process (float* left, float* right, int numSamples) noexcept
{
    // Both paths share lfoPhase and lineLeft, so switching mode carries their state over.
    if (mode == 1)
        processJun6 (left, right, numSamples);
    else
        processChorus (left, right, numSamples);
}

void ChorusUnit::advanceLfo() noexcept
{
    lfoPhase = wrappedPhase (lfoPhase + lfoIncrement);
}

void ChorusUnit::processChorus (float* left, float* right, int numSamples) noexcept
{
    if (mix <= bypassMix)
        return;

    const float samplesPerMs = static_cast<float> (sampleRate / 1000.0);
    const auto shape = triangle ? triangleWave : sineWave;
    const float voiceCount = static_cast<float> (voices);
    // Three voices sit at phases 0, 1/3 and 2/3 of the shared cycle.
    const float voiceSpacing = 1.0f / voiceCount;
    const float rightOffset = stereo ? 0.25f : 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float dryLeft = left[i];
        const float dryRight = right[i];

        // Written first: distance 1 is the sample just written.
        lineLeft.write (dryLeft + feedback * wetState[0]);
        lineRight.write (dryRight + feedback * wetState[1]);
        advanceLfo();

        float sumLeft = 0.0f, sumRight = 0.0f;
        for (int j = 0; j < voices; ++j)
        {
            const float u = lfoPhase + static_cast<float> (j) * voiceSpacing;
            // Milliseconds become samples for the fractional read, at 48 per ms at 48 kHz.
            sumLeft += lineLeft.read ((shape (u) * depthMs + delayMs) * samplesPerMs);
            sumRight += lineRight.read ((shape (u + rightOffset) * depthMs + delayMs) * samplesPerMs);
        }

        // The voices are averaged, so adding voices does not raise the level, then a one-pole
        // smoother moves 0.62 of the way to the average each sample.
        wetState[0] += (sumLeft / voiceCount - wetState[0]) * chorusWetSmoothing;
        wetState[1] += (sumRight / voiceCount - wetState[1]) * chorusWetSmoothing;

        if (stereo)
        {
            left[i] = halfDryMix (dryLeft, wetState[0], mix);
            right[i] = halfDryMix (dryRight, wetState[1], mix);
        }
        else
        {
            // Both outputs take the same wet average.
            const float mono = 0.5f * (wetState[0] + wetState[1]);
            left[i] = halfDryMix (dryLeft, mono, mix);
            right[i] = halfDryMix (dryRight, mono, mix);
        }
    }
}

void ChorusUnit::processJun6 (float* left, float* right, int numSamples) noexcept
{
    if (jun6Mix <= bypassMix)
        return;

    const float samplesPerMs = static_cast<float> (sampleRate / 1000.0);
    // The tap swings by half the depth setting around the 5.5 ms centre, floored at 0.2 ms.
    const float swingMs = 0.5f * jun6Depth;
    const auto tapDistance = [&] (float phase)
    { return std::max (jun6CentreMs + swingMs * triangleWave (phase), jun6ShortestMs) * samplesPerMs; };

    for (int i = 0; i < numSamples; ++i)
    {
        const float dryLeft = left[i];
        const float dryRight = right[i];

        // The jun-6 writes a mono sum to lineLeft only; lineRight is left untouched.
        lineLeft.write (0.5f * (dryLeft + dryRight));
        advanceLfo();

        const float tapLeft = lineLeft.read (tapDistance (lfoPhase));
        // The right tap reads the same mono line at the offset phase, so the channels differ only
        // in their modulation.
        const float tapRight = lineLeft.read (tapDistance (wrappedPhase (lfoPhase + jun6PhaseOffset)));
        jun6WetState[0] += (tapLeft - jun6WetState[0]) * jun6WetSmoothing;
        jun6WetState[1] += (tapRight - jun6WetState[1]) * jun6WetSmoothing;

        left[i] = halfDryMix (dryLeft, jun6WetState[0], jun6Mix);
        right[i] = halfDryMix (dryRight, jun6WetState[1], jun6Mix);
    }
}
