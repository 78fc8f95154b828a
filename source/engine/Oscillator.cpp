/*
 * Derives the oscillator's output one-pole coefficient from the sample rate.
 */
#include "Oscillator.h"
#include "ApproachCoefficient.h"

float Oscillator::outputCoefficientFor (double sampleRate) noexcept
{
    return approachCoefficient (15456.637 / sampleRate); // 2 pi x 2460 Hz
}
