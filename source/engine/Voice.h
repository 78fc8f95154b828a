#pragma once

#include "BlockRamp.h"
#include "DriftChannel.h"
#include "EngineParams.h"
#include "Envelope.h"
#include "LadderFilter.h"
#include "LaneStreams.h"
#include "Oscillator.h"
#include <cstdint>
#include <juce_core/juce_core.h>

// One note's sound path at the oversampled rate: glide, two envelopes, two oscillators with
// poly-mod, wheel modulation and hard sync, noise, the ladder filter, amplitude with drift, and
// the fade that hands a stolen voice over to its next note.
//
// Two routes share one sample loop: render() runs the voice's own filter and mixes directly;
// renderLanes() stops before the filter and leaves the filtering of four voices at a time to the
// lane filter, after which addLaneOutput() mixes the voice's group. renderVoiceGroupLanes() is the
// lane route of four voices at once, with the same arithmetic four lanes wide.
class Voice
{
public:
    // Rate-dependent set-up and the seeds of the drift walks and start phases; ends with reset().
    void prepare (double oversampledRate, int voiceIndex, int oversampling) noexcept;

    // Silences the voice and clears its running state; the drift walks carry on.
    void reset() noexcept;

    void start (int newNote, float newVelocity, float glideFrom, bool legato) noexcept;

    // Starts at once when silent; otherwise fades out over 2.5 ms and starts the note after that.
    void startOrSteal (int newNote, float newVelocity, float glideFrom, int newSource) noexcept;

    void release (bool tails) noexcept;
    void kill() noexcept;

    bool isSounding() const noexcept { return ampEnv.stage != Envelope::idleStage; }

    // Once per block, before rendering: walks the drift, sets the envelope times and the glide.
    void updateBlock (const EngineParams& params, float blockSeconds) noexcept;

    // The voice's offset on one drift channel for the "drift" amount; exactly 0 at amount 0.
    float driftValue (int channel, float amount, float curve) const noexcept;

    // Adds numSamples oversampled samples to the mix.
    void render (const EngineParams& params, float* mixLeft, float* mixRight, int numSamples,
                 const float* modulation, float bendSemitones, float detuneCents,
                 float gainLeft, float gainRight) noexcept;

    // Writes the voice's lane streams; false, with nothing written, when the voice is silent.
    bool renderLanes (const EngineParams& params, int numSamples, const float* modulation,
                      float bendSemitones, float detuneCents, float gainLeft, float gainRight,
                      const LaneStreams& streams) noexcept;

    // Adds a group's lane filter output times its gain streams to the mix, for the lanes whose
    // active flag is set; at every sample the lanes are added in order.
    static void addLaneOutput (float* mixLeft, float* mixRight, int numSamples, const float* laneOutput,
                               const float* voiceGainLeft, const float* voiceGainRight, const bool* active) noexcept;

    // What a block's sample loop needs that stays fixed through the block.
    struct BlockSetup
    {
        float pitchOffset = 0.0f; // semitones: drift, master tune, bend and unison detune
        float keyboardAmount = 0.0f;
        float lowFactor = 1.0f;
        float freqScale = 1.0f;
        bool revision3 = true;
        bool oscAOn = false;
        bool oscBOn = false;
    };

    // The block's set-up before its samples: a pending note whose voice ended starts, then the drift
    // is read and the ramps get their targets. False, with nothing set, when the voice is silent.
    bool beginBlock (const EngineParams& params, int numSamples, float bendSemitones, float detuneCents,
                     float gainLeft, float gainRight, BlockSetup& block) noexcept;
    void endBlock() noexcept;

    // Starts the note that waited for the fade-out, with the given fade; released at once if its key
    // went up meanwhile and the pedal does not hold it.
    void startPendingNote (bool sustainPedalDown, float entryGain, float entryStep) noexcept;
    // The 1 ms fade-in of a note that follows a steal.
    float fadeInStep() const noexcept;
    // Phase increment of an oscillator at this pitch, clamped to 0 .. 0.45.
    float incrementFor (float pitch, float factor) const noexcept;

    bool laneReset = true; // the engine zeroes this voice's lane filter state before its next render
    Oscillator oscA;
    Oscillator oscB;
    LadderFilter filter; // the one-voice route's filter; the lane route keeps its state elsewhere
    Envelope filterEnv;
    Envelope ampEnv;
    DriftChannel drift[numDriftChannels];
    int driftSlot = 0;
    juce::Random driftRandom;
    double sampleRate = 96000.0; // oversampled
    int index = 0;
    int note = 60;
    float velocity = 1.0f;
    float noiseGain = 1.7f; // keeps the noise level per hertz independent of the rate
    float pitchA = 0.0f;
    float incrementA = 0.0f;
    float pitchB = 0.0f;
    float incrementB = 0.0f;
    bool incrementsValid = false;
    int controlInterval = 7;
    float targetPitch = 60.0f;
    float currentPitch = 60.0f;
    float glideCoefficient = 1.0f;
    // currentPitch - targetPitch, decayed on its own: added to the target in float, a vanishing
    // step would round to nothing and leave the pitch stuck short of the target.
    float glideOffset = 0.0f;
    bool released = false;
    bool legatoHold = false;
    uint32_t startStamp = 0;
    int source = 0;
    uint32_t group = 0;
    float fadeGain = 1.0f;
    float fadeStep = 0.0f;
    bool stealing = false;
    int pendingNote = 60;
    float pendingVelocity = 1.0f;
    int pendingSource = 0;
    bool pendingReleased = false;
    bool pendingHonoursSustain = true;
    juce::Random phaseRandom;

    BlockRamp mixARamp;
    BlockRamp mixBRamp;
    BlockRamp noiseRamp;
    BlockRamp cutoffRamp;
    BlockRamp resoRamp;
    BlockRamp envAmountRamp;
    BlockRamp velFilterRamp;
    BlockRamp velAmpRamp;
    BlockRamp pwARamp;
    BlockRamp pwBRamp;
    BlockRamp pmFiltEnvRamp;
    BlockRamp pmOscBRamp;
    BlockRamp gainLeftRamp;
    BlockRamp gainRightRamp;
    BlockRamp driftPwRamp;
    BlockRamp driftCutoffRamp;
    BlockRamp driftResoRamp;
    BlockRamp driftAmpRamp;

    float smoothedCutoff = 0.0f;
    float smoothedReso = 0.0f;
    float smoothedEnvAmount = 0.0f;
    bool smoothersPrimed = false;
    int controlCountdown = 0;
    float polyModSum = 0.0f;
    int polyModCount = 0;

private:
    template <typename Output>
    bool renderWith (const EngineParams& params, int numSamples, const float* modulation,
                     float bendSemitones, float detuneCents, float gainLeft, float gainRight,
                     Output& output) noexcept;

    void smoothFilterKnobs (const EngineParams& params, int numSamples) noexcept;
};
