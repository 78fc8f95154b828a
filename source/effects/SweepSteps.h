#pragma once

// Steps shared by the sweep effects of the Vibe module: the flangers and the phaser.

inline void advanceLfoPhase (float& phase, float increment) noexcept
{
    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
}
