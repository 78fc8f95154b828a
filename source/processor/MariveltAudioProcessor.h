#pragma once

#include "EffectModuleCatalogue.h"
#include "FiniteParameter.h"
#include "ParameterLayout.h"
#include "effects/FxSlot.h"
#include "effects/ToneStage.h"
#include "engine/VoiceEngine.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <string_view>
#include <unordered_map>

class MariveltAudioProcessor : public juce::AudioProcessor
{
public:
    MariveltAudioProcessor();
    ~MariveltAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    // Applies a position of the program list to the parameters and asks the audio thread to fade to
    // it; any thread but the audio thread. Positions outside the list change nothing.
    void applyPreset (int index);
    // Sets a parameter to a value in its plain units, clamped into its range, and tells the host;
    // ids that name no parameter are ignored. Not on the audio thread.
    void setPlainValue (const juce::String& id, float plainValue);
    // The name at currentProgram, or "INIT" when that position is outside the list.
    juce::String getCurrentPresetName();
    // The parameters as preset values in the order of getPresetParameterIds(), in plain units.
    std::vector<float> capturePresetValues();

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Ends every note the editor keyboard started; the edition processor has the keyboard.
    virtual void releaseEditorNotes();

    // Plain value of a parameter as the sound has it (never NaN), 0 for an id no parameter has. Any
    // thread; no allocation.
    float getParameterValue (const char* id) const noexcept;

    // The engine's only parameter intake, once per block on the audio thread.
    void pushParametersToEngine() noexcept;
    // Combines the MIDI wheels with the "pitchWheel" and "modWheel" parameters.
    void updateWheels() noexcept;

    juce::AudioProcessorValueTreeState parameters;

    std::atomic<float> outputLevel { 0.0f };
    std::atomic<int> activeVoiceCount { 0 };
    std::array<std::atomic<juce::uint64>, 2> heldNoteMask {};
    std::atomic<int> presetGeneration { 0 };
    int currentProgram = 0;

protected:
    std::atomic<bool> resetPending { false };
    std::atomic<bool> presetChanged { false };

    // The stage between the engine and the output stage, in place; frozen keeps the settings of the
    // last block before a program-change fade.
    void runEffectSection (float* left, float* right, int numSamples, bool frozen) noexcept;
    // One module's variant and record for this block from its parameters; true when its Mix is up.
    bool readModuleSettings (int module, EffectType& type, EffectParams& params) noexcept;
    // Volume, DC blocker, non-finite guard and soft clip, in place; returns the block's peak.
    float applyOutputStage (float* left, float* right, int numSamples, bool frozen) noexcept;

public:
    float midiBend = 0.0f; // -1 to just below +1
    float midiMod = 0.0f;  // 0 to 1
    VoiceEngine engine;

    // Applies one message of the editor's keyboard to the engine as note source 0; its note-offs
    // ignore the sustain pedal.
    void handleEditorMidi (int status, int data1, int data2) noexcept;

    // Resets the tone stage, the effect slots, the output gain ramp, the fades and the DC blocker.
    void resetEffects() noexcept;

    ToneStage toneStage;
    std::array<FxSlot, numEffectModules> fxSlots;

private:
    // A host may deliver more samples than it announced; each chunk of at most the prepared size is
    // processed as the block of a host that kept its word.
    void processChunk (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int numSamples) noexcept;
    // The audio thread's reading of a parameter: its last finite value while the tree holds NaN.
    float readParameter (const char* id) noexcept;
    void consumeRequests() noexcept;
    void takeHostTempo() noexcept;
    // Renders the chunk of numSamples at start, applying the events placed in it; the first chunk
    // takes events placed before the block and the last those placed after it.
    void renderEngine (const juce::MidiBuffer& midi, int start, int numSamples, bool lastChunk) noexcept;
    void handleMidiEvent (const juce::MidiMessage& message) noexcept;
    void mixParallelSum (float* left, float* right, int numSamples, int count, bool anyFading) noexcept;
    void applyProgramFade (int numSamples) noexcept;
    void retriggerWithCurrentParameters() noexcept;
    void publishMeters (float peak, int voices, juce::uint64 lowNotes, juce::uint64 highNotes) noexcept;

    juce::AudioBuffer<float> parallelSumBuffer, parallelWetBuffer, fxDryBuffer, serialWetBuffer;
    juce::AudioBuffer<float> parallelWeightBuffer;
    bool fadesPrimed = false;
    std::array<float, numEffectModules> moduleFades {};
    float fxFade = 0.0f;
    bool fxOnLatched = false;
    bool parallelLatched = false;
    std::array<bool, numEffectModules> moduleActive {};

    // Keys view the parameters' own id strings, which live as long as the parameters.
    std::unordered_map<std::string_view, FiniteParameter> parameterValues;
    std::array<std::array<FiniteParameter*, numModuleParameters>, numEffectModules> moduleParameters {};

    int programFadeRemaining = 0;
    int programFadeLength = 0;

    juce::AudioBuffer<float> engineBuffer;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain { 0.0f };
    std::array<float, 2> outputDcLastIn {}, outputDcLastOut {};

public:
    double hostBpm = 120.0; // as the host last reported it

private:
    bool isVisibleToHost (int index) const noexcept;
    static bool isInProgramList (juce::int64 index);
    static juce::String programNameAt (int index, const juce::String& outsideTheList);

    int hostProgramCount = 0; // the program count a VST3 host was given; 0 until one asks
    double lastUsableBpm = 120.0; // hostBpm as last seen finite and positive; drives the synced LFO

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MariveltAudioProcessor)
};
