#pragma once

#include <juce_core/juce_core.h>
#include <optional>

// The web view's user-data folder, which holds the page's local storage across runs and is shared by
// both deliverables. On this platform the system's temporary folder is shared by every user, so the
// folder lives in the user's own cache folder instead, and is private to its owner.
namespace UserDataFolder
{
inline constexpr const char* name = "TolvarinMariveltZaza";

// $XDG_CACHE_HOME, or ".cache" in the home folder.
juce::File defaultParent();

// parent/name, created private (0700) or made private if it is the user's own directory. Nothing
// when it cannot be created, or is a link, not a directory, or someone else's: then the page keeps
// nothing on disk rather than store it where another user reads or prepared it.
std::optional<juce::File> prepare (const juce::File& parent = defaultParent());
} // namespace UserDataFolder
