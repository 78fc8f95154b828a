/*
 * Slices a section's local bounds into bands and cells for its knobs, switches and selectors, in
 * unscaled face pixels. sectionBody trims the side insets and the title band, then knobBand and
 * getSectionBands cut successive bands off its top. The cell functions divide one band from left
 * to right, and asPlaced or their own clamps turn negative sizes into 0. placeKnobs gives each
 * knob its caption height, lays it out and then gives it its cell.
 */
#include "FaceLayout.h"
#include "Knob.h"
#include <numeric>

namespace mvlt
{
namespace
{
constexpr int sectionInset = 14;
constexpr int titleBand = 35;
constexpr int knobBandHeight = 66;
constexpr int cellGap = 11;
constexpr int knobCell = 55;
constexpr int knobWidth = 49;
constexpr int knobOffset = 3;
constexpr int raisedBy = 13;
constexpr int columnGap = 4;
} // namespace

juce::Rectangle<int> asPlaced (juce::Rectangle<int> r)
{
    return { r.getX(), r.getY(), std::max (0, r.getWidth()), std::max (0, r.getHeight()) };
}

juce::Rectangle<int> sectionBody (juce::Rectangle<int> sectionBounds)
{
    // The body sits at (14, 35) whatever the section's own position, so callers pass local bounds;
    // a 200 x 180 section gives a 172 x 145 body.
    return { sectionInset, titleBand, std::max (0, sectionBounds.getWidth() - 2 * sectionInset),
             std::max (0, std::max (0, sectionBounds.getHeight()) - titleBand) };
}

juce::Rectangle<int> knobBand (juce::Rectangle<int> sectionBounds)
{
    return sectionBody (sectionBounds).removeFromTop (knobBandHeight);
}

SectionBands getSectionBands (juce::Rectangle<int> sectionBounds)
{
    auto body = sectionBody (sectionBounds);
    // Dropping the knob band first makes the strip start right under the knobs.
    body.removeFromTop (knobBandHeight);
    SectionBands bands;
    bands.strip = body.removeFromTop (20);
    bands.block = body.removeFromTop (84);
    auto rest = bands.block;
    // Three 24-px rows with two 6-px gaps fill the 84-px block exactly: 3 * 24 + 2 * 6 = 84.
    for (size_t i = 0; i < bands.rows.size(); ++i)
    {
        if (i > 0)
            rest.removeFromTop (6);
        bands.rows[i] = rest.removeFromTop (24);
    }
    return bands;
}

SectionBands getSectionBands (const juce::Component& section) { return getSectionBands (section.getLocalBounds()); }

std::vector<juce::Rectangle<int>> rowCells (juce::Rectangle<int> area, int count)
{
    std::vector<juce::Rectangle<int>> cells;
    if (count <= 0)
        return cells;
    // With width 101 and 3 cells: available = 101 - 22 = 79 and share = 26, so the cells are 26,
    // 26 and 79 - 52 = 27. A negative share from a too-narrow area is clamped to 0 by asPlaced.
    const int available = area.getWidth() - cellGap * (count - 1);
    const int share = available / count;
    for (int i = 0; i < count; ++i)
    {
        cells.push_back (asPlaced (area.removeFromLeft (i < count - 1 ? share : available - share * (count - 1))));
        area.removeFromLeft (cellGap);
    }
    return cells;
}

std::vector<juce::Rectangle<int>> knobGridCells (juce::Rectangle<int> area, int count)
{
    std::vector<juce::Rectangle<int>> cells;
    if (count <= 0)
        return cells;
    // Area 200 x 66 with 5 knobs: columns = 3, rows = 2, perRow = (5 + 1) / 2 = 3, so the knobs
    // split 3 and 2 rather than filling rows greedily; usedHeight = 66 and rowHeight = 33.
    const int columns = std::max (1, area.getWidth() / knobCell);
    const int rows = (count + columns - 1) / columns;
    const int perRow = (count + rows - 1) / rows;
    const int usedHeight = std::min (rows * knobBandHeight, area.getHeight());
    // When the rows need more height than the area has, usedHeight is the area's height, so top is
    // the area's top and the rows share that height.
    const int top = area.getY() + (area.getHeight() - usedHeight) / 2;
    const int rowHeight = usedHeight / rows;
    for (int i = 0; i < count; ++i)
    {
        const int row = i / perRow;
        const int column = i % perRow;
        const int inRow = std::min (count - row * perRow, perRow);
        // Each row is centred on its own count: in the example above, row 1 holds 2 knobs and
        // starts (200 - 110) / 2 = 45 px in; the 3-px offset centres the 49-px knob in its 55-px
        // cell.
        cells.push_back ({ area.getX() + (area.getWidth() - inRow * knobCell) / 2 + column * knobCell + knobOffset,
                           top + row * rowHeight, knobWidth, std::max (0, rowHeight) });
    }
    return cells;
}

void layoutKnobGrid (juce::Rectangle<int> area, const std::vector<Knob*>& knobs)
{
    placeKnobs (knobs, knobGridCells (area, static_cast<int> (knobs.size())));
}

void placeKnobs (const std::vector<Knob*>& knobs, const std::vector<juce::Rectangle<int>>& cells)
{
    // Knobs and cells are paired by index up to the shorter list, so extra entries in either are
    // ignored.
    for (size_t i = 0; i < knobs.size() && i < cells.size(); ++i)
    {
        knobs[i]->labelHeight = 14;
        // The explicit resized applies the new caption height even when setBounds keeps the same
        // size and so would not call resized itself.
        knobs[i]->resized();
        knobs[i]->repaint();
        knobs[i]->setBounds (cells[i]);
    }
}

std::vector<juce::Rectangle<int>> weightedCells (juce::Rectangle<int> area, const std::vector<int>& weights,
                                                 const std::vector<bool>& raised, int gap)
{
    std::vector<juce::Rectangle<int>> cells;
    const int count = static_cast<int> (weights.size());
    if (count == 0)
        return cells;
    const int sum = std::accumulate (weights.begin(), weights.end(), 0);
    const int available = area.getWidth() - gap * (count - 1);
    int given = 0;
    for (int i = 0; i < count; ++i)
    {
        // Width 100, weights {1, 2, 1}, gap 4: available = 92, shares 23 and 46, and the last
        // takes 92 - 69 = 23, so rounding loss always lands in the last item.
        const int share = i == count - 1 ? available - given : available * weights[(size_t) i] / sum;
        given += share;
        auto cell = area.removeFromLeft (share);
        // raised is indexed by each weight's position and so must hold at least as many entries as
        // weights.
        if (raised[(size_t) i])
            cell = { cell.getX(), cell.getY() - raisedBy, cell.getWidth(), std::max (0, cell.getHeight() + raisedBy) };
        cells.push_back (asPlaced (cell));
        area.removeFromLeft (gap);
    }
    return cells;
}

std::vector<juce::Rectangle<int>> columnCells (juce::Rectangle<int> row, int count)
{
    std::vector<juce::Rectangle<int>> cells;
    if (count <= 0)
        return cells;
    // A 100-px row in 3 columns: width = (100 - 8) / 3 = 30, cells at x, x + 34 and x + 68,
    // leaving 2 px free at the right.
    const int width = (row.getWidth() - columnGap * (count - 1)) / count;
    for (int i = 0; i < count; ++i)
        cells.push_back (asPlaced ({ row.getX() + i * (width + columnGap), row.getY(), width, row.getHeight() }));
    return cells;
}

juce::Rectangle<int> selectorBand (const SectionBands& bands)
{
    // The block follows the strip directly, so the strip's bottom is row 0's top: the band takes
    // 14 px of the strip plus row 0's 24 px.
    return { bands.rows[0].getX(), bands.strip.getBottom() - 14, bands.rows[0].getWidth(), 38 };
}
} // namespace mvlt
