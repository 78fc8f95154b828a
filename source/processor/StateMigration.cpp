/*
 * Turns a saved state's XML into a pruned tree of "PARAM" entries, then rewrites older layouts in
 * it. readStateEntries keeps only ids the caller accepts, plus the slot and module on-switch ids
 * that the later edits consume. migrateLegacySlots moves the three generic slots onto per-module
 * Model, knob, toggle, Sel and Mix entries, then deletes the slot entries. foldModuleOnIntoMix
 * zeroes the Mix of each module whose on switch was off, then deletes every copy of that switch.
 * The helpers share the "PARAM", "id" and "value" identifiers.
 */
#include "StateMigration.h"
#include "EffectModuleCatalogue.h"
#include <array>
#include <cmath>
#include <unordered_map>

namespace
{
const juce::Identifier parameterType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

// Suffixes of one slot. With slots 1 to 3, this gives the 36 ids that isSlotEntry accepts.
constexpr std::array<const char*, 12> slotSuffixes { "Type", "Sel", "A", "B", "C", "D", "E", "F", "S1", "S2", "On", "Mix" };

// The module id prefix a slot type maps to, and the value written to that module's Model.
struct SlotTarget
{
    const char* module;
    int model;
};

// Slot types 1 to 16; type 15's model depends on the slot's selector.
constexpr std::array<SlotTarget, 16> slotTargets { {
    { "mSpace", 0 }, { "mDelay", 0 }, { "mDelay", 1 }, { "mDelay", 3 }, { "mVibe", 0 }, { "mVibe", 1 },
    { "mVibe", 2 },  { "mVibe", 4 },  { "mDrive", 4 }, { "mDrive", 5 }, { "mLofi", 0 }, { "mScan", 0 },
    { "mScan", 1 },  { "mVibe", 5 },  { "mDrive", 4 }, { "mVibe", 3 },
} };

// Reads the first copy of an entry. A missing entry or one without a value yields the fallback.
double readValue (const juce::ValueTree& state, const juce::String& id, double fallback)
{
    const auto child = findParameterChild (state, id);
    return child.isValid() && child.hasProperty (valueProperty) ? static_cast<double> (child.getProperty (valueProperty)) : fallback;
}

// The module entries of an older state may be missing: the migrated values must land all the same.
void writeValue (juce::ValueTree& state, const juce::String& id, double value)
{
    // Updates the first copy, or appends a new entry when there is none.
    auto child = findParameterChild (state, id);
    if (! child.isValid())
    {
        child = juce::ValueTree (parameterType);
        child.setProperty (idProperty, id, nullptr);
        state.appendChild (child, nullptr);
    }
    child.setProperty (valueProperty, value, nullptr);
}

// Exact match only. For example, "slot2Mix" passes and "slot4Mix" does not.
bool isSlotEntry (const juce::String& id)
{
    for (int slot = 1; slot <= 3; ++slot)
        for (auto* suffix : slotSuffixes)
            if (id == "slot" + juce::String (slot) + suffix)
                return true;
    return false;
}

bool isModuleOnSwitch (const juce::String& id)
{
    for (int module = 0; module < numEffectModules; ++module)
        if (id == juce::String (getModuleId (module)) + "On")
            return true;
    return false;
}

void removeSlotEntries (juce::ValueTree& state)
{
    // The loop walks backwards so that removing a child does not shift the children still to
    // visit.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild (i);
        if (child.hasType (parameterType) && isSlotEntry (child.getProperty (idProperty).toString()))
            state.removeChild (i, nullptr);
    }
}
} // namespace

juce::ValueTree readStateEntries (const juce::XmlElement& xml, const std::function<bool (const juce::String&)>& isParameter)
{
    juce::ValueTree state (xml.getTagName());
    // Maps each kept id to the index of its entry in the new tree.
    std::unordered_map<juce::String, int> positions;
    for (auto* child : xml.getChildIterator())
    {
        if (child->getTagName() != parameterType.toString())
            continue;
        const auto id = child->getStringAttribute (idProperty);
        const bool onSwitch = isModuleOnSwitch (id);
        if (! (isParameter (id) || onSwitch || isSlotEntry (id)))
            continue;

        juce::ValueTree entry (parameterType);
        entry.setProperty (idProperty, id, nullptr);
        // An entry without a value is still kept, with its id only.
        if (child->hasAttribute (valueProperty))
        {
            const auto value = child->getStringAttribute (valueProperty);
            // A non-finite value drops this copy entirely. A later copy with a finite value can
            // then become the first.
            if (! std::isfinite (value.getDoubleValue()))
                continue;
            entry.setProperty (valueProperty, value, nullptr);
        }

        // The fold below reads the last copy of an on switch; everything else is read by its first.
        const auto [position, isFirst] = positions.try_emplace (id, state.getNumChildren());
        // Later copies of ordinary ids are ignored. For an on switch, a later copy replaces all
        // properties of the kept one, so a later copy without a value also clears it.
        if (isFirst)
            state.appendChild (entry, nullptr);
        else if (onSwitch)
            state.getChild (position->second).copyPropertiesFrom (entry, nullptr);
    }
    return state;
}

juce::ValueTree findParameterChild (const juce::ValueTree& state, const juce::String& id)
{
    for (const auto& child : state)
        if (child.hasType (parameterType) && child.getProperty (idProperty).toString() == id)
            return child;
    return {};
}

void migrateLegacySlots (juce::ValueTree& state)
{
    // Skips states that already have module entries, and states without slots.
    if (findParameterChild (state, "mVibeOn").isValid() || ! findParameterChild (state, "slot1Type").isValid())
        return;

    juce::StringArray migrated;
    for (int slot = 1; slot <= 3; ++slot)
    {
        const juce::String prefix = "slot" + juce::String (slot);
        // Fractions truncate. Type 0 or anything above 16 maps no slot, but that slot's entries
        // are still removed below.
        const int type = static_cast<int> (readValue (state, prefix + "Type", 0.0));
        if (type < 1 || type > static_cast<int> (slotTargets.size()))
            continue;

        const double selector = readValue (state, prefix + "Sel", 0.0);
        const auto& target = slotTargets[static_cast<size_t> (type - 1)];
        const juce::String module (target.module);
        // The first slot to reach a module wins. If slot 1 has type 2 and slot 2 has type 3, both
        // target mDelay, and slot 2 is dropped.
        if (migrated.contains (module))
            continue;
        migrated.add (module);

        int model = target.model;
        if (type == 15)
        {
            const int shape = static_cast<int> (selector);
            // For type 15, selector 1 gives model 5, selector 2 gives model 3, and any other
            // selector gives model 4.
            model = shape == 1 ? 5 : (shape == 2 ? 3 : 4);
        }

        writeValue (state, module + "Model", model);
        for (const char* knob : { "A", "B", "C", "D", "E", "F" })
            writeValue (state, module + knob, readValue (state, prefix + knob, 5.0));
        for (const char* toggle : { "S1", "S2" })
            writeValue (state, module + toggle, readValue (state, prefix + toggle, 0.0));
        // Types 1 and 15 load Sel 0. Type 15's selector has already chosen the model.
        writeValue (state, module + "Sel", type == 1 || type == 15 ? 0.0 : selector);
        // A slot that was on keeps its Mix, which defaults to 5.0 when missing. A slot that was
        // off gives Mix 0.
        writeValue (state, module + "Mix", readValue (state, prefix + "On", 0.0) > 0.5 ? readValue (state, prefix + "Mix", 5.0) : 0.0);
    }

    // This runs only after every slot has been read, because the reads above use the slot entries.
    removeSlotEntries (state);
}

void foldModuleOnIntoMix (juce::ValueTree& state)
{
    for (int module = 0; module < numEffectModules; ++module)
    {
        const juce::String onId = juce::String (getModuleId (module)) + "On";
        const juce::String mixId = juce::String (getModuleId (module)) + "Mix";
        // The scan keeps the last copy of each id, matching the copy readStateEntries left in
        // place for an on switch.
        juce::ValueTree on, mix;
        for (const auto& child : state)
        {
            if (! child.hasType (parameterType))
                continue;
            const auto id = child.getProperty (idProperty).toString();
            if (id == onId)
                on = child;
            else if (id == mixId)
                mix = child;
        }

        // A module with no on switch is left untouched.
        if (! on.isValid())
            continue;

        // An on switch without a value counts as off.
        const double onValue = on.hasProperty (valueProperty) ? static_cast<double> (on.getProperty (valueProperty)) : 0.0;
        // A module that was on keeps its Mix, while one that was off gets Mix 0. The Mix entry is
        // created if it is missing.
        if (onValue <= 0.5)
        {
            if (! mix.isValid())
            {
                mix = juce::ValueTree (parameterType);
                mix.setProperty (idProperty, mixId, nullptr);
                state.appendChild (mix, nullptr);
            }
            mix.setProperty (valueProperty, 0.0, nullptr);
        }

        // Every copy goes: one left behind would fold again at the next load.
        for (int i = state.getNumChildren(); --i >= 0;)
            if (state.getChild (i).hasType (parameterType) && state.getChild (i).getProperty (idProperty).toString() == onId)
                state.removeChild (i, nullptr);
    }
}
