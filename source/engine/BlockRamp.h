#pragma once

#include <algorithm>

// Carries a once-per-block value linearly across the block, so that parameter changes reach the
// sample loop without steps.
struct BlockRamp
{
    void setTarget (float newTarget, int numSamples) noexcept
    {
        if (! primed)
        {
            current = newTarget;
            target = newTarget;
            step = 0.0f;
            primed = true;
        }
        else if (newTarget == target)
        {
            current = newTarget;
            step = 0.0f;
        }
        else
        {
            target = newTarget;
            step = (newTarget - current) / static_cast<float> (std::max (numSamples, 1));
        }
    }

    // Called before the value is used in each sample.
    void advance() noexcept { current += step; }

    // Rounding of the steps must not carry into the next block.
    void finishBlock() noexcept
    {
        current = target;
        step = 0.0f;
    }

    float current = 0.0f;
    float step = 0.0f;
    float target = 0.0f;
    bool primed = false;
};
