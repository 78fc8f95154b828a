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

// `count` empty elements with a character before each, put at the end of the document's root: the
// shape of text that JUCE's parser makes the most elements of.
inline juce::String withEmptyElementsInText (const juce::String& document, int count)
{
    const auto end = document.lastIndexOf ("</");
    return document.substring (0, end) + juce::String::repeatedString ("x<b/>", count) + document.substring (end);
}

// A user preset whose elements have names no file but the given one uses: JUCE's parser keeps every
// name of every file it reads in one pool for the process.
inline juce::String presetWithNamesOfItsOwn (int file, int count)
{
    juce::MemoryOutputStream text;
    text << "<marivelt name=\"Crafted " << file << "\">";
    for (int i = 0; i < count; ++i)
        text << "<f" << file << "n" << i << "/>";
    text << "</marivelt>";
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
