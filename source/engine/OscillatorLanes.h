#pragma once

#include "Oscillator.h"

// Oscillators side by side, one per lane of one voice group (Float4) or of two or four (Float8,
// Float16): Oscillator::render's arithmetic lane by lane, bit for bit. The waveform switches are
// shared; where a lane would branch, both sides are worked out and the lane's own one kept.
template <typename Lanes>
struct OscillatorLanes
{
    void loadLane (int lane, const Oscillator& oscillator) noexcept;
    void storeLane (int lane, Oscillator& oscillator) const noexcept;

    // syncNow is a mask; anySync says whether any lane has it set.
    Lanes render (Lanes pulseWidth, bool saw, bool pulse, bool triangle, Lanes syncNow, bool anySync, Lanes syncFraction) noexcept;

    Lanes phase {}, increment {}, triangleState {}, wrapFraction {}, output {}, outputCoefficient {}, pendingSample {};
    Lanes wrapped {}; // mask

private:
    static constexpr float sawLevel = 1.579f;
    static constexpr float triangleLevel = 1.223f;
    static constexpr float triangleLeak = 0.9995f;

    static Lanes blepResidual (Lanes t) noexcept
    {
        const Lanes zero = 0.0f, one = 1.0f;
        const Lanes afterStep = (t > zero) & (t < one);
        const Lanes beforeStep = (t > -1.0f) & (t < zero);
        const Lanes below = t - one, above = t + one;
        return select (afterStep, -(below * below), select (beforeStep, above * above, zero));
    }

    // In most samples no lane is near a wrap; then the division and the residual are skipped.
    static Lanes wrapResidual (Lanes p, Lanes d) noexcept
    {
        const Lanes justWrapped = p < d;
        const Lanes nearWrap = justWrapped | (p > 1.0f - d);

        if (laneBits (nearWrap) == 0)
            return 0.0f;

        const Lanes t = select (justWrapped, p, p - 1.0f) / d;
        return select (nearWrap, blepResidual (t), 0.0f);
    }

    static Lanes naiveValue (Lanes p, Lanes pw, bool saw, bool pulse) noexcept
    {
        const Lanes sawValue = saw ? (2.0f * p - 1.0f) * sawLevel : Lanes (0.0f);
        const Lanes pulseValue = pulse ? select (p < pw, 1.0f, -1.0f) : Lanes (0.0f);
        return sawValue + pulseValue;
    }

    // The band-limited square with its wrap residual already smoothed in where wanted.
    static Lanes squareEdges (Lanes p, Lanes d, Lanes width, Lanes q) noexcept
    {
        const Lanes atEdge = absolute (p - width) < d;

        if (laneBits (atEdge) == 0)
            return q;

        return select (atEdge, q - blepResidual ((p - width) / d), q);
    }
};

template <typename Lanes>
forcedinline void OscillatorLanes<Lanes>::loadLane (int lane, const Oscillator& oscillator) noexcept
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

template <typename Lanes>
forcedinline void OscillatorLanes<Lanes>::storeLane (int lane, Oscillator& oscillator) const noexcept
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

template <typename Lanes>
forcedinline Lanes OscillatorLanes<Lanes>::render (Lanes pulseWidth, bool saw, bool pulse, bool triangle,
                                                   Lanes syncNow, bool anySync, Lanes syncFraction) noexcept
{
    const Lanes d = increment;
    const Lanes zero = 0.0f;
    // Only the pulse reads the width.
    const Lanes pw = pulse ? clampLanes (pulseWidth, 0.02f, 0.98f) : zero;

    phase = phase + d;
    wrapped = phase >= 1.0f;
    phase = select (wrapped, phase - 1.0f, phase);
    const Lanes measured = wrapped & (d > zero);
    wrapFraction = laneBits (measured) != 0 ? select (measured, phase / d, zero) : zero;

    Lanes jump = zero;

    if (anySync)
    {
        const Lanes before = naiveValue (phase, pw, saw, pulse);
        Lanes restarted = d * syncFraction;
        restarted = select (restarted >= 1.0f, restarted - 1.0f, restarted);
        phase = select (syncNow, restarted, phase);
        jump = select (syncNow, naiveValue (phase, pw, saw, pulse) - before, zero);
        wrapped = andNot (syncNow, wrapped);
    }

    const Lanes residual = (saw || pulse || triangle) ? wrapResidual (phase, d) : zero;
    Lanes out = zero;

    // A lane that synced takes no wrap residual: its step is corrected apart.
    const auto withResidual = [&] (Lanes v, Lanes smoothed) { return anySync ? select (syncNow, v, smoothed) : smoothed; };

    if (saw)
    {
        const Lanes s = 2.0f * phase - 1.0f;
        out = withResidual (s, s - residual) * sawLevel;
    }

    if (pulse)
    {
        const Lanes q = select (phase < pw, 1.0f, -1.0f);
        out = out + squareEdges (phase, d, pw, withResidual (q, q + residual));
    }

    if (triangle)
    {
        const Lanes q = squareEdges (phase, d, 0.5f, select (phase < 0.5f, 1.0f, -1.0f) + residual);
        triangleState = q * d + triangleState * triangleLeak;
        out = out + triangleState * 4.0f * triangleLevel;
    }

    Lanes previous = pendingSample;

    if (anySync)
    {
        previous = select (syncNow, pendingSample + blepResidual (syncFraction - 1.0f) * jump * 0.5f, previous);
        out = select (syncNow, out + blepResidual (syncFraction) * jump * 0.5f, out);
    }

    output = output + (previous - output) * outputCoefficient;
    pendingSample = out;
    return output;
}
