/*
 * Turns each compiled-in font file into a font through one process-wide cache of typefaces, keyed
 * by the file's address, so every font from one file shares one typeface object. The four named
 * functions only hand their file's data and size to makeEmbeddedFont, which falls back to a plain
 * font when no typeface exists.
 */
#include "EmbeddedFonts.h"
#include <MariveltFonts.h>

namespace mvlt
{
// Clearing the static pointer lets the next getTypeface build a new cache after JUCE has deleted
// this one at shutdown.
TypefaceCache::~TypefaceCache() { instance = nullptr; }

juce::Typeface::Ptr TypefaceCache::getTypeface (const void* data, size_t size)
{
    if (instance == nullptr)
        instance = new TypefaceCache();

    auto& typefaces = instance->typefaces;
    if (auto found = typefaces.find (data); found != typefaces.end())
        return found->second;

    // emplace returns an iterator to the new entry, and its second member is the pointer just
    // stored.
    return typefaces.emplace (data, juce::Typeface::createSystemTypefaceFor (data, size)).first->second;
}

juce::Font makeEmbeddedFont (const void* data, size_t size, float height)
{
    // JUCE 7's Font dereferences the typeface it is given: without one, a plain font of the height.
    if (auto typeface = TypefaceCache::getTypeface (data, size))
        return juce::Font (typeface).withHeight (height);
    return juce::Font (height);
}

juce::Font wordmarkFont (float height)
{
    return makeEmbeddedFont (BinaryData::ArchivoWordmark_ttf, static_cast<size_t> (BinaryData::ArchivoWordmark_ttfSize), height);
}

juce::Font labelFont (float height)
{
    return makeEmbeddedFont (BinaryData::ArchivoLabel_ttf, static_cast<size_t> (BinaryData::ArchivoLabel_ttfSize), height);
}

juce::Font valueFont (float height)
{
    return makeEmbeddedFont (BinaryData::ArchivoValue_ttf, static_cast<size_t> (BinaryData::ArchivoValue_ttfSize), height);
}

juce::Font monoFont (float height)
{
    return makeEmbeddedFont (BinaryData::IBMPlexMonoRegular_ttf, static_cast<size_t> (BinaryData::IBMPlexMonoRegular_ttfSize), height);
}
} // namespace mvlt
