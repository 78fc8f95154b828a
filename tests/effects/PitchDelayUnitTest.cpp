#include "EchoMeasurement.h"

using namespace echo_measurement;

// A 200 Hz burst through the loop: the first echo sounds the interval away, the second twice the
// interval, measured from zero crossings. 200 Hz fills the 50 ms window with whole cycles, so the
// two taps agree in phase and the crossfade adds no wobble of its own.
TEST (PitchDelayUnit, EachRepeatShiftsByTheInterval)
{
    struct Case
    {
        float pitchKnob;
        int semitones;
        bool measureSecondEcho; // only where the first echo also fills the window with whole cycles
    };
    const Case cases[] {
        { 5.0f, 0, true }, { 10.0f, 12, true }, { 0.0f, -12, true }, { 5.2f, 0, true }, { 5.21f, 1, false }, { 2.5f, -6, false },
    };

    constexpr double rate = 48000.0;
    constexpr double frequency = 200.0;
    // 1/8. at 120 bpm: 0.375 s. Each echo is clean where both taps read inside the 0.25 s burst;
    // 20 ms more lets the 20 Hz high-pass settle.
    const std::pair<size_t, size_t> firstEcho { samplesOf (0.445, rate), samplesOf (0.615, rate) };
    const std::pair<size_t, size_t> secondEcho { samplesOf (0.87, rate), samplesOf (0.99, rate) };
    const auto input = sineBurst (frequency, 0.5, 0.25, 1.1, rate);

    for (const auto& c : cases)
    {
        const auto controls = withKnob (withKnob (synced (plainEcho (pitch, 1.0), 3, 120.0), knob::B, 5.0f), knob::C, c.pitchKnob);
        const auto echoes = difference (run (pitch, rate, controls, input).left, input.left);

        const double ratio = std::exp2 (c.semitones / 12.0);
        EXPECT_NEAR (zeroCrossingFrequency (echoes, firstEcho.first, firstEcho.second, rate), frequency * ratio, 0.002 * frequency * ratio)
            << "pitch knob " << c.pitchKnob;
        if (c.measureSecondEcho)
        {
            EXPECT_NEAR (zeroCrossingFrequency (echoes, secondEcho.first, secondEcho.second, rate), frequency * ratio * ratio,
                         0.002 * frequency * ratio * ratio)
                << "pitch knob " << c.pitchKnob;
        }
    }
}
