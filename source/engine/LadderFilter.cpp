/*
 * Runs one voice's ladder filter: setCutoff derives g, the output gain and the stage drive from
 * the cutoff control, and process filters one sample. Each sample solves the four stages twice
 * from the same saved state, first to estimate the fed-back output and then for real, and scales
 * the last stage's output by outputGain.
 */
#include "LadderFilter.h"
#include "LadderStage.h"
#include <algorithm>
#include <cmath>

void LadderFilter::setCutoff (float cv) noexcept
{
    cutoffCoefficients<float, double> (cv, sampleRate, revision3, g, outputGain);
    drive = revision3 ? 2.8f : 1.9f;
    inverseDrive = 1.0f / drive;
}

float LadderFilter::process (float input) noexcept
{
    const float u = input * inputGain;
    // Only careful samples may take a second Newton step in a stage.
    const bool careful = k > 2.2f || g > 0.3f || std::abs (lastOutput) > 0.9f || std::abs (u) > 1.2f;

    float y = lastOutput;
    savedStages = stages;

    // Pass 1 only estimates the output that pass 2 feeds back, so its stage updates are undone.
    for (int pass = 1; pass <= 2; ++pass)
    {
        float x = u - saturate (y / 3.4f) * 3.4f * k;

        for (auto& stage : stages)
        {
            const float s = stage.state;
            const float saturatedInput = revision3 ? 0.0f : saturate (x * inverseDrive);
            float v = stage.output;

            auto correction = [&]
            {
                return revision3 ? stageCorrectionRevision3 (v, s, x, g, drive, inverseDrive)
                                 : stageCorrectionRevision12 (v, s, saturatedInput, g, drive, inverseDrive);
            };

            const float d = correction();
            v -= d;

            if (careful && std::abs (d) >= newtonTolerance)
                v -= correction();

            stage.output = v;
            // Trapezoidal integrator update: a state of 0 and an output of 0.5 give a new state of
            // 1.
            stage.state = 2.0f * v - s;
            x = v;
        }

        y = x;

        if (pass == 1)
            stages = savedStages;
    }

    lastOutput = y;
    return y * outputGain;
}
