#pragma once

#include "Preset.h"
#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

// The presets the user saved, one ".marivelt" XML file each in a per-user folder that the
// standalone program and the plug-in share. The folder is read whole into `presets`, sorted by
// name; a save or a removal changes only its own entry, so files another instance wrote appear at
// the next rescan. Every change raises `generation`, from which the program list rebuilds itself.
//
// Threads: `save`, `remove` and `rescan` take getLock(); whoever reads `presets` or `generation`
// on a thread where a save may run holds it too. It is never taken on the audio thread.
class UserPresetLibrary
{
public:
    // Reads `folder` at once, so `generation` is 1 afterwards.
    explicit UserPresetLibrary (const juce::File& folder);

    // The module's one library, on getStandardFolder(), created and scanned on first use.
    static UserPresetLibrary& getInstance();

    // The per-user data folder both deliverables share; the ratings file lies there too.
    static juce::File getUserDataFolder();
    // Its child "User", where the presets lie.
    static juce::File getStandardFolder();

    // The bytes of a regular file of at most maxBytes; nothing for a missing, larger or special
    // file, since a FIFO or a device would stall the reader. A larger file is not read at all.
    static std::optional<juce::MemoryBlock> readSmallRegularFileBytes (const juce::File& file, juce::int64 maxBytes);
    // The same file's text.
    static std::optional<juce::String> readSmallRegularFile (const juce::File& file, juce::int64 maxBytes);

    // Whether a name holds a tab or a line break, which would corrupt the ratings file.
    static bool containsLineOrFieldBreak (const juce::String& name);

    // File name without extension that a preset name maps to: at most 96 characters, fewer where
    // they would make a file name of more bytes than the file system holds. Names that differ
    // only past that share the file.
    static juce::String fileNameFor (const juce::String& name);

    juce::File getFolder() const { return folder; }
    // Reads another folder from now on, at once.
    void setFolder (const juce::File& newFolder);
    juce::CriticalSection& getLock() { return lock; }

    // Writes the preset under its trimmed name and lists it. False, writing nothing, for an empty
    // name or file name, a name holding a control character, or a target file that holds a
    // preset of another name; false too when the folder or the file cannot be written, or not
    // wholly (a full disk): an existing file then stays as it was.
    bool save (const juce::String& name, const std::vector<float>& values);

    // Deletes the file the first listed preset of that (trimmed) name was read from, and unlists it.
    bool remove (const juce::String& name);

    void rescan();

    std::vector<Preset> presets;
    int generation = 0;

private:
    // The file in the folder a trimmed name maps to; nothing when the name maps to no file name.
    std::optional<juce::File> fileFor (const juce::String& name) const;
    // Adds an entry at its place in the order; drops the entry read from a file.
    void list (Preset preset, const juce::File& file);
    void forget (const juce::File& file);

    juce::File folder;
    std::vector<juce::File> presetFiles; // the file each entry of `presets` was read from
    juce::CriticalSection lock;
};
