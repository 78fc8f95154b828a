/*
 * Checks the custom look-and-feel by drawing into a recording graphics context and comparing the
 * shapes and text runs it records. It covers the palette colours set on menus, combo boxes,
 * sliders and tooltips, and the rotary dial's ticks, ring, arc and pointer, including the accent
 * style chosen by fill colour. It also covers toggle chips and text buttons across sizes and
 * states, the combo box body, chevron and text placement, and popup menu items and separators.
 * Dial and drawButton record each draw on a fresh recording, so every result holds only that
 * call's output, in draw order, which the tests index into.
 */
#include "RecordingContext.h"
#include "editor_native/MariveltLookAndFeel.h"
#include "editor_native/Palette.h"
#include <gtest/gtest.h>

namespace
{
// The dial's sweep, passed to every drawRotarySlider call; the knob test expects the same pair on
// a knob's rotary parameters.
constexpr float startAngle = 3.7699115f, endAngle = 8.796459f;

struct Dial
{
    // The fill colour picks between the plain and accent styles, and enabled picks between full
    // and faded alphas.
    explicit Dial (juce::Colour fill, bool enabled = true)
    {
        slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
        slider.setEnabled (enabled);
    }
    // Draws one dial at position 0 to 1 into a fresh recording and returns its shapes in draw
    // order: 11 ticks, the ring, the arc when drawn, then the pointer.
    std::vector<DrawCall> draw (float position, int width = 60, int height = 60)
    {
        Recording r;
        lookAndFeel.drawRotarySlider (r.graphics, 0, 0, width, height, position, startAngle, endAngle, slider);
        return r.context.shapes();
    }
    mvlt::MariveltLookAndFeel lookAndFeel;
    juce::Slider slider;
};

std::vector<juce::uint8> alphasOf (const std::vector<DrawCall>& shapes)
{
    std::vector<juce::uint8> alphas;
    for (const auto& shape : shapes)
        alphas.push_back (shape.colour().getAlpha());
    return alphas;
}

// Turns a float alpha into the byte the colour class stores, so expected alphas round the same way
// as drawn ones.
juce::uint8 alpha (float a) { return juce::Colours::white.withAlpha (a).getAlpha(); }

struct Drawn
{
    std::vector<DrawCall> shapes;
    std::vector<RecordingContext::TextRun> texts;
};

// Drawn with the look-and-feel on a button of the given size and state.
template <typename Button>
Drawn drawButton (Button& button, int width, int height, bool highlighted, bool down)
{
    mvlt::MariveltLookAndFeel lookAndFeel;
    button.setSize (width, height);
    // The recording surface is at least 1 x 1 even when the button is narrower, as in the 1 px
    // wide chip below.
    Recording r (juce::jmax (width, 1), juce::jmax (height, 1));
    if constexpr (std::is_same_v<Button, juce::ToggleButton>)
        lookAndFeel.drawToggleButton (r.graphics, button, highlighted, down);
    else
    {
        // Red is passed as the background colour; no expected fill below contains it, so the body
        // colour comes from the look-and-feel, not from this argument.
        lookAndFeel.drawButtonBackground (r.graphics, button, juce::Colours::red, highlighted, down);
        lookAndFeel.drawButtonText (r.graphics, button, highlighted, down);
    }
    return { r.context.shapes(), r.context.texts() };
}
} // namespace

TEST (LookAndFeel, SetsThePaletteOnMenusBoxesSlidersAndTooltips)
{
    const mvlt::MariveltLookAndFeel lookAndFeel;
    // Colour id and expected ARGB; the combo box outline is fully transparent.
    const std::pair<int, juce::uint32> table[] = {
        { juce::PopupMenu::backgroundColourId, 0xff131a1fu },  { juce::PopupMenu::textColourId, 0xfff4f8fbu },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff1b2126u },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffffu }, { juce::ComboBox::backgroundColourId, 0xff11171bu },
        { juce::ComboBox::textColourId, 0xfff4f8fbu },          { juce::ComboBox::outlineColourId, 0x00000000u },
        { juce::Slider::textBoxTextColourId, 0xfff4f8fbu },     { juce::TooltipWindow::backgroundColourId, 0xff131a1fu },
        { juce::TooltipWindow::textColourId, 0xfff4f8fbu },
    };
    for (const auto& [id, argb] : table)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << std::hex << id;
}

TEST (LookAndFeel, DialDrawsTicksRingArcAndPointerAtTheirKeyValues)
{
    Dial plain (mvlt::Palette::filterSection);
    // 11 ticks, ring, then the arc only above 0.004, then the pointer.
    EXPECT_EQ (plain.draw (0.0f).size(), 13u);
    EXPECT_EQ (plain.draw (0.004f).size(), 13u);
    EXPECT_EQ (plain.draw (0.0041f).size(), 14u);

    const auto full = plain.draw (1.0f);
    ASSERT_EQ (full.size(), 14u);
    // Ticks 0, 5 and 10 are majors at 0.42 and the other eight are minors at 0.22, followed by the
    // ring at 0.28, the arc at 0.9 and the opaque pointer.
    const std::vector<juce::uint8> enabled { alpha (0.42f), alpha (0.22f), alpha (0.22f), alpha (0.22f), alpha (0.22f),
                                             alpha (0.42f), alpha (0.22f), alpha (0.22f), alpha (0.22f), alpha (0.22f),
                                             alpha (0.42f), alpha (0.28f), alpha (0.9f),  255 };
    EXPECT_EQ (alphasOf (full), enabled);
    // With alpha removed, every shape is the trace colour: a plain dial shows its section colour
    // in no shape.
    for (const auto& shape : full)
        EXPECT_EQ (shape.colour().withAlpha ((juce::uint8) 255), mvlt::Palette::trace);

    // 60 x 60: r = 20.1, the top major tick from 23.1 to 27.6 above the centre.
    const auto& topTick = full[5];
    EXPECT_NEAR (topTick.bounds.getY(), 30.0f - 27.6f, 0.01f);
    EXPECT_NEAR (topTick.bounds.getBottom(), 30.0f - 23.1f, 0.01f);
    // The ring's recorded width is its 40.2 diameter plus the 1.2 stroke.
    EXPECT_NEAR (full[11].bounds.getWidth(), 2 * 20.1f + 1.2f, 0.01f);
    // At 1 the pointer lies on the last major tick's angle, at 2.8 pi (lower right).
    const auto pointer = full[13].bounds.getCentre();
    EXPECT_GT (pointer.x, 30.0f);
    EXPECT_GT (pointer.y, 30.0f);

    // A 120 x 60 area takes its radius from the height and centres the dial.
    EXPECT_NEAR (plain.draw (0.0f, 120, 60)[11].bounds.getCentreX(), 60.0f, 0.01f);
}

TEST (LookAndFeel, DialAccentStyleIsForTheExactAccentColourOnly)
{
    struct Case
    {
        juce::uint32 fill;
        bool enabled;
        juce::Colour arc, pointer;
    };
    const auto accentColour = mvlt::Palette::accent, trace = mvlt::Palette::trace;
    // The first two fills differ only in the lowest bit of blue, and only the exact accent value
    // gives the accent arc and pointer. When disabled, the arc keeps its style colour at 0.3 alpha
    // while the pointer falls back to trace at 0.3.
    const Case cases[] = {
        { 0xffa9cfe8u, true, accentColour.withAlpha (0.9f), accentColour },
        { 0xffa9cfe9u, true, trace.withAlpha (0.9f), trace },
        { 0xfff4f8fbu, true, trace.withAlpha (0.9f), trace },
        { 0xffa9cfe8u, false, accentColour.withAlpha (0.3f), trace.withAlpha (0.3f) },
        { 0xfff4f8fbu, false, trace.withAlpha (0.3f), trace.withAlpha (0.3f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.fill) + (c.enabled ? " enabled" : " disabled"));
        Dial dial (juce::Colour (c.fill), c.enabled);
        const auto shapes = dial.draw (0.5f);
        ASSERT_EQ (shapes.size(), 14u);
        EXPECT_EQ (shapes[12].colour(), c.arc);
        EXPECT_EQ (shapes[13].colour(), c.pointer);
        // Ticks and ring stay in trace; disabled they all fade.
        EXPECT_EQ (shapes[0].colour().getAlpha(), c.enabled ? alpha (0.42f) : alpha (0.12f));
        EXPECT_EQ (shapes[1].colour().getAlpha(), c.enabled ? alpha (0.22f) : alpha (0.12f));
        EXPECT_EQ (shapes[11].colour().getAlpha(), c.enabled ? alpha (0.28f) : alpha (0.13f));
    }
}

TEST (LookAndFeel, SwitchChipsBySizeStateAndStyle)
{
    struct Size
    {
        int width, height;
        float fontHeight;
    };
    // Chip size and expected font height: 9.88 is 0.494 x 20, while the 12 px and 30 px chips get
    // 9.5 and 12.5, which that ratio alone would not give.
    const Size sizes[] = { { 60, 20, 9.88f }, { 60, 30, 12.5f }, { 60, 12, 9.5f } };
    for (const auto& s : sizes)
    {
        juce::ToggleButton chip ("FX");
        chip.setToggleState (true, juce::dontSendNotification);
        auto r = drawButton (chip, s.width, s.height, false, false);
        const auto texts = r.texts;
        ASSERT_EQ (texts.size(), 1u);
        // The label is drawn lower-cased.
        EXPECT_EQ (texts[0].text, "fx");
        EXPECT_NEAR (texts[0].font.getHeight(), s.fontHeight, 0.005f);
        // The rounded body fills the bounds less half a pixel all round.
        EXPECT_EQ (r.shapes[0].bounds, juce::Rectangle<float> (0.5f, 0.5f, (float) s.width - 1, (float) s.height - 1));
    }

    struct State
    {
        juce::Colour colour;
        bool on, highlighted, down;
        std::vector<juce::uint32> fills;
        juce::uint32 text;
    };
    const auto sectionColour = mvlt::Palette::modulationSection, plain = mvlt::Palette::oscillatorSection;
    // Colour, on, hover, press, expected fills in draw order and text colour. An off chip draws no
    // body unless hovered or pressed, and then only one faint white overlay. An on chip in the
    // oscillator colour draws one opaque body and ignores hover and press. An on chip in the
    // modulation colour draws two shapes in that colour, also unchanged by hover and press. An off
    // chip in that colour looks like a plain one.
    const State states[] = {
        { plain, false, false, false, {}, 0x70f4f8fbu },
        { plain, false, true, false, { 0x0affffffu }, 0x70f4f8fbu },
        { plain, false, true, true, { 0x12ffffffu }, 0x70f4f8fbu },
        { plain, true, true, true, { 0xff1b2126u }, 0xfff4f8fbu },
        { sectionColour, true, false, false, { 0x26a9cfe8u, 0x52a9cfe8u }, 0xffa9cfe8u },
        { sectionColour, true, true, true, { 0x26a9cfe8u, 0x52a9cfe8u }, 0xffa9cfe8u },
        { sectionColour, false, false, true, { 0x12ffffffu }, 0x70f4f8fbu },
    };
    for (const auto& s : states)
    {
        juce::ToggleButton chip ("Saw");
        chip.setColour (juce::TextButton::buttonOnColourId, s.colour);
        chip.setToggleState (s.on, juce::dontSendNotification);
        chip.setEnabled (false); // looks the same as enabled
        auto r = drawButton (chip, 60, 24, s.highlighted, s.down);
        std::vector<juce::uint32> fills;
        for (const auto& shape : r.shapes)
            fills.push_back (shape.colour().getARGB());
        EXPECT_EQ (fills, s.fills);
        ASSERT_EQ (r.texts.size(), 1u);
        EXPECT_EQ (r.texts[0].colour.getARGB(), s.text);
    }

    // Too small to hold anything: no body, no label.
    juce::ToggleButton tiny ("FX");
    tiny.setToggleState (true, juce::dontSendNotification);
    // A 1 px wide chip draws no label.
    EXPECT_TRUE (drawButton (tiny, 1, 20, false, false).texts.empty());
}

TEST (LookAndFeel, ComboBoxBodyChevronAndTextPlacement)
{
    mvlt::MariveltLookAndFeel lookAndFeel;
    juce::ComboBox box;
    struct Case
    {
        int width, height;
        float fontHeight;
    };
    // Width, height and expected font height; the 20 px wide case checks that the text area clamps
    // at zero width.
    const Case cases[] = { { 120, 24, 12.48f }, { 120, 16, 10.0f }, { 120, 30, 12.5f }, { 20, 24, 12.48f } };
    for (const auto& c : cases)
    {
        box.setSize (c.width, c.height);
        Recording r;
        lookAndFeel.drawComboBox (r.graphics, c.width, c.height, true, 0, 0, c.width, c.height, box);
        const auto shapes = r.context.shapes();
        ASSERT_EQ (shapes.size(), 2u);
        EXPECT_EQ (shapes[0].colour(), mvlt::Palette::panel);
        EXPECT_EQ (shapes[1].colour(), mvlt::Palette::textDim);
        // The chevron is centred 11.5 px left of the right edge, 6.4 px wide plus its rounded stroke.
        EXPECT_NEAR (shapes[1].bounds.getCentreX(), (float) c.width - 11.5f, 0.01f);
        EXPECT_NEAR (shapes[1].bounds.getWidth(), 6.4f + 1.2f, 0.15f);

        EXPECT_NEAR (lookAndFeel.getComboBoxFont (box).getHeight(), c.fontHeight, 0.001f);
        juce::Label label;
        label.setText ("Rev 3", juce::dontSendNotification);
        lookAndFeel.positionComboBoxText (box, label);
        // The label starts 10 px in and leaves 24 px on the right for the chevron, clamped at 0: a
        // width of 120 gives 96 and a width of 20 gives 0 rather than -4.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 0, juce::jmax (c.width - 24, 0), c.height));
        EXPECT_EQ (label.findColour (juce::Label::textColourId), mvlt::Palette::text);
        EXPECT_EQ (label.getText(), "Rev 3"); // the box's own text is not lower-cased
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
    }
}

TEST (LookAndFeel, TextButtonsBySizeStateAndEnablement)
{
    struct Case
    {
        int height;
        bool on, enabled, highlighted, down;
        std::vector<juce::uint32> fills;
        juce::uint32 text;
        float fontHeight;
    };
    // Height, on, enabled, hover, press, expected fills, text colour and font height. The first
    // fill is always the body. Hover or press adds one overlay, an on button swaps the body colour
    // and disabled dims the text. 11.04 is 0.46 x 24, while the 20 and 40 px cases get 10 and 13
    // instead of 9.2 and 18.4.
    const Case cases[] = {
        { 20, false, true, false, false, { 0xff11171bu }, 0x70f4f8fbu, 10.0f },
        { 40, false, true, true, false, { 0xff11171bu, 0x0affffffu }, 0x70f4f8fbu, 13.0f },
        { 24, false, true, true, true, { 0xff11171bu, 0x12ffffffu }, 0x70f4f8fbu, 11.04f },
        { 24, true, false, false, false, { 0xff1b2126u }, 0xfff4f8fbu, 11.04f },
        { 24, false, false, false, false, { 0xff11171bu }, 0x33f4f8fbu, 11.04f },
    };
    for (const auto& c : cases)
    {
        juce::TextButton button ("DELETE");
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        auto r = drawButton (button, 80, c.height, c.highlighted, c.down);
        std::vector<juce::uint32> fills;
        for (const auto& shape : r.shapes)
            fills.push_back (shape.colour().getARGB());
        EXPECT_EQ (fills, c.fills);
        const auto texts = r.texts;
        ASSERT_EQ (texts.size(), 1u);
        EXPECT_EQ (texts[0].text, "delete");
        EXPECT_EQ (texts[0].colour.getARGB(), c.text);
        EXPECT_NEAR (texts[0].font.getHeight(), c.fontHeight, 0.001f);
    }
}

TEST (LookAndFeel, MenuItemsAreLowerCaseWithoutMarksAndSeparatorsAreHairlines)
{
    mvlt::MariveltLookAndFeel lookAndFeel;
    struct Case
    {
        bool active, highlighted, ticked;
        std::vector<juce::uint32> fills;
        juce::uint32 text;
    };
    // Active, hover, tick, expected fills and text colour. Only an active, highlighted item draws
    // a highlight fill. A tick changes the text colour rather than drawing a mark. An inactive
    // item stays dim and unhighlighted even when hovered and ticked.
    const Case cases[] = {
        { true, false, false, {}, 0xfff4f8fbu },
        { true, true, false, { 0xff1b2126u }, 0xfff4f8fbu },
        { true, false, true, {}, 0xffa9cfe8u },
        { false, true, true, {}, 0x33f4f8fbu },
    };
    for (const auto& c : cases)
    {
        Recording r;
        const juce::Colour red (juce::Colours::red);
        // The shortcut and text colour passed in must not show: only one text run is expected, and
        // red is in no expected colour.
        lookAndFeel.drawPopupMenuItem (r.graphics, { 0, 0, 200, 24 }, false, c.active, c.highlighted, c.ticked, true,
                                       "Half Speed", "Ctrl+H", nullptr, &red);
        std::vector<juce::uint32> fills;
        for (const auto& shape : r.context.shapes())
            fills.push_back (shape.colour().getARGB());
        EXPECT_EQ (fills, c.fills);
        const auto texts = r.context.texts();
        ASSERT_EQ (texts.size(), 1u); // no shortcut text
        // The item text is lower-cased with its space removed.
        EXPECT_EQ (texts[0].text, "halfspeed");
        EXPECT_EQ (texts[0].colour.getARGB(), c.text);
        EXPECT_FLOAT_EQ (texts[0].font.getHeight(), 13.0f);
        EXPECT_FLOAT_EQ (texts[0].origin.x, 14.0f);
    }

    Recording r;
    // A separator in a 100 x 9 area at (5, 20).
    lookAndFeel.drawPopupMenuItem (r.graphics, { 5, 20, 100, 9 }, true, true, false, false, false, "x", {}, nullptr, nullptr);
    const auto shapes = r.context.shapes();
    ASSERT_EQ (shapes.size(), 1u);
    // Inset 8 px at each end, 5 + 8 = 13 and 100 - 16 = 84, and one pixel high on row 20 + 4 = 24,
    // the area's middle.
    EXPECT_EQ (shapes[0].bounds, juce::Rectangle<float> (13, 24, 84, 1));
    EXPECT_EQ (shapes[0].colour(), mvlt::Palette::hairline);
    EXPECT_TRUE (r.context.texts().empty());
}
