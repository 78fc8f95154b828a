#pragma once

// One-pole filter; one per channel. The high-pass is what the low-pass takes away.
struct OnePole
{
    float processLowPass (float x) noexcept
    {
        state += (x - state) * coefficient;
        return state;
    }

    float processHighPass (float x) noexcept { return x - processLowPass (x); }

    void reset() noexcept { state = 0.0f; }

    float coefficient = 0.0f;
    float state = 0.0f;
};
