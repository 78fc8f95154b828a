#pragma once

#include "effects/Biquad.h"

using ShelfCoefficients = SectionCoefficients<float>;

// Cookbook shelves with a shelf slope of 0.9, designed in double precision.
ShelfCoefficients makeLowShelf (double sampleRate, float frequency, float gainDb) noexcept;
ShelfCoefficients makeHighShelf (double sampleRate, float frequency, float gainDb) noexcept;

// Rational soft clipper: bends from the start and reaches exactly +-1 at +-3.
inline float softClip (float v) noexcept
{
    const float x = v < -3.0f ? -3.0f : (v > 3.0f ? 3.0f : v);
    return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
}

// The master drive and tone stage at the head of the effect section: drive into the soft clipper
// with make-up gain, a DC blocker, then a low shelf at 180 Hz and a high shelf at 3200 Hz.
// Drive is 0 to 1; the shelf gains are in dB.
struct ToneStage
{
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void setParameters (float drive, float lowDb, float highDb) noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    ShelfCoefficients lowShelf;
    float lowShelfState[2][2] {};
    ShelfCoefficients lowShelfFrom, lowShelfTo;
    ShelfCoefficients highShelf;
    float highShelfState[2][2] {};
    ShelfCoefficients highShelfFrom, highShelfTo;
    float lastLowDb = 999.0f, lastHighDb = 999.0f;
    float targetDrive = 0.0f, targetLowDb = 0.0f, targetHighDb = 0.0f;
    float currentDrive = 0.0f, currentLowDb = 0.0f, currentHighDb = 0.0f;
    float driveGain = 1.0f, makeupGain = 1.0f;
    bool primed = false;
    float dcLastIn[2] {}, dcLastOut[2] {};
};
