/*
 * Provides the generator's shared drawing pieces: straight-alpha blending, hashed value noise with
 * fractal sums, a multithreaded supersampling renderer and file writers. render calls its shader
 * from several threads at once, so shaders built from these helpers must depend only on their
 * arguments and read-only data. The writers end the process on failure rather than return an
 * error.
 */
#include "PixelArt.h"

#include <cmath>
#include <thread>

namespace PixelArt
{
// Straight-alpha "over". The result alpha is top.a plus what shows through of bottom, and each
// channel is alpha-weighted and divided back by it; for example, top alpha 0.5 over an opaque
// bottom gives alpha 1 and red 0.5 top.r + 0.5 bottom.r.
Rgba over (Rgba top, Rgba bottom)
{
    const auto alpha = top.a + bottom.a * (1.0f - top.a);
    if (alpha <= 0.0f)
        return {};
    const auto blend = [&] (float t, float b) { return (t * top.a + b * bottom.a * (1.0f - top.a)) / alpha; };
    return { blend (top.r, bottom.r), blend (top.g, bottom.g), blend (top.b, bottom.b), alpha };
}

Rgba mix (Rgba from, Rgba to, float t)
{
    // t is not clamped, so values outside 0..1 extrapolate; alpha is interpolated like the
    // colours.
    return { from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t };
}

float clamp01 (float x) { return std::clamp (x, 0.0f, 1.0f); }

float smoothstep (float edge0, float edge1, float x)
{
    // With edge0 above edge1 the ramp runs backwards, falling from 1 to 0 as x rises.
    const auto t = clamp01 ((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

float cellRandom (int x, int y, int seed)
{
    // Unsigned arithmetic wraps modulo 2^32, so negative cells hash too, and the same (x, y, seed)
    // always gives the same value.
    auto h = static_cast<uint32_t> (x) * 374761393u + static_cast<uint32_t> (y) * 668265263u + static_cast<uint32_t> (seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits over their maximum give a value from 0 to 1 inclusive.
    return static_cast<float> (h & 0xffffffu) / static_cast<float> (0xffffff);
}

float noise (float x, float y, int seed)
{
    // floor, not truncation, so negative coordinates land in the cell below; x = 2.25 gives ix 2,
    // fx 0.25 and a smoothed weight sx of 0.15625.
    const auto x0 = std::floor (x), y0 = std::floor (y);
    const auto fx = x - x0, fy = y - y0;
    const auto ix = static_cast<int> (x0), iy = static_cast<int> (y0);
    const auto sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const auto top = cellRandom (ix, iy, seed) + (cellRandom (ix + 1, iy, seed) - cellRandom (ix, iy, seed)) * sx;
    const auto bottom = cellRandom (ix, iy + 1, seed) + (cellRandom (ix + 1, iy + 1, seed) - cellRandom (ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

float fbm (float x, float y, int seed, int octaves)
{
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    // Each octave raises the frequency by 2.03, halves the weight and moves the seed by 131, so
    // octaves read different lattices.
    for (int octave = 0; octave < octaves; ++octave)
    {
        sum += amplitude * noise (x, y, seed + octave * 131);
        total += amplitude;
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }
    // Dividing by the summed weights keeps the result in 0..1; with 3 octaves the total is 0.875.
    return sum / total;
}

juce::Image render (int width, int height, int samples, bool opaque, const Shader& shader)
{
    juce::Image image (opaque ? juce::Image::RGB : juce::Image::ARGB, width, height, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    const auto renderRows = [&] (int firstRow, int rowStep) {
        const auto weight = 1.0f / static_cast<float> (samples * samples);
        for (int y = firstRow; y < height; y += rowStep)
            for (int x = 0; x < width; ++x)
            {
                // Premultiplied sums, so edges against transparency stay clean.
                float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
                for (int sy = 0; sy < samples; ++sy)
                    for (int sx = 0; sx < samples; ++sx)
                    {
                        // Sub-sample centres: with samples 2 the offsets inside a pixel are 0.25
                        // and 0.75.
                        const auto c = shader (static_cast<float> (x) + (static_cast<float> (sx) + 0.5f) / static_cast<float> (samples),
                                               static_cast<float> (y) + (static_cast<float> (sy) + 0.5f) / static_cast<float> (samples));
                        const auto alpha = opaque ? 1.0f : clamp01 (c.a);
                        r += clamp01 (c.r) * alpha;
                        g += clamp01 (c.g) * alpha;
                        b += clamp01 (c.b) * alpha;
                        a += alpha;
                    }
                const auto toByte = [] (float v) { return static_cast<juce::uint8> (std::lround (clamp01 (v) * 255.0f)); };
                a *= weight;
                // a is now the mean alpha, and weight / a turns the premultiplied sums back into
                // straight colour. With four samples, two opaque red and two transparent, the mean
                // alpha is 0.5 and red is 2 x 0.25 / 0.5 = 1, stored at alpha 128.
                const auto unpremultiply = a > 0.0f ? weight / a : 0.0f;
                pixels.setPixelColour (x, y, juce::Colour (toByte (r * unpremultiply), toByte (g * unpremultiply), toByte (b * unpremultiply), toByte (a)));
            }
    };

    // hardware_concurrency may report 0, hence at least one thread. Thread i takes rows i, i +
    // threads and so on, and the caller takes rows 0, threads and so on, so no two threads write
    // the same row; every worker joins before the image is returned.
    const auto threads = std::max (1u, std::thread::hardware_concurrency());
    std::vector<std::thread> workers;
    for (unsigned i = 1; i < threads; ++i)
        workers.emplace_back (renderRows, static_cast<int> (i), static_cast<int> (threads));
    renderRows (0, static_cast<int> (threads));
    for (auto& worker : workers)
        worker.join();
    return image;
}

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    std::fprintf (stderr, "page art: %s\n", message.toRawUTF8());
    std::exit (1);
}
} // namespace

void writePng (const juce::Image& image, const juce::File& file)
{
    // The old file is deleted first, because FileOutputStream would otherwise append to it.
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        fail ("cannot write " + file.getFullPathName());
}

void writeText (const juce::String& text, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // Written without a byte-order mark, with every line ending turned into "\n".
    if (! file.replaceWithText (text, false, false, "\n"))
        fail ("cannot write " + file.getFullPathName());
}
} // namespace PixelArt
