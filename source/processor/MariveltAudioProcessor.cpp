/*
 * Runs the synthesizer as a plug-in: each host block is cut into chunks of at most the prepared
 * size. Each chunk takes pending requests, renders the voice engine split at MIDI events, and runs
 * the tone stage and the effect modules in series or in parallel. It then applies volume, a DC
 * blocker and a soft clipper. Parameters are read through FiniteParameter wrappers built in the
 * constructor, so a host's NaN never reaches the sound. Program changes and state loads only raise
 * atomic flags; the audio thread acts on them at its next chunk, fading a sounding program out
 * over 6 ms first.
 */
#include "MariveltAudioProcessor.h"
#include "editor_native/MariveltEditor.h"
#include "effects/EffectMath.h"
#include "presets/FactoryPresetSelection.h"
#include "presets/ProgramList.h"
#include "presets/UntrustedXml.h"
#include "StateMigration.h"

namespace
{
// Below -100 dB the gain is exactly 0; otherwise e.g. -6 dB gives 10^-0.3, about 0.501, and 0 dB
// gives 1.
float gainForDecibels (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, 0.05f * decibels) : 0.0f;
}

// A parameter the layout lacks reads as 0.
float readOrZero (FiniteParameter* parameter) noexcept
{
    return parameter != nullptr ? parameter->read() : 0.0f;
}

float softClipOutput (float x) noexcept
{
    const float magnitude = std::abs (x);
    if (magnitude <= 0.7f)
        return x;
    return std::copysign (0.7f + 0.3f * std::tanh ((magnitude - 0.7f) / 0.3f), x);
}
} // namespace

MariveltAudioProcessor::MariveltAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "MARIVELT", createParameterLayout())
{
    // Wraps every parameter's atomic value in a FiniteParameter keyed by its id, so readParameter
    // and getParameterValue find values by a plain C string.
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (auto* raw = parameters.getRawParameterValue (withId->paramID))
                parameterValues.try_emplace (std::string_view (withId->paramID.toRawUTF8()), *raw);

    // Builds a table of pointers per module in suffix order, so moduleParameters[m][k] is module
    // m's k-th parameter; an id the layout lacks stays null and readOrZero reads it as 0.
    for (int module = 0; module < numEffectModules; ++module)
        for (size_t k = 0; k < moduleParameterSuffixes.size(); ++k)
        {
            const auto id = juce::String (getModuleId (module)) + moduleParameterSuffixes[k];
            const auto found = parameterValues.find (std::string_view (id.toRawUTF8()));
            moduleParameters[static_cast<size_t> (module)][k] = found != parameterValues.end() ? &found->second : nullptr;
        }

    // Only a positive default index is applied; 0 or below leaves the layout's own defaults.
    if (const int defaultProgram = getDefaultProgramIndex(); defaultProgram > 0)
        applyPreset (defaultProgram);
}

MariveltAudioProcessor::~MariveltAudioProcessor() = default;

const juce::String MariveltAudioProcessor::getName() const { return "MARIVELT"; }

void MariveltAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    engine.prepare (sampleRate, maximumBlockSize);
    // Latency is read after the engine is prepared for this rate and block size.
    setLatencySamples (engine.getLatencySamples());
    toneStage.prepare (sampleRate);
    for (int module = 0; module < numEffectModules; ++module)
        fxSlots[static_cast<size_t> (module)].prepare (sampleRate, module);

    // Scratch buffers get the largest block size here so no chunk has to allocate on the audio
    // thread.
    for (auto* buffer : { &parallelSumBuffer, &parallelWetBuffer, &fxDryBuffer, &serialWetBuffer })
        buffer->setSize (2, maximumBlockSize);
    // One weight channel serves both sides, since a module's fade weights left and right alike.
    parallelWeightBuffer.setSize (1, maximumBlockSize);
    // The first chunk after preparing sets each fade to its target instead of fading in.
    fadesPrimed = false;
    // This size is the chunk length processBlock uses; it stays 0 until the processor is prepared.
    engineBuffer.setSize (2, maximumBlockSize);

    // Volume changes ramp over 20 ms, e.g. 960 samples at 48 kHz, starting from the present volume
    // without a ramp.
    outputGain.reset (static_cast<int> (std::floor (0.02 * sampleRate)));
    outputGain.setCurrentAndTargetValue (gainForDecibels (readParameter ("volume")));
}

void MariveltAudioProcessor::releaseResources()
{
    releaseEditorNotes();
    engine.release();
    toneStage.reset();
    for (auto& slot : fxSlots)
        slot.reset();
}

// The host buffer is cleared first, so an unprepared processor outputs silence. The loop runs at
// least once, so a block of zero samples still takes requests, MIDI and meters; e.g. 1000 samples
// with a chunk size of 512 become chunks of 512 and 488.
void MariveltAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    const int chunkSize = engineBuffer.getNumSamples();
    if (chunkSize == 0)
        return; // not prepared

    const int total = buffer.getNumSamples();
    for (int start = 0; start == 0 || start < total; start += chunkSize)
        processChunk (buffer, midi, start, std::min (chunkSize, total - start));
}

// Requests are taken before deciding whether a program fade freezes the settings, and the fade is
// applied after the output stage so it scales the final signal. While frozen, the engine, effects
// and volume keep the settings they had when the fade began.
void MariveltAudioProcessor::processChunk (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int start, int numSamples) noexcept
{
    consumeRequests();
    const bool frozen = programFadeRemaining > 0;
    juce::ScopedNoDenormals noDenormals;

    takeHostTempo();
    if (! frozen)
        pushParametersToEngine();

    engineBuffer.clear (0, numSamples);
    renderEngine (midi, start, numSamples, start + numSamples >= buffer.getNumSamples());
    runEffectSection (engineBuffer.getWritePointer (0), engineBuffer.getWritePointer (1), numSamples, frozen);

    const float peak = applyOutputStage (engineBuffer.getWritePointer (0), engineBuffer.getWritePointer (1), numSamples, frozen);
    applyProgramFade (numSamples);

    // Only the first two host channels are written; a mono output gets the left channel alone.
    for (int channel = 0; channel < std::min (buffer.getNumChannels(), 2); ++channel)
        if (numSamples > 0)
            buffer.copyFrom (channel, start, engineBuffer, channel, 0, numSamples);

    uint64_t lowNotes = 0, highNotes = 0;
    engine.getHeldNoteMask (lowNotes, highNotes);
    publishMeters (peak, engine.getActiveVoiceCount(), lowNotes, highNotes);
}

// A reset request wins and swallows any program change, since everything is silenced anyway. A
// program change with no voices and a last peak below 0.0001 switches at once. Otherwise it starts
// a fade of 6 ms, e.g. 288 samples at 48 kHz, and at least 1 sample. The flag is cleared even
// while a fade runs, because that fade's end applies whatever values are current by then.
void MariveltAudioProcessor::consumeRequests() noexcept
{
    if (resetPending.exchange (false))
    {
        engine.allSoundOff();
        engine.clearHeldNotes();
        resetEffects();
        programFadeRemaining = programFadeLength = 0;
        presetChanged.exchange (false);
        return;
    }

    if (presetChanged.exchange (false) && programFadeRemaining == 0)
    {
        if (engine.getActiveVoiceCount() == 0 && outputLevel.load() < 0.0001f)
        {
            retriggerWithCurrentParameters();
            resetEffects();
        }
        else
        {
            programFadeLength = programFadeRemaining = std::max (static_cast<int> (std::lround (0.006 * getSampleRate())), 1);
        }
    }
}

// The previous tempo stays when the host gives no play head, no position or no tempo.
void MariveltAudioProcessor::takeHostTempo() noexcept
{
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
                hostBpm = *bpm;
}

// Renders in pieces between MIDI events so each event takes effect at its own sample. Later chunks
// start at the first event at or after their start. Events beyond this chunk wait for the next
// one, except in the block's last chunk, where they are clamped to its end and handled after all
// its samples are rendered.
void MariveltAudioProcessor::renderEngine (const juce::MidiBuffer& midi, int start, int numSamples, bool lastChunk) noexcept
{
    auto* left = engineBuffer.getWritePointer (0);
    auto* right = engineBuffer.getWritePointer (1);
    int rendered = 0;

    for (auto it = start == 0 ? midi.begin() : midi.findNextSamplePosition (start); it != midi.end(); ++it)
    {
        const auto metadata = *it;
        if (! lastChunk && metadata.samplePosition >= start + numSamples)
            break;
        const int position = juce::jlimit (0, numSamples, metadata.samplePosition - start);
        if (position > rendered)
        {
            engine.renderBlock (left + rendered, right + rendered, position - rendered);
            rendered = position;
        }
        handleMidiEvent (metadata.getMessage());
    }

    if (rendered < numSamples)
        engine.renderBlock (left + rendered, right + rendered, numSamples - rendered);
}

// Host MIDI uses the message channel, clamped to 1–16, as the voice source, keeping it apart from
// the editor keyboard's source 0.
void MariveltAudioProcessor::handleMidiEvent (const juce::MidiMessage& message) noexcept
{
    const int source = juce::jlimit (1, 16, message.getChannel());

    if (message.isNoteOn())
        engine.noteOn (message.getNoteNumber(), message.getVelocity() / 127.0f, source);
    else if (message.isNoteOff())
        engine.noteOff (message.getNoteNumber(), source, true);
    else if (message.isPitchWheel())
    {
        // The 14-bit wheel value 0–16383 maps to -1 up to just under 1, with 8192 as the centre.
        midiBend = static_cast<float> (message.getPitchWheelValue() - 8192) / 8192.0f;
        updateWheels();
    }
    else if (message.isController())
    {
        const int value = message.getControllerValue();
        switch (message.getControllerNumber())
        {
            // Sustain counts as down from a value of 64 upwards.
            case 64: engine.setSustainPedal (value >= 64); break;
            case 123: engine.allNotesOff (true); break;
            case 120: engine.allSoundOff(); break;
            // Reset all controllers: releases sustain and centres bend and modulation, then
            // recomputes the wheel sums.
            case 121:
                engine.setSustainPedal (false);
                midiBend = 0.0f;
                midiMod = 0.0f;
                updateWheels();
                break;
            case 1:
                midiMod = static_cast<float> (value) / 127.0f;
                updateWheels();
                break;
            default: break;
        }
    }
}

void MariveltAudioProcessor::runEffectSection (float* left, float* right, int numSamples, bool frozen) noexcept
{
    const double sampleRate = getSampleRate();
    // A fade moves by 1 / (10 ms in samples) each sample, e.g. 1/480 at 48 kHz, so a switch
    // completes in 10 ms; the rate is at least one sample.
    const float fadeStep = static_cast<float> (1.0 / std::max (0.01 * sampleRate, 1.0));

    // During a program fade the previous on/off state and routing are kept, so the fade runs on
    // one consistent setup.
    const bool fxOn = frozen ? fxOnLatched : readParameter ("fxOn") > 0.5f;
    fxOnLatched = fxOn;

    // After prepare or resetEffects each fade jumps to its target; a module counts as on when its
    // last module parameter is above zero.
    if (! fadesPrimed)
    {
        fxFade = fxOn ? 1.0f : 0.0f;
        for (size_t module = 0; module < moduleFades.size(); ++module)
            moduleFades[module] = readOrZero (moduleParameters[module][numModuleParameters - 1]) > 0.0f ? 1.0f : 0.0f;
        fadesPrimed = true;
    }

    // With the section off and fully faded out, even the tone stage is skipped.
    if (! fxOn && fxFade <= 0.0f)
        return;

    const bool fxFading = fxOn ? fxFade < 1.0f : fxFade > 0.0f;
    auto copyInto = [left, right, numSamples] (juce::AudioBuffer<float>& buffer) {
        juce::FloatVectorOperations::copy (buffer.getWritePointer (0), left, numSamples);
        juce::FloatVectorOperations::copy (buffer.getWritePointer (1), right, numSamples);
    };

    // The dry copy is taken before the tone stage, so switching the section fades the tone stage
    // in and out with it.
    if (fxFading)
        copyInto (fxDryBuffer);

    bool parallel = parallelLatched;
    if (! frozen)
    {
        toneStage.setParameters (readParameter ("drive") * 0.1f, readParameter ("toneLow"), readParameter ("toneHigh"));
        parallel = static_cast<int> (readParameter ("fxRouting")) == 1;
    }
    toneStage.process (left, right, numSamples);
    parallelLatched = parallel;

    if (parallel)
    {
        parallelSumBuffer.clear (0, numSamples);
        parallelWeightBuffer.clear (0, numSamples);
    }

    int count = 0;
    bool anyFading = false;
    const float smoothing = timeConstantCoefficient (numSamples, 0.02, sampleRate);

    for (size_t module = 0; module < fxSlots.size(); ++module)
    {
        auto& slot = fxSlots[module];
        auto& fade = moduleFades[module];
        bool targetOn = false;
        bool fading = false;

        // While frozen, slots keep their last settings, only modules active before run, and none
        // fades, since targetOn and fading stay false.
        if (frozen)
        {
            if (! moduleActive[module])
                continue;
        }
        else
        {
            EffectType type = EffectType::none;
            EffectParams params;
            targetOn = readModuleSettings (static_cast<int> (module), type, params);
            // A module switched off keeps running until its fade reaches 0, so its output fades
            // out rather than stopping.
            const bool active = targetOn || fade > 0.0f;
            slot.setParameters (type, params, active, smoothing);
            moduleActive[module] = active;
            if (! active)
                continue;
            fading = targetOn ? fade < 1.0f : fade > 0.0f;
        }

        auto nextFade = [&fade, targetOn, fadeStep] {
            fade = targetOn ? std::min (fade + fadeStep, 1.0f) : std::max (fade - fadeStep, 0.0f);
            return fade;
        };

        // Serial: a steady module processes in place; a fading one processes a copy that is
        // blended in sample by sample, weight 0 giving the input and 1 the module's output.
        if (! parallel)
        {
            if (! fading)
            {
                slot.process (left, right, numSamples);
                continue;
            }

            copyInto (serialWetBuffer);
            auto* wetLeft = serialWetBuffer.getWritePointer (0);
            auto* wetRight = serialWetBuffer.getWritePointer (1);
            slot.process (wetLeft, wetRight, numSamples);
            for (int i = 0; i < numSamples; ++i)
            {
                const float weight = nextFade();
                left[i] += (wetLeft[i] - left[i]) * weight;
                right[i] += (wetRight[i] - right[i]) * weight;
            }
            continue;
        }

        // Parallel: each active module processes its own copy of the tone-stage output. Steady
        // ones add to the sum and to count; fading ones add their output scaled by the fade and
        // record that weight per sample for mixParallelSum.
        copyInto (parallelWetBuffer);
        slot.process (parallelWetBuffer.getWritePointer (0), parallelWetBuffer.getWritePointer (1), numSamples);

        if (! fading)
        {
            ++count;
            for (int c = 0; c < 2; ++c)
                parallelSumBuffer.addFrom (c, 0, parallelWetBuffer, c, 0, numSamples);
            continue;
        }

        anyFading = true;
        const auto* wetLeft = parallelWetBuffer.getReadPointer (0);
        const auto* wetRight = parallelWetBuffer.getReadPointer (1);
        auto* sumLeft = parallelSumBuffer.getWritePointer (0);
        auto* sumRight = parallelSumBuffer.getWritePointer (1);
        auto* weights = parallelWeightBuffer.getWritePointer (0);
        for (int i = 0; i < numSamples; ++i)
        {
            const float weight = nextFade();
            sumLeft[i] += weight * wetLeft[i];
            sumRight[i] += weight * wetRight[i];
            weights[i] += weight;
        }
    }

    if (parallel)
        mixParallelSum (left, right, numSamples, count, anyFading);

    // The whole section is crossfaded against the copy taken before the tone stage, with the same
    // 10 ms step.
    if (fxFading)
    {
        const auto* dryLeft = fxDryBuffer.getReadPointer (0);
        const auto* dryRight = fxDryBuffer.getReadPointer (1);
        for (int i = 0; i < numSamples; ++i)
        {
            fxFade = fxOn ? std::min (fxFade + fadeStep, 1.0f) : std::max (fxFade - fadeStep, 0.0f);
            left[i] = dryLeft[i] + (left[i] - dryLeft[i]) * fxFade;
            right[i] = dryRight[i] + (right[i] - dryRight[i]) * fxFade;
        }
    }
}

// Slot 0 picks the variant, clamped to the module's table. The knob slots from 1 on are scaled
// from 0–10 to 0–1 and clamped, e.g. 7.5 gives 0.75 and 12 gives 1. Slots 7 and 8 are switches on
// above 0.5, slot 9 is the selector unless the variant sets its own sub-mode, and slot 10 is the
// mix. The result, mix above zero, is what switches a module on.
bool MariveltAudioProcessor::readModuleSettings (int module, EffectType& type, EffectParams& params) noexcept
{
    const auto& values = moduleParameters[static_cast<size_t> (module)];
    auto value = [&values] (size_t k) { return readOrZero (values[k]); };
    auto unit = [] (float plain) { return juce::jlimit (0.0f, 1.0f, plain * 0.1f); };

    const auto variants = getModuleVariants (module);
    type = EffectType::none;
    int subMode = -1;
    if (variants.count > 0)
    {
        const int variant = juce::jlimit (0, variants.count - 1, static_cast<int> (value (0)));
        type = static_cast<EffectType> (variants.rows[variant].type);
        subMode = variants.rows[variant].subMode;
    }

    for (size_t k = 0; k < params.knobs.size(); ++k)
        params.knobs[k] = unit (value (1 + k));
    params.s1 = value (7) > 0.5f;
    params.s2 = value (8) > 0.5f;
    params.sel = subMode >= 0 ? subMode : static_cast<int> (value (9));
    const float mix = value (10);
    params.mix = unit (mix);
    params.bpm = hostBpm;
    return mix > 0.0f;
}

// With no fades each output sample is the sum over count, the mean of the modules. With fades the
// divisor is count plus the fade weights, at least 1, and any share below 1 is filled with the dry
// input. One module fading alone at 0.25 gives 0.25 of its output plus 0.75 dry; two steady
// modules and one at 0.5 give their weighted sum over 2.5. With nothing active the input is left
// as it is.
void MariveltAudioProcessor::mixParallelSum (float* left, float* right, int numSamples, int count, bool anyFading) noexcept
{
    if (! anyFading && count == 0)
        return;

    const auto* weights = parallelWeightBuffer.getReadPointer (0);
    for (int c = 0; c < 2; ++c)
    {
        auto* out = c == 0 ? left : right;
        const auto* sum = parallelSumBuffer.getReadPointer (c);
        if (! anyFading)
        {
            const float divisor = static_cast<float> (count);
            for (int i = 0; i < numSamples; ++i)
                out[i] = sum[i] / divisor;
            continue;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const float total = static_cast<float> (count) + weights[i];
            out[i] = sum[i] / std::max (total, 1.0f) + out[i] * (1.0f - std::min (total, 1.0f));
        }
    }
}

float MariveltAudioProcessor::applyOutputStage (float* left, float* right, int numSamples, bool frozen) noexcept
{
    if (! frozen)
        outputGain.setTargetValue (gainForDecibels (readParameter ("volume")));

    float* channels[2] { left, right };
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = outputGain.getNextValue();
        for (size_t c = 0; c < 2; ++c)
        {
            float x = channels[c][i] * gain;
            // One bad sample must not poison the blocker's state and mute everything after it.
            if (! std::isfinite (x))
                x = 0.0f;
            const float y = x - outputDcLastIn[c] + 0.9995f * outputDcLastOut[c];
            outputDcLastIn[c] = x;
            outputDcLastOut[c] = y;
            const float out = std::isfinite (y) ? softClipOutput (y) : 0.0f;
            channels[c][i] = out;
            peak = std::max (peak, std::abs (out));
        }
    }
    return peak;
}

// Ramps the chunk down linearly, continuing across chunks: with a length of 288 and a chunk of
// 512, samples 0 to 287 get 288/288 down to 1/288 and the rest get 0. When the count runs out,
// held notes retrigger on the new settings and the effects restart from silence.
void MariveltAudioProcessor::applyProgramFade (int numSamples) noexcept
{
    if (programFadeRemaining <= 0)
        return;

    const float length = static_cast<float> (std::max (programFadeLength, 1));
    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = static_cast<float> (std::max (programFadeRemaining - i, 0)) / length;
        for (int c = 0; c < 2; ++c)
            engineBuffer.getWritePointer (c)[i] *= gain;
    }

    programFadeRemaining = std::max (programFadeRemaining - numSamples, 0);
    if (programFadeRemaining == 0)
    {
        retriggerWithCurrentParameters();
        resetEffects();
    }
}

void MariveltAudioProcessor::retriggerWithCurrentParameters() noexcept
{
    // Held notes come back under the new program's voice mode, not the old one's.
    pushParametersToEngine();
    engine.retriggerHeldNotes();
}

// Editor keyboard messages as raw status and data bytes, always with source 0. Note-on with
// velocity 0 acts as note-off; bend takes data1 as the low 7 bits and data2 as the high ones, so
// (0, 64) is the centre; note numbers are clamped to 0–127.
void MariveltAudioProcessor::handleEditorMidi (int status, int data1, int data2) noexcept
{
    const int note = juce::jlimit (0, 127, data1);
    switch (status & 0xF0)
    {
        case 0x90:
            if (data2 > 0)
                engine.noteOn (note, static_cast<float> (data2) / 127.0f, 0);
            else
                engine.noteOff (note, 0, false);
            break;
        case 0x80: engine.noteOff (note, 0, false); break;
        case 0xE0:
            midiBend = static_cast<float> (data2 * 128 + data1 - 8192) / 8192.0f;
            updateWheels();
            break;
        case 0xB0:
            if (data1 == 1)
            {
                midiMod = static_cast<float> (data2) / 127.0f;
                updateWheels();
            }
            else if (data1 == 120)
                engine.allNotesOff (false);
            else if (data1 == 123)
                engine.allNotesOff (true);
            break;
        default: break;
    }
}

// Clears the tone stage, every slot and the DC blocker history, and re-primes the fades so modules
// start at their targets.
void MariveltAudioProcessor::resetEffects() noexcept
{
    toneStage.reset();
    for (auto& slot : fxSlots)
        slot.reset();
    // The volume target stood still during a program fade; the new program starts at its own volume,
    // not the old one's, or its first notes would come out at the wrong level for 20 ms.
    outputGain.setCurrentAndTargetValue (gainForDecibels (readParameter ("volume")));
    fadesPrimed = false;
    outputDcLastIn = {};
    outputDcLastOut = {};
}

// Stores this chunk's peak, voice count and the two 64-bit halves of the held-note mask in atomics
// other threads read.
void MariveltAudioProcessor::publishMeters (float peak, int voices, juce::uint64 lowNotes, juce::uint64 highNotes) noexcept
{
    outputLevel.exchange (peak);
    activeVoiceCount.exchange (voices);
    heldNoteMask[0].exchange (lowNotes);
    heldNoteMask[1].exchange (highNotes);
}

double MariveltAudioProcessor::getTailLengthSeconds() const { return 6.0; }
bool MariveltAudioProcessor::acceptsMidi() const { return true; }
bool MariveltAudioProcessor::producesMidi() const { return false; }

// Holds the callback lock so it cannot overlap processBlock, silences everything directly and
// drops any pending request or fade, since their work is done here.
void MariveltAudioProcessor::reset()
{
    const juce::ScopedLock lock (getCallbackLock());
    releaseEditorNotes();
    engine.allSoundOff();
    engine.clearHeldNotes();
    resetEffects();
    resetPending = false;
    presetChanged = false;
    programFadeRemaining = 0;
    programFadeLength = 0;
}

juce::AudioProcessorEditor* MariveltAudioProcessor::createEditor() { return new MariveltEditor (*this); }
bool MariveltAudioProcessor::hasEditor() const { return true; }

// Programs: the list holds no presets yet, which the host sees as one program without a name.
int MariveltAudioProcessor::getNumPrograms()
{
    const juce::ScopedLock lock (getPresetListLock());
    // Never fewer than one program, even with an empty list.
    const int count = std::max (static_cast<int> (getPresetList().size()), 1);
    // A VST3 wrapper reads the count once, when the host creates it, and keeps it.
    if (wrapperType == wrapperType_VST3 && hostProgramCount == 0)
        hostProgramCount = count;
    return count;
}

int MariveltAudioProcessor::getCurrentProgram()
{
    // A program the host cannot see must not be mapped onto one it can.
    return isVisibleToHost (currentProgram) ? currentProgram : -1;
}

// Once a VST3 count is recorded, only indices below it are visible; e.g. a host told of 40
// programs cannot see program 40 or any saved later. Before that, and outside VST3, every index
// from 0 counts.
bool MariveltAudioProcessor::isVisibleToHost (int index) const noexcept
{
    return index >= 0 && (hostProgramCount == 0 || index < hostProgramCount);
}

void MariveltAudioProcessor::setCurrentProgram (int index) { applyPreset (index); }

const juce::String MariveltAudioProcessor::getProgramName (int index) { return programNameAt (index, {}); }

// Reads the shared preset list under its lock; an index outside it gives the fallback, e.g. "INIT"
// for getCurrentPresetName.
juce::String MariveltAudioProcessor::programNameAt (int index, const juce::String& outsideTheList)
{
    const juce::ScopedLock lock (getPresetListLock());
    const auto& list = getPresetList();
    return juce::isPositiveAndBelow (index, static_cast<int> (list.size())) ? list[static_cast<size_t> (index)].name : outsideTheList;
}

void MariveltAudioProcessor::changeProgramName (int, const juce::String&) {}

// Copies the preset under the list lock and writes it after releasing the lock. Non-finite stored
// values are skipped, and setPlainValue clamps the rest to each parameter's range. The host hears
// of the change only for a program it can see.
void MariveltAudioProcessor::applyPreset (int index)
{
    Preset preset;
    {
        const juce::ScopedLock lock (getPresetListLock());
        const auto& list = getPresetList();
        if (! juce::isPositiveAndBelow (index, static_cast<int> (list.size())))
            return;
        preset = list[static_cast<size_t> (index)];
    }

    currentProgram = index;
    // Raised before the writes too, so that a block in between starts the fade on the old settings
    // instead of freezing a mix of old and new ones.
    presetChanged.exchange (true);

    const auto& ids = getPresetParameterIds();
    for (size_t i = 0; i < ids.size() && i < preset.values.size(); ++i)
        if (std::isfinite (preset.values[i]))
            setPlainValue (ids[i], preset.values[i]);

    presetGeneration.fetch_add (1);
    // Raised again once every value is written, so a change taken before the writes finished is
    // followed by one that sees them all.
    presetChanged.exchange (true);
    if (isVisibleToHost (index))
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

// Clamps to the parameter's range before normalising; an unknown id is ignored.
void MariveltAudioProcessor::setPlainValue (const juce::String& id, float plainValue)
{
    if (auto* parameter = parameters.getParameter (id))
    {
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (juce::jlimit (range.start, range.end, plainValue)));
    }
}

juce::String MariveltAudioProcessor::getCurrentPresetName() { return programNameAt (currentProgram, "INIT"); }

// Reads each preset parameter in plain units, in list order. An id with no parameter reads 0,
// except ids ending in "On", which read 1 when the matching "Mix" parameter is above 0; e.g. "xOn"
// looks at "xMix".
std::vector<float> MariveltAudioProcessor::capturePresetValues()
{
    const auto& ids = getPresetParameterIds();
    std::vector<float> values;
    values.reserve (ids.size());
    for (const auto& id : ids)
    {
        if (auto* parameter = parameters.getParameter (id))
            values.push_back (parameter->convertFrom0to1 (parameter->getValue()));
        else if (id.endsWith ("On"))
            values.push_back (getParameterValue ((id.dropLastCharacters (2) + "Mix").toRawUTF8()) > 0.0f ? 1.0f : 0.0f);
        else
            values.push_back (0.0f);
    }
    return values;
}

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356;

// The framework's XML-in-a-block format, read by hand so that the text goes through the same guard
// as a preset file: nothing in a host's project can make the parser expand entities.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    // The block is a four-byte tag and a four-byte little-endian text length, then the text. The
    // length used is capped by the bytes actually present; a wrong tag, a non-positive length or
    // text over maxUntrustedXmlBytes gives nothing.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto textLength = std::min (sizeInBytes - 8, length);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic || length <= 0 || static_cast<size_t> (textLength) > maxUntrustedXmlBytes)
        return {};

    return parseUntrustedXml (juce::String::fromUTF8 (bytes + 8, textLength));
}

// The program index a state stores; an absent one is 0, and anything but a plain integer is no
// program at all.
int readProgramIndex (const juce::XmlElement& xml)
{
    // A state without the attribute counts as program 0.
    if (! xml.hasAttribute ("preset"))
        return 0;
    const auto text = xml.getStringAttribute ("preset").trim();
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    // At most nine digits after an optional minus, so getIntValue cannot overflow. E.g. "12" gives
    // 12; "-3" gives -3, which later counts as no program; "1e3", "+4" and an empty text give -1.
    if (digits.isEmpty() || digits.length() > 9 || ! digits.containsOnly ("0123456789"))
        return -1;
    return text.getIntValue();
}
} // namespace

void MariveltAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    // -1 marks a program the list no longer holds, so a reload shows none rather than a wrong one.
    state.setProperty ("preset", isInProgramList (currentProgram) ? currentProgram : -1, nullptr);
    // A host's NaN sits in the tree; the state keeps what the sound kept.
    for (auto entry : state)
        if (! std::isfinite (static_cast<double> (entry.getProperty ("value"))))
            entry.setProperty ("value", getParameterValue (entry.getProperty ("id").toString().toRawUTF8()), nullptr);
    // copyXmlToBinary writes the tagged, length-prefixed layout readStateXml reads back.
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MariveltAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);
    // A state whose root tag differs from the tree's type is ignored.
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
        return;

    // An index the list does not hold is no program: editors show "INIT", and a VST3 wrapper must not
    // map it onto one of its programs and apply that over the restored values.
    const int preset = readProgramIndex (*xml);
    currentProgram = isInProgramList (preset) ? preset : -1;

    // readStateEntries gets a test of whether an id names a parameter here; the entries then pass
    // through migrateLegacySlots and foldModuleOnIntoMix, in that order.
    auto entries = readStateEntries (*xml, [this] (const juce::String& id) { return parameters.getParameter (id) != nullptr; });
    migrateLegacySlots (entries);
    foldModuleOnIntoMix (entries);

    // In the order the framework keeps them, so that a saved state loads and saves again unchanged.
    // The framework resets a parameter the state does not mention; it keeps its present value instead.
    juce::ValueTree state (parameters.state.getType());
    for (const auto& present : parameters.copyState())
    {
        const auto id = present.getProperty ("id").toString();
        const auto entry = findParameterChild (entries, id);
        state.appendChild (entry.isValid() ? entry.createCopy()
                                           : juce::ValueTree ("PARAM", { { "id", id }, { "value", getParameterValue (id.toRawUTF8()) } }),
                           nullptr);
    }

    // After the tree is replaced, presetGeneration is raised as applyPreset does, and resetPending
    // makes the audio thread silence the engine and reset the effects at its next chunk.
    parameters.replaceState (state);
    presetGeneration.fetch_add (1);
    releaseEditorNotes();
    resetPending.exchange (true);
}

bool MariveltAudioProcessor::isInProgramList (juce::int64 index)
{
    const juce::ScopedLock lock (getPresetListLock());
    return juce::isPositiveAndBelow (index, static_cast<juce::int64> (getPresetList().size()));
}

// Accepts a mono or stereo main output; with mono only the left channel is written.
bool MariveltAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;
    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

void MariveltAudioProcessor::releaseEditorNotes() {}

// Any thread: peeks without recording a last finite value; an unknown id reads 0.
float MariveltAudioProcessor::getParameterValue (const char* id) const noexcept
{
    const auto found = parameterValues.find (std::string_view (id));
    return found != parameterValues.end() ? found->second.peek() : 0.0f;
}

// Audio thread: reads and records the last finite value; an unknown id reads 0.
float MariveltAudioProcessor::readParameter (const char* id) noexcept
{
    const auto found = parameterValues.find (std::string_view (id));
    return found != parameterValues.end() ? found->second.read() : 0.0f;
}

// The MIDI wheel and the matching parameter add, then clamp: a MIDI bend of 0.8 plus a parameter
// of 0.5 gives 1.
void MariveltAudioProcessor::updateWheels() noexcept
{
    engine.wheelBend = juce::jlimit (-1.0f, 1.0f, midiBend + readParameter ("pitchWheel"));
    engine.wheelMod = juce::jlimit (0.0f, 1.0f, midiMod + readParameter ("modWheel"));
}

void MariveltAudioProcessor::pushParametersToEngine() noexcept
{
    const auto isOn = [this] (const char* id) { return readParameter (id) > 0.5f; };
    const auto knob = [this] (const char* id) { return readParameter (id) * 0.1f; };
    // Pulse width maps 0–10 onto 0.02–1.0, never reaching 0; e.g. 5 gives 0.51.
    const auto pulseWidth = [this] (const char* id) { return readParameter (id) * 0.1f * 0.98f + 0.02f; };
    // The tree holds a choice's index as a float; the clamp guards the table read.
    const auto tableIndex = [this] (const char* id, const auto& table)
    {
        return static_cast<size_t> (juce::jlimit (0, static_cast<int> (table.size()) - 1, static_cast<int> (readParameter (id))));
    };

    // Refreshed here too, so a change of the wheel parameters takes effect without any MIDI
    // arriving.
    updateWheels();

    auto& p = engine.params;
    p.oscAFreq = readParameter ("oscAFreq");
    p.oscASaw = isOn ("oscASaw");
    p.oscAPulse = isOn ("oscAPulse");
    p.oscAPW = pulseWidth ("oscAPW");
    p.oscASync = isOn ("oscASync");

    p.oscBFreq = readParameter ("oscBFreq");
    p.oscBFine = readParameter ("oscBFine");
    p.oscBSaw = isOn ("oscBSaw");
    p.oscBTri = isOn ("oscBTri");
    p.oscBPulse = isOn ("oscBPulse");
    p.oscBPW = pulseWidth ("oscBPW");
    p.oscBLo = isOn ("oscBLo");
    p.oscBKbd = isOn ("oscBKbd");

    p.mixA = knob ("mixA");
    p.mixB = knob ("mixB");
    p.mixNoise = knob ("mixNoise");

    p.cutoff = knob ("cutoff");
    p.reso = knob ("reso");
    p.filtEnvAmt = knob ("filtEnvAmt");
    p.filtKbd = static_cast<int> (readParameter ("filtKbd"));
    p.filtRev = static_cast<int> (readParameter ("filtRev"));
    p.velFilter = knob ("velFilter");
    p.velAmp = knob ("velAmp");

    p.fAtk = knob ("fAtk");
    p.fDec = knob ("fDec");
    p.fSus = knob ("fSus");
    p.fRel = knob ("fRel");
    p.aAtk = knob ("aAtk");
    p.aDec = knob ("aDec");
    p.aSus = knob ("aSus");
    p.aRel = knob ("aRel");
    p.relOn = isOn ("relOn");

    p.pmFiltEnv = knob ("pmFiltEnv");
    p.pmOscB = knob ("pmOscB");
    p.pmToFreqA = isOn ("pmToFreqA");
    p.pmToPWA = isOn ("pmToPWA");
    p.pmToFilter = isOn ("pmToFilter");

    p.wmFreqA = isOn ("wmFreqA");
    p.wmFreqB = isOn ("wmFreqB");
    p.wmPWA = isOn ("wmPWA");
    p.wmPWB = isOn ("wmPWB");
    p.wmFilter = isOn ("wmFilter");

    p.sustain = engine.sustainDown;

    // The wheel and the LFO always have a target: with every switch off they bend both oscillators.
    if (! (p.wmFreqA || p.wmFreqB || p.wmPWA || p.wmPWB || p.wmFilter))
        p.wmFreqA = p.wmFreqB = true;

    const float glide = knob ("glide");
    // The knob squared, times 2: a setting of 5 gives 0.25 × 2 = 0.5.
    p.glideTime = glide * glide * 2.0f;
    // "off" glides like "on" once the knob is up; only "legato" behaves differently.
    p.glideMode = static_cast<int> (readParameter ("glideMode"));
    if (p.glideMode == 0 && p.glideTime > 0.0f)
        p.glideMode = 1;

    p.detune = knob ("detune");
    p.drift = knob ("drift");
    p.masterTune = readParameter ("masterTune");
    p.bendRange = readParameter ("bendRange");

    engine.setVoiceCount (voiceCountTable[tableIndex ("voices", voiceCountTable)]);
    engine.setUnison (isOn ("unison"), unisonCountTable[tableIndex ("uniVoices", unisonCountTable)]);

    // Hosts without a transport may report a tempo of 0 or garbage; the LFO keeps the last usable one.
    if (std::isfinite (hostBpm) && hostBpm > 0.0)
        lastUsableBpm = hostBpm;

    const float r = juce::jlimit (0.0f, 1.0f, knob ("lfoRate"));
    // The free rate rises exponentially with the knob: 0 gives 0.015 and 10 gives about 30.0.
    float rateHz = std::exp (7.0f * r) * 0.02738f - 0.01238f;
    if (isOn ("lfoSync"))
    {
        const auto beats = static_cast<float> (lfoDivisionBeats[tableIndex ("lfoDiv", lfoDivisionBeats)]);
        // Synced, the rate is beats per second over the division's length in beats, e.g. 120 BPM
        // with a one-beat division gives 2; divisions under 0.01 beats count as 0.01.
        rateHz = static_cast<float> (lastUsableBpm / 60.0) / std::max (beats, 0.01f);
    }

    engine.setLfo (rateHz, isOn ("lfoSaw"), isOn ("lfoTri"), isOn ("lfoSqr"), knob ("lfoSrcMix"), knob ("lfoAmount"));
}
