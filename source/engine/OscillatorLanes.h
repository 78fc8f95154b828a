#pragma once

#include "Float4.h"
#include "Oscillator.h"

// Four oscillators side by side, one per lane of a voice group: Oscillator::render's arithmetic lane
// by lane, bit for bit. The waveform switches are shared; where a lane would branch, both sides are
// worked out and the lane's own one kept.
struct OscillatorLanes
{
    void loadLane (int lane, const Oscillator& oscillator) noexcept;
    void storeLane (int lane, Oscillator& oscillator) const noexcept;

    // syncNow is a mask; anySync says whether any lane has it set.
    Float4 render (Float4 pulseWidth, bool saw, bool pulse, bool triangle, Float4 syncNow, bool anySync, Float4 syncFraction) noexcept;

    Float4 phase {}, increment {}, triangleState {}, wrapFraction {}, output {}, outputCoefficient {}, pendingSample {};
    Float4 wrapped {}; // mask

private:
    static constexpr float sawLevel = 1.579f;
    static constexpr float triangleLevel = 1.223f;
    static constexpr float triangleLeak = 0.9995f;

    static Float4 blepResidual (Float4 t) noexcept
    {
        const Float4 zero = 0.0f, one = 1.0f;
        const Float4 afterStep = (t > zero) & (t < one);
        const Float4 beforeStep = (t > -1.0f) & (t < zero);
        const Float4 below = t - one, above = t + one;
        return select (afterStep, -(below * below), select (beforeStep, above * above, zero));
    }

    // In most samples no lane is near a wrap; then the division and the residual are skipped.
    static Float4 wrapResidual (Float4 p, Float4 d) noexcept
    {
        const Float4 justWrapped = p < d;
        const Float4 nearWrap = justWrapped | (p > 1.0f - d);

        if (laneBits (nearWrap) == 0)
            return 0.0f;

        const Float4 t = select (justWrapped, p, p - 1.0f) / d;
        return select (nearWrap, blepResidual (t), 0.0f);
    }

    static Float4 naiveValue (Float4 p, Float4 pw, bool saw, bool pulse) noexcept
    {
        const Float4 sawValue = saw ? (2.0f * p - 1.0f) * sawLevel : Float4 (0.0f);
        const Float4 pulseValue = pulse ? select (p < pw, 1.0f, -1.0f) : Float4 (0.0f);
        return sawValue + pulseValue;
    }

    // The band-limited square with its wrap residual already smoothed in where wanted.
    static Float4 squareEdges (Float4 p, Float4 d, Float4 width, Float4 q) noexcept
    {
        const Float4 atEdge = absolute (p - width) < d;

        if (laneBits (atEdge) == 0)
            return q;

        return select (atEdge, q - blepResidual ((p - width) / d), q);
    }
};

forcedinline void OscillatorLanes::loadLane (int lane, const Oscillator& oscillator) noexcept
{
    phase.setLane (lane, oscillator.phase);
    increment.setLane (lane, oscillator.increment);
    triangleState.setLane (lane, oscillator.triangleState);
    wrapFraction.setLane (lane, oscillator.wrapFraction);
    output.setLane (lane, oscillator.output);
    outputCoefficient.setLane (lane, oscillator.outputCoefficient);
    pendingSample.setLane (lane, oscillator.pendingSample);

    wrapped.setLane (lane, oscillator.wrapped);
}

forcedinline void OscillatorLanes::storeLane (int lane, Oscillator& oscillator) const noexcept
{
    oscillator.phase = phase.lane (lane);
    oscillator.increment = increment.lane (lane);
    oscillator.triangleState = triangleState.lane (lane);
    oscillator.wrapFraction = wrapFraction.lane (lane);
    oscillator.output = output.lane (lane);
    oscillator.outputCoefficient = outputCoefficient.lane (lane);
    oscillator.pendingSample = pendingSample.lane (lane);
    oscillator.wrapped = wrapped.laneFlag (lane);
}

forcedinline Float4 OscillatorLanes::render (Float4 pulseWidth, bool saw, bool pulse, bool triangle,
                                             Float4 syncNow, bool anySync, Float4 syncFraction) noexcept
{
    const Float4 d = increment;
    const Float4 zero = 0.0f;
    // Only the pulse reads the width.
    const Float4 pw = pulse ? clampLanes (pulseWidth, 0.02f, 0.98f) : zero;

    phase = phase + d;
    wrapped = phase >= 1.0f;
    phase = select (wrapped, phase - 1.0f, phase);
    const Float4 measured = wrapped & (d > zero);
    wrapFraction = laneBits (measured) != 0 ? select (measured, phase / d, zero) : zero;

    Float4 jump = zero;

    if (anySync)
    {
        const Float4 before = naiveValue (phase, pw, saw, pulse);
        Float4 restarted = d * syncFraction;
        restarted = select (restarted >= 1.0f, restarted - 1.0f, restarted);
        phase = select (syncNow, restarted, phase);
        jump = select (syncNow, naiveValue (phase, pw, saw, pulse) - before, zero);
        wrapped = andNot (syncNow, wrapped);
    }

    const Float4 residual = (saw || pulse || triangle) ? wrapResidual (phase, d) : zero;
    Float4 out = zero;

    // A lane that synced takes no wrap residual: its step is corrected apart.
    const auto withResidual = [&] (Float4 v, Float4 smoothed) { return anySync ? select (syncNow, v, smoothed) : smoothed; };

    if (saw)
    {
        const Float4 s = 2.0f * phase - 1.0f;
        out = withResidual (s, s - residual) * sawLevel;
    }

    if (pulse)
    {
        const Float4 q = select (phase < pw, 1.0f, -1.0f);
        out = out + squareEdges (phase, d, pw, withResidual (q, q + residual));
    }

    if (triangle)
    {
        const Float4 q = squareEdges (phase, d, 0.5f, select (phase < 0.5f, 1.0f, -1.0f) + residual);
        triangleState = q * d + triangleState * triangleLeak;
        out = out + triangleState * 4.0f * triangleLevel;
    }

    Float4 previous = pendingSample;

    if (anySync)
    {
        previous = select (syncNow, pendingSample + blepResidual (syncFraction - 1.0f) * jump * 0.5f, previous);
        out = select (syncNow, out + blepResidual (syncFraction) * jump * 0.5f, out);
    }

    output = output + (previous - output) * outputCoefficient;
    pendingSample = out;
    return output;
}
