/*
 * Derives the editor's resize limits from the face's design bounds and the display's user area;
 * heights always follow from widths through the face's aspect ratio.
 */
#include "FaceWindowLimits.h"

FaceWindowLimits FaceWindowLimits::forFace (juce::Rectangle<int> faceBounds,
                                            std::optional<juce::Rectangle<int>> userArea)
{
    const auto area = userArea.value_or (juce::Rectangle<int> (1600, 1000));

    FaceWindowLimits limits;
    limits.aspect = static_cast<double> (faceBounds.getWidth()) / static_cast<double> (faceBounds.getHeight());
    // A 1200 x 600 face on a 1600 x 1000 area: aspect 2, widthFromHeight = 920 * 2 = 1840,
    // widthFromWidth = 1560, so maxWidth = 1200, maxHeight = 600, minWidth = 740 and minHeight =
    // 370.
    const int widthFromHeight = juce::roundToInt (std::max (area.getHeight() - 80, 320) * limits.aspect);
    const int widthFromWidth = std::max (area.getWidth() - 40, 480);
    limits.maxWidth = std::min ({ faceBounds.getWidth(), widthFromHeight, widthFromWidth });
    limits.maxHeight = limits.heightForWidth (limits.maxWidth);
    limits.minWidth = std::min (limits.maxWidth, 740);
    limits.minHeight = limits.heightForWidth (limits.minWidth);
    return limits;
}

int FaceWindowLimits::widthFor (int currentWidth, int faceWidth) const
{
    const int width = currentWidth > 0 ? currentWidth : faceWidth;
    return width < minWidth ? minWidth : std::min (width, maxWidth);
}

int FaceWindowLimits::heightForWidth (int width) const { return juce::roundToInt (width / aspect); }
