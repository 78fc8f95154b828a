#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <atomic>

namespace mvlt
{
// A lamp for every sounding note from 36 to 95 (five octaves from C2) on one thin line with octave
// ticks. A lamp lights at once and fades after its note stops. Polls the processor's held-note mask at
// 30 Hz and repaints only when a lamp moved visibly.
class Ribbon : public juce::Component, public juce::Timer
{
public:
    Ribbon (const std::atomic<juce::uint64>& heldLow, const std::atomic<juce::uint64>& heldHigh);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    static constexpr int lowestNote = 36;
    static constexpr int numKeys = 60;

    const std::atomic<juce::uint64>* heldLowSource;  // bit n: note n, 0 to 63
    const std::atomic<juce::uint64>* heldHighSource; // bit n: note 64 + n
    std::array<float, numKeys> keyLevels {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Ribbon)
};
} // namespace mvlt
