#pragma once

#include "effects/EffectParams.h"
#include <juce_core/juce_core.h>
#include <array>
#include <vector>

// Sub-modes of the Chop module's variants.
enum class ChopMode : int
{
    stutter = 0,
    reverse,
    shuffle
};

// Slice lengths in beats, by the rate knob's six steps.
inline constexpr std::array<double, 6> chopBeatsTable { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125 };

// The Chop module's effect: it records both channels into long rings and, at the boundaries of a
// tempo-synced slice grid, plays gated repeats from the past (one slice back, reversed, or a random
// number of slices back) in place of the dry signal.
struct ChopUnit
{
    void prepare (double newSampleRate);

    // Clears the rings and restarts the slice clock; the settings stay.
    void reset() noexcept;

    // A rate, B depth, C gate, D fade, E repeats, F smear, S2 triplet, selector the mode.
    void setParameters (const EffectParams& params) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    // The start of a repeat at a slice boundary.
    void trigger() noexcept;

    double sampleRate = 48000.0;
    std::vector<float> bufferLeft, bufferRight;
    int bufferSize = 0;
    int bufferMask = 0;
    int writeIndex = 0;
    float sliceLength = 64.0f;   // samples
    float sliceCounter = 0.0f;   // samples since the last slice boundary
    float depth = 0.0f;
    float gate = 1.0f;           // part of the slice that plays before the gate closes
    float fadeLength = 16.0f;    // samples of the gate's fade-out and of each repeat's fade-in
    float smear = 0.0f;
    float mix = 0.0f;
    ChopMode mode = ChopMode::stutter;
    int repeats = 1;
    bool active = false;         // a repeat runs
    bool reverse = false;        // it reads backwards
    float readDistance = 0.0f;   // samples behind the write point, fixed per trigger
    float repeatPosition = 0.0f; // samples into the current repeat
    int repeatCount = 0;         // repeats completed in this trigger
    float fadeIn = 1.0f;
    float fadeInStep = 0.0f;
    juce::Random random;

    // Whether the rings were written since they were last cleared: a reset on the audio thread
    // then skips clearing megabytes that are already silent.
    bool holdsSignal = false;

private:
    void restartClock() noexcept;
    float readRing (const std::vector<float>& ring, float distance) const noexcept;
};
