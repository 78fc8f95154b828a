/*
 * Finds the parent folder for the helper's private data, then makes the data folder in it and
 * checks it: a real directory owned by this user with mode 0700.
 */
#include "UserDataFolder.h"
#include <sys/stat.h>
#include <unistd.h>

namespace UserDataFolder
{
juce::File defaultParent()
{
    const auto cacheHome = juce::SystemStats::getEnvironmentVariable ("XDG_CACHE_HOME", {});
    // An empty or relative XDG_CACHE_HOME is ignored in favour of ~/.cache.
    if (juce::File::isAbsolutePath (cacheHome))
        return juce::File (cacheHome);
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
}

std::optional<juce::File> prepare (const juce::File& parent)
{
    if (! parent.createDirectory())
        return std::nullopt;

    const auto folder = parent.getChildFile (name);
    const auto path = folder.getFullPathName().toStdString();
    // The result is not checked, as the folder may already exist; lstat then rejects a symlink, a
    // non-directory or another owner.
    mkdir (path.c_str(), 0700);

    struct stat status {};
    if (lstat (path.c_str(), &status) != 0 || ! S_ISDIR (status.st_mode) || status.st_uid != geteuid())
        return std::nullopt;
    // Looser or other permissions are tightened to 0700, and the folder is refused if that fails.
    if ((status.st_mode & 0777) != 0700 && chmod (path.c_str(), 0700) != 0)
        return std::nullopt;
    return folder;
}
} // namespace UserDataFolder
