/*
 * Checks the four embedded-font getters: each must give its own typeface with the expected family
 * and style, at exactly the height asked for. The typefaces come from a single TypefaceCache,
 * keyed by the address of the font data. The cache can be deleted and is built again on the next
 * call. inkOf renders "mmmm" and sums the alpha, which turns font weight into a number. The tests
 * can then tell the same-family Archivo fonts apart by how much ink each leaves, not only by name.
 */
#include "editor_native/EmbeddedFonts.h"
#include <gtest/gtest.h>

namespace
{
// One row per getter: a name for the trace output, the getter, and the family and style its
// typeface must report.
struct FontCase
{
    const char* name;
    juce::Font (*make) (float);
    const char* family;
    const char* style;
};

const FontCase fontCases[] = {
    { "wordmark", mvlt::wordmarkFont, "Archivo", "ExtraBold" },
    { "label", mvlt::labelFont, "Archivo", "SemiBold" },
    { "value", mvlt::valueFont, "Archivo", "Medium" },
    { "mono", mvlt::monoFont, "IBM Plex Mono", "Regular" },
};

// Sum of alpha over "mmmm" drawn at 40 px: heavier weights leave more ink.
double inkOf (const juce::Font& font)
{
    // The image starts cleared, so every pixel has alpha 0 and only glyph coverage adds to the
    // sum.
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    {
        // This Graphics lives in its own scope, so drawing is finished before the pixels are read
        // below.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("mmmm", image.getBounds(), juce::Justification::centredLeft, false);
    }
    double ink = 0.0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += pixels.getPixelColour (x, y).getFloatAlpha();
    return ink;
}
} // namespace

TEST (EmbeddedFonts, EachGetterCarriesItsOwnFontFileAtTheExactHeight)
{
    // Raw pointers are collected; four distinct entries prove that no two getters share a
    // typeface.
    std::set<juce::Typeface*> typefaces;
    for (const auto& c : fontCases)
    {
        SCOPED_TRACE (c.name);
        const auto font = c.make (13.0f);
        ASSERT_NE (font.getTypefacePtr(), nullptr);
        EXPECT_EQ (font.getTypefacePtr()->getName(), c.family);
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), c.style);
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
        // A fractional height is kept exactly.
        EXPECT_FLOAT_EQ (c.make (7.25f).getHeight(), 7.25f);
        typefaces.insert (font.getTypefacePtr().get());
    }
    EXPECT_EQ (typefaces.size(), 4u);
}

TEST (EmbeddedFonts, OneTypefacePerFontFileForTheProcess)
{
    for (const auto& c : fontCases)
    {
        SCOPED_TRACE (c.name);
        // Repeated calls at any height give the same typeface object; the height goes on the Font,
        // not into the typeface.
        EXPECT_EQ (c.make (13.0f).getTypefacePtr().get(), c.make (13.0f).getTypefacePtr().get());
        EXPECT_EQ (c.make (13.0f).getTypefacePtr().get(), c.make (40.0f).getTypefacePtr().get());
    }
    const auto cached = mvlt::valueFont (13.0f).getTypefacePtr();
    // The entry count is taken before the direct getTypeface call, so any new entry would show.
    const auto entries = mvlt::TypefaceCache::instance->typefaces.size();
    // The address is the key: another size for a cached address makes no second typeface.
    const auto* data = mvlt::TypefaceCache::instance->typefaces.begin()->first;
    // Asking again for the first cached key must return that entry's typeface and add no entry.
    const auto first = mvlt::TypefaceCache::getTypeface (data, 1);
    EXPECT_EQ (first.get(), mvlt::TypefaceCache::instance->typefaces.begin()->second.get());
    EXPECT_EQ (mvlt::TypefaceCache::instance->typefaces.size(), entries);
    EXPECT_EQ (mvlt::valueFont (13.0f).getTypefacePtr(), cached);
}

// Catches resource mix-ups and glyph-cache cross-talk between the Archivo instances, whose family
// names are the same.
TEST (EmbeddedFonts, InkCoverageOrdersWordmarkOverLabelOverValue)
{
    const double wordmark = inkOf (mvlt::wordmarkFont (40.0f));
    const double label = inkOf (mvlt::labelFont (40.0f));
    const double value = inkOf (mvlt::valueFont (40.0f));
    // Thresholds of 5% and 3% require each heavier weight to leave clearly more ink than the next
    // lighter one.
    EXPECT_GT (wordmark, label * 1.05);
    EXPECT_GT (label, value * 1.03);
    // Drawn again after the others, the value font must not pick up their cached glyphs.
    EXPECT_DOUBLE_EQ (inkOf (mvlt::valueFont (40.0f)), value);
}

TEST (EmbeddedFonts, ACacheDeletedAtShutdownIsMadeAnewAndOlderFontsStillDraw)
{
    const auto before = mvlt::valueFont (40.0f);
    const double ink = inkOf (before);
    delete mvlt::TypefaceCache::instance; // what JUCE's shutdown does with it
    // The cache is deleted and the static pointer becomes null; the next getter call must create a
    // new cache that holds just the one typeface it needed.
    ASSERT_EQ (mvlt::TypefaceCache::instance, nullptr);

    // A Font made before the deletion still holds its typeface and draws the same ink.
    EXPECT_DOUBLE_EQ (inkOf (before), ink);
    const auto after = mvlt::valueFont (40.0f);
    ASSERT_NE (mvlt::TypefaceCache::instance, nullptr);
    EXPECT_EQ (mvlt::TypefaceCache::instance->typefaces.size(), 1u);
    // The rebuilt cache gives a new typeface object with the same style.
    EXPECT_NE (after.getTypefacePtr(), before.getTypefacePtr());
    EXPECT_EQ (after.getTypefacePtr()->getStyle(), "Medium");
}
