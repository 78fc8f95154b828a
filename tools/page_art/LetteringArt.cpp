/*
 * Renders lettering for the page as black glyph outlines on transparent images, from two font
 * files that loadFonts reads (the process exits if either cannot be read). A Sheet starts with a
 * few hand-placed boxes from placeAt, then place packs further words around them in rows through
 * freeSpot; paint draws every entry, and addTo writes each entry's box into a shared atlas object
 * keyed by its name. advancedSheets and captionSheet build the label sheets this way, while
 * wordmarkSheet and logotype draw fixed artwork directly, with the words fitted into given boxes.
 */
#include "LetteringArt.h"

#include <cmath>

namespace LetteringArt
{
namespace
{
// Clear space kept between every sheet edge and the packed lettering.
constexpr int margin = 24;
// Space kept between neighbouring boxes, and between rows.
constexpr int gap = 18;

// The typeface is built from the file's bytes in memory; a file that cannot be read ends the whole
// program with exit code 1 instead of returning an empty typeface.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
    {
        std::fprintf (stderr, "page art: cannot read %s\n", file.getFullPathName().toRawUTF8());
        std::exit (1);
    }
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// The line is laid out from the origin, so the baseline sits at y = 0 and the capitals reach into
// negative y; tracking goes to the font's extra kerning factor.
juce::Path textPath (juce::Typeface::Ptr typeface, const juce::String& text, float fontHeight, float tracking = 0.0f)
{
    juce::Font font (typeface);
    font.setHeight (fontHeight);
    font.setExtraKerningFactor (tracking);
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    arrangement.createPath (path);
    return path;
}

// Scales and centres a path into a box, keeping its proportions, with a margin of the box's height.
juce::AffineTransform fitting (const juce::Path& path, juce::Rectangle<float> box, float marginFraction)
{
    // Example: a 400 by 100 box with marginFraction 0.1 loses 10 on every side, leaving 380 by 80;
    // a path 200 by 50 then scales by min (1.9, 1.6) = 1.6, and its centre lands on the box's
    // centre.
    const auto bounds = path.getBounds();
    const auto inner = box.reduced (box.getHeight() * marginFraction);
    const auto scale = std::min (inner.getWidth() / bounds.getWidth(), inner.getHeight() / bounds.getHeight());
    return juce::AffineTransform::translation (-bounds.getCentreX(), -bounds.getCentreY()).scaled (scale).translated (box.getCentre());
}

// The margin around lettering, as a fraction of its box's height, shared by fittingFontHeight,
// place and paint so that a measured box and its drawing agree.
constexpr float padding = 0.16f;
} // namespace

Fonts loadFonts (const juce::File& folder)
{
    return { loadTypeface (folder.getChildFile ("Archivo-Label.ttf")), loadTypeface (folder.getChildFile ("Archivo-Wordmark.ttf")) };
}

Sheet::Sheet (juce::String name, int sheetWidth, int sheetHeight)
    : fileName (std::move (name)), width (sheetWidth), height (sheetHeight), cursor (margin, margin)
{
}

// Every sheet draws in the label font; only wordmarkSheet and logotype use the wordmark font.
Sheet makeSheet (const Fonts& fonts, juce::String fileName, int width, int height)
{
    Sheet sheet (std::move (fileName), width, height);
    sheet.typeface = fonts.label;
    return sheet;
}

// Glyphs are always laid out at a reference height of 100, so a font height h scales them by h /
// 100.
juce::Path Sheet::glyphs (const juce::String& text) const { return textPath (typeface, text, 100.0f); }

// Returns the font height at which the text just fits the box less the padding on each side.
// Example: a box 130 high loses 20.8 per side; a word 400 wide and 70 high at height 100, in an
// inner area 394.4 by 88.4, gives 100 × min (0.986, 1.263), about 98.6.
float Sheet::fittingFontHeight (const juce::String& text, juce::Rectangle<int> box) const
{
    const auto bounds = glyphs (text).getBounds();
    const auto inner = box.toFloat().reduced (box.getHeight() * padding);
    return 100.0f * std::min (inner.getWidth() / bounds.getWidth(), inner.getHeight() / bounds.getHeight());
}

// Stores the box as given, without a font height, so the entry keeps Entry's default height; paint
// fits into its box every entry whose height is not positive.
void Sheet::placeAt (const juce::String& key, const juce::String& text, juce::Rectangle<int> box)
{
    entries.push_back ({ key, text, box });
}

// Moves the cursor along the current row until the box clears every entry, widened by the gap,
// wrapping to a new row below the tallest box of this row when the right margin is reached. Each
// retry either advances x past a taken box or wraps down by at least the gap, so a box too wide or
// too tall for the sheet ends at the exit below.
juce::Rectangle<int> Sheet::freeSpot (int boxWidth, int boxHeight)
{
    for (;;)
    {
        if (cursor.x + boxWidth > width - margin)
        {
            // After a wrap with no packed box in the row, rowHeight is still 0 and the cursor
            // drops by the gap alone.
            cursor = { margin, cursor.y + rowHeight + gap };
            rowHeight = 0;
        }
        if (cursor.y + boxHeight > height - margin)
        {
            std::fprintf (stderr, "page art: lettering does not fit %s\n", fileName.toRawUTF8());
            std::exit (1);
        }
        const juce::Rectangle<int> spot (cursor.x, cursor.y, boxWidth, boxHeight);
        // Fixed boxes from placeAt count here too, so packed words flow around them; the widened
        // test also keeps a box below a taller neighbour clear of it.
        const auto taken = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e) { return e.box.expanded (gap).intersects (spot); });
        if (taken == entries.end())
            return spot;
        cursor.x = taken->box.getRight() + gap;
    }
}

void Sheet::place (const juce::String& key, const juce::String& text, float fontHeight, int boxHeight)
{
    // Width of the glyphs alone at the requested height; the box adds padding of 0.16 of its
    // height on each side. Example: text 200 wide in a box 84 high becomes ceil (200 + 26.88) =
    // 227.
    const auto textWidth = glyphs (text).getBounds().getWidth() * fontHeight / 100.0f;
    const auto boxWidth = static_cast<int> (std::ceil (textWidth + 2.0f * padding * static_cast<float> (boxHeight)));
    const auto spot = freeSpot (boxWidth, boxHeight);
    entries.push_back ({ key, text, spot, fontHeight });
    cursor.x = spot.getRight() + gap;
    // The row's height grows only through place, so fixed boxes skipped over do not deepen the
    // row.
    rowHeight = std::max (rowHeight, boxHeight);
}

juce::Image Sheet::paint() const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    // Packed lettering keeps its bank's font height and stands on a common baseline, centred on the
    // capitals, so descenders do not shrink a word.
    const auto capitals = glyphs ("H").getBounds();
    for (const auto& entry : entries)
    {
        const auto path = glyphs (entry.text);
        if (entry.fontHeight <= 0.0f)
        {
            // Entries without a positive font height are scaled to fill their box, each by its own
            // bounds.
            g.fillPath (path, fitting (path, entry.box.toFloat(), padding));
            continue;
        }
        const auto scale = entry.fontHeight / 100.0f;
        const auto bounds = path.getBounds();
        const auto box = entry.box.toFloat();
        g.fillPath (path, juce::AffineTransform::translation (-bounds.getCentreX(), -capitals.getCentreY())
                              .scaled (scale)
                              .translated (box.getCentreX(), box.getCentreY()));
    }
    return image;
}

// Each entry adds a record of its sheet's file name, size and box under its key; a key already in
// the atlas is overwritten by the later one.
void Sheet::addTo (juce::DynamicObject& atlas) const
{
    for (const auto& entry : entries)
    {
        auto* record = new juce::DynamicObject();
        record->setProperty ("file", fileName);
        record->setProperty ("size", juce::Array<juce::var> { width, height });
        record->setProperty ("box", juce::Array<juce::var> { entry.box.getX(), entry.box.getY(), entry.box.getWidth(), entry.box.getHeight() });
        atlas.setProperty (entry.key, juce::var (record));
    }
}

std::vector<Sheet> advancedSheets (const Fonts& fonts)
{
    // Builds one bank's sheet: the telling entry is placed in its given box and sets the title
    // height by fitting that box, the other titles are packed at that height in boxes of the same
    // height, and the labels at labelHeight, or at the title height when labelHeight is 0. Names
    // equal to the telling key are skipped so it is not placed twice.
    const auto bank = [&] (const char* name, const char* file, int width, int height, juce::StringArray titles, juce::StringArray labels,
                           const char* tellingKey, juce::Rectangle<int> tellingBox, float labelHeight, int labelBoxHeight) {
        auto sheet = makeSheet (fonts, file, width, height);
        const auto prefix = juce::String (name) + ":";
        const auto tellingText = juce::String (tellingKey).fromFirstOccurrenceOf (":", false, false);
        sheet.placeAt (tellingKey, tellingText, tellingBox);
        const auto titleHeight = sheet.fittingFontHeight (tellingText, tellingBox);
        for (const auto& title : titles)
            if (prefix + title != tellingKey)
                sheet.place (prefix + title, title, titleHeight, tellingBox.getHeight());
        for (const auto& label : labels)
            if (prefix + label != tellingKey)
                sheet.place (prefix + label, label, labelHeight > 0 ? labelHeight : titleHeight, labelBoxHeight);
        return sheet;
    };

    std::vector<Sheet> sheets;
    sheets.push_back (bank ("synth", "labels-synth.png", 1536, 1024, { "OSCILLATORS", "FILTER", "AMPLIFIER" },
                            { "Oscillator A", "Cutoff", "Attack", "Oscillator B", "Resonance", "Decay", "Pulse width", "Envelope amount",
                              "Sustain", "Fine tune", "Key tracking", "Release" },
                            "synth:OSCILLATORS", { 42, 121, 436, 130 }, 58.0f, 84));
    // The modulation bank mirrors the synthesis bank's type: its titles fit the same box.
    sheets.push_back (bank ("mod", "labels-mod.png", 1536, 1024, { "MODULATION", "VOICE", "PERFORMANCE" },
                            { "LFO rate", "Detune", "Time", "LFO depth", "Glide time", "Output", "Poly mod", "Voice spread", "Pitch bend",
                              "Drift", "Velocity", "Aftertouch" },
                            "mod:MODULATION", { 42, 121, 436, 130 }, 58.0f, 84));
    // The modes bank's telling entry is the label Tube, so its titles and labels all share Tube's
    // fitted height, in boxes 46 high.
    auto modes = bank ("modes", "labels-modes.png", 1340, 1174, { "SYNTHESIS", "MODULATION", "EFFECTS", "MAIN CONTROLS" },
                       { "Tube", "Tape", "Op amp", "Fold", "Sample", "Digital", "Reverse", "Stutter", "Repeat", "Shuffle", "Chorus", "Flanger",
                         "Phaser", "Classic", "Crystal", "BBD", "Pitch", "Low pass", "Band pass", "Spectral", "Plate", "Spring", "Hall", "Room" },
                       "modes:Tube", { 113, 308, 139, 46 }, 0.0f, 46);
    sheets.push_back (std::move (modes));
    // The main sheet places two fixed words, then packs its labels at the height that fits TONE
    // into its 71 high box.
    auto main = makeSheet (fonts, "labels-main.png", 1448, 1086);
    main.placeAt ("main:TONE", "TONE", { 78, 89, 212, 71 });
    main.placeAt ("main:ADVANCED", "ADVANCED", { 746, 724, 324, 74 });
    const auto mainHeight = main.fittingFontHeight ("TONE", { 78, 89, 212, 71 });
    for (const auto* label : { "MIX", "BITS", "NOISE", "RATE", "DEPTH", "SIZE", "TEXTURE", "FREQ", "MOTION", "TIME", "FEEDBACK", "GLIDE", "OUTPUT",
                               "PITCH", "MOD", "MAIN CONTROLS", "FINE", "LEVEL" })
        main.place (juce::String ("main:") + label, label, mainHeight, 71);
    sheets.push_back (std::move (main));
    return sheets;
}

// The caption keys carry no prefix, unlike the bank sheets' keys.
Sheet captionSheet (const Fonts& fonts)
{
    auto sheet = makeSheet (fonts, "labels-complete.png", 1536, 1024);
    for (const auto* caption : { "Mix", "Drive", "Tone", "Rate", "Depth", "Time", "Feedback", "Size", "Decay", "Damping", "Spread", "Resonance",
                                 "Pitch", "Input", "Output", "Noise", "Frequency", "Amount", "Threshold", "Ratio", "Tilt", "Wow", "Texture", "Width" })
        sheet.place (caption, caption, 58.0f, 84);
    return sheet;
}

// Boxes on the 1024 by 1536 wordmark sheet; wordmarkSheet reaches them by index, in this order.
const Wordmark wordmarks[8] { { "DRIVE", { 25, 209, 480, 188 } }, { "LOFI", { 535, 211, 463, 188 } },   { "CHOP", { 23, 515, 480, 186 } },
                              { "GRAIN", { 537, 510, 465, 197 } }, { "VIBE", { 25, 796, 478, 219 } },   { "SCAN", { 537, 850, 464, 129 } },
                              { "DELAY", { 25, 1176, 477, 191 } }, { "SPACE", { 514, 1151, 493, 216 } } };

juce::Image wordmarkSheet (const Fonts& fonts)
{
    juce::Image sheet (juce::Image::ARGB, 1024, 1536, true);
    juce::Graphics g (sheet);
    g.setColour (juce::Colours::black);
    // A fixed seed, so the GRAIN dots come out the same on every run.
    juce::Random random (3301);

    const auto word = [&] (const char* text, float tracking = 0.0f) { return textPath (fonts.wordmark, text, 100.0f, tracking); };
    const auto box = [] (int i) { return wordmarks[i].box.toFloat(); };

    { // DRIVE leans forward, pushed by three speed lines.
        auto path = word ("DRIVE");
        // Glyphs stand above the baseline at negative y, so a negative x shear moves their tops
        // right: the word leans forward.
        path.applyTransform (juce::AffineTransform::shear (-0.22f, 0.0f));
        auto lines = path;
        const auto b = path.getBounds();
        for (int i = 0; i < 3; ++i)
        {
            const auto y = b.getY() + b.getHeight() * (0.22f + 0.28f * static_cast<float> (i));
            juce::Path line;
            // Each line tapers from 3 px at its far end to 12 px where it meets the letters, and
            // starts 14 px further right than the one above, so the lines shorten downwards.
            line.addQuadrilateral (b.getX() - 62.0f + 14.0f * static_cast<float> (i), y, b.getX() - 8.0f, y - 4.0f, b.getX() - 8.0f, y + 8.0f,
                                   b.getX() - 62.0f + 14.0f * static_cast<float> (i), y + 3.0f);
            lines.addPath (line);
        }
        // Fitting the letters and lines together keeps the speed lines inside the box.
        g.fillPath (lines, fitting (lines, box (0), 0.06f));
    }
    { // LOFI is drawn small and blown up without smoothing: its pixels show.
        const auto path = word ("LOFI");
        juce::Image small (juce::Image::ARGB, 58, 23, true);
        {
            juce::Graphics sg (small);
            sg.setColour (juce::Colours::black);
            sg.fillPath (path, fitting (path, small.getBounds().toFloat(), 0.04f));
        }
        const auto area = box (1).reduced (8.0f, 14.0f);
        // Low quality resampling enlarges each pixel of the 58 by 23 image into a visible block;
        // quality is set back afterwards for the words drawn later.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (small, area, juce::RectanglePlacement::centred);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    }
    { // CHOP is cut in three slanted slices, each slipped along its cut.
        const auto path = word ("CHOP");
        const auto transform = fitting (path, box (2), 0.10f);
        const auto area = box (2);
        for (int i = 0; i < 3; ++i)
        {
            // The saved state restores the clip at the end of each pass; without it the three
            // slices would intersect and nothing would be drawn after the first.
            juce::Graphics::ScopedSaveState state (g);
            const auto x0 = area.getX() + area.getWidth() * static_cast<float> (i) / 3.0f, x1 = area.getX() + area.getWidth() * static_cast<float> (i + 1) / 3.0f;
            juce::Path slice;
            // Top corners sit 26 px right of the bottom ones, so the cuts slant; the outer edges
            // of the first and last slices reach 60 px further out so the word's ends are not cut
            // off.
            slice.addQuadrilateral (x0 + 26.0f, area.getY(), x1 + 26.0f + (i == 2 ? 60.0f : 0.0f), area.getY(), x1 - 26.0f + (i == 2 ? 60.0f : 0.0f),
                                    area.getBottom(), x0 - 26.0f - (i == 0 ? 60.0f : 0.0f), area.getBottom());
            g.reduceClipRegion (slice);
            // Gaps between the slices, and each one dropped a little.
            g.fillPath (path, transform.translated (static_cast<float> (i - 1) * 5.0f, static_cast<float> (i - 1) * 6.0f));
        }
    }
    { // GRAIN is made of dots.
        const auto path = word ("GRAIN");
        const auto transform = fitting (path, box (3), 0.06f);
        juce::Path shape (path);
        shape.applyTransform (transform);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        const auto area = box (3);
        for (float y = area.getY(); y < area.getBottom(); y += 8.5f)
            for (float x = area.getX(); x < area.getRight(); x += 8.5f)
            {
                // Dots sit on an 8.5 px grid, each nudged by up to 3 px and 2.6 to 5 px in radius;
                // the word's outline clips them.
                const auto radius = 2.6f + 2.4f * random.nextFloat();
                g.fillEllipse (x + random.nextFloat() * 3.0f - radius, y + random.nextFloat() * 3.0f - radius, radius * 2.0f, radius * 2.0f);
            }
    }
    { // VIBE sways: each letter rides a wave.
        juce::Font font (fonts.wordmark);
        font.setHeight (100.0f);
        juce::GlyphArrangement letters;
        letters.addLineOfText (font, "VIBE", 0.0f, 0.0f);
        for (int i = 0; i < letters.getNumGlyphs(); ++i)
            letters.moveRangeOfGlyphs (i, 1, 3.0f * static_cast<float> (i), 7.0f * std::sin (1.6f * static_cast<float> (i) + 0.3f));
        juce::Path path;
        letters.createPath (path);
        g.fillPath (path, fitting (path, box (4), 0.06f));
    }
    { // SCAN is read out in lines that thicken downwards.
        const auto path = word ("SCAN", 0.08f);
        const auto transform = fitting (path, box (5), 0.04f);
        juce::Path shape (path);
        shape.applyTransform (transform);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        const auto area = shape.getBounds();
        // Stripes every 9 px, from 3 px thick at the top of the word to 8.5 px at its bottom,
        // clipped to the letters.
        for (float y = area.getY(), step = 0.0f; y < area.getBottom(); y += 9.0f, step += 1.0f)
            g.fillRect (area.getX(), y, area.getWidth(), 3.0f + 5.5f * (y - area.getY()) / area.getHeight());
    }
    { // DELAY trails two fading repeats.
        const auto path = word ("DELAY");
        auto all = path;
        // The fit is measured on the word plus a copy 56 px to the right, the furthest repeat, so
        // the whole trail fits the box.
        all.addPath (path, juce::AffineTransform::translation (56.0f, 0.0f));
        const auto transform = fitting (all, box (6), 0.06f);
        // Drawn from the furthest repeat at alpha 0.18, then 0.36 at 28 px, then the solid word at
        // 0, so the solid word lies on top.
        for (int i = 2; i >= 0; --i)
        {
            g.setColour (juce::Colours::black.withAlpha (i == 0 ? 1.0f : 0.36f / static_cast<float> (i)));
            g.fillPath (path, juce::AffineTransform::translation (28.0f * static_cast<float> (i), 0.0f).followedBy (transform));
        }
        g.setColour (juce::Colours::black);
    }
    { // SPACE: wide open letters around a small orbit.
        const auto path = word ("SPACE", 0.32f);
        const auto transform = fitting (path, box (7), 0.08f);
        g.fillPath (path, transform);
        juce::Path shape (path);
        shape.applyTransform (transform);
        const auto b = shape.getBounds();
        // The orbit extends 6 px past the word at each side and 18 px above and below it, stroked
        // 3 px wide.
        g.drawEllipse (b.getX() - 6.0f, b.getY() - 18.0f, b.getWidth() + 12.0f, b.getHeight() + 36.0f, 3.0f);
    }
    return sheet;
}

juce::Image logotype (const Fonts& fonts)
{
    juce::Image image (juce::Image::ARGB, 4524, 662, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    const auto path = textPath (fonts.wordmark, "TOLVARIN", 100.0f, 0.28f);
    // The margin is 0.08 of the image height, about 53 px on each side.
    g.fillPath (path, fitting (path, image.getBounds().toFloat(), 0.08f));
    return image;
}
} // namespace LetteringArt
