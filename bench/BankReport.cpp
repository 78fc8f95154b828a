// Renders every offered factory preset through the processor with a phrase fit for its category,
// writes each render as a WAV file and a spectrogram picture into the folder given, and prints a
// table of what was measured: how the team listens to and looks at the bank.
//
//     BankReport <output folder>
#include "presets/FactoryPresetSelection.h"
#include "support/PresetPhraseRender.h"
#include "support/RenderMeasures.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>
#include <cstdio>

namespace
{
// The rate of every render, of the WAV headers, of the spectrogram's second marks and of the
// phrase length converted to samples for the figures.
constexpr double sampleRate = 44100.0;
// Length of render kept after the phrase; a negative release figure prints as more than this,
// ">4.5".
constexpr double tailSeconds = 4.5;
// Image height: one pixel row per band, so band 0 lands on the bottom row, 319.
constexpr int spectrogramBands = 320;
// Cells this far below the loudest cell of the same render turn black; a cell 45 dB below the
// loudest reads 0.5 in heat, exactly the third stop.
constexpr float pictureRangeDb = 90.0f;

// Every render is kept until all are done, since the nearest-neighbour column needs each render's
// spectrogram.
struct Rendered
{
    juce::String name, category;
    Phrase phrase;
    juce::AudioBuffer<float> audio;
};

// Index padded to two digits and spaces turned to hyphens: 3 and "Soft Keys" give "03-Soft-Keys";
// from 100 on the index simply grows to three digits.
juce::String fileStem (int index, const juce::String& name)
{
    return juce::String (index).paddedLeft ('0', 2) + "-" + name.replaceCharacter (' ', '-');
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    // Removed first, since an output stream on an existing file would write after its old bytes.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat format;
    // Stereo, 24-bit, at the render's rate; when this fails the writer has not taken the stream,
    // so the unique_ptr still deletes it on return.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    // Returns the write's success; the writer flushes and closes the file as it goes out of scope.
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Black through blue, red and yellow to white as the level rises.
juce::Colour heat (float level)
{
    // Five stops give four equal segments of the level range.
    const juce::Colour stops[] { juce::Colour (0xff000000), juce::Colour (0xff1a1a80), juce::Colour (0xffc02040),
                                 juce::Colour (0xfff0c020), juce::Colour (0xffffffff) };
    // Level 0.6 gives position 2.4: segment 2, 40 % of the way from the red stop to the yellow
    // one.
    const float position = juce::jlimit (0.0f, 1.0f, level) * 4.0f;
    // Caps the segment at 3 so level 1 (position 4) blends stops 3 and 4 fully toward white
    // instead of reading past the array.
    const int lower = std::min (static_cast<int> (position), 3);
    return stops[lower].interpolatedWith (stops[lower + 1], position - static_cast<float> (lower));
}

// Each picture is scaled to its own loudest cell, so it shows the shape of one render, not its
// level against other presets.
bool writeSpectrogram (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    const auto spectrogram = makeSpectrogram (audio, sampleRate, 0, audio.getNumSamples(), spectrogramBands);
    // Starts below any plausible level so the first cell replaces it.
    float loudest = -200.0f;
    for (const auto& row : spectrogram.rowsDb)
        for (float db : row)
            loudest = std::max (loudest, db);

    const int width = static_cast<int> (spectrogram.rowsDb.size());
    // At least one column, since an image can't be zero wide; with no frames the cleared image
    // stays black.
    juce::Image image (juce::Image::RGB, std::max (width, 1), spectrogramBands, true);
    for (int x = 0; x < width; ++x)
        for (int band = 0; band < spectrogramBands; ++band)
        {
            const float db = spectrogram.rowsDb[static_cast<size_t> (x)][static_cast<size_t> (band)];
            // Rows are flipped so low bands sit at the bottom; the loudest cell maps to 1 (white),
            // and cells beyond the range go below 0, which heat clamps to black.
            image.setPixelAt (x, spectrogramBands - 1 - band, heat (1.0f - (loudest - db) / pictureRangeDb));
        }

    // Faint lines at 100 Hz, 1 kHz and 10 kHz, and at every second.
    const auto mark = [&] (int x, int y) { image.setPixelAt (x, y, image.getPixelAt (x, y).interpolatedWith (juce::Colours::grey, 0.5f)); };
    for (double hz : { 100.0, 1000.0, 10000.0 })
    {
        // Fractional band of each frequency on a log axis between the spectrogram's lowest and
        // highest frequency: a frequency at the geometric middle of that range lands on band 160.
        const auto band = std::log (hz / spectrogram.lowestHz) / std::log (spectrogram.highestHz / spectrogram.lowestHz) * spectrogramBands;
        for (int x = 0; x < width; ++x)
            mark (x, spectrogramBands - 1 - static_cast<int> (band));
    }
    // One column per hop samples, so second s sits at column s × sampleRate / hop; with a hop of
    // 441 samples second 1 is column 100, and the loop stops at the last second inside the
    // picture.
    for (int second = 1; second * sampleRate / spectrogram.hop < width; ++second)
        for (int y = 0; y < spectrogramBands; ++y)
            mark (static_cast<int> (second * sampleRate / spectrogram.hop), y);

    // As for the WAV: an existing file would otherwise keep its old bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

// When no other preset shares the category, nearestDb arrives as the 1e9 sentinel and nearestName
// empty.
void printFigures (int index, const Rendered& r, float nearestDb, const juce::String& nearestName)
{
    const auto& notes = getPhraseNotes (r.phrase);
    // Sample index where the phrase ends; RMS and centroid cover only [0, phraseEnd), leaving the
    // tail out.
    const int phraseEnd = static_cast<int> (std::lround (phraseSeconds * sampleRate));
    const auto envelope = powerEnvelope (r.audio, sampleRate);
    // Measured from the last note's off time, so the phrase must hold at least one note; a
    // negative result is printed as more than the tail length.
    const float release = releaseSeconds (envelope, notes.back().offSeconds);

    // Temporary Strings passed through toRawUTF8 live until the end of this full expression, so
    // their pointers stay valid for the whole printf.
    std::printf ("%2d  %-18s %-9s %-10s %6.3f %7.1f %8.0f %8.1f %8s %6.1f  %s\n", index, r.name.toRawUTF8(), r.category.toRawUTF8(),
                 getPhraseName (r.phrase), peakOf (r.audio), rmsDecibels (r.audio, 0, phraseEnd),
                 spectralCentroidHz (r.audio, sampleRate, 0, phraseEnd),
                 1000.0f * attackSeconds (envelope, 0.0, getFirstNoteSeconds (r.phrase)),
                 release < 0.0f ? (">" + juce::String (tailSeconds, 1)).toRawUTF8() : juce::String (release, 2).toRawUTF8(), nearestDb,
                 nearestName.toRawUTF8());
}
} // namespace

int main (int argc, char** argv)
{
    // Exactly one argument, the folder; anything else exits with 2.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: BankReport <output folder>\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is resolved against the working directory.
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // Also succeeds when the folder already exists; files of the same name in it are replaced one
    // by one.
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto& presets = getFactoryPresets();
    std::vector<Rendered> renders;
    // The preset's position is both its program number for the render and its file index, so files
    // follow the factory order.
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto phrase = phraseForCategory (presets[i].category);
        renders.push_back ({ presets[i].name, presets[i].category, phrase,
                             renderProgramPhrase (static_cast<int> (i), phrase, sampleRate, tailSeconds) });
        const auto stem = fileStem (static_cast<int> (i), presets[i].name);
        // The PNG is only tried once the WAV is written; any failure ends the run with 1, leaving
        // earlier files in place.
        if (! writeWav (folder.getChildFile (stem + ".wav"), renders.back().audio)
            || ! writeSpectrogram (folder.getChildFile (stem + ".png"), renders.back().audio))
        {
            std::fprintf (stderr, "cannot write %s in %s\n", stem.toRawUTF8(), folder.getFullPathName().toRawUTF8());
            return 1;
        }
    }

    std::printf ("%.0f Hz. RMS, centroid and nearest neighbour over the %.1f s phrase. Attack: the first note's rise to within\n"
                 "3 dB of its peak in a %.0f ms RMS window (an instant attack reads 5 to 20 ms). Release: from the last note-off\n"
                 "until 40 dB below. Nearest: spectral distance in dB to the closest preset of the same category.\n\n",
                 sampleRate, phraseSeconds, envelopeWindowSeconds * 1000.0);
    std::printf ("#   name               category  phrase       peak  RMS dB centroid atk ms  rel s  nearest\n");
    const int phraseEnd = static_cast<int> (std::lround (phraseSeconds * sampleRate));
    // One spectrogram per render, made once before the pair loop rather than once per pair.
    std::vector<Spectrogram> phraseSpectrograms;
    for (const auto& r : renders)
        phraseSpectrograms.push_back (makeSpectrogram (r.audio, sampleRate, 0, phraseEnd, distanceBandCount));

    // Every pair within a category is compared; on equal distances the earlier preset stays, as
    // the test is strictly less.
    for (size_t i = 0; i < renders.size(); ++i)
    {
        float nearestDb = 1.0e9f;
        juce::String nearestName;
        for (size_t j = 0; j < renders.size(); ++j)
            if (j != i && renders[j].category == renders[i].category)
            {
                const float distance = spectralDistanceDb (phraseSpectrograms[i], phraseSpectrograms[j]);
                if (distance < nearestDb)
                    nearestDb = distance, nearestName = renders[j].name;
            }
        printFigures (static_cast<int> (i), renders[i], nearestDb, nearestName);
    }
    std::printf ("\nWAV files and spectrograms (30 Hz to 18 kHz, log frequency, %.0f dB range) in %s\n", pictureRangeDb,
                 folder.getFullPathName().toRawUTF8());
    return 0;
}
