/*
 * A captioned combo box. Its items are the parameter's value strings from id 1, a JUCE combo box
 * attachment keeps the selection in step, and the lower-case caption is painted in the strip above
 * the box.
 */
#include "Selector.h"
#include "EmbeddedFonts.h"
#include "Palette.h"

namespace mvlt
{
Selector::Selector (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& caption)
    : label (caption)
{
    auto* parameter = tree.getParameter (parameterId);
    // The items come first, so the attachment's first update already selects the current value.
    if (parameter != nullptr)
        box.addItemList (parameter->getAllValueStrings(), 1);
    addAndMakeVisible (box);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (tree, parameterId, box);
}

void Selector::resized() { box.setBounds (getLocalBounds().withTrimmedTop (labelHeight)); }

void Selector::paint (juce::Graphics& g)
{
    // The caption strip is cut to the component's height, so a component shorter than labelHeight
    // still draws it within its bounds.
    g.setFont (valueFont (11.0f));
    g.setColour (Palette::textDim);
    g.drawText (label.toLowerCase(), getLocalBounds().removeFromTop (juce::jmin (labelHeight, getHeight())),
                juce::Justification::centredLeft, false);
}
} // namespace mvlt
