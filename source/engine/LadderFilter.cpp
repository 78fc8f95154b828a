#include "LadderFilter.h"
#include "LadderStage.h"
#include <algorithm>
#include <cmath>

void LadderFilter::setCutoff (float cv) noexcept
{
    float cutoff = std::pow (900.6f, cv) * 6.9f;

    if (cutoff < 8.0f)
        cutoff = 8.0f;
    else
        cutoff = std::min (cutoff, std::min (sampleRate * 0.35f, 18000.0f));

    // The stages' corner sits 1.018 times above the nominal cutoff.
    g = std::tan (cutoff * 3.1415927f * 1.018f / sampleRate);
    drive = revision3 ? 2.8f : 1.9f;
    inverseDrive = 1.0f / drive;

    // Makes up the passband loss the feedback causes, more at low cutoffs.
    const float ratio = cutoff / 430.0f;
    outputGain = std::pow (10.0f, -(4.15f / (ratio * ratio + 1.0f) + 1.28f) / 20.0f) * (revision3 ? 1.0f : 1.45f);
}

float LadderFilter::process (float input) noexcept
{
    const float u = input * inputGain;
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
