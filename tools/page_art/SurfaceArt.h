#pragma once

#include <juce_graphics/juce_graphics.h>

// The instrument's surfaces: the clean faceplate of design 3 with its five enamel zones, walnut
// cheeks, keyboard and wheel bays; the Advanced panel's surfaces, the rack's detail plates; and the
// hardware pictures (ivory key top, Glide switch, view-switch key, amber button).
namespace SurfaceArt
{
// Enamel colours, shared by the faceplate zones, the plates and the effects surface.
enum class Enamel
{
    honey,
    oxide,
    carbon,
    petrol,
    ivory,
    amber,
    olive,
    orange,
    slate
};

juce::Image faceplate();
juce::Image advancedSurface (int page); // 0 synthesis, 1 modulation, 2 effects
juce::Image detailPlate (Enamel enamel, int width, int height);
juce::Image ivoryKey();
juce::Image glideSwitch (bool on);
juce::Image navigationKey();
juce::Image amberButton();
} // namespace SurfaceArt
