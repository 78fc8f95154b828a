#include "SafeFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFileWriter
{
namespace
{
namespace fs = std::filesystem;

// A save takes milliseconds; a temporary file an hour old belongs to a save that was cut off.
constexpr std::time_t staleAfterSeconds = 60 * 60;
// As the kernel's own limit on links followed in one path.
constexpr int maximumLinkHops = 40;
// The random part of a temporary file's name, always as long, and what its name leaves for its
// copy of the target's beside that, the two dots and the suffix.
constexpr int randomDigits = 16;
constexpr size_t roomForName = maxFileNameBytes - randomDigits - 2 - std::string_view (temporarySuffix).size();

juce::Result failure (const juce::String& what, int error)
{
    return juce::Result::fail (what + ": " + juce::String (std::strerror (error)));
}

fs::path pathOf (const juce::File& file)
{
    return fs::path (file.getFullPathName().toStdString());
}

// The file a chain of symbolic links ends at (the target itself when it is no link).
std::optional<fs::path> endOfLinks (fs::path path)
{
    for (int hop = 0; hop < maximumLinkHops; ++hop)
    {
        std::error_code error;
        if (! fs::is_symlink (fs::symlink_status (path, error)))
            return path;
        const auto linked = fs::read_symlink (path, error);
        if (error)
            return std::nullopt;
        path = linked.is_absolute() ? linked : path.parent_path() / linked;
    }
    return std::nullopt;
}

void removeStale (const fs::path& folder, const std::string& prefix)
{
    std::error_code error;
    const auto now = std::time (nullptr);

    // Stepped with an error code: a folder that fails to list is left alone, never thrown out of a save.
    for (fs::directory_iterator entry (folder, error), end; ! error && entry != end; entry.increment (error))
    {
        const auto& path = entry->path();
        const auto name = path.filename().string();
        struct stat status {};
        if (name.starts_with (prefix) && name.ends_with (temporarySuffix)
            && lstat (path.c_str(), &status) == 0 && S_ISREG (status.st_mode)
            && now - status.st_mtime > staleAfterSeconds)
            unlink (path.c_str());
    }
}

// Writes all bytes, then flushes them to the disk: a file system may report a full disk only then.
juce::Result writeAll (int descriptor, const char* data, size_t size)
{
    for (size_t written = 0; written < size;)
    {
        const auto result = ::write (descriptor, data + written, size - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return failure ("could not write", result < 0 ? errno : ENOSPC);
        written += static_cast<size_t> (result);
    }

    if (fsync (descriptor) != 0)
        return failure ("could not flush", errno);

    struct stat status {};
    if (fstat (descriptor, &status) != 0)
        return failure ("could not check", errno);
    if (status.st_size != static_cast<off_t> (size))
        return juce::Result::fail ("wrote " + juce::String (status.st_size) + " of " + juce::String (size) + " bytes");
    return juce::Result::ok();
}

juce::Result writeAndClose (int descriptor, const char* data, size_t size)
{
    const auto result = writeAll (descriptor, data, size);
    if (close (descriptor) != 0 && result.wasOk())
        return failure ("could not close", errno);
    return result;
}

juce::Result notRegularFile()
{
    return juce::Result::fail ("not a regular file");
}

bool isRegularFile (const fs::path& path)
{
    struct stat status {};
    return lstat (path.c_str(), &status) == 0 && S_ISREG (status.st_mode);
}

} // namespace

// The target is swapped out rather than renamed over, so that anything else that took its place
// since is put back, not destroyed.
juce::Result moveIntoPlace (const fs::path& temporary, const fs::path& target)
{
    if (renameat2 (AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
    {
        if (isRegularFile (temporary))
        {
            unlink (temporary.c_str());
            return juce::Result::ok();
        }
        if (renameat2 (AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
            return failure ("could not put back what took the file's place, now at " + juce::String (temporary.string()), errno);
        unlink (temporary.c_str());
        return notRegularFile();
    }

    if (errno == ENOENT && renameat2 (AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return juce::Result::ok();

    // A file system that cannot swap, or a file made meanwhile: checked again just before the rename.
    const auto error = errno;
    auto result = juce::Result::ok();
    if (error != EINVAL && error != EEXIST)
        result = failure ("could not replace the file", error);
    else if (struct stat status {}; lstat (target.c_str(), &status) == 0 && ! S_ISREG (status.st_mode))
        result = notRegularFile();
    else if (rename (temporary.c_str(), target.c_str()) != 0)
        result = failure ("could not replace the file", errno);

    if (result.failed())
        unlink (temporary.c_str());
    return result;
}

std::string startWithin (const std::string& utf8, size_t maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;

    // Steps back over continuation bytes to the start of the character that would be cut; bytes
    // that are no UTF-8 are cut anywhere.
    auto end = maxBytes;
    for (int step = 0; step < 3 && end > 0 && (static_cast<unsigned char> (utf8[end]) & 0xc0) == 0x80; ++step)
        --end;
    if ((static_cast<unsigned char> (utf8[end]) & 0xc0) == 0x80)
        end = maxBytes;
    return utf8.substr (0, end);
}

juce::Result write (const juce::File& target, const void* data, size_t size)
{
    const auto path = endOfLinks (pathOf (target));
    if (! path.has_value())
        return juce::Result::fail ("could not follow its symbolic links");

    // Only a regular file is replaced: a FIFO or a device node renamed over would be gone (as root,
    // /dev/null itself, through a link to it). Checked before the temporary file is made beside it.
    struct stat existing {};
    const bool exists = lstat (path->c_str(), &existing) == 0;
    if (! exists && errno != ENOENT)
        return failure ("could not check", errno);
    if (exists && ! S_ISREG (existing.st_mode))
        return notRegularFile();

    const auto random = juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', randomDigits).toStdString();
    const auto name = startWithin (path->filename().string(), roomForName);
    const auto temporary = path->parent_path() / ("." + name + "." + random + temporarySuffix);

    const int descriptor = open (temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return failure ("could not create " + juce::String (temporary.string()), errno);

    // A replaced file keeps its permissions: a ratings file the user made private stays private.
    if (exists)
        fchmod (descriptor, existing.st_mode & 07777);

    if (auto written = writeAndClose (descriptor, static_cast<const char*> (data), size); written.failed())
    {
        unlink (temporary.c_str());
        return written;
    }
    return moveIntoPlace (temporary, *path);
}

juce::Result write (const juce::File& target, const juce::MemoryOutputStream& bytes)
{
    return write (target, bytes.getData(), bytes.getDataSize());
}

void removeStaleTemporaryFiles (const juce::File& folder)
{
    removeStale (pathOf (folder), ".");
}
} // namespace SafeFileWriter
