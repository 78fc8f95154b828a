#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <vector>

// The face's layout arithmetic, in whole face pixels. Every division truncates toward zero and space is
// sliced off a rectangle never beyond what it has left, as juce::Rectangle's removeFrom... calls do. The
// cell functions are pure and return the bounds as setBounds applies them (negative sizes as 0); the
// knob functions place knobs with them.
namespace mvlt
{
class Knob;

// The bands under a section's knob band: the strip that selector labels overlap, and the block that
// holds three rows of switches or boxes.
struct SectionBands
{
    juce::Rectangle<int> strip;
    std::array<juce::Rectangle<int>, 3> rows;
    juce::Rectangle<int> block;
};

// A section's body: its bounds less 14 px left and right and the 35-px title band at the top.
juce::Rectangle<int> sectionBody (juce::Rectangle<int> sectionBounds);
// The body's top 66 px, where a section's knobs stand.
juce::Rectangle<int> knobBand (juce::Rectangle<int> sectionBounds);
SectionBands getSectionBands (juce::Rectangle<int> sectionBounds);
SectionBands getSectionBands (const juce::Component& section);

// A row of sections 11 px apart; the last one takes the remainder of the division.
std::vector<juce::Rectangle<int>> rowCells (juce::Rectangle<int> area, int count);

// A grid of 55-px knob cells, centred on each row and vertically in the area, at most 66 px a row, with
// the knobs spread evenly over the rows.
std::vector<juce::Rectangle<int>> knobGridCells (juce::Rectangle<int> area, int count);
void layoutKnobGrid (juce::Rectangle<int> area, const std::vector<Knob*>& knobs);
// Gives each knob its cell and the 14-px caption band of a placed knob.
void placeKnobs (const std::vector<Knob*>& knobs, const std::vector<juce::Rectangle<int>>& cells);

// Items side by side, gap apart, with widths in proportion to their weights; a raised item reaches 13 px
// above the area, where a selector draws its label. Weights must sum to more than 0 for two or more items.
std::vector<juce::Rectangle<int>> weightedCells (juce::Rectangle<int> area, const std::vector<int>& weights,
                                                 const std::vector<bool>& raised, int gap);

// Equal columns 4 px apart; pixels the division leaves over stay free at the right.
std::vector<juce::Rectangle<int>> columnCells (juce::Rectangle<int> row, int count);

// Where a row of selectors stands: its 14-px labels over the strip's foot, its boxes on row 1.
juce::Rectangle<int> selectorBand (const SectionBands& bands);

// The bounds setBounds gives a component asked for r.
juce::Rectangle<int> asPlaced (juce::Rectangle<int> r);
} // namespace mvlt
