#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MariveltAudioProcessor;

// The processor's whole state in a file of the user's choice: exactly the block a host stores.
// A file that is no state of this processor is handed on and ignored by it. Message thread.
namespace StateFiles
{
// Files of this size or more are refused unread.
inline constexpr juce::int64 maximumSize = 4194304;

inline const juce::String saveTitle = "Save Marivelt state";
// What the user is told when a save failed, in the words of the page's save note.
juce::String saveFailedMessage (const juce::File& file);

// The dialog for "save" or "load", not yet shown, and the flags to launch it with.
std::unique_ptr<juce::FileChooser> createChooser (bool isSave);
int chooserFlags (bool isSave);

// False when the file could not be written whole; an existing file then stays as it was.
bool save (MariveltAudioProcessor& processor, const juce::File& file);
void load (MariveltAudioProcessor& processor, const juce::File& file);
} // namespace StateFiles
