#pragma once

#include "Decimator.h"
#include "EngineParams.h"
#include "LaneFilter.h"
#include "Voice.h"
#include <array>
#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// A key held in mono mode.
struct MonoStackEntry
{
    int note = 0;
    float velocity = 1.0f;
    int source = 0;
};

// The polyphonic sound source: 32 voices, the keys that play them, and the oversampled rendering
// of their sum back to the host rate. The processor fills its parameters once per block; the
// engine itself never reads the parameter tree.
//
// A note source is 0 for the editor keyboard and 1 to 16 for the MIDI channels; the same key from
// two sources counts as two keys. Every call is serialised with rendering, so nothing here locks.
class VoiceEngine
{
public:
    static constexpr int numVoices = 32;
    static constexpr int numSources = 17;
    static constexpr int numNotes = 128;
    static constexpr int monoStackCapacity = 64;
    static constexpr int lanesPerGroup = 4;
    static constexpr int numLaneGroups = numVoices / lanesPerGroup;
    static constexpr int numLaneInputs = 5; // filter input, g, k, input gain, output gain

    // Sizes every buffer for blocks of up to maxBlockSize host samples; the only call that allocates.
    // The parameters, the LFO settings and its random source are kept.
    void prepare (double newSampleRate, int newMaxBlockSize);

    // Silences every voice and forgets the held keys; keeps the memory.
    void release() noexcept;

    // Overwrites numSamples host samples of left and right with the engine's output.
    void renderBlock (float* left, float* right, int numSamples) noexcept;

    // The decimation delay in host samples, to report to the host.
    int getLatencySamples() const noexcept;

    // Fills modBuffer with numOversampled samples of the LFO, scaled by its depth.
    void renderLfo (int numOversampled) noexcept;

    void noteOn (int note, float velocity, int source) noexcept;
    // With honourSustain false the key ends even while the pedal is down (the editor keyboard).
    void noteOff (int note, int source, bool honourSustain) noexcept;
    void setSustainPedal (bool down) noexcept;
    void allNotesOff (bool allowTails) noexcept;
    void allSoundOff() noexcept;
    void clearHeldNotes() noexcept;
    // Silences every voice and starts the keys still held again, as after a program change.
    void retriggerHeldNotes() noexcept;

    int getActiveVoiceCount() const noexcept;
    // Runs the lane filter over the streams of the groups with an active lane: a step of every
    // render, and timed alone by the engine bench.
    void filterActiveGroups (const std::array<bool, numVoices>& active, int numOversampled) noexcept;
    // Bit n of low is note n; bit n - 64 of high is note n.
    void getHeldNoteMask (uint64_t& low, uint64_t& high) const noexcept;

    void setVoiceCount (int count) noexcept;
    void setUnison (bool on, int voicesPerNote) noexcept;
    void setLfo (float rateHz, bool saw, bool triangle, bool square, float sourceMix, float amount) noexcept;

    std::array<Voice, numVoices> voices;
    int voiceCount = 8;   // notes that can sound at once, 1 to 16
    int unisonVoices = 1; // voices per key press while unison is on, 1 to 8
    bool unisonOn = false;
    EngineParams params;

    double sampleRate = 48000.0;
    double oversampledRate = 192000.0;
    int oversampling = 4;
    int maxBlockSize = 512;

    // Voice i is lane i mod 4 of group i / 4. Each stream, the gains too, holds group g's block at
    // g × 4 × capacity, sample k of lane j at 4k + j.
    std::array<LaneFilterState, numLaneGroups> laneState;
    std::array<std::vector<float>, numLaneInputs> laneInputs;
    std::vector<float> laneOutput;
    std::vector<float> voiceGainLeft;
    std::vector<float> voiceGainRight;
    int capacity = 0; // oversampled samples per lane or channel
    juce::AudioBuffer<float> mixBuffer;
    juce::AudioBuffer<float> modBuffer;
    Decimator decimatorLeft;
    Decimator decimatorRight;

    float lfoPhase = 0.0f;
    float lfoIncrement = 0.0f; // phase advance per oversampled sample
    float lfoSourceMix = 0.0f; // share of the random source
    float lfoAmount = 0.0f;    // depth before the mod wheel adds to it
    bool lfoSaw = false;
    bool lfoTriangle = true;
    bool lfoSquare = false;
    float noiseSmoothed = 0.0f;
    float noiseTarget = 0.0f;
    int noiseCountdown = 0; // oversampled samples until the next random step
    juce::Random random { 12513025 };

    float wheelBend = 0.0f; // -1 to 1
    float wheelMod = 0.0f;  // 0 to 1
    int lastNote = -1;      // the last key press that started a voice
    bool sustainDown = false;
    std::array<std::array<uint16_t, numNotes>, numSources> heldCount {};
    std::array<std::array<float, numNotes>, numSources> heldVelocity {};
    uint32_t stampCounter = 1; // start stamps and group ids; lower is older
    std::array<MonoStackEntry, monoStackCapacity> monoStack {};
    int monoStackSize = 0;

private:
    void startNote (int note, float velocity, int source, bool alreadyHeld) noexcept;
    Voice* chooseVoice() noexcept;
    // The oldest sounding, unreleased, not stealing voice of the key among voices firstVoice to 31.
    Voice* findKeyVoice (int note, int source, int firstVoice = 0) noexcept;
    int voiceLimit() const noexcept;
    bool isMono() const noexcept;
    uint32_t drawStamp() noexcept;

    // Ends one key press: pending copies are marked released, sounding ones released with tails.
    void releaseGroup (uint32_t group, bool honourSustain, bool releaseSounding, int firstVoice = 0) noexcept;
    // Drops every pending note and applies endVoice to every voice.
    template <typename EndVoice>
    void endEveryVoice (EndVoice&& endVoice) noexcept;
    void clearRenderState() noexcept;
    void renderSegment (float* left, float* right, int numSamples) noexcept;
    // One group's voices with their spread and lane streams, and how many of them are to render.
    struct GroupLanes
    {
        std::array<Voice*, lanesPerGroup> voices {};
        std::array<float, lanesPerGroup> detuneCents {}, gainLeft {}, gainRight {};
        std::array<LaneStreams, lanesPerGroup> streams {};
        int numToRender = 0, lastToRender = 0;
    };

    GroupLanes layOutGroupLanes (int group) noexcept;
    // Renders the voices of a group that sound, or of two or four neighbouring groups at once.
    void renderGroupLanes (int group, const GroupLanes& lanes, int numOversampled, std::array<bool, numVoices>& active) noexcept;
    template <int numGroups>
    void renderJoinedGroupLanes (int firstGroup, const GroupLanes* lanes, int numOversampled, std::array<bool, numVoices>& active) noexcept;
    LaneStreams laneStreamsFor (int voiceIndex) noexcept;
    LaneFilterGroup laneFilterGroupFor (int group, const std::array<bool, numVoices>& active) noexcept;
};
