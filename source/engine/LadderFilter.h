#pragma once

#include "FilterCurves.h"
#include "Float4.h"
#include <algorithm>
#include <array>
#include <limits>

// Resonant four-pole low-pass: four one-pole stages with global feedback. Each stage is a
// trapezoidal integrator solved by at most two Newton steps (zero-delay feedback, after Zavalishin,
// "The Art of VA Filter Design"); the loop itself is closed by a two-pass estimate.
struct LadderFilter
{
    struct Stage
    {
        float state = 0.0f;  // trapezoidal integrator state
        float output = 0.0f; // the stage's last output
    };

    // Feedback amount at resonance 0, 0.1, ..., 1.
    static constexpr std::array<float, 11> resonanceTable {
        0.433f, 1.736f, 2.158f, 2.488f, 2.994f, 3.284f, 3.635f, 3.966f, 3.992f, 4.02f, 4.4f
    };

    // A second Newton step runs, in careful samples, while the first moved v at least this far.
    static constexpr float newtonTolerance = 0.003f;

    // Inline: it runs once per voice and oversampled sample.
    void setControls (float cutoffCv, float resonance, bool useRevision3) noexcept;
    float process (float input) noexcept;

    float sampleRate = 96000.0f; // oversampled
    float g = 0.1f;
    float k = 0.0f;
    float drive = 1.9f;
    float inverseDrive = 1.0f / 1.9f;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float lastOutput = 0.0f;
    bool revision3 = true;
    std::array<Stage, 4> stages {};
    std::array<Stage, 4> savedStages {};

    // The inputs the controls were last worked out for; NaN until then.
    float controlCv = std::numeric_limits<float>::quiet_NaN();
    float controlResonance = std::numeric_limits<float>::quiet_NaN();
    float controlSampleRate = std::numeric_limits<float>::quiet_NaN();

private:
    void setCutoff (float cv) noexcept;
    void setResonance (float resonance) noexcept;
};

// The cutoff's floor of 8 Hz and its ceiling, for one filter or a vector of lanes.
inline float limitCutoff (float cutoff, float ceiling) noexcept { return cutoff < 8.0f ? 8.0f : std::min (cutoff, ceiling); }

template <typename Lanes>
    requires (Lanes::numLanes > 0)
Lanes limitCutoff (Lanes cutoff, float ceiling) noexcept
{
    return select (cutoff < 8.0f, 8.0f, select (Lanes (ceiling) < cutoff, ceiling, cutoff));
}

// The coefficients that follow the cutoff control, for one filter or a vector of lanes, in single
// precision (filterCurves), so both forms give the same bits.
template <typename Floats, typename Doubles>
[[gnu::always_inline]] inline void cutoffCoefficients (Floats cv, float sampleRate, bool revision3, Floats& g, Floats& outputGain) noexcept
{
    const Floats cutoff = limitCutoff (filterCurves::cutoffForControl (cv), std::min (sampleRate * 0.35f, 18000.0f));

    // The stages' corner sits 1.018 times above the nominal cutoff.
    g = filterCurves::tan<Floats, Doubles> (cutoff * 3.1415927f * 1.018f / sampleRate);

    // Makes up the passband loss the feedback causes, more at low cutoffs.
    const Floats ratio = cutoff / 430.0f;
    const Floats gainExponent = -(4.15f / (ratio * ratio + 1.0f) + 1.28f) / 20.0f; // a power of ten
    outputGain = filterCurves::outputGainForExponent (gainExponent, revision3);
}

inline void LadderFilter::setControls (float cutoffCv, float resonance, bool useRevision3) noexcept
{
    const float cv = std::clamp (cutoffCv, -0.05f, 1.15f);

    // The controls are a pure function of their inputs, and a held note repeats them sample after
    // sample: only what changed is worked out again.
    if (! (cv == controlCv && useRevision3 == revision3 && sampleRate == controlSampleRate))
    {
        controlCv = cv;
        controlSampleRate = sampleRate;
        revision3 = useRevision3;
        setCutoff (cv);
    }

    if (! (resonance == controlResonance))
    {
        controlResonance = resonance;
        setResonance (resonance);
    }
}

inline void LadderFilter::setResonance (float resonance) noexcept
{
    const float scaled = std::clamp (resonance, 0.0f, 1.0f) * 10.0f;
    const int index = std::min (static_cast<int> (scaled), 9);
    k = resonanceTable[(size_t) index]
        + (resonanceTable[(size_t) index + 1] - resonanceTable[(size_t) index]) * (scaled - static_cast<float> (index));
    inputGain = k * 0.044f + 1.0f;
}
