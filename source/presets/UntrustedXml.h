#pragma once

#include <juce_core/juce_core.h>
#include <initializer_list>
#include <string>
#include <unordered_set>

// Parses XML that came from outside (a preset file, a host's saved state, a settings file). JUCE's
// parser recurses once per nested element, expands entities a document type declares, misreads some
// documents (or reads them for ever) and takes time that grows faster than the text, so expat reads
// the text first: only a document it reads to the end, with no document type, no element nested
// deeper than any file of ours, and nothing JUCE reads otherwise or slowly, is handed to JUCE.
// Parsing from text leaves JUCE no file to resolve an external reference against.

// Larger texts are refused unread: our files and states are a few kilobytes.
inline constexpr size_t maxUntrustedXmlBytes = 1 << 20;

// The element and attribute names a run of documents (a folder's scan) may bring between them.
// JUCE keeps every name it reads in one sorted pool for the whole process, cleared of unused names
// at most every 30 seconds, and copies the pool's tail for each new name: documents with names of
// their own cost the square of all their names. Names given at the start are free.
struct XmlNameBudget
{
    XmlNameBudget (std::initializer_list<const char*> usualNames, size_t newNames);

    std::unordered_set<std::string> names;
    size_t limit;
};

// With a budget, a document whose new names would pass it is refused, and an accepted one's names
// are added to it.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, XmlNameBudget* budget = nullptr);
