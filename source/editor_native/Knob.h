#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace mvlt
{
// A dial bound to one parameter, with its caption below. From the pointer's entry until it leaves, and
// from the start of a drag, the caption gives way to the parameter's value; after a drag that ends
// away from the knob the value stays 700 ms. The face writes the public members after construction and
// then calls resized() and repaint() itself.
class Knob : public juce::Component, public juce::Slider::Listener, public juce::Timer
{
public:
    // An id that names no parameter still makes a knob: it moves without effect and shows its caption.
    Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& caption,
          juce::Colour sectionColour, int envelopeStage);
    ~Knob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void timerCallback() override;

    juce::Slider slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::RangedAudioParameter* parameter = nullptr;
    juce::String label;
    int envelopeGlyph = 0; // 0 none, 1 attack, 2 decay, 3 sustain, 4 release
    int labelHeight = 13;
    bool showValue = false;

protected:
    // Where the pointer is, as JUCE's mouse sources see it.
    virtual bool isPointerOverKnob() const;
    virtual bool isButtonHeldOnSlider() const;

private:
    void show();
    void hide();
    juce::String valueText() const;

    bool dragging = false;   // the attachment holds a host gesture open from drag start to drag end
    double shownValue = 0.0; // the slider value whose text was last asked to be drawn

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace mvlt
