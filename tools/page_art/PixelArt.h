#pragma once

#include <juce_graphics/juce_graphics.h>
#include <functional>

// Per-pixel drawing for the page's artwork: a shader function evaluated on a supersampled grid,
// rows spread over the machine's cores, with the small noise and shaping helpers the surfaces use.
namespace PixelArt
{
// Straight (not premultiplied) colour, channels 0..1.
struct Rgba
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

    static Rgba opaque (float red, float green, float blue) { return { red, green, blue, 1.0f }; }
    Rgba scaled (float k) const { return { r * k, g * k, b * k, a }; }
    Rgba withAlpha (float alpha) const { return { r, g, b, alpha }; }
};

Rgba over (Rgba top, Rgba bottom);
Rgba mix (Rgba from, Rgba to, float t);

float clamp01 (float x);
float smoothstep (float edge0, float edge1, float x);

// Value noise in 0..1 on an integer lattice, smoothly interpolated; fbm sums octaves of it.
float noise (float x, float y, int seed);
float fbm (float x, float y, int seed, int octaves);
// One fixed random number in 0..1 per lattice cell.
float cellRandom (int x, int y, int seed);

using Shader = std::function<Rgba (float x, float y)>;

// Renders width x height pixels; each pixel averages samples x samples evaluations at pixel
// coordinates (x, y) within it. Opaque images are RGB, the others ARGB.
juce::Image render (int width, int height, int samples, bool opaque, const Shader& shader);

// Writes a PNG; failure ends the generator with a message.
void writePng (const juce::Image& image, const juce::File& file);
void writeText (const juce::String& text, const juce::File& file);
} // namespace PixelArt
