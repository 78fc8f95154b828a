#include "FilterMeasurement.h"
#include "UnitDriving.h"
#include "effects/DistortionUnit.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace filter_measurement;
using namespace unit_driving;

namespace
{
// Knobs: drive 0..36 dB; tone 400..16000 Hz; output -24..0 dB; high-pass 20..2000 Hz with
// Q 8 E + 0.5.
struct DistortionSettings
{
    float drive = 0.0f;
    float tone = 1.0f;
    float output = 1.0f;
    float cutoff = 1.0f;
    float resonance = 0.0f;
    bool filter = false;
    bool post = false;
    int shape = DistortionUnit::fold;
    float mix = 1.0f;
};

DistortionUnit preparedDistortion (const DistortionSettings& s, double sampleRate = 48000.0)
{
    EffectParams params;
    params.knobs = { s.drive, s.tone, s.output, s.cutoff, s.resonance, 0.5f };
    params.s1 = s.filter;
    params.s2 = s.post;
    params.sel = s.shape;
    params.mix = s.mix;
    return preparedUnit<DistortionUnit> (params, sampleRate);
}
} // namespace

TEST (Distortion, ShapeTransferCurves)
{
    using D = DistortionUnit;
    struct Case
    {
        int shape;
        float input;
        int steps; // the tape shape glides towards its curve
        float output;
    };
    const Case cases[] {
        { D::tube, 0.0f, 1, 0.1430129f },   // the bias: tanh (0.8 x 0.18)
        { D::tube, 1.0f, 1, 0.7370546f },
        { D::tube, -1.0f, 1, -0.5942195f }, // softer below the bias point
        { D::tube, -0.18f, 1, 0.0f },
        { D::tape, 1.0f, 1, 0.328125f },    // 0.42 of the way to 1 / 1.28
        { D::tape, 1.0f, 60, 0.78125f },
        { D::tape, 2.0f, 60, 0.9433962f },
        { D::tape, -3.0f, 60, -0.8522727f },
        { D::tape, 10.0f, 60, 0.3448276f }, // the curve falls again past its peak
        { D::opAmp, 0.5f, 1, 0.5830473f },
        { D::opAmp, -0.9f, 1, -0.9886917f },
        { D::opAmp, 1.0f, 1, 1.0f },
        { D::opAmp, -5.0f, 1, -1.0f },
        { D::fold, 0.5f, 1, 0.7071068f },
        { D::fold, 1.0f, 1, 1.0f },
        { D::fold, 2.0f, 1, 0.0f },
        { D::fold, 3.0f, 1, -1.0f },
        { D::overdrive, 1.0f, 1, 0.7615942f },
        { D::overdrive, -0.5f, 1, -0.4621172f },
        { D::fuzz, 0.5f, 1, 0.8f },
        { D::fuzz, -2.0f, 1, -1.0f },
    };

    for (const auto& c : cases)
    {
        float tapeState = 0.0f, y = 0.0f;
        for (int step = 0; step < c.steps; ++step)
            y = DistortionUnit::shapeSample (c.shape, c.input, tapeState);
        EXPECT_NEAR (y, c.output, 2.0e-6f) << "shape " << c.shape << ", input " << c.input;
    }
}

TEST (Distortion, DriveAndOutputKnobsSetTheGain)
{
    // A quiet signal sees the fold's slope of pi / 2 (+3.92 dB) at the origin.
    struct Case
    {
        float drive, output;
        double gainDb;
    };
    const Case cases[] { { 0.0f, 1.0f, 3.92 }, { 0.0f, 0.0f, 3.92 - 24.0 }, { 0.5f, 1.0f, 3.92 + 18.0 }, { 0.5f, 0.5f, 3.92 + 6.0 } };

    for (const auto& c : cases)
    {
        auto unit = preparedDistortion ({ .drive = c.drive, .output = c.output });
        EXPECT_NEAR (measuredGainDb (leftChannelThrough (unit), 200.0, 48000.0, 0.0001), c.gainDb, 0.02) << c.drive << ", " << c.output;
    }
}

TEST (Distortion, FilterSwitchPlacesTheHighPassBeforeOrAfterTheShaper)
{
    // A 50 Hz sine into hard clipping, high-pass at 2 kHz. Before the shaper the filter starves it;
    // after it, only the edges of the clipped wave come through.
    std::vector<float> sine (48000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * std::sin (2.0f * 3.14159265f * 50.0f * static_cast<float> (i) / 48000.0f);

    const auto render = [&sine] (bool filter, bool post)
    {
        auto unit = preparedDistortion ({ .drive = 1.0f, .filter = filter, .post = post, .shape = DistortionUnit::fuzz });
        return processBothChannels (unit, sine);
    };
    const auto peakAfterOnset = [] (const std::vector<float>& out)
    {
        float peak = 0.0f;
        for (size_t i = 4800; i < out.size(); ++i)
            peak = std::max (peak, std::abs (out[i]));
        return peak;
    };

    const auto off = render (false, false);
    EXPECT_GT (peakAfterOnset (off), 0.9f);
    EXPECT_LT (peakAfterOnset (render (true, false)), 0.1f);
    EXPECT_GT (peakAfterOnset (render (true, true)), 0.3f);

    const auto offWithPost = render (false, true);
    EXPECT_EQ (std::memcmp (off.data(), offWithPost.data(), off.size() * sizeof (float)), 0) << "post without the filter";
}

// The filters start where the bias leaves them with silence in: a reset used to start a DC step at the
// bias into the blocker, a thump of about -29 dBFS that rang for a second.
TEST (Distortion, DcBlockerDrainsTheTubeBiasAndMixKeepsTheDryPart)
{
    struct Case
    {
        float input, mix, settled;
        bool stepAtOnset;
    };
    const Case cases[] { { 0.0f, 1.0f, 0.0f, false }, { 0.3f, 1.0f, 0.0f, true }, { 0.3f, 0.5f, 0.15f, true } };

    for (const auto& c : cases)
    {
        auto unit = preparedDistortion ({ .shape = DistortionUnit::tube, .mix = c.mix });
        const auto out = processBothChannels (unit, std::vector<float> (96000, c.input));
        EXPECT_EQ (std::abs (out.front() - c.settled) > 0.05f, c.stepAtOnset) << c.input << ", mix " << c.mix;
        EXPECT_NEAR (out.back(), c.settled, 1.0e-5f) << c.input << ", mix " << c.mix;
    }

    // After a reset, silence in is silence out, with the high-pass before or after the shaper too.
    for (const auto& [filter, post] : { std::pair { false, false }, std::pair { true, false }, std::pair { true, true } })
    {
        auto unit = preparedDistortion ({ .drive = 0.7f, .resonance = 0.8f, .filter = filter, .post = post, .shape = DistortionUnit::tube });
        juce::Random random (7);
        std::vector<float> noise (4800);
        for (auto& x : noise)
            x = random.nextFloat() - 0.5f;
        processBothChannels (unit, noise);
        unit.reset();
        float peak = 0.0f;
        for (const float x : processBothChannels (unit, std::vector<float> (4800, 0.0f)))
            peak = std::max (peak, std::abs (x));
        EXPECT_LT (peak, 1.0e-6f) << "filter " << filter << ", post " << post;
    }
}
