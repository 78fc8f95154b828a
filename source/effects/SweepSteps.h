#pragma once

// Steps shared by the sweep effects of the Vibe module: the flangers and the phaser.

// Below this the sweep effects stand still and pass their input as it is.
inline constexpr float sweepBypassMix = 0.0001f;

// (1 - mix/2) dry plus mix wet: the dry never drops below half, so even fully wet the sweep is
// heard against the input.
inline float halfDryMix (float dry, float wet, float mix) noexcept
{
    return (1.0f - 0.5f * mix) * dry + mix * wet;
}

inline void advanceLfoPhase (float& phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
}
