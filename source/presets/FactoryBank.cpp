/*
 * Builds the factory bank once from the included name, category and value tables, copying each
 * table row into a Preset.
 */
#include "FactoryBank.h"

namespace
{
#include "FactoryBankTable.inc"
} // namespace

const std::vector<Preset>& getFactoryBank()
{
    static const std::vector<Preset> bank = [] {
        // Each row must hold one value per preset parameter id, in the id order.
        jassert (getPresetParameterIds().size() == static_cast<size_t> (factoryBankValueCount));

        std::vector<Preset> entries;
        entries.reserve (factoryBankSize);

        for (int i = 0; i < factoryBankSize; ++i)
        {
            const auto& values = factoryBankValues[i];
            entries.push_back ({ factoryBankNames[i], factoryBankCategories[i], { std::begin (values), std::end (values) } });
        }

        return entries;
    }();

    return bank;
}
