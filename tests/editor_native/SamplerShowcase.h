#pragma once

#include "WidgetSampler.h"
#include "processor/MariveltAudioProcessor.h"
#include <cmath>

// Puts the sampler's live widgets into a busy, repeatable state: a played phrase in the meter's graph,
// a chord with two fading notes on the ribbon, one knob showing its value. The widgets' own timers are
// stopped so that only these steps move them.
inline void driveSamplerShowcase (MariveltAudioProcessor& processor, mvlt::WidgetSampler& sampler)
{
    sampler.outputMeter.stopTimer();
    sampler.ribbon.stopTimer();
    sampler.filterEnvelopeDisplay->stopTimer();
    sampler.ampEnvelopeDisplay->stopTimer();

    processor.activeVoiceCount = 6;
    for (int tick = 0; tick < mvlt::OutputMeter::historySize; ++tick)
    {
        const int sinceStrike = tick % 32;
        processor.outputLevel = 0.85f * std::exp (-(float) sinceStrike / 9.0f) + 0.04f;
        sampler.outputMeter.timerCallback();
    }

    const auto hold = [&] (std::initializer_list<int> notes)
    {
        processor.heldNoteMask[0] = 0;
        processor.heldNoteMask[1] = 0;
        for (const int note : notes)
            processor.heldNoteMask[(size_t) (note / 64)] |= juce::uint64 (1) << (note % 64);
    };
    hold ({ 43, 55, 62, 67, 71, 74, 79 });
    sampler.ribbon.timerCallback();
    hold ({ 43, 55, 62, 67, 71 });
    for (int tick = 0; tick < 10; ++tick)
        sampler.ribbon.timerCallback();

    sampler.findKnob ("Cutoff")->sliderDragStarted (nullptr);
    sampler.filterEnvelopeDisplay->timerCallback();
    sampler.ampEnvelopeDisplay->timerCallback();
}
