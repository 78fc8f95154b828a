#include "MariveltAudioProcessor.h"
#include "editor_native/MariveltEditor.h"

MariveltAudioProcessor::MariveltAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "MARIVELT", createParameterLayout())
{
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (auto* raw = parameters.getRawParameterValue (withId->paramID))
                parameterValues.emplace (std::string_view (withId->paramID.toRawUTF8()), raw);

    for (int module = 0; module < numEffectModules; ++module)
        for (size_t k = 0; k < moduleParameterSuffixes.size(); ++k)
            moduleParameters[static_cast<size_t> (module)][k] =
                parameters.getRawParameterValue (juce::String (getModuleId (module)) + moduleParameterSuffixes[k]);
}

MariveltAudioProcessor::~MariveltAudioProcessor() = default;

const juce::String MariveltAudioProcessor::getName() const { return "MARIVELT"; }

void MariveltAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);

    for (auto* buffer : { &parallelSumBuffer, &parallelWetBuffer, &fxDryBuffer, &serialWetBuffer })
        buffer->setSize (2, maximumBlockSize);
    parallelWeightBuffer.setSize (1, maximumBlockSize);
    fadesPrimed = false;
    engineBuffer.setSize (2, maximumBlockSize + 8);

    const float volumeDb = getParameterValue ("volume");
    outputGain.reset (static_cast<int> (std::floor (0.02 * sampleRate)));
    outputGain.setCurrentAndTargetValue (volumeDb > -100.0f ? std::pow (10.0f, 0.05f * volumeDb) : 0.0f);
}

void MariveltAudioProcessor::releaseResources() { releaseEditorNotes(); }

void MariveltAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    resetPending.exchange (false);
    presetChanged.exchange (false);

    buffer.clear();
    publishMeters (0.0f, 0, 0, 0);
}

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

void MariveltAudioProcessor::reset()
{
    const juce::ScopedLock lock (getCallbackLock());
    releaseEditorNotes();
    resetPending = false;
    presetChanged = false;
    programFadeRemaining = 0;
    programFadeLength = 0;
}

juce::AudioProcessorEditor* MariveltAudioProcessor::createEditor() { return new MariveltEditor (*this); }
bool MariveltAudioProcessor::hasEditor() const { return true; }

// Programs: the list holds no presets yet, which the host sees as one program without a name.
int MariveltAudioProcessor::getNumPrograms() { return 1; }
int MariveltAudioProcessor::getCurrentProgram() { return currentProgram; }
void MariveltAudioProcessor::setCurrentProgram (int) {}
const juce::String MariveltAudioProcessor::getProgramName (int) { return {}; }
void MariveltAudioProcessor::changeProgramName (int, const juce::String&) {}

void MariveltAudioProcessor::getStateInformation (juce::MemoryBlock&) {}
void MariveltAudioProcessor::setStateInformation (const void*, int) {}

bool MariveltAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;
    const auto main = layouts.getMainOutputChannelSet();
    return main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo();
}

void MariveltAudioProcessor::releaseEditorNotes() {}

float MariveltAudioProcessor::getParameterValue (const char* id) const noexcept
{
    const auto found = parameterValues.find (std::string_view (id));
    return found != parameterValues.end() ? found->second->load (std::memory_order_relaxed) : 0.0f;
}
