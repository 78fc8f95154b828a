#include "PresetRatings.h"

#include "FactoryBank.h"
#include "PresetRenameTable.h"
#include "UserPresetLibrary.h"
#include <set>

namespace
{
// Far beyond any real ratings file; a bound keeps a huge or endless file from stalling the load.
constexpr juce::int64 maxRatingsFileBytes = 16 << 20;

// A name read from the file is translated only when it is no current name: an old name that a
// later naming reused stays put instead of walking one step further at every start.
juce::String currentNameFor (const juce::String& name, const std::set<juce::String>& bankNames)
{
    return bankNames.count (name) > 0 ? name : translatePresetName (name);
}
} // namespace

PresetRatings::PresetRatings (const juce::File& fileToUse)
    : file (fileToUse)
{
    load();
}

PresetRatings& PresetRatings::getInstance()
{
    static PresetRatings ratings (getStandardFile());
    return ratings;
}

juce::File PresetRatings::getStandardFile()
{
    return UserPresetLibrary::getUserDataFolder().getChildFile ("ratings.tsv");
}

void PresetRatings::setFile (const juce::File& newFile)
{
    file = newFile;
    ratings.clear();
    load();
}

int PresetRatings::getRating (const juce::String& name) const
{
    const auto found = ratings.find (name);
    return found != ratings.end() ? found->second : 0;
}

void PresetRatings::setRating (const juce::String& name, int rating)
{
    if (UserPresetLibrary::containsLineOrFieldBreak (name))
        return;

    auto& stored = ratings[name];
    stored = rating == stored ? 0 : rating;
    save();
}

void PresetRatings::load()
{
    const auto text = UserPresetLibrary::readSmallRegularFile (file, maxRatingsFileBytes);

    if (! text.has_value())
        return;

    std::set<juce::String> bankNames;
    for (const auto& preset : getFactoryBank())
        bankNames.insert (preset.name);

    juce::StringArray lines;
    lines.addLines (*text);
    bool renamed = false;

    for (const auto& line : lines)
    {
        const auto tab = line.indexOfChar ('\t');

        if (tab <= 0)
            continue;

        const auto readName = line.substring (0, tab);
        const auto value = line.substring (tab + 1).trim();
        const auto name = currentNameFor (readName, bankNames);
        renamed = renamed || name != readName;

        if (value == "+1")
            ratings[name] = 1;
        else if (value == "-1")
            ratings[name] = 2;
    }

    if (renamed)
        save();
}

void PresetRatings::save() const
{
    file.getParentDirectory().createDirectory();

    juce::String text;

    for (const auto& [name, rating] : ratings)
        if (rating != 0)
            text << name << '\t' << (rating == 1 ? "+1" : "-1") << '\n';

    if (text.isEmpty())
        text = "\n";

    file.replaceWithText (text, false, false, "\r\n");
}
