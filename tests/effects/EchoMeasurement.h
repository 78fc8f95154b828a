#pragma once

#include "EffectUnitFixture.h"
#include <cmath>
#include <memory>
#include <vector>

// Rigs and measurements for the Delay module's echo units, driven through their slot as the
// processor drives them.
namespace echo_measurement
{
using namespace effect_fixture;

enum DelayVariant
{
    digital = 0,
    tape = 1,
    pitch = 3
};

namespace knob
{
constexpr size_t A = 0, B = 1, C = 2, D = 3, E = 4, F = 5;
}

// Knob A value (0 to 10) that gives the unsynced echo time in seconds.
inline float timeKnob (double seconds) { return static_cast<float> (10.0 * std::log (seconds / 0.02) / std::log (100.0)); }

// Fully wet, no feedback, filters open, no modulation, spread or saturation: each echo is a plain
// copy of the input.
inline ModuleControls plainEcho (DelayVariant variant, double seconds)
{
    ModuleControls controls;
    const float a = timeKnob (seconds);
    if (variant == digital)
        controls.knobs = { a, 0.0f, 10.0f, 0.0f, 0.0f, 5.0f }; // feedback, tone, high-pass, spread
    else if (variant == tape)
        controls.knobs = { a, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f }; // intensity, wow, saturation, spread, input
    else
        controls.knobs = { a, 0.0f, 5.0f, 0.0f, 0.0f, 10.0f }; // feedback, pitch, spray, high-pass, low-pass
    controls.mix = 10.0f;
    return controls;
}

inline ModuleControls synced (ModuleControls controls, int division, double bpm)
{
    controls.s1 = true;
    controls.sel = division;
    controls.bpm = bpm;
    return controls;
}

inline ModuleControls withKnob (ModuleControls controls, size_t knob, float value)
{
    controls.knobs[knob] = value;
    return controls;
}

// Fully wet. The units' Mix smoothing starts at its target, and a tape echo's read point sits on its
// time, as after a reset with these controls in place.
inline std::unique_ptr<EffectRig> settledRig (DelayVariant variant, double sampleRate, const ModuleControls& controls)
{
    auto rig = moduleVariant (EffectModule::delay, variant)();
    rig->prepare (sampleRate);
    rig->setControls (controls, 512);
    rig->reset();
    return rig;
}

inline Stereo run (DelayVariant variant, double sampleRate, const ModuleControls& controls, Stereo input)
{
    auto rig = settledRig (variant, sampleRate, controls);
    return render (*rig, 512, std::move (input), steady (controls)).output;
}

inline std::vector<float> difference (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        d[i] = a[i] - b[i];
    return d;
}

inline float peakIn (const std::vector<float>& x, size_t from, size_t to)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

inline size_t peakIndex (const std::vector<float>& x, size_t from)
{
    size_t index = from;
    for (size_t i = from; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[index]))
            index = i;
    return index;
}

inline float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float step = 0.0f;
    for (size_t i = from + 1; i < std::min (to, x.size()); ++i)
        step = std::max (step, std::abs (x[i] - x[i - 1]));
    return step;
}

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (std::max<size_t> (to - from, 1)));
}

// Frequency from the rising zero crossings between two sample positions, each crossing placed by
// linear interpolation; 0 when fewer than two are found.
inline double zeroCrossingFrequency (const std::vector<float>& x, size_t from, size_t to, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < std::min (to, x.size()); ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double at = static_cast<double> (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

// A sine for the first seconds of totalSeconds, the right channel rightLeadCycles ahead of the left.
inline Stereo sineBurst (double frequency, double amplitude, double seconds, double totalSeconds, double sampleRate,
                         double rightLeadCycles = 0.0)
{
    const auto length = static_cast<size_t> (totalSeconds * sampleRate);
    const auto sounding = static_cast<size_t> (seconds * sampleRate);
    Stereo s { std::vector<float> (length), std::vector<float> (length) };
    constexpr double twoPi = 6.283185307179586;
    for (size_t i = 0; i < std::min (sounding, length); ++i)
    {
        const double cycles = frequency * static_cast<double> (i) / sampleRate;
        s.left[i] = static_cast<float> (amplitude * std::sin (twoPi * cycles));
        s.right[i] = static_cast<float> (amplitude * std::sin (twoPi * (cycles + rightLeadCycles)));
    }
    return s;
}

inline size_t samplesOf (double seconds, double sampleRate) { return static_cast<size_t> (std::lround (seconds * sampleRate)); }
} // namespace echo_measurement
