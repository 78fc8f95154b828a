#pragma once

#include <juce_core/juce_core.h>
#include <map>

// The user's ratings of presets by name, kept in a tab-separated file beside the user preset
// folder: one line per rated name, the name, a tab, then "+1" or "-1".
// Ratings: 0 none, 1 positive, 2 negative. Message thread only.
class PresetRatings
{
public:
    // Loads `file` at once.
    explicit PresetRatings (const juce::File& file);

    // The module's one instance, on getStandardFile(), created and loaded on first use.
    static PresetRatings& getInstance();

    // "ratings.tsv" in the per-user data folder.
    static juce::File getStandardFile();

    juce::File getFile() const { return file; }
    // Forgets the ratings and loads another file from now on.
    void setFile (const juce::File& newFile);

    int getRating (const juce::String& name) const;

    // Stores the rating, or clears it when it equals the stored one, then saves. Names holding a
    // tab or a line break are ignored: the file could not hold them.
    void setRating (const juce::String& name, int rating);

    void load();
    void save() const;

private:
    juce::File file;
    std::map<juce::String, int> ratings;
};
