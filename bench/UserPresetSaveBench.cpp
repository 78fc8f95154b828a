// Prints what a user preset save costs in a folder of 3,000 presets: the save alone, and the save
// with the program list that follows it rebuilt, as the editors see it; then how long a run of
// saves queued one behind the other takes, which a quit waits for. The folder is a temporary one.
//
//     UserPresetSaveBench [preset count]
#include "presets/FactoryBank.h"
#include "presets/ProgramList.h"
#include "presets/UserPresetLibrary.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
constexpr int savesTimed = 40;
constexpr int queuedSaves = 200;

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

// The files a library of `count` presets reads, written directly: saving them one by one would
// time the thing measured.
void fillFolder (const juce::File& folder, int count, const std::vector<float>& values)
{
    const juce::File model = folder.getChildFile ("model.marivelt");
    UserPresetLibrary (folder).save ("model", values);
    const auto text = model.loadFileAsString();
    for (int i = 0; i < count; ++i)
    {
        const auto name = "Stored " + juce::String (i).paddedLeft ('0', 5);
        folder.getChildFile (name + ".marivelt").replaceWithText (text.replace ("name=\"model\"", "name=\"" + name + "\""));
    }
    model.deleteFile();
}

double median (std::vector<double> figures)
{
    std::sort (figures.begin(), figures.end());
    return figures[figures.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    const int count = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3000;
    const auto root = juce::File::createTempFile ("presets");
    const auto folder = root.getChildFile ("User");
    folder.createDirectory();

    const auto values = getFactoryBank().front().values;
    fillFolder (folder, count, values);

    auto start = std::chrono::steady_clock::now();
    UserPresetLibrary library (folder);
    std::printf ("presets in the folder:               %d\n", static_cast<int> (library.presets.size()));
    std::printf ("first read of the folder:            %8.2f ms\n", millisecondsSince (start));

    ProgramList list (library);
    list.getPresets();

    std::vector<double> saveOnly, saveWithList;
    for (int i = 0; i < savesTimed; ++i)
    {
        // New names and overwrites of stored ones, alternately.
        const auto name = i % 2 == 0 ? "New " + juce::String (i) : "Stored " + juce::String (i * 7).paddedLeft ('0', 5);
        start = std::chrono::steady_clock::now();
        library.save (name, values);
        saveOnly.push_back (millisecondsSince (start));
        list.getPresets();
        saveWithList.push_back (millisecondsSince (start));
    }
    std::printf ("one save (median of %d):              %8.2f ms\n", savesTimed, median (saveOnly));
    std::printf ("one save and the list rebuilt:       %8.2f ms\n", median (saveWithList));

    start = std::chrono::steady_clock::now();
    for (int i = 0; i < queuedSaves; ++i)
    {
        library.save ("Queued " + juce::String (i), values);
        list.getPresets();
    }
    std::printf ("%d saves queued one behind another: %8.2f s\n", queuedSaves, millisecondsSince (start) / 1000.0);

    root.deleteRecursively();
    return 0;
}
