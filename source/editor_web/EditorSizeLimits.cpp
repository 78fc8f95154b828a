/*
 * Works out the largest and the initial editor sizes from the work area: width first, then each
 * height from its width at the fixed aspect ratio.
 */
#include "EditorSizeLimits.h"
#include <cmath>

EditorSizeLimits EditorSizeLimits::forWorkArea (std::optional<juce::Rectangle<int>> workArea)
{
    int width = widthCap;
    if (workArea)
    {
        width = std::min (widthCap, std::max (workArea->getWidth() - 80, minimumWidth));
        // A 1920x1080 area gives min (2048, 1840) = 1840; the height allows 960 * aspect = 2570,
        // so 1840 stays, with height 687.
        const auto widthForHeight = static_cast<int> (std::trunc ((workArea->getHeight() - 120) * aspectRatio));
        width = std::min (width, std::max (widthForHeight, minimumWidth));
    }

    EditorSizeLimits limits;
    limits.maximumWidth = width;
    limits.maximumHeight = static_cast<int> (std::lround (width / aspectRatio));
    limits.initialWidth = std::min (width, preferredWidth);
    limits.initialHeight = static_cast<int> (std::lround (limits.initialWidth / aspectRatio));
    return limits;
}
