#pragma once

#include <juce_core/juce_core.h>
#include <filesystem>
#include <string>

// Every file of the user's (presets, ratings, state files, the standalone program's settings) is
// written here. JUCE's streams ignore a short write, so on a full disk its replace-with-temporary
// moved a cut or empty file over the old one and reported success. Here the bytes go to a hidden
// temporary file beside the target, are flushed to disk and counted, and only then renamed over
// the target; on any failure the temporary file is removed and the old file stays whole.
//
// A target that is a symbolic link is written through: the file at the end of the link is
// replaced, beside itself, so the link keeps pointing at it.
//
// Only a regular file is replaced, or a missing one made. Anything else at the end of the path (a
// FIFO, a device node, a folder) fails the write and stays as it is, even if it took the place of
// the file while the write ran.
//
// The temporary files are named "." + target file name + "." + 16 random hex digits +
// temporarySuffix, so that no listing of presets, ratings or states takes one. Their copy of the
// target's name is cut short enough for the whole to fit maxFileNameBytes: a target whose own
// name fits is written, in any script. A save cut off before its rename leaves one: the owners of
// each folder remove those left long enough ago when they read it (the user folder's scan, the
// ratings' load, the settings' load) and before a state file is saved, known by the leading dot
// and the suffix, however the name between was cut. A write does not: listing a folder of
// thousands of presets at every save would double its cost.
namespace SafeFileWriter
{
inline constexpr const char* temporarySuffix = ".marivelt-saving";
// The longest file name, in bytes, that Linux file systems hold.
inline constexpr size_t maxFileNameBytes = 255;

// The longest start of a UTF-8 text that takes at most maxBytes, cut between characters.
std::string startWithin (const std::string& utf8, size_t maxBytes);

// Ok when every byte reached the target; otherwise a failure saying why, and the target unchanged.
juce::Result write (const juce::File& target, const void* data, size_t size);
juce::Result write (const juce::File& target, const juce::MemoryOutputStream& bytes);

// Puts a written file in the target's place, the target having been checked to be a regular file
// or missing: anything else that took the target's place since stays, and the written file goes.
juce::Result moveIntoPlace (const std::filesystem::path& written, const std::filesystem::path& target);

// Removes this writer's temporary files in the folder that are too old to belong to a save still
// running (in this or another instance); never any other file.
void removeStaleTemporaryFiles (const juce::File& folder);
} // namespace SafeFileWriter
