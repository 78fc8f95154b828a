/*
 * Tests the face geometry functions, which turn the face's pixel size into integer rectangles.
 * layoutFaceFrame places the title and the two header controls, twelve main sections in a 4 x 3
 * grid, optional nine advanced sections in a 3 x 3 grid, and the ribbon. Further helpers split a
 * section into a knob band, a strip and rows, and lay out knobs, switches and selectors inside
 * them. The expected rectangles are fixed numbers, so any change in a margin or gap shows up. xs
 * builds equal cells along one row.
 */
#include "editor_native/FaceGeometry.h"
#include <gtest/gtest.h>

using R = juce::Rectangle<int>;

namespace
{
std::vector<R> xs (std::initializer_list<int> x, int y, int w, int h)
{
    std::vector<R> cells;
    for (int left : x)
        cells.push_back ({ left, y, w, h });
    return cells;
}
} // namespace

TEST (FaceLayout, TheFaceAtItsDesignSizes)
{
    // 1060 x 757 is the base design size, with no advanced rows.
    const auto base = mvlt::layoutFaceFrame (1060, 757, false);
    EXPECT_EQ (base.titleArea, R (22, 8, 234, 36));
    EXPECT_EQ (base.advancedButton, R (902, 14, 138, 24));
    EXPECT_EQ (base.fxSwitch, R (826, 14, 68, 24));
    const int rowY[] { 62, 280, 498 };
    const int sectionX[] { 14, 274, 534, 794 };
    // Sections start every 260 px (249 plus an 11-px gap); the last one takes the remainder up to
    // 1046 = 1060 - 14, so 794 + 252.
    const int sectionW[] { 249, 249, 249, 252 };
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ (base.mainSections[i], R (sectionX[i % 4], rowY[i / 4], sectionW[i % 4], 205)) << i;
    EXPECT_FALSE (base.advancedSections.has_value());
    // The ribbon spans 14..1046 and ends at 745, 12 px above the bottom edge.
    EXPECT_EQ (base.ribbon, R (14, 715, 1032, 30));

    const auto advanced = mvlt::layoutFaceFrame (1060, 1429, true);
    EXPECT_EQ (advanced.mainSections, base.mainSections);
    ASSERT_TRUE (advanced.advancedSections.has_value());
    // The advanced rows are 211 tall and start every 224 px.
    const int advancedY[] { 716, 940, 1164 };
    const int advancedX[] { 14, 361, 708 };
    // A pitch of 347 (336 plus 11); the last section again takes the remainder, 708 + 338 = 1046.
    const int advancedW[] { 336, 336, 338 };
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ ((*advanced.advancedSections)[i], R (advancedX[i % 3], advancedY[i / 3], advancedW[i % 3], 211)) << i;
    // 1387 + 30 = 1417, again 12 px above the bottom, 1429.
    EXPECT_EQ (advanced.ribbon, R (14, 1387, 1032, 30));

    // The advanced height with the rows off: the ribbon stays under the main rows.
    EXPECT_EQ (mvlt::layoutFaceFrame (1060, 1429, false).ribbon, R (14, 715, 1032, 30));
}

TEST (FaceLayout, AFaceOfNoSizeGivesEmptyRectanglesAndTheFixedHeights)
{
    for (bool advancedRows : { false, true })
    {
        const auto frame = mvlt::layoutFaceFrame (0, 0, advancedRows);
        for (const auto& section : frame.mainSections)
            EXPECT_EQ (mvlt::asPlaced (section), R (14, 0, 0, 0));
        if (frame.advancedSections)
        {
            for (const auto& section : *frame.advancedSections)
                EXPECT_TRUE (section.isEmpty());
        }
        EXPECT_TRUE (frame.advancedButton.isEmpty());
        EXPECT_TRUE (frame.fxSwitch.isEmpty());
        EXPECT_TRUE (frame.ribbon.isEmpty());
    }
    const R none (14, 0, 0, 0);
    // Inside an empty section some sizes are fixed: knob cells stay 49 wide, the envelope display
    // 34 tall, the selectors and the filter keyboard 38 tall, and the meter 88 tall at y 39.
    for (const auto& knob : mvlt::knobGridCells (mvlt::knobBand (none), 4))
        EXPECT_EQ (knob.withPosition (0, 0), R (0, 0, 49, 0));
    EXPECT_EQ (mvlt::envelopeDisplayBounds (none).getHeight(), 34);
    EXPECT_EQ (mvlt::envelopeDisplayBounds (none).getWidth(), 0);
    for (const auto& selector : mvlt::voiceContent (none).selectors)
        EXPECT_EQ (selector.withPosition (0, 0), R (0, 0, 0, 38));
    EXPECT_EQ (mvlt::filterContent (none).keyboard.getHeight(), 38);
    EXPECT_EQ (mvlt::outputMeterBounds (none), R (14, 39, 0, 88));
}

TEST (FaceLayout, RowsKeepTheirGapsAndTheLastSectionTakesTheRemainder)
{
    // 40 px minus three 11-px gaps leaves 7; 7 / 4 gives 1 px a cell, a pitch of 12, and the last
    // cell takes the remaining 4 (36 + 4 = 40).
    EXPECT_EQ (mvlt::rowCells ({ 0, 0, 40, 10 }, 4),
               (std::vector<R> { { 0, 0, 1, 10 }, { 12, 0, 1, 10 }, { 24, 0, 1, 10 }, { 36, 0, 4, 10 } }));
    // Zero cells give no rectangles.
    EXPECT_TRUE (mvlt::rowCells ({ 0, 0, 40, 10 }, 0).empty());
}

TEST (FaceLayout, SectionBandsOfAMainAndAnAdvancedSection)
{
    // The bands are the same for a 205-px main section and a 211-px advanced one; the extra 6 px
    // sit below the last row.
    for (int height : { 205, 211 })
    {
        const auto bands = mvlt::getSectionBands (R (249, height));
        // The knob band is inset 14 px at each side (249 - 28 = 221) and runs from 35 to 101.
        // Below it comes the 20-px strip, then the 84-px block of three 24-px rows at a 30-px
        // pitch.
        EXPECT_EQ (mvlt::knobBand (R (249, height)), R (14, 35, 221, 66));
        EXPECT_EQ (bands.strip, R (14, 101, 221, 20));
        EXPECT_EQ (bands.block, R (14, 121, 221, 84));
        EXPECT_EQ (bands.rows[0], R (14, 121, 221, 24));
        EXPECT_EQ (bands.rows[1], R (14, 151, 221, 24));
        EXPECT_EQ (bands.rows[2], R (14, 181, 221, 24));
    }
}

TEST (FaceLayout, KnobGrids)
{
    // Seven knobs in five columns come out as rows of four and three, each row centred on its own.
    EXPECT_EQ (mvlt::knobGridCells ({ 14, 73, 308, 132 }, 7),
               (std::vector<R> { { 61, 73, 49, 66 }, { 116, 73, 49, 66 }, { 171, 73, 49, 66 }, { 226, 73, 49, 66 },
                                 { 88, 139, 49, 66 }, { 143, 139, 49, 66 }, { 198, 139, 49, 66 } }));
    // Two 49-px knobs with a 6-px gap take 104 px; (221 - 104) / 2 = 58 after rounding, so the
    // first sits at 14 + 58 = 72.
    EXPECT_EQ (mvlt::knobGridCells ({ 14, 35, 221, 66 }, 2), xs ({ 72, 127 }, 35, 49, 66));
    // Zero knobs give no cells.
    EXPECT_TRUE (mvlt::knobGridCells ({ 14, 35, 221, 66 }, 0).empty());
    // Narrower than two cells: one column, seven rows of 132 / 7 px.
    const auto stacked = mvlt::knobGridCells ({ 14, 73, 109, 132 }, 7);
    // One 55-px cell is centred in 109 px: (109 - 55) / 2 = 27, plus 3 to centre the 49-px knob
    // inside it. Each row is 132 / 7 = 18 px high.
    for (size_t i = 0; i < stacked.size(); ++i)
        EXPECT_EQ (stacked[i], R (14 + (109 - 55) / 2 + 3, 73 + 18 * (int) i, 49, 18));
}

TEST (FaceLayout, WeightedRows)
{
    // The weights 46, 20, 20 and 26 (sum 112) share 308 - 3 * 4 = 296 px: 121, 52 and 52, then the
    // remainder, 71. Flagged cells grow by 13 px upward, so they run from y 22 and are 37 tall.
    EXPECT_EQ (mvlt::weightedCells ({ 14, 35, 308, 24 }, { 46, 20, 20, 26 }, { true, false, false, true }, 4),
               (std::vector<R> { { 14, 22, 121, 37 }, { 139, 35, 52, 24 }, { 195, 35, 52, 24 }, { 251, 22, 71, 37 } }));
    EXPECT_EQ (mvlt::weightedCells ({ 14, 35, 308, 24 }, { 46 }, { true }, 4), (std::vector<R> { { 14, 22, 308, 37 } }));
    // With a zero-height row a flagged cell still gets its extra 13 px.
    EXPECT_EQ (mvlt::weightedCells ({ 14, 35, 308, 0 }, { 46, 20 }, { true, false }, 4)[0].getHeight(), 13);
}

TEST (FaceLayout, MainSectionContents)
{
    // The last column's sections are 252 wide; the others are 249.
    const R main (249, 205), wide (252, 205);
    EXPECT_EQ (mvlt::knobGridCells (mvlt::knobBand (main), 2), xs ({ 72, 127 }, 35, 49, 66)); // Oscillator A
    const auto oscA = mvlt::switchColumns (main, 2, 1);
    // These rows line up with the section's block rows at y 121 and 151.
    EXPECT_EQ (oscA.row1, xs ({ 14, 126 }, 121, 108, 24));
    EXPECT_EQ (oscA.row2, xs ({ 14 }, 151, 221, 24));
    EXPECT_EQ (mvlt::switchColumns (main, 3, 2).row1, xs ({ 14, 89, 164 }, 121, 71, 24)); // Oscillator B

    const auto filter = mvlt::filterContent (wide);
    EXPECT_EQ (filter.keyboard, R (14, 107, 108, 38));
    EXPECT_EQ (filter.revision, R (130, 107, 108, 38));

    const auto master = mvlt::masterContent (main);
    EXPECT_EQ (master.division, R (128, 107, 107, 38));
    EXPECT_EQ (master.release, R (14, 121, 106, 24));
    EXPECT_EQ (master.lfoSync, R (14, 151, 106, 24));

    EXPECT_EQ (mvlt::knobGridCells (mvlt::knobBand (main), 4), xs ({ 17, 72, 127, 182 }, 35, 49, 66)); // envelopes
    // The display is centred across the section, (249 - 211) / 2 = 19, and is 34 tall at y 146.
    EXPECT_EQ (mvlt::envelopeDisplayBounds (main), R (19, 146, 211, 34));

    EXPECT_EQ (mvlt::knobGridCells (mvlt::knobBand (wide), 3), xs ({ 46, 101, 156 }, 35, 49, 66)); // LFO
    const auto lfo = mvlt::lfoContent (wide);
    EXPECT_EQ (std::vector<R> (lfo.waves.begin(), lfo.waves.end()), xs ({ 14, 90, 166 }, 121, 72, 24));
    // The wheel label takes the first 46 px, and the targets start at x 60.
    EXPECT_EQ (lfo.wheelLabel, R (14, 155, 46, 20));
    EXPECT_EQ (std::vector<R> (lfo.wheelTargets.begin(), lfo.wheelTargets.end()), xs ({ 60, 120, 180 }, 151, 56, 24));
    EXPECT_EQ (std::vector<R> (lfo.pulseWidths.begin(), lfo.pulseWidths.end()), xs ({ 60, 121 }, 181, 57, 24));

    EXPECT_EQ (mvlt::knobGridCells (mvlt::knobBand (main), 3), xs ({ 45, 100, 155 }, 35, 49, 66)); // Voice
    const auto voice = mvlt::voiceContent (main);
    EXPECT_EQ (voice.selectors[0], R (14, 107, 69, 38));
    EXPECT_EQ (voice.selectors[1], R (89, 107, 69, 38));
    // The last selector takes the remainder: 164 + 71 = 235 = 249 - 14.
    EXPECT_EQ (voice.selectors[2], R (164, 107, 71, 38));
    EXPECT_EQ (voice.unison, R (14, 151, 221, 24));

    EXPECT_EQ (mvlt::presetBarBounds (main), R (14, 39, 221, 166));
    // The meter spans the wide section less 14 px on each side, 252 - 28 = 224.
    EXPECT_EQ (mvlt::outputMeterBounds (wide), R (14, 39, 224, 88));
}

TEST (FaceLayout, ToneAndTouchKeepsTheStripBandForItsRoutingSelector)
{
    const auto content = mvlt::toneTouchContent (R (336, 211));
    // The routing selector sits at the top of the area, y 35, and pushes the knob area down.
    EXPECT_EQ (content.routing, R (14, 35, 121, 38));
    // Five 49-px knobs with four 6-px gaps take 269 px; (308 - 269) / 2 = 19 after rounding, so
    // the first knob is at 14 + 19 = 33.
    EXPECT_EQ (mvlt::knobGridCells (content.knobArea, 5), xs ({ 33, 88, 143, 198, 253 }, 106, 49, 66));
}
