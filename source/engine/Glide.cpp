/*
 * Turns glide time, mode and sample rate into one per-sample pitch glide coefficient.
 */
#include "Glide.h"
#include "ApproachCoefficient.h"
#include <algorithm>

float glideCoefficientFor (float glideSeconds, int glideMode, double sampleRate) noexcept
{
    // A NaN or non-positive time also counts as no glide.
    if (glideMode == 0 || ! (glideSeconds > 0.0f))
        return 1.0f;

    return approachCoefficient (5.0 / std::max (static_cast<double> (glideSeconds) * sampleRate, 1.0));
}
