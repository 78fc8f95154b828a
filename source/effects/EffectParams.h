#pragma once

#include <array>

// One effect module's settings for one block, as the processor hands them to its slot. Knobs and
// mix are 0 to 1.
struct EffectParams
{
    std::array<float, 6> knobs { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    bool s1 = false;
    bool s2 = false;
    int sel = 0; // the variant's fixed sub-mode, or the module's "Sel" choice
    float mix = 0.5f;
    double bpm = 120.0;
};
