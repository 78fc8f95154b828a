/*
 * Tests VoiceEngine through its public calls and the state it exposes: voices, held counts, the
 * mono stack, LFO fields, decimators and buffers. EngineRig prepares an engine with drift 0, plays
 * a small ';'-separated script of note, pedal and mode operations, and prints the sounding and
 * stealing voices as one string, so the scenario table compares text. Rendering tests check that
 * output depends on the events and not on where blocks are cut, and that the engine's lane path
 * matches copies of its voices rendered one by one and decimated. A threaded soak plays a random
 * minute at three rates and checks finite, bounded output, zero allocations and that the published
 * voice count and note mask track the voices.
 */
#include "engine/VoiceEngine.h"
#include "support/AllocationCounter.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// An engine prepared for small blocks, played by a short script of note operations.
struct EngineRig
{
    // Drift is set to 0 before prepare; the two buffers fix the largest block the rig ever
    // renders.
    explicit EngineRig (double sampleRate = 44100.0, int blockSize = 64)
        : left ((size_t) blockSize), right ((size_t) blockSize)
    {
        engine.params.drift = 0.0f;
        engine.prepare (sampleRate, blockSize);
    }

    void render (int numSamples)
    {
        // Longer spans are cut into buffer-sized blocks, e.g. 150 samples at block size 64 become
        // 64, 64 and 22.
        for (int done = 0; done < numSamples;)
        {
            const int n = std::min (numSamples - done, (int) left.size());
            engine.renderBlock (left.data(), right.data(), n);
            done += n;
        }
    }

    // Rounds up so a wait never falls short: 3 ms at 44100 Hz is 132.3, so 133 samples, past the
    // 2.5 ms steal fade.
    void renderMilliseconds (double ms) { render ((int) std::ceil (ms * 0.001 * engine.sampleRate)); }

    // Operations, separated by ';': "on N S", "off N S" (MIDI), "ed-off N S" (editor keyboard,
    // ignores the pedal), "pedal down|up", "wait MS", "voices N", "unison U" (0 for off),
    // "all-off tails|silent", "sound-off", "retrigger".
    void run (const std::string& script)
    {
        std::istringstream statements (script);
        std::string statement;

        // Each statement is read word by word; when an operation's arguments fail to parse, the
        // chain falls through to the failure, so a mistyped statement fails the test instead of
        // being skipped.
        while (std::getline (statements, statement, ';'))
        {
            std::istringstream words (statement);
            std::string op, argument;
            int note = 0, source = 0;
            words >> op;

            // Velocity is fixed at 0.8; "off" passes true and "ed-off" false as noteOff's third
            // argument, which the table shows deciding whether the pedal holds the key; "unison 0"
            // switches unison off.
            if (op == "on" && words >> note >> source)
                engine.noteOn (note, 0.8f, source);
            else if (op == "off" && words >> note >> source)
                engine.noteOff (note, source, true);
            else if (op == "ed-off" && words >> note >> source)
                engine.noteOff (note, source, false);
            else if (op == "pedal" && words >> argument)
                engine.setSustainPedal (argument == "down");
            else if (op == "wait" && words >> argument)
                renderMilliseconds (std::stod (argument));
            else if (op == "voices" && words >> note)
                engine.setVoiceCount (note);
            else if (op == "unison" && words >> note)
                engine.setUnison (note > 0, note);
            else if (op == "all-off" && words >> argument)
                engine.allNotesOff (argument == "tails");
            else if (op == "sound-off")
                engine.allSoundOff();
            else if (op == "retrigger")
                engine.retriggerHeldNotes();
            else
                ADD_FAILURE() << "bad statement: " << statement;
        }
    }

    // Every voice that sounds or steals, as "index:note/source", with '*' once released and
    // "->note/source" for a pending note, '*' again when that one was let go.
    std::string voiceStates() const
    {
        std::string states;

        for (size_t i = 0; i < engine.voices.size(); ++i)
        {
            const auto& v = engine.voices[i];

            // Idle voices are left out, but a stealing voice is listed even when it is not
            // sounding.
            if (! (v.isSounding() || v.stealing))
                continue;

            if (! states.empty())
                states += ' ';
            // e.g. "1:62/1*" is voice 1 on note 62 from source 1, released.
            states += std::to_string (i) + ":" + std::to_string (v.note) + "/" + std::to_string (v.source) + (v.released ? "*" : "");

            if (v.stealing)
                states += "->" + std::to_string (v.pendingNote) + "/" + std::to_string (v.pendingSource) + (v.pendingReleased ? "*" : "");
        }

        return states;
    }

    VoiceEngine engine;
    std::vector<float> left, right;
};

void holdEveryEnvelopeOpen (EngineParams& params)
{
    // Full sustain on both envelopes, so a held note never fades by itself.
    params.aSus = 1.0f;
    params.fSus = 1.0f;
}

void expectBitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    ASSERT_EQ (a.size(), b.size());
    // Floats compare by their bytes, so 0.0 against -0.0 counts as a difference and a NaN only
    // matches the same bit pattern.
    const auto firstDifference = std::mismatch (a.begin(), a.end(), b.begin(), [] (float x, float y) { return std::memcmp (&x, &y, sizeof (float)) == 0; });
    EXPECT_EQ (firstDifference.first, a.end()) << "first difference at " << (firstDifference.first - a.begin()) << " of " << a.size();
}
} // namespace

//==============================================================================
TEST (VoiceEngineRates, OversamplingDecimationAndLatencyFollowTheHostRate)
{
    struct Row
    {
        double sampleRate;
        int oversampling, numTaps, latency;
    };

    // 44100 to 87999 Hz run 4x with 127 taps and 16 samples of latency, 88200 and 96000 run 2x
    // with 43 taps and 11, and 176400 and 192000 run 1x with latency 1; 87999 sits just below the
    // first boundary.
    const Row rows[] {
        { 44100.0, 4, 127, 16 }, { 48000.0, 4, 127, 16 }, { 87999.0, 4, 127, 16 }, { 88200.0, 2, 43, 11 },
        { 96000.0, 2, 43, 11 },  { 176400.0, 1, 127, 1 },  { 192000.0, 1, 127, 1 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.sampleRate);
        VoiceEngine engine;
        engine.prepare (row.sampleRate, 512);

        EXPECT_EQ (engine.oversampling, row.oversampling);
        EXPECT_EQ (engine.oversampledRate, row.sampleRate * row.oversampling);
        EXPECT_EQ (engine.decimatorLeft.factor, row.oversampling);
        EXPECT_EQ (engine.decimatorRight.numTaps, row.numTaps);
        EXPECT_EQ (engine.getLatencySamples(), row.latency);
        // Capacity is the block size at the oversampled rate plus 8, e.g. 512 x 4 + 8 = 2056 at
        // 44100 Hz; laneOutput holds 32 times that.
        EXPECT_EQ (engine.capacity, 512 * row.oversampling + 8);
        EXPECT_EQ (engine.mixBuffer.getNumSamples(), engine.capacity);
        EXPECT_EQ (engine.laneOutput.size(), (size_t) (32 * engine.capacity));
    }
}

//==============================================================================
// Operations in, voice states out. Drift is 0 and the envelopes hold, so nothing ends on its own
// unless a row waits for it.
TEST (VoiceEngineNotes, ScenarioTable)
{
    struct Row
    {
        const char* what;
        const char* script;
        const char* states;
    };

    // e.g. "0:60/1->67/1": five keys on four voices, so voice 0, holding the oldest key, fades out
    // 60 while 67 waits.
    const Row rows[] {
        { "a key past the voice count steals the oldest voice",
          "voices 4; on 60 1; on 62 1; on 64 1; on 65 1; on 67 1", "0:60/1->67/1 1:62/1 2:64/1 3:65/1" },
        { "after 2.5 ms of fade the stolen voice plays the new key",
          "voices 4; on 60 1; on 62 1; on 64 1; on 65 1; on 67 1; wait 3", "0:67/1 1:62/1 2:64/1 3:65/1" },
        { "the oldest voice in its release tail goes first",
          "voices 4; on 60 1; on 62 1; on 64 1; on 65 1; off 64 1; off 62 1; on 67 1", "0:60/1 1:62/1*->67/1 2:64/1* 3:65/1" },
        { "unison 4: one key press takes four voices and one note-off releases them all",
          "unison 4; on 60 1; on 62 1; off 60 1", "0:60/1* 1:60/1* 2:60/1* 3:60/1* 4:62/1 5:62/1 6:62/1 7:62/1" },
        { "the same key from two sources is two keys", "on 60 1; on 60 0; off 60 1", "0:60/1* 1:60/0" },
        { "a double press needs two note-offs, the first ends the older press", "on 60 1; on 60 1; off 60 1", "0:60/1* 1:60/1" },
        { "a note-off for a key not held does nothing", "on 60 1; off 60 1; off 60 1; on 60 1; off 62 1", "0:60/1* 1:60/1" },
        { "the pedal holds a released key", "pedal down; on 60 1; off 60 1", "0:60/1" },
        { "lifting the pedal releases it", "pedal down; on 60 1; off 60 1; pedal up", "0:60/1*" },
        { "a pending note stays while any source holds it", "voices 2; on 60 1; on 62 1; pedal down; on 64 2; pedal up",
          "0:60/1->64/2 1:62/1" },
        { "lifting the pedal keeps keys still held", "pedal down; on 60 1; on 64 1; off 60 1; pedal up", "0:60/1* 1:64/1" },
        { "... held from the voice's own source", "pedal down; on 60 2; on 60 1; off 60 2; pedal up", "0:60/2* 1:60/1" },
        { "a key struck again under the pedal re-strikes its voice", "pedal down; on 60 1; off 60 1; on 60 1", "0:60/1->60/1" },
        { "a note-off during the steal fade releases the pending note as it starts",
          "voices 2; on 60 1; on 62 1; on 64 1; off 64 1", "0:60/1->64/1* 1:62/1" },
        { "... which then starts released", "voices 2; on 60 1; on 62 1; on 64 1; off 64 1; wait 3", "0:64/1* 1:62/1" },
        { "under the pedal the pending note starts held", "voices 2; pedal down; on 60 1; on 62 1; on 64 1; off 64 1; wait 3",
          "0:64/1 1:62/1" },
        { "the editor keyboard ignores the pedal", "voices 2; pedal down; on 60 0; on 62 0; on 64 0; ed-off 64 0; wait 3",
          "0:64/0* 1:62/0" },
        { "mono: the stack keeps keys released under the pedal and returns to them",
          "voices 1; pedal down; on 60 1; on 64 1; off 64 1; on 67 0; ed-off 67 0", "0:64/1" },
        { "mono: the last key up releases voice 0", "voices 1; on 60 1; on 64 1; off 64 1; off 60 1", "0:60/1*" },
        { "all notes off with tails releases every voice and lifts the pedal",
          "pedal down; on 60 1; all-off tails; on 64 1; off 64 1", "0:60/1* 1:64/1*" },
        { "all notes off forgets the held count", "on 60 1; on 60 1; all-off tails; wait 50; on 60 1; off 60 1", "0:60/1*" },
        { "all notes off ends a steal fade without its pending note", "voices 2; on 60 1; on 62 1; on 64 1; all-off tails",
          "0:60/1* 1:62/1*" },
        { "all notes off without tails is silent at once", "on 60 1; on 64 1; all-off silent", "" },
        { "all sound off is silent at once", "pedal down; on 60 1; on 64 1; sound-off", "" },
        { "re-strike: source order, then note order, then presses", "on 60 2; on 64 1; on 64 1; on 62 2; retrigger",
          "0:64/1 1:64/1 2:60/2 3:62/2" },
        { "re-strike leaves out keys held only by the pedal", "pedal down; on 60 1; off 60 1; on 62 1; retrigger", "0:62/1" },

        // A press landing partly on a free voice and partly on a stolen one, let go within the fade:
        // the copy already sounding must end too.
        { "a note-off during a steal fade also releases the press's sounding copies",
          "unison 3; voices 1; on 60 1; unison 2; voices 2; on 62 1; off 62 1", "0:60/1->62/1* 1:60/1 2:60/1 3:62/1*" },
        // The re-struck voice stays with its press, so the key's release ends it with the rest.
        { "unison: a key struck again under the pedal ends with its release",
          "unison 2; pedal down; on 60 1; off 60 1; on 60 1; wait 3; pedal up; off 60 1", "0:60/1* 1:60/1*" },
        // Voices started in poly mode still take their note-offs after a switch to mono.
        { "mono: voices left over from poly mode end with their keys", "voices 2; on 60 1; on 64 1; voices 1; on 67 1; off 64 1",
          "0:67/1 1:64/1*" },
    };

    // Each row starts from a fresh rig, so no state carries over between rows.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        EngineRig rig;
        holdEveryEnvelopeOpen (rig.engine.params);
        rig.run (row.script);
        EXPECT_EQ (rig.voiceStates(), row.states) << row.script;
    }
}

TEST (VoiceEngineNotes, UnisonReachesThirtyTwoVoicesAndSpreadsThem)
{
    EngineRig rig;
    auto& engine = rig.engine;
    engine.setUnison (true, 4);

    // Eight keys with four copies each fill all 32 voices, the copies of key k on voices 4k to 4k
    // + 3.
    for (int key = 0; key < 8; ++key)
        engine.noteOn (48 + key, 1.0f, 1);

    EXPECT_EQ (engine.getActiveVoiceCount(), 32);

    // The four copies of a key share one group of their own.
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (engine.voices[(size_t) i].note, 48 + i / 4) << i;
        EXPECT_EQ (engine.voices[(size_t) i].group, engine.voices[(size_t) (i / 4 * 4)].group) << i;
        // Each group must differ from the group four voices on, the modulo wrapping voice 28 round
        // to voice 0.
        EXPECT_NE (engine.voices[(size_t) i].group, engine.voices[(size_t) ((i + 4) % 32)].group) << i;
    }

    // The ninth key steals the four oldest voices.
    engine.noteOn (70, 1.0f, 1);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ (engine.voices[(size_t) i].stealing, i < 4) << i;
}

TEST (VoiceEngineNotes, UnisonPansAndDetunesByVoiceIndex)
{
    struct Row
    {
        float detune;
        float pans[4];
        float cents[4];
    };

    // With detune 1 the four copies sit at -1, -1/3, 1/3 and 1 of a pan span of 0.8 and a pitch
    // span of 25 cents; at detune 0.5 the cents halve to 12.5 while the pan span is 0.64.
    const Row rows[] {
        { 1.0f, { -0.8f, -0.8f / 3.0f, 0.8f / 3.0f, 0.8f }, { -25.0f, -25.0f / 3.0f, 25.0f / 3.0f, 25.0f } },
        { 0.5f, { -0.64f, -0.64f / 3.0f, 0.64f / 3.0f, 0.64f }, { -12.5f, -12.5f / 3.0f, 12.5f / 3.0f, 12.5f } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.detune);
        EngineRig rig;
        auto& engine = rig.engine;
        engine.params.detune = row.detune;
        engine.params.wmFreqA = false;
        engine.setUnison (true, 4);
        engine.noteOn (60, 1.0f, 1);
        // One block is rendered before reading, so the gain ramps have their targets and pitchA is
        // set.
        rig.render (64);

        for (int i = 0; i < 4; ++i)
        {
            const auto& voice = engine.voices[(size_t) i];
            const float gainLeft = voice.gainLeftRamp.target, gainRight = voice.gainRightRamp.target;
            // Together these require gainLeft squared + gainRight squared = 2, a constant-power
            // pan: pan 0.8 gives 0.2 and 1.8.
            EXPECT_NEAR (1.0f - gainLeft * gainLeft, row.pans[i], 1e-5f) << i;
            EXPECT_NEAR (gainRight * gainRight - 1.0f, row.pans[i], 1e-5f) << i;
            // pitchA's offset from the key, in cents, must be the copy's detune alone.
            EXPECT_NEAR ((voice.pitchA - 60.0f) * 100.0f, row.cents[i], 1e-3f) << i;
        }
    }
}

TEST (VoiceEngineNotes, MonoEnvelopesPhasesAndGlide)
{
    struct Row
    {
        const char* what;
        int glideMode;
        float glideTime;
        bool restartsEnvelopes;
        bool glides;
    };

    // glideMode 2 is legato, 1 on and 0 off, as the row texts name them.
    const Row rows[] {
        { "\"legato\" keeps the envelopes running", 2, 0.1f, false, true },
        { "\"on\" restarts them from their present level", 1, 0.1f, true, true },
        { "\"off\" restarts them and jumps", 0, 0.0f, true, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        EngineRig rig;
        auto& engine = rig.engine;
        auto& voice = engine.voices[0];
        // One voice puts the engine in mono mode, where every key plays on voice 0.
        engine.setVoiceCount (1);
        engine.params.glideMode = row.glideMode;
        engine.params.glideTime = row.glideTime;
        engine.params.aSus = 0.5f;

        engine.noteOn (60, 1.0f, 1);
        // With aSus 0.5 the envelope reaches sustain within 400 ms, so a restart from the present
        // level differs from one from zero.
        rig.renderMilliseconds (400);
        ASSERT_EQ (voice.ampEnv.stage, Envelope::sustainStage);

        const float phaseA = voice.oscA.phase, phaseB = voice.oscB.phase, level = voice.ampEnv.level;
        engine.noteOn (67, 1.0f, 1);

        // A second key never takes new phases, and starts from where the pitch and level are.
        EXPECT_EQ (voice.oscA.phase, phaseA);
        EXPECT_EQ (voice.oscB.phase, phaseB);
        EXPECT_EQ (voice.currentPitch, 60.0f);
        EXPECT_EQ (voice.targetPitch, 67.0f);
        EXPECT_EQ (voice.ampEnv.level, level);
        EXPECT_EQ (voice.ampEnv.stage == Envelope::attackStage, row.restartsEnvelopes);

        rig.render (1);
        // After one sample a glide has moved only a little from 60, while without glide the pitch
        // is already 67.
        EXPECT_EQ (voice.currentPitch < 66.0f, row.glides) << voice.currentPitch;

        rig.renderMilliseconds (400);
        // Recorded so the check below can see the release of 67 leave the envelope's stage
        // unchanged.
        const int stageBefore = voice.ampEnv.stage;
        engine.noteOff (67, 1, true);

        // The release returns to the held key and never restarts the envelopes.
        EXPECT_EQ (voice.note, 60);
        EXPECT_EQ (voice.targetPitch, 60.0f);
        EXPECT_EQ (voice.ampEnv.stage, stageBefore);
        EXPECT_FALSE (voice.released);

        // After every key is up and the voice has ended, a key starts fresh: new phases, no glide.
        engine.noteOff (60, 1, true);
        rig.renderMilliseconds (100);
        // The voice must have ended within 100 ms of its last key going up.
        ASSERT_FALSE (voice.isSounding());
        const float endedPhase = voice.oscA.phase;
        engine.noteOn (72, 1.0f, 1);
        // A fresh start sets new oscillator phases and jumps straight to the key's pitch.
        EXPECT_NE (voice.oscA.phase, endedPhase);
        EXPECT_EQ (voice.currentPitch, 72.0f);
        EXPECT_EQ (voice.ampEnv.stage, Envelope::attackStage);
    }
}

// In poly mode a key glides from the last key pressed, when the glide is switched on and has a time.
TEST (VoiceEngineNotes, PolyGlideStartsFromTheLastKey)
{
    struct Row
    {
        const char* what;
        int glideMode;
        float glideTime;
        const char* before;
        float startPitch;
    };

    // Glide needs a mode other than 0, a nonzero time, a key since the last all-notes-off and a
    // different note; each row removes one of these.
    const Row rows[] {
        { "glide on", 1, 0.2f, "on 60 1", 60.0f },
        { "glide off", 0, 0.0f, "on 60 1", 67.0f },
        { "on, but no time", 1, 0.0f, "on 60 1", 67.0f },
        { "no key pressed since all notes off", 1, 0.2f, "on 60 1; all-off tails", 67.0f },
        { "the last key is the same key", 1, 0.2f, "on 67 1; off 67 1", 67.0f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        EngineRig rig;
        rig.engine.params.glideMode = row.glideMode;
        rig.engine.params.glideTime = row.glideTime;
        rig.run (row.before);
        rig.engine.noteOn (67, 1.0f, 1);

        // The highest-index sounding voice, taken as the one the new 67 started on.
        const auto& voice = *std::find_if (rig.engine.voices.rbegin(), rig.engine.voices.rend(), [] (const Voice& v) { return v.isSounding(); });
        EXPECT_EQ (voice.targetPitch, 67.0f);
        EXPECT_EQ (voice.currentPitch, row.startPitch);
    }
}

TEST (VoiceEngineNotes, MonoStackHoldsSixtyFourKeys)
{
    EngineRig rig;
    auto& engine = rig.engine;
    engine.setVoiceCount (1);

    // 65 presses on one voice: the stack caps at 64 keys, so the voice keeps playing key 63 and
    // the 65th key, 64, is only counted in heldCount.
    for (int key = 0; key < 65; ++key)
        engine.noteOn (key, 1.0f, 1);

    EXPECT_EQ (engine.monoStackSize, 64);
    EXPECT_EQ (engine.voices[0].note, 63);
    EXPECT_EQ (engine.heldCount[1][64], 1);
}

TEST (VoiceEngineNotes, HeldNoteMaskAndActiveCount)
{
    EngineRig rig;
    auto& engine = rig.engine;
    engine.setVoiceCount (4);

    // Notes at both ends of each 64-note half of the mask.
    for (int note : { 0, 63, 64, 127 })
        engine.noteOn (note, 1.0f, 1);

    uint64_t low = 0, high = 0;
    engine.getHeldNoteMask (low, high);
    // Notes 0 to 63 set bits of low and 64 to 127 set bit note - 64 of high, so 0 and 63 set bits
    // 0 and 63 of low, 64 and 127 those of high.
    EXPECT_EQ (low, (uint64_t { 1 } << 63) | 1u);
    EXPECT_EQ (high, (uint64_t { 1 } << 63) | 1u);
    EXPECT_EQ (engine.getActiveVoiceCount(), 4);

    // A stealing voice shows the note it still plays, not the pending one.
    engine.noteOn (100, 1.0f, 1);
    engine.getHeldNoteMask (low, high);
    EXPECT_TRUE (engine.voices[0].stealing);
    // Bit 0 of low is still note 0 on voice 0 while it fades; note 100 would be bit 36 of high.
    EXPECT_EQ (low & 1u, 1u);
    EXPECT_EQ (high & (uint64_t { 1 } << (100 - 64)), 0u);

    // Release tails count until they end.
    engine.allNotesOff (true);
    // allNotesOff with tails releases without silencing, so all four still count.
    EXPECT_EQ (engine.getActiveVoiceCount(), 4);
    rig.renderMilliseconds (50);
    engine.getHeldNoteMask (low, high);
    EXPECT_EQ (engine.getActiveVoiceCount(), 0);
    EXPECT_EQ (low | high, 0u);
}

TEST (VoiceEngineNotes, OutOfRangeNotesAndSourcesAreClampedAndCountsSaturate)
{
    EngineRig rig;
    auto& engine = rig.engine;

    // Note 200 clamps to 127 and source 40 to 16, the largest index of the held tables.
    engine.noteOn (200, 0.5f, 40);
    EXPECT_EQ (engine.voices[0].note, 127);
    EXPECT_EQ (engine.voices[0].source, 16);
    EXPECT_EQ (engine.heldVelocity[16][127], 0.5f);

    // Negative note and source clamp to 0; velocity 3 is held as given, but the voice's copy is
    // cut to 1.
    engine.noteOn (-5, 3.0f, -2);
    EXPECT_EQ (engine.voices[1].note, 0);
    EXPECT_EQ (engine.voices[1].source, 0);
    EXPECT_EQ (engine.voices[1].velocity, 1.0f);
    EXPECT_EQ (engine.heldVelocity[0][0], 3.0f); // kept as given; only the voice clamps it

    // 65535 is the largest held count; one more press leaves it there yet still starts a voice.
    engine.heldCount[2][60] = 65535;
    engine.noteOn (60, 1.0f, 2);
    EXPECT_EQ (engine.heldCount[2][60], 65535);
    EXPECT_TRUE (engine.voices[2].isSounding());
}

// Presses beyond what the voices can take start nothing, so the re-strike stops there; a full
// table of saturated counts must end in the state the first presses leave.
TEST (VoiceEngineNotes, RetriggerOfAbsurdCountsStopsWhenNothingMoreCanStart)
{
    struct Row
    {
        int voices;
        const char* states;
    };

    // Both voices end up playing note 0 from source 0 and stealing toward the same note; in mono
    // the stack fills to its 64 keys.
    const Row rows[] {
        { 2, "0:0/0->0/0 1:0/0->0/0" },
        { 1, "0:0/0" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.voices);
        EngineRig rig;
        auto& engine = rig.engine;
        engine.setVoiceCount (row.voices);

        // Every note of every source claims 65535 presses.
        for (auto& counts : engine.heldCount)
            counts.fill (65535);

        engine.retriggerHeldNotes();
        EXPECT_EQ (rig.voiceStates(), row.states);
        EXPECT_EQ (engine.monoStackSize, row.voices == 1 ? 64 : 0);
    }
}

//==============================================================================
TEST (VoiceEngineLfo, ShapesDepthAndWrap)
{
    struct Row
    {
        const char* what;
        bool triangle, saw, square;
        float phase, increment, amount, wheel;
        float expected;
    };

    // Triangle rises from -1 at phase 0 to 1 at 0.5, saw equals the phase, square is 1 below 0.5
    // and 0 from there; several shapes average, e.g. saw and square at 0.25 give (0.25 + 1) / 2 =
    // 0.625, and depth is amount plus wheel, capped at 1.
    const Row rows[] {
        { "triangle at 0", true, false, false, 0.0f, 0.0f, 1.0f, 0.0f, -1.0f },
        { "triangle at 0.25", true, false, false, 0.25f, 0.0f, 1.0f, 0.0f, 0.0f },
        { "triangle at 0.5", true, false, false, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f },
        { "saw at 0.75", false, true, false, 0.75f, 0.0f, 1.0f, 0.0f, 0.75f },
        { "square high", false, false, true, 0.25f, 0.0f, 1.0f, 0.0f, 1.0f },
        { "square low", false, false, true, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },
        { "saw and square at 0.25", false, true, true, 0.25f, 0.0f, 1.0f, 0.0f, 0.625f },
        { "all three at 0.25", true, true, true, 0.25f, 0.0f, 1.0f, 0.0f, 1.25f / 3.0f },
        { "no shape", false, false, false, 0.25f, 0.0f, 1.0f, 0.0f, 0.0f },
        { "the phase wraps once past 1", true, false, false, 0.9f, 0.3f, 1.0f, 0.0f, 1.0f - 4.0f * (0.5f - 0.2f) },
        { "amount 0, wheel 0", false, true, true, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f },
        { "the wheel adds to the amount", false, true, false, 0.5f, 0.0f, 0.3f, 0.5f, 0.4f },
        { "the depth stops at 1", false, true, false, 0.5f, 0.0f, 0.8f, 0.5f, 0.5f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        EngineRig rig;
        auto& engine = rig.engine;
        engine.setLfo (0.0f, row.saw, row.triangle, row.square, 0.0f, row.amount);
        // Phase and increment are written after setLfo, so the row's values are the ones renderLfo
        // starts from.
        engine.lfoIncrement = row.increment;
        engine.lfoPhase = row.phase;
        engine.wheelMod = row.wheel;
        // The phase advances before the first sample: 0.9 + 0.3 wraps to 0.2, where the triangle
        // is -1 + 4 x 0.2 = -0.2; depth 0.3 + 0.5 on saw 0.5 gives 0.4, and 0.8 + 0.5 stops at 1,
        // giving 0.5.
        engine.renderLfo (4);

        EXPECT_NEAR (engine.modBuffer.getSample (0, 0), row.expected, 1e-6f);
    }
}

TEST (VoiceEngineLfo, RandomSourceStepsFourHundredTwentyTimesASecond)
{
    struct Row
    {
        double sampleRate;
        int stepLength;
    };

    // The step lengths fit the oversampled rate over 420: 44100 x 4 / 420 = 420 samples, while
    // 48000 x 4 and 96000 x 2 both give 192000 / 420, about 457.1, kept as 457.
    for (const auto& row : { Row { 48000.0, 457 }, Row { 44100.0, 420 }, Row { 96000.0, 457 } })
    {
        SCOPED_TRACE (row.sampleRate);
        VoiceEngine engine;
        engine.prepare (row.sampleRate, 512);
        // The fifth argument is the source mix that the comment in the loop sets to 1.
        engine.setLfo (1.0f, false, true, false, 1.0f, 1.0f);

        std::vector<int> steps;
        float target = engine.noiseTarget;

        // Five changes one length apart span 4 lengths, so within 4 x length + 1 calls the first
        // change must come on the first call.
        for (int k = 0; k < 4 * row.stepLength + 1; ++k)
        {
            engine.renderLfo (1);

            if (engine.noiseTarget != target)
                steps.push_back (k);

            target = engine.noiseTarget;
            // With the source mix at 1 the signal is the smoothed random step alone.
            ASSERT_EQ (engine.modBuffer.getSample (0, 0), engine.noiseSmoothed);
        }

        ASSERT_EQ (steps.size(), 5u);
        for (size_t s = 1; s < steps.size(); ++s)
            EXPECT_EQ (steps[s] - steps[s - 1], row.stepLength);
    }
}

//==============================================================================
namespace
{
// A script of notes, pedal, wheels and a steal, rendered in blocks of the given sizes (cycled).
std::vector<float> renderScript (VoiceEngine& engine, const std::vector<int>& blockSizes, int numBlocks)
{
    // Fixed 512-sample buffers, so no entry in blockSizes may exceed 512.
    std::vector<float> out, left (512), right (512);

    for (int b = 0; b < numBlocks; ++b)
    {
        // Events land at the start of blocks 0, 3, 5, 6 and 8: a chord, a key from source 0, the
        // pedal down, a note-off under the pedal and the pedal up.
        if (b == 0)
            for (int note : { 48, 55, 60, 64 })
                engine.noteOn (note, 0.7f, 1);

        if (b == 3)
            engine.noteOn (67, 1.0f, 0);

        if (b == 5)
            engine.setSustainPedal (true);

        if (b == 6)
            engine.noteOff (48, 1, true);

        if (b == 8)
            engine.setSustainPedal (false);

        // The bend cycles 0, 0.1, 0.2 across blocks.
        engine.wheelBend = 0.1f * (float) (b % 3);
        const int n = blockSizes[(size_t) b % blockSizes.size()];
        engine.renderBlock (left.data(), right.data(), n);
        // Each block appends its left samples and then its right ones, so a zero-sized block adds
        // nothing.
        out.insert (out.end(), left.begin(), left.begin() + n);
        out.insert (out.end(), right.begin(), right.begin() + n);
    }

    return out;
}

void busyPatch (VoiceEngine& engine)
{
    // Switches on several oscillator, noise, filter and modulation paths at once, with four
    // voices, a running LFO and some mod wheel.
    auto& p = engine.params;
    p.oscBSaw = p.oscBTri = p.oscAPulse = true;
    p.mixB = 0.5f;
    p.mixNoise = 0.2f;
    p.reso = 0.7f;
    p.filtEnvAmt = 0.5f;
    p.fDec = 0.4f;
    p.fSus = 0.3f;
    p.wmFilter = p.wmPWA = true;
    p.pmOscB = 0.3f;
    p.pmToFilter = true;
    engine.setVoiceCount (4);
    engine.setLfo (3.0f, true, true, false, 0.5f, 0.4f);
    engine.wheelMod = 0.3f;
}
} // namespace

TEST (VoiceEngineRendering, FreshEnginesRepeatTheSameScriptBitForBit)
{
    std::vector<float> renders[2];

    for (auto& render : renders)
    {
        VoiceEngine engine;
        busyPatch (engine);
        // Drift 0.8 is on, so whatever variation it brings must come out the same from two fresh
        // engines.
        engine.params.drift = 0.8f;
        engine.prepare (44100.0, 512);
        // The cycled sizes include 1 and 0, so the smallest and empty blocks take part.
        render = renderScript (engine, { 512, 64, 1, 300, 0, 17 }, 40);
    }

    expectBitIdentical (renders[0], renders[1]);
}

TEST (VoiceEngineRendering, OneBlockEqualsTheSameSpanInSegments)
{
    // Drift 0 and held notes: nothing in the span may depend on where the blocks are cut.
    const auto renderIn = [] (int blockSize, int numBlocks)
    {
        VoiceEngine engine;
        busyPatch (engine);
        engine.params.drift = 0.0f;
        engine.params.glideMode = 1;
        engine.params.glideTime = 0.3f;
        engine.prepare (48000.0, 512);

        std::vector<float> left (512), right (512), outLeft, outRight;
        for (int note : { 48, 60, 67 })
            engine.noteOn (note, 0.8f, 1);

        // Four full blocks run first, so the compared span starts with the notes already going and
        // the glide under way.
        for (int b = 0; b < 4; ++b)
            engine.renderBlock (left.data(), right.data(), 512);

        for (int b = 0; b < numBlocks; ++b)
        {
            engine.renderBlock (left.data(), right.data(), blockSize);
            outLeft.insert (outLeft.end(), left.begin(), left.begin() + blockSize);
            outRight.insert (outRight.end(), right.begin(), right.begin() + blockSize);
        }

        outLeft.insert (outLeft.end(), outRight.begin(), outRight.end());
        return outLeft;
    };

    // 512 samples as one block against the same span as eight blocks of 64.
    expectBitIdentical (renderIn (512, 1), renderIn (64, 8));
}

// The engine's lanes against the one-voice route of copies of its voices, summed and decimated:
// groups in every batch width, partly active groups, a steal and voices ending.
TEST (VoiceEngineRendering, LanesMatchTheOneVoiceRoute)
{
    juce::ScopedNoDenormals noDenormals;
    EngineRig rig (44100.0, 256);
    auto& engine = rig.engine;
    busyPatch (engine);
    engine.params.detune = 0.0f; // unison copies at the centre: gains 1, no detune
    engine.params.drift = 0.5f;
    engine.params.aRel = 0.05f;
    engine.setVoiceCount (16);
    engine.setUnison (true, 2);
    engine.wheelBend = 0.2f;

    // Keys 40, 43, ..., 79 with velocities rising from 0.3 by 0.05; the two note-offs below are
    // the second and fifth keys.
    for (int key = 0; key < 14; ++key)
        engine.noteOn (40 + 3 * key, 0.3f + 0.05f * (float) key, 1);

    // Voices 24 to 31 stay free: seven groups run, as 4 + 2 + 1; a few lanes end on the way.
    engine.noteOff (43, 1, true);
    engine.noteOff (52, 1, true);

    // The reference renders at the oversampled rate and is decimated down to n samples.
    const int n = 256, numOversampled = n * engine.oversampling;
    std::vector<float> referenceLeft ((size_t) numOversampled), referenceRight ((size_t) numOversampled), decimated ((size_t) n);
    float largestDifference = 0.0f, loudest = 0.0f;

    // The reference keeps its own copies from here on: the one-voice route holds its filter state
    // in the voice, the lanes hold theirs in the engine.
    auto reference = engine.voices;
    // A full engine copy serves only to render the LFO buffer the reference voices read, leaving
    // the engine's own LFO state untouched.
    auto lfo = engine;
    // The copied decimator starts with the engine's filter history, so both paths decimate from
    // the same state.
    auto decimatorLeft = engine.decimatorLeft;

    for (int block = 0; block < 12; ++block)
    {
        // The steal is made on voice 5 in both sets at the same point, before either renders block
        // 6.
        if (block == 6)
            for (auto* voices : { &engine.voices, &reference })
                (*voices)[5].startOrSteal (90, 1.0f, -1.0f, 1);

        lfo.renderLfo (numOversampled);
        std::fill (referenceLeft.begin(), referenceLeft.end(), 0.0f);
        std::fill (referenceRight.begin(), referenceRight.end(), 0.0f);

        // Each sounding voice is updated for a block of n / sampleRate seconds before any voice
        // renders.
        for (auto& voice : reference)
            if (voice.isSounding())
                voice.updateBlock (engine.params, (float) (n / engine.sampleRate));

        // Stealing voices render too, as the engine's lanes must include their fade; the bend
        // passed is wheelBend x bendRange.
        for (auto& voice : reference)
            if (voice.isSounding() || voice.stealing)
                voice.render (engine.params, referenceLeft.data(), referenceRight.data(), numOversampled,
                              lfo.modBuffer.getReadPointer (0), engine.wheelBend * engine.params.bendRange, 0.0f, 1.0f, 1.0f);

        // Only the left channel is compared.
        decimatorLeft.process (referenceLeft.data(), decimated.data(), n);
        rig.render (n);

        for (int i = 0; i < n; ++i)
        {
            largestDifference = std::max (largestDifference, std::abs (decimated[(size_t) i] - rig.left[(size_t) i]));
            loudest = std::max (loudest, std::abs (rig.left[(size_t) i]));
        }
    }

    ::testing::Test::RecordProperty ("largestDifference", std::to_string (largestDifference) + " of " + std::to_string (loudest));
    EXPECT_GT (loudest, 0.1f);
    // Differences stay within 1e-4 of the loudest sample, or of 1 when the output is quieter,
    // while loudest above 0.1 keeps the check from passing on silence.
    EXPECT_LE (largestDifference, 1e-4f * std::max (loudest, 1.0f));
}

TEST (VoiceEngineRendering, ReleaseSilencesAndForgets)
{
    EngineRig rig;
    auto& engine = rig.engine;
    // A running LFO and a held pedal give release more state to clear.
    engine.setLfo (5.0f, false, true, false, 0.0f, 0.5f);
    engine.setSustainPedal (true);
    engine.noteOn (60, 1.0f, 1);
    rig.render (256);

    engine.release();
    EXPECT_EQ (engine.lfoPhase, 0.0f);
    EXPECT_EQ (engine.getActiveVoiceCount(), 0);
    EXPECT_EQ (engine.heldCount[1][60], 0);
    EXPECT_FALSE (engine.sustainDown);

    rig.render (64);
    // The next block must be exactly zero, with nothing left over from before.
    EXPECT_TRUE (std::all_of (rig.left.begin(), rig.left.end(), [] (float x) { return x == 0.0f; }));
}

//==============================================================================
namespace
{
// One soak's findings; each thread fills its own.
struct SoakResult
{
    bool finite = true;
    float loudest = 0.0f;
    size_t allocations = 0;
    std::string mismatch; // the first block where the published count or mask parted from the voices
};

// A minute of random playing and knob turning at one rate.
SoakResult soak (double sampleRate)
{
    juce::ScopedNoDenormals noDenormals;
    // Fixed seed, so each run plays the same minute.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto chance = [&] (float p) { return unit (random) < p; };
    const auto knob = [&] { return unit (random); };

    constexpr int maxBlock = 512;
    VoiceEngine engine;
    engine.prepare (sampleRate, maxBlock);
    std::vector<float> left (maxBlock), right (maxBlock);
    // Keys the soak believes are held, as note and source, so most note-offs match real presses.
    std::vector<std::pair<int, int>> held; // note, source
    // Reserved up front so push_back inside the counted scope needs no allocation; maxHeld stays
    // at 1 or 2.
    held.reserve (16);
    int maxHeld = 2;
    SoakResult result;

    // total is 60 seconds of host samples.
    for (long done = 0, total = (long) (60.0 * sampleRate); done < total;)
    {
        auto& p = engine.params;

        // About 2% of blocks redraw the whole patch at random.
        if (chance (0.02f))
        {
            // Tunings are whole semitones from -24 to 24.
            p.oscAFreq = std::round (knob() * 48.0f - 24.0f);
            p.oscBFreq = std::round (knob() * 48.0f - 24.0f);
            p.oscASaw = chance (0.6f), p.oscAPulse = chance (0.4f), p.oscASync = chance (0.3f);
            p.oscBSaw = chance (0.5f), p.oscBTri = chance (0.4f), p.oscBPulse = chance (0.4f);
            p.oscBLo = chance (0.1f), p.oscBKbd = chance (0.8f);
            // Pulse widths range from 0.02 to 1 and fine tune over plus or minus 50.
            p.oscAPW = knob() * 0.98f + 0.02f, p.oscBPW = knob() * 0.98f + 0.02f, p.oscBFine = knob() * 100.0f - 50.0f;
            p.mixA = knob(), p.mixB = knob(), p.mixNoise = knob();
            p.cutoff = knob(), p.reso = knob(), p.filtEnvAmt = knob(), p.filtKbd = (int) (knob() * 2.99f), p.filtRev = chance (0.5f);
            p.velFilter = knob(), p.velAmp = knob();
            p.fAtk = knob() * 0.5f, p.fDec = knob() * 0.6f, p.fSus = knob(), p.fRel = knob() * 0.5f;
            p.aAtk = knob() * 0.4f, p.aDec = knob() * 0.6f, p.aSus = knob(), p.aRel = knob() * 0.3f, p.relOn = chance (0.8f);
            p.pmFiltEnv = knob(), p.pmOscB = knob(), p.pmToFreqA = chance (0.3f), p.pmToPWA = chance (0.3f), p.pmToFilter = chance (0.3f);
            p.wmFreqA = chance (0.5f), p.wmFreqB = chance (0.5f), p.wmPWA = chance (0.3f), p.wmPWB = chance (0.3f), p.wmFilter = chance (0.3f);
            // Glide time is 0 half the time, otherwise knob x knob x 2, weighted toward short
            // times; glideMode is 0, 1 or 2.
            p.glideTime = chance (0.5f) ? 0.0f : knob() * knob() * 2.0f, p.glideMode = (int) (knob() * 2.99f);
            p.detune = knob(), p.drift = knob(), p.masterTune = knob() * 200.0f - 100.0f, p.bendRange = std::round (knob() * 24.0f);
            engine.setLfo (knob() * 30.0f, chance (0.5f), chance (0.5f), chance (0.5f), knob(), knob());
        }

        if (chance (0.01f))
        {
            // About 1% of blocks pick 1 to 16 voices, unison on one time in ten with 1 to 8
            // copies, and a key limit of 1 or 2.
            engine.setVoiceCount (1 + (int) (knob() * 15.99f));
            engine.setUnison (chance (0.1f), 1 + (int) (knob() * 7.99f));
            maxHeld = 1 + (int) (knob() * 2.0f);
        }

        engine.wheelBend = knob() * 2.0f - 1.0f;
        // The mod wheel keeps its value 90% of the time.
        engine.wheelMod = chance (0.9f) ? engine.wheelMod : knob();
        // One block in ten is 0 to 63 samples long, so empty and tiny blocks are played too.
        const int n = chance (0.1f) ? (int) (knob() * 64.0f) : maxBlock;

        {
            // Counts allocations over the events and the render only; the checks after the block,
            // which build strings, fall outside it.
            const ScopedAllocationCounter counter;

            // Mostly the keys held are let go again, so a few voices sound at a time.
            for (int event = chance (0.2f) ? 1 + (int) (knob() * 2.0f) : 0; event > 0; --event)
            {
                // Under 0.5 a press when fewer than maxHeld keys are held; otherwise, under 0.92,
                // a held key's release, then the pedal, a re-strike, a note-off for a random key
                // that may not be held, or all notes off.
                const float what = knob();

                if (what < 0.5f && (int) held.size() < maxHeld)
                {
                    // Notes 24 to 95 from sources 0 to 2.
                    held.push_back ({ 24 + (int) (knob() * 72.0f), (int) (knob() * 3.0f) });
                    engine.noteOn (held.back().first, knob(), held.back().second);
                }
                else if (what < 0.92f && ! held.empty())
                {
                    // The 0.999 keeps the index below held.size() even when knob returns close to
                    // 1.
                    const auto key = held.begin() + (long) (knob() * (float) held.size() * 0.999f);
                    // The release is a MIDI one 90% of the time, otherwise the editor kind that
                    // ignores the pedal.
                    engine.noteOff (key->first, key->second, chance (0.9f));
                    held.erase (key);
                }
                else if (what < 0.97f)
                    engine.setSustainPedal (chance (0.3f));
                else if (what < 0.98f)
                    engine.retriggerHeldNotes();
                else if (what < 0.99f)
                    engine.noteOff (24 + (int) (knob() * 72.0f), 1, true);
                else
                {
                    engine.allNotesOff (chance (0.5f));
                    // held is emptied to match, since every key is now let go.
                    held.clear();
                }
            }

            engine.renderBlock (left.data(), right.data(), n);
            result.allocations += counter.count();
        }

        for (int i = 0; i < n; ++i)
        {
            result.finite = result.finite && std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i]);
            result.loudest = std::max ({ result.loudest, std::abs (left[(size_t) i]), std::abs (right[(size_t) i]) });
        }

        int sounding = 0;
        uint64_t low = 0, high = 0, expectedLow = 0, expectedHigh = 0;

        // The expected count and mask come from each voice whose amplitude envelope is not idle.
        for (const auto& voice : engine.voices)
        {
            if (voice.ampEnv.stage == Envelope::idleStage)
                continue;

            ++sounding;
            (voice.note < 64 ? expectedLow : expectedHigh) |= uint64_t { 1 } << (voice.note % 64);
        }

        engine.getHeldNoteMask (low, high);

        // Only the first mismatch is kept, placed by the samples done so far.
        if (result.mismatch.empty() && (engine.getActiveVoiceCount() != sounding || low != expectedLow || high != expectedHigh))
            result.mismatch = "at sample " + std::to_string (done);

        // A zero-length block still advances by 1, so the loop always ends.
        done += std::max (n, 1);
    }

    return result;
}
} // namespace

// A minute of random playing at each rate, the rates side by side: the output stays finite and
// bounded, the published voice count and note mask follow the voices, and nothing allocates.
TEST (VoiceEngineSoak, RandomPlayingAtEachRate)
{
    const double rates[] { 44100.0, 96000.0, 192000.0 };
    SoakResult results[3];
    std::vector<std::thread> threads;

    // Each thread writes only its own slot of results, and every thread is joined before any
    // result is read.
    for (size_t r = 0; r < 3; ++r)
        threads.emplace_back ([&, r] { results[r] = soak (rates[r]); });

    for (auto& thread : threads)
        thread.join();

    for (size_t r = 0; r < 3; ++r)
    {
        SCOPED_TRACE (rates[r]);
        EXPECT_TRUE (results[r].finite);
        // 32 voices at full level, through the loudest filter and pan, with the decimator's ripple.
        EXPECT_LT (results[r].loudest, 32.0f * 12.0f);
        EXPECT_GT (results[r].loudest, 0.01f);
        // No allocation in any counted event or render across the whole minute.
        EXPECT_EQ (results[r].allocations, 0u);
        EXPECT_EQ (results[r].mismatch, "");
    }
}
