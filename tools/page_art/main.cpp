// Draws the page's artwork and writes its data files, each under its page entry name:
//   MariveltPageArt <output folder> <fonts folder>
// Everything is drawn from code; nothing is copied from elsewhere. The layer digests of the knob
// manifest are filled in by the build (RecordLayerDigests.cmake).

#include "KnobArt.h"
#include "LetteringArt.h"
#include "PixelArt.h"
#include "SurfaceArt.h"

namespace
{
using juce::var;

// Wraps the name/value pairs in a new DynamicObject owned by the returned reference-counted var; a
// later pair with the same name replaces the earlier one, and an empty list gives an object with
// no properties.
var object (std::initializer_list<std::pair<const char*, var>> members)
{
    auto* record = new juce::DynamicObject();
    for (const auto& [name, value] : members)
        record->setProperty (name, value);
    return var (record);
}

// Turns each C string into a string var, keeping the order given.
var strings (std::initializer_list<const char*> items)
{
    juce::Array<var> array;
    for (const auto* item : items)
        array.add (item);
    return array;
}

// Frame size, frame count, grid, angle range, centre, diameter and hit outline all come from
// KnobArt, so the manifest stays in step with the filmstrip that main draws from the same values.
var knobManifest()
{
    // The step spreads the angle range over frames - 1 gaps so that the first frame sits at
    // minAngle and the last at maxAngle; for example, a span of 300 over 101 frames gives 3 per
    // frame. The cast makes the division floating point. Each empty entry under files is keyed by
    // the name of a PNG that main writes into the same folder.
    return object ({ { "version", 2 },
                     { "frameSize", KnobArt::frameSize },
                     { "frames", KnobArt::frames },
                     { "columns", KnobArt::columns },
                     { "rows", KnobArt::rows },
                     { "minAngle", KnobArt::minAngle },
                     { "maxAngle", KnobArt::maxAngle },
                     { "step", (KnobArt::maxAngle - KnobArt::minAngle) / static_cast<float> (KnobArt::frames - 1) },
                     { "center", juce::Array<var> { KnobArt::centreX, KnobArt::centreY } },
                     { "diameter", KnobArt::diameter },
                     { "baseHit", KnobArt::outlinePolygon() },
                     { "pointerBakedIntoBody", true },
                     { "lightingRotates", false },
                     { "shadowRotates", false },
                     { "files", object ({ { "body-filmstrip.png", object ({}) }, { "fixed-light.png", object ({}) }, { "fixed-shadow.png", object ({}) } }) } });
}

// Lists the modules in a fixed order. Each plate named here has a detail-<plate>.png written by
// main, and ivory serves both Delay and Space.
var moduleReviewData()
{
    // Builds each module record with its name, model list and plate enamel name.
    const auto module = [] (const char* name, const char* plate, var models) { return object ({ { "name", name }, { "models", models }, { "plate", plate } }); };
    return object ({ { "modules",
                       juce::Array<var> { module ("Drive", "amber", strings ({ "tube", "tape", "op amp", "fold", "compress", "multiband" })),
                                          module ("Lofi", "oxide", strings ({ "sample", "tape", "digital" })),
                                          module ("Chop", "orange", strings ({ "stutter", "reverse", "shuffle" })),
                                          module ("Vibe", "petrol", strings ({ "chorus", "jun-6", "flanger", "bl-20", "phaser", "pan" })),
                                          module ("Grain", "olive", strings ({ "classic", "crystal" })),
                                          module ("Delay", "ivory", strings ({ "digital", "tape", "bbd", "pitch" })),
                                          module ("Scan", "slate", strings ({ "filter", "eq", "spectral" })),
                                          module ("Space", "ivory", strings ({ "room", "plate", "hall", "spring" })) } },
                     { "detailFixture",
                       object ({ { "A", "A" }, { "B", "B" }, { "C", "C" }, { "D", "D" }, { "E", "E" }, { "F", "F" }, { "S1", "S1" }, { "S2", "S2" }, { "Sel", "Sel" } }) },
                     { "source", "Module list of the effect rack, in the face's macro order; the bridge replaces the models with the engine's own." },
                     { "notice", "Generated at build time with the page's artwork." } });
}

// Serialises with JUCE's JSON writer and adds a trailing newline before writing the text.
void writeJson (const var& value, const juce::File& file) { PixelArt::writeText (juce::JSON::toString (value) + "\n", file); }
} // namespace

int main (int argc, char* argv[])
{
    // Expects exactly two arguments after the program name; any other count prints the usage line
    // and exits with status 2 before anything is written.
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: MariveltPageArt <output folder> <fonts folder>\n");
        return 2;
    }
    // Relative folder arguments are resolved against the current working directory.
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // The fonts are loaded once and passed to every lettering call below.
    const auto fonts = LetteringArt::loadFonts (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    // Entry names are paths relative to the output folder.
    const auto png = [&] (const juce::Image& image, const char* entry) { PixelArt::writePng (image, out.getChildFile (entry)); };

    const auto knob = out.getChildFile ("assets/knob-studies/heritage-v2");
    PixelArt::writePng (KnobArt::filmstrip(), knob.getChildFile ("body-filmstrip.png"));
    PixelArt::writePng (KnobArt::fixedLight(), knob.getChildFile ("fixed-light.png"));
    PixelArt::writePng (KnobArt::fixedShadow(), knob.getChildFile ("fixed-shadow.png"));
    writeJson (knobManifest(), knob.getChildFile ("manifest.json"));
    png (KnobArt::vintageKnob (512), "assets/vintage/knob.png");

    png (SurfaceArt::faceplate(), "assets/marivelt-atelier/faceplate-clean-v1.png");
    png (SurfaceArt::advancedSurface (0), "assets/atelier-advanced/synthesis-clean.png");
    png (SurfaceArt::advancedSurface (1), "assets/atelier-advanced/modulation-clean.png");
    png (SurfaceArt::advancedSurface (2), "assets/atelier-advanced/effects-clean.png");
    png (SurfaceArt::navigationKey(), "assets/atelier-advanced/nav-key.png");
    png (SurfaceArt::amberButton(), "assets/atelier-advanced/amber-button.png");
    png (SurfaceArt::ivoryKey(), "assets/hardware/key-ivory.png");
    png (SurfaceArt::glideSwitch (false), "assets/hardware/switch-off.png");
    png (SurfaceArt::glideSwitch (true), "assets/hardware/switch-on.png");

    using SurfaceArt::Enamel;
    // One row per detail plate: the name used in its file name, its enamel, and its pixel width
    // and height, which differ from row to row.
    const struct
    {
        const char* plate;
        Enamel enamel;
        int width, height;
    } plates[] { { "amber", Enamel::amber, 2172, 724 },   { "olive", Enamel::olive, 2172, 724 },   { "orange", Enamel::orange, 2241, 702 },
                 { "ivory", Enamel::ivory, 2243, 701 },   { "oxide", Enamel::oxide, 2243, 701 },   { "petrol", Enamel::petrol, 2243, 701 },
                 { "slate", Enamel::slate, 2243, 701 } };
    // Writes each plate as detail-<name>.png under the module-redesign folder.
    for (const auto& plate : plates)
        PixelArt::writePng (SurfaceArt::detailPlate (plate.enamel, plate.width, plate.height),
                            out.getChildFile ("assets/module-redesign/detail-" + juce::String (plate.plate) + ".png"));

    png (LetteringArt::logotype (fonts), "assets/tolvarin-logotype.png");
    png (LetteringArt::wordmarkSheet (fonts), "assets/atelier-logos/generated-sheet.png");

    // One shared object collects the entries of every advanced sheet, so the JSON is written only
    // after the loop has added them all.
    juce::DynamicObject::Ptr lettering (new juce::DynamicObject());
    for (const auto& sheet : LetteringArt::advancedSheets (fonts))
    {
        // Each sheet is painted to its own file name, and that sheet's entries are then added to
        // the shared object.
        png (sheet.paint(), ("assets/atelier-advanced/" + sheet.fileName).toRawUTF8());
        sheet.addTo (*lettering);
    }
    writeJson (var (lettering.get()), out.getChildFile ("assets/atelier-advanced/lettering.json"));

    // The caption atlas stands twice: beside the page for the Advanced panel, and beside the rack.
    const auto captions = LetteringArt::captionSheet (fonts);
    // The atlas image and its entries are made once and reused for both copies.
    const auto captionImage = captions.paint();
    juce::DynamicObject::Ptr captionAtlas (new juce::DynamicObject());
    captions.addTo (*captionAtlas);
    // The empty folder string puts the first copy at the root of the output folder, and the second
    // copy goes under module-redesign.
    for (const auto* folder : { "", "assets/module-redesign/" })
    {
        PixelArt::writePng (captionImage, out.getChildFile (juce::String (folder) + "labels-complete.png"));
        writeJson (var (captionAtlas.get()), out.getChildFile (juce::String (folder) + "labels-complete.json"));
    }
    // Written at the root of the output folder, after every image has been written.
    writeJson (moduleReviewData(), out.getChildFile ("module-review-data.json"));
    return 0;
}
