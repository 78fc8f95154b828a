/*
 * Builds a rotary dial attached to one parameter whose caption turns into the value text while the
 * knob is hovered or dragged. Mouse and slider callbacks call show and hide, and the timer only
 * ends the linger after a drag that finishes off the knob. resized gives the slider what is left
 * after the caption band and, for envelope knobs, the glyph band; paint draws the glyph and
 * caption into those same bands.
 */
#include "Knob.h"
#include "EmbeddedFonts.h"
#include "FaceDrawing.h"
#include "Palette.h"

namespace mvlt
{
namespace
{
constexpr int glyphBand = 13;
constexpr int valueLingerMs = 700;
} // namespace

Knob::Knob (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& caption,
            juce::Colour sectionColour, int envelopeStage)
    : label (caption), envelopeGlyph (envelopeStage)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRotaryParameters (3.7699115f, 8.796459f, true); // 1.2π to 2.8π: 216° through the top to 144°
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, sectionColour);
    slider.setVelocityBasedMode (false);
    slider.addListener (this);
    addAndMakeVisible (slider);

    // Without a parameter no attachment is made, so the slider moves freely and paint keeps the
    // caption.
    parameter = tree.getParameter (parameterId);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, parameterId, slider);
}

Knob::~Knob()
{
    // The slider outlives this body, and the attachment goes without closing the gesture it opened.
    slider.removeListener (this);
    if (dragging && parameter != nullptr)
        parameter->endChangeGesture();
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    stopTimer();
    show();
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    // Leaving during a drag keeps the value shown; sliderDragEnded then decides whether it
    // lingers.
    if (isButtonHeldOnSlider())
        return;
    stopTimer();
    hide();
}

void Knob::sliderDragStarted (juce::Slider*)
{
    // A gesture is counted as open only when an attachment exists to open it, so the destructor
    // ends none for an unattached knob.
    dragging = attachment != nullptr;
    stopTimer();
    show();
}

void Knob::sliderDragEnded (juce::Slider*)
{
    dragging = false;
    // Released over the knob, the value stays until mouseExit hides it.
    if (! isPointerOverKnob())
        startTimer (valueLingerMs);
}

void Knob::sliderValueChanged (juce::Slider*)
{
    // The attachment may update the parameter after this listener runs: the slider holds the value.
    if (showValue && slider.getValue() != shownValue)
    {
        shownValue = slider.getValue();
        repaint();
    }
}

void Knob::timerCallback()
{
    stopTimer();
    hide();
}

void Knob::show()
{
    // show and hide repaint only on a real change of state, so repeated enter or drag events cost
    // nothing.
    if (showValue)
        return;
    showValue = true;
    shownValue = slider.getValue();
    repaint();
}

void Knob::hide()
{
    if (! showValue)
        return;
    showValue = false;
    repaint();
}

// isMouseOver (true) also counts the child slider, which covers most of the knob.
bool Knob::isPointerOverKnob() const { return isMouseOver (true); }
bool Knob::isButtonHeldOnSlider() const { return slider.isMouseButtonDown(); }

juce::String Knob::valueText() const
{
    if (parameter == nullptr)
        return {};
    const auto text = parameter->getCurrentValueAsText();
    // An empty parameter text falls back to the slider's value with two decimals.
    return text.isNotEmpty() ? text : juce::String (slider.getValue(), 2);
}

void Knob::resized()
{
    auto area = getLocalBounds();
    // labelHeight is 13 by default and 14 once placeKnobs has placed the knob.
    area.removeFromBottom (labelHeight);
    if (envelopeGlyph != 0)
        area.removeFromTop (glyphBand);
    slider.setBounds (area);
}

void Knob::paint (juce::Graphics& g)
{
    if (envelopeGlyph != 0)
    {
        // The glyph band is clamped to the knob's height, and the 13 x 9 glyph box is centred
        // within it.
        const float band = (float) juce::jmin (glyphBand, getHeight());
        const juce::Rectangle<float> box { ((float) getWidth() - 13.0f) * 0.5f, (band - 9.0f) * 0.5f, 13.0f, 9.0f };
        drawEnvelopeGlyph (g, envelopeGlyph, box, Palette::trace.withAlpha (0.55f));
    }

    const auto captionBand = getLocalBounds().removeFromBottom (juce::jmin (labelHeight, getHeight()));
    const bool value = showValue && parameter != nullptr;
    g.setFont (valueFont (value ? 11.0f : 11.5f));
    g.setColour (value ? Palette::text : Palette::textDim);
    // One line only, squeezed down to 72 % of its width before it is cut short.
    g.drawFittedText (value ? valueText() : label.toLowerCase(), captionBand, juce::Justification::centredTop, 1, 0.72f);
}
} // namespace mvlt
