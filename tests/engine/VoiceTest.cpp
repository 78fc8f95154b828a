/*
 * Checks a synthesizer voice by driving it the way the engine does and measuring the result: pitch
 * from zero crossings of the output, glide convergence, envelope stage lengths, block ramps,
 * cutoff smoothing, steal fades, and whether the four-lane filter route matches the one-voice
 * route. VoiceRig wraps one Voice with scratch buffers and calls updateBlock before render on
 * every block while the voice sounds. LaneRig holds the interleaved per-lane streams that
 * renderLanes fills, runs filterLanes1 over the group and mixes with Voice::addLaneOutput. Tests
 * read and set Voice fields directly, and several compare two voices or two routes bit for bit.
 */
#include "engine/LaneFilter.h"
#include "engine/Voice.h"
#include "support/AllocationCounter.h"
#include "support/SharedTestValues.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using shared_test_values::pi;

// Host rate and oversampling factor. The voice runs at their product, so 44100 × 4 = 176400
// samples per second.
struct Rate
{
    double hostRate;
    int oversampling;

    double oversampled() const { return hostRate * oversampling; }
};

// The rate most cases use. StealFixture's sample counts are derived from its 176.4 kHz oversampled
// rate.
constexpr Rate rate44k { 44100.0, 4 };

// Default params with drift set to 0, so a voice's index changes neither its pitch nor its times.
EngineParams withoutDrift()
{
    EngineParams params;
    params.drift = 0.0f;
    return params;
}

// One voice rendered alone through the one-voice route, block by block as the engine drives it.
struct VoiceRig
{
    // Prepares the voice at the oversampled rate. The modulation buffer stays zero, so no wheel
    // modulation reaches the voice unless a test writes it.
    explicit VoiceRig (Rate rate, int voiceIndex = 0, int blockSize = 256)
        : oversampledRate (rate.oversampled()), block (blockSize),
          modulation ((size_t) blockSize, 0.0f), left ((size_t) blockSize), right ((size_t) blockSize)
    {
        voice.prepare (oversampledRate, voiceIndex, rate.oversampling);
    }

    // Renders one block of n samples (at most the block size) and appends it to out.
    void renderBlock (int n, std::vector<float>* out = nullptr)
    {
        // Grows the scratch buffers when a block is longer than the rig was built for. For
        // example, StealFixture builds blocks of 1 and later renders 250 at once. The buffers
        // never shrink.
        if ((size_t) n > left.size())
        {
            modulation.resize ((size_t) n, 0.0f);
            left.resize ((size_t) n);
            right.resize ((size_t) n);
        }

        // Block parameters are refreshed only while the voice sounds, with the block's length in
        // seconds. For example, 256 / 176400 ≈ 1.45 ms.
        if (voice.isSounding())
            voice.updateBlock (params, static_cast<float> (n / oversampledRate));

        // render adds into the buffers, as the lane test shows when four voices share one mix.
        // Clearing first leaves this voice's output alone.
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        // Passes the rig's bend, no detune, and gains of 1 on both sides.
        voice.render (params, left.data(), right.data(), n, modulation.data(), bendSemitones, 0.0f, 1.0f, 1.0f);

        // Only the left channel is collected.
        if (out != nullptr)
            out->insert (out->end(), left.begin(), left.begin() + n);
    }

    // Renders whole blocks plus a shorter last one. For example, 0.1 s at 176400 Hz is 17640
    // samples: 68 blocks of 256 and then one of 232.
    std::vector<float> render (double seconds)
    {
        std::vector<float> out;
        // The requested duration is rounded to the nearest sample.
        const auto total = (long) std::lround (seconds * oversampledRate);

        for (long done = 0; done < total; done += block)
            renderBlock ((int) std::min<long> (block, total - done), &out);

        return out;
    }

    double oversampledRate;
    int block;
    // Public, so each case edits the params before or between renders.
    EngineParams params = withoutDrift();
    // Pitch bend in semitones, passed to every render call.
    float bendSemitones = 0.0f;
    std::vector<float> modulation, left, right;
    Voice voice;
};

// Frequency from the upward zero crossings, each placed between samples by linear interpolation.
double measuredFrequency (const std::vector<float>& signal, double sampleRate)
{
    // Positions of the first and last upward crossing, in samples.
    double first = 0.0, last = 0.0;
    int crossings = 0;

    for (size_t i = 1; i < signal.size(); ++i)
    {
        if (signal[i - 1] <= 0.0f && signal[i] > 0.0f)
        {
            // Places the crossing between samples i-1 and i. With a ≤ 0 < b, it falls a / (a - b)
            // of a sample past i-1. For example, a = -0.25 and b = 0.75 give 0.25.
            const double t = (double) (i - 1) + signal[i - 1] / (double) (signal[i - 1] - signal[i]);

            if (crossings == 0)
                first = t;

            last = t;
            ++crossings;
        }
    }

    // Divides the number of whole periods between the first and last crossing by the time they
    // span. For example, 441 crossings over 176400 samples at 176400 Hz give 440 Hz. Fewer than
    // two crossings give 0, which centsBetween turns into negative infinity.
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

// Pitch difference in cents: a ratio of 2 is 1200 cents.
double centsBetween (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }

// Equal-tempered pitch with note 69 at 440 Hz and a factor of 2^(1/12) per semitone. For example,
// 69.5 gives about 452.9 Hz.
double hertzForNote (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

// Silences oscillator A and gives B a saw, so only B reaches the output.
void soundOnlyB (EngineParams& params)
{
    params.mixA = 0.0f;
    params.mixB = 1.0f;
    params.oscBSaw = true;
}
} // namespace

//==============================================================================
TEST (VoicePitch, MeasuredOnTheOutput)
{
    // setUp edits the params before the note starts. The tolerance is 0.1 cents unless a case
    // widens it.
    struct Case
    {
        const char* what;
        Rate rate;
        int note;
        float bend;
        void (*setUp) (EngineParams&);
        double expectedHz;
        double seconds;
        double toleranceCents = 0.1;
    };

    // A setUp that leaves the params at their defaults.
    const auto plain = [] (EngineParams&) {};

    // Expected pitches are traced from the settings. Note 60 with oscillator A at +7 and a bend of
    // -1 gives 66. B without the keyboard at oscBFreq 4 gives 60 + 2.25 × 4 = 69, which is 440 Hz.
    const Case cases[] {
        { "note 69, 44.1 kHz x4", rate44k, 69, 0.0f, plain, 440.0, 1.0 },
        { "note 69, 96 kHz x2", { 96000.0, 2 }, 69, 0.0f, plain, 440.0, 1.0 },
        { "note 69, 192 kHz x1", { 192000.0, 1 }, 69, 0.0f, plain, 440.0, 1.0 },
        { "master tune +50 cents", rate44k, 69, 0.0f, [] (EngineParams& p) { p.masterTune = 50.0f; }, hertzForNote (69.5), 1.0 },
        { "bend +2 semitones", { 96000.0, 2 }, 69, 2.0f, plain, hertzForNote (71.0), 1.0 },
        { "oscA +7 semitones, bend -1", rate44k, 60, -1.0f, [] (EngineParams& p) { p.oscAFreq = 7.0f; }, hertzForNote (66.0), 1.0 },
        { "B without keyboard plays 60 + 2.25 x oscBFreq for any key", rate44k, 40, 0.0f,
          [] (EngineParams& p) { soundOnlyB (p); p.oscBKbd = false; p.oscBFreq = 4.0f; }, 440.0, 1.0 },
        { "B fine +25 cents", { 192000.0, 1 }, 69, 0.0f,
          [] (EngineParams& p) { soundOnlyB (p); p.oscBFine = 25.0f; }, hertzForNote (69.25), 1.0 },
        // A float phase advanced by a tiny increment rounds off a little of each step.
        { "B low runs 256 times slower", rate44k, 69, 0.0f,
          [] (EngineParams& p) { soundOnlyB (p); p.oscBLo = true; p.oscBFreq = 24.0f; }, 1760.0 / 256.0, 3.0, 0.5 },
        // A restarts at B's period, although B is silent: one upward crossing per period of B.
        { "sync to a silent B", rate44k, 69, 0.0f,
          [] (EngineParams& p)
          {
              p.oscASync = true;
              p.oscBFreq = -5.0f;
          },
          hertzForNote (64.0), 1.0 },
    };

    // Denormals are flushed to zero for this scope, as on an audio thread, so decaying filter
    // states stay cheap to compute.
    juce::ScopedNoDenormals noDenormals;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Voice 12 has the largest pitch character of all; with "drift" at 0 it must not show.
        VoiceRig rig (c.rate, 12);
        // setUp runs before start and before the first updateBlock, so the note plays under the
        // case's params from its first block.
        c.setUp (rig.params);
        rig.bendSemitones = c.bend;
        // Previous pitch -1, where the glide tests pass the previous note instead; legato off.
        rig.voice.start (c.note, 1.0f, -1.0f, false);

        rig.render (0.1); // let the filter and the output one-pole settle
        const auto signal = rig.render (c.seconds);

        // Compared in cents, so the same tolerance holds at every frequency.
        EXPECT_NEAR (centsBetween (measuredFrequency (signal, rig.oversampledRate), c.expectedHz), 0.0, c.toleranceCents);
    }
}

TEST (VoicePitch, IncrementsStayBelowTheLimit)
{
    // Note 127 plus 48 semitones on both oscillators asks for a frequency above the oversampled
    // rate. The per-sample increments must come out at exactly the 0.45 cap.
    VoiceRig rig (rate44k);
    rig.params.oscAFreq = 48.0f;
    rig.params.oscBFreq = 48.0f;
    rig.voice.start (127, 1.0f, -1.0f, false);
    // One short render is enough for the increments to be computed.
    rig.render (0.01);

    EXPECT_FLOAT_EQ (rig.voice.incrementA, 0.45f);
    EXPECT_FLOAT_EQ (rig.voice.incrementB, 0.45f);
}

//==============================================================================
// A float pitch stepped by a vanishing fraction of the remaining interval stalls short of the
// target; the voice keeps the glide as an offset that keeps shrinking.
TEST (VoiceGlide, ConvergesOnTheTarget)
{
    // A glide of 12 semitones up or down, at each rate, including one that ends at note 120.
    struct Case
    {
        Rate rate;
        int from;
        int to;
    };

    const Case cases[] {
        { rate44k, 57, 69 },
        { { 48000.0, 4 }, 69, 81 },
        { { 96000.0, 2 }, 93, 81 },
        { { 192000.0, 1 }, 64, 76 },
        { { 192000.0, 1 }, 108, 120 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate.oversampled() << " Hz, " << c.from << " to " << c.to);
        // Blocks of 512 host samples, whatever the oversampling.
        VoiceRig rig (c.rate, 0, 512 * c.rate.oversampling);
        rig.params.glideTime = 2.0f; // "glide" 10
        // Glide mode 1 is set so that the second note glides from the first.
        rig.params.glideMode = 1;
        rig.voice.start (c.from, 1.0f, -1.0f, false);
        // The second note gets the first note's pitch as its previous pitch, which starts a
        // 12-semitone glide.
        rig.voice.start (c.to, 1.0f, (float) c.from, false);

        rig.render (2.0);
        // After 2 s the remaining gap should be 12·e^-5 ≈ 0.081 semitones: an exponential approach
        // with five time constants in 2 s.
        EXPECT_NEAR (std::abs (rig.voice.targetPitch - rig.voice.currentPitch), 12.0 * std::exp (-5.0), 0.002);

        // Another 2 s would ideally leave 12·e^-10 ≈ 0.0005. Staying under 0.01 shows the glide
        // does not stall short of the target.
        rig.render (2.0);
        EXPECT_LT (std::abs (rig.voice.targetPitch - rig.voice.currentPitch), 0.01f);
    }
}

TEST (VoiceGlide, OffJumpsAndLegatoKeepsThePitch)
{
    VoiceRig rig (rate44k);
    rig.voice.start (60, 1.0f, -1.0f, false);
    rig.voice.start (72, 1.0f, 60.0f, false);
    // With glideTime at 0 a single sample reaches the new note.
    rig.renderBlock (1);
    EXPECT_EQ (rig.voice.currentPitch, 72.0f); // "glide" 0: the coefficient is 1

    rig.params.glideTime = 0.5f;
    // Glide mode 2 with 0.5 s of glide time, so the pitch moves only part of the way within 0.1 s.
    rig.params.glideMode = 2;
    rig.voice.start (60, 1.0f, 72.0f, false);
    rig.render (0.1);
    const float midGlide = rig.voice.currentPitch;
    // Confirms the pitch is still mid-glide, so the legato check below sees an unfinished glide.
    ASSERT_GT (midGlide, 60.5f);

    // With legatoHold set and legato passed to start, the new note keeps the current pitch and
    // glides from there.
    rig.voice.legatoHold = true;
    rig.voice.start (67, 1.0f, midGlide, true);
    EXPECT_EQ (rig.voice.currentPitch, midGlide);
    EXPECT_EQ (rig.voice.ampEnv.stage, Envelope::sustainStage); // held legato leaves the envelopes running
    rig.render (2.0);
    // Two more seconds bring the held glide to the new note, 67.
    EXPECT_NEAR (rig.voice.currentPitch, 67.0f, 1e-4f);
}

//==============================================================================
TEST (VoiceEnvelopeTimes, FollowKnobsRevisionAndDrift)
{
    // An attack from 0 reaches full level after this share of its time.
    const double attackShare = std::log (1.0 / (1.0 - 1.0 / 1.28)) / 24.228573;

    // Which revision (filtRev) and attack knob; the expected time is the length of the attack
    // stage in seconds.
    struct Case
    {
        const char* what;
        int filtRev;
        float attack;
        double expectedSeconds;
    };

    // Revision 1/2 (filtRev 0) shortens the same knob's time to 0.9 of revision 3's.
    const Case cases[] {
        { "knob 5, rev 3", 1, 0.5f, 0.356663555 * attackShare },
        { "knob 5, rev 1/2 runs 10 % faster", 0, 0.5f, 0.356663555 * attackShare * 0.9 },
        { "knob 10, rev 3", 1, 1.0f, 35.1031075 * attackShare },
        { "knob 10, rev 1/2", 0, 1.0f, 35.1031075 * attackShare * 0.9 },
    };

    const double oversampledRate = rate44k.oversampled();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Both envelopes are checked with the same knob: the amp attack in one pass, the filter
        // attack in the other.
        for (auto filterEnvelope : { false, true })
        {
            Voice voice;
            voice.prepare (oversampledRate, 0, 4);
            auto params = withoutDrift();
            params.filtRev = c.filtRev;
            (filterEnvelope ? params.fAtk : params.aAtk) = c.attack;
            voice.start (60, 1.0f, -1.0f, false);
            // One parameter update sets the envelope rates from the knobs before counting begins.
            voice.updateBlock (params, 0.001f);

            auto& envelope = filterEnvelope ? voice.filterEnv : voice.ampEnv;
            long samples = 0;

            // Counts samples until the envelope leaves its attack stage.
            while (envelope.stage == Envelope::attackStage)
            {
                envelope.next();
                ++samples;
            }

            // The float level accumulates rounding over long attacks.
            EXPECT_NEAR (samples / oversampledRate, c.expectedSeconds, std::max (2.0 / oversampledRate, c.expectedSeconds * 0.001));
        }
    }
}

TEST (VoiceEnvelopeTimes, DriftScalesTimesOfEachVoice)
{
    // Slot 2's time character is -1: at full drift its envelopes run 0.64 to 0.91 times as long.
    const double oversampledRate = rate44k.oversampled();
    // Attack lengths in samples: index 0 without drift, index 1 at full drift.
    long attackSamples[2] {};
    float timeScale = 0.0f;

    for (auto drift : { 0.0f, 1.0f })
    {
        Voice voice;
        voice.prepare (oversampledRate, 2, 4);
        auto params = withoutDrift();
        // Voice slot 2 is used in both passes, so only the drift amount differs.
        params.drift = drift;
        params.aAtk = 0.75f;
        voice.start (60, 1.0f, -1.0f, false);
        voice.updateBlock (params, 0.001f);
        // Scale the voice's drift value (index 4) gives the times: 1 + value × 0.3. Only the value
        // from the full-drift pass is kept for the checks.
        timeScale = 1.0f + voice.driftValue (4, drift, 1.0f) * 0.3f;

        auto& samples = attackSamples[drift > 0.0f ? 1 : 0];

        while (voice.ampEnv.stage == Envelope::attackStage)
        {
            voice.ampEnv.next();
            ++samples;
        }
    }

    EXPECT_GE (timeScale, 0.64f);
    EXPECT_LE (timeScale, 0.91f);
    // The attack at full drift should be longer by exactly the scale, within 0.1 %.
    EXPECT_NEAR ((double) attackSamples[1] / (double) attackSamples[0], timeScale, 0.001);
}

TEST (VoiceEnvelopeTimes, ReleaseOffFallsToTheFloor)
{
    // With "relOn" off, even "aRel" 10 (82 s) releases in 7 ms to -46 dB; the filter's floor is 2 ms.
    const double oversampledRate = rate44k.oversampled();
    Voice voice;
    voice.prepare (oversampledRate, 0, 4);
    auto params = withoutDrift();
    params.relOn = false;
    params.aRel = 1.0f;
    params.fRel = 1.0f;
    voice.start (60, 1.0f, -1.0f, false);
    voice.updateBlock (params, 0.001f);

    // Both envelopes are put in sustain at full level, so the release starts from 1.
    for (auto* envelope : { &voice.filterEnv, &voice.ampEnv })
    {
        envelope->stage = Envelope::sustainStage;
        envelope->level = 1.0f;
    }

    // The release is taken with the tail on, with relOn off as set above.
    voice.release (true);

    // Each envelope is read after its own floor time: 7 ms for the amp envelope, 2 ms for the
    // filter envelope.
    for (auto [envelope, seconds] : { std::pair { &voice.ampEnv, 0.007 }, std::pair { &voice.filterEnv, 0.002 } })
    {
        const auto samples = (long) std::lround (seconds * oversampledRate);
        float level = 1.0f;

        for (long i = 0; i < samples; ++i)
            level = envelope->next();

        // e^-5.3 ≈ 0.005, about -46 dB: the level both floors must reach.
        EXPECT_NEAR (level, std::exp (-5.3), 2e-4);
    }
}

//==============================================================================
TEST (VoiceRamps, BlockRampRules)
{
    BlockRamp ramp;
    // An unprimed ramp jumps to its first target with zero step.
    ramp.setTarget (0.5f, 4);
    EXPECT_EQ (ramp.current, 0.5f); // an unprimed ramp starts at its target
    EXPECT_EQ (ramp.step, 0.0f);

    // A new target sets the step to (1.5 - 0.5) / 4 = 0.25 per sample.
    ramp.setTarget (1.5f, 4);
    std::vector<float> values;

    for (int i = 0; i < 4; ++i)
    {
        // advance adds the step before the value is read, so the first value is already 0.75.
        ramp.advance();
        values.push_back (ramp.current);
    }

    EXPECT_EQ (values, (std::vector<float> { 0.75f, 1.0f, 1.25f, 1.5f })); // the step comes first

    // finishBlock snaps the current value to the target, so rounding left after a block's steps
    // cannot build up.
    ramp.current = 1.49f;
    ramp.finishBlock();
    EXPECT_EQ (ramp.current, 1.5f);

    // Setting the target a ramp already has snaps it there with zero step, even from 1.2.
    ramp.current = 1.2f;
    ramp.setTarget (1.5f, 4); // the same target holds still
    EXPECT_EQ (ramp.current, 1.5f);
    EXPECT_EQ (ramp.step, 0.0f);

    ramp.setTarget (2.0f, 0); // an empty block counts as one sample
    // From 1.5 to 2.0 over a single sample gives a step of 0.5.
    EXPECT_EQ (ramp.step, 0.5f);
}

TEST (VoiceRamps, CutoffFollowsTheSmootherAndANewNoteStartsAtTheKnobs)
{
    const double oversampledRate = rate44k.oversampled();
    // Blocks of 512 oversampled samples.
    VoiceRig rig (rate44k, 0, 512);
    rig.params.cutoff = 0.0f;
    rig.voice.start (60, 1.0f, -1.0f, false);
    rig.renderBlock (512);
    // The cutoff smoother starts at the knob, so an unmoved knob leaves it at 0.
    EXPECT_EQ (rig.voice.smoothedCutoff, 0.0f);

    rig.params.cutoff = 1.0f;
    // A jump of the knob to 1, followed by 300 samples rendered directly into the rig's buffers.
    rig.voice.updateBlock (rig.params, 0.001f);
    rig.voice.render (rig.params, rig.left.data(), rig.right.data(), 300, rig.modulation.data(), 0.0f, 0.0f, 1.0f, 1.0f);
    // A one-pole smoother with a 15 ms time constant. 176400 × 0.015 = 2646 samples, so after 300
    // samples the smoother has covered 1 - e^(-300/2646) ≈ 0.107 of the jump.
    const double share = 1.0 - std::exp (-300.0 / (oversampledRate * 0.015));
    EXPECT_NEAR (rig.voice.smoothedCutoff, share, 1e-6);
    // The cutoff ramp ends the block on the smoother's value.
    EXPECT_EQ (rig.voice.cutoffRamp.current, rig.voice.smoothedCutoff);

    rig.renderBlock (512);
    // The smoother continues across calls: 300 + 512 = 812 samples since the jump.
    EXPECT_NEAR (rig.voice.smoothedCutoff, 1.0 - std::exp (-812.0 / (oversampledRate * 0.015)), 1e-6);

    rig.params.cutoff = 0.3f;
    rig.params.mixA = 0.4f;
    // A new note starts its smoothed cutoff and its mix ramps at the current knobs, not where the
    // last note left them.
    rig.voice.start (62, 1.0f, -1.0f, false);
    rig.renderBlock (64);
    EXPECT_EQ (rig.voice.smoothedCutoff, 0.3f);
    EXPECT_EQ (rig.voice.mixARamp.current, 0.4f);
}

//==============================================================================
// The steal fade runs sample by sample; blocks of one sample show each step.
struct StealFixture : public ::testing::Test
{
    // Blocks of one sample, and sustain at full level, so the fade starts from an amp envelope of
    // 1.
    StealFixture() : rig (rate44k, 0, 1) { rig.params.aSus = 1.0f; }

    void playFirstNote()
    {
        rig.voice.start (60, 1.0f, -1.0f, false);
        // 20 ms reaches sustain, which the assert confirms.
        rig.render (0.02);
        ASSERT_EQ (rig.voice.ampEnv.stage, Envelope::sustainStage);
    }

    // What one sample shows: the fade gain, the note playing, and the left output.
    struct Step
    {
        float fadeGain;
        int note;
        float output;
    };

    // Renders n single-sample blocks, recording the voice's state after each one.
    std::vector<Step> renderSteps (int n)
    {
        std::vector<Step> steps;

        for (int i = 0; i < n; ++i)
        {
            std::vector<float> out;
            rig.renderBlock (1, &out);
            steps.push_back ({ rig.voice.fadeGain, rig.voice.note, out[0] });
        }

        return steps;
    }

    static constexpr int fadeOutSamples = 441; // 2.5 ms at 176.4 kHz
    // One millisecond at 176.4 kHz; fractional, so the gain steps by 1 / 176.4.
    static constexpr double fadeInSamples = 176.4;
    VoiceRig rig;
};

TEST_F (StealFixture, FadesOutThenTheNewNoteFadesIn)
{
    playFirstNote();
    // Asks for note 72 at velocity 0.5 from source 3. The voice keeps playing note 60 while it
    // fades out.
    rig.voice.startOrSteal (72, 0.5f, 64.0f, 3);
    EXPECT_TRUE (rig.voice.stealing);
    EXPECT_EQ (rig.voice.note, 60);

    const auto steps = renderSteps (1000);
    // The sample at which the voice first reports the new note.
    const auto switchAt = std::find_if (steps.begin(), steps.end(), [] (const Step& s) { return s.note == 72; }) - steps.begin();

    // The switch lands within two samples of the 441-sample fade-out.
    ASSERT_GE (switchAt, fadeOutSamples - 2);
    ASSERT_LE (switchAt, fadeOutSamples);

    // The fade-out is linear: after i + 1 samples the gain is 1 - (i + 1) / 441.
    for (long i = 0; i < switchAt; ++i)
        ASSERT_NEAR (steps[(size_t) i].fadeGain, 1.0 - (i + 1) / (double) fadeOutSamples, 1e-4) << i;

    // At the switch the gain is 0 and the sample is silent.
    EXPECT_EQ (steps[(size_t) switchAt].fadeGain, 0.0f);
    EXPECT_EQ (steps[(size_t) switchAt].output, 0.0f);

    // The fade-in rises by 1 / 176.4 per sample.
    for (long j = 1; j < 176; ++j)
        ASSERT_NEAR (steps[(size_t) (switchAt + j)].fadeGain, j / fadeInSamples, 1e-4) << j;

    // By 177 samples after the switch the gain is clamped at 1, and the steal has finished.
    EXPECT_EQ (steps[(size_t) switchAt + 177].fadeGain, 1.0f);
    EXPECT_FALSE (rig.voice.stealing);
    EXPECT_EQ (rig.voice.source, 3);
    EXPECT_EQ (rig.voice.velocity, 0.5f);
    EXPECT_EQ (rig.voice.currentPitch, 72.0f); // a pending note starts without glide
    EXPECT_EQ (rig.voice.fadeStep, 0.0f);
}

TEST_F (StealFixture, ALetGoDuringTheFadeLeavesTheVoiceSilentButSounding)
{
    playFirstNote();
    rig.voice.startOrSteal (72, 1.0f, -1.0f, 0);
    // 100 samples into the 441-sample fade-out.
    renderSteps (100);
    rig.voice.stealing = false; // all notes off with tails during the fade
    rig.voice.release (true);

    // Without a steal in progress, the fade still runs down and stops at 0, and no pending note
    // takes over.
    const auto steps = renderSteps (400);

    EXPECT_EQ (steps.back().fadeGain, 0.0f);
    EXPECT_EQ (rig.voice.fadeStep, 0.0f);
    // Note 60 stays, and the voice keeps sounding, silent, until its own release ends.
    EXPECT_EQ (rig.voice.note, 60);
    EXPECT_TRUE (rig.voice.isSounding());

    // The fade ends near sample 341, so every sample from 350 on is exactly 0.
    for (size_t i = 350; i < steps.size(); ++i)
        ASSERT_EQ (steps[i].output, 0.0f);
}

// A voice whose release ends during the fade starts its pending note at the next block, at full
// level, and releases it at once when its key went up meanwhile and the pedal does not hold it.
TEST_F (StealFixture, AVoiceEndingInsideTheFadeStartsThePendingNoteNextBlock)
{
    // Whether the pending note's key went up, whether that note follows the pedal, whether the
    // pedal is down, and whether the note should start already released.
    struct Case
    {
        bool keyUp;
        bool honoursSustain;
        bool pedalDown;
        bool releasedAtStart;
    };

    // The note starts released only when its key is up and either the pedal is up or the note does
    // not follow it.
    const Case cases[] {
        { false, true, false, false },
        { true, true, false, true },
        { true, true, true, false },
        { true, false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "key up " << c.keyUp << ", honours pedal " << c.honoursSustain << ", pedal down " << c.pedalDown);
        // Re-preparing resets the voice between cases.
        rig.voice.prepare (rig.oversampledRate, 0, 4);
        playFirstNote();
        rig.voice.release (true);

        // Into the linear tail, with less than a millisecond of it left.
        while (! (rig.voice.ampEnv.stage == Envelope::tailStage && rig.voice.ampEnv.level < 1e-5f))
            rig.renderBlock (1);

        rig.voice.startOrSteal (72, 1.0f, -1.0f, 5);
        // These two fields are set directly, as if a key-up had arrived during the fade.
        rig.voice.pendingReleased = c.keyUp;
        rig.voice.pendingHonoursSustain = c.honoursSustain;
        // The pedal state reaches the voice through the params on the next block.
        rig.params.sustain = c.pedalDown;

        // 250 samples, fewer than the 441 of the fade-out. The old note ends in this block while
        // the steal is still pending.
        rig.renderBlock (250);
        ASSERT_FALSE (rig.voice.isSounding());
        ASSERT_TRUE (rig.voice.stealing);
        EXPECT_GT (rig.voice.fadeGain, 0.0f);

        // The next block starts the pending note.
        rig.renderBlock (1);
        EXPECT_EQ (rig.voice.note, 72);
        EXPECT_EQ (rig.voice.source, 5);
        // The new note starts at full gain, with no fade-in.
        EXPECT_EQ (rig.voice.fadeGain, 1.0f);
        EXPECT_EQ (rig.voice.fadeStep, 0.0f);
        EXPECT_FALSE (rig.voice.stealing);
        EXPECT_FALSE (rig.voice.pendingReleased);
        EXPECT_EQ (rig.voice.released, c.releasedAtStart);
        // A note that starts released skips its attack.
        EXPECT_EQ (rig.voice.ampEnv.stage == Envelope::attackStage, ! c.releasedAtStart);
    }
}

TEST (VoiceSilence, ZeroMixIsSilentButStillSounds)
{
    VoiceRig rig (rate44k);
    rig.params.mixA = 0.0f;
    rig.params.mixB = 0.0f;
    rig.params.mixNoise = 0.0f;
    // B's saw is on but every mix level is 0.
    rig.params.oscBSaw = true;
    rig.voice.start (60, 1.0f, -1.0f, false);
    const auto out = rig.render (0.05);

    // Every sample is exactly zero, yet the amp envelope sits at full level.
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.0f; }));
    EXPECT_TRUE (rig.voice.isSounding());
    EXPECT_EQ (rig.voice.ampEnv.level, 1.0f);

    rig.voice.kill();
    // A marker value, so any write by render would show.
    std::fill (rig.left.begin(), rig.left.end(), 7.0f);
    rig.voice.render (rig.params, rig.left.data(), rig.right.data(), 64, rig.modulation.data(), 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ (rig.left[0], 7.0f); // nothing rendered for a silent voice
}

//==============================================================================
namespace
{
// Samples per lane per block.
constexpr int laneBlock = 256;

// Four voices of one lane group played twice: through their own filters, and through the lanes.
struct LaneRig
{
    // Every lane stream interleaves four lanes, so lane l of sample i sits at 4·i + l; each is 4 ×
    // laneBlock long.
    LaneRig()
        : filterInput (4 * laneBlock), g (filterInput.size()), k (filterInput.size()), inputGain (filterInput.size()),
          outputGain (filterInput.size()), laneOutput (filterInput.size()), voiceGainLeft (filterInput.size()),
          voiceGainRight (filterInput.size()), modulation (laneBlock, 0.0f)
    {
    }

    // The same buffers for every lane; the lane index picks the slots each voice writes.
    LaneStreams streamsFor (int lane)
    {
        return { filterInput.data(), g.data(), k.data(), inputGain.data(), outputGain.data(), voiceGainLeft.data(),
                 voiceGainRight.data(), lane };
    }

    // Returns the active flags of the block; adds the lane route to the mix.
    std::array<bool, 4> renderLaneBlock (std::array<Voice, 4>& voices, const EngineParams& params,
                                         float* mixLeft, float* mixRight)
    {
        std::array<bool, 4> active {};

        // Each voice writes its own lane's slots and reports whether it was active in this block.
        for (int lane = 0; lane < 4; ++lane)
            active[(size_t) lane] = voices[(size_t) lane].renderLanes (params, laneBlock, modulation.data(), bend, detune[lane],
                                                                      gainLeft[lane], gainRight[lane], streamsFor (lane));

        const auto first = std::find (active.begin(), active.end(), true);

        // With no active lane, the filter and the mix are skipped, and the lane state is left as
        // it was.
        if (first == active.end())
            return active;

        // The first active voice's filter supplies the revision and drive for the whole group.
        const auto& reference = voices[(size_t) (first - active.begin())].filter;
        LaneFilterGroup group { &state, filterInput.data(), g.data(), k.data(), inputGain.data(), outputGain.data(),
                                laneOutput.data(), { active[0], active[1], active[2], active[3] } };
        filterLanes1 (group, laneBlock, reference.revision3, reference.drive, 0.003f);

        // Adds each active lane's filtered output, times that lane's gains, into the mix.
        Voice::addLaneOutput (mixLeft, mixRight, laneBlock, laneOutput.data(), voiceGainLeft.data(), voiceGainRight.data(),
                              active.data());

        return active;
    }

    std::vector<float> filterInput, g, k, inputGain, outputGain, laneOutput, voiceGainLeft, voiceGainRight, modulation;
    LaneFilterState state;
    float bend = 0.3f;
    // Detune, left gain and right gain per lane, indexed by voice.
    float detune[4] { -12.5f, 0.0f, 4.0f, 12.5f };
    float gainLeft[4] { 1.26f, 1.0f, 0.9f, 0.6f };
    float gainRight[4] { 0.6f, 1.0f, 1.1f, 1.26f };
};
} // namespace

TEST (VoiceLanes, LaneRouteMatchesTheOneVoiceRoute)
{
    struct Patch
    {
        const char* what;
        void (*setUp) (EngineParams&);
        bool wheel;
        // The default tolerance of 1e-4 applies unless a patch sets its own.
        float tolerance = 1e-4f; // the largest difference between the two routes' mixes
    };

    // Each patch switches on a different part of the voice, so the two routes are compared on each
    // part.
    const Patch patches[] {
        { "saw with drift", [] (EngineParams& p) { p.cutoff = 0.7f; p.reso = 0.3f; p.drift = 0.6f; }, false },
        { "pulse with sync",
          [] (EngineParams& p)
          {
              p.oscASaw = false;
              p.oscAPulse = true;
              p.oscAPW = 0.3f;
              p.oscASync = true;
              p.oscBSaw = true;
              p.oscBFreq = -7.0f;
              p.mixB = 0.5f;
              p.cutoff = 0.8f;
              p.wmPWA = true;
          },
          true },
        { "poly-mod, wheel and envelopes",
          [] (EngineParams& p)
          {
              p.oscBTri = true;
              p.oscBPulse = true;
              p.mixB = 0.3f;
              p.pmOscB = 0.6f;
              p.pmFiltEnv = 0.4f;
              p.pmToFreqA = true;
              p.pmToPWA = true;
              p.pmToFilter = true;
              p.wmFreqB = true;
              p.wmFilter = true;
              p.filtEnvAmt = 0.5f;
              p.fAtk = 0.3f;
              p.fDec = 0.4f;
              p.fSus = 0.2f;
              p.cutoff = 0.4f;
              p.velFilter = 0.5f;
              p.velAmp = 0.5f;
          },
          true },
        { "rev 1/2 with noise",
          [] (EngineParams& p)
          {
              p.filtRev = 0;
              p.filtKbd = 1;
              p.reso = 0.6f;
              p.cutoff = 0.6f;
              p.mixNoise = 0.5f;
          },
          false },
        // Self-oscillating, it carries the lane filter's other rounding of y / 3.4 furthest: how far
        // moves with the last bits of the controls (7.6e-5 with the controls in double, 1.4e-4 in float).
        { "high resonance, rev 3", [] (EngineParams& p) { p.reso = 1.0f; p.cutoff = 0.45f; p.filtEnvAmt = 0.3f; p.fDec = 0.5f; p.fSus = 0.0f; }, false, 2e-4f },
        { "high resonance, rev 1/2", [] (EngineParams& p) { p.filtRev = 0; p.reso = 0.95f; p.cutoff = 0.5f; p.mixB = 0.5f; p.oscBSaw = true; }, false },
    };

    const double oversampledRate = rate44k.oversampled();
    const int notes[4] { 48, 55, 64, 71 };
    const float velocities[4] { 1.0f, 0.4f, 0.8f, 0.1f };
    juce::ScopedNoDenormals noDenormals;

    for (const auto& patch : patches)
    {
        SCOPED_TRACE (patch.what);
        EngineParams params;
        // A short amp release, so the voice let go with a tail ends within the 16 blocks.
        params.aRel = 0.05f;
        patch.setUp (params);

        std::array<Voice, 4> direct, lanes;
        LaneRig rig;

        for (int v = 0; v < 4; ++v)
        {
            direct[(size_t) v].prepare (oversampledRate, v, 4);
            direct[(size_t) v].start (notes[v], velocities[v], -1.0f, false);
            // The lane-route voices are copies made after start, so both sets begin in identical
            // states.
            lanes[(size_t) v] = direct[(size_t) v];
        }

        // The wheel patches get one sine cycle of modulation per block, between -0.5 and 0.5.
        if (patch.wheel)
            for (int i = 0; i < laneBlock; ++i)
                rig.modulation[(size_t) i] = 0.5f * (float) std::sin (2.0 * pi * i / laneBlock);

        std::vector<float> directLeft (laneBlock), directRight (laneBlock), laneLeft (laneBlock), laneRight (laneBlock);
        float largestDifference = 0.0f, loudest = 0.0f;

        for (int blockIndex = 0; blockIndex < 16; ++blockIndex)
        {
            // Halfway: voice 0 is stolen, voices 1 and 3 are let go and end.
            if (blockIndex == 8)
            {
                // The same events go to both sets, so they stay comparable.
                for (auto* set : { &direct, &lanes })
                {
                    (*set)[0].startOrSteal (60, 0.9f, -1.0f, 1);
                    (*set)[1].release (true);
                    (*set)[3].release (false);
                }
            }

            // Parameter updates only for voices that still sound, as in VoiceRig.
            for (auto* set : { &direct, &lanes })
                for (auto& voice : *set)
                    if (voice.isSounding())
                        voice.updateBlock (params, (float) (laneBlock / oversampledRate));

            std::fill (directLeft.begin(), directLeft.end(), 0.0f);
            std::fill (directRight.begin(), directRight.end(), 0.0f);
            std::fill (laneLeft.begin(), laneLeft.end(), 0.0f);
            std::fill (laneRight.begin(), laneRight.end(), 0.0f);

            // The one-voice route: each voice filters and adds itself into the shared mix.
            for (int v = 0; v < 4; ++v)
                direct[(size_t) v].render (params, directLeft.data(), directRight.data(), laneBlock, rig.modulation.data(), rig.bend,
                                           rig.detune[v], rig.gainLeft[v], rig.gainRight[v]);

            const auto active = rig.renderLaneBlock (lanes, params, laneLeft.data(), laneRight.data());
            // Voice 3, let go without a tail, is inactive from block 8 on, while it was active in
            // every block before.
            EXPECT_EQ (active[3], blockIndex < 8);

            for (int i = 0; i < laneBlock; ++i)
            {
                // The largest difference between the two routes, over both channels and every
                // block.
                largestDifference = std::max ({ largestDifference, std::abs (directLeft[(size_t) i] - laneLeft[(size_t) i]),
                                                std::abs (directRight[(size_t) i] - laneRight[(size_t) i]) });
                loudest = std::max (loudest, std::abs (directLeft[(size_t) i]));
            }
        }

        ::testing::Test::RecordProperty (patch.what, (testing::Message() << largestDifference << " of " << loudest).GetString());
        // Each patch must sound, so a near-zero difference means something.
        EXPECT_GT (loudest, 0.05f);
        EXPECT_LE (largestDifference, patch.tolerance);
    }
}

TEST (VoiceLanes, SilentVoicesLeaveTheirLanesAlone)
{
    const double oversampledRate = rate44k.oversampled();
    std::array<Voice, 4> voices;
    LaneRig rig;

    for (int v = 0; v < 4; ++v)
        voices[(size_t) v].prepare (oversampledRate, v, 4);

    // Only voices 0 and 2 play; lanes 1 and 3 stay silent.
    voices[0].start (57, 1.0f, -1.0f, false);
    voices[2].start (64, 1.0f, -1.0f, false);

    // A ringing state in the silent lanes, and marks in their stream slots.
    for (int stage = 0; stage < 4; ++stage)
        for (int lane : { 1, 3 })
        {
            // Nonzero state in the silent lanes, so any write to them would show.
            rig.state.state[stage][lane] = 0.25f + 0.1f * (float) stage;
            rig.state.output[stage][lane] = -0.125f * (float) stage;
        }

    rig.state.lastOutput[1] = 0.375f;
    rig.state.lastOutput[3] = -0.5f;

    // Marks in the silent lanes' stream slots, so any filter run over them would move their state.
    for (size_t i = 0; i < rig.filterInput.size(); i += 4)
        for (size_t lane : { 1u, 3u })
        {
            rig.filterInput[i + lane] = 0.5f;
            rig.g[i + lane] = 0.2f;
            rig.k[i + lane] = 1.0f;
            rig.inputGain[i + lane] = 1.0f;
            rig.outputGain[i + lane] = 1.0f;
        }

    // Snapshots for the comparisons after four blocks.
    const auto stateBefore = rig.state;
    const auto inputsBefore = rig.filterInput;
    std::vector<float> left (laneBlock), right (laneBlock);
    EngineParams params;

    for (int blockIndex = 0; blockIndex < 4; ++blockIndex)
    {
        const auto active = rig.renderLaneBlock (voices, params, left.data(), right.data());
        EXPECT_EQ (active, (std::array<bool, 4> { true, false, true, false }));
    }

    for (int lane : { 1, 3 })
    {
        // Compares bit for bit, so even a change in sign or rounding would fail.
        EXPECT_EQ (std::memcmp (&rig.state.lastOutput[lane], &stateBefore.lastOutput[lane], sizeof (float)), 0);

        for (int stage = 0; stage < 4; ++stage)
        {
            EXPECT_EQ (rig.state.state[stage][lane], stateBefore.state[stage][lane]);
            EXPECT_EQ (rig.state.output[stage][lane], stateBefore.output[stage][lane]);
        }

        // Silent voices do not write their stream slots.
        for (size_t i = (size_t) lane; i < rig.filterInput.size(); i += 4)
            ASSERT_EQ (rig.filterInput[i], inputsBefore[i]);
    }

    // The playing lanes did run through the filter.
    EXPECT_NE (rig.state.lastOutput[0], 0.0f);
    EXPECT_NE (rig.state.lastOutput[2], 0.0f);
}

// A group's mix adds each active lane's output times its gains, lane after lane at every sample, bit
// for bit as one voice after the other would, in whole runs of four samples and in the rest; what an
// inactive lane holds, a NaN even, never reaches the mix.
TEST (VoiceLanes, GroupMixAddsItsActiveLanesInOrder)
{
    struct Case
    {
        int numSamples;
        std::array<bool, 4> active;
    };

    // 13 samples is three runs of four plus one more; 0 samples must leave the mix untouched.
    const Case cases[] { { 13, { true, true, true, true } }, { 9, { false, true, false, true } },
                         { 3, { true, false, false, false } }, { 8, { false, false, true, false } }, { 0, { true, true, true, true } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numSamples);
        const auto size = (size_t) (4 * 16);
        std::vector<float> output (size), gainLeft (size), gainRight (size);

        for (size_t i = 0; i < size; ++i)
        {
            const bool laneActive = c.active[i % 4];
            // An inactive lane holds NaN output and an infinite right gain. Mixed in, either would
            // spoil every sample it touched.
            output[i] = laneActive ? std::sin (0.7f * (float) i) * 1.3f : std::numeric_limits<float>::quiet_NaN();
            gainLeft[i] = 0.2f + 0.01f * (float) i;
            gainRight[i] = laneActive ? 1.1f - 0.013f * (float) i : std::numeric_limits<float>::infinity();
        }

        std::vector<float> left (16), right (16), expectedLeft (16), expectedRight (16);

        // A nonzero starting mix, so the function has to add rather than overwrite.
        for (size_t i = 0; i < 16; ++i)
            left[i] = right[i] = expectedLeft[i] = expectedRight[i] = 0.1f * (float) i - 0.5f;

        // The reference adds the lanes one after another at each sample, in the same order of
        // float additions.
        for (int i = 0; i < c.numSamples; ++i)
            for (size_t lane = 0; lane < 4; ++lane)
                if (c.active[lane])
                {
                    const auto at = (size_t) (4 * i) + lane;
                    expectedLeft[(size_t) i] += output[at] * gainLeft[at];
                    expectedRight[(size_t) i] += output[at] * gainRight[at];
                }

        Voice::addLaneOutput (left.data(), right.data(), c.numSamples, output.data(), gainLeft.data(), gainRight.data(),
                              c.active.data());

        // Bit-for-bit equality, not nearness.
        EXPECT_EQ (std::memcmp (left.data(), expectedLeft.data(), left.size() * sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (right.data(), expectedRight.data(), right.size() * sizeof (float)), 0);
    }
}

//==============================================================================
// Where the noise is at 0 for a block its draws are skipped and the generator jumps over them, so the
// phases a note draws at its start, and every later draw, are what drawing would have given. Two
// voices that differ only in their noise level, which moves neither oscillator nor envelope, go
// through a steal that ends inside a block and must agree on the new note's phases and the seed.
TEST (VoiceNoise, SkippedDrawsLeaveTheGeneratorWhereDrawingWould)
{
    // The same check on both routes.
    for (const bool laneRoute : { false, true })
    {
        SCOPED_TRACE (laneRoute ? "lane route" : "one-voice route");
        EngineParams silent, noisy;
        noisy.mixNoise = 0.5f;
        // The defaults must hold no noise, or the two voices would not differ only in noise.
        ASSERT_EQ (silent.mixNoise, 0.0f);
        const EngineParams* params[2] { &silent, &noisy };

        std::array<Voice, 2> voices;
        LaneRig rig;
        std::vector<float> left (laneBlock), right (laneBlock);

        for (auto& voice : voices)
        {
            // The same slot and note, so the two voices start identical.
            voice.prepare (rate44k.oversampled(), 3, 4);
            voice.start (57, 0.8f, -1.0f, false);
        }

        for (int blockIndex = 0; blockIndex < 6; ++blockIndex)
        {
            for (size_t v = 0; v < voices.size(); ++v)
            {
                auto& voice = voices[v];

                // The steal at block 2 ends inside a later block, where the new note draws its
                // phases.
                if (blockIndex == 2)
                    voice.startOrSteal (64, 0.7f, -1.0f, 1);

                voice.updateBlock (*params[v], (float) (laneBlock / rate44k.oversampled()));

                if (laneRoute)
                    voice.renderLanes (*params[v], laneBlock, rig.modulation.data(), rig.bend, 0.0f, 1.0f, 1.0f, rig.streamsFor (0));
                else
                    voice.render (*params[v], left.data(), right.data(), laneBlock, rig.modulation.data(), rig.bend, 0.0f, 1.0f, 1.0f);
            }

            // Equal seeds and phases after every block show that skipping the noise draws left the
            // generator where drawing would have.
            EXPECT_EQ (voices[0].phaseRandom.getSeed(), voices[1].phaseRandom.getSeed()) << "block " << blockIndex;
            EXPECT_EQ (voices[0].oscA.phase, voices[1].oscA.phase) << "block " << blockIndex;
            EXPECT_EQ (voices[0].oscB.phase, voices[1].oscB.phase) << "block " << blockIndex;
        }

        // Confirms the steal completed, so the new note's phases were really drawn.
        EXPECT_EQ (voices[0].note, 64); // the steal went through
        EXPECT_FALSE (voices[0].stealing);
    }
}

TEST (VoiceRealTime, RenderPathsAllocateNothing)
{
    const double oversampledRate = rate44k.oversampled();
    std::array<Voice, 4> voices;
    LaneRig rig;
    std::vector<float> left (laneBlock), right (laneBlock);
    EngineParams params;
    // Poly-mod to the filter and sync are on, so those paths run too.
    params.pmToFilter = true;
    params.oscASync = true;

    for (int v = 0; v < 4; ++v)
        voices[(size_t) v].prepare (oversampledRate, v, 4);

    // Counting starts after prepare, which sets the voices up. Only the calls below are counted.
    ScopedAllocationCounter allocations;

    // Starts on voices that are not sounding, with a previous pitch for glide.
    for (int v = 0; v < 4; ++v)
        voices[(size_t) v].startOrSteal (60 + v, 1.0f, 58.0f, 0);

    // Voice 1 is stolen while it sounds, so the steal path runs.
    voices[1].startOrSteal (70, 1.0f, -1.0f, 2);

    for (int blockIndex = 0; blockIndex < 4; ++blockIndex)
    {
        for (auto& voice : voices)
            voice.updateBlock (params, 0.001f);

        // Voice 0 renders through both routes, so both run in every block.
        voices[0].render (params, left.data(), right.data(), laneBlock, rig.modulation.data(), 0.0f, 0.0f, 1.0f, 1.0f);
        rig.renderLaneBlock (voices, params, left.data(), right.data());
    }

    // A release, a kill and a reset are also counted.
    voices[2].release (true);
    voices[3].kill();
    voices[0].reset();

    EXPECT_EQ (allocations.count(), 0u);
}
