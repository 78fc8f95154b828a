#pragma once

#include <juce_core/juce_core.h>

// The standalone program's settings file is read by JUCE as it stands: its parser recurses once per
// nested element, every value that looks like XML is parsed again when the file is saved, and the
// stored state's "<size>.<base64>" has MemoryBlock allocate whatever size it names. A file that
// could crash or stall the program that way is moved aside before JUCE opens it, so the program
// starts on defaults and the file is kept for the user to look at. Called once at start, before
// the settings are first read.
//
// A path that is no regular file (a link to /dev/null, which keeps no settings, a folder, a FIFO) is
// the user's own doing: it is left as it is, never read, and the save at quit fails on it.
namespace SettingsFileCheck
{
// A real file holds six settings in about 8 KiB, most of it the stored state; this leaves room for
// a state many times larger, and JUCE reads a file of this size in a fraction of a second.
inline constexpr juce::int64 maximumSize = 1 << 20;
// JUCE looks up every setting it reads among those read before it.
inline constexpr int maximumSettings = 256;

// What keeps JUCE from reading the file safely; empty when nothing does, or when there is no file.
juce::String findFault (const juce::File& settingsFile);

// Something other than a regular file at the path or at the end of its links. A dangling link is
// not: like a missing file, a save makes the file it names.
bool isNoRegularFile (const juce::File& settingsFile);

// Moves a file with a fault to a ".bad" file beside it (never over another file) and says so on
// stderr; says so too of a path that is no regular file, and leaves it. False when a faulty file
// could not be moved: the program must not read it then.
bool setAsideIfFaulty (const juce::File& settingsFile);
} // namespace SettingsFileCheck
