#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The user's ratings of presets by name, kept in a tab-separated UTF-8 file beside the user preset
// folder: one line per rated name, the name, a tab, then "+1" or "-1".
// Ratings: 0 none, 1 positive, 2 negative. Message thread only.
//
// The file is kept as the bytes it was read as: a change rewrites only the lines of the name it
// changes, so lines this store does not understand (another encoding, other values) stay as written.
// Every instance of the program shares the file: a change is made to the file as it is at that
// moment, under a lock, never from a copy in memory that another instance may have outdated.
class PresetRatings
{
public:
    // Loads `file` at once.
    explicit PresetRatings (const juce::File& file);
    // Ratings still unwritten get a last try.
    ~PresetRatings();

    PresetRatings (const PresetRatings&) = delete;
    PresetRatings& operator= (const PresetRatings&) = delete;

    // The module's one instance, on getStandardFile(), created and loaded on first use.
    static PresetRatings& getInstance();

    // "ratings.tsv" in the per-user data folder.
    static juce::File getStandardFile();

    juce::File getFile() const { return file; }
    // Forgets the ratings and loads another file from now on.
    void setFile (const juce::File& newFile);

    int getRating (const juce::String& name) const;

    // Stores the rating (0 clears it) in the file and here, whatever either held before: a star given
    // in one instance must not undo the same star another gave. The ratings other instances stored
    // since are read with it. When the file cannot be written (it exists but cannot be read, being too
    // large or no regular file, or another instance holds it too long), the rating is kept here, stderr
    // says so, and it is written with the next change that can be; a file that cannot be read is never
    // replaced. Empty names and names holding a tab or a line break are ignored: the file could not
    // hold them.
    void setRating (const juce::String& name, int rating);

    void load();

private:
    // One line of the file as read, with its line end.
    struct Line
    {
        std::string bytes;
        juce::String name; // the rated name, empty when the line rates nothing this store reads
        int rating = 0;
    };

    struct Contents
    {
        std::vector<Line> lines;
        bool renamed = false; // an old preset name was moved to its new name
    };

    // A rating to lay over the file's line for the name (0 clears it).
    struct Change
    {
        juce::String name;
        int rating = 0;
    };

    static Line parseLine (std::string bytes);
    static std::string lineFor (const juce::String& name, int rating, const std::string& lineEnd);
    static std::map<juce::String, int> ratingsIn (const std::vector<Line>& lines);
    // Stores `rating` for the name in the lines (0 clears it).
    static void store (const juce::String& name, int rating, std::vector<Line>& lines);

    // The file's lines as they are now, none for a missing file; nothing when it exists but cannot be read.
    std::optional<Contents> read() const;
    // Under the lock, lays the unwritten ratings and the change (if any) over the file as it is now
    // and writes it back; `ratings` follow the file. False, changing nothing, when the file cannot be
    // read or written.
    bool update (const std::optional<Change>& change);
    bool write (const std::vector<Line>& lines) const;
    void report (const juce::String& what) const;

    juce::File file;
    std::map<juce::String, int> ratings;
    // Ratings set here that the file does not hold yet (0 for a cleared one): rereading the file for
    // the next change must not drop them.
    std::map<juce::String, int> unwritten;
};
