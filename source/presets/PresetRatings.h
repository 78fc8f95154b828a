#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <string>
#include <vector>

// The user's ratings of presets by name, kept in a tab-separated UTF-8 file beside the user preset
// folder: one line per rated name, the name, a tab, then "+1" or "-1".
// Ratings: 0 none, 1 positive, 2 negative. Message thread only.
//
// The file is kept as the bytes it was read as: a change rewrites only the lines of the name it
// changes, so lines this store does not understand (another encoding, other values) stay as written.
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
    // One line of the file as read, with its line end.
    struct Line
    {
        std::string bytes;
        juce::String name; // the rated name, empty when the line rates nothing this store reads
        int rating = 0;
    };

    static Line parseLine (std::string bytes);
    static std::string lineFor (const juce::String& name, int rating, const std::string& lineEnd);

    juce::File file;
    std::vector<Line> lines;
    std::map<juce::String, int> ratings;
};
