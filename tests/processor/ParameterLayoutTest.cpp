/*
 * Checks the processor's 155 host-visible parameters against hand-written tables, by position.
 * There are 67 instrument rows, and each of eight effect modules adds eleven rows built by
 * allExpectedRows from one shared pattern. Each parameter's id, name, label, range, step, default,
 * kind, choice items and automation flag is checked. Other tests check how many are automatable,
 * that host text round-trips, normalised values at set points, the isExcludedFromAutomation id
 * rules, and the voice, unison and LFO-division tables.
 */
#include "processor/ParameterLayout.h"
#include "processor/TolvarinProcessor.h"
#include <gtest/gtest.h>
#include <deque>
#include <set>

namespace
{
// What a host must see, written from the published parameter tables rather than from the code.
struct Expected
{
    const char* id;
    const char* name;
    const char* kind; // "float", "bool" or "choice"
    // Plain-unit range and step; for switches and choices these are indices, so step is 1.
    float start, end, step;
    float defaultValue; // plain; a switch's 0 or 1; a choice's index
    const char* label;
    const char* items; // choice items separated by '|'
};

// k0 and k10 with kStep give the shared 0–10 knob range in 0.01 steps.
constexpr float k0 = 0, k10 = 10, kStep = 0.01f;

// clang-format off
const Expected instrumentRows[] {
    { "oscAFreq", "Osc A Freq", "float", -24, 36, 1, 0, "semi", "" },
    { "oscASaw", "Osc A Saw", "bool", 0, 1, 1, 1, "", "" },
    { "oscAPulse", "Osc A Pulse", "bool", 0, 1, 1, 0, "", "" },
    { "oscAPW", "Osc A Width", "float", k0, k10, kStep, 5.05f, "", "" },
    { "oscASync", "Sync", "bool", 0, 1, 1, 0, "", "" },
    { "oscBFreq", "Osc B Freq", "float", -24, 36, 1, 0, "semi", "" },
    { "oscBFine", "Osc B Fine", "float", -60, 60, 0.1f, 0, "cent", "" },
    { "oscBSaw", "Osc B Saw", "bool", 0, 1, 1, 1, "", "" },
    { "oscBTri", "Osc B Tri", "bool", 0, 1, 1, 0, "", "" },
    { "oscBPulse", "Osc B Pulse", "bool", 0, 1, 1, 0, "", "" },
    { "oscBPW", "Osc B Width", "float", k0, k10, kStep, 5.05f, "", "" },
    { "oscBLo", "Osc B Lo Freq", "bool", 0, 1, 1, 0, "", "" },
    { "oscBKbd", "Osc B Keyboard", "bool", 0, 1, 1, 1, "", "" },
    { "mixA", "Mix Osc A", "float", k0, k10, kStep, 6.48f, "", "" },
    { "mixB", "Mix Osc B", "float", k0, k10, kStep, 0, "", "" },
    { "mixNoise", "Mix Noise", "float", k0, k10, kStep, 0, "", "" },
    { "cutoff", "Cutoff", "float", k0, k10, kStep, 5.96f, "", "" },
    { "reso", "Resonance", "float", k0, k10, kStep, 0, "", "" },
    { "filtEnvAmt", "Env Amount", "float", k0, k10, kStep, 3.88f, "", "" },
    { "filtKbd", "Keyboard Track", "choice", 0, 2, 1, 2, "", "off|half|full" },
    { "filtRev", "Filter Rev", "choice", 0, 1, 1, 1, "", "rev 1/2|rev 3" },
    { "velFilter", "Vel to Filter", "float", k0, k10, kStep, 0, "", "" },
    { "velAmp", "Vel to Amp", "float", k0, k10, kStep, 0, "", "" },
    { "fAtk", "Filter Attack", "float", k0, k10, kStep, 0, "", "" },
    { "fDec", "Filter Decay", "float", k0, k10, kStep, 5.54f, "", "" },
    { "fSus", "Filter Sustain", "float", k0, k10, kStep, 10, "", "" },
    { "fRel", "Filter Release", "float", k0, k10, kStep, 0, "", "" },
    { "aAtk", "Amp Attack", "float", k0, k10, kStep, 0, "", "" },
    { "aDec", "Amp Decay", "float", k0, k10, kStep, 5.54f, "", "" },
    { "aSus", "Amp Sustain", "float", k0, k10, kStep, 10, "", "" },
    { "aRel", "Amp Release", "float", k0, k10, kStep, 0.28f, "", "" },
    { "relOn", "Release", "bool", 0, 1, 1, 1, "", "" },
    { "pmFiltEnv", "Poly Filter Env", "float", k0, k10, kStep, 0, "", "" },
    { "pmOscB", "Poly Osc B", "float", k0, k10, kStep, 0, "", "" },
    { "pmToFreqA", "Poly to Freq A", "bool", 0, 1, 1, 0, "", "" },
    { "pmToPWA", "Poly to PW A", "bool", 0, 1, 1, 0, "", "" },
    { "pmToFilter", "Poly to Filter", "bool", 0, 1, 1, 0, "", "" },
    { "lfoRate", "LFO Rate", "float", k0, k10, kStep, 7.64f, "", "" },
    { "lfoSync", "LFO Sync", "bool", 0, 1, 1, 0, "", "" },
    { "lfoDiv", "LFO Division", "choice", 0, 13, 1, 8, "",
      "1/1|1/2.|1/2|1/4.|1/2T|1/4|1/8.|1/4T|1/8|1/16.|1/8T|1/16|1/16T|1/32" },
    { "lfoAmount", "LFO Amount", "float", k0, k10, kStep, 0, "", "" },
    { "lfoSaw", "LFO Saw", "bool", 0, 1, 1, 0, "", "" },
    { "lfoTri", "LFO Tri", "bool", 0, 1, 1, 1, "", "" },
    { "lfoSqr", "LFO Square", "bool", 0, 1, 1, 0, "", "" },
    { "lfoSrcMix", "Source Mix", "float", k0, k10, kStep, 0, "", "" },
    { "wmFreqA", "Wheel to Freq A", "bool", 0, 1, 1, 1, "", "" },
    { "wmFreqB", "Wheel to Freq B", "bool", 0, 1, 1, 1, "", "" },
    { "wmPWA", "Wheel to PW A", "bool", 0, 1, 1, 0, "", "" },
    { "wmPWB", "Wheel to PW B", "bool", 0, 1, 1, 0, "", "" },
    { "wmFilter", "Wheel to Filter", "bool", 0, 1, 1, 0, "", "" },
    { "voices", "Voices", "choice", 0, 9, 1, 6, "", "mono|2|3|4|5|6|8|10|12|16" },
    { "glide", "Glide", "float", k0, k10, kStep, 0, "", "" },
    { "glideMode", "Glide Mode", "choice", 0, 2, 1, 0, "", "off|on|legato" },
    { "unison", "Unison", "bool", 0, 1, 1, 0, "", "" },
    { "uniVoices", "Unison Voices", "choice", 0, 5, 1, 2, "", "2|3|4|5|6|8" },
    { "detune", "Detune", "float", k0, k10, kStep, 1.52f, "", "" },
    { "drift", "Drift", "float", k0, k10, kStep, 1.24f, "", "" },
    { "bendRange", "Bend Range", "float", 1, 12, 1, 2, "semi", "" },
    { "masterTune", "Master Tune", "float", -100, 100, 0.1f, 0, "cent", "" },
    { "volume", "Volume", "float", -60, 6, 0.1f, -8, "dB", "" },
    { "pitchWheel", "Pitch Wheel", "float", -1, 1, 0.001f, 0, "", "" },
    { "modWheel", "Mod Wheel", "float", 0, 1, 0.001f, 0, "", "" },
    { "fxOn", "FX", "bool", 0, 1, 1, 1, "", "" },
    { "drive", "Drive", "float", k0, k10, kStep, 0, "", "" },
    { "toneLow", "Low", "float", -12, 12, 0.1f, 0, "dB", "" },
    { "toneHigh", "High", "float", -12, 12, 0.1f, 0, "dB", "" },
    { "fxRouting", "FX Routing", "choice", 0, 1, 1, 0, "", "serial|parallel" },
};
// clang-format on

struct ExpectedModule
{
    const char* id;
    const char* name;
    const char* models;
};

const ExpectedModule moduleRows[] {
    { "mDrive", "Drive", "tube|tape|op amp|fold|compress|multiband" },
    { "mLofi", "Lofi", "sample|tape|digital" },
    { "mChop", "Chop", "stutter|reverse|shuffle" },
    { "mGrain", "Grain", "classic|crystal" },
    { "mVibe", "Vibe", "chorus|jun-6|flanger|bl-20|phaser|pan" },
    { "mScan", "Scan", "filter|eq|spectral" },
    { "mDelay", "Delay", "digital|tape|bbd|pitch" },
    { "mSpace", "Space", "room|plate|hall|spring" },
};

// Appends, per module, a model choice, knobs A–F, switches S1 and S2, a nine-way select and a mix
// knob, giving 67 + 8·11 = 155 rows.
std::vector<Expected> allExpectedRows()
{
    // A deque never moves its existing elements on push_back, so the c_str pointers stored in
    // earlier rows stay valid. Being static, they also outlive the call; each call adds more
    // strings.
    static std::deque<std::string> texts; // keeps the generated ids and names alive

    std::vector<Expected> rows (std::begin (instrumentRows), std::end (instrumentRows));
    for (const auto& module : moduleRows)
    {
        const bool isSpace = std::string (module.id) == "mSpace";
        const bool isChop = std::string (module.id) == "mChop";
        const auto models = juce::StringArray::fromTokens (module.models, "|", "");
        const auto add = [&] (const char* suffix, const char* ending, const char* kind, float start, float end,
                              float step, float def, const char* items) {
            texts.push_back (std::string (module.id) + suffix);
            const char* id = texts.back().c_str();
            texts.push_back (std::string (module.name) + ending);
            rows.push_back ({ id, texts.back().c_str(), kind, start, end, step, def, "", items });
        };
        // A model choice spans 0 to its model count minus one, e.g. 0–3 for the four Space models.
        // Space defaults to index 2 and every other module to 0.
        add ("Model", " Model", "choice", 0, float (models.size() - 1), 1, isSpace ? 2.0f : 0.0f, module.models);
        // Space's first three knobs default to 7.5, 3 and 2; every other knob defaults to the
        // middle, 5.
        const float knobDefaults[] { isSpace ? 7.5f : 5.0f, isSpace ? 3.0f : 5.0f, isSpace ? 2.0f : 5.0f, 5, 5, 5 };
        const char* letters[] { "A", "B", "C", "D", "E", "F" };
        const char* endings[] { " A", " B", " C", " D", " E", " F" };
        for (int k = 0; k < 6; ++k)
            add (letters[k], endings[k], "float", k0, k10, kStep, knobDefaults[k], "");
        // Only Chop's S1 switch defaults to on.
        add ("S1", " S1", "bool", 0, 1, 1, isChop ? 1.0f : 0.0f, "");
        add ("S2", " S2", "bool", 0, 1, 1, 0, "");
        add ("Sel", " Select", "choice", 0, 8, 1, 0, "1|2|3|4|5|6|7|8|9");
        add ("Mix", " Mix", "float", k0, k10, kStep, 5, "");
    }
    return rows;
}

// Mirrors the automation rule: five named core ids, plus a module's knobs A–F and its Mix.
// Everything else, including model, switches and select, is not automatable.
bool expectedAutomatable (const std::string& id)
{
    static const std::set<std::string> core { "glide", "glideMode", "volume", "pitchWheel", "modWheel" };
    if (core.count (id) > 0)
        return true;
    for (const auto& module : moduleRows)
    {
        const std::string prefix (module.id);
        // rfind at position 0 is a starts-with test. No module id begins another, so at most one
        // prefix can match.
        if (id.rfind (prefix, 0) == 0)
        {
            const auto rest = id.substr (prefix.size());
            // The suffix must be exactly "Mix" or one letter A–F, so "mDriveAB" or the bare
            // "mDrive" is not automatable.
            return rest == "Mix" || (rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'F');
        }
    }
    return false;
}

class ParameterLayoutTest : public ::testing::Test
{
protected:
    TolvarinProcessor processor;
    // Members initialise in declaration order, so processor exists before this reference is bound
    // to its parameter list.
    const juce::Array<juce::AudioProcessorParameter*>& params = processor.getParameters();
};
} // namespace

TEST_F (ParameterLayoutTest, EveryParameterMatchesItsTableRowInOrder)
{
    const auto rows = allExpectedRows();
    // Both counts are asserted first, so the loop's indexing on either side cannot go out of
    // range.
    ASSERT_EQ (rows.size(), 155u);
    ASSERT_EQ (params.size(), 155);

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (std::string ("parameter ") + std::to_string (i) + " " + row.id);
        // Every parameter must be ranged, or the range and default checks below could not run.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->paramID, row.id);
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getName (100), row.name);
        EXPECT_EQ (ranged->getLabel(), row.label);
        EXPECT_EQ (ranged->isAutomatable(), expectedAutomatable (row.id));
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_FALSE (ranged->isOrientationInverted());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.step);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);

        // The host's reset to default lands on the table's default.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue, 1.0e-4f);

        // Any kind other than "float" or "bool" is treated as a choice, and its items must match
        // the joined list in order.
        const std::string kind (row.kind);
        if (kind == "float")
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (ranged), nullptr);
        else if (kind == "bool")
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr);
        else
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (choice->choices.joinIntoString ("|"), row.items);
        }
    }
}

TEST_F (ParameterLayoutTest, SixtyOneParametersAreAutomatable)
{
    int automatable = 0;
    for (auto* p : params)
        automatable += p->isAutomatable() ? 1 : 0;
    // Five core parameters plus seven per module across eight modules: 5 + 56 = 61.
    EXPECT_EQ (automatable, 61);
}

TEST_F (ParameterLayoutTest, HostTextRoundTripsWithinOneStep)
{
    for (auto* p : params)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const auto& range = ranged->getNormalisableRange();
        // Checks both ends and the default. The tolerance is one step in plain units, plus 0.1%
        // for float error.
        for (float normalised : { 0.0f, ranged->getDefaultValue(), 1.0f })
        {
            const auto text = ranged->getText (normalised, 100);
            const float back = ranged->getValueForText (text);
            EXPECT_NEAR (range.convertFrom0to1 (back), range.convertFrom0to1 (normalised), range.interval * 1.001f)
                << ranged->paramID << " text \"" << text << "\"";
        }
    }
}

TEST_F (ParameterLayoutTest, NormalisedValuesAtStatedPoints)
{
    struct Point
    {
        const char* id;
        float plain;
        float normalised;
    };
    // All ranges are linear with no skew. Volume −60..6 maps −60 to 0; oscAFreq −24..36 puts 0 at
    // 24/60; index 6 of voices' 0..9 is 6/9.
    const Point points[] {
        { "filtRev", 1.0f, 1.0f },           { "voices", 6.0f, 6.0f / 9.0f },   { "volume", -60.0f, 0.0f },
        { "volume", 6.0f, 1.0f },            { "oscAFreq", 0.0f, 24.0f / 60.0f }, { "pitchWheel", 0.0f, 0.5f },
        { "mSpaceModel", 2.0f, 2.0f / 3.0f }, { "cutoff", 5.0f, 0.5f },
    };
    for (const auto& point : points)
    {
        auto* p = processor.parameters.getParameter (point.id);
        ASSERT_NE (p, nullptr) << point.id;
        EXPECT_NEAR (p->convertTo0to1 (point.plain), point.normalised, 1.0e-6f) << point.id;
    }
}

TEST (AutomationExclusion, FollowsTheIdRules)
{
    struct Case
    {
        const char* id;
        bool excluded;
    };
    // The rules are case-sensitive and need an exact suffix. An empty id, an unknown letter, a
    // two-letter suffix, or a bare module id are all excluded.
    const Case cases[] {
        { "mDriveA", false },   { "mSpaceF", false },  { "mVibeMix", false },  { "volume", false },
        { "glideMode", false }, { "modWheel", false }, { "mDriveModel", true }, { "mDriveS1", true },
        { "mDriveSel", true },  { "cutoff", true },    { "voices", true },      { "", true },
        { "mDriveG", true },    { "mdriveA", true },   { "mDriveOn", true },    { "mDriveAB", true },
        { "Volume", true },     { "mSpace", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isExcludedFromAutomation (c.id), c.excluded) << '"' << c.id << '"';
}

TEST (ParameterTables, CountsAndBeats)
{
    // Each count table has one entry per menu item, e.g. voices item 6 is "8" and unison item 2 is
    // "4".
    EXPECT_EQ (voiceCountChoices().size(), (int) voiceCountTable.size());
    EXPECT_EQ (unisonVoiceChoices().size(), (int) unisonCountTable.size());
    EXPECT_EQ (voiceCountTable[6], 8);
    EXPECT_EQ (unisonCountTable[2], 4);
    // LFO divisions are in quarter-note beats: "1/2T" is 2·2/3 = 4/3, "1/16T" is 0.25·2/3 = 1/6,
    // and "1/32" is 0.125.
    EXPECT_DOUBLE_EQ (lfoDivisionBeats[4], 4.0 / 3.0);
    EXPECT_DOUBLE_EQ (lfoDivisionBeats[12], 1.0 / 6.0);
    EXPECT_DOUBLE_EQ (lfoDivisionBeats[13], 0.125);
}
