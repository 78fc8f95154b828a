/*
 * Tests the row building behind the browser over a list of seven programs. categoryRows gives each
 * category its count of factory presets, and presetRows returns the listed program indices, their
 * names and the row of the current program. Entries in category User stand for user presets: a
 * category lists them only when asked for that exact name, while a search finds them like any
 * other program.
 */
#include "editor_native/PresetRows.h"
#include <gtest/gtest.h>

namespace
{
// These presets carry only a name and a category, with empty values.
Preset preset (const char* name, const char* category) { return { name, category, {} }; }

// Factory presets first, by category, then the user presets; "Glass Pad" is both.
const std::vector<Preset> programs = {
    preset ("Glass Keys", "Keys"), preset ("Soft Keys", "Keys"), preset ("Deep Bass", "Bass"),
    preset ("Glass Pad", "Pad"),   preset ("Warm Pad", "Pad"),   preset ("Glass Pad", "User"),
    preset ("my keys", "User"),
};

// current defaults to -1, which matches no program, so no row is highlighted.
std::vector<int> listed (const juce::String& search, const juce::String& category, juce::int64 current = -1)
{
    return presetRows (programs, search, category, current).programs;
}
} // namespace

TEST (PresetRows, CategoryRowsCountTheOfferedFactoryPresets)
{
    const juce::StringArray categories { "Keys", "Bass", "Lead" };
    // A category with no presets still gets a row with count 0, and User entries are not counted
    // under any listed category.
    EXPECT_EQ (categoryRows (categories, programs), juce::StringArray ({ "Keys   2", "Bass   1", "Lead   0" }));
}

TEST (PresetRows, ACategoryListsItsFactoryPresetsAndNeverTheUserPresets)
{
    EXPECT_EQ (listed ("", "Keys"), (std::vector<int> { 0, 1 }));
    EXPECT_EQ (listed ("", "Pad"), (std::vector<int> { 3, 4 }));
    EXPECT_EQ (listed ("  \t ", "Pad"), (std::vector<int> { 3, 4 })); // blanks are no search
    EXPECT_EQ (listed ("", "User"), (std::vector<int> { 5, 6 }));     // only by its exact name
    // An empty category name matches no preset.
    EXPECT_TRUE (listed ("", "").empty());
    EXPECT_TRUE (listed ("", "keys").empty());                        // categories compare exactly
}

TEST (PresetRows, ASearchIsTrimmedIgnoresCaseAndListsEveryMatchingProgramInListOrder)
{
    struct Case
    {
        const char* search;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "glass", { 0, 3, 5 } },      // every category and the user presets; a shared name twice
        { "GLASS", { 0, 3, 5 } },
        { "  Glass  ", { 0, 3, 5 } },
        { "keys", { 0, 1, 6 } },
        { "s k", { 0 } },              // blanks inside count
        { "glass  pad", {} },
        { "zither", {} },
    };

    for (const auto& c : cases)
    {
        // Bass is passed in every case to show that a search ignores the category: "glass" finds
        // entries outside Bass.
        EXPECT_EQ (listed (c.search, "Bass"), c.expected) << c.search;

        const auto rows = presetRows (programs, c.search, "Bass", -1);
        // names and programs run in parallel: row r shows the name of program programs[r].
        ASSERT_EQ (rows.names.size(), static_cast<int> (rows.programs.size()));
        for (int r = 0; r < rows.names.size(); ++r)
            EXPECT_EQ (rows.names[r], programs[static_cast<size_t> (rows.programs[(size_t) r])].name);
    }
}

TEST (PresetRows, TheCurrentProgramsRowIsHighlightedWhenListed)
{
    // highlighted is a row, not a program: program 4 is the second Pad row, so 1; under the search
    // glass, program 5 is the third hit, so row 2.
    EXPECT_EQ (presetRows (programs, "", "Pad", 4).highlighted, 1);
    EXPECT_EQ (presetRows (programs, "glass", "Pad", 5).highlighted, 2);
    EXPECT_EQ (presetRows (programs, "", "Pad", 5).highlighted, -1);
    // Program 5 is not among the Pad rows, and 900 is not in the list at all, so nothing is
    // highlighted.
    EXPECT_EQ (presetRows (programs, "", "Pad", 900).highlighted, -1);
    EXPECT_EQ (presetRows (programs, "", "Keys", -1).highlighted, -1);
}
