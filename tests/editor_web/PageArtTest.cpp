// The page's generated artwork and data, as packed into the compiled archive: sizes the page's
// geometry depends on, the filmstrip's frame order, and lettering atlases that agree with their sheets.

#include "editor_web/PageArchive.h"
#include "editor_web/PageResources.h"
#include <gtest/gtest.h>

namespace
{
// Looks the name up with PageResources::find as a request path with a leading slash; a missing
// entry gives an empty block, which then decodes to an invalid image.
juce::MemoryBlock entryBytes (const juce::String& name)
{
    const auto resource = PageResources::find (PageArchive::data(), PageArchive::size(), "/" + name);
    return resource ? juce::MemoryBlock (resource->data.data(), resource->data.size()) : juce::MemoryBlock();
}

juce::Image entryImage (const juce::String& name)
{
    const auto bytes = entryBytes (name);
    // The stream reads the block in place, and the block outlives the decode.
    juce::MemoryInputStream stream (bytes, false);
    return juce::PNGImageFormat().decodeImage (stream);
}

juce::var entryJson (const juce::String& name)
{
    return juce::JSON::parse (entryBytes (name).toString());
}

// One atlas entry: its key, the sheet file it is cut from, and its rectangle on that sheet.
struct Box
{
    juce::String key;
    juce::String file;
    juce::Rectangle<int> box;
};

// Each property of the atlas object becomes one Box, its four numbers read as x, y, width and
// height; anything but an object yields no boxes.
std::vector<Box> atlasBoxes (const juce::var& atlas)
{
    std::vector<Box> boxes;
    if (auto* object = atlas.getDynamicObject())
        for (const auto& [key, entry] : object->getProperties())
        {
            const auto& b = entry["box"];
            boxes.push_back ({ key.toString(), entry["file"].toString(), { b[0], b[1], b[2], b[3] } });
        }
    return boxes;
}

// Ink of a lettering sheet must lie in its boxes, each box must hold some, and boxes must not overlap.
void expectAtlasAgreesWithSheets (const juce::var& atlas, const juce::String& folder)
{
    const auto boxes = atlasBoxes (atlas);
    // Each sheet is decoded once and shared by every box cut from it; operator[] inserts an
    // invalid image that the first box of that file replaces.
    std::map<juce::String, juce::Image> sheets;
    for (const auto& [key, file, box] : boxes)
    {
        SCOPED_TRACE (key);
        auto& sheet = sheets[file];
        if (! sheet.isValid())
            sheet = entryImage (folder + file);
        ASSERT_TRUE (sheet.isValid()) << file;
        // Every entry records its sheet's size, which must equal the decoded image's.
        const auto& size = atlas[juce::Identifier (key)]["size"];
        EXPECT_EQ (sheet.getWidth(), static_cast<int> (size[0]));
        EXPECT_EQ (sheet.getHeight(), static_cast<int> (size[1]));
        EXPECT_TRUE (sheet.getBounds().contains (box)) << box.toString();
        // Samples every second pixel in both directions, about a quarter of the box; for example,
        // a 40 by 10 box gives 20 × 5 = 100 samples, and more than 20 must be over half opaque.
        int ink = 0;
        for (int y = box.getY(); y < box.getBottom(); y += 2)
            for (int x = box.getX(); x < box.getRight(); x += 2)
                ink += sheet.getPixelAt (x, y).getAlpha() > 128;
        EXPECT_GT (ink, 20);
    }
    // Overlap is checked only between boxes on the same sheet; boxes on different sheets may share
    // coordinates.
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
        {
            if (boxes[i].file == boxes[j].file)
            {
                EXPECT_FALSE (boxes[i].box.intersects (boxes[j].box)) << boxes[i].key << " and " << boxes[j].key;
            }
        }
    // Every third pixel in both directions with any alpha at all must fall inside some box of its
    // own sheet; the assertion leaves this function at the first stray pixel, so one is reported
    // per call.
    for (const auto& [file, sheet] : sheets)
        for (int y = 0; y < sheet.getHeight(); y += 3)
            for (int x = 0; x < sheet.getWidth(); x += 3)
            {
                if (sheet.getPixelAt (x, y).getAlpha() > 0)
                {
                    ASSERT_TRUE (std::any_of (boxes.begin(), boxes.end(), [&] (const Box& b) { return b.file == file && b.box.contains (x, y); }))
                        << "ink outside every box of " << file << " at " << x << "," << y;
                }
            }
}

// Brightness as a weighted sum of red, green and blue, 0 for black and 1 for white; the pointer
// checks compare it with 0.55 and 0.25.
float luminance (juce::Colour c) { return 0.3f * c.getFloatRed() + 0.59f * c.getFloatGreen() + 0.11f * c.getFloatBlue(); }
} // namespace

TEST (PageArt, EveryImageHasTheSizeThePageIsLaidOutFor)
{
    // Pixel sizes each packed image must have; SCOPED_TRACE reports a failing image under its own
    // entry name.
    const struct
    {
        const char* entry;
        int width, height;
    } images[] {
        { "assets/knob-studies/heritage-v2/body-filmstrip.png", 4224, 3840 },
        { "assets/knob-studies/heritage-v2/fixed-light.png", 384, 384 },
        { "assets/knob-studies/heritage-v2/fixed-shadow.png", 384, 384 },
        { "assets/marivelt-atelier/faceplate-clean-v1.png", 2061, 763 },
        { "assets/tolvarin-logotype.png", 4524, 662 },
        { "assets/atelier-logos/generated-sheet.png", 1024, 1536 },
        { "assets/atelier-advanced/labels-main.png", 1448, 1086 },
        { "assets/atelier-advanced/labels-synth.png", 1536, 1024 },
        { "assets/atelier-advanced/labels-mod.png", 1536, 1024 },
        { "assets/atelier-advanced/labels-modes.png", 1340, 1174 },
        { "labels-complete.png", 1536, 1024 },
        { "assets/module-redesign/labels-complete.png", 1536, 1024 },
        { "assets/hardware/key-ivory.png", 1254, 1254 },
        { "assets/hardware/switch-off.png", 1254, 1254 },
        { "assets/hardware/switch-on.png", 1254, 1254 },
        { "assets/atelier-advanced/nav-key.png", 1986, 792 },
        { "assets/atelier-advanced/amber-button.png", 1254, 1254 },
        { "assets/atelier-advanced/synthesis-clean.png", 2172, 724 },
        { "assets/atelier-advanced/modulation-clean.png", 2172, 724 },
        { "assets/atelier-advanced/effects-clean.png", 2172, 724 },
        { "assets/module-redesign/detail-amber.png", 2172, 724 },
        { "assets/module-redesign/detail-olive.png", 2172, 724 },
        { "assets/module-redesign/detail-orange.png", 2241, 702 },
        { "assets/module-redesign/detail-ivory.png", 2243, 701 },
        { "assets/module-redesign/detail-oxide.png", 2243, 701 },
        { "assets/module-redesign/detail-petrol.png", 2243, 701 },
        { "assets/module-redesign/detail-slate.png", 2243, 701 },
        { "assets/vintage/knob.png", 512, 512 },
    };
    for (const auto& [entry, width, height] : images)
    {
        SCOPED_TRACE (entry);
        const auto image = entryImage (entry);
        // An entry that is missing or not a PNG stops that entry's checks before its size is
        // compared.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), width);
        EXPECT_EQ (image.getHeight(), height);
    }
    // The top-level caption sheet and its atlas must be byte-for-byte copies of the ones under
    // module-redesign.
    EXPECT_EQ (entryBytes ("labels-complete.png"), entryBytes ("assets/module-redesign/labels-complete.png"));
    EXPECT_EQ (entryBytes ("labels-complete.json"), entryBytes ("assets/module-redesign/labels-complete.json"));
}

TEST (PageArt, FilmstripFramesPointWhereTheirAnglesSay)
{
    const auto manifest = entryJson ("assets/knob-studies/heritage-v2/manifest.json");
    const auto strip = entryImage ("assets/knob-studies/heritage-v2/body-filmstrip.png");
    ASSERT_TRUE (strip.isValid());
    // The strip is a grid of cells 11 wide, each 384 pixels square: 4224 = 11 × 384, and 101
    // frames need 10 rows, so 3840 = 10 × 384.
    const int size = manifest["frameSize"], columns = manifest["columns"], frames = manifest["frames"];
    ASSERT_EQ (size, 384);
    // Frames 99 and 100 fill columns 0 and 1 of row 9, so the cell at column 10 of row 9, probed
    // at its centre at the end, lies past the last frame.
    ASSERT_EQ (columns, 11);
    ASSERT_EQ (frames, 101);
    // The manifest gives the centre and diameter as fractions of a cell; they are scaled here to
    // pixels within one cell.
    const auto pivotX = static_cast<float> (manifest["center"][0]) * size, pivotY = static_cast<float> (manifest["center"][1]) * size;
    const auto bodyRadius = static_cast<float> (manifest["diameter"]) * size * 0.5f;

    // A point of frame f at an angle (degrees clockwise from straight up) and a fraction of the radius.
    const auto probe = [&] (int frame, float degrees, float radius) {
        const auto a = juce::degreesToRadians (degrees);
        // Zero degrees points up, so y falls as cos grows; positive angles turn clockwise towards
        // larger x.
        const auto x = pivotX + radius * bodyRadius * std::sin (a), y = pivotY - radius * bodyRadius * std::cos (a);
        // Frame f sits at column f % 11 and row f / 11; frame 25, for example, starts at x = 3 ×
        // 384 = 1152 and y = 2 × 384 = 768.
        return strip.getPixelAt ((frame % columns) * size + juce::roundToInt (x), (frame / columns) * size + juce::roundToInt (y));
    };
    // Each frame turns the pointer 2.7 degrees on from -135: frame 25 points at -135 + 25 × 2.7 =
    // -67.5, frame 50 straight up, and frame 100 at 135.
    for (const auto& [frame, pointer] : std::initializer_list<std::pair<int, float>> { { 0, -135.0f }, { 25, -67.5f }, { 50, 0.0f }, { 100, 135.0f } })
    {
        SCOPED_TRACE (frame);
        // The pointer is light paint on a dark body, on the cap and on the skirt alike.
        for (const auto radius : { 0.25f, 0.75f })
        {
            EXPECT_GT (luminance (probe (frame, pointer, radius)), 0.55f) << radius;
            EXPECT_EQ (probe (frame, pointer, radius).getAlpha(), 255);
            // At 25 degrees either side of the pointer, on the skirt, the body must stay dark.
            EXPECT_LT (luminance (probe (frame, pointer + 25.0f, 0.75f)), 0.25f);
            EXPECT_LT (luminance (probe (frame, pointer - 25.0f, 0.75f)), 0.25f);
        }
        // Nothing outside the body.
        EXPECT_EQ (probe (frame, 45.0f, 1.08f).getAlpha(), 0);
    }
    // The cells past the last frame stay empty.
    EXPECT_EQ (strip.getPixelAt (10 * size + size / 2, 9 * size + size / 2).getAlpha(), 0);
}

TEST (PageArt, KnobManifestDescribesItsLayers)
{
    const auto manifest = entryJson ("assets/knob-studies/heritage-v2/manifest.json");
    // The range and step agree with 101 frames: (135 - (-135)) / 100 = 2.7 degrees per frame.
    EXPECT_EQ (static_cast<float> (manifest["minAngle"]), -135.0f);
    EXPECT_EQ (static_cast<float> (manifest["maxAngle"]), 135.0f);
    EXPECT_NEAR (static_cast<float> (manifest["step"]), 2.7f, 1e-6f);
    EXPECT_TRUE (manifest["baseHit"].toString().startsWith ("polygon("));
    for (const auto* layer : { "body-filmstrip.png", "fixed-light.png", "fixed-shadow.png" })
    {
        SCOPED_TRACE (layer);
        const auto& record = manifest["files"][layer];
        // Each layer's recorded byte count must equal the packed entry's size; the hash is checked
        // only for having 64 characters, the hex length of a SHA-256 digest.
        EXPECT_EQ (static_cast<juce::int64> (record["bytes"]), static_cast<juce::int64> (entryBytes (juce::String ("assets/knob-studies/heritage-v2/") + layer).getSize()));
        EXPECT_EQ (record["sha256"].toString().length(), 64);
    }
}

TEST (PageArt, LetteringAtlasesAgreeWithTheirSheets)
{
    const auto lettering = entryJson ("assets/atelier-advanced/lettering.json");
    ASSERT_NE (lettering.getDynamicObject(), nullptr);
    // Keys take the form bank:label, and the four bank counts, 15 + 15 + 28 + 20, add up to the 78
    // entries.
    EXPECT_EQ (lettering.getDynamicObject()->getProperties().size(), 78);
    std::map<juce::String, int> perBank;
    for (const auto& box : atlasBoxes (lettering))
        ++perBank[box.key.upToFirstOccurrenceOf (":", false, false)];
    EXPECT_EQ (perBank, (std::map<juce::String, int> { { "synth", 15 }, { "mod", 15 }, { "modes", 28 }, { "main", 20 } }));

    // The rows the page's geometry is measured from.
    const std::pair<const char*, juce::Rectangle<int>> telling[] { { "synth:OSCILLATORS", { 42, 121, 436, 130 } },
                                                                   { "main:TONE", { 78, 89, 212, 71 } },
                                                                   { "main:ADVANCED", { 746, 724, 324, 74 } },
                                                                   { "modes:Tube", { 113, 308, 139, 46 } } };
    // Each of these boxes, found by its full key, must have exactly the given position and size.
    const auto boxes = atlasBoxes (lettering);
    for (const auto& [key, expected] : telling)
    {
        const auto found = std::find_if (boxes.begin(), boxes.end(), [&] (const Box& b) { return b.key == key; });
        ASSERT_NE (found, boxes.end()) << key;
        EXPECT_EQ (found->box, expected) << key;
    }
    // File names in the atlas are relative to the folder passed here.
    expectAtlasAgreesWithSheets (lettering, "assets/atelier-advanced/");

    const auto captions = entryJson ("labels-complete.json");
    ASSERT_NE (captions.getDynamicObject(), nullptr);
    EXPECT_EQ (captions.getDynamicObject()->getProperties().size(), 24);
    // The caption atlas names sheets at the archive's top level, hence the empty folder.
    expectAtlasAgreesWithSheets (captions, "");
}

TEST (PageArt, FontsAndDataStandUnderThePagesNames)
{
    const std::pair<const char*, const char*> fonts[] { { "PanelLabel.ttf", "Archivo" },
                                                        { "assets/module-redesign/PanelLabel.ttf", "Archivo" },
                                                        { "assets/module-redesign/InstrumentSerif.ttf", "Instrument Serif" },
                                                        { "assets/module-redesign/IBMPlexMono.ttf", "IBM Plex Mono" } };
    for (const auto& [font, family] : fonts)
    {
        const auto bytes = entryBytes (font);
        ASSERT_GT (bytes.getSize(), 1000u) << font;
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (bytes.getData()), 0x00010000u) << font; // TrueType outlines
        // Each font must load from memory and report a name that starts with the expected family.
        const auto typeface = juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize());
        ASSERT_NE (typeface, nullptr) << font;
        EXPECT_TRUE (typeface->getName().startsWith (family)) << font << " is " << typeface->getName(); // "Archivo SemiBold" may name its weight
    }
    // The top-level label font must be a byte-for-byte copy of the one under module-redesign.
    EXPECT_EQ (entryBytes ("PanelLabel.ttf"), entryBytes ("assets/module-redesign/PanelLabel.ttf"));

    const auto modules = entryJson ("module-review-data.json")["modules"];
    // There must be exactly eight modules, and the joined name/plate pairs fix both their order
    // and their plates; two modules share ivory.
    ASSERT_EQ (modules.size(), 8);
    juce::StringArray names;
    for (const auto& module : *modules.getArray())
        names.add (module["name"].toString() + "/" + module["plate"].toString());
    EXPECT_EQ (names.joinIntoString (" "), "Drive/amber Lofi/oxide Chop/orange Vibe/petrol Grain/olive Delay/ivory Scan/slate Space/ivory");
}
