/*
 * Tests SettingsFileCheck and StandaloneSettings against settings files in a temporary folder.
 * Files written through JUCE's PropertiesFile, as the program writes them, must pass the check.
 * Malformed or hostile texts and byte sequences must be reported, and each check must finish
 * within a time limit. A faulty file is moved aside without overwriting one set aside earlier, and
 * links, folders and FIFOs at the settings path are left as they are through start and save. The
 * SettingsFolder fixture supplies the folder and the one file path that every test writes, checks
 * and reads back.
 */
#include "presets/PresetTestFiles.h"
#include "processor/TolvarinProcessor.h"
#include "../deliverables/SettingsFileCheck.h"
#include "../deliverables/StandaloneSettings.h"
#include "support/HostileXml.h"
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Each test gets a fresh temporary folder. The file path is the one PropertiesFile derives from
// the application name and suffix, which writeAsTheProgramDoes asserts.
struct SettingsFolder : ::testing::Test
{
    TemporaryFolder temporary;
    juce::File file = temporary.root.getChildFile ("Tolvarin Marivelt Zaza.settings");

    // With these arguments the text is written as UTF-8, with no byte order mark and line endings
    // left as they are, replacing whatever file stood there.
    void write (const juce::String& text) const { ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr)); }

    // Settings as JUCE's PropertiesFile writes them for the standalone program.
    void writeAsTheProgramDoes (const juce::String& lastStateFile) const
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Tolvarin Marivelt Zaza";
        options.filenameSuffix = ".settings";
        // A full path as the folder name puts the file in the temporary folder, so the settings
        // object's file is the fixture's file.
        options.folderName = temporary.root.getFullPathName();
        juce::PropertiesFile settings (options);
        ASSERT_EQ (settings.getFile(), file);

        TolvarinProcessor processor;
        juce::MemoryBlock state;
        // filterState holds the processor's real state in MemoryBlock's Base64 form, as the
        // program stores it.
        processor.getStateInformation (state);
        settings.setValue ("filterState", state.toBase64Encoding());
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        // The same path goes into an XML child value and into a plain string value, so both ways
        // PropertiesFile stores a value carry it.
        setup.setAttribute ("audioOutputDeviceName", lastStateFile);
        settings.setValue ("audioSetup", &setup);
        settings.setValue ("lastStateFile", lastStateFile);
        ASSERT_TRUE (settings.save());
    }
};

// What stands at a path, told apart without following or opening it.
std::string whatStandsAt (const juce::File& file)
{
    namespace fs = std::filesystem;
    const fs::path path (file.getFullPathName().toStdString());
    std::error_code error;
    // symlink_status with an error code neither follows a link nor throws, so a FIFO is never
    // opened and a loop of links only sets the error.
    const auto status = fs::symlink_status (path, error);
    if (fs::is_symlink (status))
        return "a link to " + fs::read_symlink (path, error).string();
    // The type number and the size only serve to compare what stood at the path before and after
    // the program ran.
    return "type " + std::to_string (static_cast<int> (status.type())) + ", " + std::to_string (fs::file_size (path, error)) + " bytes";
}

// What the program says on std::cerr meanwhile. Unlike gtest's capture of the descriptor, it lets
// finishesWithin's message of a stall through.
struct ErrorStreamCapture
{
    ErrorStreamCapture() = default;
    ~ErrorStreamCapture() { std::cerr.rdbuf (kept); }
    ErrorStreamCapture (const ErrorStreamCapture&) = delete;
    ErrorStreamCapture& operator= (const ErrorStreamCapture&) = delete;

    std::ostringstream text;
    // kept is declared after text, so text is built before std::cerr is pointed at its buffer; the
    // destructor hands std::cerr its old buffer back.
    std::streambuf* const kept = std::cerr.rdbuf (text.rdbuf());
};

// A setting's value as it stands in the file.
juce::String settingsWith (const juce::String& name, const juce::String& writtenValue)
{
    // writtenValue goes in raw, so callers write references such as &lt; themselves, as they would
    // stand in the file.
    return "<PROPERTIES><VALUE name=\"" + name + "\" val=\"" + writtenValue + "\"/></PROPERTIES>";
}

} // namespace

TEST_F (SettingsFolder, FilesTheProgramWritesPassWhateverTheyHold)
{
    // A missing file counts as no fault, so a first start needs no settings.
    EXPECT_EQ (SettingsFileCheck::findFault (file), "") << "no file yet";
    const juce::String odd[] { "/home/u/states/a.mariveltstate", "/tmp/<a><b> & \"c\".mariveltstate",
                               juce::CharPointer_UTF8 ("/tmp/\x01\x1f Caf\xc3\xa9 \xef\xbf\xbf.mariveltstate") };
    for (const auto& path : odd)
    {
        // Each path is written through JUCE's own writer, which escapes it, and the check must
        // then accept the result.
        writeAsTheProgramDoes (path);
        EXPECT_EQ (SettingsFileCheck::findFault (file), "") << path;
    }
}

// Each of these crashed or stalled the program at every start, or had JUCE write junk back.
TEST_F (SettingsFolder, FindsEveryFileJuceCannotReadSafely)
{
    const auto cap = static_cast<int> (SettingsFileCheck::maximumSize);
    // head is 33 characters and tail 16, so padded (size) holds size - 49 letters and is exactly
    // size bytes long; padded (cap) therefore meets the limit and padded (cap + 1) exceeds it by
    // one.
    const auto padded = [] (int size) {
        const juce::String head ("<PROPERTIES><VALUE name=\"x\" val=\""), tail ("\"/></PROPERTIES>");
        return head + juce::String::repeatedString ("a", size - head.length() - tail.length()) + tail;
    };
    struct Case
    {
        const char* what;
        juce::String text;
        // true when findFault must report something for this text.
        bool faulty;
    };
    // In the stored-state cases the number before the dot is a byte count: four Base64 characters
    // carry three bytes, so "3.ABCD" agrees with its text, "4." claims more, and 4294967296 is 2
    // to the 32nd power, which wraps to zero in 32 bits.
    const Case cases[] {
        { "settings of exactly the size limit", padded (cap), false },
        { "a stored state whose size is what its text holds", settingsWith ("filterState", "3.ABCD"), false },
        { "a stored state without a size", settingsWith ("filterState", "ABCD"), false },
        { "a value that is no XML though it holds some", settingsWith ("lastStateFile", "/tmp/&lt;a>&lt;a>"), false },
        { "one byte over the size limit", padded (cap + 1), true },
        { "256 settings", "<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"x\" val=\"1\"/>", 256) + "</PROPERTIES>", false },
        { "257 settings", "<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"x\" val=\"1\"/>", 257) + "</PROPERTIES>", true },
        { "nothing", "", true },
        { "binary settings", "PROP\x01", true },
        { "another root", "<OTHER/>", true },
        { "a document type", "<!DOCTYPE PROPERTIES><PROPERTIES/>", true },
        { "nested 200,000 deep", "<PROPERTIES>" + juce::String::repeatedString ("<VALUE>", 200000)
                                     + juce::String::repeatedString ("</VALUE>", 200000) + "</PROPERTIES>", true },
        { "nested behind a quote in a comment in a start tag", "<PROPERTIES><VALUE name=\"audioSetup\">" + nestedBehindQuotedComment(), true },
        { "an instruction followed by text, which JUCE's parser reads for ever", "<PROPERTIES><?p?>x</PROPERTIES>", true },
        { "200,000 elements and texts", withEmptyElementsInText ("<PROPERTIES><VALUE name=\"audioSetup\"/></PROPERTIES>", 100000), true },
        // JUCE parses every value again as it saves; '<' alone need be a reference in an attribute.
        { "a value that is XML nested 60,000 deep", settingsWith ("audioSetup", juce::String::repeatedString ("&lt;a>", 60000)), true },
        { "a value that JUCE's parser reads for ever", settingsWith ("audioSetup", "&lt;a>&lt;?p?>x&lt;/a>"), true },
        { "a value that hides nesting behind a comment", settingsWith ("windowX", " &lt;q &lt;!-- &quot; -->" + juce::String::repeatedString ("&lt;p>", 60000)), true },
        { "a stored state with a negative size", settingsWith ("filterState", "-1.ABCD"), true },
        { "a stored state of 4 GiB", settingsWith ("filterState", "4294967295.ABCD"), true },
        { "a stored state whose size wraps to nothing", settingsWith ("filterState", "4294967296.ABCD"), true },
        { "a stored state longer than its text", settingsWith ("filterState", "4.ABCD"), true },
        { "a stored state with a sign", settingsWith ("filterState", "+3.ABCD"), true },
    };
    for (const auto& c : cases)
    {
        write (c.text);
        // Each check runs through finishesWithin with a 20-second limit and the case's name, so a
        // check that stalls or does not finish shows under that case.
        EXPECT_EQ (finishesWithin (std::chrono::seconds (20), [this] { return SettingsFileCheck::findFault (file).isNotEmpty(); }, c.what), c.faulty) << c.what;
    }
}

// JUCE's PropertiesFile parses the file's bytes, not the text they decode to.
TEST_F (SettingsFolder, FindsBytesJuceReadsAsOtherText)
{
    // replaceWithData writes the bytes unchanged, so sequences that are not valid UTF-8 reach the
    // file exactly as given.
    const auto writeBytes = [this] (const std::string& bytes) { return file.replaceWithData (bytes.data(), bytes.size()); };

    // Read as text, the byte is an "e" with an accent and the elements after it lie in a comment;
    // JUCE's parser steps over "<!" with the byte and reads the elements, nested as deep as they go.
    const std::string nestedBehindAByte = "<PROPERTIES>\xe9<!-- " + juce::String::repeatedString ("<VALUE>", 100000).toStdString() + " --></PROPERTIES>";
    ASSERT_TRUE (writeBytes (nestedBehindAByte));
    EXPECT_NE (SettingsFileCheck::findFault (file), "");

    // A UTF-8 byte order mark followed by UTF-8 text must pass.
    ASSERT_TRUE (writeBytes ("\xef\xbb\xbf<PROPERTIES><VALUE name=\"x\" val=\"Caf\xc3\xa9\"/></PROPERTIES>"));
    EXPECT_EQ (SettingsFileCheck::findFault (file), "") << "UTF-8 after a byte order mark";
}

TEST_F (SettingsFolder, AFaultyFileIsMovedAsideAndNeverOverAnother)
{
    // A stored state with a negative size makes this file faulty.
    write ("<PROPERTIES><VALUE name=\"filterState\" val=\"-1.A\"/></PROPERTIES>");
    const auto first = fileBytes (file);
    EXPECT_TRUE (SettingsFileCheck::setAsideIfFaulty (file));
    EXPECT_FALSE (file.exists());
    // The first faulty file is renamed to the same name plus ".bad", keeping its bytes.
    const auto aside = file.getSiblingFile (file.getFileName() + ".bad");
    EXPECT_EQ (fileBytes (aside), first);

    write ("junk");
    EXPECT_TRUE (SettingsFileCheck::setAsideIfFaulty (file));
    EXPECT_FALSE (file.exists());
    // The second faulty file must not replace the first one's bytes under ".bad".
    EXPECT_EQ (fileBytes (aside), first);
    // Two files remain, the ".bad" one and the second faulty file under another name; the settings
    // file itself is gone.
    EXPECT_EQ (temporary.root.getNumberOfChildFiles (juce::File::findFiles), 2);

    writeAsTheProgramDoes ("/tmp/a.mariveltstate");
    const auto good = fileBytes (file);
    // A file the program wrote stays in place with its bytes unchanged.
    EXPECT_TRUE (SettingsFileCheck::setAsideIfFaulty (file));
    EXPECT_EQ (fileBytes (file), good);
}

// A link to /dev/null is a common way to keep no settings. A path that is no regular file is left as
// it is: never opened (a FIFO would stall the start), said once, and the save fails on it. A dangling
// link is a missing file: the save makes the file it names, as for any link. A loop of links must not
// throw out of the start as the file system's throwing queries do ("Too many levels of symbolic links").
TEST_F (SettingsFolder, APathThatIsNoRegularFileIsLeftAsItIs)
{
    // The path as a std::string for the POSIX calls that build each case.
    const auto path = file.getFullPathName().toStdString();
    // The link target sits in a subfolder that a case creates, so the dangling link points into an
    // existing folder at a file that does not exist yet.
    const auto named = temporary.root.getChildFile ("elsewhere").getChildFile ("named.settings");
    struct Case
    {
        const char* what;
        std::function<bool()> make;
        const char* saveFailure; // nullptr: the save goes through
    };
    const auto notRegular = "could not be saved (not a regular file)";
    const Case cases[] {
        { "a link to /dev/null", [&] { return symlink ("/dev/null", path.c_str()) == 0; }, notRegular },
        { "a folder", [&] { return file.createDirectory().wasOk() && file.getChildFile ("inside").replaceWithText ("kept"); }, notRegular },
        { "a FIFO", [&] { return mkfifo (path.c_str(), 0600) == 0; }, notRegular },
        { "a link to a link to a FIFO", [&] {
              const auto fifo = temporary.root.getChildFile ("fifo").getFullPathName().toStdString();
              const auto hop = temporary.root.getChildFile ("hop").getFullPathName().toStdString();
              return mkfifo (fifo.c_str(), 0600) == 0 && symlink (fifo.c_str(), hop.c_str()) == 0 && symlink (hop.c_str(), path.c_str()) == 0; }, notRegular },
        { "a loop of two links", [&] {
              const auto other = temporary.root.getChildFile ("other").getFullPathName().toStdString();
              return symlink (path.c_str(), other.c_str()) == 0 && symlink (other.c_str(), path.c_str()) == 0; },
          "could not be saved (could not follow its symbolic links)" },
        { "a dangling link", [&] { return named.getParentDirectory().createDirectory().wasOk()
                                          && symlink (named.getFullPathName().toRawUTF8(), path.c_str()) == 0; }, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The folder is emptied before each case, so no file or link from the previous case
        // remains.
        for (const auto& child : temporary.root.findChildFiles (juce::File::findFilesAndDirectories, false))
            ASSERT_TRUE (child.deleteRecursively());
        ASSERT_TRUE (c.make());
        const auto before = whatStandsAt (file);
        // The number of entries is taken now so the save can be shown to add or set aside nothing.
        const auto entries = temporary.root.getNumberOfChildFiles (juce::File::findFilesAndDirectories);

        juce::String saidAtStart, saidAtSave;
        std::unique_ptr<StandaloneSettings> settings;
        {
            // Only what is said during the check and the opening is captured here; the capture
            // ends with these braces.
            const ErrorStreamCapture said;
            EXPECT_TRUE (finishesWithin (std::chrono::seconds (20), [this] { return SettingsFileCheck::setAsideIfFaulty (file); }, c.what));
            // Opening runs under the same time limit as the check, because opening a FIFO would
            // wait for a writer.
            settings = finishesWithin (std::chrono::seconds (20), [this] { return std::make_unique<StandaloneSettings> (file); }, c.what);
            saidAtStart = said.text.str();
        }
        // Whatever stands at the path, the program starts with no settings read.
        EXPECT_EQ (settings->getAllProperties().size(), 0);

        // One changed value gives saveIfNeeded something to write.
        settings->setValue ("windowX", 40);
        {
            const ErrorStreamCapture said;
            EXPECT_EQ (settings->saveIfNeeded(), c.saveFailure == nullptr);
            // The settings are destroyed inside the capture, so anything said as they close counts
            // as said at save.
            settings = nullptr;
            saidAtSave = said.text.str();
        }

        // The save must leave the link, folder or FIFO exactly as it was, down to a link's target.
        EXPECT_EQ (whatStandsAt (file), before);
        if (c.saveFailure == nullptr)
        {
            EXPECT_EQ (saidAtStart, "");
            // A fresh reader following the link finds the saved value in the file the link names.
            EXPECT_EQ (StandaloneSettings (file).getIntValue ("windowX"), 40) << "read back through the link";
            EXPECT_EQ (SettingsFileCheck::findFault (named), "");
        }
        else
        {
            // The start explains itself in exactly one line and says nothing else.
            EXPECT_EQ (saidAtStart, "The settings file " + file.getFullPathName()
                                        + " is no regular file; starting on defaults without reading it, and leaving it as it is.\n");
            EXPECT_TRUE (saidAtSave.contains (c.saveFailure)) << saidAtSave;
            EXPECT_EQ (temporary.root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), entries) << "nothing set aside or left behind";
        }
    }
}
