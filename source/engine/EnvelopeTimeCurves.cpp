/*
 * Knob positions from 0 to 1 become seconds: attack and decay interpolate linearly between nine
 * points, and release follows an exponential.
 */
#include "EnvelopeTimeCurves.h"
#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    using TimeCurve = std::array<float, 9>; // points at v = 0, 1/8, ..., 1

    constexpr TimeCurve attackTimes { 0.00133014168f, 0.00539087411f, 0.0218435246f, 0.0884280801f, 0.356663555f,
                                      1.41757095f,    5.32682323f,    16.6664429f,   35.1031075f };

    constexpr TimeCurve decayTimes { 0.005f,        0.01171875f, 0.0651041642f, 0.1875f, 0.494791657f,
                                     1.66666663f,   4.94791651f, 27.34375f,     80.0f };

    float interpolate (const TimeCurve& t, float v) noexcept
    {
        float a = 0.0f;
        int i = 0;

        // A negative or NaN v fails this test, so i stays 0, a stays 0, and the result is t[0].
        if (v >= 0.0f)
        {
            a = std::min (v, 1.0f) * 8.0f;
            // At v = 1, a = 8 and i clamps to 7, giving t[8]. At v = 0.3, a = 2.4 and i = 2, so
            // the result is t[2] + 0.4 × (t[3] − t[2]).
            i = std::clamp (static_cast<int> (a), 0, 7);
        }

        const auto index = static_cast<size_t> (i);
        return t[index] + (t[index + 1] - t[index]) * (a - static_cast<float> (i));
    }
}

float attackTimeForValue (float v) noexcept
{
    return interpolate (attackTimes, v);
}

float decayTimeForValue (float v) noexcept
{
    return interpolate (decayTimes, v);
}

float releaseTimeForValue (float v) noexcept
{
    // At v = 0 this gives 0.0003375 + 0.00366 = 0.0039975 seconds.
    return std::exp (std::clamp (v, 0.0f, 1.0f) * 12.4f) * 0.0003375f + 0.00366f;
}
