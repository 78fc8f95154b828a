#pragma once

#include "effects/DelayLine.h"
#include "effects/EffectMath.h"
#include "effects/SweepSteps.h"
#include <algorithm>

// What both flangers are built on: a feedback comb per channel, writing before it reads, whose delay
// one LFO sweeps between manualMs and manualMs + depthMs. Each channel feeds back its last wet sample.
struct SweptCombPair
{
    // The only allocation: both lines sized for longestSeconds at the new rate.
    void prepareLines (double newSampleRate, double longestSeconds);

    // Clears the lines, the LFO phase and the fed-back samples.
    void clearLines() noexcept;

    // sweep (phase) gives the LFO's value from -1 to 1; wetFilter (channel, sample) shapes what the
    // line gives back, which is both the wet signal and what feeds back.
    template <typename Sweep, typename WetFilter>
    void processCombs (float* left, float* right, int numSamples, float loopGain, float rightPhaseOffset, Sweep&& sweep,
                       WetFilter&& wetFilter) noexcept
    {
        const auto samplesPerMs = static_cast<float> (sampleRate / 1000.0);

        const auto step = [&] (DelayLine& line, int c, float x, float phase)
        {
            const float distance = std::max (((sweep (phase) + 1.0f) * depthMs * 0.5f + manualMs) * samplesPerMs, 1.0f);
            line.write (x + loopGain * lastWet[c]);
            lastWet[c] = wetFilter (c, line.read (distance));
            return halfDryMix (x, lastWet[c], mix);
        };

        for (int i = 0; i < numSamples; ++i)
        {
            advanceLfoPhase (lfoPhase, lfoIncrement);
            left[i] = step (lineLeft, 0, left[i], lfoPhase);
            right[i] = step (lineRight, 1, right[i], lfoPhase + rightPhaseOffset);
        }
    }

    double sampleRate = 48000.0;
    DelayLine lineLeft, lineRight;
    float lfoPhase = 0.0f, lfoIncrement = 0.0f;
    float manualMs = 0.0f, depthMs = 0.0f, feedback = 0.0f, mix = 0.0f;
    float lastWet[2] {};
};
