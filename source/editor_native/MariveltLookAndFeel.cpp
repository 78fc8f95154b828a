/*
 * Draws the editor's buttons, toggles, combo boxes, popup menus and rotary dials on top of
 * LookAndFeel_V4, and the constructor sets palette colours as this look's defaults. A component
 * opts into the accent style only by holding exactly Palette::accent under the colour id that
 * isAccentStyled checks; every other value, even a near match, is drawn plain. Hover and press
 * washes come from one helper, button and menu texts are lower-cased before drawing, and each font
 * size follows the component's height within fixed bounds.
 */
#include "MariveltLookAndFeel.h"
#include "EmbeddedFonts.h"
#include "FaceDrawing.h"
#include "Palette.h"

namespace mvlt
{
namespace
{
// Compares for exact equality, and the lookup does not inherit from parent components, so a parent
// set to accent does not restyle its children.
bool isAccentStyled (const juce::Component& component, int colourId)
{
    return component.findColour (colourId, false) == Palette::accent;
}

// The area less a margin on the left and the right, never narrower than nothing.
juce::Rectangle<int> withSideMargins (juce::Rectangle<int> area, int margin)
{
    // The left edge moves in by the margin while the width shrinks by twice it; a 20-wide area
    // with margin 14 keeps x+14 and width 0 rather than a negative width.
    return { area.getX() + margin, area.getY(), juce::jmax (area.getWidth() - 2 * margin, 0), area.getHeight() };
}

// Pressed wins over hovered; neither gives no wash.
float washAlpha (bool highlighted, bool down) { return down ? 0.07f : (highlighted ? 0.04f : 0.0f); }
} // namespace

// Combo box outlines are transparent, so a box shows only the flat body that drawComboBox fills.
MariveltLookAndFeel::MariveltLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, Palette::popupBackground);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::panelActive);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::TooltipWindow::backgroundColourId, Palette::popupBackground);
    setColour (juce::TooltipWindow::textColourId, Palette::text);
}

// Radius is 0.335 of the smaller side, so a 60 by 80 dial gets r = 20.1, with ticks from 23.1 out
// to 27.6 for the major ones and 25.1 for the minor ones.
void MariveltLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPosProportional, float rotaryStartAngle,
                                            float rotaryEndAngle, juce::Slider& slider)
{
    const juce::Point<float> centre { (float) x + 0.5f * (float) width, (float) y + 0.5f * (float) height };
    const float r = 0.335f * (float) juce::jmin (width, height);
    const float span = rotaryEndAngle - rotaryStartAngle;
    const float valueAngle = rotaryStartAngle + sliderPosProportional * span;
    const bool enabled = slider.isEnabled();
    const auto arcColour = isAccentStyled (slider, juce::Slider::rotarySliderFillColourId) ? Palette::accent : Palette::trace;

    // Eleven ticks, 0 to 10; i = 0, 5 and 10 are major, so they fall at the start, the middle and
    // the end of the travel.
    for (int i = 0; i <= 10; ++i)
    {
        const bool major = i % 5 == 0;
        const float angle = rotaryStartAngle + (float) i * span / 10.0f;
        g.setColour (Palette::trace.withAlpha (enabled ? (major ? 0.42f : 0.22f) : 0.12f));
        g.drawLine ({ pointOnCircle (centre, angle, r + 3.0f), pointOnCircle (centre, angle, r + (major ? 7.5f : 5.0f)) }, 1.0f);
    }

    g.setColour (Palette::trace.withAlpha (enabled ? 0.28f : 0.13f));
    g.drawEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r, 1.2f);

    // A value within 0.004 of the start draws no arc, so a dial at its minimum shows no
    // zero-length stroke.
    if (sliderPosProportional > 0.004f)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, rotaryStartAngle, valueAngle, true);
        g.setColour (arcColour.withAlpha (enabled ? 0.9f : 0.3f));
        g.strokePath (arc, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The pointer runs from 0.34 r to 0.9 r, so it stays inside the ring; a disabled dial greys it
    // instead of using the arc colour.
    g.setColour (enabled ? arcColour : Palette::trace.withAlpha (0.3f));
    g.drawLine ({ pointOnCircle (centre, valueAngle, 0.34f * r), pointOnCircle (centre, valueAngle, 0.9f * r) }, 1.6f);
}

// Three bodies: on with accent gets a tinted fill and a thin ring, on without accent gets a solid
// panelActive fill, and off gets only the hover or press wash, if any.
void MariveltLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto b = button.getLocalBounds().toFloat().reduced (0.5f);
    // Corner is 0.34 of the height capped at 7; a 20 px button (19 after the half-pixel inset)
    // gets about 6.5.
    const float corner = juce::jmin (0.34f * b.getHeight(), 7.0f);
    const bool on = button.getToggleState();
    const bool accent = isAccentStyled (button, juce::TextButton::buttonOnColourId);

    if (on && accent)
    {
        g.setColour (Palette::accent.withAlpha (0.15f));
        g.fillRoundedRectangle (b, corner);
        g.setColour (Palette::accent.withAlpha (0.32f));
        g.drawRoundedRectangle (b.reduced (0.5f), corner, 1.0f);
    }
    else if (on)
    {
        g.setColour (Palette::panelActive);
        g.fillRoundedRectangle (b, corner);
    }
    else if (const float wash = washAlpha (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown); wash > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (wash));
        g.fillRoundedRectangle (b, corner);
    }

    // Font is 0.52 of the height clamped to 9.5 to 12.5, so that 19 px body gives about 9.9.
    g.setFont (valueFont (juce::jlimit (9.5f, 12.5f, 0.52f * b.getHeight())));
    g.setColour (on ? (accent ? Palette::accent : Palette::text) : Palette::textDim);
    // One line at most, squeezed to 80 % width before the text is cut short.
    g.drawFittedText (button.getButtonText().toLowerCase(), b.toNearestInt(), juce::Justification::centred, 1, 0.8f);
}

// The pressed state, the button area and the box are ignored; every box draws the same body and
// chevron.
void MariveltLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                        juce::ComboBox&)
{
    const auto r = juce::Rectangle<int> (width, height).toFloat().reduced (0.5f);
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (r, juce::jmin (0.34f * r.getHeight(), 7.0f));

    // The chevron sits 11 px in from the right edge and about 3 px either side of that point.
    const float cx = r.getRight() - 11.0f, cy = r.getCentreY();
    juce::Path chevron;
    chevron.startNewSubPath (cx - 3.2f, cy - 1.6f);
    chevron.lineTo (cx, cy + 1.8f);
    chevron.lineTo (cx + 3.2f, cy - 1.6f);
    g.setColour (Palette::textDim);
    g.strokePath (chevron, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font MariveltLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return valueFont (juce::jlimit (10.0f, 12.5f, 0.52f * (float) box.getHeight()));
}

void MariveltLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label starts 10 px in and ends 14 px short of the right edge, so the text stays clear of
    // the chevron drawn in drawComboBox.
    label.setBounds (10, 0, box.getWidth() - 24, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, Palette::text);
}

void MariveltLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Palette::popupBackground);
    g.setColour (Palette::hairline);
    g.drawRect (0, 0, width, height, 1);
}

// The submenu flag, the shortcut text, the icon and the text colour are ignored; a ticked item
// shows only as accent-coloured text.
void MariveltLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool isTicked, bool,
                                             const juce::String& text, const juce::String&, const juce::Drawable*,
                                             const juce::Colour*)
{
    if (isSeparator)
    {
        g.setColour (Palette::hairline);
        // Separators are a 1 px hairline inset 8 px on each side at the vertical middle, and the
        // width cannot go negative.
        g.fillRect (area.getX() + 8, area.getY() + area.getHeight() / 2, juce::jmax (area.getWidth() - 16, 0), 1);
        return;
    }

    // Only an active item gets a highlight fill, so hovering a disabled item shows nothing.
    if (isHighlighted && isActive)
    {
        g.setColour (Palette::panelActive);
        g.fillRect (area);
    }

    g.setFont (getPopupMenuFont());
    g.setColour (! isActive ? Palette::textFaint : (isTicked ? Palette::accent : Palette::text));
    g.drawText (text.toLowerCase(), withSideMargins (area, 14), juce::Justification::centredLeft, true);
}

juce::Font MariveltLookAndFeel::getPopupMenuFont() { return valueFont (13.0f); }

// The passed background colour is ignored: the toggle state alone picks panelActive or panel, and
// the wash is laid over either.
void MariveltLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
    const float corner = juce::jmin (0.34f * r.getHeight(), 8.0f);
    g.setColour (button.getToggleState() ? Palette::panelActive : Palette::panel);
    g.fillRoundedRectangle (r, corner);

    if (const float wash = washAlpha (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown); wash > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (wash));
        g.fillRoundedRectangle (r, corner);
    }
}

void MariveltLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (valueFont (juce::jlimit (10.0f, 13.0f, 0.46f * (float) button.getHeight())));
    // Toggled text is brightest; otherwise enabled gives dim text and disabled gives faint text.
    g.setColour (button.getToggleState() ? Palette::text : (button.isEnabled() ? Palette::textDim : Palette::textFaint));
    g.drawText (button.getButtonText().toLowerCase(), withSideMargins (button.getLocalBounds(), 4),
                juce::Justification::centred, false);
}
} // namespace mvlt
