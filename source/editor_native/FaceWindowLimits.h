#pragma once

#include <juce_graphics/juce_graphics.h>
#include <optional>

// The native editor's size limits: the face at most at its design size, never taller than the display's
// user area less 80 px (but at least 320) nor wider than it less 40 px (but at least 480), at least 740 px
// wide where the maximum allows, always at the face's aspect ratio.
struct FaceWindowLimits
{
    double aspect = 1.0;
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;

    // userArea: the display's user area in logical pixels; none when no display is known, which stands
    // for a 1600 x 1000 area.
    static FaceWindowLimits forFace (juce::Rectangle<int> faceBounds, std::optional<juce::Rectangle<int>> userArea);

    // The editor's width after a change of limits: the current width brought into range, the face's
    // width when the editor has none yet.
    int widthFor (int currentWidth, int faceWidth) const;
    int heightForWidth (int width) const;
};
