#pragma once

#include "processor/EffectModuleCatalogue.h"
#include <juce_graphics/juce_graphics.h>
#include <array>
#include <optional>

// What an effect-module section shows for the module's chosen model: the variant's labels, and where each
// control it uses stands in a section of the given size (section coordinates). A control without bounds
// is one the variant does not use. Pure; MariveltEditor::Face applies it to the module's widgets.
struct ModuleControlPlan
{
    int model = 0;
    EffectLabels labels;
    juce::Rectangle<int> modelSelector;
    std::array<std::optional<juce::Rectangle<int>>, 2> switches; // S1, S2
    std::optional<juce::Rectangle<int>> selSelector;
    std::array<std::optional<juce::Rectangle<int>>, 6> knobs; // A to F
    std::optional<juce::Rectangle<int>> mix;

    static ModuleControlPlan forModel (int module, float rawModel, juce::Rectangle<int> sectionBounds);
};

// A "Model" value as the integer it truncates to; a value that is not a number or lies outside the
// integer range reads as 0.
int truncateModelValue (float rawModel);
// The variant a "Model" value selects: truncated and clamped into a table of variantCount rows.
int modelIndexFor (float rawModel, int variantCount);
