#pragma once

#include "FaceLayout.h"
#include <optional>

// Where the face puts its sections, header controls and ribbon at a face size, and where the contents of
// the main sections stand inside a section of a given size (section coordinates). Pure, so that the face's
// layout can be read off as tables; MariveltEditor::Face applies it.
namespace mvlt
{
inline constexpr int faceWidth = 1060;
inline constexpr int baseFaceHeight = 757;
inline constexpr int advancedFaceHeight = 1429; // 757 + 3 x (13 + 211)

struct FaceFrame
{
    juce::Rectangle<int> titleArea, advancedButton, fxSwitch;
    // Rows of four, left to right: Oscillator A, Oscillator B, Mixer, Filter; Filter Envelope, Amplifier
    // Envelope, Poly-Mod, LFO / Wheel-Mod; Voice, Master, Preset, Output.
    std::array<juce::Rectangle<int>, 12> mainSections;
    // Rows of three: Tone & Touch, then the effect modules in module order; only when the advanced rows are
    // laid out.
    std::optional<std::array<juce::Rectangle<int>, 9>> advancedSections;
    juce::Rectangle<int> ribbon;
};

FaceFrame layoutFaceFrame (int width, int height, bool advancedRows);

// Switches in equal columns: row 1 and row 2 of the section bands.
struct SwitchColumns
{
    std::vector<juce::Rectangle<int>> row1, row2;
};
SwitchColumns switchColumns (juce::Rectangle<int> sectionBounds, int row1Columns, int row2Columns);

struct FilterContent
{
    juce::Rectangle<int> keyboard, revision;
};
FilterContent filterContent (juce::Rectangle<int> sectionBounds);

struct MasterContent
{
    juce::Rectangle<int> division, release, lfoSync;
};
MasterContent masterContent (juce::Rectangle<int> sectionBounds);

// The envelope display, 34 px high, centred in the block.
juce::Rectangle<int> envelopeDisplayBounds (juce::Rectangle<int> sectionBounds);

struct LfoContent
{
    std::array<juce::Rectangle<int>, 3> waves; // saw, tri, sqr
    juce::Rectangle<int> wheelLabel;
    std::array<juce::Rectangle<int>, 3> wheelTargets; // freq A, freq B, filter
    std::array<juce::Rectangle<int>, 2> pulseWidths;  // under freq A and freq B
};
LfoContent lfoContent (juce::Rectangle<int> sectionBounds);

struct VoiceContent
{
    std::array<juce::Rectangle<int>, 3> selectors; // voices, glide mode, stack
    juce::Rectangle<int> unison;
};
VoiceContent voiceContent (juce::Rectangle<int> sectionBounds);

juce::Rectangle<int> presetBarBounds (juce::Rectangle<int> sectionBounds);
juce::Rectangle<int> outputMeterBounds (juce::Rectangle<int> sectionBounds);

// Tone & Touch keeps the band of an effect module's control strip above its knobs; the routing selector
// stands in it, at the left like a module's model selector.
struct ToneTouchContent
{
    juce::Rectangle<int> routing, knobArea;
};
ToneTouchContent toneTouchContent (juce::Rectangle<int> sectionBounds);
} // namespace mvlt
