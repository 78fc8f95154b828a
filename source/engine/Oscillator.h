#pragma once

// Band-limited saw, pulse and triangle with hard sync.
// Steps are smoothed by a two-sample polyBLEP (Valimaki and Huovilainen, "Antialiasing oscillators
// in subtractive synthesis", 2007); the triangle is the leaky integral of a polyBLEP square.

// Correction of a two-sample polyBLEP for a step from -1 to +1, t samples from the step.
float polyBlepResidual (float t) noexcept;

struct Oscillator
{
    // Coefficient of the output one-pole: a 6 dB per octave low-pass at 2460 Hz.
    static float outputCoefficientFor (double sampleRate) noexcept;

    // Advances one sample; the value returned is the previous sample's, low-passed, so that a
    // sync step can still be spread over the sample before it.
    float render (float pulseWidth, bool saw, bool pulse, bool triangle, bool syncNow, float syncFraction) noexcept;

    float phase = 0.0f;         // 0 to 1
    float increment = 0.0f;     // cycles per sample, at most 0.45
    float triangleState = 0.0f; // leaky integrator of the square
    float wrapFraction = 0.0f;  // after a wrap: the part of a sample since it, else 0
    float output = 0.0f;
    float outputCoefficient = 1.0f;
    float pendingSample = 0.0f;
    bool wrapped = false;       // wrapped in this sample and no sync reset followed
};
