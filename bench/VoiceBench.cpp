// Prints the cost of one sounding voice per oversampled sample, through the one-voice route and
// through the lane route (a full group of four voices), at 44.1 kHz times 4.
#include "engine/LaneFilter.h"
#include "engine/Voice.h"
#include <array>
#include <juce_audio_basics/juce_audio_basics.h>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
constexpr double oversampledRate = 176400.0;
constexpr int blockSize = 2048;
// 200 blocks of 2048 samples is 409,600 samples per voice, about 2.3 s of audio at 176.4 kHz.
constexpr int blocks = 200;

// Four voices sharing one set of parameters, built the same way for both routes so they render the
// same sound.
struct Group
{
    Group()
    {
        params.mixB = 0.5f;
        params.oscBPulse = true;
        params.reso = 0.6f;
        params.filtEnvAmt = 0.4f;

        for (int v = 0; v < 4; ++v)
        {
            // The four voices get the values 48, 53, 58 and 63 as their first start argument.
            voices[(size_t) v].prepare (oversampledRate, v, 4);
            voices[(size_t) v].start (48 + 5 * v, 1.0f, -1.0f, false);
        }
    }

    void update()
    {
        for (auto& voice : voices)
            voice.updateBlock (params, (float) (blockSize / oversampledRate));
    }

    EngineParams params;
    std::array<Voice, 4> voices;
};

double nanosecondsPerVoiceSample (std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Divided by 4 voices × 200 blocks × 2048 samples = 1,638,400 voice samples.
    return elapsed.count() / (4.0 * blocks * blockSize) * 1.0e9;
}

void report (const char* route, double nanoseconds, float checksum)
{
    // The real-time factor of 32 voices at this rate, voices alone (no LFO, no decimation).
    const double realTimeFactor32 = 1.0e9 / (nanoseconds * oversampledRate * 32.0);
    std::printf ("%-10s %7.1f ns per voice and sample, 32 voices %5.2fx real time (checksum %g)\n",
                 route, nanoseconds, realTimeFactor32, (double) checksum);
}
} // namespace

int main()
{
    // Denormals are flushed to zero while timing, so that decaying signals do not slow the
    // arithmetic.
    juce::ScopedNoDenormals noDenormals;
    std::vector<float> left (blockSize), right (blockSize), modulation (blockSize, 0.0f);

    {
        Group group;
        const auto start = std::chrono::steady_clock::now();

        for (int b = 0; b < blocks; ++b)
        {
            group.update();

            for (auto& voice : group.voices)
                voice.render (group.params, left.data(), right.data(), blockSize, modulation.data(), 0.0f, 0.0f, 1.0f, 1.0f);
        }

        // Printing one rendered sample ties the output to the rendering work.
        report ("one-voice", nanosecondsPerVoiceSample (start), left[17]);
    }

    {
        Group group;
        // Each buffer holds one block for each of the four voices.
        std::vector<float> filterInput (4 * blockSize), g (filterInput.size()), k (filterInput.size()),
            inputGain (filterInput.size()), outputGain (filterInput.size()), laneOutput (filterInput.size()),
            gainLeft (filterInput.size()), gainRight (filterInput.size());
        LaneFilterState state;

        const auto start = std::chrono::steady_clock::now();

        for (int b = 0; b < blocks; ++b)
        {
            group.update();
            // Rebuilt for every block; the empty braces start the active flags cleared, and
            // renderLanes then sets one flag per voice.
            LaneFilterGroup lanes { &state, filterInput.data(), g.data(), k.data(), inputGain.data(), outputGain.data(),
                                    laneOutput.data(), {} };

            for (int v = 0; v < 4; ++v)
                lanes.active[v] = group.voices[(size_t) v].renderLanes (group.params, blockSize, modulation.data(), 0.0f, 0.0f, 1.0f, 1.0f,
                                                                         { filterInput.data(), g.data(), k.data(), inputGain.data(),
                                                                           outputGain.data(), gainLeft.data(), gainRight.data(), v });

            // One filter setting taken from voice 0 is used for the whole group of lanes.
            filterLanes1 (lanes, blockSize, group.voices[0].filter.revision3, group.voices[0].filter.drive, 0.003f);

            // Mixes the filtered lanes into left and right with each voice's gains, using the
            // active flags set above.
            Voice::addLaneOutput (left.data(), right.data(), blockSize, laneOutput.data(), gainLeft.data(), gainRight.data(),
                                  lanes.active);
        }

        report ("lanes", nanosecondsPerVoiceSample (start), left[17]);
    }

    return 0;
}
