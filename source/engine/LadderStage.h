#pragma once

#include <algorithm>

// The arithmetic of one ladder stage, shared by the one-voice filter (float) and the four-lane
// filter (a four-float vector type), so that both round alike step by step.

inline float clampSaturationInput (float v) noexcept { return std::min (std::max (v, -5.0f), 5.0f); }

// The vector form; the operand order passes a NaN through, as the one-voice clamp does.
template <typename Vec>
    requires (Vec::groupsPerVector > 0)
Vec clampSaturationInput (Vec v) noexcept
{
    return clampLanes (v, Vec (-5.0f), Vec (5.0f));
}

// Rational tanh-like curve; the ±5 clamp keeps it monotonic and bounded.
template <typename Value>
Value saturate (Value v) noexcept
{
    const auto curve = [] (Value x) noexcept
    {
        const Value squared = x * x;
        return x * (squared + 27.0f) / (squared * 9.0f + 27.0f);
    };

    // The lane filter is bound by the latency of its chain of solves, so vectors keep the clamp
    // off that chain unless a lane needs it; it leaves values within ±5 and NaNs as they are.
    if constexpr (requires { v.anyLane(); })
        if (! (absolute (v) > Value (5.0f)).anyLane())
            return curve (v);

    return curve (clampSaturationInput (v));
}

// Newton corrections of the trapezoidal stage solve; the derivative of the curve is taken as
// 1 - sat². "rev 1/2" saturates input and output apart: saturatedInput is sat(x / drive).
template <typename Value>
Value stageCorrectionRevision12 (Value v, Value state, Value saturatedInput, Value g, float drive, float inverseDrive) noexcept
{
    const Value t = saturate (v * inverseDrive);
    return ((v - state) - (saturatedInput - t) * g * drive) / ((1.0f - t * t) * g + 1.0f);
}

// "rev 3" saturates the difference between the stage's input and its output.
template <typename Value>
Value stageCorrectionRevision3 (Value v, Value state, Value x, Value g, float drive, float inverseDrive) noexcept
{
    const Value t = saturate ((x - v) * inverseDrive);
    return ((v - state) - t * g * drive) / ((1.0f - t * t) * g + 1.0f);
}
