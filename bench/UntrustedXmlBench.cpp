// Prints what the XML gate lets through at its bounds and what JUCE's parser then takes for it,
// next to a real preset and to the documents the bounds refuse (those JUCE reads at a sixteenth of
// their size, since whole they take from seconds to minutes).
//
//     UntrustedXmlBench
#include "presets/FactoryBank.h"
#include "presets/UntrustedXml.h"
#include "presets/UserPresetLibrary.h"
#include "support/HostileXml.h"
#include <chrono>
#include <cstdio>
#include <functional>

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
} // namespace

int main()
{
    const auto presetFolder = juce::File::createTempFile ("presets");
    presetFolder.createDirectory();
    UserPresetLibrary (presetFolder).save ("Bass & Lead", getFactoryBank().front().values);
    report ("a user preset", presetFolder.findChildFiles (juce::File::findFiles, false).getFirst().loadFileAsString());
    presetFolder.deleteRecursively();

    std::printf ("\nattribute values at the bound (bytes x references = 2^24)\n");
    for (const auto references : { 16, 256, 2048 })
    {
        const auto length = (1 << 24) / references;
        const auto label = juce::String (references) + " references after " + juce::String (length - 4 * references) + " bytes of text";
        report (label.toRawUTF8(), textThenReferences (length - 4 * references, references));
    }

    std::printf ("\npast the bounds\n");
    report ("text then 65,536 references, 1 MiB (JUCE: not timed)", textThenReferences (786432, 65536), false);
    report ("the same at a sixteenth of its size", textThenReferences (786432 / 16, 65536 / 16));
    report ("65,536 references in one value (JUCE: not timed)", textThenReferences (0, 65536), false);
    report ("the same at a sixteenth of its size", textThenReferences (0, 65536 / 16));
    report ("8,192 names, the most accepted", distinctNames (8191));
    report ("100,000 names, 1 MiB (JUCE: not timed)", distinctNames (100000), false);
    report ("25,000 names", distinctNames (25000));
    return 0;
}
