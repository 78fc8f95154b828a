#include "presets/UntrustedXml.h"
#include <gtest/gtest.h>

namespace
{
// Elements nested depth deep around the given innermost text.
juce::String nested (int depth, const juce::String& inside = {})
{
    return juce::String::repeatedString ("<a>", depth) + inside + juce::String::repeatedString ("</a>", depth);
}
} // namespace

// The parser recurses per element: text nested this deep used to overflow the stack.
TEST (UntrustedXml, RefusesDeepNestingBeforeParsingAndReadsEverythingElse)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool parsed;
    };
    const Case cases[] {
        { "100,000 levels", nested (100000), false },
        { "64 levels", nested (64), true },
        { "65 levels", nested (65), false },
        { "64 levels around an element that closes itself", nested (64, "<b/>"), true },
        { "siblings do not nest", "<r>" + juce::String::repeatedString ("<a></a><b x=\"1\"/>", 1000) + "</r>", true },
        { "tags in a comment", nested (10, "<!--" + juce::String::repeatedString ("<a>", 100) + "-->"), true },
        { "tags in CDATA", nested (10, "<![CDATA[" + juce::String::repeatedString ("<a>", 100) + "]]>"), true },
        { "a processing instruction", "<?xml version=\"1.0\"?><?x <a><a><a>?>" + nested (62), true },
        { "quoted '>' and '/' in attributes", nested (60, "<b x=\"/>\" y='>'><c z=\"<a>\"/></b>"), true },
        { "quotes do not hide real depth", juce::String::repeatedString ("<a q=\"'\">", 65) + juce::String::repeatedString ("</a>", 65), false },
        { "a document type", "<!DOCTYPE a><a/>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseUntrustedXml (c.text) != nullptr, c.parsed) << c.what;
}
