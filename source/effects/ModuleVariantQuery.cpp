/*
 * Scans the module's count variant rows from the start of rows and reports whether any row's
 * stored integer type equals the effect type.
 */
#include "ModuleVariantQuery.h"
#include <algorithm>

bool variantsContainType (ModuleVariants variants, EffectType type) noexcept
{
    return std::any_of (variants.rows, variants.rows + variants.count,
                        [type] (const ModuleVariant& row) { return row.type == static_cast<int> (type); });
}
