/*
 * Builds the single object the page reads. build walks the processor's ranged parameters into
 * normalised values and their texts, and with withInit into full parameter entries. It then adds
 * the program, name, meter, held notes and wheels, and with withInit the static lists made by the
 * helpers here. Each object is made in a unique_ptr and released into a var, which then holds it.
 */
#include "Snapshot.h"
#include "presets/PresetRatings.h"
#include "presets/ProgramList.h"
#include "processor/TolvarinProcessor.h"

namespace
{
// Length limits passed to getText and getName.
constexpr int textLength = 80;
constexpr int nameLength = 100;

// Turns a StringArray into a var array of strings; an empty input gives an empty array rather than
// a void var.
juce::var strings (const juce::StringArray& items)
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated (items.size());
    for (const auto& item : items)
        array.add (item);
    return array;
}

// The labels of an effect or of a module variant, in the protocol's order.
void setLabels (juce::DynamicObject& entry, const EffectLabels& labels)
{
    // knobs is copied into a StringArray through its data() and size(), so any fixed count of
    // labels is passed on.
    entry.setProperty ("knobs", strings (juce::StringArray (labels.knobs.data(), static_cast<int> (labels.knobs.size()))));
    entry.setProperty ("s1", labels.s1);
    entry.setProperty ("s2", labels.s2);
    entry.setProperty ("selector", labels.selector);
    entry.setProperty ("choices", strings (labels.choices));
}

juce::var parameterEntry (const juce::RangedAudioParameter& parameter)
{
    auto entry = std::make_unique<juce::DynamicObject>();
    entry->setProperty ("id", parameter.paramID);
    entry->setProperty ("name", parameter.getName (nameLength));
    entry->setProperty ("default", parameter.getDefaultValue());
    // The range ends in the parameter's own units, found by converting normalised 0 and 1: a range
    // of -24 to 24 gives min -24 and max 24.
    entry->setProperty ("min", parameter.convertFrom0to1 (0.0f));
    entry->setProperty ("max", parameter.convertFrom0to1 (1.0f));
    entry->setProperty ("unit", parameter.getLabel());
    entry->setProperty ("boolean", parameter.isBoolean());
    // Only choice parameters have choices; every other parameter gets an empty array, so all
    // entries share the same members.
    const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter);
    entry->setProperty ("choices", strings (choice != nullptr ? choice->choices : juce::StringArray()));
    return juce::var (entry.release());
}

juce::var presetEntries()
{
    juce::Array<juce::var> entries;
    const auto& ratings = PresetRatings::getInstance();
    // The list is read under its lock, and each name's rating is looked up while the lock is held.
    const juce::ScopedLock lock (getPresetListLock());
    for (const auto& preset : getPresetList())
    {
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty ("name", preset.name);
        entry->setProperty ("category", preset.category);
        entry->setProperty ("rating", ratings.getRating (preset.name));
        entries.add (juce::var (entry.release()));
    }
    return entries;
}

juce::var moduleLabels()
{
    auto modules = std::make_unique<juce::DynamicObject>();
    // Keyed by module name; each value is that module's variants in row order, each entry holding
    // its labels and its row's label as name.
    for (int module = 0; module < numEffectModules; ++module)
    {
        const auto variants = getModuleVariants (module);
        juce::Array<juce::var> entries;
        for (int row = 0; row < variants.count; ++row)
        {
            auto entry = std::make_unique<juce::DynamicObject>();
            setLabels (*entry, getVariantLabels (module, row));
            entry->setProperty ("name", juce::String (variants.rows[row].label));
            entries.add (juce::var (entry.release()));
        }
        modules->setProperty (getModuleName (module), entries);
    }
    return juce::var (modules.release());
}

juce::var effectEntries()
{
    juce::Array<juce::var> entries;
    const auto names = getEffectTypeNames();
    // Entries are added in type order, so an entry's position in the array is its effect type
    // number.
    for (int type = 0; type < names.size(); ++type)
    {
        auto entry = std::make_unique<juce::DynamicObject>();
        entry->setProperty ("name", names[type]);
        setLabels (*entry, getEffectLabels (type));
        entries.add (juce::var (entry.release()));
    }
    return entries;
}
} // namespace

namespace Snapshot
{
juce::var build (TolvarinProcessor& processor, bool withInit)
{
    auto result = std::make_unique<juce::DynamicObject>();
    auto values = std::make_unique<juce::DynamicObject>();
    auto texts = std::make_unique<juce::DynamicObject>();
    juce::Array<juce::var> parameters;

    for (auto* parameter : processor.getParameters())
    {
        // Parameters without a range have no paramID and are left out of every list.
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const juce::Identifier id (ranged->paramID);
        // getValue is normalised from 0 to 1; the text beside it is made from that same value.
        values->setProperty (id, ranged->getValue());
        texts->setProperty (id, ranged->getText (ranged->getValue(), textLength));
        if (withInit)
            parameters.add (parameterEntry (*ranged));
    }

    result->setProperty ("values", juce::var (values.release()));
    result->setProperty ("texts", juce::var (texts.release()));
    // Unbounded, and not hidden the way a host's program count hides user presets saved since.
    result->setProperty ("preset", processor.currentProgram);
    result->setProperty ("name", processor.getCurrentPresetName());
    result->setProperty ("generation", processor.presetGeneration.load());
    result->setProperty ("level", processor.outputLevel.load());

    juce::Array<juce::var> held;
    // Each of the 128 MIDI note numbers is checked, so held lists the displayed notes in ascending
    // order.
    for (int note = 0; note < 128; ++note)
        if (processor.displayNotes[static_cast<size_t> (note)].load())
            held.add (note);
    result->setProperty ("held", held);
    result->setProperty ("bend", processor.displayBend.load());
    result->setProperty ("mod", processor.displayMod.load());

    // The description lists are added only when withInit is set, after the live members.
    if (withInit)
    {
        result->setProperty ("parameters", parameters);
        result->setProperty ("presets", presetEntries());
        result->setProperty ("moduleLabels", moduleLabels());
        result->setProperty ("effects", effectEntries());
    }
    return juce::var (result.release());
}
} // namespace Snapshot
