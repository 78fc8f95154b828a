/*
 * Turns the slot's parameter record into the plain argument structs of the reverb, the delay, the
 * chorus and the Jun6 unit. Each function maps knobs, selector and switches straight into one
 * struct and keeps no state. The digital delay's times come from echoTimeSeconds, which the other
 * echo units can call as well.
 */
#include "PlainUnitArguments.h"
#include "EffectMath.h"
#include "TempoDivision.h"
#include <algorithm>
#include <cmath>

ReverbArguments reverbArguments (const EffectParams& params) noexcept
{
    const auto& k = params.knobs;
    // The variant selector is clamped to 0..3, and knob C maps to a pre-delay of 0 to 0.2 s.
    return { std::clamp (params.sel, 0, 3), k[0], k[1], k[2] * 0.2f, params.mix };
}

double echoTimeSeconds (const EffectParams& params) noexcept
{
    // With S1 on, the knob is ignored and the selector picks a tempo division at the current bpm.
    return params.s1 ? syncedSeconds (params.sel, params.bpm)
                     : static_cast<double> (mapExponential (params.knobs[0], 0.02f, 2.0f));
}

DelayArguments delayArguments (const EffectParams& params) noexcept
{
    const auto& k = params.knobs;
    const double time = echoTimeSeconds (params);
    // Knob E lengthens the right time by up to 40%: with a 0.5 s echo and E at 1, the right time
    // is 0.7 s.
    return { static_cast<float> (time),
             static_cast<float> (time * (1.0 + 0.4 * k[4])),
             0.95f * k[1],
             k[2],
             k[3],
             params.s2,
             params.mix };
}

ChorusArguments chorusArguments (const EffectParams& params) noexcept
{
    const auto& k = params.knobs;
    // Rate spans 0.1–5 Hz, depth 0–10 ms and base delay 0.6–20 ms, and the selector gives 1 to 3
    // voices.
    return { mapExponential (k[0], 0.1f, 5.0f),
             10.0f * k[1],
             19.4f * k[2] + 0.6f,
             0.9f * k[3],
             std::clamp (params.sel, 0, 2) + 1,
             params.s2,
             params.s1,
             params.mix };
}

Jun6Arguments jun6Arguments (const EffectParams& params) noexcept
{
    const auto& k = params.knobs;
    // At knob 0 the rate is 0.05 Hz and the depth 0. The phase curve gives exactly 0° at knob 0
    // and 180° at knob 1.
    return { 0.2782f * std::exp (4.0027f * k[0]) - 0.2282f,
             (std::exp (3.0057f * k[1]) - 1.0f) * 0.5208f,
             (std::exp (2.2f * k[2]) - 1.0f) * 180.0f / (std::exp (2.2f) - 1.0f),
             params.mix };
}
