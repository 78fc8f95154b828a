/*
 * Tests the plan that lays out a module's controls (model selector, two switches, a selector,
 * knobs and mix) inside a section rectangle. Each test calls forModel with an effect slot, a raw
 * model value and a section, then checks which optional cells are present and where they are.
 * shownKnobs flattens the present cells into one list so that a whole layout can be compared at
 * once. Further tests cover raw model values that are fractional, out of range or not finite, and
 * sections too narrow or too flat for the normal layout.
 */
#include "editor_native/ModuleControlPlan.h"
#include "support/EffectSlots.h"
#include <gtest/gtest.h>
#include <limits>

using R = juce::Rectangle<int>;

namespace
{
using effect_slots::lofi;
using effect_slots::chop;
using effect_slots::vibe;
using effect_slots::delay;
// A 336 x 211 rectangle at the origin, the section size the main layout expectations assume.
const R moduleSection (336, 211);

// Absent knobs are skipped and the mix cell comes last, so positions in the result do not match
// knob slot indices.
std::vector<R> shownKnobs (const ModuleControlPlan& plan)
{
    std::vector<R> cells;
    for (const auto& knob : plan.knobs)
        if (knob)
            cells.push_back (*knob);
    if (plan.mix)
        cells.push_back (*plan.mix);
    return cells;
}
} // namespace

TEST (ModuleControlPlan, DigitalDelayShowsTwoSwitchesTheDivisionsAndFiveKnobs)
{
    const auto plan = ModuleControlPlan::forModel (delay, 0.0f, moduleSection);
    EXPECT_EQ (plan.labels.s1, "sync");
    EXPECT_EQ (plan.labels.s2, "ping-pong");
    EXPECT_EQ (plan.labels.selector, "division");
    EXPECT_EQ (plan.labels.choices.size(), 9);
    EXPECT_EQ (plan.modelSelector, R (14, 22, 121, 37));
    EXPECT_EQ (plan.switches[0], R (139, 35, 52, 24));
    EXPECT_EQ (plan.switches[1], R (195, 35, 52, 24));
    EXPECT_EQ (plan.selSelector, R (251, 22, 71, 37));
    EXPECT_FALSE (plan.knobs[5].has_value());
    // Two rows of three 49 x 66 cells at a 55 px pitch, at y 73 and 139. There are six cells in
    // all, including the mix.
    EXPECT_EQ (shownKnobs (plan), (std::vector<R> { { 88, 73, 49, 66 }, { 143, 73, 49, 66 }, { 198, 73, 49, 66 },
                                                    { 88, 139, 49, 66 }, { 143, 139, 49, 66 }, { 198, 139, 49, 66 } }));
}

TEST (ModuleControlPlan, ChopHidesS1AndItsFixedModesSelector)
{
    // The chop layout must be the same for each of the model values 0, 1 and 2.
    for (float model : { 0.0f, 1.0f, 2.0f })
    {
        const auto plan = ModuleControlPlan::forModel (chop, model, moduleSection);
        EXPECT_FALSE (plan.switches[0].has_value());
        EXPECT_EQ (plan.labels.s2, "triplet");
        EXPECT_FALSE (plan.selSelector.has_value());
        EXPECT_EQ (plan.modelSelector, R (14, 22, 211, 37));
        EXPECT_EQ (plan.switches[1], R (229, 35, 93, 24));
        EXPECT_EQ (shownKnobs (plan).size(), 7u); // rate to smear and mix, as rows of four and three
        // The fifth cell starts the second row, back at x 88.
        EXPECT_EQ (shownKnobs (plan)[4], R (88, 139, 49, 66));
    }
}

TEST (ModuleControlPlan, Jun6HasTheStripToItsModelAndOneRowOfKnobs)
{
    const auto plan = ModuleControlPlan::forModel (vibe, 1.0f, moduleSection);
    EXPECT_EQ (plan.modelSelector, R (14, 22, 308, 37));
    EXPECT_FALSE (plan.switches[0] || plan.switches[1] || plan.selSelector);
    EXPECT_EQ (shownKnobs (plan), (std::vector<R> { { 61, 106, 49, 66 }, { 116, 106, 49, 66 }, { 171, 106, 49, 66 },
                                                    { 226, 106, 49, 66 } }));
}

TEST (ModuleControlPlan, LofiShowsWowOnlyForTape)
{
    // Pairs each model value with whether knob 4 should appear. Only model 1 shows it.
    const std::pair<float, bool> cases[] { { 0.0f, false }, { 1.0f, true }, { 2.0f, false } };
    for (const auto& [model, wow] : cases)
    {
        const auto plan = ModuleControlPlan::forModel (lofi, model, moduleSection);
        EXPECT_EQ (plan.knobs[4].has_value(), wow) << model;
        EXPECT_FALSE (plan.selSelector.has_value()) << model;
    }
}

TEST (ModuleControlPlan, ModelValuesOutsideTheTableOrTheIntegersGiveAVariantOfIt)
{
    // Each raw value is paired with the model index expected: 3.9 truncates to 3 and 99 gives 3,
    // while negatives, NaN, infinity and ±3e12 give 0.
    const std::pair<float, int> cases[] {
        { 3.9f, 3 }, { 99.0f, 3 }, { -2.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::infinity(), 0 }, { 3.0e12f, 0 }, { -3.0e12f, 0 },
    };
    for (const auto& [raw, model] : cases)
        EXPECT_EQ (ModuleControlPlan::forModel (delay, raw, moduleSection).model, model) << raw;
    EXPECT_EQ (truncateModelValue (-0.5f), 0);
    EXPECT_EQ (modelIndexFor (5.0f, 0), 0);
}

TEST (ModuleControlPlan, NarrowAndFlatSections)
{
    // Below two knob cells of width the knobs stack, 132 / 7 px a row.
    const auto narrow = ModuleControlPlan::forModel (chop, 0.0f, R (130, 211));
    // The 132/7 row height truncates to 18, so knob i starts at y 73 + 18·i.
    const auto knobs = shownKnobs (narrow);
    ASSERT_EQ (knobs.size(), 7u);
    for (size_t i = 0; i < knobs.size(); ++i)
        EXPECT_EQ (knobs[i].getPosition().y, 73 + 18 * (int) i);

    // In a 30 px section the cells keep their y but collapse to zero height. withX(0) drops x so
    // that only y, width and height are compared.
    const auto flat = ModuleControlPlan::forModel (delay, 0.0f, R (336, 30));
    EXPECT_EQ (flat.switches[0]->withX (0), R (0, 35, 52, 0));
    EXPECT_EQ (flat.modelSelector.getY(), 22);
    EXPECT_EQ (flat.modelSelector.getHeight(), 13);
    for (const auto& knob : shownKnobs (flat))
        EXPECT_EQ (knob.withX (0), R (0, 35, 49, 0));
}
