#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>
#include <unordered_map>

// The editor's four compiled-in fonts. Every font carries its typeface object: the three Archivo
// instances share a family name, so no font may be looked up by name. Message thread only.
namespace mvlt
{
juce::Font wordmarkFont (float height); // Archivo ExtraBold; offered, no text of the editor uses it
juce::Font labelFont (float height);    // Archivo SemiBold; offered, no text of the editor uses it
juce::Font valueFont (float height);    // Archivo Medium: every text of the editor but the mono ones
juce::Font monoFont (float height);     // IBM Plex Mono Regular: subtitle, ribbon labels, preset counter

// A font of the given height from the cached typeface of the font file at data; a plain font of that
// height when no typeface could be made from the file.
juce::Font makeEmbeddedFont (const void* data, size_t size, float height);

// One typeface per font file for the process, made on first request; JUCE deletes the cache when it
// shuts down its GUI support, and a later request starts a new one. Fonts made earlier keep their own
// reference to their typeface.
class TypefaceCache : public juce::DeletedAtShutdown
{
public:
    ~TypefaceCache() override;

    // Keyed by the address alone: a second request with another size gets the first typeface. Whatever
    // JUCE returns, an empty pointer included, is kept and never asked for again.
    static juce::Typeface::Ptr getTypeface (const void* data, size_t size);

    std::unordered_map<const void*, juce::Typeface::Ptr> typefaces;
    static inline TypefaceCache* instance = nullptr;
};
} // namespace mvlt
