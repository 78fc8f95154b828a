#include "KnobArt.h"
#include "PixelArt.h"

#include <cmath>

namespace KnobArt
{
using PixelArt::Rgba;
using PixelArt::smoothstep;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float flutes = 32.0f;

// Body geometry in units of its radius, around the pivot.
constexpr float capRadius = 0.45f;
constexpr float gripInner = 0.47f;
constexpr float gripOuter = 0.53f;
constexpr float plateauOuter = 0.62f;

struct Light
{
    float x, y, z;
};

// Key light from the upper left, towards the viewer, fixed to the panel.
constexpr Light keyLight { -0.46f, -0.58f, 0.67f };
constexpr Light fillLight { 0.55f, 0.25f, 0.80f };

float bodyRadiusPixels() { return diameter * frameSize * 0.5f; }
float pivotX() { return centreX * frameSize; }
float pivotY() { return centreY * frameSize; }

// Angle on the panel, radians clockwise from straight up.
float panelAngle (float dx, float dy) { return std::atan2 (dx, -dy); }

float fluteCrest (float bodyAngle) { return 0.5f + 0.5f * std::cos (flutes * bodyAngle); }

float outlineRadius (float bodyAngle) { return 0.972f + 0.028f * std::pow (fluteCrest (bodyAngle), 0.6f); }

float angularDistance (float a, float b)
{
    return std::abs (std::remainder (a - b, 2.0f * pi));
}

// Height of the body at normalised radius r and body angle a (body angle 0 is the pointer).
float height (float r, float a)
{
    const auto edge = outlineRadius (a);
    if (r > edge)
        return -1.0f;
    if (r < capRadius)
    {
        const auto dome = 0.04f * (1.0f - (r / capRadius) * (r / capRadius));
        const auto chamfer = 0.05f * smoothstep (capRadius - 0.03f, capRadius, r);
        const auto slot = 0.015f * (1.0f - smoothstep (0.018f, 0.026f, r * std::abs (std::sin (a)))) * (std::cos (a) > 0.0f ? 1.0f : 0.0f)
                          * smoothstep (0.07f, 0.09f, r) * (1.0f - smoothstep (0.41f, 0.43f, r));
        return 0.50f + dome - chamfer - slot;
    }
    if (r < gripOuter)
    {
        // A turned groove around the cap, rounded at the bottom.
        const auto t = (r - capRadius) / (gripOuter - capRadius);
        return 0.40f - 0.05f * std::sin (pi * t);
    }
    if (r < plateauOuter)
        return 0.42f - 0.02f * smoothstep (plateauOuter - 0.04f, plateauOuter, r);
    // The fluted skirt falls to a rounded shoulder; each flute is a hollow between two crests.
    const auto t = (r - plateauOuter) / (edge - plateauOuter);
    const auto fall = 0.40f - 0.16f * t - 0.22f * std::pow (t, 4.0f);
    return fall - 0.035f * (1.0f - fluteCrest (a)) * smoothstep (0.0f, 0.25f, t);
}

struct Surface
{
    float nx, ny, nz;
};

Surface normalAt (float r, float a, float dx, float dy)
{
    // Finite differences in the panel's pixel plane, heights scaled to pixels.
    const auto radius = bodyRadiusPixels();
    const auto sample = [&] (float ox, float oy) {
        const auto x = dx + ox, y = dy + oy;
        return height (std::hypot (x, y) / radius, a + panelAngle (x, y) - panelAngle (dx, dy)) * radius;
    };
    constexpr float step = 0.6f;
    const auto centre = height (r, a) * radius;
    auto gx = (sample (step, 0.0f) - centre) / step;
    auto gy = (sample (0.0f, step) - centre) / step;
    // Beyond the silhouette the neighbour reads as a cliff: take the inner side only.
    if (sample (step, 0.0f) < -0.5f * radius)
        gx = (centre - sample (-step, 0.0f)) / step;
    if (sample (0.0f, step) < -0.5f * radius)
        gy = (centre - sample (0.0f, -step)) / step;
    const auto length = std::sqrt (gx * gx + gy * gy + 1.0f);
    return { -gx / length, -gy / length, 1.0f / length };
}

float lambert (const Surface& n, const Light& l)
{
    const auto len = std::sqrt (l.x * l.x + l.y * l.y + l.z * l.z);
    return std::max (0.0f, (n.nx * l.x + n.ny * l.y + n.nz * l.z) / len);
}

float specular (const Surface& n, const Light& l, float power)
{
    const auto len = std::sqrt (l.x * l.x + l.y * l.y + l.z * l.z);
    auto hx = l.x / len, hy = l.y / len, hz = l.z / len + 1.0f;
    const auto hl = std::sqrt (hx * hx + hy * hy + hz * hz);
    return std::pow (std::max (0.0f, (n.nx * hx + n.ny * hy + n.nz * hz) / hl), power);
}

Rgba shadeBody (float x, float y, float rotation)
{
    const auto dx = x - pivotX(), dy = y - pivotY();
    const auto r = std::hypot (dx, dy) / bodyRadiusPixels();
    const auto a = panelAngle (dx, dy) - rotation;
    if (r > outlineRadius (a))
        return {};

    const auto n = normalAt (r, a, dx, dy);
    const auto diffuse = lambert (n, keyLight);
    const auto fill = lambert (n, fillLight);
    // Distance across the pointer's centre line, in radii.
    const auto across = r * std::abs (std::sin (a));
    const auto onPointerSide = std::cos (a) > 0.0f;

    if (r < capRadius)
    {
        // Turned nickel silver: fine machining marks that turn with the body.
        const auto marks = 0.018f * std::sin (153.0f * a) + 0.05f * (PixelArt::fbm (std::cos (a) * 30.0f + r * 2.0f, std::sin (a) * 30.0f, 5, 3) - 0.5f);
        const auto level = 0.50f + 0.34f * diffuse + 0.08f * fill + marks;
        auto metal = Rgba::opaque (0.80f * level, 0.77f * level, 0.70f * level);
        const auto slotPaint = onPointerSide ? (1.0f - smoothstep (0.014f, 0.022f, across)) * smoothstep (0.08f, 0.10f, r)
                                                   * (1.0f - smoothstep (0.40f, 0.42f, r))
                                             : 0.0f;
        const auto cream = Rgba::opaque (0.95f, 0.90f, 0.75f).scaled (0.70f + 0.30f * diffuse);
        return PixelArt::mix (metal, cream, slotPaint);
    }

    // Black phenolic: a little warm, glossy.
    const auto base = r < gripOuter ? 0.028f : 0.060f;
    const auto gloss = 0.55f * specular (n, keyLight, 70.0f) + 0.10f * specular (n, fillLight, 30.0f);
    auto colour = Rgba::opaque (base * 1.10f * (0.35f + 1.2f * diffuse) + gloss,
                                base * 0.95f * (0.35f + 1.2f * diffuse) + gloss * 0.97f,
                                base * 0.82f * (0.35f + 1.2f * diffuse) + gloss * 0.92f);
    // The pointer line continues as paint across the plateau and down the skirt.
    if (onPointerSide && r > gripOuter + 0.01f && r < 0.90f)
    {
        const auto paint = (1.0f - smoothstep (0.016f, 0.024f, across)) * smoothstep (gripOuter + 0.01f, gripOuter + 0.03f, r)
                           * (1.0f - smoothstep (0.87f, 0.90f, r));
        colour = PixelArt::mix (colour, Rgba::opaque (0.95f, 0.90f, 0.76f).scaled (0.62f + 0.38f * diffuse + 0.3f * gloss), paint);
    }
    return colour;
}
} // namespace

juce::Image body (float angleDegrees)
{
    const auto rotation = juce::degreesToRadians (angleDegrees);
    return PixelArt::render (frameSize, frameSize, 2, false, [rotation] (float x, float y) { return shadeBody (x, y, rotation); });
}

juce::Image filmstrip()
{
    juce::Image strip (juce::Image::ARGB, frameSize * columns, frameSize * rows, true);
    juce::Graphics g (strip);
    for (int frame = 0; frame < frames; ++frame)
    {
        const auto angle = minAngle + static_cast<float> (frame) * (maxAngle - minAngle) / static_cast<float> (frames - 1);
        g.drawImageAt (body (angle), (frame % columns) * frameSize, (frame / columns) * frameSize);
    }
    return strip;
}

juce::Image fixedLight()
{
    const auto lightAngle = panelAngle (keyLight.x, keyLight.y);
    return PixelArt::render (frameSize, frameSize, 2, false, [lightAngle] (float x, float y) {
        const auto dx = x - pivotX(), dy = y - pivotY();
        const auto r = std::hypot (dx, dy) / bodyRadiusPixels();
        if (r > 1.0f)
            return Rgba {};
        const auto phi = panelAngle (dx, dy);
        const auto towardsLight = std::cos (phi - lightAngle);
        Rgba light {};
        if (r < capRadius)
        {
            // Turned metal reflects a streak through its centre along the light, and a soft
            // bloom on the lit side of its dome.
            const auto streak = std::exp (-std::pow (angularDistance (std::fmod (phi - lightAngle + 2.0f * pi, pi), 0.0f) / 0.16f, 2.0f))
                                + std::exp (-std::pow (angularDistance (std::fmod (phi - lightAngle + 2.0f * pi, pi), pi) / 0.16f, 2.0f));
            const auto bloom = std::exp (-std::pow ((dx / bodyRadiusPixels() + 0.16f), 2.0f) / 0.02f - std::pow ((dy / bodyRadiusPixels() + 0.19f), 2.0f) / 0.02f);
            const auto alpha = 0.30f * streak * smoothstep (0.02f, 0.3f, r) * (1.0f - smoothstep (capRadius - 0.05f, capRadius, r)) + 0.42f * bloom;
            light = Rgba { 1.0f, 0.98f, 0.93f, PixelArt::clamp01 (alpha) };
            // The cap's chamfer catches a bright rim on the lit side.
            const auto rim = smoothstep (capRadius - 0.035f, capRadius - 0.012f, r) * (1.0f - smoothstep (capRadius - 0.01f, capRadius, r));
            light = PixelArt::over (Rgba { 1.0f, 0.97f, 0.9f, 0.75f * rim * std::max (0.0f, towardsLight) }, light);
            return light;
        }
        // The grip: a glint along the plateau edge and the shoulder on the lit side, shade opposite.
        const auto plateauEdge = std::exp (-std::pow ((r - (plateauOuter - 0.02f)) / 0.02f, 2.0f));
        const auto shoulder = std::exp (-std::pow ((r - 0.86f) / 0.07f, 2.0f));
        const auto lit = std::max (0.0f, towardsLight);
        const auto shade = std::max (0.0f, -towardsLight);
        const auto glint = 0.22f * plateauEdge * std::pow (lit, 3.0f) + 0.16f * shoulder * std::pow (lit, 2.0f);
        const auto dark = 0.35f * shade * smoothstep (0.6f, 1.0f, r);
        return PixelArt::over (Rgba { 1.0f, 0.96f, 0.88f, glint }, Rgba { 0.0f, 0.0f, 0.0f, dark });
    });
}

juce::Image fixedShadow()
{
    return PixelArt::render (frameSize, frameSize, 1, false, [] (float x, float y) {
        const auto radius = bodyRadiusPixels();
        // Soft shadow cast down and to the right, and a tight contact shadow at the body's foot.
        const auto soft = std::hypot (x - pivotX() - 0.05f * radius, y - pivotY() - 0.09f * radius) / radius;
        const auto contact = std::hypot (x - pivotX() - 0.01f * radius, y - pivotY() - 0.025f * radius) / radius;
        const auto alpha = 0.62f * (1.0f - smoothstep (0.78f, 1.10f, soft)) + 0.55f * (1.0f - smoothstep (0.92f, 1.02f, contact));
        return Rgba { 0.02f, 0.015f, 0.01f, PixelArt::clamp01 (alpha) };
    });
}

juce::String outlinePolygon()
{
    juce::StringArray points;
    constexpr int count = 128;
    for (int i = 0; i < count; ++i)
    {
        const auto a = 2.0f * pi * static_cast<float> (i) / static_cast<float> (count);
        const auto r = outlineRadius (a) * diameter * 0.5f;
        points.add (juce::String (100.0f * (centreX + r * std::sin (a)), 2) + "% " + juce::String (100.0f * (centreY - r * std::cos (a)), 2) + "%");
    }
    return "polygon(" + points.joinIntoString (",") + ")";
}

juce::Image vintageKnob (int size)
{
    const auto scale = static_cast<float> (size);
    return PixelArt::render (size, size, 3, false, [scale] (float x, float y) {
        const auto dx = (x - 0.5f * scale) / (0.46f * scale), dy = (y - 0.5f * scale) / (0.46f * scale);
        const auto r = std::hypot (dx, dy);
        if (r > 1.0f)
            return Rgba {};
        const auto phi = panelAngle (dx, dy);
        const auto lit = 0.5f + 0.5f * std::cos (phi - panelAngle (keyLight.x, keyLight.y));
        if (r < 0.56f)
        {
            // Chrome cap mirroring a bright sky above a dark floor, and the pointer.
            const auto sky = smoothstep (0.3f, -0.4f, dy / 0.56f);
            const auto level = 0.25f + 0.65f * sky + 0.05f * std::sin (r * 90.0f);
            auto cap = Rgba::opaque (level * 0.97f, level * 0.98f, level);
            const auto pointer = (1.0f - smoothstep (0.025f, 0.04f, std::abs (dx))) * (dy < -0.08f ? 1.0f : 0.0f);
            return PixelArt::mix (cap, Rgba::opaque (0.08f, 0.07f, 0.06f), pointer);
        }
        // Knurled black skirt with a pointer line.
        const auto knurl = 0.5f + 0.5f * std::cos (48.0f * phi);
        const auto level = 0.05f + 0.09f * lit * (0.6f + 0.4f * knurl) + 0.05f * smoothstep (0.9f, 0.98f, r) * lit;
        auto skirt = Rgba::opaque (level, level * 0.97f, level * 0.93f);
        const auto pointer = (1.0f - smoothstep (0.02f, 0.035f, std::abs (dx))) * (dy < 0.0f ? 1.0f : 0.0f) * smoothstep (0.6f, 0.62f, r)
                             * (1.0f - smoothstep (0.93f, 0.95f, r));
        return PixelArt::mix (skirt, Rgba::opaque (0.94f, 0.92f, 0.85f), pointer);
    });
}
} // namespace KnobArt
