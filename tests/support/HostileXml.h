#pragma once

#include <juce_core/juce_core.h>

// Elements nested far past any parser's stack, opened inside an element whose start tag holds a
// comment with a quote in it: a scanner that tracks quotes inside tags sees one open quote and none
// of the elements after it, while JUCE's parser skips the comment and recurses into every one.
inline juce::String nestedBehindQuotedComment (int depth = 200000)
{
    return "<q <!-- \" -->>" + juce::String::repeatedString ("<p>", depth);
}

// One attribute holding `length` bytes of text followed by `references` references: JUCE's parser
// copies the value once for every reference.
inline juce::String textThenReferences (int length, int references)
{
    return "<a x=\"" + juce::String::repeatedString ("x", length) + juce::String::repeatedString ("&lt;", references) + "\"/>";
}

// Empty elements under one root, every one with a name of its own: JUCE's parser keeps every name
// in one sorted pool.
inline juce::String distinctNames (int count)
{
    juce::MemoryOutputStream text;
    text << "<r>";
    for (int i = 0; i < count; ++i)
        text << "<n" << i << "/>";
    text << "</r>";
    return text.toString();
}

// The framework's state block written byte by byte, for texts its own writer would not produce.
inline juce::MemoryBlock rawStateBlock (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (xmlText.getNumBytesAsUTF8()));
    out << xmlText;
    out.writeByte (0);
    return out.getMemoryBlock();
}
