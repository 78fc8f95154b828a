/*
 * Builds the processor's parameter layout from a fixed table of instrument parameters, followed by
 * one block of parameters for each effect module. Each table row's kind picks its factory: toggles
 * become bool parameters, choices become choice parameters, and every other kind becomes a float
 * parameter whose range comes from rangeFor. All three factories give the id version 1 and ask
 * isExcludedFromAutomation whether the host may automate it. That leaves only five core ids, each
 * module's knobs A to F and each module's Mix automatable. The order of creation (the table first,
 * then modules 0 upward) fixes the order in which the parameters appear.
 */
#include "ParameterLayout.h"
#include "EffectModuleCatalogue.h"

namespace
{
// A row's kind selects both its factory and, for float kinds, its range, so a new float kind also
// needs a case in rangeFor.
enum class Kind
{
    knob,
    pitch,
    fine,
    bend,
    tune,
    volume,
    tone,
    wheel,
    modWheel,
    toggle,
    choice
};

// Gives each float kind its plain range as (min, max, step). Toggle and choice rows never reach
// here because makeInstrumentParameter returns before calling it. If one did, a debug build would
// assert and a release build would fall back to the knob range.
juce::NormalisableRange<float> rangeFor (Kind kind)
{
    switch (kind)
    {
        case Kind::knob:     return knobRange();
        case Kind::pitch:    return semitoneRange();
        // Fine tuning in cents, for example ±60 in 0.1 steps, which gives 1201 positions.
        case Kind::fine:     return { -60.0f, 60.0f, 0.1f };
        case Kind::bend:     return { 1.0f, 12.0f, 1.0f };
        case Kind::tune:     return { -100.0f, 100.0f, 0.1f };
        case Kind::volume:   return { -60.0f, 6.0f, 0.1f };
        case Kind::tone:     return { -12.0f, 12.0f, 0.1f };
        case Kind::wheel:    return { -1.0f, 1.0f, 0.001f };
        case Kind::modWheel: return { 0.0f, 1.0f, 0.001f };
        case Kind::toggle:
        case Kind::choice:   break;
    }
    jassertfalse;
    return knobRange();
}

// One row of the instrument table. A label is only used by float kinds. Items is called without a
// null check for choice rows, so every choice row must set it.
struct InstrumentParameter
{
    const char* id;
    const char* name;
    Kind kind;
    float defaultValue; // plain value; a switch's 0 or 1; a choice's index
    const char* label = "";
    juce::StringArray (*items)() = nullptr;
};

// The filtKbd row's default of 2.0 selects "full".
juce::StringArray filterKeyboardChoices() { return { "off", "half", "full" }; }
juce::StringArray filterRevisionChoices() { return { "rev 1/2", "rev 3" }; }
// The lfoDiv default of 8.0 selects "1/8". The entries run from the longest period to the shortest
// (1/4. is 3/8 of a bar, 1/2T is 1/3). The parameter holds an index, so reordering them changes
// what existing values select.
juce::StringArray lfoDivisionChoices()
{
    return { "1/1", "1/2.", "1/2", "1/4.", "1/2T", "1/4", "1/8.", "1/4T", "1/8", "1/16.", "1/8T", "1/16", "1/16T", "1/32" };
}

// clang-format off
const std::array<InstrumentParameter, numInstrumentParameters> instrumentParameters { {
    { .id = "oscAFreq",   .name = "Osc A Freq",      .kind = Kind::pitch,  .defaultValue = 0.0f, .label = "semi" },
    { .id = "oscASaw",    .name = "Osc A Saw",       .kind = Kind::toggle, .defaultValue = 1.0f },
    { .id = "oscAPulse",  .name = "Osc A Pulse",     .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "oscAPW",     .name = "Osc A Width",     .kind = Kind::knob,   .defaultValue = 5.05f },
    { .id = "oscASync",   .name = "Sync",            .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "oscBFreq",   .name = "Osc B Freq",      .kind = Kind::pitch,  .defaultValue = 0.0f, .label = "semi" },
    { .id = "oscBFine",   .name = "Osc B Fine",      .kind = Kind::fine,   .defaultValue = 0.0f, .label = "cent" },
    { .id = "oscBSaw",    .name = "Osc B Saw",       .kind = Kind::toggle, .defaultValue = 1.0f },
    { .id = "oscBTri",    .name = "Osc B Tri",       .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "oscBPulse",  .name = "Osc B Pulse",     .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "oscBPW",     .name = "Osc B Width",     .kind = Kind::knob,   .defaultValue = 5.05f },
    { .id = "oscBLo",     .name = "Osc B Lo Freq",   .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "oscBKbd",    .name = "Osc B Keyboard",  .kind = Kind::toggle, .defaultValue = 1.0f },
    { .id = "mixA",       .name = "Mix Osc A",       .kind = Kind::knob,   .defaultValue = 6.48f },
    { .id = "mixB",       .name = "Mix Osc B",       .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "mixNoise",   .name = "Mix Noise",       .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "cutoff",     .name = "Cutoff",          .kind = Kind::knob,   .defaultValue = 5.96f },
    { .id = "reso",       .name = "Resonance",       .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "filtEnvAmt", .name = "Env Amount",      .kind = Kind::knob,   .defaultValue = 3.88f },
    { .id = "filtKbd",    .name = "Keyboard Track",  .kind = Kind::choice, .defaultValue = 2.0f, .items = filterKeyboardChoices },
    { .id = "filtRev",    .name = "Filter Rev",      .kind = Kind::choice, .defaultValue = 1.0f, .items = filterRevisionChoices },
    { .id = "velFilter",  .name = "Vel to Filter",   .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "velAmp",     .name = "Vel to Amp",      .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "fAtk",       .name = "Filter Attack",   .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "fDec",       .name = "Filter Decay",    .kind = Kind::knob,   .defaultValue = 5.54f },
    { .id = "fSus",       .name = "Filter Sustain",  .kind = Kind::knob,   .defaultValue = 10.0f },
    { .id = "fRel",       .name = "Filter Release",  .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "aAtk",       .name = "Amp Attack",      .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "aDec",       .name = "Amp Decay",       .kind = Kind::knob,   .defaultValue = 5.54f },
    { .id = "aSus",       .name = "Amp Sustain",     .kind = Kind::knob,   .defaultValue = 10.0f },
    { .id = "aRel",       .name = "Amp Release",     .kind = Kind::knob,   .defaultValue = 0.28f },
    { .id = "relOn",      .name = "Release",         .kind = Kind::toggle, .defaultValue = 1.0f },
    { .id = "pmFiltEnv",  .name = "Poly Filter Env", .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "pmOscB",     .name = "Poly Osc B",      .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "pmToFreqA",  .name = "Poly to Freq A",  .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "pmToPWA",    .name = "Poly to PW A",    .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "pmToFilter", .name = "Poly to Filter",  .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "lfoRate",    .name = "LFO Rate",        .kind = Kind::knob,   .defaultValue = 7.64f },
    { .id = "lfoSync",    .name = "LFO Sync",        .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "lfoDiv",     .name = "LFO Division",    .kind = Kind::choice, .defaultValue = 8.0f, .items = lfoDivisionChoices },
    { .id = "lfoAmount",  .name = "LFO Amount",      .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "lfoSaw",     .name = "LFO Saw",         .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "lfoTri",     .name = "LFO Tri",         .kind = Kind::toggle, .defaultValue = 1.0f },
    { .id = "lfoSqr",     .name = "LFO Square",      .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "lfoSrcMix",  .name = "Source Mix",      .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "wmFreqA",    .name = "Wheel to Freq A", .kind = Kind::toggle, .defaultValue = 1.0f },
    { .id = "wmFreqB",    .name = "Wheel to Freq B", .kind = Kind::toggle, .defaultValue = 1.0f },
    { .id = "wmPWA",      .name = "Wheel to PW A",   .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "wmPWB",      .name = "Wheel to PW B",   .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "wmFilter",   .name = "Wheel to Filter", .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "voices",     .name = "Voices",          .kind = Kind::choice, .defaultValue = 6.0f, .items = voiceCountChoices },
    { .id = "glide",      .name = "Glide",           .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "glideMode",  .name = "Glide Mode",      .kind = Kind::choice, .defaultValue = 0.0f, .items = glideModeChoices },
    { .id = "unison",     .name = "Unison",          .kind = Kind::toggle, .defaultValue = 0.0f },
    { .id = "uniVoices",  .name = "Unison Voices",   .kind = Kind::choice, .defaultValue = 2.0f, .items = unisonVoiceChoices },
    { .id = "detune",     .name = "Detune",          .kind = Kind::knob,   .defaultValue = 1.52f },
    { .id = "drift",      .name = "Drift",           .kind = Kind::knob,   .defaultValue = 1.24f },
    { .id = "bendRange",  .name = "Bend Range",      .kind = Kind::bend,   .defaultValue = 2.0f, .label = "semi" },
    { .id = "masterTune", .name = "Master Tune",     .kind = Kind::tune,   .defaultValue = 0.0f, .label = "cent" },
    { .id = "volume",     .name = "Volume",          .kind = Kind::volume, .defaultValue = -8.0f, .label = "dB" },
    { .id = "pitchWheel", .name = "Pitch Wheel",     .kind = Kind::wheel,  .defaultValue = 0.0f },
    { .id = "modWheel",   .name = "Mod Wheel",       .kind = Kind::modWheel, .defaultValue = 0.0f },
    { .id = "fxOn",       .name = "FX",              .kind = Kind::toggle, .defaultValue = 1.0f },
    { .id = "drive",      .name = "Drive",           .kind = Kind::knob,   .defaultValue = 0.0f },
    { .id = "toneLow",    .name = "Low",             .kind = Kind::tone,   .defaultValue = 0.0f, .label = "dB" },
    { .id = "toneHigh",   .name = "High",            .kind = Kind::tone,   .defaultValue = 0.0f, .label = "dB" },
    { .id = "fxRouting",  .name = "FX Routing",      .kind = Kind::choice, .defaultValue = 0.0f, .items = fxRoutingChoices },
} };
// clang-format on

std::unique_ptr<juce::RangedAudioParameter> makeInstrumentParameter (const InstrumentParameter& p)
{
    // Only toggle and choice rows return here. Every other kind breaks out of the switch and falls
    // through to the float factory below.
    switch (p.kind)
    {
        // The default becomes a bool by threshold, so a table value of 1.0 means on and 0.0 means
        // off.
        case Kind::toggle: return makeBoolParameter (p.id, p.name, p.defaultValue > 0.5f);
        // A choice's default index is the table value truncated to int. For example, voices at 6.0
        // picks index 6 of voiceCountChoices, which is "8", not "6".
        case Kind::choice: return makeChoiceParameter (p.id, p.name, p.items(), static_cast<int> (p.defaultValue));
        case Kind::knob:
        case Kind::pitch:
        case Kind::fine:
        case Kind::bend:
        case Kind::tune:
        case Kind::volume:
        case Kind::tone:
        case Kind::wheel:
        case Kind::modWheel: break;
    }
    // Float kinds get rangeFor's range, and the table's default is given in plain units within
    // that range.
    return makeFloatParameter (p.id, p.name, rangeFor (p.kind), p.defaultValue, p.label);
}

// Adds one module's eleven parameters, each id being the module id plus a suffix. They are: a
// Model choice over the module's variant labels, knobs A to F, switches S1 and S2, a nine-way
// Select, and Mix. isSpace and isChop change only the defaults.
void addModuleParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout, int module)
{
    const juce::String id (getModuleId (module));
    const juce::String name (getModuleName (module));
    const bool isSpace = module == static_cast<int> (EffectModule::space);
    const bool isChop = module == static_cast<int> (EffectModule::chop);

    juce::StringArray models;
    // Model's item list follows the row order of the module's variant table, so a Model index is a
    // row of that table.
    const auto variants = getModuleVariants (module);
    for (int row = 0; row < variants.count; ++row)
        models.add (variants.rows[row].label);

    // The reverb opens on a hall with a large size, little damping and a short predelay.
    constexpr std::array<float, 6> knobDefaults { 5.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f };
    constexpr std::array<float, 6> spaceKnobDefaults { 7.5f, 3.0f, 2.0f, 5.0f, 5.0f, 5.0f };
    // Both default arrays hold six values, and that count sets how many lettered knobs the loop
    // below creates.
    const auto& knobs = isSpace ? spaceKnobDefaults : knobDefaults;

    // Space opens on variant index 2, which needs at least three variant rows. Every other module
    // opens on row 0.
    layout.add (makeChoiceParameter (id + "Model", name + " Model", models, isSpace ? 2 : 0));
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        // For k from 0 to 5 this gives 'A' to 'F'. That matches the knob test in
        // isExcludedFromAutomation, so a seventh knob, 'G', would not be automatable.
        const juce::String letter = juce::String::charToString (static_cast<juce::juce_wchar> ('A' + k));
        layout.add (makeFloatParameter (id + letter, name + " " + letter, knobRange(), knobs[k], {}));
    }
    // S1 starts on only for the chop module. S2 starts off for all modules.
    layout.add (makeBoolParameter (id + "S1", name + " S1", isChop));
    layout.add (makeBoolParameter (id + "S2", name + " S2", false));
    layout.add (makeChoiceParameter (id + "Sel", name + " Select", { "1", "2", "3", "4", "5", "6", "7", "8", "9" }, 0));
    // Mix defaults to 5.0, the middle of the 0 to 10 knob range.
    layout.add (makeFloatParameter (id + "Mix", name + " Mix", knobRange(), 5.0f, {}));
}
} // namespace

// The shared 0 to 10 range in 0.01 steps, giving 1001 positions, used by every knob row and by
// every module knob and Mix.
juce::NormalisableRange<float> knobRange() { return { 0.0f, 10.0f, 0.01f }; }
// The oscillator frequency range, whole semitones from -24 to +36.
juce::NormalisableRange<float> semitoneRange() { return { -24.0f, 36.0f, 1.0f }; }

// The index is what the parameter holds. The label at an index need not equal it, for example
// index 6 is "8" voices.
juce::StringArray voiceCountChoices() { return { "mono", "2", "3", "4", "5", "6", "8", "10", "12", "16" }; }
juce::StringArray unisonVoiceChoices() { return { "2", "3", "4", "5", "6", "8" }; }
juce::StringArray glideModeChoices() { return { "off", "on", "legato" }; }
juce::StringArray fxRoutingChoices() { return { "serial", "parallel" }; }

// Decides automatability by id alone. The core ids are automatable. An id that starts with a
// module id is automatable only when the remainder is "Mix" or a single letter from A to F. Every
// other id is excluded.
bool isExcludedFromAutomation (const juce::String& parameterId)
{
    // Both lists are function statics, built on the first call and reused by every later call.
    static const juce::StringArray automatableCore { "glide", "glideMode", "volume", "pitchWheel", "modWheel" };
    // The lambda runs once to collect each module's id in module order.
    static const juce::StringArray moduleIds = [] {
        juce::StringArray ids;
        for (int m = 0; m < numEffectModules; ++m)
            ids.add (getModuleId (m));
        return ids;
    }();

    if (automatableCore.contains (parameterId))
        return false;

    for (const auto& moduleId : moduleIds)
    {
        if (! parameterId.startsWith (moduleId))
            continue;

        // For example, "<id>Mix" leaves "Mix" and "<id>C" leaves "C", both automatable, while
        // "<id>Model", "<id>S1" and "<id>Sel" are excluded.
        const auto rest = parameterId.substring (moduleId.length());
        const bool isKnob = rest.length() == 1 && rest[0] >= 'A' && rest[0] <= 'F';
        // The first module id that prefixes the parameter id decides the result; later module ids
        // are not tried.
        return ! (rest == "Mix" || isKnob);
    }
    // Reached by instrument ids outside the core set, such as cutoff or voices, which the host
    // therefore cannot automate.
    return true;
}

// Version 1 in the ParameterID goes with every parameter this file makes.
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id,
                                                               const juce::String& name,
                                                               juce::NormalisableRange<float> range,
                                                               float defaultValue,
                                                               const juce::String& label)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 },
        name,
        range,
        defaultValue,
        juce::AudioParameterFloatAttributes().withLabel (label).withAutomatable (! isExcludedFromAutomation (id)));
}

std::unique_ptr<juce::AudioParameterBool> makeBoolParameter (const juce::String& id, const juce::String& name, bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { id, 1 },
        name,
        defaultValue,
        juce::AudioParameterBoolAttributes().withAutomatable (! isExcludedFromAutomation (id)));
}

std::unique_ptr<juce::AudioParameterChoice> makeChoiceParameter (const juce::String& id,
                                                                 const juce::String& name,
                                                                 const juce::StringArray& items,
                                                                 int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { id, 1 },
        name,
        items,
        defaultIndex,
        juce::AudioParameterChoiceAttributes().withAutomatable (! isExcludedFromAutomation (id)));
}

// Fills the layout in a fixed order: the instrument table row by row, then each module's eleven
// parameters from module 0 upward.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& parameter : instrumentParameters)
        layout.add (makeInstrumentParameter (parameter));
    for (int module = 0; module < numEffectModules; ++module)
        addModuleParameters (layout, module);
    return layout;
}
