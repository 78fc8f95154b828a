#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>

// The editor's size limits, worked out once from the primary display's work area. The largest editor
// leaves 80 logical pixels of the work area's width and 120 of its height free, is never wider than
// 2048 and never narrower than 1024; all sizes keep the page's aspect ratio.
struct EditorSizeLimits
{
    static constexpr double aspectRatio = 2048.0 / 765.0;
    static constexpr int minimumWidth = 1024;
    static constexpr int minimumHeight = 383; // 1024 / aspectRatio = 382.5, rounded half away from zero
    static constexpr int widthCap = 2048;
    static constexpr int preferredWidth = 1280;

    int maximumWidth = widthCap;
    int maximumHeight = 765;
    int initialWidth = preferredWidth;
    int initialHeight = 478;

    // workArea: the primary display's user area in logical pixels; none without a primary display.
    static EditorSizeLimits forWorkArea (std::optional<juce::Rectangle<int>> workArea);
};
