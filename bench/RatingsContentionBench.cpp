// Prints how many ratings are lost when several processes rate presets in one ratings file at
// once, each as fast as it can, and the longest a rating took; the processes are forked, each
// rates its own names and ends. A rating that waited out the file's lock is kept in memory and
// must still reach the file. The folder is a temporary one unless one is named (to try a disk).
//
//     RatingsContentionBench [processes] [ratings per process] [folder]
#include "presets/PresetRatings.h"
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <thread>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Far past what the runs take, even on a busy machine: a run past it is a stall.
constexpr auto runDeadline = std::chrono::minutes (10);

juce::String nameOf (int process, int rating)
{
    return "Process " + juce::String (process) + " preset " + juce::String (rating);
}

// Positive and negative ratings in turn.
int ratingOf (int rating)
{
    return rating % 2 == 0 ? 1 : 2;
}

// A child's work: its ratings, then how long the longest took (in milliseconds) told through the pipe.
void rateAll (const juce::File& file, int process, int count, int reportPipe, int messages)
{
    dup2 (messages, STDERR_FILENO);
    double longestMs = 0;
    {
        PresetRatings ratings (file);
        for (int i = 0; i < count; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            ratings.setRating (nameOf (process, i), ratingOf (i));
            longestMs = std::max (longestMs, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        }
    }
    if (write (reportPipe, &longestMs, sizeof (longestMs)) != sizeof (longestMs))
        _exit (3);
    _exit (0);
}
} // namespace

int main (int argc, char** argv)
{
    const int processes = argc > 1 ? std::max (1, std::atoi (argv[1])) : 12;
    const int count = argc > 2 ? std::max (1, std::atoi (argv[2])) : 100;
    const auto temporary = juce::File::createTempFile ("ratings");
    const auto folder = argc > 3 ? juce::File (argv[3]).getChildFile (temporary.getFileName()) : temporary;
    folder.createDirectory();
    const auto file = folder.getChildFile ("ratings.tsv");

    int reportPipe[2] {};
    if (pipe (reportPipe) != 0)
        return 1;
    // What the children say on stderr: a rating kept in memory for a later write, or lost.
    const auto messagesFile = folder.getChildFile ("messages.txt");
    const int messages = open (messagesFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (messages < 0)
        return 1;

    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int process = 0; process < processes; ++process)
    {
        const auto child = fork();
        if (child == 0)
            rateAll (file, process, count, reportPipe[1], messages);
        if (child < 0)
            return 1;
        children.push_back (child);
    }
    close (reportPipe[1]);
    close (messages);

    int failed = 0;
    for (auto child : children)
    {
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid (child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < runDeadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        if (ended == 0)
        {
            std::printf ("process %d stalled: stopped\n", static_cast<int> (child));
            kill (child, SIGKILL);
            waitpid (child, &status, 0);
        }
        failed += WIFEXITED (status) && WEXITSTATUS (status) == 0 ? 0 : 1;
    }
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    double longestMs = 0;
    for (double childLongest = 0; read (reportPipe[0], &childLongest, sizeof (childLongest)) == sizeof (childLongest);)
        longestMs = std::max (longestMs, childLongest);

    int lost = 0;
    const PresetRatings stored (file);
    for (int process = 0; process < processes; ++process)
        for (int i = 0; i < count; ++i)
            lost += stored.getRating (nameOf (process, i)) == ratingOf (i) ? 0 : 1;

    std::printf ("processes x ratings:           %d x %d\n", processes, count);
    std::printf ("processes that failed:         %d\n", failed);
    const auto said = juce::StringArray::fromLines (messagesFile.loadFileAsString());
    const auto saying = [&] (const char* words) { return std::count_if (said.begin(), said.end(), [&] (const juce::String& line) { return line.contains (words); }); };
    std::printf ("ratings kept to write later:   %d\n", static_cast<int> (saying ("is kept")));
    std::printf ("said to be lost at the end:    %d\n", static_cast<int> (saying ("are lost")));
    std::printf ("ratings lost:                  %d of %d\n", lost, processes * count);
    std::printf ("longest single rating:         %8.1f ms\n", longestMs);
    std::printf ("whole run:                     %8.2f s\n", seconds);

    folder.deleteRecursively();
    if (folder != temporary)
        temporary.deleteRecursively();
    return 0;
}
