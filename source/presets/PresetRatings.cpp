/*
 * Keeps per-name preset ratings, 1 for "+1" and 2 for "-1", mirrored from a tab-separated file
 * that several instances share. Every change goes through update, which takes the file lock,
 * rereads the file, replays pending changes and then the new one, and writes the file back. This
 * keeps other instances' ratings and keeps lines it cannot parse byte for byte. A change that
 * cannot be written waits in unwritten for the next successful update or the destructor.
 */
#include "PresetRatings.h"

#include "AdvisoryFileLock.h"
#include "FactoryBank.h"
#include "PresetRenameTable.h"
#include "SafeFileWriter.h"
#include "UserPresetLibrary.h"
#include <cerrno>
#include <iostream>
#include <set>
#include <sys/stat.h>

namespace
{
// Far beyond any real ratings file; a bound keeps a huge or endless file from stalling the load.
constexpr juce::int64 maxRatingsFileBytes = 16 << 20;
// Ending for appended lines, and for a last line that lacks one when another line is appended
// after it.
constexpr const char* newLineEnd = "\r\n";

// A name read from the file is translated only when it is no current name: an old name that a
// later naming reused stays put instead of walking one step further at every start.
juce::String currentNameFor (const juce::String& name)
{
    static const auto bankNames = []
    {
        std::set<juce::String> names;
        for (const auto& preset : getFactoryBank())
            names.insert (preset.name);
        return names;
    }();
    return bankNames.count (name) > 0 ? name : translatePresetName (name);
}

// Returns the trailing run of CR and LF characters: "a\r\n" gives "\r\n" and "a" gives an empty
// string. A string made only of CR and LF is returned whole.
std::string lineEndOf (const std::string& bytes)
{
    const auto end = bytes.find_last_not_of ("\r\n");
    return end == std::string::npos ? bytes : bytes.substr (end + 1);
}
} // namespace

PresetRatings::PresetRatings (const juce::File& fileToUse)
    : file (fileToUse)
{
    load();
}

// One last try for ratings that never reached the file; if it fails they are only reported.
PresetRatings::~PresetRatings()
{
    if (! unwritten.empty() && ! update (std::nullopt))
        report ("could not be written: " + juce::String (unwritten.size()) + " ratings kept since are lost");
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

// Pending ratings belong to the old file, so they are dropped rather than written into the new
// one.
void PresetRatings::setFile (const juce::File& newFile)
{
    file = newFile;
    unwritten.clear();
    load();
}

int PresetRatings::getRating (const juce::String& name) const
{
    const auto found = ratings.find (name);
    return found != ratings.end() ? found->second : 0;
}

// A line always keeps its raw bytes; only "+1" (rating 1) or "-1" (rating 2) after the tab, with
// spaces trimmed, gives it a name. For example, "Warm Bow\t +1\r\n" yields "Warm Bow" with rating
// 1. Any other line gets an empty name, which setRating refuses, so store never matches such a
// line.
PresetRatings::Line PresetRatings::parseLine (std::string bytes)
{
    Line line { std::move (bytes), {}, 0 };
    const auto content = line.bytes.substr (0, line.bytes.size() - lineEndOf (line.bytes).size());
    const auto tab = content.find ('\t');

    // Names are UTF-8; a line in any other encoding is kept as it is but rates nothing.
    if (tab == 0 || tab == std::string::npos || ! juce::CharPointer_UTF8::isValidString (content.data(), static_cast<int> (tab)))
        return line;

    const auto value = juce::String::fromUTF8 (content.data() + tab + 1, static_cast<int> (content.size() - tab - 1)).trim();
    line.rating = value == "+1" ? 1 : value == "-1" ? 2 : 0;
    if (line.rating != 0)
        line.name = juce::String::fromUTF8 (content.data(), static_cast<int> (tab));
    return line;
}

// Any rating other than 1 is written as "-1"; store only passes 1 or 2.
std::string PresetRatings::lineFor (const juce::String& name, int rating, const std::string& lineEnd)
{
    return name.toStdString() + '\t' + (rating == 1 ? "+1" : "-1") + lineEnd;
}

std::map<juce::String, int> PresetRatings::ratingsIn (const std::vector<Line>& lines)
{
    std::map<juce::String, int> found;
    for (const auto& line : lines)
        if (line.rating != 0)
            found[line.name] = line.rating;
    return found;
}

void PresetRatings::store (const juce::String& name, int rating, std::vector<Line>& lines)
{
    // The name's first line takes the new rating in place; its other lines go.
    bool written = rating == 0;
    std::vector<Line> kept;
    for (auto& line : lines)
    {
        if (line.name != name)
            kept.push_back (std::move (line));
        else if (! std::exchange (written, true))
            kept.push_back ({ lineFor (name, rating, lineEndOf (line.bytes)), name, rating });
    }
    if (! written)
    {
        // Without this, a last line lacking an ending would run into the appended line.
        if (! kept.empty() && lineEndOf (kept.back().bytes).empty())
            kept.back().bytes += newLineEnd;
        kept.push_back ({ lineFor (name, rating, newLineEnd), name, rating });
    }
    lines = std::move (kept);
}

void PresetRatings::setRating (const juce::String& name, int rating)
{
    if (name.isEmpty() || UserPresetLibrary::containsLineOrFieldBreak (name))
        return;

    // If the update fails, the rating still takes effect in memory and waits in unwritten.
    if (update (Change { name, rating }))
        return;

    ratings[name] = rating;
    unwritten[name] = rating;
    report ("could not be read or written: the rating of \"" + name + "\" is kept, to be written with the next one that can be");
}

void PresetRatings::load()
{
    SafeFileWriter::removeStaleTemporaryFiles (file.getParentDirectory());

    auto contents = read();
    if (! contents.has_value())
    {
        ratings = unwritten;
        report ("could not be read: it is left as it is");
        return;
    }

    for (const auto& [name, rating] : unwritten)
        store (name, rating, contents->lines);
    ratings = ratingsIn (contents->lines);
    // Writes the translated names back; the result is ignored, and ratings already hold the
    // translation.
    if (contents->renamed)
        update (std::nullopt);
}

std::optional<PresetRatings::Contents> PresetRatings::read() const
{
    struct stat status {};
    // A missing file reads as empty rather than as a failure; anything else goes to the bounded
    // read below.
    if (lstat (file.getFullPathName().toRawUTF8(), &status) != 0 && errno == ENOENT)
        return Contents {};

    const auto data = UserPresetLibrary::readSmallRegularFileBytes (file, maxRatingsFileBytes);
    if (! data.has_value())
        return std::nullopt;

    // Lines end at LF, CR or CR LF.
    const std::string text (static_cast<const char*> (data->getData()), data->getSize());
    Contents contents;
    for (std::size_t start = 0; start < text.size();)
    {
        auto end = text.find_first_of ("\r\n", start);
        // CR LF counts as one ending, so "a\rb\r\nc" splits into "a\r", "b\r\n" and "c"; the last
        // line may have no ending.
        end = end == std::string::npos ? text.size() : end + (text.compare (end, 2, "\r\n") == 0 ? 2 : 1);
        auto line = parseLine (text.substr (start, end - start));
        start = end;

        if (line.rating != 0)
        {
            const auto name = currentNameFor (line.name);
            if (name != line.name)
            {
                // A translated name is rewritten into the line, keeping its ending, and marks the
                // file to be written back.
                line = { lineFor (name, line.rating, lineEndOf (line.bytes)), name, line.rating };
                contents.renamed = true;
            }
        }
        contents.lines.push_back (std::move (line));
    }
    return contents;
}

bool PresetRatings::update (const std::optional<Change>& change)
{
    // Created first so that the lock file, named after the file plus ".lock", can be made in a
    // folder that was missing.
    file.getParentDirectory().createDirectory();
    const AdvisoryFileLock lock (file.getSiblingFile (file.getFileName() + ".lock"));

    auto contents = lock.isHeld() ? read() : std::nullopt;
    if (! contents.has_value())
        return false;

    // Pending changes go first, so the new change wins over an older pending one for the same
    // name.
    for (const auto& [name, rating] : unwritten)
        store (name, rating, contents->lines);
    if (change.has_value())
        store (change->name, change->rating, contents->lines);

    if (! write (contents->lines))
        return false;

    // Ratings and the pending list change only after the write succeeds; any earlier failure
    // leaves both as they were.
    ratings = ratingsIn (contents->lines);
    unwritten.clear();
    return true;
}

bool PresetRatings::write (const std::vector<Line>& lines) const
{
    juce::MemoryOutputStream bytes;
    for (const auto& line : lines)
        bytes.write (line.bytes.data(), line.bytes.size());

    // An empty file is written too, where JUCE's replacing with no data would delete it.
    return SafeFileWriter::write (file, bytes).wasOk();
}

void PresetRatings::report (const juce::String& what) const
{
    std::cerr << "Marivelt Zaza: the ratings file " << file.getFullPathName() << ' ' << what << std::endl;
}
