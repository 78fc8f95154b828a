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

// The curve's input within ±5, where it is monotonic and bounded.
template <typename Value>
Value clampedForCurve (Value v) noexcept
{
    // The lane filter is bound by the latency of its chain of solves, so vectors keep the clamp
    // off that chain unless a lane needs it; it leaves values within ±5 and NaNs as they are.
    if constexpr (requires { v.anyLane(); })
        if (! (absolute (v) > Value (5.0f)).anyLane())
            return v;

    return clampSaturationInput (v);
}

// The rational tanh-like curve at one input as a fraction, sat = numerator / denominator, and
// 1 - sat² as complement³ / denominator²: denominator² - numerator² = ((3 - x)(3 + x))³.
template <typename Value>
struct CurveFraction
{
    explicit CurveFraction (Value v) noexcept
    {
        const Value x = clampedForCurve (v);
        const Value squared = x * x;
        numerator = x * (squared + 27.0f);
        denominator = squared * 9.0f + 27.0f;
        complement = 9.0f - squared;
    }

    Value numerator, denominator, complement;
};

template <typename Value>
Value saturate (Value v) noexcept
{
    const CurveFraction<Value> curve (v);
    return curve.numerator / curve.denominator;
}

// The Newton step ((v - state) - push × g × drive) / ((1 - sat²) g + 1), the derivative of the curve
// taken as 1 - sat², written over the curve's denominator² so that it divides once.
template <typename Value>
Value newtonStep (Value v, Value state, Value pushTimesDenominator, const CurveFraction<Value>& curve, Value g, float drive) noexcept
{
    const Value m = curve.denominator, c = curve.complement;
    return m * ((v - state) * m - pushTimesDenominator * (g * drive)) / (c * c * c * g + m * m);
}

// Newton corrections of the trapezoidal stage solve. "rev 1/2" saturates input and output apart:
// saturatedInput is sat(x / drive), the push sat(x / drive) - sat(v / drive).
template <typename Value>
Value stageCorrectionRevision12 (Value v, Value state, Value saturatedInput, Value g, float drive, float inverseDrive) noexcept
{
    const CurveFraction<Value> output (v * inverseDrive);
    return newtonStep (v, state, saturatedInput * output.denominator - output.numerator, output, g, drive);
}

// "rev 3" saturates the difference between the stage's input and its output.
template <typename Value>
Value stageCorrectionRevision3 (Value v, Value state, Value x, Value g, float drive, float inverseDrive) noexcept
{
    const CurveFraction<Value> difference ((x - v) * inverseDrive);
    return newtonStep (v, state, difference.numerator, difference, g, drive);
}
