// Prints what the XML gate lets through at its bounds and what JUCE's parser then takes for it,
// next to a real preset and to the documents the bounds refuse (those JUCE reads at a sixteenth of
// their size, since whole they take from seconds to minutes). Then what each reader of outside
// XML takes for the worst it accepts and for what it refuses, each in a process of its own (the
// time, the CPU time and the memory beyond what the process held before): a user folder's scan,
// a host state, a preset file and the standalone's settings file.
//
//     UntrustedXmlBench
#include "../deliverables/SettingsFileCheck.h"
#include "presets/FactoryBank.h"
#include "presets/UntrustedXml.h"
#include "presets/UserPresetLibrary.h"
#include "processor/TolvarinProcessor.h"
#include "support/HostileXml.h"
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
double millisecondsFor (const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

void report (const char* what, const juce::String& text, bool timeJuce = true)
{
    bool accepted = false;
    const auto gate = millisecondsFor ([&] { accepted = parseUntrustedXml (text) != nullptr; });
    std::printf ("%-58s %9d bytes  %-8s gate and parse %9.2f ms", what, static_cast<int> (text.getNumBytesAsUTF8()),
                 accepted ? "accepted" : "refused", gate);
    if (timeJuce)
        std::printf ("  JUCE alone %9.2f ms", millisecondsFor ([&] { juce::parseXML (text); }));
    std::printf ("\n");
}

// A line of /proc/self/status, in KiB.
long statusKiB (const char* field)
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    return status.fromFirstOccurrenceOf (field, false, false).trim().getLargeIntValue();
}

// Runs the work in a child process, whose name pool and heap start as this one's, and prints its
// time, its CPU time and the peak memory it took beyond what it held at the start. The work
// returns what it made of the input.
void reportApart (const char* what, const std::function<juce::String()>& work)
{
    std::fflush (stdout);
    const auto child = fork();
    if (child == 0)
    {
        juce::File ("/proc/self/clear_refs").replaceWithText ("5");
        const auto before = statusKiB ("VmRSS:");
        const auto cpuStart = std::clock();
        juce::String outcome;
        const auto wall = millisecondsFor ([&] { outcome = work(); });
        const auto cpu = 1000.0 * static_cast<double> (std::clock() - cpuStart) / CLOCKS_PER_SEC;
        std::printf ("%-58s %-22s %9.1f ms  CPU %9.1f ms  %7.1f MB more\n", what, outcome.toRawUTF8(), wall, cpu,
                     static_cast<double> (statusKiB ("VmHWM:") - before) / 1024.0);
        std::fflush (stdout);
        _exit (0);
    }
    int status = 0;
    waitpid (child, &status, 0);
}

// Text at the end of the document's root, up to the given size.
juce::String withTextUpTo (const juce::String& document, int bytes)
{
    const auto end = document.lastIndexOf ("</");
    return document.substring (0, end) + juce::String::repeatedString ("x", bytes - static_cast<int> (document.getNumBytesAsUTF8()))
         + document.substring (end);
}

juce::String scan (const juce::File& folder)
{
    return juce::String (UserPresetLibrary (folder).presets.size()) + " listed";
}

void reportFolder (const char* what, int files, const std::function<juce::String (int)>& fileText)
{
    const auto folder = juce::File::createTempFile ("presets");
    folder.createDirectory();
    for (int i = 0; i < files; ++i)
        folder.getChildFile ("Preset " + juce::String (i) + ".marivelt").replaceWithText (fileText (i));
    reportApart (what, [&] { return scan (folder); });
    folder.deleteRecursively();
}

juce::String realPresetText()
{
    const auto folder = juce::File::createTempFile ("presets");
    folder.createDirectory();
    UserPresetLibrary (folder).save ("Bass & Lead", getFactoryBank().front().values);
    const auto text = folder.findChildFiles (juce::File::findFiles, false).getFirst().loadFileAsString();
    folder.deleteRecursively();
    return text;
}

// The states hold the processor's own values: one changed before the load shows whether it was read.
void reportState (const char* what, const juce::String& stateText)
{
    TolvarinProcessor processor;
    const auto state = rawStateBlock (stateText);
    const auto saved = processor.getParameterValue ("cutoff");
    reportApart (what, [&] {
        processor.setPlainValue ("cutoff", saved / 2.0f);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        return juce::String (state.getSize()) + (processor.getParameterValue ("cutoff") == saved ? " B loaded" : " B ignored");
    });
}

void reportSettings (const char* what, int emptyElements)
{
    const auto value = withEmptyElementsInText ("<DEVICESETUP></DEVICESETUP>", emptyElements);
    const auto file = juce::File::createTempFile ("settings");
    juce::XmlElement settings ("PROPERTIES");
    auto* entry = settings.createNewChildElement ("VALUE");
    entry->setAttribute ("name", "audioSetup");
    if (auto element = juce::parseXML (value))
        entry->addChildElement (element.release());
    file.replaceWithText (settings.toString (juce::XmlElement::TextFormat().singleLine()));
    reportApart (what, [&] {
        const auto fault = SettingsFileCheck::findFault (file);
        if (fault.isNotEmpty())
            return juce::String ("set aside");
        juce::PropertiesFile::Options options;
        options.doNotSave = true;
        juce::PropertiesFile reader (file, options);
        return juce::String (reader.getAllProperties().size()) + " read";
    });
    file.deleteFile();
}
} // namespace

int main()
{
    const auto preset = realPresetText();
    report ("a user preset", preset);

    std::printf ("\nattribute values at the bound (bytes x references = 2^24)\n");
    for (const auto references : { 32, 256, 2048 })
    {
        const auto length = (1 << 24) / references;
        const auto label = juce::String (references) + " references after " + juce::String (length - 4 * references) + " bytes of text";
        report (label.toRawUTF8(), textThenReferences (length - 4 * references, references));
    }

    std::printf ("\nnames, elements and texts at the bounds\n");
    report ("256 names", distinctNames (255));
    report ("16,384 elements and texts", withEmptyElementsInText ("<r><b/></r>", 8191));

    std::printf ("\npast the bounds\n");
    report ("text then 65,536 references, 1 MiB (JUCE: not timed)", textThenReferences (786432, 65536), false);
    report ("the same at a sixteenth of its size", textThenReferences (786432 / 16, 65536 / 16));
    report ("65,536 references in one value (JUCE: not timed)", textThenReferences (0, 65536), false);
    report ("the same at a sixteenth of its size", textThenReferences (0, 65536 / 16));
    report ("8,192 names", distinctNames (8191));
    report ("100,000 names, 1 MiB (JUCE: not timed)", distinctNames (100000), false);
    report ("25,000 names", distinctNames (25000));

    std::printf ("\na user folder's scan\n");
    reportFolder ("100 real presets", 100, [&] (int i) { return preset.replace ("Bass &amp; Lead", "Stored " + juce::String (i)); });
    for (const auto& [files, names] : { std::pair { 100, 8000 }, { 100, 250 }, { 1000, 250 } })
    {
        const auto label = juce::String (files) + " presets of " + juce::String (names) + " names of their own";
        reportFolder (label.toRawUTF8(), files, [names] (int i) { return presetWithNamesOfItsOwn (i, names); });
    }
    reportFolder ("1000 presets of the same 250 names", 1000, [] (int) { return presetWithNamesOfItsOwn (0, 250); });

    std::printf ("\na host state\n");
    juce::String state;
    {
        TolvarinProcessor processor;
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        state = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
    }
    reportState ("a real state", state);
    reportState ("the same with 8,000 empty elements in text", withEmptyElementsInText (state, 8000));
    reportState ("the same with 1 MiB of them", withEmptyElementsInText (state, 208600));
    reportState ("the same with 16 MiB of them", withEmptyElementsInText (state, 3355000));
    reportState ("the same with text up to 1 MiB", withTextUpTo (state, 1 << 20));
    reportState ("the same with text up to 4 MiB", withTextUpTo (state, 1 << 22));

    std::printf ("\na preset file\n");
    reportFolder ("a real preset with 8,000 empty elements in text", 1, [&] (int) { return withEmptyElementsInText (preset, 8000); });
    reportFolder ("the same with 1 MiB of them", 1, [&] (int) { return withEmptyElementsInText (preset, 208700); });
    reportFolder ("the same with text up to 1 MiB", 1, [&] (int) { return withTextUpTo (preset, 1 << 20); });

    std::printf ("\nthe standalone's settings file\n");
    reportSettings ("8,000 empty elements in text", 8000);
    reportSettings ("1 MiB of them", 209000);
    return 0;
}
