#pragma once

#include <juce_graphics/juce_graphics.h>

// The native editor's colours. Section colours are tags: the look-and-feel compares them by exact
// ARGB value, so only sections coloured like the accent get the accent style. An opacity given for a
// use replaces a colour's alpha (Colour::withAlpha); it never multiplies it.
namespace mvlt::Palette
{
inline const juce::Colour faceBackground { 0xff060809u };
inline const juce::Colour popupBackground { 0xff131a1fu };
inline const juce::Colour editorBackground { 0xff030405u };
inline const juce::Colour panel { 0xff11171bu };
inline const juce::Colour panelActive { 0xff1b2126u };
inline const juce::Colour hairline { 0x1cd2ebffu };
inline const juce::Colour listWell { 0xff080b0du };
inline const juce::Colour searchField { 0xff0b0f12u };
inline const juce::Colour trace { 0xfff4f8fbu };
inline const juce::Colour text { 0xfff4f8fbu };
inline const juce::Colour titleText { 0xff7d8b95u };
inline const juce::Colour titleShadow { 0x0dffffffu };
inline const juce::Colour textDim { 0x70f4f8fbu };
inline const juce::Colour textFaint { 0x33f4f8fbu };
inline const juce::Colour glow { 0xffbcd9eeu };
inline const juce::Colour accent { 0xffa9cfe8u };
inline const juce::Colour warning { 0xffd2705fu };
inline const juce::Colour oscillatorSection { 0xfff4f8fbu };
inline const juce::Colour mixerSection { 0xfff4f8fbu };
inline const juce::Colour filterSection { 0xfff4f8fbu };
inline const juce::Colour envelopeSection { 0xfff4f8fbu };
inline const juce::Colour modulationSection { 0xffa9cfe8u };
inline const juce::Colour voiceSection { 0xfff4f8fbu };
inline const juce::Colour effectsSection { 0xfff4f8fbu };

// The inset well, offered by the drawing helpers.
inline const juce::Colour insetFill { 0xff0a0e11u };
inline const juce::Colour insetOutline { 0x18d2ebffu };
} // namespace mvlt::Palette
