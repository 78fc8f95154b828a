/*
 * Checks the eighty factory programs offered from the bank: their names and order, category blocks
 * of eight, full copies of bank values, the default index, the category list and, on a small
 * hand-made bank, how selectFactoryPresets picks entries. getFactoryPresets and
 * getFactoryPresetSelection each return one shared object, while getFactoryCategories returns a
 * new copy on each call.
 */
#include "presets/FactoryBank.h"
#include "presets/FactoryPresetSelection.h"
#include <gtest/gtest.h>

// Program i belongs to category i / 8, e.g. program 27 falls in block 3, Pad, and is Floating
// Choir.
TEST (FactoryPresetSelection, OffersEightPerCategoryInCategoryThenBankOrder)
{
    // Program order: the selection lists "Hazel Console" first, the bank puts "Mellow Lattice" before it.
    const juce::StringArray programs {
        "Mellow Lattice", "Hazel Console",  "Mellow Chorus",   "Ivory Console",  "Rosewood Bell",  "Honey Damper",  "Autumn Suitcase", "Sunlit Vibrato",
        "Obsidian Core",  "Heavy Rumble",   "Rooted Ballast",  "Blunt Rumble",   "Slate Rail",     "Dark Coil",     "Heavy Anchor",    "Low Weight",
        "Arc Arrow",      "Solo Point",     "Lone Arrow",      "Chrome Wire",    "Spark Banner",   "Blade Voice",   "Bright Call",     "Silver Wire",
        "Ether Expanse",  "Amber Halo",     "Drifting Expanse", "Floating Choir", "Wide Swell",    "Endless Wash",  "Floating Drift",  "Dusk Aura",
        "Copper Call",    "Warm Blare",     "Warm Bell",       "Stately Flare",  "Copper Fanfare", "Noble Section", "Proud Section",   "Bright Bell",
        "Wide Bow",       "Amber Ensemble", "Amber Bank",      "Tender Divider", "Warm Bow",       "Soft Bow",      "Nocturne Bow",    "Hushed Arco",
        "Chapel Stop",    "Dusty Manual",   "Upper Manual",    "Quiet Transept", "Hollow Drawbar", "Smoke Loft",    "Rotary Bench",    "Sunday Chapel",
        "Iron Ladder",    "Motor Loop",     "Motor Engine",    "Chrome Run",     "Iron Cycle",     "Chrome Loop",   "Motor Run",       "Clock Drive",
        "Bias Core",      "Silver Voice",   "Cobalt Engine",   "Patch Layer",    "Analog Cell",    "Analog Patch",  "Circuit Core",    "Voltage Array",
        "Frost Veil",     "Silt Layer",     "Frost Surface",   "Frost Texture",  "Sediment Wash",  "Cinder Layer",  "Powder Veil",     "Powder Surface",
    };

    // The same object must come back on a repeated call.
    const auto& offered = getFactoryPresets();
    EXPECT_EQ (&offered, &getFactoryPresets());
    ASSERT_EQ (offered.size(), 80u);

    const auto categories = getFactoryCategories();
    const auto& bank = getFactoryBank();
    for (size_t i = 0; i < offered.size(); ++i)
    {
        EXPECT_EQ (offered[i].name, programs[static_cast<int> (i)]) << i;
        EXPECT_EQ (offered[i].category, categories[static_cast<int> (i / 8)]) << i;

        // A full copy of its bank entry.
        const auto entry = std::find_if (bank.begin(), bank.end(), [&] (const Preset& p) { return p.name == offered[i].name; });
        // The ASSERT stops the test before a missing name's end iterator is dereferenced below.
        ASSERT_NE (entry, bank.end());
        EXPECT_EQ (offered[i].values, entry->values) << offered[i].name;
    }

    EXPECT_EQ (offered[27].name, "Floating Choir");
}

// The selection lists bare names; each must match exactly one bank entry by name and by its
// block's category, so a name found in two entries of that category fails with a count of 2.
TEST (FactoryPresetSelection, EverySelectedNameIsOneBankEntryOfItsBlocksCategory)
{
    const auto& selection = getFactoryPresetSelection();
    ASSERT_EQ (selection.size(), 80);
    EXPECT_EQ (&selection, &getFactoryPresetSelection());

    const auto categories = getFactoryCategories();
    for (int i = 0; i < selection.size(); ++i)
    {
        const auto& bank = getFactoryBank();
        const auto matches = std::count_if (bank.begin(), bank.end(), [&] (const Preset& p) {
            return p.name == selection[i] && p.category == categories[i / 8];
        });
        EXPECT_EQ (matches, 1) << selection[i];
    }
}

// Index 27 comes from both the search and the getter, and calling the getter twice must give the
// same answer.
TEST (FactoryPresetSelection, DefaultProgramIsFloatingChoir)
{
    EXPECT_EQ (findDefaultProgramIndex(), 27);
    EXPECT_EQ (getDefaultProgramIndex(), 27);
    EXPECT_EQ (getDefaultProgramIndex(), 27);
}

// Display order differs from bank order: Keys comes first, and Init, which the bank starts with,
// is not listed.
TEST (FactoryPresetSelection, CategoriesComeFreshInDisplayOrder)
{
    auto categories = getFactoryCategories();
    EXPECT_EQ (categories, juce::StringArray ({ "Keys", "Bass", "Lead", "Pad", "Brass", "Strings", "Organ", "Sequence", "Synth", "Texture" }));

    // Changing the returned copy must leave the next call's list untouched.
    categories.set (0, "Changed");
    EXPECT_EQ (getFactoryCategories()[0], "Keys");
}

// The tag in values[0] tells which entry was offered.
TEST (FactoryPresetSelection, SelectsByExactNameAndCategoryInBankOrder)
{
    const auto preset = [] (const char* name, const char* category, float tag) { return Preset { name, category, { tag } }; };
    const std::vector<Preset> bank { preset ("Default", "Init", 0),    preset ("Alpha Veil", "Pad", 1), preset ("Gamma Bell", "Keys", 2),
                                     preset ("Beta Tine", "Keys", 3),  preset ("Alpha Veil", "Pad", 4), preset ("Alpha Veil", "pad", 5),
                                     preset ("Delta Hull", "Bass", 6), preset ("Omega Wire", "Misc", 7) };
    const juce::StringArray selection { "Delta Hull", "Alpha Veil", "beta tine", "Default", "Alpha Veil", "Gamma Bell", "Omega Wire" };

    // Keys before Bass before Pad; a name in the wrong case, a category in the wrong case, "Init" and an
    // unknown category are never offered; a name listed twice yields each of its entries once.
    std::vector<float> offeredTags;
    for (const auto& offered : selectFactoryPresets (bank, selection))
        offeredTags.push_back (offered.values[0]);

    // Keys gives Gamma Bell (2), since "beta tine" misses Beta Tine's case; Bass gives Delta Hull
    // (6); Pad gives both "Alpha Veil" entries, tags 1 and 4, in bank order, but not tag 5, whose
    // category is "pad".
    EXPECT_EQ (offeredTags, (std::vector<float> { 2, 6, 1, 4 }));
}
