/*
 * Builds the page's surface images from procedural materials: glossy enamel with a bevel, brushed
 * aluminium, walnut and slotted screws. The materials are shaped with the signed distances of
 * rounded boxes. faceplateAt composes them into the case by testing regions in a fixed order, in
 * an art plane of 2048 by 765 units. The public functions each hand a lambda to PixelArt::render,
 * which calls it from several threads. For that reason the shaders read only their captures and
 * the file's constants, and hold no mutable shared state.
 */
#include "SurfaceArt.h"
#include "PixelArt.h"

#include <cmath>

namespace SurfaceArt
{
using PixelArt::fbm;
using PixelArt::Rgba;
using PixelArt::smoothstep;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Base straight colours per enamel; a value not listed falls through to transparent black.
Rgba enamelColour (Enamel enamel)
{
    switch (enamel)
    {
        case Enamel::honey: return Rgba::opaque (0.47f, 0.31f, 0.12f);
        case Enamel::oxide: return Rgba::opaque (0.43f, 0.17f, 0.10f);
        case Enamel::carbon: return Rgba::opaque (0.085f, 0.083f, 0.078f);
        case Enamel::petrol: return Rgba::opaque (0.07f, 0.24f, 0.245f);
        case Enamel::ivory: return Rgba::opaque (0.84f, 0.79f, 0.67f);
        case Enamel::amber: return Rgba::opaque (0.62f, 0.38f, 0.09f);
        case Enamel::olive: return Rgba::opaque (0.30f, 0.31f, 0.16f);
        case Enamel::orange: return Rgba::opaque (0.74f, 0.33f, 0.09f);
        case Enamel::slate: return Rgba::opaque (0.22f, 0.25f, 0.28f);
    }
    return {};
}

// A rounded rectangle in whatever units the caller works in: art-plane units, pixels, or the unit
// square in glideSwitch.
struct Box
{
    float left, top, right, bottom, radius;

    // Signed distance to the rounded rectangle: negative inside.
    float distance (float x, float y) const
    {
        const auto cx = 0.5f * (left + right), cy = 0.5f * (top + bottom);
        // q is how far the point lies beyond the box shrunk by radius on each side. For a 0..100
        // by 0..50 box with radius 10, the centre gives qx -40 and qy -15, so the distance is -15
        // - 10 = -25, which is 25 inside.
        const auto qx = std::abs (x - cx) - (0.5f * (right - left) - radius);
        const auto qy = std::abs (y - cy) - (0.5f * (bottom - top) - radius);
        return std::hypot (std::max (qx, 0.0f), std::max (qy, 0.0f)) + std::min (std::max (qx, qy), 0.0f) - radius;
    }

    // Which way the nearest edge faces: +1 for the top and left (lit), -1 for the bottom and right.
    float edgeFacing (float x, float y) const
    {
        const auto toTop = y - top, toBottom = bottom - y, toLeft = x - left, toRight = right - x;
        // Corners are ignored: only the four straight edges are compared. Ties go to top, then
        // left, then right, and outside points compare negative distances. The left and right
        // edges return 0.55 and -0.5, not full strength.
        const auto nearest = std::min ({ toTop, toBottom, toLeft, toRight });
        if (nearest == toTop)
            return 1.0f;
        if (nearest == toLeft)
            return 0.55f;
        if (nearest == toRight)
            return -0.5f;
        return -1.0f;
    }
};

// Glossy enamel on a plate with a pressed bevel, a studio reflection band and a faint orange peel.
Rgba enamel (Enamel kind, const Box& plate, float x, float y, int seed)
{
    // Positive inside the plate, negative outside.
    const auto inside = -plate.distance (x, y);
    const auto base = enamelColour (kind);
    const auto height = plate.bottom - plate.top;
    // v runs from 0 at the top to 1 at the bottom, so the base level falls from 1.06 to 0.90 down
    // the plate.
    const auto v = (y - plate.top) / height;
    auto level = 1.06f - 0.16f * v;
    // A Gaussian band centred at v = 0.16, about 0.08 wide, is the reflection; noise stretched
    // along x keeps it from being uniform.
    level += 0.10f * std::exp (-std::pow ((v - 0.16f) / 0.08f, 2.0f)) * (0.85f + 0.3f * fbm (x * 0.004f, y * 0.02f, seed + 7, 3));
    // Fine noise gives the orange peel; the next line adds broad, low-frequency variation.
    level += 0.05f * (fbm (x * 0.35f, y * 0.35f, seed, 3) - 0.5f);
    level += 0.025f * (fbm (x * 0.006f, y * 0.006f, seed + 3, 3) - 0.5f);
    if (kind == Enamel::carbon)
    {
        // Twill of woven carbon under clear lacquer.
        const auto u = x * 0.55f, w = y * 0.55f;
        // The cell parity chooses which way a cell reads: along u where weave is 1, along w where
        // it is -1. The sine then ridges each cell in that direction.
        const auto weave = (std::fmod (std::floor (u) + std::floor (w * 0.5f + std::floor (u) * 0.5f), 2.0f) < 1.0f) ? 1.0f : -1.0f;
        level += 0.22f * weave * (0.5f + 0.5f * std::sin (2.0f * pi * (weave > 0 ? u : w)));
    }
    // bevel is 1 at the plate's edge and fades to 0 four units inside; points outside the plate
    // count as full bevel.
    const auto bevel = 1.0f - smoothstep (0.0f, 4.0f, inside);
    // The bevel's sign follows edgeFacing, so the top and left brighten while the bottom and right
    // darken.
    level += bevel * 0.35f * plate.edgeFacing (x, y);
    // A whisper of light across the whole plate, so enamel never looks like flat fill.
    auto colour = base.scaled (level);
    const auto sheen = 0.04f * (1.0f - v) + 0.10f * bevel * std::max (0.0f, plate.edgeFacing (x, y));
    // Lifted toward a warm white by sheen. A point on the top bevel near v = 0 gets about 0.04 +
    // 0.10 = 0.14.
    return PixelArt::mix (colour, Rgba::opaque (1.0f, 0.97f, 0.9f), sheen);
}

// Brushed aluminium: streaks along x.
Rgba brushed (float x, float y, float level, int seed)
{
    // y is scaled about 200 times more than x, so the noise changes far faster across y and the
    // streaks lie along x. The level ends between 0.86 and 1.12 times the given level.
    const auto streaks = 0.6f * fbm (x * 0.01f, y * 2.1f, seed, 4) + 0.4f * fbm (x * 0.002f, y * 0.6f, seed + 5, 2);
    const auto l = level * (0.86f + 0.26f * streaks);
    return Rgba::opaque (l * 0.97f, l * 0.975f, l);
}

// Oiled walnut: grain running along y, wavy, with darker pores.
Rgba walnut (float x, float y, int seed)
{
    // The rings vary with x through the sine and are shifted by wobble, so the grain lines run
    // along y and wave. The level stays between 0.425 and 0.925.
    const auto wobble = 6.0f * fbm (x * 0.01f, y * 0.004f, seed, 3);
    const auto rings = 0.5f + 0.5f * std::sin (x * 0.33f + wobble * 3.0f + 2.0f * fbm (x * 0.05f, y * 0.01f, seed + 1, 2));
    const auto pores = fbm (x * 0.9f, y * 0.06f, seed + 2, 2);
    const auto level = 0.55f + 0.25f * rings + 0.25f * (pores - 0.5f);
    return Rgba::opaque (0.30f * level, 0.18f * level, 0.10f * level);
}

Rgba screw (float x, float y, float cx, float cy, float radius, float slotAngle, Rgba under)
{
    const auto dx = x - cx, dy = y - cy;
    const auto r = std::hypot (dx, dy);
    // Shadow below and to the right.
    const auto shadow = 0.5f * (1.0f - smoothstep (radius * 0.9f, radius * 1.5f, std::hypot (dx - 1.5f, dy - 2.0f)));
    auto colour = PixelArt::mix (under, Rgba::opaque (0, 0, 0), shadow);
    if (r > radius)
        return colour;
    // dome is the height of a hemisphere over the head; lit is brightest toward the upper left,
    // where -dx - dy is largest.
    const auto dome = std::sqrt (std::max (0.0f, 1.0f - (r / radius) * (r / radius)));
    const auto lit = 0.45f + 0.4f * ((-dx - dy) / (radius * 1.4f)) + 0.25f * dome;
    // across is the distance from the line through the centre at slotAngle, and the slot covers
    // about 0.12 to 0.2 radii of it.
    const auto across = std::abs (-std::sin (slotAngle) * dx + std::cos (slotAngle) * dy);
    const auto slot = 1.0f - smoothstep (radius * 0.12f, radius * 0.2f, across);
    const auto metal = Rgba::opaque (0.80f * lit, 0.78f * lit, 0.72f * lit);
    // The inner smoothstep has its edges reversed, so it is 1 inside 0.8 radius and 0 at the rim;
    // the slot fades out before the edge. The outer mix blends the last 0.8 units into the surface
    // below to smooth the rim.
    return PixelArt::mix (PixelArt::mix (metal, Rgba::opaque (0.08f, 0.07f, 0.06f), slot * smoothstep (radius, radius * 0.8f, r)),
                          colour, smoothstep (radius - 0.8f, radius, r));
}

Rgba withScrews (const Box& plate, float x, float y, float inset, float radius, Rgba colour, int seed)
{
    // Four screws sit inset from the corners. Only the first whose 2-radius square holds the point
    // is drawn, and its slot angle comes from cellRandom of its position times pi, so each screw
    // keeps a fixed angle for a given seed.
    const float xs[] { plate.left + inset, plate.right - inset };
    const float ys[] { plate.top + inset, plate.bottom - inset };
    for (auto sx : xs)
        for (auto sy : ys)
            if (std::abs (x - sx) < radius * 2.0f && std::abs (y - sy) < radius * 2.0f)
                return screw (x, y, sx, sy, radius, PixelArt::cellRandom (static_cast<int> (sx), static_cast<int> (sy), seed) * pi, colour);
    return colour;
}

// Art-plane geometry of design 3.
struct Zone
{
    float left, right;
    Enamel enamel;
};

// The five plate zones are adjacent. faceplateAt insets each plate by 3 units on both sides,
// leaving a 6-unit gap between neighbours.
constexpr Zone zones[] { { 70.0f, 450.0f, Enamel::honey },
                         { 450.0f, 780.0f, Enamel::oxide },
                         { 780.0f, 1280.0f, Enamel::carbon },
                         { 1280.0f, 1620.0f, Enamel::petrol },
                         { 1620.0f, 1978.0f, Enamel::ivory } };
constexpr float panelTop = 30.0f, panelBottom = 386.0f;
constexpr float trimTop = 391.0f, trimBottom = 404.0f;
constexpr float railTop = 671.0f;
constexpr float cheekLeft = 64.0f, cheekRight = 1984.0f;
// A shear of tan 6 degrees, about 0.105 units across per unit down, is used for the leaning
// recesses.
const float skew = std::tan (juce::degreesToRadians (6.0f));

// The keyboard bay: its rear and front edges as the keys' projective transform gives them.
bool inKeyboardBay (float x, float y, float& depth)
{
    if (y < 405.0f || y > 668.0f)
        return false;
    // t is 0 at y 405 and 1 at y 654; between 654 and 668 it goes past 1 and extends the edges. At
    // t = 1 the bay spans 248 to 1967, with the 4-unit margin included.
    const auto t = (y - 405.0f) / (654.0f - 405.0f);
    const auto left = 270.0f + (252.0f - 270.0f) * t - 4.0f, right = 1940.0f + (1963.0f - 1940.0f) * t + 4.0f;
    depth = t;
    return x > left && x < right;
}

Rgba keyboardBay (float x, float y, float depth)
{
    // A deep, warm-black well; the keys are drawn into it live. Red felt at the rear rail.
    const auto level = 0.035f + 0.045f * depth + 0.01f * (fbm (x * 0.2f, y * 0.2f, 91, 2) - 0.5f);
    auto colour = Rgba::opaque (level * 1.1f, level, level * 0.9f);
    // The strip from y 405 to 414 is replaced by red felt.
    if (y < 414.0f)
    {
        const auto felt = 0.55f + 0.3f * fbm (x * 0.6f, y * 0.8f, 17, 3);
        colour = Rgba::opaque (0.36f * felt, 0.05f * felt, 0.05f * felt);
    }
    // Shadow under the trim.
    colour = colour.scaled (0.4f + 0.6f * smoothstep (405.0f, 430.0f, y));
    return colour;
}

Rgba performanceBay (float x, float y)
{
    // The slanted bay left of the keys: carbon enamel with a wheel well and the view-switch recess,
    // both skewed like the wheels.
    const Box bay { cheekLeft + 4.0f, trimBottom + 4.0f, 244.0f, railTop - 4.0f, 6.0f };
    auto colour = enamel (Enamel::carbon, bay, x, y, 23);
    // Each recess is sheared about its own centreY, so it leans like the wheels. Within 3 units
    // outside the recess it draws a lip. Inside, it replaces the enamel with a dark well whose
    // walls darken within 14 units of the edge and which brightens toward the bottom.
    const auto recess = [&] (Box box, float centreY, float depthShade) {
        const auto ux = x + skew * (y - centreY);
        const auto d = box.distance (ux, y);
        if (d > 3.0f)
            return;
        if (d > 0.0f)
        {
            // Polished lip around the well.
            const auto lip = 1.0f - d / 3.0f;
            colour = PixelArt::mix (colour, Rgba::opaque (0.55f, 0.53f, 0.49f).scaled (0.6f + 0.5f * box.edgeFacing (ux, y)), lip * 0.8f);
            return;
        }
        const auto inner = -d;
        const auto wall = 1.0f - smoothstep (0.0f, 14.0f, inner);
        const auto level = depthShade * (0.6f + 0.4f * smoothstep (box.top, box.bottom, y));
        colour = Rgba::opaque (level * (1.0f - 0.7f * wall), level * 0.95f * (1.0f - 0.7f * wall), level * 0.9f * (1.0f - 0.7f * wall));
    };
    recess ({ 86.0f, 470.0f, 238.0f, 616.0f, 12.0f }, 543.0f, 0.035f);
    // The second recess runs after the first, so where the two boxes meet (y 470 to 472) it paints
    // over the first.
    recess ({ 92.0f, 423.0f, 238.0f, 472.0f, 9.0f }, 447.0f, 0.05f);
    return colour;
}

Rgba faceplateAt (float ax, float ay)
{
    const Box body { 4.0f, 12.0f, 2044.0f, 752.0f, 26.0f };
    // Each branch returns, so the test order settles overlaps. Outside the body comes first, then
    // the cheeks, the rail, the plate panel, the trim and the keyboard bay; the performance bay
    // and the plain frame come last.
    const auto outside = body.distance (ax, ay);
    if (outside > 0.0f)
    {
        // A soft shadow of the case on the page.
        return Rgba { 0.0f, 0.0f, 0.0f, 0.35f * (1.0f - smoothstep (0.0f, 6.0f, outside)) };
    }
    // Walnut cheeks, rounded towards both edges, and the walnut front rail.
    if (ax < cheekLeft || ax > cheekRight)
    {
        // across runs from 0 to 1 over each cheek. The sine makes the middle brightest, the ay
        // term darkens toward the bottom, and the next lines add a highlight near across 0.3.
        const auto across = ax < cheekLeft ? (ax - 4.0f) / (cheekLeft - 4.0f) : (ax - cheekRight) / (2044.0f - cheekRight);
        const auto round = 0.55f + 0.6f * std::sin (pi * PixelArt::clamp01 (across)) - 0.25f * (ay / 765.0f);
        return walnut (ax, ay, ax < cheekLeft ? 3 : 4).scaled (round + 0.15f * std::exp (-std::pow ((across - 0.3f) / 0.12f, 2.0f)));
    }
    if (ay > railTop)
    {
        const auto t = (ay - railTop) / (752.0f - railTop);
        const auto round = 0.6f + 0.7f * std::exp (-std::pow ((t - 0.12f) / 0.12f, 2.0f)) - 0.3f * t;
        // The coordinates are swapped, and y is tripled, so walnut's rings vary with ay and the
        // grain runs along the rail. The top 4% of the rail is darkened into a lip.
        return walnut (ay * 3.0f, ax * 0.25f, 5).scaled (round * (1.0f - 0.6f * (1.0f - smoothstep (0.0f, 0.04f, t))));
    }
    if (ay < trimTop)
    {
        // Dark anodised frame behind the enamel plates.
        auto colour = brushed (ax, ay, 0.13f, 9);
        for (int i = 0; i < 5; ++i)
        {
            const auto& zone = zones[i];
            const Box plate { zone.left + 3.0f, panelTop, zone.right - 3.0f, panelBottom, 5.0f };
            const auto d = plate.distance (ax, ay);
            // Plates blend in over a 0.8-unit edge. Within 4 units outside they darken the frame,
            // from 0.6 at the edge back to full brightness. Each plate uses enamel seed 40 + i and
            // screw seed i.
            if (d < 0.8f)
            {
                auto plateColour = withScrews (plate, ax, ay, 13.0f, 5.5f, enamel (zone.enamel, plate, ax, ay, 40 + i), i);
                colour = PixelArt::mix (plateColour, colour, smoothstep (-0.8f, 0.8f, d));
            }
            else if (d < 4.0f)
                colour = colour.scaled (0.6f + 0.4f * d / 4.0f); // the plate's shadow in the gap
        }
        return colour;
    }
    if (ay < trimBottom)
    {
        const auto t = (ay - trimTop) / (trimBottom - trimTop);
        // The cosine puts the brightest line near t = 0.35, and the last fifth of the trim darkens
        // toward the bay.
        return brushed (ax, ay, 0.62f + 0.25f * std::cos (pi * (t - 0.35f)) - 0.35f * smoothstep (0.8f, 1.0f, t), 13);
    }
    float depth = 0.0f;
    if (inKeyboardBay (ax, ay, depth))
        return keyboardBay (ax, ay, depth);
    if (ax < 250.0f)
        return performanceBay (ax, ay);
    return brushed (ax, ay, 0.10f, 29);
}

Rgba dark (float level) { return Rgba::opaque (level, level * 0.97f, level * 0.92f); }
} // namespace

juce::Image faceplate()
{
    constexpr int width = 2061, height = 763;
    return PixelArt::render (width, height, 2, false, [] (float x, float y) {
        // Pixels are mapped into the 2048 by 765 art plane. The image is not opaque because the
        // case's shadow has alpha.
        return faceplateAt (x * 2048.0f / width, y * 765.0f / height);
    });
}

juce::Image advancedSurface (int page)
{
    constexpr int width = 2172, height = 724;
    // The panel spans the art plane's width: its pixels stand in the same proportion.
    const auto unit = static_cast<float> (width) / 2048.0f;
    return PixelArt::render (width, height, 2, true, [page, unit] (float x, float y) {
        auto colour = brushed (x, y, 0.09f, 61 + page);
        const auto px = x / unit, py = y / unit;
        std::vector<std::pair<Box, Enamel>> plates;
        if (page == 2)
        {
            // The centres are percentages of 2048, hence the factor 20.48. half is 116 - 4 = 112,
            // so the first plate, centred at 138, spans 26 to 250.
            const float centres[] { 6.73828125f, 18.96972656f, 31.34765625f, 43.75f, 56.10351563f, 68.53027344f, 80.98144531f, 93.359375f };
            const Enamel kinds[] { Enamel::amber, Enamel::oxide, Enamel::orange, Enamel::petrol, Enamel::olive, Enamel::ivory, Enamel::slate, Enamel::ivory };
            const auto half = 0.5f * 0.11328125f * 2048.0f - 4.0f;
            for (int i = 0; i < 8; ++i)
                plates.push_back ({ { centres[i] * 20.48f - half, 83.0f, centres[i] * 20.48f + half, 83.0f + 211.0f, 6.0f }, kinds[i] });
            plates.push_back ({ { 24.0f, 318.0f, 2024.0f, 660.0f, 8.0f }, Enamel::carbon });
        }
        else
        {
            // Three sections, the first two with room for their detail controls.
            const float edges[] { 24.0f, 760.0f, 1460.0f, 2024.0f };
            // Pages 0 and 1 choose a row of three enamels; page 2 takes the eight-plate branch
            // above.
            const Enamel kinds[2][3] { { Enamel::honey, Enamel::oxide, Enamel::carbon }, { Enamel::petrol, Enamel::slate, Enamel::carbon } };
            for (int i = 0; i < 3; ++i)
                plates.push_back ({ { edges[i] + 6.0f, 70.0f, edges[i + 1] - 6.0f, 660.0f, 8.0f }, kinds[page][i] });
        }
        // Later plates draw over earlier ones where they overlap. A 5-unit band outside each plate
        // darkens the frame, from 0.55 at the edge to full brightness.
        for (size_t i = 0; i < plates.size(); ++i)
        {
            const auto& [plate, kind] = plates[i];
            const auto d = plate.distance (px, py);
            if (d < 0.6f)
                colour = PixelArt::mix (withScrews (plate, px, py, 11.0f, 4.5f, enamel (kind, plate, px, py, 70 + static_cast<int> (i)), static_cast<int> (i)),
                                        colour, smoothstep (-0.6f, 0.6f, d));
            else if (d < 5.0f)
                colour = colour.scaled (0.55f + 0.45f * d / 5.0f);
        }
        return colour;
    });
}

juce::Image detailPlate (Enamel kind, int width, int height)
{
    return PixelArt::render (width, height, 1, true, [kind, width, height] (float x, float y) {
        // Pixel coordinates, one sample per pixel: a plate inset 6 pixels, with screws 26 pixels
        // in from each corner.
        const Box plate { 6.0f, 6.0f, width - 6.0f, height - 6.0f, 14.0f };
        auto colour = dark (0.06f);
        const auto d = plate.distance (x, y);
        if (d < 0.6f)
        {
            colour = PixelArt::mix (withScrews (plate, x, y, 26.0f, 9.0f, enamel (kind, plate, x, y, 90), 5), colour, smoothstep (-0.6f, 0.6f, d));
            // A pressed groove sets the identity column apart from the parameter row.
            const auto groove = std::abs (x - 270.0f);
            // The groove is a fixed band at x 270, 3 pixels to each side and kept 30 pixels clear
            // of the top and bottom. It is darker on its left half and brighter on its right.
            if (groove < 3.0f && y > 30.0f && y < height - 30.0f)
                colour = colour.scaled (x < 270.0f ? 0.6f : 1.25f);
        }
        return colour;
    });
}

juce::Image ivoryKey()
{
    return PixelArt::render (1254, 1254, 1, true, [] (float x, float y) {
        // Ivory grain runs along the key; a faint warm cloud, a hint of yellowing at the edges.
        const auto grain = 0.6f * fbm (x * 0.06f, y * 0.0025f, 111, 4) + 0.4f * fbm (x * 0.012f, y * 0.0012f, 112, 3);
        const auto cloud = fbm (x * 0.004f, y * 0.004f, 113, 3);
        // edge is 1 at the border and 0 from 160 pixels in; it takes away green and blue to give
        // the yellowing.
        const auto edge = 1.0f - smoothstep (0.0f, 160.0f, std::min ({ x, y, 1254.0f - x, 1254.0f - y }));
        const auto level = 0.90f + 0.07f * (grain - 0.5f) + 0.04f * (cloud - 0.5f);
        return Rgba::opaque (0.985f * level, 0.945f * level - 0.02f * edge, 0.855f * level - 0.05f * edge);
    });
}

juce::Image glideSwitch (bool on)
{
    return PixelArt::render (1254, 1254, 2, false, [on] (float px, float py) {
        // Geometry is in the unit square, but screw is given pixel coordinates, so its 26-pixel
        // radius and centre at 627 are in pixels. Later layers paint over earlier ones: shadow,
        // plate, screws, lamp, bushing, halo, bat, ball.
        const auto x = px / 1254.0f, y = py / 1254.0f;
        Rgba colour {};
        // Chrome escutcheon plate with a slot for the bat, screwed at top and bottom.
        const Box plate { 0.33f, 0.10f, 0.67f, 0.90f, 0.05f };
        const auto d = plate.distance (x, y);
        // The shadow is the plate shifted by 0.01 right and 0.02 down; its alpha fades from 0.5 to
        // 0 over 0.03.
        colour = Rgba { 0.0f, 0.0f, 0.0f, 0.5f * (1.0f - smoothstep (0.0f, 0.03f, Box { 0.34f, 0.12f, 0.69f, 0.92f, 0.05f }.distance (x, y))) };
        if (d < 0.0f)
        {
            const auto v = (y - plate.top) / (plate.bottom - plate.top);
            const auto mirror = 0.35f + 0.45f * std::exp (-std::pow ((v - 0.22f) / 0.1f, 2.0f)) + 0.15f * (1.0f - v);
            // A bevel 0.012 wide, signed by edgeFacing.
            const auto bevel = (1.0f - smoothstep (0.0f, 0.012f, -d)) * plate.edgeFacing (x, y);
            const auto level = mirror + 0.25f * bevel + 0.03f * (fbm (px * 0.02f, py * 0.5f, 121, 3) - 0.5f);
            // Blends over the last 0.002 inside the edge into the shadow colour to smooth it.
            colour = PixelArt::mix (Rgba::opaque (level * 0.95f, level * 0.95f, level), colour, smoothstep (-0.002f, 0.0f, d));
            for (auto sy : { 0.16f, 0.84f })
                colour = screw (px, py, 627.0f, sy * 1254.0f, 26.0f, 0.6f, colour);
            // The lamp: an amber jewel, glowing when on.
            const auto lamp = std::hypot (x - 0.5f, y - 0.30f);
            if (lamp < 0.055f)
            {
                const auto rim = smoothstep (0.045f, 0.055f, lamp);
                // The glass darkens toward its rim in both states; when off it is a dim brown
                // scaled by distance.
                const auto glass = on ? Rgba::opaque (1.0f, 0.72f - 4.0f * lamp, 0.22f - 3.0f * lamp) : Rgba::opaque (0.30f, 0.26f, 0.16f).scaled (1.1f - 6.0f * lamp);
                const auto glint = std::exp (-std::pow (std::hypot (x - 0.487f, y - 0.287f) / 0.012f, 2.0f));
                colour = PixelArt::mix (PixelArt::mix (glass, Rgba::opaque (1, 1, 1), 0.8f * glint), Rgba::opaque (0.25f, 0.24f, 0.22f), rim);
            }
            // The bat's slot and its round bushing.
            const auto bushing = std::hypot (x - 0.5f, y - 0.58f);
            if (bushing < 0.075f)
            {
                const auto ring = 0.4f + 0.5f * std::max (0.0f, -(x - 0.5f + y - 0.58f) / 0.1f);
                // Inside radius 0.05 is the dark hole; the ring around it brightens toward the
                // upper left.
                colour = bushing < 0.05f ? dark (0.03f) : Rgba::opaque (ring, ring * 0.98f, ring * 0.95f);
            }
        }
        // The halo tints only outside the plate, using "over" so the shadow's alpha stays.
        if (on && d >= 0.0f)
        {
            const auto halo = std::exp (-std::pow (std::hypot (x - 0.5f, y - 0.30f) / 0.09f, 2.0f));
            colour = PixelArt::over (Rgba { 1.0f, 0.62f, 0.15f, 0.55f * halo }, colour);
        }
        // The bat: a tapered chrome lever from the bushing, up when on, down when off, with a ball end.
        const auto direction = on ? -1.0f : 1.0f;
        // The bat extends 0.20 from the bushing centre at y 0.58, upward when on (direction -1)
        // and downward when off.
        const auto along = (y - 0.58f) * direction;
        if (along > 0.0f && along < 0.20f)
        {
            // The half-width grows from 0.026 at the bushing to 0.038 at the ball end.
            const auto half = 0.026f + 0.012f * along / 0.20f;
            const auto across = (x - 0.5f) / half;
            if (std::abs (across) < 1.0f)
            {
                // Brightest at across -0.35, left of the bat's centre line.
                const auto level = 0.25f + 0.7f * std::pow (std::max (0.0f, 1.0f - std::abs (across + 0.35f)), 2.0f);
                colour = Rgba::opaque (level, level, level * 1.02f);
            }
        }
        // The ball sits 0.205 past the bushing along the bat; its last 0.002 blends into what lies
        // below.
        const auto ball = std::hypot (x - 0.5f, y - (0.58f + direction * 0.205f));
        if (ball < 0.045f)
        {
            const auto lit = std::exp (-std::pow (std::hypot (x - 0.487f, y - (0.568f + direction * 0.205f)) / 0.018f, 2.0f));
            const auto level = 0.3f + 0.45f * (1.0f - ball / 0.045f) + 0.5f * lit;
            colour = PixelArt::mix (Rgba::opaque (level, level, level), colour, smoothstep (0.043f, 0.045f, ball));
        }
        return colour;
    });
}

juce::Image navigationKey()
{
    return PixelArt::render (1986, 792, 1, false, [] (float x, float y) {
        const Box key { 40.0f, 40.0f, 1946.0f, 752.0f, 130.0f };
        const auto d = key.distance (x, y);
        // Outside the key, only a drop shadow shows: the key shifted by (8, 14), with alpha
        // falling from 0.45 over 30 pixels.
        if (d > 0.0f)
            return Rgba { 0.0f, 0.0f, 0.0f, 0.45f * (1.0f - smoothstep (0.0f, 30.0f, key.distance (x - 8.0f, y - 14.0f))) };
        // Smoked bakelite with a bright bevel, and a glossy recessed lens inside.
        const auto v = (y - key.top) / (key.bottom - key.top);
        auto level = 0.16f - 0.08f * v + 0.02f * (fbm (x * 0.01f, y * 0.01f, 131, 3) - 0.5f);
        // A bevel within 26 pixels of the edge, brightened or darkened by edgeFacing.
        const auto bevel = 1.0f - smoothstep (0.0f, 26.0f, -d);
        level += bevel * 0.22f * key.edgeFacing (x, y);
        const Box lens { 150.0f, 140.0f, 1836.0f, 652.0f, 80.0f };
        const auto ld = lens.distance (x, y);
        if (ld < 0.0f)
        {
            // Inside the lens the level is replaced by a dark base, a glossy band centred at y 230
            // and a darkening within 20 pixels of the lens edge.
            level = 0.07f + 0.05f * std::exp (-std::pow ((y - 230.0f) / 70.0f, 2.0f)) - 0.03f * (1.0f - smoothstep (0.0f, 20.0f, -ld));
        }
        else if (ld < 10.0f)
            level *= 0.55f + 0.045f * ld;
        return Rgba::opaque (level * 1.05f, level, level * 0.92f);
    });
}

juce::Image amberButton()
{
    return PixelArt::render (1254, 1254, 1, false, [] (float px, float py) {
        // Centred unit coordinates; points beyond radius 0.47 are fully transparent.
        const auto x = px / 1254.0f - 0.5f, y = py / 1254.0f - 0.5f;
        const auto r = std::hypot (x, y);
        if (r > 0.47f)
            return Rgba {};
        // The rim's alpha falls from 1 to 0 between radius 0.465 and 0.47.
        const auto edge = 1.0f - smoothstep (0.465f, 0.47f, r);
        if (r > 0.385f)
        {
            // Knurled chrome bezel.
            const auto phi = std::atan2 (x, -y);
            const auto lit = 0.5f - 0.5f * std::sin (phi + 0.75f);
            const auto level = 0.28f + 0.55f * lit + 0.05f * std::cos (180.0f * phi);
            return Rgba { level, level * 0.98f, level * 0.95f, edge };
        }
        // Amber glass dome: deeper at its rim, a hot core, a window reflection at the upper left.
        const auto depth = r / 0.385f;
        const auto glow = 1.0f - 0.55f * depth * depth;
        auto glass = Rgba::opaque (0.98f * glow + 0.1f, 0.56f * glow * glow, 0.10f * glow);
        // An elliptical highlight centred at (-0.13, -0.16), up and to the left of the centre.
        const auto window = std::exp (-std::pow ((x + 0.13f) / 0.09f, 2.0f) - std::pow ((y + 0.16f) / 0.05f, 2.0f));
        return PixelArt::mix (glass, Rgba::opaque (1.0f, 0.97f, 0.9f), 0.75f * window);
    });
}
} // namespace SurfaceArt
