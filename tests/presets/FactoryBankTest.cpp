/*
 * Checks the bank returned by getFactoryBank against fixed facts: its size, category runs, name
 * shape, two complete value lists, effect-module patterns and counts, parameter ranges, per-id
 * extremes and per-category means. Each preset's values hold the core values first and then, from
 * index 65, one twelve-value record per effect module, which moduleValue and isOn read by module
 * and field. The tests only read the bank, and they expect getFactoryBank to return the same
 * object on every call. The range test builds a TolvarinProcessor only to look up each value's
 * parameter by the ids from getPresetParameterIds.
 */
#include "PresetNameShape.h"
#include "presets/FactoryBank.h"
#include "PresetValues.h"
#include "processor/EffectModuleCatalogue.h"
#include "processor/TolvarinProcessor.h"
#include "support/EffectSlots.h"
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <set>

namespace
{
// Indices 0 to 64 hold the 65 core values, so the first module record starts at 65.
constexpr int firstModuleValue = 65;
// Field 0 of each record is the On flag, and field 1 must stay 0 in every preset.
constexpr int valuesPerModule = 12;
// The six knobs fill fields 2 to 7, so knobField + k with k from 0 to 5 addresses them; the two
// switches, the selector and the mix follow.
constexpr int knobField = 2, s1Field = 8, s2Field = 9, selField = 10, mixField = 11;

using effect_slots::vibe;
using effect_slots::delay;
using effect_slots::space;

// The index is 65 + 12 × module + field, so module 2, field 10 (the selector) reads values[99];
// module and field must lie within the layout.
float moduleValue (const Preset& preset, int module, int field)
{
    return preset.values[static_cast<size_t> (firstModuleValue + valuesPerModule * module + field)];
}

// The flag is compared with 0.5 rather than with 1, so any stored value above one half counts as
// on.
bool isOn (const Preset& preset, int module) { return moduleValue (preset, module, 0) > 0.5f; }

// Counts the bank entries for which the predicate holds; the count tests pass lambdas that capture
// the module or the number of modules to test.
int countEntries (const std::function<bool (const Preset&)>& test)
{
    const auto& bank = getFactoryBank();
    return static_cast<int> (std::count_if (bank.begin(), bank.end(), test));
}

// Returns the first entry with exactly this name, and the first test makes names unique up to
// case; the jassert only acts in debug builds, so callers pass names the bank holds.
const Preset& entryNamed (const juce::String& name)
{
    const auto& bank = getFactoryBank();
    const auto found = std::find_if (bank.begin(), bank.end(), [&] (const Preset& p) { return p.name == name; });
    jassert (found != bank.end());
    return *found;
}

// The delay selectors the bank keeps beyond the selector's last index.
const std::set<juce::String> delaySelectorsBeyondRange { "Mellow Chorus", "Dusty Hammer", "Cutting Beacon", "Thin Thread",
                                                         "Frozen Mist",   "Noble Call",   "Warm Blare",     "Broad Section",
                                                         "Bold Horn",     "Stately Bell", "Proud Bell",     "Rotary Chapel",
                                                         "Cinder Layer",  "Rust Bed",     "Powder Veil" };
} // namespace

// Taking the bank's address twice must give the same pointer, so the bank is one shared object.
TEST (FactoryBank, HoldsItsCategoriesInRunsAndItsFixedNames)
{
    const auto& bank = getFactoryBank();
    ASSERT_EQ (bank.size(), 512u);
    EXPECT_EQ (&bank, &getFactoryBank());

    struct Run
    {
        const char* category;
        int first, count;
    };
    // The runs tile the whole bank without gaps: each first is the previous first plus its count,
    // e.g. Keys 1 + 122 = 123 where Bass starts, and Texture 494 + 18 = 512, the bank size.
    const Run runs[] { { "Init", 0, 1 },       { "Keys", 1, 122 },   { "Bass", 123, 74 },    { "Lead", 197, 92 },
                       { "Pad", 289, 94 },     { "Brass", 383, 29 }, { "Strings", 412, 13 }, { "Organ", 425, 19 },
                       { "Sequence", 444, 15 }, { "Synth", 459, 35 }, { "Texture", 494, 18 } };

    for (const auto& run : runs)
        for (int i = run.first; i < run.first + run.count; ++i)
            EXPECT_EQ (bank[static_cast<size_t> (i)].category, run.category) << i;

    EXPECT_EQ (bank[0].name, "Default");
    EXPECT_EQ (bank[328].name, "Floating Choir");
    EXPECT_EQ (bank[511].name, "Powder Surface");

    // Names go in lowercased, so two names that differ only in case collide; insert's second
    // member is then false, and the expectation fails on that preset.
    std::set<juce::String> lowerCaseNames;
    for (const auto& preset : bank)
    {
        // 161 values per preset: 65 core values plus eight module records of twelve.
        EXPECT_EQ (preset.values.size(), 161u) << preset.name;
        EXPECT_TRUE (preset.name == "Default" || isTwoCapitalisedWords (preset.name)) << preset.name;
        EXPECT_TRUE (lowerCaseNames.insert (preset.name.toLowerCase()).second) << preset.name;
    }
}

// Pins two entries value by value: Default at index 0 and Floating Choir at index 328, which the
// selection offers as its default program. The first three rows of each literal hold the 65 core
// values (27 + 29 + 9), and each row after them is one module record; floats compare exactly, so
// any rounding change in the bank fails here.
TEST (FactoryBank, DefaultAndFloatingChoirHoldTheirFixedValues)
{
    // clang-format off
    const std::vector<float> defaultValues {
        0, 1, 0, 5.05f, 0, 0, -11, 1, 0, 0, 5.05f, 0, 1, 6.48f, 0, 0, 5.96f, 0, 3.88f, 2, 1, 0, 0, 0, 5.54f, 10, 0,
        0, 5.543f, 10, 0.28f, 1, 0, 0, 0, 0, 0, 7.64f, 0, 8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 2, 1.52f,
        1.24f, 2, 0, -10.4f, 1, 0, 0, 0, 0,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        1, 0, 5.574f, 2.2f, 2.268f, 0, 5, 5, 1, 0, 1, 0,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        1, 0, 4.973f, 5.93f, 1, 5, 5, 5, 0, 0, 0, 0,
    };
    const std::vector<float> floatingChoirValues {
        -12, 1, 0, 5.05f, 0, -12, -15.6f, 1, 0, 0, 5.05f, 0, 1, 10, 10, 0, 0.242f, 0, 4, 2, 1, 0, 0, 5.397f, 7.72f,
        6.184f, 7.339f, 0, 0, 10, 7.84f, 1, 0, 0, 0, 0, 0, 5, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 2, 5,
        1.24f, 2, 0, -11, 1, 0, 0, 0, 0,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        1, 0, 4.672f, 7.49f, 2.268f, 0, 5, 5, 1, 0, 1, 5,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5,
        1, 0, 4.973f, 5.93f, 1, 5, 5, 5, 0, 0, 0, 2.528f,
    };
    // clang-format on

    EXPECT_EQ (getFactoryBank()[0].values, defaultValues);
    EXPECT_EQ (getFactoryBank()[328].values, floatingChoirValues);
}

// For every preset: the constant core values, field 1 at 0 in each module, off modules equal to
// the resting record, and on modules limited to vibe, delay and space with their unlabelled
// controls at rest.
TEST (FactoryBank, ModulesFollowTheBankPatterns)
{
    // Core values the whole bank holds at one value, read by id through valueOf.
    const std::vector<std::pair<const char*, float>> constants { { "relOn", 1 },     { "lfoSync", 0 },    { "lfoDiv", 8 },
                                                                 { "lfoAmount", 0 }, { "uniVoices", 2 },  { "masterTune", 0 },
                                                                 { "fxOn", 1 },      { "fxRouting", 0 } };
    // The record of a switched-off module: the flag, field 1, both switches and the selector at 0,
    // and the six knobs and the mix at 5.
    const std::vector<float> offModule { 0, 0, 5, 5, 5, 5, 5, 5, 0, 0, 0, 5 };

    for (const auto& preset : getFactoryBank())
    {
        for (const auto& [id, value] : constants)
            EXPECT_EQ (valueOf (preset, id), value) << preset.name << " " << id;

        for (int module = 0; module < numEffectModules; ++module)
        {
            const auto first = preset.values.begin() + firstModuleValue + valuesPerModule * module;
            // The twelve values are copied so that a whole record compares in one expectation and
            // prints in full when it fails.
            const std::vector<float> record (first, first + valuesPerModule);
            EXPECT_EQ (record[1], 0.0f) << preset.name << " " << getModuleId (module);

            if (! isOn (preset, module))
            {
                EXPECT_EQ (record, offModule) << preset.name << " " << getModuleId (module);
                continue;
            }

            // An ASSERT here returns from the whole test, so nothing after an on module outside
            // these three gets checked.
            ASSERT_TRUE (module == vibe || module == delay || module == space) << preset.name << " " << getModuleId (module);
            // isOn would accept any flag above 0.5; this pins an on flag to exactly 1.
            EXPECT_EQ (record[0], 1.0f);

            // Controls the first variant leaves unlabelled rest at 5 (knobs) or 0 (switches, selector).
            const auto labels = getVariantLabels (module, 0);
            std::vector<std::pair<bool, int>> unlabelled { { labels.s1.isEmpty(), s1Field },
                                                           { labels.s2.isEmpty(), s2Field },
                                                           { labels.selector.isEmpty(), selField } };
            // Knob k of the labels sits at field 2 + k, so knob 0 is field 2 and knob 5 is field
            // 7.
            for (int k = 0; k < 6; ++k)
                unlabelled.emplace_back (labels.knobs[static_cast<size_t> (k)].isEmpty(), knobField + k);

            for (const auto& [isUnlabelled, field] : unlabelled)
                if (isUnlabelled)
                {
                    // Fields below 8 are knobs and rest at 5; fields 8 to 10 are the switches or
                    // the selector and rest at 0, e.g. an unlabelled s2 (field 9) must hold 0.
                    const float rest = field < s1Field ? 5.0f : 0.0f;
                    EXPECT_EQ (record[static_cast<size_t> (field)], rest) << preset.name << " " << getModuleId (module) << " " << field;
                }

            // Whatever the labels say, the delay's fourth and fifth knobs (fields 5 and 6) hold 2
            // and 3 in every preset that turns the delay on.
            if (module == delay)
            {
                EXPECT_EQ (moduleValue (preset, delay, knobField + 3), 2.0f) << preset.name;
                EXPECT_EQ (moduleValue (preset, delay, knobField + 4), 3.0f) << preset.name;
            }
        }
    }
}

TEST (FactoryBank, ModuleCountsMatchTheBank)
{
    // Per module: how many entries switch it on, and how many of those set mix to 0, so the module
    // is on but silent, e.g. 52 of the 325 with vibe on.
    const std::vector<std::tuple<int, int, int>> onAndSilent { { vibe, 325, 52 }, { delay, 208, 8 }, { space, 253, 38 } };

    for (const auto& [module, onCount, silentCount] : onAndSilent)
    {
        EXPECT_EQ (countEntries ([m = module] (const Preset& p) { return isOn (p, m); }), onCount) << getModuleId (module);
        EXPECT_EQ (countEntries ([m = module] (const Preset& p) { return isOn (p, m) && moduleValue (p, m, mixField) == 0.0f; }),
                   silentCount)
            << getModuleId (module);
    }

    // Entries with zero, one, two or all three of vibe, delay and space on: 76 + 150 + 222 + 64 =
    // 512 covers the bank, and 150 + 2 × 222 + 3 × 64 = 786 equals 325 + 208 + 253, the on counts
    // above.
    const int entriesWithModulesOn[] { 76, 150, 222, 64 };
    // Each isOn returns a bool, and the sum of three promotes to int, giving how many of those
    // modules are on.
    for (int count = 0; count <= 3; ++count)
        EXPECT_EQ (countEntries ([count] (const Preset& p) { return isOn (p, vibe) + isOn (p, delay) + isOn (p, space) == count; }),
                   entriesWithModulesOn[count])
            << count;
}

TEST (FactoryBank, ValuesLieInTheLayoutRangesExceptTheDelaySelectorsBeyondIt)
{
    TolvarinProcessor processor;
    const auto& ids = getPresetParameterIds();

    for (const auto& preset : getFactoryBank())
    {
        for (size_t i = 0; i < ids.size(); ++i)
        {
            const float value = preset.values[i];
            // A value has at most three decimals when rounding its thousandfold in double and
            // dividing back gives the same float: 5.543 passes, and 5.5435 would not.
            EXPECT_EQ (static_cast<float> (std::round (static_cast<double> (value) * 1000.0) / 1000.0), value)
                << preset.name << " " << ids[i] << " has more than three decimals";

            auto* parameter = processor.parameters.getParameter (ids[i]);
            if (parameter == nullptr)
                continue; // a module's On flag, checked with the module patterns

            // Choice and bool parameters hold an index, so their values must be whole numbers, as
            // must the three semitone ids.
            const bool isIndex = dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr
                                 || dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr;
            const bool isSemitone = ids[i] == "oscAFreq" || ids[i] == "oscBFreq" || ids[i] == "bendRange";
            if (isIndex || isSemitone)
            {
                EXPECT_EQ (std::round (value), value) << preset.name << " " << ids[i];
            }

            // For the listed entries only the delay selector skips the range check; every other
            // value of theirs is still checked.
            if (ids[i] == "mDelaySel" && delaySelectorsBeyondRange.count (preset.name) > 0)
                continue;

            const auto range = parameter->getNormalisableRange();
            EXPECT_GE (value, range.start) << preset.name << " " << ids[i];
            EXPECT_LE (value, range.end) << preset.name << " " << ids[i];
        }
    }

    // Instead of the parameter range, these selectors are bounded to 9 through 11, and Dusty
    // Hammer sits at exactly 11.
    for (const auto& name : delaySelectorsBeyondRange)
    {
        const float selector = moduleValue (entryNamed (name), delay, selField);
        EXPECT_GE (selector, 9.0f) << name;
        EXPECT_LE (selector, 11.0f) << name;
    }
    EXPECT_EQ (moduleValue (entryNamed ("Dusty Hammer"), delay, selField), 11.0f);
}

// For each core id, the bank's smallest and largest values must equal the listed pair exactly, so
// some entry reaches each end and none goes past it; ids held constant list the same value twice.
TEST (FactoryBank, CoreValuesSpanTheBankRanges)
{
    struct Span
    {
        const char* id;
        float lowest, highest;
    };
    // clang-format off
    const Span spans[] {
        { "oscAFreq", -24, 36 }, { "oscASaw", 0, 1 }, { "oscAPulse", 0, 1 }, { "oscAPW", 0.4f, 9.9f }, { "oscASync", 0, 1 },
        { "oscBFreq", -24, 28 }, { "oscBFine", -22, 17.6f }, { "oscBSaw", 0, 1 }, { "oscBTri", 0, 1 }, { "oscBPulse", 0, 1 },
        { "oscBPW", 0.4f, 9.9f }, { "oscBLo", 0, 1 }, { "oscBKbd", 0, 1 }, { "mixA", 0, 10 }, { "mixB", 0, 10 },
        { "mixNoise", 0, 6.744f }, { "cutoff", 0, 10 }, { "reso", 0, 7.04f }, { "filtEnvAmt", 0, 10 }, { "filtKbd", 0, 2 },
        { "filtRev", 0, 1 }, { "velFilter", 0, 3.633f }, { "velAmp", 0, 4.45f }, { "fAtk", 0, 10 }, { "fDec", 0, 10 },
        { "fSus", 0, 10 }, { "fRel", 0, 10 }, { "aAtk", 0, 10 }, { "aDec", 0, 10 }, { "aSus", 0, 10 }, { "aRel", 0, 10 },
        { "relOn", 1, 1 }, { "pmFiltEnv", 0, 10 }, { "pmOscB", 0, 10 }, { "pmToFreqA", 0, 1 }, { "pmToPWA", 0, 1 },
        { "pmToFilter", 0, 1 }, { "lfoRate", 0, 10 }, { "lfoSync", 0, 0 }, { "lfoDiv", 8, 8 }, { "lfoAmount", 0, 0 },
        { "lfoSaw", 0, 1 }, { "lfoTri", 0, 1 }, { "lfoSqr", 0, 1 }, { "lfoSrcMix", 0, 10 }, { "wmFreqA", 0, 1 },
        { "wmFreqB", 0, 1 }, { "wmPWA", 0, 1 }, { "wmPWB", 0, 1 }, { "wmFilter", 0, 1 }, { "voices", 0, 9 },
        { "glide", 0, 8.76f }, { "glideMode", 0, 2 }, { "unison", 0, 1 }, { "uniVoices", 2, 2 }, { "detune", 0, 5.755f },
        { "drift", 0, 10 }, { "bendRange", 1, 2 }, { "masterTune", 0, 0 }, { "volume", -23.3f, 6 }, { "fxOn", 1, 1 },
        { "drive", 0, 9.96f }, { "toneLow", -12, 12 }, { "toneHigh", -12, 12 }, { "fxRouting", 0, 0 },
    };
    // clang-format on
    ASSERT_EQ (std::size (spans), 65u); // every core value

    for (const auto& span : spans)
    {
        const auto& bank = getFactoryBank();
        // Entries are compared by the span's value, so lowest and highest point to entries holding
        // the extremes, whichever entry wins a tie.
        const auto [lowest, highest] = std::minmax_element (bank.begin(), bank.end(), [&] (const Preset& a, const Preset& b) {
            return valueOf (a, span.id) < valueOf (b, span.id);
        });
        EXPECT_EQ (valueOf (*lowest, span.id), span.lowest) << span.id;
        EXPECT_EQ (valueOf (*highest, span.id), span.highest) << span.id;
    }
}

TEST (FactoryBank, MonoLegatoAndUnisonStayInTheirCategories)
{
    // Counts, per category, the entries whose value for id equals value exactly; categories
    // without such entries get no key.
    const auto countPerCategory = [] (const char* id, float value) {
        std::map<juce::String, int> counts;
        for (const auto& preset : getFactoryBank())
            if (valueOf (preset, id) == value)
                ++counts[preset.category];
        return counts;
    };

    // Comparing whole maps also proves that no other category has voices at 0 or glideMode at 2.
    EXPECT_EQ (countPerCategory ("voices", 0), (std::map<juce::String, int> { { "Bass", 45 }, { "Lead", 49 } }));
    EXPECT_EQ (countPerCategory ("glideMode", 2), (std::map<juce::String, int> { { "Bass", 25 }, { "Lead", 20 }, { "Brass", 1 } }));

    auto unison = countPerCategory ("unison", 1);
    // 29 + 22 + 7 + 7 = 65 of the 76 unison entries, so the other 11 lie in categories not pinned
    // here. The sum is taken before the lookups below, because operator[] adds a zero key for an
    // absent category.
    EXPECT_EQ (std::accumulate (unison.begin(), unison.end(), 0, [] (int sum, const auto& c) { return sum + c.second; }), 76);
    EXPECT_EQ (unison["Lead"], 29);
    EXPECT_EQ (unison["Bass"], 22);
    EXPECT_EQ (unison["Sequence"], 7);
    EXPECT_EQ (unison["Texture"], 7);
}

// An oscillator with a nonzero mix level must have at least one waveform switched on; with every
// waveform off, its level must be 0.
TEST (FactoryBank, EveryOscillatorInTheMixHasAWaveform)
{
    for (const auto& p : getFactoryBank())
    {
        // The waveform switches are summed, so any one above 0 makes the oscillator sound.
        const bool aSounds = valueOf (p, "oscASaw") + valueOf (p, "oscAPulse") > 0;
        const bool bSounds = valueOf (p, "oscBSaw") + valueOf (p, "oscBTri") + valueOf (p, "oscBPulse") > 0;
        EXPECT_TRUE (aSounds || valueOf (p, "mixA") == 0) << p.name;
        EXPECT_TRUE (bSounds || valueOf (p, "mixB") == 0) << p.name;
    }
}

// Each row bounds the mean of one value over one category, from above or from below.
TEST (FactoryBank, EachCategorySoundsLikeItself)
{
    struct Character
    {
        const char* category;
        const char* id;
        bool atLeast;
        float bound; // on the category's mean
        const char* why;
    };
    const Character characters[] {
        { "Bass", "oscAFreq", false, -6, "a bass sits low" },
        { "Keys", "aAtk", false, 1, "keys strike at once" },
        { "Keys", "aSus", false, 3, "keys die away" },
        { "Pad", "aAtk", true, 3, "a pad fades in" },
        { "Pad", "aRel", true, 6, "a pad lingers" },
        { "Pad", "detune", true, 2, "a pad is wide" },
        { "Brass", "filtEnvAmt", true, 5, "brass swells through its filter" },
        { "Brass", "fAtk", true, 2.5f, "brass swells through its filter" },
        { "Strings", "aAtk", true, 3, "strings are bowed in" },
        { "Organ", "aSus", true, 9, "an organ holds" },
        { "Sequence", "aSus", false, 2, "a sequence step is short" },
        { "Sequence", "aRel", false, 4, "a sequence step is short" },
        { "Texture", "aRel", true, 7, "a texture lingers" },
    };

    for (const auto& c : characters)
    {
        double sum = 0;
        int count = 0;
        for (const auto& preset : getFactoryBank())
            if (preset.category == c.category)
            {
                sum += valueOf (preset, c.id);
                ++count;
            }

        // Every listed category holds entries by the run test, e.g. 122 for Keys, so count is not
        // zero.
        const double mean = sum / count;
        // atLeast true asks for mean >= bound and false for mean <= bound: Pad's aAtk needs a mean
        // of at least 3, Keys' aAtk a mean of at most 1.
        EXPECT_TRUE (c.atLeast ? mean >= c.bound : mean <= c.bound) << c.category << " " << c.id << " mean " << mean << ": " << c.why;
    }
}
