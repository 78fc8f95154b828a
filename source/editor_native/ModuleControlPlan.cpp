/*
 * Turns a module's raw "Model" value into a variant index and places that variant's controls
 * inside the section body. A strip along the top holds the model selector, then each switch and
 * the Sel selector the variant labels, and a knob grid below holds the labelled knobs followed by
 * Mix. A control whose label is empty is given no bounds, so its optional stays empty.
 */
#include "ModuleControlPlan.h"
#include "FaceLayout.h"
#include <cmath>
#include <limits>

int truncateModelValue (float rawModel)
{
    const double value = std::trunc (static_cast<double> (rawModel));
    // NaN, infinities and values beyond int all read as 0; truncation goes toward zero, so -0.7
    // gives 0 and 3.9 gives 3.
    if (! std::isfinite (value) || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int> (value);
}

int modelIndexFor (float rawModel, int variantCount)
{
    // With no variants the upper bound is 0, so any value gives 0; raw 7.2 with four variants
    // truncates to 7 and clamps to 3.
    return juce::jlimit (0, std::max (variantCount - 1, 0), truncateModelValue (rawModel));
}

ModuleControlPlan ModuleControlPlan::forModel (int module, float rawModel, juce::Rectangle<int> sectionBounds)
{
    const int variantCount = getModuleVariants (module).count;

    ModuleControlPlan plan;
    plan.model = modelIndexFor (rawModel, variantCount);
    plan.labels = getVariantLabels (module, plan.model);

    const auto body = mvlt::sectionBody (sectionBounds);

    // The control strip: the model selector, then the switches and the Sel selector the variant uses.
    std::vector<int> weights { 46 };
    std::vector<bool> raised { true };
    const std::array<const juce::String*, 2> switchLabels { &plan.labels.s1, &plan.labels.s2 };
    for (auto* label : switchLabels)
        if (label->isNotEmpty())
        {
            weights.push_back (20);
            raised.push_back (false);
        }
    if (plan.labels.selector.isNotEmpty())
    {
        weights.push_back (26);
        raised.push_back (true);
    }
    const auto strip = mvlt::weightedCells (body.withHeight (std::min (body.getHeight(), 24)), weights, raised, 4);
    // Cells are read back in the same order the weights were pushed, so both loops must test the
    // same labels in the same order.
    size_t cell = 0;
    plan.modelSelector = strip[cell++];
    for (size_t s = 0; s < switchLabels.size(); ++s)
        if (switchLabels[s]->isNotEmpty())
            plan.switches[s] = strip[cell++];
    if (plan.labels.selector.isNotEmpty())
        plan.selSelector = strip[cell++];

    // The knobs the variant uses, then Mix, in a grid below the strip's band.
    std::vector<std::optional<juce::Rectangle<int>>*> shownKnobs;
    for (size_t k = 0; k < plan.knobs.size(); ++k)
        if (plan.labels.knobs[k].isNotEmpty())
            shownKnobs.push_back (&plan.knobs[k]);
    // Mix is placed only for a module with variants.
    if (variantCount > 0)
        shownKnobs.push_back (&plan.mix);

    // The knob grid starts 38 below the body's top and is at most 132 high; a 100 px body leaves
    // 62, and a 30 px body leaves 0.
    const int stripBand = std::min (body.getHeight(), 38);
    const juce::Rectangle<int> knobArea (body.getX(), body.getY() + stripBand, body.getWidth(),
                                         std::min (body.getHeight() - stripBand, 132));
    const auto knobCells = mvlt::knobGridCells (knobArea, static_cast<int> (shownKnobs.size()));
    for (size_t k = 0; k < shownKnobs.size(); ++k)
        *shownKnobs[k] = knobCells[k];
    return plan;
}
