#pragma once

#include <juce_graphics/juce_graphics.h>

// Lettering as the page uses it: sheets of black lettering on transparency, each cut out through a
// box listed in a JSON atlas, the eight effect wordmarks and the maker's logotype.
namespace LetteringArt
{
struct Fonts
{
    juce::Typeface::Ptr label;    // Archivo SemiBold
    juce::Typeface::Ptr wordmark; // Archivo ExtraBold
};

Fonts loadFonts (const juce::File& folder);

// One sheet: its lettering is placed by a shelf packer around boxes that are fixed in advance.
class Sheet
{
public:
    Sheet (juce::String fileName, int width, int height);

    // Lettering fitted into a box that is given.
    void placeAt (const juce::String& key, const juce::String& text, juce::Rectangle<int> box);
    // Lettering at a font height, in a box of the given height as wide as the text needs.
    void place (const juce::String& key, const juce::String& text, float fontHeight, int boxHeight);
    // The font height at which the text fits the box, so that a bank's other rows can match it.
    float fittingFontHeight (const juce::String& text, juce::Rectangle<int> box) const;

    juce::Image paint() const;
    // Adds {"file", "size", "box"} per entry to the atlas, keyed by each entry's key.
    void addTo (juce::DynamicObject& atlas) const;

    const juce::String fileName;
    const int width, height;

    struct Entry
    {
        juce::String key, text;
        juce::Rectangle<int> box;
        float fontHeight = 0.0f; // 0: fitted to the box
    };
    std::vector<Entry> entries;

private:
    juce::Rectangle<int> freeSpot (int boxWidth, int boxHeight);
    juce::Path glyphs (const juce::String& text) const;

    juce::Typeface::Ptr typeface;
    juce::Point<int> cursor;
    int rowHeight = 0;

    friend Sheet makeSheet (const Fonts&, juce::String, int, int);
};

Sheet makeSheet (const Fonts& fonts, juce::String fileName, int width, int height);

// The four banks of the Advanced lettering atlas and the 24 captions of the panel's own atlas.
std::vector<Sheet> advancedSheets (const Fonts& fonts);
Sheet captionSheet (const Fonts& fonts);

juce::Image wordmarkSheet (const Fonts& fonts);
juce::Image logotype (const Fonts& fonts);

// Where each effect wordmark lies in its sheet (left, top, width, height).
struct Wordmark
{
    const char* name;
    juce::Rectangle<int> box;
};
extern const Wordmark wordmarks[8];
} // namespace LetteringArt
