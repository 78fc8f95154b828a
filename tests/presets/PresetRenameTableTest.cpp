/*
 * Checks the table of preset renames against the factory bank. Each row must map one unique
 * two-word old name to a different unique two-word new name. Rows must run in blocks by factory
 * category, ordered by old name within each block. Translating a name must take exactly one row's
 * step. groupOf gives each row its category, either from the fixed map or from the bank entry that
 * bears its new name, and both ordering tests depend on it.
 */
#include "PresetNameShape.h"
#include "presets/FactoryBank.h"
#include "presets/FactoryPresetSelection.h"
#include "presets/PresetRenameTable.h"
#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <set>

namespace
{
// Rows whose new name no bank entry has, with the group they stand in.
const std::map<juce::String, juce::String> rowsWithNamesOfTheirOwn { { "Cedar Pasture", "Pad" },
                                                                     { "Pewter Plateau", "Pad" },
                                                                     { "Indigo Cloister", "Organ" },
                                                                     { "Amber Shuttle", "Sequence" },
                                                                     { "Midnight Reactor", "Synth" } };

// The fixed map is tried first, by old name, so its five rows take their listed group even though
// no bank entry has their new name. A row known to neither source yields an empty group.
juce::String groupOf (const PresetRename& row)
{
    if (const auto own = rowsWithNamesOfTheirOwn.find (row.oldName); own != rowsWithNamesOfTheirOwn.end())
        return own->second;

    for (const auto& preset : getFactoryBank())
        if (preset.name == row.newName)
            return preset.category;

    return {};
}
} // namespace

TEST (PresetRenameTable, RowsAreUniqueGroupedByCategoryAndSortedByOldName)
{
    // The exact row count makes an added or dropped row fail here before the per-row checks.
    ASSERT_EQ (std::size (presetRenameTable), 516u);

    const auto categories = getFactoryCategories();
    std::set<std::string> oldNames, newNames;
    // Starting at group 0 and an empty old name means the first row may belong to any category,
    // and any non-empty old name sorts after "".
    int previousGroup = 0;
    const char* previousOldName = "";

    for (const auto& row : presetRenameTable)
    {
        // insert reports false for a name already seen, so a duplicate fails with that name
        // printed.
        EXPECT_TRUE (oldNames.insert (row.oldName).second) << row.oldName;
        EXPECT_TRUE (newNames.insert (row.newName).second) << row.newName;
        EXPECT_STRNE (row.oldName, row.newName);
        EXPECT_TRUE (isTwoCapitalisedWords (row.oldName)) << row.oldName;
        EXPECT_TRUE (isTwoCapitalisedWords (row.newName)) << row.newName;

        // An unknown group gives index -1, which always fails the next check because previousGroup
        // is never below 0.
        const int group = categories.indexOf (groupOf (row));
        ASSERT_GE (group, previousGroup) << row.oldName << " -> " << row.newName;
        // Alphabetical order is checked only inside a block. The first row of a later category may
        // have an old name that sorts before the previous row's.
        if (group == previousGroup)
        {
            EXPECT_LT (std::strcmp (previousOldName, row.oldName), 0) << row.oldName;
        }

        previousGroup = group;
        previousOldName = row.oldName;
    }
}

TEST (PresetRenameTable, EachGroupRenamesToItsCategoryInBankOrder)
{
    // Both maps keep names in insertion order, so equality also demands that each category's new
    // names, taken in old-name order, match the bank's own order for that category.
    std::map<juce::String, juce::StringArray> bankNames, renamedTo;

    for (const auto& preset : getFactoryBank())
        if (preset.category != "Init")
            bankNames[preset.category].add (preset.name);

    for (const auto& row : presetRenameTable)
        if (rowsWithNamesOfTheirOwn.count (row.oldName) == 0)
            renamedTo[groupOf (row)].add (row.newName);

    // So every bank entry but "Default" is the new name of exactly one row.
    EXPECT_EQ (renamedTo, bankNames);

    // The five rows with names of their own must not translate onto any bank entry's name.
    for (const auto& [oldName, group] : rowsWithNamesOfTheirOwn)
        for (const auto& preset : getFactoryBank())
            EXPECT_NE (preset.name, translatePresetName (oldName)) << oldName;
}

// Only four names are both an old name in the table and a current bank name. All four are Keys
// presets, and none of them is offered in the factory selection.
TEST (PresetRenameTable, OnlyFourKeysNamesAreAlsoOldNames)
{
    std::set<juce::String> currentOldNames;
    for (const auto& row : presetRenameTable)
        for (const auto& preset : getFactoryBank())
            if (preset.name == row.oldName)
            {
                EXPECT_EQ (preset.category, "Keys") << row.oldName;
                currentOldNames.insert (row.oldName);
            }

    EXPECT_EQ (currentOldNames, (std::set<juce::String> { "Honey Alcove", "Soft Alcove", "Velvet Hammer", "Late Hollow" }));
    for (const auto& name : currentOldNames)
        EXPECT_FALSE (getFactoryPresetSelection().contains (name)) << name;
}

TEST (PresetRenameTable, TranslationIsOneExactStep)
{
    // A name with a row moves one step only: "Tin Tine" stops at "Honey Alcove" even though that
    // name has a row of its own. Matching is exact, so other case, surrounding spaces, a single
    // word or an accented letter pass through unchanged, as do new names and unknown names.
    const std::pair<juce::String, juce::String> cases[] {
        { "Tin Tine", "Honey Alcove" }, // not on to "Mellow Lattice"
        { "Honey Alcove", "Mellow Lattice" },
        { "Long Column", "Soft Alcove" },
        { "Soft Alcove", "Rosewood Hammer" },
        { "Paper Lamp", "Velvet Hammer" },
        { "Velvet Hammer", "Ivory Damper" },
        { "Hushed Felt", "Late Hollow" },
        { "Late Hollow", "Soft Bloom" },
        { "Honey Basin", "Floating Choir" },
        { "Floating Choir", "Floating Choir" },
        { "Cedar Pasture", "Hushed Veil" },
        { "Amber Cabinet", "Copper Suitcase" },
        { "Winter Sediment", "Powder Surface" },
        { "honey basin", "honey basin" },
        { "HONEY BASIN", "HONEY BASIN" },
        { " Honey Basin", " Honey Basin" },
        { "Honey Basin ", "Honey Basin " },
        { "Honey", "Honey" },
        { "Default", "Default" },
        { "Copper Suitcase", "Copper Suitcase" },
        { "", "" },
        { juce::String::fromUTF8 ("Honey Bas\xc3\xadn"), juce::String::fromUTF8 ("Honey Bas\xc3\xadn") },
    };

    // The quotes make leading and trailing spaces visible in a failure message.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (translatePresetName (name), expected) << "'" << name << "'";
}
