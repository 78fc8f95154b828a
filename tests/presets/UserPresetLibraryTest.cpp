#include "presets/FactoryBank.h"
#include "presets/UserPresetLibrary.h"
#include "PresetTestFiles.h"
#include "PresetValues.h"
#include "support/HostileXml.h"
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace
{
const Preset* findListed (const UserPresetLibrary& library, const juce::String& name)
{
    for (const auto& preset : library.presets)
        if (preset.name == name)
            return &preset;
    return nullptr;
}

std::vector<float> defaultValues() { return getFactoryBank().front().values; }

// A user folder that does not exist yet, inside a temporary one.
struct LibraryFixture : ::testing::Test
{
    TemporaryFolder temporary;
    juce::File folder = temporary.root.getChildFile ("data").getChildFile ("User");

    void writeFile (const juce::String& fileName, const juce::String& text) const
    {
        folder.createDirectory();
        ASSERT_TRUE (folder.getChildFile (fileName).replaceWithText (text, false, false, nullptr));
    }
};
} // namespace

TEST (UserPresetFolder, IsTheApplicationDataFolderWithTheSharedSubFolders)
{
    const auto data = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (UserPresetLibrary::getUserDataFolder(), data.getChildFile ("Application Support/MARIVELT Zaza"));
    EXPECT_EQ (UserPresetLibrary::getStandardFolder(), data.getChildFile ("Application Support/MARIVELT Zaza/User"));
}

TEST_F (LibraryFixture, WritesTheFileFormatByteForByteAndReadsItBack)
{
    UserPresetLibrary library (folder);
    const juce::String name = juce::CharPointer_UTF8 ("Pad \"Wide\" & <Warm> ^ Caf\xc3\xa9 over sixty bytes");
    ASSERT_TRUE (library.save (name, { 0.0f, 0.3f, 10.0f, -0.5f, 2.5e6f }));

    const auto file = folder.getChildFile (juce::CharPointer_UTF8 ("Pad Wide & Warm  Caf\xc3\xa9 over sixty bytes.marivelt"));
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (fileBytes (file),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<marivelt name=\"Pad &quot;Wide&quot; &amp; &lt;Warm&gt; &#94; Caf&#233; over sixty bytes\"\r\n"
               "          version=\"1\">\r\n"
               "  <p id=\"oscAFreq\" v=\"0.0\"/>\r\n"
               "  <p id=\"oscASaw\" v=\"0.300000011920929\"/>\r\n"
               "  <p id=\"oscAPulse\" v=\"10.0\"/>\r\n"
               "  <p id=\"oscAPW\" v=\"-0.5\"/>\r\n"
               "  <p id=\"oscASync\" v=\"2.5e6\"/>\r\n"
               "</marivelt>\r\n");

    ASSERT_EQ (library.presets.size(), 1u);
    const auto& preset = library.presets.front();
    EXPECT_EQ (preset.name, name);
    EXPECT_EQ (preset.category, "User");

    // The positions the file leaves out keep the factory default's values.
    auto expected = defaultValues();
    std::copy_n (std::vector<float> { 0.0f, 0.3f, 10.0f, -0.5f, 2.5e6f }.begin(), 5, expected.begin());
    EXPECT_EQ (preset.values, expected);
}

TEST_F (LibraryFixture, AFullPresetSurvivesSaveAndRescanUnchanged)
{
    std::vector<float> values;
    for (size_t i = 0; i < getPresetParameterIds().size(); ++i)
        values.push_back (static_cast<float> (i) * 0.37f - 20.0f + 1.0e-4f * static_cast<float> (i * i));

    ASSERT_TRUE (UserPresetLibrary (folder).save ("Full", values));

    UserPresetLibrary reread (folder);
    ASSERT_EQ (reread.presets.size(), 1u);
    EXPECT_EQ (reread.presets.front().values, values);
}

TEST_F (LibraryFixture, SaveMapsNamesToFileNamesAndKeepsTheFullName)
{
    const juce::String long120 = juce::String::repeatedString ("abcdefghij", 12);

    struct Case
    {
        juce::String name, listedName, fileName;
    };

    // Whatever a name holds, its file lies in the folder: a leading "~" is no home folder, and no
    // path or separator leads out.
    for (const auto& c : { Case { "  Pad One  ", "Pad One", "Pad One" },
                           Case { "Bass: Deep/Low", "Bass: Deep/Low", "Bass DeepLow" },
                           Case { "..", "..", ".." },
                           Case { ".", ".", "." },
                           Case { long120, long120, long120.substring (0, 96) },
                           Case { "~Warm Pad~", "~Warm Pad~", "~Warm Pad~" },
                           Case { "~", "~", "~" },
                           Case { "~/x", "~/x", "~x" },
                           Case { "~root", "~root", "~root" },
                           Case { "./x", "./x", ".x" },
                           Case { "../x", "../x", "..x" },
                           Case { "/tmp/x", "/tmp/x", "tmpx" },
                           Case { "a\\b", "a\\b", "ab" },
                           Case { "..\\..\\x", "..\\..\\x", "....x" } })
    {
        UserPresetLibrary library (folder);
        ASSERT_TRUE (library.save (c.name, defaultValues())) << c.name;
        // Listed, not looked up: getChildFile would read the name's "~" as home itself.
        const auto written = folder.findChildFiles (juce::File::findFiles, false);
        ASSERT_EQ (written.size(), 1) << c.name;
        EXPECT_EQ (written.getFirst().getFileName(), c.fileName + ".marivelt") << c.name;
        ASSERT_NE (findListed (library, c.listedName), nullptr) << c.name;

        EXPECT_TRUE (library.remove (c.name)) << c.name;
        EXPECT_TRUE (library.presets.empty());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << c.name;
    }
}

// A name's file and the hidden file it is written through fit the file system's 255 bytes in any
// script: 71 CJK characters failed at the temporary file, 96 of them at the file itself. A name with a
// character boundary one byte past the room left beside ".marivelt" makes a 256-byte file of a limit
// one too high.
TEST_F (LibraryFixture, NamesInAnyScriptSaveAndListAfterARestart)
{
    const auto repeated = [] (juce::juce_wchar character, int count)
    { return juce::String::repeatedString (juce::String::charToString (character), count); };

    struct Case
    {
        const char* what;
        juce::String name;
        int charactersInFileName;
    };
    const Case cases[] {
        { "71 CJK characters", repeated (0x6f22, 71), 71 },
        { "80 CJK characters", repeated (0x5b57, 80), 80 },
        { "96 CJK characters", repeated (0x97f3, 96), 82 },
        { "55 emoji", repeated (0x1f3b9, 55), 55 },
        { "96 emoji", repeated (0x1f3b5, 96), 61 },
        { "96 accented Latin letters", repeated (0xe9, 96), 96 },
        { "a cut inside a character", "ab" + repeated (0x9375, 94), 83 },
        { "a and 95 CJK characters, a boundary at 247 bytes", "a" + repeated (0x58f0, 95), 82 },
        { "abc and 93 emoji, a boundary at 247 bytes", "abc" + repeated (0x1f3b6, 93), 63 },
    };

    std::set<juce::String> expectedFiles;
    {
        UserPresetLibrary library (folder);
        for (const auto& c : cases)
        {
            EXPECT_TRUE (library.save (c.name, defaultValues())) << c.what;
            const auto fileName = c.name.substring (0, c.charactersInFileName) + ".marivelt";
            EXPECT_LE (fileName.getNumBytesAsUTF8(), 255u) << c.what;
            expectedFiles.insert (fileName);
        }

        // A name that shares the cut file with a saved one is refused, as past 96 characters.
        EXPECT_FALSE (library.save (repeated (0x97f3, 90), defaultValues()));
    }

    const UserPresetLibrary restarted (folder);
    for (const auto& c : cases)
        EXPECT_NE (findListed (restarted, c.name), nullptr) << c.what << ": listed under its whole name";
    EXPECT_EQ (restarted.presets.size(), std::size (cases));

    std::set<juce::String> files;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        files.insert (file.getFileName());
    EXPECT_EQ (files, expectedFiles) << "each file named as cut, and no temporary file left";
}

TEST_F (LibraryFixture, RefusedNamesWriteNothing)
{
    UserPresetLibrary library (folder);

    // C1 controls as well: U+0085 is a line break to some readers, U+009B starts a terminal command.
    const auto withCharacter = [] (juce::juce_wchar character) { return juce::String ("Pad") + character + "One"; };
    for (const juce::String& name : { juce::String(), juce::String ("   "), juce::String ("???"), juce::String ("\"/:|"),
                                      withCharacter ('\t'), withCharacter ('\n'), withCharacter ('\r'),
                                      withCharacter (0x85), withCharacter (0x9b) })
    {
        EXPECT_FALSE (library.save (name, defaultValues())) << name.quoted();
        EXPECT_FALSE (folder.exists()) << name.quoted();
    }
    EXPECT_EQ (library.generation, 1);
}

TEST_F (LibraryFixture, SaveNeverReplacesAnotherPresetThatSharesItsFile)
{
    UserPresetLibrary library (folder);
    ASSERT_TRUE (library.save ("ACDC", { 1.0f }));
    const auto file = folder.getChildFile ("ACDC.marivelt");
    const auto original = fileBytes (file);

    EXPECT_FALSE (library.save ("AC/DC", { 2.0f }));
    EXPECT_EQ (fileBytes (file), original);
    EXPECT_EQ (library.generation, 2);

    // The same name replaces its own file.
    ASSERT_TRUE (library.save (" ACDC ", { 3.0f }));
    ASSERT_EQ (library.presets.size(), 1u);
    EXPECT_EQ (library.presets.front().values.front(), 3.0f);
}

TEST_F (LibraryFixture, RemoveDeletesTheFileTheListedPresetCameFrom)
{
    // "Bass: Deep" was read from a file of another name; its name maps to the other preset's file.
    writeFile ("renamed.marivelt", "<marivelt name=\"Bass: Deep\"/>");
    writeFile ("Bass Deep.marivelt", "<marivelt name=\"Bass Deep\"/>");
    UserPresetLibrary library (folder);
    ASSERT_EQ (library.presets.size(), 2u);

    EXPECT_TRUE (library.remove ("Bass: Deep"));
    EXPECT_FALSE (folder.getChildFile ("renamed.marivelt").exists());
    EXPECT_TRUE (folder.getChildFile ("Bass Deep.marivelt").existsAsFile());
    ASSERT_EQ (library.presets.size(), 1u);
    EXPECT_EQ (library.presets.front().name, "Bass Deep");
    EXPECT_EQ (library.generation, 2);

    // Unlisted names and vanished files change nothing.
    EXPECT_FALSE (library.remove ("Lead"));
    ASSERT_TRUE (folder.getChildFile ("Bass Deep.marivelt").deleteFile());
    EXPECT_FALSE (library.remove ("Bass Deep"));
    EXPECT_EQ (library.generation, 2);
    EXPECT_EQ (library.presets.size(), 1u);
}

TEST_F (LibraryFixture, ReadsFilesLeniently)
{
    const auto defaults = defaultValues();
    const auto cutoff = static_cast<size_t> (findPresetParameterIndex ("cutoff"));

    struct Case
    {
        const char* fileName;
        const char* text;
        const char* name;
        float cutoff; // the stored value at "cutoff"
    };

    const Case cases[] {
        { "Only Root.marivelt", "<marivelt name=\"Rooted\"/>", "Rooted", defaults[cutoff] },
        { "No Name.marivelt", "<marivelt/>", "No Name", defaults[cutoff] },
        { "Empty Name.marivelt", "<marivelt name=\"\"/>", "", defaults[cutoff] },
        { "Upper.marivelt", "<MARIVELT name=\"Upper\"><P id=\"cutoff\" v=\"3.5\"/></MARIVELT>", "Upper", 3.5f },
        { "Later Wins.marivelt", "<marivelt name=\"Later\"><p id=\"cutoff\" v=\"1\"/><p id=\"cutoff\" v=\"2\"/></marivelt>", "Later", 2.0f },
        { "No V.marivelt", "<marivelt name=\"No V\"><p id=\"cutoff\"/></marivelt>", "No V", 0.0f },
        { "Wrong Case Id.marivelt", "<marivelt name=\"Case\"><p id=\"CUTOFF\" v=\"4\"/></marivelt>", "Case", defaults[cutoff] },
        { "Huge.marivelt", "<marivelt name=\"Huge\"><p id=\"cutoff\" v=\"1e30\"/></marivelt>", "Huge", 1.0e30f },
        { "NaN.marivelt", "<marivelt name=\"NaN\"><p id=\"cutoff\" v=\"nan\"/></marivelt>", "NaN", defaults[cutoff] },
        { "Inf.marivelt", "<marivelt name=\"Inf\"><p id=\"cutoff\" v=\"-inf\"/></marivelt>", "Inf", defaults[cutoff] },
        { "Overflow.marivelt", "<marivelt name=\"Overflow\"><p id=\"cutoff\" v=\"1e999\"/></marivelt>", "Overflow", defaults[cutoff] },
    };

    for (const auto& c : cases)
        writeFile (c.fileName, c.text);

    // Never listed: another root, no XML, an empty file, another extension.
    writeFile ("Other.marivelt", "<preset name=\"Other\"/>");
    writeFile ("Text.marivelt", "marivelt name=Text");
    writeFile ("Empty.marivelt", "");
    writeFile ("Text.xml", "<marivelt name=\"Text\"/>");
    // Ids that name no preset value are ignored, the wheels included.
    writeFile ("Wheels.marivelt", "<marivelt name=\"Wheels\"><p id=\"pitchWheel\" v=\"9\"/><p id=\"nothing\" v=\"9\"/></marivelt>");

    UserPresetLibrary library (folder);
    ASSERT_EQ (library.presets.size(), std::size (cases) + 1);

    for (const auto& c : cases)
    {
        const auto* preset = findListed (library, c.name);
        ASSERT_NE (preset, nullptr) << c.fileName;
        EXPECT_EQ (preset->category, "User");
        ASSERT_EQ (preset->values.size(), getPresetParameterIds().size());
        EXPECT_EQ (preset->values[cutoff], c.cutoff) << c.fileName;
    }

    ASSERT_NE (findListed (library, "Wheels"), nullptr);
    EXPECT_EQ (findListed (library, "Wheels")->values, defaults);
}

TEST_F (LibraryFixture, HostileFilesAreSkippedWithoutStallingTheScan)
{
    writeFile ("Valid.marivelt", "<marivelt name=\"Valid\"/>");

    // Would stall an unbounded reader: a FIFO nobody writes to, and an endless device.
    ASSERT_EQ (mkfifo (folder.getChildFile ("Fifo.marivelt").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink ("/dev/zero", folder.getChildFile ("Zero.marivelt").getFullPathName().toRawUTF8()), 0);

    // Well-formed but over the size limit.
    writeFile ("Large.marivelt", "<marivelt name=\"Large\">" + juce::String::repeatedString (" ", 2 << 20) + "</marivelt>");

    // Document types: an external one pointing at the FIFO, and nested internal entities, on
    // which JUCE's expansion does not finish.
    const auto fifoPath = folder.getChildFile ("Fifo.marivelt").getFullPathName();
    writeFile ("External.marivelt", "<!DOCTYPE marivelt SYSTEM \"" + fifoPath + "\">\n<marivelt name=\"&x;\"/>");
    writeFile ("Entities.marivelt", "<!DOCTYPE marivelt [<!ENTITY a \"xxxxxxxxxx\"> "
                                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"> "
                                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n<marivelt name=\"&c;\"/>");

    // Nested deep enough to overflow the parser's stack, yet under the size limit.
    writeFile ("Deep.marivelt", "<marivelt name=\"Deep\">" + juce::String::repeatedString ("<p>", 100000)
                                    + juce::String::repeatedString ("</p>", 100000) + "</marivelt>");
    writeFile ("Trick.marivelt", "<marivelt name=\"Trick\">" + nestedBehindQuotedComment());
    // Well-formed, but JUCE's parser reads the instruction again for ever.
    writeFile ("Instruction.marivelt", "<marivelt><?p?>x</marivelt>");
    // Under the size limit, but 400,000 elements for JUCE's parser.
    writeFile ("Elements.marivelt", withEmptyElementsInText ("<marivelt name=\"Elements\"></marivelt>", 200000));

    const auto presets = finishesWithin (std::chrono::seconds (20), [this] { return UserPresetLibrary (folder).presets; });
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets.front().name, "Valid");
}

// Every name JUCE's parser reads stays in one pool for the process, and each new one costs a copy
// of it: a scan lets through only so many names beyond a preset's own, from all its files together.
TEST_F (LibraryFixture, AScanListsEveryRealPresetAndFewFilesOfNamesOfTheirOwn)
{
    UserPresetLibrary writer (folder);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE (writer.save ("Real " + juce::String (i), defaultValues()));
    // 250 names each, of which a scan lets through 16 files' worth (4,096 names).
    for (int i = 0; i < 100; ++i)
        writeFile ("Crafted " + juce::String (i) + ".marivelt", presetWithNamesOfItsOwn (i, 250));

    const UserPresetLibrary library (folder);
    int real = 0;
    for (const auto& preset : library.presets)
        real += preset.name.startsWith ("Real ") ? 1 : 0;
    EXPECT_EQ (real, 10);
    EXPECT_EQ (library.presets.size(), 10u + 16u);

    // Files that share their names cost one file's names, however many there are.
    folder.deleteRecursively();
    for (int i = 0; i < 100; ++i)
        writeFile ("Shared " + juce::String (i) + ".marivelt", presetWithNamesOfItsOwn (0, 250));
    EXPECT_EQ (UserPresetLibrary (folder).presets.size(), 100u);
}

TEST_F (LibraryFixture, RescansSortByNameIgnoringCaseInOneFixedOrder)
{
    // The file name breaks ties; "cutoff" tells the files apart.
    const std::pair<const char*, const char*> files[] { { "a", "pad" }, { "b", "Pad" }, { "c", "PAD" }, { "d", "Pad" },
                                                        { "e", "Organ" }, { "f", "pads" } };
    for (size_t i = 0; i < std::size (files); ++i)
        writeFile (juce::String (files[i].first) + ".marivelt",
                   juce::String ("<marivelt name=\"") + files[i].second + "\"><p id=\"cutoff\" v=\"" + juce::String (i) + "\"/></marivelt>");

    UserPresetLibrary library (folder);

    for (int scan = 0; scan < 3; ++scan)
    {
        std::vector<std::pair<juce::String, float>> listed;
        for (const auto& preset : library.presets)
            listed.emplace_back (preset.name, valueOf (preset, "cutoff"));

        const std::vector<std::pair<juce::String, float>> expected {
            { "Organ", 4.0f }, { "PAD", 2.0f }, { "Pad", 1.0f }, { "Pad", 3.0f }, { "pad", 0.0f }, { "pads", 5.0f }
        };
        EXPECT_EQ (listed, expected);
        library.rescan();
    }
}

TEST_F (LibraryFixture, GenerationCountsChangesAndFilesAppearOnlyAtARescan)
{
    UserPresetLibrary library (folder);
    EXPECT_EQ (library.generation, 1);
    EXPECT_TRUE (library.presets.empty());

    ASSERT_TRUE (library.save ("One", {}));
    EXPECT_EQ (library.generation, 2);

    // Another instance's file is not read by a save, which reads only its own file.
    writeFile ("Copied.marivelt", "<marivelt name=\"Copied\"/>");
    ASSERT_TRUE (library.save ("Two", {}));
    EXPECT_EQ (library.generation, 3);
    EXPECT_EQ (library.presets.size(), 2u);

    library.rescan();
    EXPECT_EQ (library.generation, 4);
    EXPECT_EQ (library.presets.size(), 3u);

    ASSERT_TRUE (library.remove ("Copied"));
    EXPECT_EQ (library.generation, 5);

    // A missing folder empties the library and still counts.
    ASSERT_TRUE (folder.deleteRecursively());
    library.rescan();
    EXPECT_EQ (library.generation, 6);
    EXPECT_TRUE (library.presets.empty());
}

TEST_F (LibraryFixture, SavesAndRemovalsKeepTheListARescanWouldRead)
{
    // Names that sort together ignoring case, a preset read from a file of another name, and one
    // whose file name sorts before its name's.
    writeFile ("renamed.marivelt", "<marivelt name=\"Pad\"><p id=\"cutoff\" v=\"7\"/></marivelt>");
    writeFile ("zz.marivelt", "<marivelt name=\"Organ\"/>");
    UserPresetLibrary library (folder);

    const auto listed = [] (const UserPresetLibrary& from)
    {
        std::vector<std::tuple<juce::String, juce::String, std::vector<float>>> entries;
        for (const auto& preset : from.presets)
            entries.emplace_back (preset.name, preset.category, preset.values);
        return entries;
    };

    auto values = defaultValues();
    const auto cutoff = static_cast<size_t> (findPresetParameterIndex ("cutoff"));

    struct Step
    {
        const char* name;
        bool save; // or remove
        bool done;
    };

    const Step steps[] {
        { "pad", true, true }, { "PAD", true, true }, { "Pad", true, true }, { "Bass", true, true },
        { "pad", true, true }, { "Organ", true, true }, { "organ", true, true }, { "Zither", true, true },
        { "Pad", false, true }, { "Pad", false, true }, { "Pad", false, false }, { "Bass", false, true },
        { "~Bass", true, true }, { "Bass", true, true }, { "O/rgan", true, false },
    };

    for (const auto& step : steps)
    {
        values[cutoff] += 1.0f;
        const auto generation = library.generation;
        EXPECT_EQ (step.save ? library.save (step.name, values) : library.remove (step.name), step.done) << step.name;
        EXPECT_EQ (library.generation, generation + (step.done ? 1 : 0)) << step.name;
        EXPECT_EQ (listed (library), listed (UserPresetLibrary (folder))) << step.name;
    }
}

TEST_F (LibraryFixture, SaveFailsWhenTheFolderCannotBeMade)
{
    // A plain file stands where the folder's parent should be.
    ASSERT_TRUE (temporary.root.getChildFile ("data").replaceWithText ("in the way"));
    UserPresetLibrary library (folder);
    EXPECT_FALSE (library.save ("Pad", defaultValues()));
    EXPECT_EQ (library.generation, 1);
}
