/*
 * Holds the tables that name the effect types, the modules and the variants each module offers,
 * and turns them into control labels. A module's variant parameter picks a row of its variant
 * table. That row names the effect type to run and either a set sub-mode or -1, which leaves the
 * sub-mode to the module's "Sel" control. getVariantLabels takes that type's labels and blanks the
 * controls the variant makes meaningless. Lookups by module or type check their index and answer
 * with an empty result instead of reading outside a table; a variant index is clamped.
 */
#include "EffectModuleCatalogue.h"

namespace
{
// Indexed by EffectType value, so the order must follow the enum; e.g. index 11 is "bitcrusher"
// and index 0 is "none".
constexpr std::array<const char*, numEffectTypes> effectTypeNames {
    "none",       "reverb",    "delay",      "tape echo",    "ps delay",   "chorus",        "jun-6",
    "flanger",    "phaser",    "compressor", "multiband",    "bitcrusher", "multi filter",  "param eq",
    "stereo pan", "distortion", "bl-20 flanger", "chop",     "grain",      "bbd",           "spectral"
};

// One module's display name and the prefix the processor joins with each parameter suffix to find
// that module's parameters.
struct ModuleEntry
{
    const char* name;
    const char* id;
};

// In EffectModule order, since getModuleName and getModuleId index it by module number; e.g.
// module 0 gives "Drive" and "mDrive".
constexpr std::array<ModuleEntry, numEffectModules> modules { {
    { "Drive", "mDrive" },
    { "Lofi", "mLofi" },
    { "Chop", "mChop" },
    { "Grain", "mGrain" },
    { "Vibe", "mVibe" },
    { "Scan", "mScan" },
    { "Delay", "mDelay" },
    { "Space", "mSpace" },
} };

// Short cast so the variant tables below read compactly and stay constexpr.
constexpr int t (EffectType type) { return static_cast<int> (type); }

// Rows are picked by the module's variant parameter, in this order. A sub-mode of 0 or more sets
// the effect's own sub-mode, so the four distortion rows select shapes 0 to 3 of one effect type,
// while a -1 row leaves the choice to "Sel".
constexpr ModuleVariant driveVariants[] {
    { "tube", t (EffectType::distortion), 0 },       { "tape", t (EffectType::distortion), 1 },
    { "op amp", t (EffectType::distortion), 2 },     { "fold", t (EffectType::distortion), 3 },
    { "compress", t (EffectType::compressor), -1 },  { "multiband", t (EffectType::multiband), -1 },
};
constexpr ModuleVariant lofiVariants[] {
    { "sample", t (EffectType::bitcrusher), 0 },
    { "tape", t (EffectType::bitcrusher), 1 },
    { "digital", t (EffectType::bitcrusher), 2 },
};
constexpr ModuleVariant chopVariants[] {
    { "stutter", t (EffectType::chop), 0 },
    { "reverse", t (EffectType::chop), 1 },
    { "shuffle", t (EffectType::chop), 2 },
};
constexpr ModuleVariant grainVariants[] {
    { "classic", t (EffectType::grain), 0 },
    { "crystal", t (EffectType::grain), 1 },
};
// Each vibe row runs a different effect type, so none needs a sub-mode and "Sel" stays live.
constexpr ModuleVariant vibeVariants[] {
    { "chorus", t (EffectType::chorus), -1 },        { "jun-6", t (EffectType::jun6), -1 },
    { "flanger", t (EffectType::flanger), -1 },      { "bl-20", t (EffectType::bl20Flanger), -1 },
    { "phaser", t (EffectType::phaser), -1 },        { "pan", t (EffectType::stereoPan), -1 },
};
constexpr ModuleVariant scanVariants[] {
    { "filter", t (EffectType::multiFilter), -1 },
    { "eq", t (EffectType::paramEq), -1 },
    { "spectral", t (EffectType::spectral), -1 },
};
constexpr ModuleVariant delayVariants[] {
    { "digital", t (EffectType::delay), -1 },
    { "tape", t (EffectType::tapeEcho), -1 },
    { "bbd", t (EffectType::bbd), -1 },
    { "pitch", t (EffectType::psDelay), -1 },
};
constexpr ModuleVariant spaceVariants[] {
    { "room", t (EffectType::reverb), 0 },
    { "plate", t (EffectType::reverb), 1 },
    { "hall", t (EffectType::reverb), 2 },
    { "spring", t (EffectType::reverb), 3 },
};

// Takes the row count from the array type, so adding a row needs no separate count kept in step.
template <size_t N>
constexpr ModuleVariants view (const ModuleVariant (&rows)[N]) { return { rows, static_cast<int> (N) }; }

// Must list the tables in EffectModule order, since getModuleVariants indexes it by module.
constexpr std::array<ModuleVariants, numEffectModules> variantTables {
    view (driveVariants), view (lofiVariants), view (chopVariants),  view (grainVariants),
    view (vibeVariants),  view (scanVariants), view (delayVariants), view (spaceVariants),
};

// One row of control labels; nullptr marks an unused control.
struct LabelRow
{
    // The six knob labels in panel order; getVariantLabels may blank index 4.
    std::array<const char*, 6> knobs;
    const char* s1;
    const char* s2;
    const char* selector;
    std::array<const char*, 6> choices; // unused entries stay null
    // When true, the selector offers the shared divisionChoices instead of this row's own choices.
    bool divisionItems = false;
};

const LabelRow* findLabelRow (int type)
{
    // One row per EffectType value in enum order, built once; the row for "none" is all null.
    static const std::array<LabelRow, numEffectTypes> rows { {
        { { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr }, nullptr, nullptr, nullptr, {} },
        { { "size", "damping", "predelay", nullptr, nullptr, nullptr }, nullptr, nullptr, nullptr, {} },
        { { "time", "feedback", "tone", "hp", "spread", nullptr }, "sync", "ping-pong", "division", {}, true },
        { { "time", "intensity", "wow", "saturation", "spread", "input" }, "sync", nullptr, "division", {}, true },
        { { "time", "feedback", "pitch", "spray", "hp", "lp" }, "sync", nullptr, "division", {}, true },
        { { "rate", "depth", "delay", "feedback", nullptr, nullptr }, "stereo", "triangle", "voices",
          { "1 voice", "2 voices", "3 voices" } },
        { { "rate", "depth", "phase", nullptr, nullptr, nullptr }, nullptr, nullptr, nullptr, {} },
        { { "rate", "depth", "feedback", "manual", "lp", "hp" }, "stereo", "invert", nullptr, {} },
        { { "rate", "feedback", "frequency", "amount", "spread", nullptr }, nullptr, nullptr, "poles",
          { "2", "4", "6", "8", "12" } },
        { { "threshold", "ratio", "attack", "release", "makeup", nullptr }, "auto", nullptr, nullptr, {} },
        { { "low / mid", "mid / high", "threshold", "ratio", "output", "input" }, nullptr, nullptr, nullptr, {} },
        { { "bits", "downsample", "noise", "tone", "wow", "drive" }, nullptr, nullptr, "character",
          { "sample", "tape", "digital" } },
        { { "frequency", "resonance", "comb", nullptr, nullptr, nullptr }, nullptr, nullptr, "mode",
          { "lp", "hp", "bp", "notch", "comb" } },
        { { "low freq", "low gain", "mid freq", "mid gain", "high freq", "high gain" }, nullptr, nullptr, nullptr, {} },
        { { "rate", "amount", nullptr, nullptr, nullptr, nullptr }, "sync", nullptr, "division", {}, true },
        { { "drive", "tone", "output", "cutoff", "resonance", nullptr }, "filter", "post", "shape",
          { "tube", "tape", "op amp", "fold", "overdrive", "fuzz" } },
        { { "rate", "depth", "feedback", "manual", nullptr, nullptr }, nullptr, nullptr, nullptr, {} },
        { { "rate", "depth", "gate", "fade", "repeats", "smear" }, nullptr, "triplet", "mode",
          { "stutter", "reverse", "shuffle" } },
        { { "size", "texture", "pitch", "spread", "feedback", "jitter" }, "reverse", "freeze", "mode",
          { "classic", "crystal" } },
        { { "time", "feedback", "clock", "noise", "modulation", "input" }, "sync", "ping-pong", "division", {}, true },
        { { "centre", "motion", "blur", "tilt", "width", "resonance" }, "freeze", "invert", "mode",
          { "band", "tilt", "wash" } },
    } };

    // Type 0 and out-of-range types get no row, so getEffectLabels leaves every label empty for
    // them.
    if (type < 1 || type >= numEffectTypes)
        return nullptr;
    return &rows[static_cast<size_t> (type)];
}

// A null entry becomes an empty string, which marks the control as unused.
juce::String labelText (const char* text) { return text != nullptr ? juce::String (text) : juce::String(); }
} // namespace

juce::StringArray getEffectTypeNames()
{
    juce::StringArray names;
    for (auto* name : effectTypeNames)
        names.add (name);
    return names;
}

const char* getModuleName (int module)
{
    // An out-of-range module gives an empty string rather than reading past the table; getModuleId
    // does the same.
    return module >= 0 && module < numEffectModules ? modules[static_cast<size_t> (module)].name : "";
}

const char* getModuleId (int module)
{
    return module >= 0 && module < numEffectModules ? modules[static_cast<size_t> (module)].id : "";
}

// An out-of-range module gives a null row pointer with count 0, which callers check through the
// count.
ModuleVariants getModuleVariants (int module) noexcept
{
    if (module < 0 || module >= numEffectModules)
        return {};
    return variantTables[static_cast<size_t> (module)];
}

// Copies one label row into strings, with null entries turned empty. Rows with divisionItems take
// the nine tempo divisions; others take their non-null choices, e.g. the phaser gets "2" to "12"
// under "poles".
EffectLabels getEffectLabels (int type)
{
    EffectLabels labels;
    const auto* row = findLabelRow (type);
    if (row == nullptr)
        return labels;

    for (size_t k = 0; k < labels.knobs.size(); ++k)
        labels.knobs[k] = labelText (row->knobs[k]);
    labels.s1 = labelText (row->s1);
    labels.s2 = labelText (row->s2);
    labels.selector = labelText (row->selector);

    if (row->divisionItems)
        for (auto* item : divisionChoices)
            labels.choices.add (item);
    else
        for (auto* item : row->choices)
            if (item != nullptr)
                labels.choices.add (item);

    return labels;
}

// An out-of-range variant is clamped to the nearest row, as readModuleSettings does when it picks
// the effect, so labels and sound describe the same row. E.g. module 1 (lofi), variant 0 is the
// bitcrusher with sub-mode 0: "wow" is blanked, and "character" and its choices are dropped;
// variant 1 keeps "wow"; variant 7 is read as variant 2.
EffectLabels getVariantLabels (int module, int variant)
{
    const auto variants = getModuleVariants (module);
    if (variants.count == 0)
        return {};

    const auto& row = variants.rows[juce::jlimit (0, variants.count - 1, variant)];
    auto labels = getEffectLabels (row.type);

    // Only the tape character has wow.
    if (row.type == static_cast<int> (EffectType::bitcrusher) && row.subMode != 1)
        labels.knobs[4] = {};

    // A variant that fixes its sub-mode leaves "Sel" without effect.
    if (row.subMode >= 0)
    {
        labels.selector = {};
        labels.choices.clear();
    }

    return labels;
}
