// Every writer of the user's files against a disk that takes only part of a file, or none of it,
// and against a target that is a symbolic link. A file-size limit makes the short writes without
// root: past it write() fails with EFBIG (SIGXFSZ ignored) as it fails with ENOSPC on a full disk.
#include "../deliverables/StandaloneSettings.h"
#include "FileSizeLimit.h"
#include "PresetTestFiles.h"
#include "StderrCapture.h"
#include "editor_web/StateFiles.h"
#include "presets/FactoryBank.h"
#include "presets/PresetRatings.h"
#include "presets/SafeFileWriter.h"
#include "presets/UserPresetLibrary.h"
#include "processor/TolvarinProcessor.h"
#include <gtest/gtest.h>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct Writer
{
    const char* name;
    const char* fileName;
    // Opens the target as the program does at its start, and gives the save, which writes contents
    // that differ for each variant; true when the writer reported success through its own return
    // value (stderr is checked apart).
    std::function<std::function<bool (int variant)> (const juce::File& target)> open;
    bool reportsOnStderr;

    bool write (const juce::File& target, int variant) const { return open (target) (variant); }
};

std::vector<float> presetValues (int variant)
{
    auto values = getFactoryBank().front().values;
    values[static_cast<size_t> (findPresetParameterIndex ("cutoff"))] = 0.1f * static_cast<float> (variant + 1);
    return values;
}

// Every writer of the user's files, each at a file of its own kind.
struct Writers
{
    TolvarinProcessor processor;
    std::vector<Writer> all {
        { "a user preset", "Keep.marivelt",
          [] (const juce::File& target)
          {
              auto library = std::make_shared<UserPresetLibrary> (target.getParentDirectory());
              return [library] (int variant) { return library->save ("Keep", presetValues (variant)); };
          },
          false },
        { "the ratings", "ratings.tsv",
          [] (const juce::File& target)
          {
              auto ratings = std::make_shared<PresetRatings> (target);
              return [ratings] (int variant) { ratings->setRating ("Preset " + juce::String (variant), 1); return true; };
          },
          true },
        { "a state file", "Saved.mariveltstate",
          [this] (const juce::File& target)
          {
              return [this, target] (int variant)
              {
                  processor.applyPreset (variant + 1);
                  return StateFiles::save (processor, target);
              };
          },
          false },
        { "the standalone's settings", "Marivelt.settings",
          [] (const juce::File& target)
          {
              auto settings = std::make_shared<StandaloneSettings> (target);
              return [settings] (int variant)
              {
                  settings->setValue ("lastStateFile", "/home/someone/State " + juce::String (variant) + ".mariveltstate");
                  return settings->saveIfNeeded();
              };
          },
          true },
    };
};

// A failed save was told: on stderr naming the file, or through the writer's own result.
void expectToldOfFailure (const Writer& writer, const juce::File& target, bool reported, const std::string& said, const std::string& context)
{
    if (writer.reportsOnStderr)
        EXPECT_NE (said.find (target.getFullPathName().toStdString()), std::string::npos) << context << ": " << said;
    else
        EXPECT_FALSE (reported) << context;
}

// From now on the process is killed at its first rename: a save cut off right before its
// temporary file would have replaced the target.
void dieAtTheNextRename()
{
    sock_filter filter[] {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_rename, 3, 0),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat, 2, 0),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    sock_fprog program { static_cast<unsigned short> (std::size (filter)), filter };
    if (prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        _exit (2);
}

// The folder's entries, leaving out the ratings' lock file.
std::set<juce::String> entriesOf (const juce::File& folder)
{
    std::set<juce::String> names;
    for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (! entry.getFileName().endsWith (".lock"))
            names.insert (entry.getFileName());
    return names;
}
// What stands in the folder, by relative path: each entry's kind and inode, a file's bytes and a
// link's text. Links are not followed.
std::map<std::string, std::string> snapshotOf (const juce::File& folder)
{
    namespace fs = std::filesystem;
    const fs::path root (folder.getFullPathName().toStdString());
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator (root))
    {
        struct stat status {};
        if (lstat (entry.path().c_str(), &status) != 0)
            continue;
        const auto kind = S_ISREG (status.st_mode) ? "file" : S_ISLNK (status.st_mode) ? "link" : S_ISFIFO (status.st_mode) ? "FIFO"
                        : S_ISDIR (status.st_mode) ? "folder" : "other";
        auto& description = entries[entry.path().lexically_relative (root).string()];
        description = kind + std::string (" ") + std::to_string (status.st_ino);
        if (S_ISLNK (status.st_mode))
            description += " to " + fs::read_symlink (entry.path()).string();
        if (S_ISREG (status.st_mode))
            description += ": " + fileBytes (juce::File (entry.path().string()));
    }
    return entries;
}

void makeFifo (const juce::File& file)
{
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
}

void makeLink (const juce::File& link, const char* linked)
{
    ASSERT_EQ (symlink (linked, link.getFullPathName().toRawUTF8()), 0);
}

// What may stand at a target's place.
struct TargetKind
{
    const char* what;
    std::function<void (const juce::File& folder, const juce::File& target)> make;
    const char* written; // the file that takes the bytes of a save, in the folder; none for a refused save
};

const std::vector<TargetKind>& targetKinds()
{
    static const std::vector<TargetKind> kinds {
        { "nothing", [] (const juce::File&, const juce::File&) {}, "Target" },
        { "a regular file", [] (const juce::File&, const juce::File& target) { ASSERT_TRUE (target.replaceWithText ("old")); }, "Target" },
        { "a link to a regular file",
          [] (const juce::File& folder, const juce::File& target)
          {
              ASSERT_TRUE (folder.getChildFile ("Real").replaceWithText ("old"));
              makeLink (target, "Real");
          },
          "Real" },
        { "a link to nothing", [] (const juce::File&, const juce::File& target) { makeLink (target, "Missing"); }, "Missing" },
        { "a FIFO", [] (const juce::File&, const juce::File& target) { makeFifo (target); }, nullptr },
        { "a link to a link to a FIFO",
          [] (const juce::File& folder, const juce::File& target)
          {
              makeFifo (folder.getChildFile ("Pipe"));
              makeLink (folder.getChildFile ("Hop"), "Pipe");
              makeLink (target, "Hop");
          },
          nullptr },
        { "a folder",
          [] (const juce::File&, const juce::File& target)
          {
              ASSERT_TRUE (target.createDirectory());
              ASSERT_TRUE (target.getChildFile ("Inside").replaceWithText ("kept"));
          },
          nullptr },
    };
    return kinds;
}
} // namespace

TEST (SafeFileWriter, AWriteCutShortLeavesTheOldFileWholeAndReportsTheFailure)
{
    struct Failure
    {
        const char* what;
        // The limit as a share of the old file's size: the new file is at least as large.
        double shareOfOldSize;
    };
    const Failure failures[] { { "a disk that fills up halfway", 0.5 }, { "a disk without space", 0.0 } };

    Writers writers;
    for (const auto& writer : writers.all)
        for (const auto& failure : failures)
        {
            const auto context = std::string (writer.name) + " on " + failure.what;
            TemporaryFolder temporary;
            const auto target = temporary.root.getChildFile (writer.fileName);
            ASSERT_TRUE (writer.write (target, 0)) << context;
            const auto old = fileBytes (target);

            StderrCapture stderrCapture;
            bool reported = false;
            {
                const FileSizeLimit limit (static_cast<rlim_t> (static_cast<double> (old.size()) * failure.shareOfOldSize));
                reported = writer.write (target, 1);
            }
            const auto message = stderrCapture.take();

            EXPECT_EQ (fileBytes (target), old) << context;
            EXPECT_EQ (entriesOf (temporary.root), std::set<juce::String> { writer.fileName }) << context << ": the temporary file is removed";
            expectToldOfFailure (writer, target, reported, message, context);
        }
}

TEST (SafeFileWriter, ALinkedFileIsWrittenThroughAndStaysLinked)
{
    Writers writers;
    for (const auto& writer : writers.all)
    {
        TemporaryFolder temporary;
        const auto dotfiles = temporary.root.getChildFile ("dotfiles");
        const auto linkFolder = temporary.root.getChildFile ("data");
        ASSERT_TRUE (dotfiles.createDirectory() && linkFolder.createDirectory());
        const auto real = dotfiles.getChildFile (writer.fileName);
        const auto link = linkFolder.getChildFile (writer.fileName);
        ASSERT_TRUE (writer.write (real, 0)) << writer.name;
        const auto old = fileBytes (real);
        const auto relativeTarget = "../dotfiles/" + juce::String (writer.fileName);
        ASSERT_EQ (symlink (relativeTarget.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

        ASSERT_TRUE (writer.write (link, 1)) << writer.name;

        EXPECT_TRUE (link.isSymbolicLink()) << writer.name;
        EXPECT_EQ (link.getLinkedTarget(), real) << writer.name;
        EXPECT_NE (fileBytes (real), old) << writer.name << ": the link's target took the change";
        EXPECT_EQ (entriesOf (dotfiles), std::set<juce::String> { writer.fileName }) << writer.name;
        EXPECT_EQ (entriesOf (linkFolder), std::set<juce::String> { writer.fileName }) << writer.name;
    }
}

// A FIFO or a link to a device node became a regular file and the save said it succeeded; run as
// root, a link to /dev/null replaced /dev/null. (No test comes near the real one.)
TEST (SafeFileWriter, OnlyARegularFileIsReplacedAndAnythingElseStaysAsItWas)
{
    for (const auto& kind : targetKinds())
    {
        TemporaryFolder temporary;
        const auto target = temporary.root.getChildFile ("Target");
        kind.make (temporary.root, target);
        auto before = snapshotOf (temporary.root);

        const auto result = finishesWithin (std::chrono::seconds (20), [&] { return SafeFileWriter::write (target, "new", 3); });

        auto after = snapshotOf (temporary.root);
        EXPECT_EQ (result.wasOk(), kind.written != nullptr) << kind.what << ": " << result.getErrorMessage();
        if (kind.written != nullptr)
        {
            const auto written = temporary.root.getChildFile (kind.written);
            EXPECT_TRUE (written.existsAsFile() && ! written.isSymbolicLink()) << kind.what;
            EXPECT_EQ (fileBytes (written), "new") << kind.what;
            before.erase (kind.written);
            after.erase (kind.written);
        }
        EXPECT_EQ (after, before) << kind.what << ": all else stays as it was, and no temporary file is left";
    }
}

// Each writer's own way of telling the user of a failed save is reached: a FIFO made after the
// writer opened the file (so that no read of it at the start refuses it first).
TEST (SafeFileWriter, EveryWriterTellsOfASaveRefusedAtAFifo)
{
    Writers writers;
    for (const auto& writer : writers.all)
    {
        TemporaryFolder temporary;
        const auto target = temporary.root.getChildFile (writer.fileName);
        const auto save = writer.open (target);
        makeFifo (target);

        StderrCapture stderrCapture;
        const auto reported = finishesWithin (std::chrono::seconds (20), [&] { return save (1); });
        const auto said = stderrCapture.take();

        struct stat status {};
        EXPECT_TRUE (lstat (target.getFullPathName().toRawUTF8(), &status) == 0 && S_ISFIFO (status.st_mode)) << writer.name;
        EXPECT_EQ (entriesOf (temporary.root), std::set<juce::String> { writer.fileName }) << writer.name;
        expectToldOfFailure (writer, target, reported, said, writer.name);
    }
}

TEST (SafeFileWriter, TemporaryFilesOfACutOffSaveAreNeverListedAndGoOnceStale)
{
    TemporaryFolder temporary;
    const auto folder = temporary.root.getChildFile ("User");
    ASSERT_TRUE (UserPresetLibrary (folder).save ("Keep", presetValues (0)));
    const auto presetText = folder.getChildFile ("Keep.marivelt").loadFileAsString();

    // What a save killed before its rename leaves: a whole preset under a temporary name.
    const auto leftover = [&] (const juce::File& beside, int ageSeconds)
    {
        const auto file = beside.getSiblingFile ("." + beside.getFileName() + "." + juce::String (ageSeconds) + SafeFileWriter::temporarySuffix);
        EXPECT_TRUE (file.replaceWithText (presetText));
        EXPECT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::seconds (ageSeconds)));
        return file;
    };
    // Hidden files of the user's as old, which the folders (the home folder among them) may hold too.
    const auto notOurs = [&] (const juce::File& folderOfIt, const char* name)
    {
        const auto file = folderOfIt.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("the user's"));
        EXPECT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));
        return file;
    };
    const auto stalePreset = leftover (folder.getChildFile ("Keep.marivelt"), 2 * 60 * 60);
    const auto runningPreset = leftover (folder.getChildFile ("Keep.marivelt"), 10);
    const auto ratings = temporary.root.getChildFile ("ratings.tsv");
    const auto staleRatings = leftover (ratings, 2 * 60 * 60);
    const auto runningRatings = leftover (ratings, 10);
    const juce::File usersOwn[] { notOurs (folder, ".Keep.marivelt.swp"), notOurs (temporary.root, ".profile"),
                                  notOurs (temporary.root, "ratings.tsv.marivelt-saving") };

    const UserPresetLibrary library (folder);
    ASSERT_EQ (library.presets.size(), 1u) << "one \"Keep\"";
    EXPECT_FALSE (stalePreset.exists());
    EXPECT_TRUE (runningPreset.exists()) << "it may belong to a save running in another instance";

    PresetRatings (ratings).setRating ("Keep", 1);
    EXPECT_FALSE (staleRatings.exists());
    EXPECT_TRUE (runningRatings.exists());
    for (const auto& file : usersOwn)
        EXPECT_TRUE (file.exists()) << file.getFileName();
}

// What a save killed right before its rename leaves is the preset under a temporary name; the
// next scan lists the old one alone, and the one after the leftover is stale removes it, however
// far its copy of a long name was cut.
TEST (SafeFileWriter, ASaveKilledBeforeItsRenameLeavesOnePresetOfItsName)
{
    const juce::String names[] { "Keep", juce::String::repeatedString (juce::String::charToString (0x97f3), 96) };
    for (const auto& name : names)
    {
        TemporaryFolder temporary;
        const auto folder = temporary.root.getChildFile ("User");
        ASSERT_TRUE (UserPresetLibrary (folder).save (name, presetValues (0)));
        const auto target = folder.findChildFiles (juce::File::findFiles, false, "*").getFirst();
        const auto old = fileBytes (target);
        const auto values = presetValues (1);

        const auto child = fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            UserPresetLibrary library (folder);
            dieAtTheNextRename();
            library.save (name, values);
            _exit (0);
        }
        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFSIGNALED (status)) << name << ": the save was not cut off at its rename";
        const auto leftovers = folder.findChildFiles (juce::File::findFiles, false, "*" + juce::String (SafeFileWriter::temporarySuffix));
        ASSERT_EQ (leftovers.size(), 1) << name << ": it left its temporary file";

        const UserPresetLibrary restarted (folder);
        ASSERT_EQ (restarted.presets.size(), 1u) << name;
        EXPECT_EQ (restarted.presets.front().name, name);
        EXPECT_EQ (fileBytes (target), old) << name;

        ASSERT_TRUE (leftovers.getFirst().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));
        const UserPresetLibrary later (folder);
        EXPECT_EQ (entriesOf (folder), std::set<juce::String> { target.getFileName() }) << name << ": the stale leftover is gone";
    }
}

// The longest file name is written through a temporary name of its own that the file system
// holds too, whatever the script: such a name (a state file's, chosen by the user) failed.
TEST (SafeFileWriter, ATargetOfTheLongestNameIsWrittenInAnyScript)
{
    const auto repeated = [] (juce::juce_wchar character, int count)
    { return juce::String::repeatedString (juce::String::charToString (character), count); };
    const juce::String names[] { repeated ('a', 255), repeated (0x97f3, 85), "a" + repeated (0x1f3b9, 63) + "bc",
                                 repeated (0xe9, 127) + "a" };

    for (const auto& name : names)
    {
        ASSERT_EQ (name.getNumBytesAsUTF8(), 255u);
        TemporaryFolder temporary;
        const auto target = temporary.root.getChildFile (name);

        const auto result = SafeFileWriter::write (target, "new", 3);

        EXPECT_TRUE (result.wasOk()) << name << ": " << result.getErrorMessage();
        EXPECT_EQ (fileBytes (target), "new") << name;
        EXPECT_EQ (entriesOf (temporary.root), std::set<juce::String> { name }) << name << ": no temporary file is left";
    }
}

// What takes the target's place after the check, between the temporary file's writing and its
// move, stays as it is: the move swaps and swaps back, where a rename would destroy it.
TEST (SafeFileWriter, TheMoveReplacesOnlyARegularFileAndAnythingElseStaysAsItWas)
{
    for (const auto& kind : targetKinds())
    {
        TemporaryFolder temporary;
        const auto target = temporary.root.getChildFile ("Target");
        kind.make (temporary.root, target);
        struct stat status {};
        const bool replaced = lstat (target.getFullPathName().toRawUTF8(), &status) != 0 || S_ISREG (status.st_mode);
        auto before = snapshotOf (temporary.root);
        const auto written = temporary.root.getChildFile (".Target.0123456789abcdef.marivelt-saving");
        ASSERT_TRUE (written.replaceWithText ("new"));

        const auto result = SafeFileWriter::moveIntoPlace (written.getFullPathName().toStdString(), target.getFullPathName().toStdString());

        EXPECT_EQ (result.wasOk(), replaced) << kind.what << ": " << result.getErrorMessage();
        auto after = snapshotOf (temporary.root);
        if (replaced)
        {
            EXPECT_EQ (fileBytes (target), "new") << kind.what;
            before.erase ("Target");
            after.erase ("Target");
        }
        EXPECT_EQ (after, before) << kind.what << ": all else stays as it was, and the written file is gone";
    }
}
