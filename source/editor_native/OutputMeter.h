#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <atomic>

namespace mvlt
{
// The output read-out: a level bar with its decibel reading, a graph of the smoothed level over the
// last 128 ticks, and the number of sounding voices. Polls the processor's published values at 24 Hz
// and repaints only when something it draws would change.
class OutputMeter : public juce::Component, public juce::Timer
{
public:
    OutputMeter (const std::atomic<float>& outputLevel, const std::atomic<int>& activeVoiceCount);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    static constexpr int historySize = 128;

    const std::atomic<float>* levelSource;
    const std::atomic<int>* voiceCountSource;
    std::array<float, historySize> history {};
    int writeIndex = 0; // the next slot written, so also the oldest entry
    float smoothedLevel = 0.0f;

private:
    // What a paint shows, to tell a tick that changes nothing visible from one that does.
    struct Look
    {
        juce::String levelText;
        int voices = -1;
        float barPosition = -1.0f;
        float graphLevel = -1.0f; // the position every graph point sits at, or -1 while they differ

        bool looksLike (const Look& other) const;
    };
    Look currentLook (int voices) const;
    juce::String levelText() const;
    void drawHistory (juce::Graphics& g, juce::Rectangle<float> box);

    Look requestedLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputMeter)
};
} // namespace mvlt
