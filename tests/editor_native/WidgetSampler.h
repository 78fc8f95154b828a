#pragma once

#include "editor_native/EnvelopeDisplay.h"
#include "editor_native/Knob.h"
#include "editor_native/MariveltLookAndFeel.h"
#include "editor_native/OutputMeter.h"
#include "editor_native/Ribbon.h"
#include "editor_native/Section.h"
#include "editor_native/Selector.h"
#include "editor_native/Switch.h"

class MariveltAudioProcessor;

namespace mvlt
{
// Every widget of the native editor at the face's design size: live ones bound to the processor, and
// specimens of the dials, switches, buttons and menu items held in each of their drawn states, drawn
// through the editor's look-and-feel. Tests, the paint bench and review images render it.
class WidgetSampler : public juce::Component
{
public:
    explicit WidgetSampler (MariveltAudioProcessor& processor);
    ~WidgetSampler() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int designWidth = 1060;
    static constexpr int designHeight = 757;

    MariveltLookAndFeel lookAndFeel; // first, so that it outlives every widget
    std::vector<std::unique_ptr<Section>> sections;
    std::vector<std::unique_ptr<Knob>> knobs;
    std::vector<std::unique_ptr<Switch>> switches;
    std::vector<std::unique_ptr<Selector>> selectors;
    std::unique_ptr<EnvelopeDisplay> filterEnvelopeDisplay, ampEnvelopeDisplay;
    OutputMeter outputMeter;
    Ribbon ribbon;

    Knob* findKnob (const juce::String& caption) const;

private:
    struct Specimens;
    std::unique_ptr<Specimens> specimens;
    juce::AudioProcessorValueTreeState& tree;
    juce::Image background; // the glow never changes here, and filling it costs half a repaint

    Section& addSection (const juce::String& title, juce::Colour colour);
    std::unique_ptr<EnvelopeDisplay> addEnvelopeSection (const juce::String& title, const juce::String& prefix);
    Knob& addKnob (Section& section, const juce::String& parameterId, const juce::String& caption, int stage = 0);
    Switch& addSwitch (Section& section, const juce::String& parameterId, const juce::String& caption);
    Selector& addSelector (Section& section, const juce::String& parameterId, const juce::String& caption);
    Section& sectionTitled (const juce::String& title) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetSampler)
};
} // namespace mvlt
