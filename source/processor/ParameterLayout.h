/*
 * Declares the instrument's parameter layout builder, the factories and ranges used to build it,
 * and the constant tables that turn choice indices into counts and lengths. The layout itself is
 * built by createParameterLayout. The tables are indexed by a choice parameter's selected item.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>

// Fixed parameter counts shared by code that sizes arrays from them.
inline constexpr int numInstrumentParameters = 67;
inline constexpr int numModuleParameters = 11;
inline constexpr int numParameters = 155;

// Voice count for each item of the voice choice. For example, index 6 gives 8 voices.
inline constexpr std::array<int, 10> voiceCountTable { 1, 2, 3, 4, 5, 6, 8, 10, 12, 16 };
// Unison voices per item, starting at 2, so index 0 means 2 voices.
inline constexpr std::array<int, 6> unisonCountTable { 2, 3, 4, 5, 6, 8 };

// Length of each "lfoDiv" item in quarter-note beats.
inline constexpr std::array<double, 14> lfoDivisionBeats { 4.0, 3.0,   2.0,       1.5,  4.0 / 3.0, 1.0,       0.75,
                                                           2.0 / 3.0, 0.5, 0.375, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125 };

// The size is tied to numModuleParameters. A name too many fails to compile, and a name too few
// leaves a null entry.
inline constexpr std::array<const char*, numModuleParameters> moduleParameterSuffixes {
    "Model", "A", "B", "C", "D", "E", "F", "S1", "S2", "Sel", "Mix"
};

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

bool isExcludedFromAutomation (const juce::String& parameterId);

std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id,
                                                               const juce::String& name,
                                                               juce::NormalisableRange<float> range,
                                                               float defaultValue,
                                                               const juce::String& label);
std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& id,
                                                             const juce::String& name,
                                                             bool defaultValue);
std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::String& id,
                                                                 const juce::String& name,
                                                                 const juce::StringArray& items,
                                                                 int defaultIndex);

juce::NormalisableRange<float> knobRange();
juce::NormalisableRange<float> semitoneRange();

juce::StringArray voiceCountChoices();
juce::StringArray unisonVoiceChoices();
juce::StringArray glideModeChoices();
juce::StringArray fxRoutingChoices();
