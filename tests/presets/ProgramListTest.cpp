/*
 * Tests ProgramList built over a UserPresetLibrary in a fresh temporary folder for each test. The
 * list holds the 80 offered factory presets, then the user's presets sorted by name. A module
 * switched off is listed at zero mix, while the source presets keep their stored values. The list
 * rebuilds only when the library rescans, so repeated reads return the same storage without
 * allocating.
 */
#include "PresetTestFiles.h"
#include "presets/FactoryPresetSelection.h"
#include "presets/ProgramList.h"
#include "processor/EffectModuleCatalogue.h"
#include "support/AllocationCounter.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
size_t indexOf (const juce::String& id) { return static_cast<size_t> (findPresetParameterIndex (id)); }

// Passing 80 skips the factory part and gives only the user presets' names.
juce::StringArray namesOf (const std::vector<Preset>& presets, size_t from)
{
    juce::StringArray names;
    for (auto i = from; i < presets.size(); ++i)
        names.add (presets[i].name);
    return names;
}

struct ProgramListFixture : ::testing::Test
{
    TemporaryFolder temporary;
    juce::File folder = temporary.root.getChildFile ("User");
};
} // namespace

TEST_F (ProgramListFixture, WithoutUserPresetsListsTheOfferedFactoryPresets)
{
    UserPresetLibrary library (folder);
    ProgramList list (library);

    const auto& presets = list.getPresets();
    ASSERT_EQ (presets.size(), 80u);
    EXPECT_EQ (namesOf (presets, 0), namesOf (getFactoryPresets(), 0));
}

// A user preset may share a factory preset's name; it then appears twice, once at the front and
// once among the user presets with category "User".
TEST_F (ProgramListFixture, UserPresetsFollowSortedAndNamesMayRepeat)
{
    UserPresetLibrary library (folder);
    const auto factoryName = getFactoryPresets().front().name;

    for (const auto& name : { juce::String ("beta"), juce::String ("Alpha"), factoryName })
        ASSERT_TRUE (library.save (name, {}));

    ProgramList list (library);
    const auto& presets = list.getPresets();
    ASSERT_EQ (presets.size(), 83u);

    juce::StringArray expected { "Alpha", "beta", factoryName };
    // sort (true) ignores case, so "Alpha" and "beta" sort as they would in lower case.
    expected.sort (true);
    EXPECT_EQ (namesOf (presets, 80), expected);
    EXPECT_EQ (presets.front().name, factoryName);
    EXPECT_EQ (presets[80].category, "User");
}

TEST_F (ProgramListFixture, AModuleThatIsOffIsListedAtZeroMixWhileItsSourcesKeepTheirMix)
{
    const auto on = indexOf ("mDriveOn");
    const auto mix = indexOf ("mDriveMix");

    UserPresetLibrary library (folder);
    // A module counts as on only when its On value is above 0.5. So 0 and 0.5 list a mix of 0,
    // while 0.51 and 1 keep 0.7. These names also sort in array order, so presets[80 + i] and
    // library.presets[i] line up with cases[i].
    const std::pair<const char*, float> cases[] { { "On 0", 0.0f }, { "On 0.5", 0.5f }, { "On 0.51", 0.51f }, { "On 1", 1.0f } };

    for (const auto& [name, onValue] : cases)
    {
        auto values = getFactoryPresets().front().values;
        values[on] = onValue;
        values[mix] = 0.7f;
        ASSERT_TRUE (library.save (name, values));
    }

    ProgramList list (library);
    const auto& presets = list.getPresets();
    ASSERT_EQ (presets.size(), 84u);

    const float expectedMix[] { 0.0f, 0.0f, 0.7f, 0.7f };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        EXPECT_EQ (presets[80 + i].name, cases[i].first);
        EXPECT_EQ (presets[80 + i].values[mix], expectedMix[i]) << cases[i].first;
        EXPECT_EQ (presets[80 + i].values[on], cases[i].second) << cases[i].first;
        // The zeroed mix exists only in the list. The library's values and a fresh read from disk
        // still hold 0.7.
        EXPECT_EQ (library.presets[i].values[mix], 0.7f) << cases[i].first;
    }
    EXPECT_EQ (UserPresetLibrary (folder).presets.front().values[mix], 0.7f);

    // Every module of every factory entry, against the untouched factory list.
    for (size_t i = 0; i < 80; ++i)
        for (int module = 0; module < numEffectModules; ++module)
        {
            const auto& source = getFactoryPresets()[i].values;
            const auto moduleOn = indexOf (juce::String (getModuleId (module)) + "On");
            const auto moduleMix = indexOf (juce::String (getModuleId (module)) + "Mix");
            // The same rule is applied to every factory entry. Its expected values come from
            // getFactoryPresets, so that list must stay unchanged by building the program list.
            EXPECT_EQ (presets[i].values[moduleMix], source[moduleOn] <= 0.5f ? 0.0f : source[moduleMix])
                << presets[i].name << " " << getModuleId (module);
        }
}

TEST_F (ProgramListFixture, RebuildsOnlyAfterTheLibraryRescanned)
{
    UserPresetLibrary library (folder);
    ASSERT_TRUE (library.save ("Keep", {}));
    ProgramList list (library);

    const auto* first = &list.getPresets();
    const auto* storage = first->data();
    {
        // Reading the list with no rescan in between must hand back the same vector and allocate
        // nothing.
        ScopedAllocationCounter allocations;
        EXPECT_EQ (&list.getPresets(), first);
        EXPECT_EQ (allocations.count(), 0u);
    }

    // A refused save and a remove that finds nothing do not rescan.
    EXPECT_FALSE (library.save ("???", {}));
    EXPECT_FALSE (library.remove ("Missing"));
    {
        ScopedAllocationCounter allocations;
        EXPECT_EQ (list.getPresets().data(), storage);
        EXPECT_EQ (allocations.count(), 0u);
    }

    // A successful save rescans the library, and the list then shows both user presets in sorted
    // order.
    ASSERT_TRUE (library.save ("Added", {}));
    EXPECT_EQ (namesOf (list.getPresets(), 80), juce::StringArray ({ "Added", "Keep" }));

    // Replacing a file keeps the length and lists the new values.
    ASSERT_TRUE (library.save ("Added", { 4.0f }));
    EXPECT_EQ (list.getPresets().size(), 82u);
    EXPECT_EQ (list.getPresets()[80].values.front(), 4.0f);

    ASSERT_TRUE (library.remove ("Keep"));
    EXPECT_EQ (namesOf (list.getPresets(), 80), juce::StringArray ({ "Added" }));
}
