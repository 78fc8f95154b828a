#include "EchoMeasurement.h"

using namespace echo_measurement;

// An impulse on the left only, fed back at the maximum: with ping-pong each repeat crosses to the
// other channel; without it every repeat stays on the left.
TEST (DelayUnit, PingPongAlternatesTheChannels)
{
    constexpr double rate = 48000.0;
    constexpr double seconds = 0.05;
    const auto delay = samplesOf (seconds, rate);

    for (bool pingPong : { false, true })
    {
        auto controls = withKnob (synced (plainEcho (digital, 1.0), 0, 300.0), knob::B, 10.0f); // 1/16 at 300 bpm: 50 ms
        controls.s2 = pingPong;

        auto input = makeSignal (Signal::impulse, rate, 4.6 * seconds);
        std::fill (input.right.begin(), input.right.end(), 0.0f);
        const auto output = run (digital, rate, controls, input);

        for (size_t repeat = 1; repeat <= 4; ++repeat)
        {
            const bool onRight = pingPong && repeat % 2 == 0;
            const auto& sounding = onRight ? output.right : output.left;
            const auto& quiet = onRight ? output.left : output.right;
            const auto from = repeat * delay, to = from + delay / 2;

            const float level = peakIn (sounding, from, to);
            EXPECT_GT (level, 0.3f) << "ping-pong " << pingPong << ", repeat " << repeat;
            EXPECT_LT (peakIn (quiet, from, to), 0.01f * level) << "ping-pong " << pingPong << ", repeat " << repeat;
        }
    }
}
