#pragma once

#include <juce_core/juce_core.h>

// Parses XML that came from outside (a preset file, a host's saved state, a settings file). JUCE's
// parser recurses once per nested element and expands entities a document type declares, so expat
// reads the text first: only a document it reads to the end, with no document type and no element
// nested deeper than any file of ours, is handed to JUCE, and only with few enough references and
// attributes for JUCE to read it promptly. Parsing from text leaves JUCE no file to resolve an external reference
// against.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);
