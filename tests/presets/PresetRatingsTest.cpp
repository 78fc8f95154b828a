#include "FileSizeLimit.h"
#include "PresetTestFiles.h"
#include "StderrCapture.h"
#include "presets/AdvisoryFileLock.h"
#include "presets/PresetRatings.h"
#include "presets/UserPresetLibrary.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <functional>
#include <map>
#include <thread>
#include <unistd.h>

namespace
{
struct RatingsFixture : ::testing::Test
{
    TemporaryFolder temporary;
    juce::File file = temporary.root.getChildFile ("MARIVELT Zaza").getChildFile ("ratings.tsv");

    void writeFile (const char* bytes) const
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (bytes, false, false, nullptr));
    }
};
} // namespace

TEST (PresetRatingsFile, LiesBesideTheUserPresetFolder)
{
    EXPECT_EQ (PresetRatings::getStandardFile(), UserPresetLibrary::getStandardFolder().getSiblingFile ("ratings.tsv"));
}

TEST_F (RatingsFixture, NothingIsWrittenBeforeTheFirstRating)
{
    PresetRatings ratings (file);
    EXPECT_EQ (ratings.getRating ("Mellow Lattice"), 0);
    EXPECT_FALSE (file.getParentDirectory().exists());
}

TEST_F (RatingsFixture, EachRatingIsStoredAsGivenAndTheFileFollowsTheMap)
{
    PresetRatings ratings (file);

    struct Step
    {
        const char* name;
        int rating;
        int stored;
        const char* bytes;
    };

    // A new name goes to the end; a changed one keeps its place. The same rating again keeps it.
    const Step steps[] {
        { "Pad", 1, 1, "Pad\t+1\r\n" },
        { "Pad", 1, 1, "Pad\t+1\r\n" },
        { "Bass", 2, 2, "Pad\t+1\r\nBass\t-1\r\n" },
        { "pad", 2, 2, "Pad\t+1\r\nBass\t-1\r\npad\t-1\r\n" }, // letter case makes another name
        { "Bass", 1, 1, "Pad\t+1\r\nBass\t+1\r\npad\t-1\r\n" },
        { "Pad", 0, 0, "Bass\t+1\r\npad\t-1\r\n" },
        { "Pad", 0, 0, "Bass\t+1\r\npad\t-1\r\n" },
        { "pad", 0, 0, "Bass\t+1\r\n" },
        { "Bass", 0, 0, "" },
    };

    for (const auto& step : steps)
    {
        ratings.setRating (step.name, step.rating);
        EXPECT_EQ (ratings.getRating (step.name), step.stored) << step.name << " " << step.rating;
        EXPECT_EQ (fileBytes (file), step.bytes) << step.name << " " << step.rating;
    }
    EXPECT_TRUE (file.existsAsFile()) << "clearing the last rating leaves the file, empty";
}

TEST_F (RatingsFixture, NamesTheFileCannotHoldAreRefused)
{
    PresetRatings ratings (file);

    for (const char* name : { "A\tB", "A\nB", "A\rB" })
    {
        ratings.setRating (name, 1);
        EXPECT_EQ (ratings.getRating (name), 0) << name;
    }
    EXPECT_FALSE (file.exists());
}

TEST_F (RatingsFixture, LoadKeepsNamesAsWrittenAndRewritesOnlyAfterARename)
{
    // LF, CR and CR LF line ends; the value is trimmed, the name is not.
    const char* bytes = " Pad \t -1 \nNo tab\r\tLeading tab\r\nOdd\t1\nOdder\t+2\nLead\t+1\r\nLead\tmaybe\n";
    writeFile (bytes);

    PresetRatings ratings (file);
    EXPECT_EQ (ratings.getRating (" Pad "), 2);
    EXPECT_EQ (ratings.getRating ("Pad"), 0);
    EXPECT_EQ (ratings.getRating ("Lead"), 1);
    for (const char* ignored : { "No tab", "", "Odd", "Odder" })
        EXPECT_EQ (ratings.getRating (ignored), 0) << ignored;

    EXPECT_EQ (fileBytes (file), bytes);

    // Only the line of the name that changed is rewritten; every other byte stays as it was.
    ratings.setRating ("Lead", 2);
    EXPECT_EQ (fileBytes (file), " Pad \t -1 \nNo tab\r\tLeading tab\r\nOdd\t1\nOdder\t+2\nLead\t-1\r\nLead\tmaybe\n");
    ratings.setRating ("Lead", 0);
    ratings.setRating ("New", 1);
    EXPECT_EQ (fileBytes (file), " Pad \t -1 \nNo tab\r\tLeading tab\r\nOdd\t1\nOdder\t+2\nLead\tmaybe\nNew\t+1\r\n");
}

TEST_F (RatingsFixture, LinesInAnotherEncodingSurviveARewriteAsTheyWere)
{
    // Latin-1 bytes are no UTF-8; the file opens with the bytes of a UTF-16 byte-order mark.
    const std::string bytes = "\xFF\xFE" "Caf\xE9\t+1\nPad\t+1\nCaf\xC3\xA9\t-1";
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    PresetRatings ratings (file);
    EXPECT_EQ (ratings.getRating ("Pad"), 1) << "read as UTF-8, not as UTF-16";
    EXPECT_EQ (ratings.getRating (juce::String::fromUTF8 ("Caf\xC3\xA9")), 2);

    ratings.setRating ("Lead", 1);
    EXPECT_EQ (fileBytes (file), bytes + "\r\nLead\t+1\r\n");
    PresetRatings reread (file);
    EXPECT_EQ (reread.getRating ("Pad"), 1);
    EXPECT_EQ (reread.getRating ("Lead"), 1);
}

TEST_F (RatingsFixture, OldNamesMoveToTheirNewNamesOnceAndTheFileIsRewritten)
{
    // "Tin Tine" became "Honey Alcove", an old name itself, of the preset now "Mellow Lattice".
    writeFile ("Honey Basin\t+1\nTin Tine\t-1\nUnrated\tjunk\n");

    {
        PresetRatings ratings (file);
        EXPECT_EQ (ratings.getRating ("Floating Choir"), 1);
        EXPECT_EQ (ratings.getRating ("Honey Basin"), 0);
        EXPECT_EQ (ratings.getRating ("Honey Alcove"), 2);
        EXPECT_EQ (fileBytes (file), "Floating Choir\t+1\nHoney Alcove\t-1\nUnrated\tjunk\n");
    }

    // A restart must not carry the rating one step further along the chain.
    PresetRatings restarted (file);
    EXPECT_EQ (restarted.getRating ("Honey Alcove"), 2);
    EXPECT_EQ (restarted.getRating ("Mellow Lattice"), 0);
    EXPECT_EQ (fileBytes (file), "Floating Choir\t+1\nHoney Alcove\t-1\nUnrated\tjunk\n");
}

TEST_F (RatingsFixture, AFailedWriteKeepsTheRatingInMemory)
{
    // A plain file stands where the folder should be.
    ASSERT_TRUE (file.getParentDirectory().replaceWithText ("in the way"));
    PresetRatings ratings (file);
    ratings.setRating ("Pad", 1);
    EXPECT_EQ (ratings.getRating ("Pad"), 1);
}

TEST_F (RatingsFixture, AFifoInPlaceOfTheFileDoesNotStallTheLoad)
{
    file.getParentDirectory().createDirectory();
    ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

    EXPECT_EQ (finishesWithin (std::chrono::seconds (20), [this] { return PresetRatings (file).getRating ("Pad"); }), 0);
}

TEST_F (RatingsFixture, TwoInstancesKeepEachOthersRatings)
{
    PresetRatings first (file), second (file);

    // Each change starts from the file as it is, not from what the instance read at its start.
    first.setRating ("Pad", 1);
    second.setRating ("Bass", 2);
    EXPECT_EQ (second.getRating ("Pad"), 1);
    second.setRating ("Pad", 0);
    first.setRating ("Lead", 1);
    EXPECT_EQ (fileBytes (file), "Bass\t-1\r\nLead\t+1\r\n");

    // Writers at once take turns: not one change is lost.
    constexpr int perWriter = 150;
    const auto rateMany = [this] (const char* prefix)
    {
        PresetRatings ratings (file);
        for (int i = 0; i < perWriter; ++i)
            ratings.setRating (prefix + juce::String (i), 1);
    };
    std::thread one (rateMany, "One "), other (rateMany, "Other ");
    one.join();
    other.join();

    PresetRatings reread (file);
    for (int i = 0; i < perWriter; ++i)
        for (const char* prefix : { "One ", "Other " })
            EXPECT_EQ (reread.getRating (prefix + juce::String (i)), 1) << prefix << i;
    EXPECT_EQ (reread.getRating ("Bass"), 2);
}

// A page learns ratings only at its next "init", so it may show unstarred what another instance
// starred since: its star then stars, its un-star un-stars, whatever the store held before.
TEST_F (RatingsFixture, AStarStarsAndAnUnstarUnstarsWhateverAnotherInstanceDidBefore)
{
    const juce::String name ("Ivory Console");
    PresetRatings a (file), b (file);

    // B rates another preset after A's star, so B's store holds A's star, though B's page does not show it.
    a.setRating (name, 1);
    b.setRating ("Other", 2);
    ASSERT_EQ (b.getRating (name), 1);
    b.setRating (name, 1);
    EXPECT_EQ (fileBytes (file), "Ivory Console\t+1\r\nOther\t-1\r\n");
    for (auto* instance : { &a, &b })
    {
        instance->load();
        EXPECT_EQ (instance->getRating (name), 1);
    }

    b.setRating (name, 0);
    b.setRating (name, 0);
    EXPECT_EQ (b.getRating (name), 0);
    EXPECT_EQ (fileBytes (file), "Other\t-1\r\n");

    // A still holds its star from before B took it away; a star from A's page stars again.
    ASSERT_EQ (a.getRating (name), 1);
    a.setRating (name, 1);
    EXPECT_EQ (fileBytes (file), "Other\t-1\r\nIvory Console\t+1\r\n");

    // Each lays only its own name over the file: a rating B has not seen stays.
    file.deleteFile();
    PresetRatings c (file), d (file);
    c.setRating ("X", 2);
    d.setRating ("Y", 1);
    EXPECT_EQ (fileBytes (file), "X\t-1\r\nY\t+1\r\n");
    EXPECT_EQ (d.getRating ("X"), 2);
}

// Another instance holding the file past the lock's wait: the rating was kept, then dropped when
// the next rating read the file again, or else written again over that instance's later change.
TEST_F (RatingsFixture, RatingsKeptWhileAnotherInstanceHoldsTheFileAreWrittenLater)
{
    writeFile ("Pad\t+1\r\n");
    const auto lockFile = file.getSiblingFile ("ratings.tsv.lock");
    PresetRatings ratings (file);

    testing::internal::CaptureStderr();
    {
        const AdvisoryFileLock otherInstance (lockFile);
        ASSERT_TRUE (otherInstance.isHeld());
        ratings.setRating ("X", 1);
        ratings.setRating ("Pad", 0);
        EXPECT_EQ (ratings.getRating ("X"), 1);
        EXPECT_EQ (ratings.getRating ("Pad"), 0);
        EXPECT_EQ (fileBytes (file), "Pad\t+1\r\n");
        writeFile ("Pad\t+1\r\nOther\t-1\r\n");
    }
    const auto said = testing::internal::GetCapturedStderr();
    EXPECT_NE (said.find ("\"X\""), std::string::npos) << said;

    ratings.setRating ("Y", 1);
    EXPECT_EQ (fileBytes (file), "Other\t-1\r\nX\t+1\r\nY\t+1\r\n");
    const std::map<juce::String, int> expected { { "X", 1 }, { "Y", 1 }, { "Other", 2 }, { "Pad", 0 } };
    for (const auto& [name, rating] : expected)
        EXPECT_EQ (ratings.getRating (name), rating) << name;

    // Written once: what another instance then makes of a kept name stands at the next write here.
    {
        PresetRatings other (file);
        other.setRating ("X", 2);
        other.setRating ("Pad", 1);
    }
    ratings.setRating ("W", 1);
    EXPECT_EQ (fileBytes (file), "Other\t-1\r\nX\t-1\r\nY\t+1\r\nPad\t+1\r\nW\t+1\r\n");
    EXPECT_EQ (ratings.getRating ("X"), 2);
    EXPECT_EQ (ratings.getRating ("Pad"), 1);

    // One still kept when its instance ends is written then (the other instance lets go first).
    {
        PresetRatings ending (file);
        const AdvisoryFileLock otherInstance (lockFile);
        testing::internal::CaptureStderr();
        ending.setRating ("Z", 2);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ (ending.getRating ("Z"), 2);
    }
    EXPECT_EQ (PresetRatings (file).getRating ("Z"), 2);
}

// A disk that fills up: the file reads, but no longer grows. Ratings kept through one failed write
// must still be kept through the next, and reach the file with the first write that succeeds.
TEST_F (RatingsFixture, RatingsKeptThroughFailedWritesReachTheFileOnceOneSucceeds)
{
    writeFile ("Pad\t+1\r\n");
    PresetRatings ratings (file);

    StderrCapture stderrCapture;
    {
        const FileSizeLimit diskFull (static_cast<rlim_t> (file.getSize()));
        ratings.setRating ("X", 1);
        ratings.setRating ("Y", 2);
    }
    const auto said = stderrCapture.take();
    EXPECT_EQ (fileBytes (file), "Pad\t+1\r\n");
    EXPECT_NE (said.find ("\"X\""), std::string::npos) << said;
    EXPECT_EQ (ratings.getRating ("X"), 1);
    EXPECT_EQ (ratings.getRating ("Y"), 2);

    ratings.setRating ("Z", 1);
    EXPECT_EQ (fileBytes (file), "Pad\t+1\r\nX\t+1\r\nY\t-1\r\nZ\t+1\r\n");
}

TEST_F (RatingsFixture, AFileThatCannotBeReadIsNeverReplaced)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        std::function<void (const juce::File&)> expectUntouched;
    };

    // Past the size bound: sparse, so the test writes nothing like 16 MiB.
    static constexpr off_t oversize = (16 << 20) + 1;
    const Case cases[] {
        { "over its size bound",
          [] (const juce::File& f) { ASSERT_TRUE (f.create().wasOk()); ASSERT_EQ (truncate (f.getFullPathName().toRawUTF8(), oversize), 0); },
          [] (const juce::File& f) { EXPECT_EQ (f.getSize(), oversize); } },
        { "a FIFO",
          [] (const juce::File& f) { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); },
          [] (const juce::File& f)
          {
              struct stat status {};
              ASSERT_EQ (lstat (f.getFullPathName().toRawUTF8(), &status), 0);
              EXPECT_TRUE (S_ISFIFO (status.st_mode));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        file.getParentDirectory().deleteRecursively();
        file.getParentDirectory().createDirectory();
        c.make (file);

        testing::internal::CaptureStderr();
        PresetRatings ratings (file);
        ratings.setRating ("Pad", 1);
        EXPECT_EQ (ratings.getRating ("Pad"), 1) << "kept in memory";
        ratings.setRating ("Bass", 2);
        ratings.setRating ("Pad", 0);
        EXPECT_EQ (ratings.getRating ("Pad"), 0);
        EXPECT_EQ (ratings.getRating ("Bass"), 2);
        const auto said = testing::internal::GetCapturedStderr();

        c.expectUntouched (file);
        EXPECT_NE (said.find (file.getFullPathName().toStdString()), std::string::npos) << said;
        EXPECT_NE (said.find ("\"Pad\""), std::string::npos) << said;
    }
}
