/*
 * Computes the face's rectangles from fixed pixel sizes, without touching any component or
 * drawing. layoutFaceFrame cuts the face from top to bottom: the header, three main rows of four
 * cells, optionally three advanced rows of three, then the ribbon. Each per-section function takes
 * one section's bounds, splits it into bands with the helpers from FaceLayout.h, and carves its
 * controls out of those bands.
 */
#include "FaceGeometry.h"

namespace mvlt
{
namespace
{
constexpr int faceMargin = 14;
constexpr int headerHeight = 52;
constexpr int mainRowHeight = 205;
constexpr int advancedRowHeight = 211;
constexpr int sectionRowGap = 13;

// Copies cells into target starting at index first. The caller must keep first + cells.size()
// within N.
template <size_t N>
void fill (std::array<juce::Rectangle<int>, N>& target, size_t first, const std::vector<juce::Rectangle<int>>& cells)
{
    for (size_t i = 0; i < cells.size(); ++i)
        target[first + i] = cells[i];
}

// Entries past the given cells stay as default empty rectangles, and cells.size() must not exceed
// N.
template <size_t N>
std::array<juce::Rectangle<int>, N> firstCells (const std::vector<juce::Rectangle<int>>& cells)
{
    std::array<juce::Rectangle<int>, N> result;
    fill (result, 0, cells);
    return result;
}
} // namespace

FaceFrame layoutFaceFrame (int width, int height, bool advancedRows)
{
    FaceFrame frame;
    // A negative height clamps to 0, and the 14-px margin comes off the left and right only.
    auto content = juce::Rectangle<int> (0, 0, width, std::max (0, height)).reduced (faceMargin, 0);

    auto header = content.removeFromTop (headerHeight);
    // The title takes 250 px from the left, the advanced button 150 px from the right, and the FX
    // switch the next 72 px to its left. The vertical insets of 14 leave both buttons 24 px high
    // in the 52-px header.
    frame.titleArea = header.removeFromLeft (250).reduced (8);
    frame.advancedButton = header.removeFromRight (150).reduced (6, 14);
    frame.fxSwitch = header.removeFromRight (72).reduced (2, 14);

    content.removeFromTop (10);
    // Row r fills mainSections[4r] to [4r + 3], and a gap comes before every row except the first.
    for (size_t row = 0; row < 3; ++row)
    {
        if (row > 0)
            content.removeFromTop (sectionRowGap);
        fill (frame.mainSections, row * 4, rowCells (content.removeFromTop (mainRowHeight), 4));
    }

    if (advancedRows)
    {
        // The array exists only when advanced rows are laid out, so an empty optional tells
        // callers there are none.
        frame.advancedSections.emplace();
        for (size_t row = 0; row < 3; ++row)
        {
            // Unlike the main rows, every advanced row has a gap before it, including the first,
            // which separates it from the last main row.
            content.removeFromTop (sectionRowGap);
            fill (*frame.advancedSections, row * 3, rowCells (content.removeFromTop (advancedRowHeight), 3));
        }
    }

    // The ribbon sits 12 px below the last row and is 30 px high.
    content.removeFromTop (12);
    frame.ribbon = content.removeFromTop (30);
    return frame;
}

SwitchColumns switchColumns (juce::Rectangle<int> sectionBounds, int row1Columns, int row2Columns)
{
    const auto bands = getSectionBands (sectionBounds);
    return { columnCells (bands.rows[0], row1Columns), columnCells (bands.rows[1], row2Columns) };
}

FilterContent filterContent (juce::Rectangle<int> sectionBounds)
{
    const auto bands = getSectionBands (sectionBounds);
    auto band = selectorBand (bands);
    // The row splits into two equal halves with an 8-px gap: a 200-px row gives 96 px each.
    // Integer division leaves an odd pixel unused, as in 201 → 96.
    const int half = (bands.rows[0].getWidth() - 8) / 2;
    FilterContent content;
    content.keyboard = asPlaced (band.removeFromLeft (half));
    band.removeFromLeft (8);
    content.revision = asPlaced (band.removeFromLeft (half));
    return content;
}

MasterContent masterContent (juce::Rectangle<int> sectionBounds)
{
    const auto bands = getSectionBands (sectionBounds);
    const auto& row1 = bands.rows[0];
    const int half = (row1.getWidth() - 8) / 2;
    MasterContent content;
    // The division selector takes the selector band minus the left half and the gap. Release and
    // LFO sync take the left half of rows 1 and 2, at each row's own position and height.
    content.division = selectorBand (bands).withTrimmedLeft (half + 8);
    content.release = asPlaced ({ row1.getX(), row1.getY(), half, row1.getHeight() });
    content.lfoSync = asPlaced ({ bands.rows[1].getX(), bands.rows[1].getY(), half, bands.rows[1].getHeight() });
    return content;
}

juce::Rectangle<int> envelopeDisplayBounds (juce::Rectangle<int> sectionBounds)
{
    const auto block = getSectionBands (sectionBounds).block;
    // The display is inset 5 px at each side and centred by integer division, so a 50-px block
    // puts its top 8 px down.
    return asPlaced ({ block.getX() + 5, block.getY() + (block.getHeight() - 34) / 2, block.getWidth() - 10, 34 });
}

LfoContent lfoContent (juce::Rectangle<int> sectionBounds)
{
    const auto bands = getSectionBands (sectionBounds);
    LfoContent content;
    content.waves = firstCells<3> (columnCells (bands.rows[0], 3));

    auto row2 = bands.rows[1];
    // A 46-px label column sits at the left of row 2, trimmed 4 px at the top. Row 3 skips the
    // same 46 px, and taking two thirds of the rest in two columns puts each pulse width under one
    // of the first two wheel-target columns.
    content.wheelLabel = row2.removeFromLeft (46).withTrimmedTop (4);
    content.wheelTargets = firstCells<3> (columnCells (row2, 3));

    auto row3 = bands.rows[2].withTrimmedLeft (46);
    content.pulseWidths = firstCells<2> (columnCells (row3.removeFromLeft (row3.getWidth() * 2 / 3), 2));
    return content;
}

VoiceContent voiceContent (juce::Rectangle<int> sectionBounds)
{
    const auto bands = getSectionBands (sectionBounds);
    auto band = selectorBand (bands);
    // The row holds three equal thirds with two 6-px gaps, so a 210-px row gives 66 px each. The
    // third selector takes whatever remains of the band.
    const int third = (bands.rows[0].getWidth() - 12) / 3;
    VoiceContent content;
    content.selectors[0] = asPlaced (band.removeFromLeft (third));
    band.removeFromLeft (6);
    content.selectors[1] = asPlaced (band.removeFromLeft (third));
    band.removeFromLeft (6);
    content.selectors[2] = band;
    content.unison = bands.rows[1];
    return content;
}

juce::Rectangle<int> presetBarBounds (juce::Rectangle<int> sectionBounds)
{
    // The bar starts 4 px below the top of the section body and fills the rest of it.
    return sectionBody (sectionBounds).withTrimmedTop (4);
}

juce::Rectangle<int> outputMeterBounds (juce::Rectangle<int> sectionBounds)
{
    // The meter starts at the same top as the preset bar but is fixed at 88 px high.
    return sectionBody (sectionBounds).withTrimmedTop (4).withHeight (88);
}

ToneTouchContent toneTouchContent (juce::Rectangle<int> sectionBounds)
{
    auto body = sectionBody (sectionBounds);
    // As wide as a module's model selector beside two switches and a Sel selector, but filling the band
    // from its top, so that its label stays clear of the section's title.
    const auto modelCell = weightedCells (body.withHeight (0), { 46, 20, 20, 26 }, { false, false, false, false }, 4)[0];
    ToneTouchContent content;
    content.routing = body.removeFromTop (38).withWidth (modelCell.getWidth());
    content.knobArea = body.removeFromTop (132);
    return content;
}
} // namespace mvlt
