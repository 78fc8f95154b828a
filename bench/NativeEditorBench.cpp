// Prints the cost of one full repaint of the native editor's widget sampler at the face's design size,
// in the busy state its reference image shows: every section, dial, chip, box, the meter's graph and
// the lit ribbon, drawn by JUCE's software renderer as the editor window would be.
#include "editor_native/SamplerShowcase.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;
    MariveltAudioProcessor processor;
    auto sampler = std::make_unique<mvlt::WidgetSampler> (processor);
    driveSamplerShowcase (processor, *sampler);

    juce::Image image (juce::Image::ARGB, sampler->getWidth(), sampler->getHeight(), true);
    const auto repaint = [&]
    {
        juce::Graphics g (image);
        sampler->paintEntireComponent (g, true);
    };
    for (int i = 0; i < 20; ++i)
        repaint(); // fills the glyph cache, as a window's first frames do

    std::vector<double> milliseconds;
    for (int i = 0; i < 200; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        repaint();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        milliseconds.push_back (elapsed.count());
    }
    std::sort (milliseconds.begin(), milliseconds.end());
    std::printf ("native editor, full repaint of the widget sampler at %d x %d: median %.2f ms, 95th percentile %.2f ms, "
                 "fastest %.2f ms (200 repaints)\n",
                 sampler->getWidth(), sampler->getHeight(), milliseconds[100], milliseconds[190], milliseconds.front());
    sampler.reset();
    return 0;
}
