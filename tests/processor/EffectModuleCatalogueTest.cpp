/*
 * Checks the catalogue that maps the effect modules to effect types, sub-modes and control labels.
 * The tests pin getEffectTypeNames to the EffectType enumeration, each module's name, id and
 * variant table, the empty results for lookups outside the modules or types, and the labels shown
 * for chosen variants. joined flattens an EffectLabels record into one string, so a whole label
 * set is compared in one expectation and a label in the wrong field shows in the message.
 */
#include "processor/EffectModuleCatalogue.h"
#include "support/AllocationCounter.h"
#include <gtest/gtest.h>
#include <set>

namespace
{
// Knobs come first, then s1, s2 and the selector, and last the choices in brackets. An empty label
// still takes its place between bars, so a label moved to another field changes the string.
std::string joined (const EffectLabels& labels)
{
    juce::StringArray parts;
    for (const auto& knob : labels.knobs)
        parts.add (knob);
    parts.add (labels.s1);
    parts.add (labels.s2);
    parts.add (labels.selector);
    parts.add ("[" + labels.choices.joinIntoString (",") + "]");
    return parts.joinIntoString ("|").toStdString();
}
} // namespace

TEST (EffectModuleCatalogue, TypeNamesInEnumerationOrder)
{
    const auto names = getEffectTypeNames();
    // Index 0 is "none", so a type's number is its position in this list; for example, compressor
    // is 9.
    EXPECT_EQ (names.joinIntoString ("|"),
               "none|reverb|delay|tape echo|ps delay|chorus|jun-6|flanger|phaser|compressor|multiband|bitcrusher|"
               "multi filter|param eq|stereo pan|distortion|bl-20 flanger|chop|grain|bbd|spectral");
    // Checking the last entry and one in the middle catches a name added to or dropped from the
    // list without the enumeration changing.
    EXPECT_EQ (names.indexOf ("spectral"), static_cast<int> (EffectType::spectral));
    EXPECT_EQ (names.indexOf ("bl-20 flanger"), static_cast<int> (EffectType::bl20Flanger));
}

TEST (EffectModuleCatalogue, ModulesAndTheirVariantTables)
{
    struct Row
    {
        const char* name;
        const char* id;
        // The type is the EffectType number, and −1 marks a variant without a sub-mode, which then
        // takes the selector.
        const char* variants; // label:type:subMode, comma separated
    };
    // For example, Drive's "compress:9:-1" is compressor, and its first four variants all use type
    // 15 (distortion) with sub-modes 0 to 3.
    const Row rows[] {
        { "Drive", "mDrive", "tube:15:0,tape:15:1,op amp:15:2,fold:15:3,compress:9:-1,multiband:10:-1" },
        { "Lofi", "mLofi", "sample:11:0,tape:11:1,digital:11:2" },
        { "Chop", "mChop", "stutter:17:0,reverse:17:1,shuffle:17:2" },
        { "Grain", "mGrain", "classic:18:0,crystal:18:1" },
        { "Vibe", "mVibe", "chorus:5:-1,jun-6:6:-1,flanger:7:-1,bl-20:16:-1,phaser:8:-1,pan:14:-1" },
        { "Scan", "mScan", "filter:12:-1,eq:13:-1,spectral:20:-1" },
        { "Delay", "mDelay", "digital:2:-1,tape:3:-1,bbd:19:-1,pitch:4:-1" },
        { "Space", "mSpace", "room:1:0,plate:1:1,hall:1:2,spring:1:3" },
    };

    // Counts modules, not rows, so Drive's four distortion variants add one entry for type 15.
    std::map<int, std::set<int>> modulesUsingType;
    for (int m = 0; m < numEffectModules; ++m)
    {
        EXPECT_STREQ (getModuleName (m), rows[m].name);
        EXPECT_STREQ (getModuleId (m), rows[m].id);

        juce::StringArray actual;
        const auto variants = getModuleVariants (m);
        for (int v = 0; v < variants.count; ++v)
        {
            const auto& row = variants.rows[v];
            actual.add (juce::String (row.label) + ":" + juce::String (row.type) + ":" + juce::String (row.subMode));
            modulesUsingType[row.type].insert (m);
        }
        EXPECT_EQ (actual.joinIntoString (","), rows[m].variants) << rows[m].name;
    }

    // Every type except 0 ("none") must belong to exactly one module; a type that is unused or
    // shared by two modules fails.
    for (int type = 1; type < numEffectTypes; ++type)
        EXPECT_EQ (modulesUsingType[type].size(), 1u) << "effect type " << type;
}

TEST (EffectModuleCatalogue, LookupsOutsideTheModulesAreEmpty)
{
    // Includes 8, one past the last module, and the lowest int, to catch wrap-around in index
    // arithmetic.
    for (int module : { -1, 8, 1000, std::numeric_limits<int>::min() })
    {
        EXPECT_STREQ (getModuleName (module), "");
        EXPECT_STREQ (getModuleId (module), "");
        EXPECT_EQ (getModuleVariants (module).rows, nullptr);
        EXPECT_EQ (getModuleVariants (module).count, 0);
        // An out-of-range module's labels must equal default-constructed labels.
        EXPECT_EQ (joined (getVariantLabels (module, 0)), joined ({}));
    }
    // 0 is "none", 21 is one past spectral and −1 is below the range.
    for (int type : { 0, 21, -1 })
        EXPECT_EQ (joined (getEffectLabels (type)), joined ({}));
}

TEST (EffectModuleCatalogue, VariantTablesAreStableAndAllocationFree)
{
    // Module 6 is Delay.
    const auto first = getModuleVariants (6);
    // The loop runs from −1 to numEffectModules, so both out-of-range ends are covered as well.
    ScopedAllocationCounter allocations;
    for (int round = 0; round < 100; ++round)
        for (int m = -1; m <= numEffectModules; ++m)
            getModuleVariants (m);
    const auto again = getModuleVariants (6);
    EXPECT_EQ (allocations.count(), 0u);
    // The same pointer on both calls shows the table is held in place and not rebuilt per call.
    EXPECT_EQ (first.rows, again.rows);
    EXPECT_EQ (first.count, again.count);
}

TEST (EffectModuleCatalogue, ControlLabels)
{
    struct Case
    {
        int module, variant; // module -1: getEffectLabels (variant)
        const char* expected;
    };
    // The nine choices for note divisions, from 1/16 up to 1/1, shared by the delay and pan cases.
    const char* division = "[1/16,1/16.,1/8,1/8.,1/4,1/4.,1/2,1/2.,1/1]";
    const std::string delayDivision = std::string ("time|feedback|tone|hp|spread||sync|ping-pong|division|") + division;
    const std::string panDivision = std::string ("rate|amount|||||sync||division|") + division;
    // Drive's variant 99 shows the multiband labels (the last variant) and −5 shows tube's (the
    // first), so the variant index is clamped. Lofi's tape variant alone adds "wow". Bitcrusher
    // read by type (−1, 11) shows the "character" selector and its three choices, while the same
    // labels read through Lofi leave the selector empty because each Lofi variant fixes its
    // sub-mode.
    const Case cases[] {
        { 0, 99, "low / mid|mid / high|threshold|ratio|output|input||||[]" },
        { 0, -5, "drive|tone|output|cutoff|resonance||filter|post||[]" },
        { 1, 0, "bits|downsample|noise|tone||drive||||[]" },
        { 1, 1, "bits|downsample|noise|tone|wow|drive||||[]" },
        { 1, 2, "bits|downsample|noise|tone||drive||||[]" },
        { 4, 0, "rate|depth|delay|feedback|||stereo|triangle|voices|[1 voice,2 voices,3 voices]" },
        { 4, 4, "rate|feedback|frequency|amount|spread||||poles|[2,4,6,8,12]" },
        { 7, 2, "size|damping|predelay|||||||[]" },
        { 2, 1, "rate|depth|gate|fade|repeats|smear||triplet||[]" },
        { 3, 1, "size|texture|pitch|spread|feedback|jitter|reverse|freeze||[]" },
        { 6, 0, delayDivision.c_str() },
        { -1, 11, "bits|downsample|noise|tone|wow|drive|||character|[sample,tape,digital]" },
        { -1, 14, panDivision.c_str() },
    };
    for (const auto& c : cases)
    {
        // A negative module makes the case look up labels by effect type, with the variant field
        // holding the type.
        const auto labels = c.module < 0 ? getEffectLabels (c.variant) : getVariantLabels (c.module, c.variant);
        EXPECT_EQ (joined (labels), c.expected) << "module " << c.module << " variant " << c.variant;
    }
}
