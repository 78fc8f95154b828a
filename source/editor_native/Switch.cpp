/*
 * A toggle chip lit in its section's colour when on. It is bound to its parameter only where the
 * tree has that id; otherwise it is an unbound toggle.
 */
#include "Switch.h"

namespace mvlt
{
Switch::Switch (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, const juce::String& caption,
                juce::Colour sectionColour)
    : juce::ToggleButton (caption)
{
    setColour (juce::TextButton::buttonOnColourId, sectionColour);
    if (tree.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (tree, parameterId, *this);
}
} // namespace mvlt
