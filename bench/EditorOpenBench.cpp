// Prints how long the native editor takes to open: construction of the editor with its face, then the
// first paint of the whole editor, cold (the first editor of the process) and warm (the median of later
// opens), and the advanced toggle with its paint. Each figure is given as wall time and as the CPU time
// of the message thread: on a busy machine the wall time mostly counts waiting for a core.
#include "editor_native/MariveltEditor.h"
#include "editor_native/MariveltEditorFace.h"
#include "processor/MariveltAudioProcessor.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
struct Stopwatch
{
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = cpuMilliseconds();

    static double cpuMilliseconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double> (now.tv_sec) * 1.0e3 + static_cast<double> (now.tv_nsec) * 1.0e-6;
    }

    std::pair<double, double> lap() const
    {
        return { std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wall).count(),
                 cpuMilliseconds() - cpu };
    }
};

struct OpenTimes
{
    std::pair<double, double> construct, firstPaint, toggle; // wall, CPU
};

OpenTimes openOnce (MariveltAudioProcessor& processor)
{
    OpenTimes times;
    Stopwatch open;
    auto editor = std::make_unique<MariveltEditor> (processor);
    times.construct = open.lap();
    Stopwatch paint;
    editor->createComponentSnapshot (editor->getLocalBounds());
    times.firstPaint = paint.lap();

    Stopwatch toggle;
    editor->getFace().advancedButton.setToggleState (true, juce::sendNotificationSync); // as a click does
    editor->createComponentSnapshot (editor->getLocalBounds());
    times.toggle = toggle.lap();
    return times;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

void print (const char* what, std::pair<double, double> construct, std::pair<double, double> paint)
{
    std::printf ("%-28s construction %7.1f ms + first paint %7.1f ms = %7.1f ms wall; %6.1f ms CPU\n", what,
                 construct.first, paint.first, construct.first + paint.first, construct.second + paint.second);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    MariveltAudioProcessor processor;

    const auto cold = openOnce (processor);
    constexpr int opens = 15;
    std::vector<double> construct[2], paint[2], toggle[2];
    for (int i = 0; i < opens; ++i)
    {
        const auto warm = openOnce (processor);
        construct[0].push_back (warm.construct.first);
        construct[1].push_back (warm.construct.second);
        paint[0].push_back (warm.firstPaint.first);
        paint[1].push_back (warm.firstPaint.second);
        toggle[0].push_back (warm.toggle.first);
        toggle[1].push_back (warm.toggle.second);
    }

    const auto editorSize = MariveltEditor (processor).getBounds();
    std::printf ("editor %d x %d\n", editorSize.getWidth(), editorSize.getHeight());
    print ("open, cold:", cold.construct, cold.firstPaint);
    print ("open, warm (median of 15):", { median (construct[0]), median (construct[1]) },
           { median (paint[0]), median (paint[1]) });
    std::printf ("%-28s %.1f ms wall; %.1f ms CPU\n", "advanced toggle and paint:", median (toggle[0]), median (toggle[1]));
    return 0;
}
