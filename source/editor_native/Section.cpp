/*
 * Paints a section panel: a tint inset by one pixel at each side, accent corner marks while
 * modified is set, and then the title in the section's colour.
 */
#include "Section.h"
#include "FaceDrawing.h"
#include "Palette.h"

Section::Section (const juce::String& sectionTitle, juce::Colour sectionColour) : title (sectionTitle), colour (sectionColour)
{
}

void Section::paint (juce::Graphics& g)
{
    const auto body = getLocalBounds().toFloat().withTrimmedLeft (1.0f).withTrimmedRight (1.0f);
    mvlt::fillSectionTint (g, body);
    if (modified)
        mvlt::drawCornerMarks (g, body.reduced (3.0f), mvlt::Palette::accent, 13.0f);
    mvlt::drawSectionTitle (g, body.reduced (12.0f, 8.0f), title, colour);
}
