/*
 * Picks the offered programs out of the factory bank and finds the default program among them. The
 * bank, the offered list and the default index are each built once in function-local statics, in
 * that order: getFactoryPresets reads the bank, and findDefaultProgramIndex reads the offered
 * list. The name list only filters, and the result is ordered by category first, then by bank
 * order.
 */
#include "FactoryPresetSelection.h"
#include "FactoryBank.h"
#include "PresetRenameTable.h"

namespace
{
// A bank entry whose category is not in this list never reaches the offered presets, whatever the
// selection holds.
constexpr const char* factoryCategories[] { "Keys", "Bass", "Lead", "Pad", "Brass", "Strings", "Organ", "Sequence", "Synth", "Texture" };

// In blocks of eight per category.
constexpr const char* offeredPresetNames[] {
    "Hazel Console", "Autumn Suitcase", "Mellow Lattice", "Honey Damper",
    "Rosewood Bell", "Ivory Console", "Sunlit Vibrato", "Mellow Chorus",
    "Low Weight", "Dark Coil", "Rooted Ballast", "Slate Rail",
    "Obsidian Core", "Blunt Rumble", "Heavy Rumble", "Heavy Anchor",
    "Solo Point", "Lone Arrow", "Chrome Wire", "Spark Banner",
    "Bright Call", "Arc Arrow", "Blade Voice", "Silver Wire",
    "Floating Choir", "Drifting Expanse", "Endless Wash", "Floating Drift",
    "Dusk Aura", "Ether Expanse", "Wide Swell", "Amber Halo",
    "Warm Bell", "Noble Section", "Bright Bell", "Copper Call",
    "Proud Section", "Stately Flare", "Copper Fanfare", "Warm Blare",
    "Amber Ensemble", "Wide Bow", "Warm Bow", "Soft Bow",
    "Nocturne Bow", "Tender Divider", "Amber Bank", "Hushed Arco",
    "Chapel Stop", "Upper Manual", "Quiet Transept", "Smoke Loft",
    "Sunday Chapel", "Rotary Bench", "Dusty Manual", "Hollow Drawbar",
    "Motor Loop", "Chrome Run", "Chrome Loop", "Iron Cycle",
    "Clock Drive", "Iron Ladder", "Motor Engine", "Motor Run",
    "Cobalt Engine", "Analog Patch", "Voltage Array", "Silver Voice",
    "Bias Core", "Patch Layer", "Circuit Core", "Analog Cell",
    "Frost Surface", "Frost Texture", "Cinder Layer", "Frost Veil",
    "Sediment Wash", "Powder Surface", "Powder Veil", "Silt Layer",
};

// Looked up after translatePresetName, so it has to equal the offered name that the translation
// yields; otherwise program 0 becomes the default.
constexpr const char* defaultProgramName = "Floating Choir";
} // namespace

juce::StringArray getFactoryCategories()
{
    return juce::StringArray (factoryCategories, static_cast<int> (std::size (factoryCategories)));
}

const juce::StringArray& getFactoryPresetSelection()
{
    static const juce::StringArray selection (offeredPresetNames, static_cast<int> (std::size (offeredPresetNames)));
    return selection;
}

std::vector<Preset> selectFactoryPresets (const std::vector<Preset>& bank, const juce::StringArray& selection)
{
    std::vector<Preset> offered;

    // Categories form the outer loop, so the result is grouped by category. Every bank entry that
    // matches a listed category and a selected name is copied, so a selected name held by two such
    // bank entries gives two programs.
    for (const auto& category : getFactoryCategories())
        for (const auto& preset : bank)
            if (preset.category == category && selection.contains (preset.name))
                offered.push_back (preset);

    return offered;
}

std::vector<Preset> buildFactoryPresets()
{
    const auto& bank = getFactoryBank();
    return selectFactoryPresets (bank, getFactoryPresetSelection());
}

const std::vector<Preset>& getFactoryPresets()
{
    static const std::vector<Preset> offered = buildFactoryPresets();
    return offered;
}

int findDefaultProgramIndex()
{
    const auto name = translatePresetName (defaultProgramName);
    const auto& offered = getFactoryPresets();

    // Linear search: the first offered preset with the name wins.
    for (size_t i = 0; i < offered.size(); ++i)
        if (offered[i].name == name)
            return static_cast<int> (i);

    return 0;
}

int getDefaultProgramIndex()
{
    static const int index = findDefaultProgramIndex();
    return index;
}
