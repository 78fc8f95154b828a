#include "UserPresetLibrary.h"
#include "SafeFileWriter.h"
#include "UntrustedXml.h"

#include "FactoryBank.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <ranges>

namespace
{
constexpr int maxFileNameLength = 96;
constexpr const char* fileExtension = ".marivelt";
// A preset file is about 6 KB; anything far larger is no preset.
constexpr juce::int64 maxPresetFileBytes = 1 << 20;
// Names beyond those our files use that one scan lets through, from all its files: a file of
// names of its own beyond that is skipped, while a real preset always passes.
constexpr size_t maxNewNamesPerScan = 1 << 12;

XmlNameBudget scanBudget()
{
    return { { "marivelt", "name", "version", "p", "id", "v" }, maxNewNamesPerScan };
}

std::optional<Preset> readPresetFile (const juce::File& file, XmlNameBudget& budget)
{
    const auto text = UserPresetLibrary::readSmallRegularFile (file, maxPresetFileBytes);
    if (! text.has_value())
        return std::nullopt;

    const auto root = parseUntrustedXml (*text, &budget);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("marivelt"))
        return std::nullopt;

    Preset preset;
    preset.name = root->hasAttribute ("name") ? root->getStringAttribute ("name") : file.getFileNameWithoutExtension();
    preset.category = "User";

    const auto& ids = getPresetParameterIds();
    const auto& defaults = getFactoryBank().front().values;
    preset.values.assign (ids.size(), 0.0f);
    std::copy_n (defaults.begin(), std::min (defaults.size(), ids.size()), preset.values.begin());

    for (auto* child : root->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("p"))
            continue;

        const auto index = findPresetParameterIndex (child->getStringAttribute ("id"));
        const auto value = static_cast<float> (child->getDoubleAttribute ("v", 0.0));

        if (index >= 0 && std::isfinite (value))
            preset.values[static_cast<size_t> (index)] = value;
    }

    return preset;
}

// Equal names ignoring case keep one order across rescans and saves, so program indices stay put.
bool listsBefore (const Preset& preset, const juce::File& file, const Preset& other, const juce::File& otherFile)
{
    if (const auto order = preset.name.compareIgnoreCase (other.name); order != 0)
        return order < 0;

    if (const auto order = preset.name.compare (other.name); order != 0)
        return order < 0;

    return file.getFileName().compare (otherFile.getFileName()) < 0;
}

// Control characters make a name that cannot be shown, typed again or kept in the ratings file.
bool containsControlCharacter (const juce::String& name)
{
    for (const auto character : name)
        if (character < 0x20 || (character >= 0x7f && character <= 0x9f))
            return true;

    return false;
}
} // namespace

UserPresetLibrary::UserPresetLibrary (const juce::File& folderToUse)
    : folder (folderToUse)
{
    rescan();
}

UserPresetLibrary& UserPresetLibrary::getInstance()
{
    static UserPresetLibrary library (getStandardFolder());
    return library;
}

juce::File UserPresetLibrary::getUserDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Application Support")
        .getChildFile ("MARIVELT Zaza");
}

juce::File UserPresetLibrary::getStandardFolder()
{
    return getUserDataFolder().getChildFile ("User");
}

std::optional<juce::MemoryBlock> UserPresetLibrary::readSmallRegularFileBytes (const juce::File& file, juce::int64 maxBytes)
{
    const std::u8string utf8Path (reinterpret_cast<const char8_t*> (file.getFullPathName().toRawUTF8()));
    std::error_code error;

    // Follows symbolic links, so a link to a device is refused as well.
    if (! std::filesystem::is_regular_file (std::filesystem::path (utf8Path), error) || file.getSize() > maxBytes)
        return std::nullopt;

    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return std::nullopt;

    // One byte past the limit shows a file that grew after the check.
    juce::MemoryBlock data;
    stream.readIntoMemoryBlock (data, maxBytes + 1);

    if (static_cast<juce::int64> (data.getSize()) > maxBytes)
        return std::nullopt;

    return data;
}

std::optional<juce::String> UserPresetLibrary::readSmallRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    const auto data = readSmallRegularFileBytes (file, maxBytes);
    if (! data.has_value())
        return std::nullopt;
    return juce::String::createStringFromData (data->getData(), static_cast<int> (data->getSize()));
}

bool UserPresetLibrary::containsLineOrFieldBreak (const juce::String& name)
{
    return name.containsAnyOf ("\t\r\n");
}

juce::String UserPresetLibrary::fileNameFor (const juce::String& name)
{
    const auto legal = juce::File::createLegalFileName (name.trim()).substring (0, maxFileNameLength);
    // 96 characters may take 384 bytes, more than any Linux file system holds in one name.
    const auto fitting = SafeFileWriter::startWithin (legal.toStdString(), SafeFileWriter::maxFileNameBytes - std::strlen (fileExtension));
    return juce::String::fromUTF8 (fitting.data(), static_cast<int> (fitting.size()));
}

std::optional<juce::File> UserPresetLibrary::fileFor (const juce::String& name) const
{
    const auto fileName = fileNameFor (name);
    if (fileName.isEmpty())
        return std::nullopt;

    // Joined by hand: getChildFile reads a leading "~" as the home folder.
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName + fileExtension);
}

bool UserPresetLibrary::save (const juce::String& name, const std::vector<float>& values)
{
    const auto trimmed = name.trim();
    const juce::ScopedLock scopedLock (lock);
    const auto file = fileFor (trimmed);

    if (trimmed.isEmpty() || ! file.has_value() || containsControlCharacter (trimmed))
        return false;

    // Names that differ only in stripped characters share a file: never replace another preset.
    auto budget = scanBudget();
    if (const auto existing = readPresetFile (*file, budget); existing.has_value() && existing->name.trim() != trimmed)
        return false;

    if (! folder.isDirectory() && folder.createDirectory().failed())
        return false;

    juce::XmlElement root ("marivelt");
    root.setAttribute ("name", trimmed);
    root.setAttribute ("version", 1);

    const auto& ids = getPresetParameterIds();

    for (size_t i = 0; i < std::min (ids.size(), values.size()); ++i)
    {
        auto* child = root.createNewChildElement ("p");
        child->setAttribute ("id", ids[i]);
        child->setAttribute ("v", static_cast<double> (values[i]));
    }

    juce::MemoryOutputStream bytes;
    root.writeTo (bytes, {});
    if (SafeFileWriter::write (*file, bytes).failed())
        return false;

    // Only this file changed: reading the whole folder again would make every save slower as it grows.
    // Read back, the entry is what a rescan would list.
    forget (*file);
    if (auto saved = readPresetFile (*file, budget))
        list (std::move (*saved), *file);
    ++generation;
    return true;
}

void UserPresetLibrary::setFolder (const juce::File& newFolder)
{
    const juce::ScopedLock scopedLock (lock);
    folder = newFolder;
    rescan();
}

bool UserPresetLibrary::remove (const juce::String& name)
{
    const auto trimmed = name.trim();
    const juce::ScopedLock scopedLock (lock);

    const auto listed = std::find_if (presets.begin(), presets.end(),
                                      [&] (const Preset& preset) { return preset.name.trim() == trimmed; });

    if (listed == presets.end())
        return false;

    const auto file = presetFiles[static_cast<size_t> (listed - presets.begin())];

    if (! file.existsAsFile() || ! file.deleteFile())
        return false;

    forget (file);
    ++generation;
    return true;
}

void UserPresetLibrary::list (Preset preset, const juce::File& file)
{
    const auto indices = std::views::iota (size_t { 0 }, presets.size());
    const auto position = std::ranges::partition_point (indices, [&] (size_t index)
                                                        { return ! listsBefore (preset, file, presets[index], presetFiles[index]); });
    const auto offset = std::ranges::distance (indices.begin(), position);

    presets.insert (presets.begin() + offset, std::move (preset));
    presetFiles.insert (presetFiles.begin() + offset, file);
}

void UserPresetLibrary::forget (const juce::File& file)
{
    const auto found = std::find (presetFiles.begin(), presetFiles.end(), file);
    if (found == presetFiles.end())
        return;

    const auto offset = found - presetFiles.begin();
    presets.erase (presets.begin() + offset);
    presetFiles.erase (found);
}

void UserPresetLibrary::rescan()
{
    const juce::ScopedLock scopedLock (lock);

    ++generation;
    presets.clear();
    presetFiles.clear();

    if (! folder.isDirectory())
        return;

    SafeFileWriter::removeStaleTemporaryFiles (folder);
    auto budget = scanBudget();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.marivelt"))
        if (auto preset = readPresetFile (file, budget))
            list (std::move (*preset), file);
}
