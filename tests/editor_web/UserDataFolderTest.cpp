/*
 * Checks that UserDataFolder::prepare, given a parent folder, returns its named child only when
 * that child can be made private. A new directory, or an existing one the user owns, ends at mode
 * 0700. A symbolic link, a regular file or another user's directory yields no folder, and a link's
 * target keeps its own mode.
 */
#include "editor_web/UserDataFolder.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// lstat reads the entry itself, not a link's target. If lstat fails, the zeroed struct gives 0.
unsigned permissions (const juce::File& file)
{
    struct stat status {};
    lstat (file.getFullPathName().toRawUTF8(), &status);
    return status.st_mode & 0777;
}
} // namespace

TEST (UserDataFolder, IsPrivateToItsOwnerOrNotUsedAtAll)
{
    const juce::TemporaryFile scratch;
    // TemporaryFile does not create its file, so its path serves as a parent folder that does not
    // exist yet.
    const auto parent = scratch.getFile();
    const auto folder = parent.getChildFile (UserDataFolder::name);
    const auto elsewhere = scratch.getFile().getSiblingFile (scratch.getFile().getFileName() + "-elsewhere");

    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        bool usable;
    };
    const Case cases[] {
        { "created fresh", [] {}, true },
        { "the user's own but open to others", [&] { folder.createDirectory(); chmod (folder.getFullPathName().toRawUTF8(), 0755); }, true },
        { "a link to another folder", [&] { elsewhere.createDirectory(); chmod (elsewhere.getFullPathName().toRawUTF8(), 0755); parent.createDirectory(); elsewhere.createSymbolicLink (folder, true); }, false },
        { "a file", [&] { parent.createDirectory(); folder.replaceWithText ("x"); }, false },
        { "someone else's", [&] { folder.createDirectory(); chown (folder.getFullPathName().toRawUTF8(), 54321, 54321); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (std::string (c.what) == "someone else's" && geteuid() != 0)
            continue; // only the superuser can give a folder away
        // Every case starts with neither the parent nor the link target present.
        parent.deleteRecursively();
        elsewhere.deleteRecursively();
        c.prepare();
        const auto prepared = UserDataFolder::prepare (parent);
        EXPECT_EQ (prepared.has_value(), c.usable);
        if (prepared)
        {
            EXPECT_EQ (*prepared, folder);
            EXPECT_EQ (permissions (folder), 0700u);
        }
        if (elsewhere.isDirectory())
        {
            // The link target was set to 0755 in prepare, and it must still have that mode.
            EXPECT_EQ (permissions (elsewhere), 0755u) << "the folder linked to was changed";
        }
    }
    parent.deleteRecursively();
    elsewhere.deleteRecursively();
}
