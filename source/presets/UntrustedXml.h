#pragma once

#include <juce_core/juce_core.h>

// Parses XML that came from outside (a preset file, a host's saved state, a settings file). JUCE's
// parser recurses once per nested element, expands entities a document type declares, misreads some
// documents (or reads them for ever) and takes time that grows faster than the text, so expat reads
// the text first: only a document it reads to the end, with no document type, no element nested
// deeper than any file of ours, and nothing JUCE reads otherwise or slowly, is handed to JUCE.
// Parsing from text leaves JUCE no file to resolve an external reference against.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);
