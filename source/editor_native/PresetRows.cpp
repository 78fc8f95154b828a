/*
 * Turns the preset lists into browser rows. It uses only the vectors and strings passed in and
 * keeps no state between calls.
 */
#include "PresetRows.h"
#include <algorithm>

juce::StringArray categoryRows (const juce::StringArray& categories, const std::vector<Preset>& factoryPresets)
{
    juce::StringArray rows;

    for (const auto& category : categories)
    {
        const auto count = std::count_if (factoryPresets.begin(), factoryPresets.end(),
                                          [&] (const Preset& preset) { return preset.category == category; });
        // Each count covers only the factory list passed in, so user presets add nothing to it.
        rows.add (category + "   " + juce::String (static_cast<juce::int64> (count)));
    }

    return rows;
}

PresetRows presetRows (const std::vector<Preset>& programList, const juce::String& search,
                       const juce::String& category, juce::int64 currentProgram)
{
    const auto query = search.trim().toLowerCase();
    PresetRows result;

    for (size_t i = 0; i < programList.size(); ++i)
    {
        const auto& preset = programList[i];
        // With a query the category is ignored. For example, "pad" lists every program whose
        // lowercased name contains it, user presets included.
        const bool listed = query.isNotEmpty() ? preset.name.toLowerCase().contains (query)
                                               : preset.category == category;
        if (! listed)
            continue;

        // The current program's row is taken before its name is added, so it equals the row count
        // at that moment. It stays -1 when a filter drops the current program.
        if (static_cast<juce::int64> (i) == currentProgram)
            result.highlighted = result.names.size();

        result.names.add (preset.name);
        result.programs.push_back (static_cast<int> (i));
    }

    return result;
}
