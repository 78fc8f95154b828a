#pragma once

#include <juce_core/juce_core.h>

// Parses XML that came from outside (a preset file, a host's saved state). This system writes no
// document type, and JUCE's entity expansion can loop on a crafted one, so text holding one is
// refused; parsing from text leaves JUCE no file to resolve an external reference against. JUCE's
// parser recurses once per nested element, so text whose elements nest deeper than any file of ours
// is refused before parsing instead of overflowing the stack.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);
