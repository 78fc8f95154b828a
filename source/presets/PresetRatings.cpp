#include "PresetRatings.h"

#include "FactoryBank.h"
#include "PresetRenameTable.h"
#include "UserPresetLibrary.h"
#include <set>

namespace
{
// Far beyond any real ratings file; a bound keeps a huge or endless file from stalling the load.
constexpr juce::int64 maxRatingsFileBytes = 16 << 20;
constexpr const char* newLineEnd = "\r\n";

// A name read from the file is translated only when it is no current name: an old name that a
// later naming reused stays put instead of walking one step further at every start.
juce::String currentNameFor (const juce::String& name, const std::set<juce::String>& bankNames)
{
    return bankNames.count (name) > 0 ? name : translatePresetName (name);
}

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
    load();
}

int PresetRatings::getRating (const juce::String& name) const
{
    const auto found = ratings.find (name);
    return found != ratings.end() ? found->second : 0;
}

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

std::string PresetRatings::lineFor (const juce::String& name, int rating, const std::string& lineEnd)
{
    return name.toStdString() + '\t' + (rating == 1 ? "+1" : "-1") + lineEnd;
}

void PresetRatings::setRating (const juce::String& name, int rating)
{
    if (UserPresetLibrary::containsLineOrFieldBreak (name))
        return;

    auto& stored = ratings[name];
    stored = rating == stored ? 0 : rating;

    // The name's first line takes the new rating in place; its other lines go.
    bool written = stored == 0;
    std::vector<Line> kept;
    for (auto& line : lines)
    {
        if (line.name != name || name.isEmpty())
            kept.push_back (std::move (line));
        else if (! std::exchange (written, true))
            kept.push_back ({ lineFor (name, stored, lineEndOf (line.bytes)), name, stored });
    }
    if (! written)
    {
        if (! kept.empty() && lineEndOf (kept.back().bytes).empty())
            kept.back().bytes += newLineEnd;
        kept.push_back ({ lineFor (name, stored, newLineEnd), name, stored });
    }
    lines = std::move (kept);
    save();
}

void PresetRatings::load()
{
    lines.clear();
    ratings.clear();

    const auto data = UserPresetLibrary::readSmallRegularFileBytes (file, maxRatingsFileBytes);
    if (! data.has_value())
        return;

    std::set<juce::String> bankNames;
    for (const auto& preset : getFactoryBank())
        bankNames.insert (preset.name);

    // Lines end at LF, CR or CR LF.
    const std::string text (static_cast<const char*> (data->getData()), data->getSize());
    bool renamed = false;
    for (std::size_t start = 0; start < text.size();)
    {
        auto end = text.find_first_of ("\r\n", start);
        end = end == std::string::npos ? text.size() : end + (text.compare (end, 2, "\r\n") == 0 ? 2 : 1);
        auto line = parseLine (text.substr (start, end - start));
        start = end;

        if (line.rating != 0)
        {
            const auto name = currentNameFor (line.name, bankNames);
            if (name != line.name)
            {
                line = { lineFor (name, line.rating, lineEndOf (line.bytes)), name, line.rating };
                renamed = true;
            }
            ratings[name] = line.rating;
        }
        lines.push_back (std::move (line));
    }

    if (renamed)
        save();
}

void PresetRatings::save() const
{
    file.getParentDirectory().createDirectory();

    juce::MemoryOutputStream bytes;
    for (const auto& line : lines)
        bytes.write (line.bytes.data(), line.bytes.size());

    // Written beside the file and moved over it, so a failed write leaves the old file whole; an
    // empty file is written too, where replacing with no data would delete it.
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getDataSize()))
            return;
        out.flush();
        if (out.getStatus().failed())
            return;
    }
    temporary.overwriteTargetFileWithTemporary();
}
