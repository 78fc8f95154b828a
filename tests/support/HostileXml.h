#pragma once

#include <juce_core/juce_core.h>

// Elements nested far past any parser's stack, opened inside an element whose start tag holds a
// comment with a quote in it: a scanner that tracks quotes inside tags sees one open quote and none
// of the elements after it, while JUCE's parser skips the comment and recurses into every one.
inline juce::String nestedBehindQuotedComment (int depth = 200000)
{
    return "<q <!-- \" -->>" + juce::String::repeatedString ("<p>", depth);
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
