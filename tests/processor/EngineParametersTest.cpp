/*
 * Tests how MariveltAudioProcessor turns its parameter tree into the voice engine's settings.
 * Values are set through setPlainValue, pushParametersToEngine copies them into engine.params and
 * the engine's own fields, and the tests read the results back. Knobs are checked for their 0.1
 * scaling and switches for their on/off reading. Lookup tables set the voice and unison counts,
 * and derived values cover pulse width, glide, LFO rate and the wheels. The last tests check
 * clamping in the engine's setters and that a push does not allocate.
 */
#include "processor/MariveltAudioProcessor.h"
#include "support/AllocationCounter.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
// Drives the engine's parameter intake the way an editor or host would: through the parameter tree.
class EngineParameters : public ::testing::Test
{
protected:
    // Fails with the id when the tree has no such parameter, so a renamed id shows up by name and
    // not as a wrong value.
    void set (const char* id, float plain)
    {
        ASSERT_NE (processor.parameters.getParameter (id), nullptr) << id;
        processor.setPlainValue (id, plain);
    }

    // Returns a reference into the fixture's engine, valid for the rest of the test and
    // overwritten by the next push.
    const EngineParams& push()
    {
        processor.pushParametersToEngine();
        return processor.engine.params;
    }

    // The increment is the LFO phase step per oversampled sample, so multiplying by that rate
    // gives cycles per second. For example, 2 / 176400 at 176400 Hz is 2 Hz.
    float lfoRateHz() const
    {
        return static_cast<float> (processor.engine.lfoIncrement * processor.engine.oversampledRate);
    }

    MariveltAudioProcessor processor;
};

// Indices into the LFO division choices. At 120 BPM the quarter gives 2 Hz, one cycle per beat,
// and the thirty-second gives 16 Hz.
constexpr int lfoDivQuarter = 5;
constexpr int lfoDivThirtySecond = 13;
} // namespace

// Every field reads its own parameter: a copy-pasted id shows up as a field holding another's value.
TEST_F (EngineParameters, EachFieldReadsItsOwnParameter)
{
    struct Knob
    {
        const char* id;
        float EngineParams::*field;
    };
    const Knob knobs[] = {
        { "mixA", &EngineParams::mixA },           { "mixB", &EngineParams::mixB },
        { "mixNoise", &EngineParams::mixNoise },   { "cutoff", &EngineParams::cutoff },
        { "reso", &EngineParams::reso },           { "filtEnvAmt", &EngineParams::filtEnvAmt },
        { "velFilter", &EngineParams::velFilter }, { "velAmp", &EngineParams::velAmp },
        { "fAtk", &EngineParams::fAtk },           { "fDec", &EngineParams::fDec },
        { "fSus", &EngineParams::fSus },           { "fRel", &EngineParams::fRel },
        { "aAtk", &EngineParams::aAtk },           { "aDec", &EngineParams::aDec },
        { "aSus", &EngineParams::aSus },           { "aRel", &EngineParams::aRel },
        { "pmFiltEnv", &EngineParams::pmFiltEnv }, { "pmOscB", &EngineParams::pmOscB },
        { "detune", &EngineParams::detune },       { "drift", &EngineParams::drift },
    };
    // Each knob gets its own value, 0.25, 0.70, 1.15 and so on up to 8.80, so a field reading
    // another knob's parameter is off by at least 0.045.
    for (size_t i = 0; i < std::size (knobs); ++i)
        set (knobs[i].id, 0.25f + 0.45f * static_cast<float> (i));

    struct Plain
    {
        const char* id;
        float value;
        float EngineParams::*field;
    };
    // These are passed through unscaled, so each field must equal the plain value itself.
    const Plain plains[] = {
        { "oscAFreq", -7.0f, &EngineParams::oscAFreq },  { "oscBFreq", 19.0f, &EngineParams::oscBFreq },
        { "oscBFine", -12.5f, &EngineParams::oscBFine }, { "masterTune", 33.3f, &EngineParams::masterTune },
        { "bendRange", 7.0f, &EngineParams::bendRange },
    };
    for (const auto& plain : plains)
        set (plain.id, plain.value);

    struct Switch
    {
        const char* id;
        bool EngineParams::*field;
    };
    // Each switch is flipped from its layout default, so a field left unwritten keeps the wrong value.
    const Switch switches[] = {
        { "oscASaw", &EngineParams::oscASaw },     { "oscAPulse", &EngineParams::oscAPulse },
        { "oscASync", &EngineParams::oscASync },   { "oscBSaw", &EngineParams::oscBSaw },
        { "oscBTri", &EngineParams::oscBTri },     { "oscBPulse", &EngineParams::oscBPulse },
        { "oscBLo", &EngineParams::oscBLo },       { "oscBKbd", &EngineParams::oscBKbd },
        { "relOn", &EngineParams::relOn },         { "pmToFreqA", &EngineParams::pmToFreqA },
        { "pmToPWA", &EngineParams::pmToPWA },     { "pmToFilter", &EngineParams::pmToFilter },
    };
    // Each switch is flipped from its current value, whatever its default is.
    for (const auto& s : switches)
        set (s.id, processor.getParameterValue (s.id) > 0.5f ? 0.0f : 1.0f);

    set ("filtKbd", 1.0f);
    set ("filtRev", 0.0f);
    // Sustain comes from the engine's sustain-pedal state rather than from a parameter, and the
    // push must carry it into the engine's parameters.
    processor.engine.sustainDown = true;

    const auto& p = push();
    for (const auto& knob : knobs)
        EXPECT_NEAR (p.*knob.field, processor.getParameterValue (knob.id) * 0.1f, 1e-6f) << knob.id;
    for (const auto& plain : plains)
        EXPECT_NEAR (p.*plain.field, plain.value, 1e-4f) << plain.id;
    for (const auto& s : switches)
        EXPECT_EQ (p.*s.field, processor.getParameterValue (s.id) > 0.5f) << s.id;
    EXPECT_EQ (p.filtKbd, 1);
    EXPECT_EQ (p.filtRev, 0);
    EXPECT_TRUE (p.sustain);
}

TEST_F (EngineParameters, PulseWidthSpansTwoPercentToFull)
{
    struct Case
    {
        float knob;
        float width;
    };
    // The three cases fit width = 0.02 + 0.098 × knob; for example, 5.05 gives 0.02 + 0.4949 =
    // 0.5149.
    for (const auto& c : { Case { 0.0f, 0.02f }, Case { 10.0f, 1.0f }, Case { 5.05f, 0.5149f } })
    {
        set ("oscAPW", c.knob);
        set ("oscBPW", c.knob);
        const auto& p = push();
        EXPECT_NEAR (p.oscAPW, c.width, 1e-6f) << c.knob;
        EXPECT_NEAR (p.oscBPW, c.width, 1e-6f) << c.knob;
    }
}

TEST_F (EngineParameters, GlideTimeAndMode)
{
    struct Case
    {
        float glide;
        int mode; // 0 "off", 1 "on", 2 "legato"
        float seconds;
        int expectedMode;
    };
    // The glide times fit 0.02 × knob squared: 3 gives 0.18 s, 5 gives 0.5 s and 10 gives 2 s.
    // Mode "off" becomes 1 whenever the knob is above zero.
    const Case cases[] = {
        { 0.0f, 0, 0.0f, 0 }, // "off" with the knob down does not glide
        { 3.0f, 0, 0.18f, 1 }, // "off" with the knob up glides like "on"
        { 0.0f, 1, 0.0f, 1 },
        { 5.0f, 2, 0.5f, 2 },
        { 10.0f, 0, 2.0f, 1 },
    };
    for (const auto& c : cases)
    {
        set ("glide", c.glide);
        set ("glideMode", static_cast<float> (c.mode));
        const auto& p = push();
        EXPECT_NEAR (p.glideTime, c.seconds, 1e-6f) << c.glide << " " << c.mode;
        EXPECT_EQ (p.glideMode, c.expectedMode) << c.glide << " " << c.mode;
    }
}

TEST_F (EngineParameters, WheelModulationAlwaysHasATarget)
{
    const char* ids[] = { "wmFreqA", "wmFreqB", "wmPWA", "wmPWB", "wmFilter" };
    struct Case
    {
        std::array<bool, 5> switches, expected;
    };
    // With every target off, the wheel falls back to both oscillator frequencies. Any other
    // selection passes through unchanged.
    const Case cases[] = {
        { { false, false, false, false, false }, { true, true, false, false, false } },
        { { false, false, false, false, true }, { false, false, false, false, true } },
        { { false, false, true, false, false }, { false, false, true, false, false } },
        { { false, true, false, true, false }, { false, true, false, true, false } },
    };
    for (const auto& c : cases)
    {
        for (size_t i = 0; i < c.switches.size(); ++i)
            set (ids[i], c.switches[i] ? 1.0f : 0.0f);
        const auto& p = push();
        const std::array<bool, 5> routed { p.wmFreqA, p.wmFreqB, p.wmPWA, p.wmPWB, p.wmFilter };
        EXPECT_EQ (routed, c.expected);
    }
}

TEST_F (EngineParameters, VoiceCountAndUnisonFromTheirTables)
{
    struct Case
    {
        int voicesIndex;
        bool unison;
        int unisonIndex;
        int voiceCount, unisonVoices;
    };
    // The voices table maps index 0 to 1, 6 to 8 and 9 to 16. In these cases unison voices are the
    // index plus two, and they are set even while unison is off.
    const Case cases[] = {
        { 0, false, 2, 1, 4 }, // "mono"
        { 0, true, 0, 1, 2 },
        { 6, true, 5, 8, 8 },
        { 9, false, 3, 16, 5 },
    };
    for (const auto& c : cases)
    {
        set ("voices", static_cast<float> (c.voicesIndex));
        set ("unison", c.unison ? 1.0f : 0.0f);
        set ("uniVoices", static_cast<float> (c.unisonIndex));
        push();
        EXPECT_EQ (processor.engine.voiceCount, c.voiceCount) << c.voicesIndex;
        EXPECT_EQ (processor.engine.unisonOn, c.unison) << c.voicesIndex;
        EXPECT_EQ (processor.engine.unisonVoices, c.unisonVoices) << c.unisonIndex;
    }
}

TEST_F (EngineParameters, LfoRateFreeAndSynced)
{
    struct Case
    {
        float rateKnob;
        bool sync;
        int division;
        double bpm;
        float hz, tolerance;
    };
    // Free-running, knob values 0, 7.64 and 10 give about 0.015, 5.74 and 30 Hz. Synced, the rate
    // is the tempo in beats per second times the division: 1/1 at 120 BPM is 0.5 Hz, and a quarter
    // at 90 BPM is 1.5 Hz.
    const Case cases[] = {
        { 0.0f, false, 0, 120.0, 0.015f, 1e-6f },
        { 7.64f, false, 0, 120.0, 5.74f, 0.01f },
        { 10.0f, false, 0, 120.0, 30.01f, 0.01f },
        { 7.64f, true, lfoDivThirtySecond, 120.0, 16.0f, 1e-5f },
        { 7.64f, true, lfoDivQuarter, 120.0, 2.0f, 1e-6f },
        { 0.0f, true, 0, 120.0, 0.5f, 1e-6f }, // "1/1": the knob no longer matters
        { 7.64f, true, lfoDivQuarter, 90.0, 1.5f, 1e-6f },
    };
    for (const auto& c : cases)
    {
        set ("lfoRate", c.rateKnob);
        set ("lfoSync", c.sync ? 1.0f : 0.0f);
        set ("lfoDiv", static_cast<float> (c.division));
        processor.hostBpm = c.bpm;
        push();
        EXPECT_NEAR (lfoRateHz(), c.hz, c.tolerance) << c.rateKnob << " " << c.division << " " << c.bpm;
    }
}

TEST_F (EngineParameters, LfoIncrementFollowsTheOversampledRate)
{
    set ("lfoSync", 1.0f);
    set ("lfoDiv", static_cast<float> (lfoDivQuarter));
    // An oversampled rate of 176400 Hz with a quarter division at the default 120 BPM gives a 2 Hz
    // LFO, so the increment is exactly 2 / 176400 in float.
    processor.engine.oversampledRate = 176400.0;
    push();
    EXPECT_EQ (processor.engine.lfoIncrement, static_cast<float> (2.0 / 176400.0));
}

TEST_F (EngineParameters, LfoShapesMixAndAmount)
{
    set ("lfoSaw", 1.0f);
    set ("lfoTri", 0.0f);
    set ("lfoSqr", 1.0f);
    // A source mix of 2.5 and an amount of 10 both scale by 0.1, to 0.25 and 1.0.
    set ("lfoSrcMix", 2.5f);
    set ("lfoAmount", 10.0f);
    push();
    const auto& engine = processor.engine;
    EXPECT_TRUE (engine.lfoSaw);
    EXPECT_FALSE (engine.lfoTriangle);
    EXPECT_TRUE (engine.lfoSquare);
    EXPECT_FLOAT_EQ (engine.lfoSourceMix, 0.25f);
    EXPECT_FLOAT_EQ (engine.lfoAmount, 1.0f);
}

// A host without a running transport may report no usable tempo; the synced LFO must not turn NaN or stop.
TEST_F (EngineParameters, UnusableTempoKeepsTheLastGoodOne)
{
    set ("lfoSync", 1.0f);
    set ("lfoDiv", static_cast<float> (lfoDivQuarter));

    // With no good tempo seen yet, 120 BPM is used, so a quarter division runs at 2 Hz.
    processor.hostBpm = std::numeric_limits<double>::quiet_NaN();
    push();
    EXPECT_NEAR (lfoRateHz(), 2.0f, 1e-6f) << "before any good tempo, 120 BPM holds";

    processor.hostBpm = 90.0;
    push();
    // NaN, both infinities, zero and a negative tempo each keep the last good 90 BPM, so the rate
    // stays at 1.5 Hz.
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), 0.0, -30.0 })
    {
        processor.hostBpm = bad;
        push();
        EXPECT_NEAR (lfoRateHz(), 1.5f, 1e-6f) << bad;
    }

    processor.hostBpm = 150.0;
    push();
    // A valid tempo takes over again right away: 150 BPM gives a 2.5 Hz quarter.
    EXPECT_NEAR (lfoRateHz(), 2.5f, 1e-6f);
}

TEST_F (EngineParameters, WheelsAddAndClamp)
{
    struct Case
    {
        float midiBend, pitchWheel, midiMod, modWheel;
        float bend, mod;
    };
    // Bend is the MIDI bend plus the pitch-wheel parameter, clamped to [−1, 1]; mod is the MIDI
    // mod plus the mod-wheel parameter, clamped to [0, 1]. For example, 1 + 0.5 gives a bend of 1,
    // and 0.3 + 0.2 gives a mod of 0.5.
    const Case cases[] = {
        { 1.0f, 0.5f, 64.0f / 127.0f, 1.0f, 1.0f, 1.0f },
        { -1.0f, -0.5f, 0.0f, 0.0f, -1.0f, 0.0f },
        { 0.25f, 0.25f, 0.3f, 0.2f, 0.5f, 0.5f },
        { 0.5f, -0.75f, 0.0f, 0.4f, -0.25f, 0.4f },
    };
    for (const auto& c : cases)
    {
        set ("pitchWheel", c.pitchWheel);
        set ("modWheel", c.modWheel);
        processor.midiBend = c.midiBend;
        processor.midiMod = c.midiMod;
        processor.updateWheels();
        EXPECT_NEAR (processor.engine.wheelBend, c.bend, 1e-3f) << c.midiBend << " + " << c.pitchWheel;
        EXPECT_NEAR (processor.engine.wheelMod, c.mod, 1e-3f) << c.midiMod << " + " << c.modWheel;
    }

    // The block's parameter push takes the wheels too.
    processor.midiBend = 0.0f;
    processor.midiMod = 0.0f;
    push();
    EXPECT_NEAR (processor.engine.wheelBend, -0.75f, 1e-3f);
    EXPECT_NEAR (processor.engine.wheelMod, 0.4f, 1e-3f);
}

TEST (EngineParametersSetters, Clamp)
{
    VoiceEngine engine;
    // Voice count is clamped to 1–16, unison voices to 1–8, and the LFO's last two arguments,
    // source mix and amount, to [0, 1].
    engine.setVoiceCount (0);
    EXPECT_EQ (engine.voiceCount, 1);
    engine.setVoiceCount (40);
    EXPECT_EQ (engine.voiceCount, 16);

    engine.setUnison (true, 0);
    EXPECT_EQ (engine.unisonVoices, 1);
    engine.setUnison (true, 12);
    EXPECT_EQ (engine.unisonVoices, 8);

    engine.setLfo (1.0f, false, true, false, -0.5f, 1.5f);
    EXPECT_EQ (engine.lfoSourceMix, 0.0f);
    EXPECT_EQ (engine.lfoAmount, 1.0f);
    engine.setLfo (1.0f, false, true, false, 3.0f, -2.0f);
    EXPECT_EQ (engine.lfoSourceMix, 1.0f);
    EXPECT_EQ (engine.lfoAmount, 0.0f);
}

TEST_F (EngineParameters, AllocatesNothing)
{
    // A NaN tempo takes the push through the fallback for a bad tempo, in both free and synced
    // modes.
    processor.hostBpm = std::numeric_limits<double>::quiet_NaN();
    for (const float sync : { 0.0f, 1.0f })
    {
        set ("lfoSync", sync);
        // The counter starts after the parameter is set, so only the push and the wheel update are
        // counted.
        ScopedAllocationCounter allocations;
        processor.pushParametersToEngine();
        processor.updateWheels();
        EXPECT_EQ (allocations.count(), 0u) << "sync " << sync;
    }
}
