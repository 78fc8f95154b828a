/*
 * Sizes, then clears, the two comb lines and the LFO and feedback state that processCombs uses;
 * prepareLines must come before processing.
 */
#include "SweptCombPair.h"

void SweptCombPair::prepareLines (double newSampleRate, double longestSeconds)
{
    sampleRate = newSampleRate;
    const int longestDelay = 8 + static_cast<int> (longestSeconds * sampleRate);
    lineLeft.resize (longestDelay);
    lineRight.resize (longestDelay);
}

void SweptCombPair::clearLines() noexcept
{
    lineLeft.clear();
    lineRight.clear();
    lfoPhase = 0.0f;
    lastWet[0] = lastWet[1] = 0.0f;
}
