/*
 * Builds one component that shows the native editor's widgets in a three-by-four grid of sections,
 * with the ribbon below the grid. The constructor creates each section and its knobs, switches and
 * selectors bound to the processor's parameter tree; the vectors own those widgets, and each
 * widget is shown as a child of its section. Four sections instead hold the Specimens, widgets
 * frozen in fixed drawn states, and those states are set only after every widget has been added.
 * resized finds each section by its title and places each widget by which section is its parent.
 * paint draws a cached background image, which it rebuilds only when the size changes.
 */
#include "WidgetSampler.h"
#include "editor_native/EmbeddedFonts.h"
#include "editor_native/FaceDrawing.h"
#include "editor_native/Palette.h"
#include "processor/MariveltAudioProcessor.h"

namespace mvlt
{
namespace
{
// The face's grid: rows of four sections under a 52-px header, the ribbon below the last row.
constexpr int margin = 14, sectionGap = 11, rowTop = 62, rowHeight = 205, rowGap = 13, columns = 4;
// Bands inside a section, as the face places its widgets.
constexpr int knobTop = 35, knobHeight = 66, knobWidth = 49, knobPitch = 55, selectorTop = 107, selectorHeight = 38;
constexpr int switchRows[] = { 121, 151, 181 };
constexpr int switchHeight = 24;

juce::Rectangle<int> sectionBounds (int row, int column)
{
    // With the 1060-px design width, the space is 1060 - 28 - 33 = 999 px, so each share is 249
    // px. The last column takes the 3-px remainder and is 252 px wide; column 1 starts at x = 14 +
    // 260 = 274, and the rows start at y = 62, 280 and 498.
    const int available = WidgetSampler::designWidth - 2 * margin - sectionGap * (columns - 1);
    const int share = available / columns;
    const int width = column == columns - 1 ? available - share * (columns - 1) : share;
    return { margin + column * (share + sectionGap), rowTop + row * (rowHeight + rowGap), width, rowHeight };
}

// Components side by side in equal columns with a gap, filling the area.
void layOutColumns (const std::vector<juce::Component*>& items, juce::Rectangle<int> area, int gap)
{
    const int count = (int) items.size();
    if (count == 0)
        return;
    // Integer division leaves any remainder unused at the right. For example, three switches in a
    // 221-px area with 4-px gaps get (221 - 8) / 3 = 71 px each.
    const int width = (area.getWidth() - gap * (count - 1)) / count;
    for (auto* item : items)
    {
        item->setBounds (area.removeFromLeft (width));
        area.removeFromLeft (gap);
    }
}

// Knobs centred in the section's knob band, one pitch apart.
void layOutKnobs (const std::vector<Knob*>& row, int sectionWidth)
{
    // This centres the row on the knob pitch; the extra 3 px shift it right. Three knobs in a
    // 249-px section start at (249 - 165) / 2 + 3 = 45, and four knobs in a 252-px section start
    // at 19.
    int x = (sectionWidth - (int) row.size() * knobPitch) / 2 + 3;
    for (auto* knob : row)
    {
        // This is set again on every layout, so each knob keeps a 14-px label band whatever it was
        // built with.
        knob->labelHeight = 14;
        knob->setBounds (x, knobTop, knobWidth, knobHeight);
        x += knobPitch;
    }
}

// A new widget, owned by the list and shown in its section.
template <typename Widget, typename... Arguments>
Widget& adopt (std::vector<std::unique_ptr<Widget>>& owned, Section& section, Arguments&&... arguments)
{
    // The vector owns the widget through a unique_ptr, so the reference returned stays valid even
    // when later additions make the vector reallocate.
    auto& widget = *owned.emplace_back (std::make_unique<Widget> (std::forward<Arguments> (arguments)...));
    section.addAndMakeVisible (widget);
    return widget;
}

// Popup-menu rows as the look-and-feel draws them, highlighted, ticked, disabled and separated.
class MenuSpecimen : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        auto& look = getLookAndFeel();
        look.drawPopupMenuBackground (g, getWidth(), getHeight());
        struct Row
        {
            const char* text;
            int height;
            bool separator, active, highlighted, ticked;
        };
        // Five 24-px rows and one 9-px separator: 129 px drawn from y = 4, which is why layOut
        // gives the menu 4 + 129 + 4 px. The "Rev 1/2" row is both inactive and highlighted, so
        // the disabled highlight can be seen.
        const Row rows[] = { { "Off", 24, false, true, false, false },   { "Half", 24, false, true, true, false },
                             { "Full", 24, false, true, false, true },   { "", 9, true, true, false, false },
                             { "Rev 1/2", 24, false, false, true, false }, { "Rev 3", 24, false, true, false, false } };
        int y = 4;
        for (const auto& row : rows)
        {
            // The arguments after the bounds are, in order: separator, active, highlighted,
            // ticked, no submenu, the text, no shortcut text, no icon and no text colour.
            look.drawPopupMenuItem (g, { 0, y, getWidth(), row.height }, row.separator, row.active, row.highlighted,
                                           row.ticked, false, row.text, {}, nullptr, nullptr);
            y += row.height;
        }
    }
};
} // namespace

// Dials, switches, buttons and boxes held in each state the look-and-feel draws; they take no mouse
// input, so hovering them changes nothing.
struct WidgetSampler::Specimens
{
    // One position for each dial column, so every row shows the same four values: empty, barely
    // moved from zero, half and full.
    static constexpr float dialPositions[] = { 0.0f, 0.004f, 0.5f, 1.0f };
    // Columns 0 and 3 both hold the normal state; column 3 differs only by its toggle being on.
    static constexpr juce::Button::ButtonState switchStates[] = { juce::Button::buttonNormal, juce::Button::buttonOver,
                                                                  juce::Button::buttonDown, juce::Button::buttonNormal };

    std::array<std::array<juce::Slider, 4>, 3> dials; // plain, accent, disabled
    std::array<std::array<juce::ToggleButton, 4>, 2> chips; // plain, accent: off, hovered, pressed, on
    std::array<juce::ToggleButton, 3> chipSizes;
    std::array<juce::TextButton, 6> buttons;
    std::array<juce::ComboBox, 2> boxes;
    MenuSpecimen menu;
    juce::OwnedArray<juce::Label> captions;

    Specimens()
    {
        for (size_t row = 0; row < dials.size(); ++row)
            for (size_t column = 0; column < 4; ++column)
            {
                auto& dial = dials[row][column];
                dial.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
                // Start and end angles in radians, with the dial stopping at both ends.
                dial.setRotaryParameters (3.7699115f, 8.796459f, true);
                dial.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
                dial.setRange (0.0, 1.0);
                dial.setValue (dialPositions[column], juce::dontSendNotification);
                dial.setColour (juce::Slider::rotarySliderFillColourId, row == 1 ? Palette::modulationSection : Palette::voiceSection);
                // Row 1 takes the accent colour and row 2 is disabled; rows 0 and 2 keep the plain
                // colour.
                dial.setEnabled (row != 2);
            }

        const char* chipTexts[] = { "Saw", "Tri", "Sqr", "Sync" };
        for (size_t row = 0; row < chips.size(); ++row)
            for (size_t column = 0; column < 4; ++column)
            {
                auto& chip = chips[row][column];
                chip.setButtonText (chipTexts[column]);
                chip.setColour (juce::TextButton::buttonOnColourId, row == 1 ? Palette::modulationSection : Palette::voiceSection);
                chip.setToggleState (column == 3, juce::dontSendNotification);
            }
        for (auto& chip : chipSizes)
        {
            chip.setButtonText ("FX");
            chip.setColour (juce::TextButton::buttonOnColourId, Palette::effectsSection);
            chip.setToggleState (true, juce::dontSendNotification);
        }

        const char* buttonTexts[] = { "Save", "Save", "Save", "Advanced", "Delete", "<" };
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            buttons[i].setButtonText (buttonTexts[i]);
            // Buttons 3 and 5 are toggled on, and only the first four are enabled, so "Delete" and
            // "<" show disabled, with "<" also on.
            buttons[i].setToggleState (i == 3 || i == 5, juce::dontSendNotification);
            buttons[i].setEnabled (i < 4);
        }

        for (auto& box : boxes)
        {
            box.addItemList ({ "Rev 1/2", "Rev 3" }, 1);
            // Items get ids 1 and 2, so both boxes show the second item, "Rev 3".
            box.setSelectedId (2, juce::dontSendNotification);
        }
    }

    void addTo (Section& dialSection, Section& switchSection, Section& buttonSection, Section& menuSection)
    {
        for (auto& row : dials)
            for (auto& dial : row)
                dialSection.addAndMakeVisible (dial);
        for (auto& row : chips)
            for (auto& chip : row)
                switchSection.addAndMakeVisible (chip);
        for (auto& chip : chipSizes)
            switchSection.addAndMakeVisible (chip);
        for (auto& button : buttons)
            buttonSection.addAndMakeVisible (button);
        for (auto& box : boxes)
            buttonSection.addAndMakeVisible (box);
        menuSection.addAndMakeVisible (menu);

        // This runs before the captions are added, so it reaches the widgets and the menu but not
        // the labels.
        for (auto* section : { &dialSection, &switchSection, &buttonSection, &menuSection })
            for (auto* child : section->getChildren())
                child->setInterceptsMouseClicks (false, false);

        // The captions are created in a fixed order: indices 0–2 are the row names, 3–6 the dial
        // positions and 7–10 the switch states. layOut addresses them by these indices.
        const char* rowNames[] = { "plain", "accent", "disabled" };
        for (const char* name : rowNames)
            dialSection.addAndMakeVisible (caption (name, juce::Justification::centredLeft));
        const char* positions[] = { "0", ".004", ".5", "1" };
        for (const char* name : positions)
            dialSection.addAndMakeVisible (caption (name, juce::Justification::centred));
        const char* states[] = { "off", "hover", "down", "on" };
        for (const char* name : states)
            switchSection.addAndMakeVisible (caption (name, juce::Justification::centred));
    }

    // Set after the buttons are shown: showing a button recomputes its state from the pointer.
    void holdStates()
    {
        for (auto& row : chips)
            for (size_t column = 0; column < 4; ++column)
                row[column].setState (switchStates[column]);
        buttons[1].setState (juce::Button::buttonOver);
        buttons[2].setState (juce::Button::buttonDown);
    }

    juce::Label& caption (const char* text, juce::Justification justification)
    {
        // The OwnedArray owns each label; the returned reference lets the caller add it to a
        // section.
        auto* label = captions.add (std::make_unique<juce::Label> (juce::String(), text));
        label->setFont (monoFont (8.0f));
        label->setColour (juce::Label::textColourId, Palette::textFaint);
        label->setJustificationType (justification);
        label->setBorderSize ({});
        return *label;
    }

    void layOut (int dialWidth, int switchWidth, int buttonWidth, int menuWidth)
    {
        constexpr int captionColumn = 44, dialSize = 44, dialRowPitch = 52;
        // For a 249-px dial section the pitch is (249 - 72) / 4 = 44, equal to the dial size, so
        // the centring offset below is zero. The rows sit at y = 46, 98 and 150.
        const int dialPitch = (dialWidth - 28 - captionColumn) / 4;
        for (int column = 0; column < 4; ++column)
            captions[3 + column]->setBounds (margin + captionColumn + column * dialPitch, 33, dialPitch, 12);
        for (int row = 0; row < 3; ++row)
        {
            const int y = 46 + row * dialRowPitch;
            captions[row]->setBounds (margin, y, captionColumn, dialSize);
            for (int column = 0; column < 4; ++column)
                dials[(size_t) row][(size_t) column].setBounds (margin + captionColumn + column * dialPitch + (dialPitch - dialSize) / 2,
                                                               y, dialSize, dialSize);
        }

        const juce::Rectangle<int> chipArea { margin, 48, switchWidth - 28, 24 };
        // For a 221-px area the chips are (221 - 12) / 4 = 52 px wide. This matches what
        // layOutColumns gives four chips with 4-px gaps, so the state captions line up over the
        // chips.
        const int chipWidth = (chipArea.getWidth() - 12) / 4;
        for (int column = 0; column < 4; ++column)
            captions[7 + column]->setBounds (chipArea.getX() + column * (chipWidth + 4), 33, chipWidth, 12);
        for (int row = 0; row < 2; ++row)
            layOutColumns ({ &chips[(size_t) row][0], &chips[(size_t) row][1], &chips[(size_t) row][2], &chips[(size_t) row][3] },
                           chipArea.translated (0, row * 32), 4);
        const int sizes[] = { 30, 20, 12 };
        for (int i = 0; i < 3; ++i)
            chipSizes[(size_t) i].setBounds (margin + i * 68, 160 - sizes[i] / 2, 60, sizes[i]);

        const juce::Rectangle<int> buttonArea { margin, 40, buttonWidth - 28, 24 };
        layOutColumns ({ &buttons[0], &buttons[1], &buttons[2] }, buttonArea, 6);
        layOutColumns ({ &buttons[3], &buttons[4], &buttons[5] }, buttonArea.translated (0, 32), 6);
        boxes[0].setBounds (buttonArea.translated (0, 72).withHeight (24));
        // The second box is half the area's width and only 16 px tall, to show the box at a
        // cramped size.
        boxes[1].setBounds (buttonArea.translated (0, 108).withHeight (16).withWidth (buttonArea.getWidth() / 2));

        menu.setBounds (margin, 38, menuWidth - 28, 4 + 5 * 24 + 9 + 4);
    }
};

WidgetSampler::WidgetSampler (MariveltAudioProcessor& processor)
    : outputMeter (processor.outputLevel, processor.activeVoiceCount),
      ribbon (processor.heldNoteMask[0], processor.heldNoteMask[1]),
      specimens (std::make_unique<Specimens>()),
      tree (processor.parameters)
{
    // This is set before any child is added, so every widget below draws through this
    // look-and-feel; the destructor clears it again.
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (ribbon);

    auto& filter = addSection ("Filter", Palette::filterSection);
    addKnob (filter, "cutoff", "Cutoff");
    addKnob (filter, "reso", "Resonance");
    addKnob (filter, "filtEnvAmt", "Env Amount");
    addSelector (filter, "filtKbd", "Keyboard");
    addSelector (filter, "filtRev", "Revision");

    filterEnvelopeDisplay = addEnvelopeSection ("Filter Envelope", "f");

    auto& lfo = addSection ("LFO / Wheel-Mod", Palette::modulationSection);
    addKnob (lfo, "lfoRate", "Rate");
    addKnob (lfo, "lfoAmount", "Amount");
    addKnob (lfo, "lfoSrcMix", "Lfo / Noise");
    addSwitch (lfo, "lfoSaw", "Saw");
    addSwitch (lfo, "lfoTri", "Tri");
    addSwitch (lfo, "lfoSqr", "Sqr");
    addSwitch (lfo, "wmFreqA", "Freq A");
    addSwitch (lfo, "wmFreqB", "Freq B");
    addSwitch (lfo, "wmFilter", "Filter");

    auto& output = addSection ("Output", Palette::voiceSection);
    output.addAndMakeVisible (outputMeter);
    addSwitch (output, "relOn", "Release");
    addSwitch (output, "lfoSync", "LFO Sync");

    auto& dials = addSection ("Dials", Palette::voiceSection);
    auto& chips = addSection ("Switches", Palette::voiceSection);
    auto& buttons = addSection ("Buttons and Boxes", Palette::voiceSection);
    auto& menu = addSection ("Menu", Palette::voiceSection);
    specimens->addTo (dials, chips, buttons, menu);

    ampEnvelopeDisplay = addEnvelopeSection ("Amplifier Envelope", "a");

    auto& polyMod = addSection ("Poly-Mod", Palette::modulationSection);
    addKnob (polyMod, "pmFiltEnv", "Filter Env");
    addKnob (polyMod, "pmOscB", "Osc B");
    addSwitch (polyMod, "pmToFreqA", "Freq A");
    addSwitch (polyMod, "pmToPWA", "PW A");
    addSwitch (polyMod, "pmToFilter", "Filter");

    auto& voice = addSection ("Voice", Palette::voiceSection);
    addKnob (voice, "glide", "Glide");
    addKnob (voice, "detune", "Detune");
    addKnob (voice, "drift", "Drift");
    addSelector (voice, "voices", "Voices");
    addSelector (voice, "glideMode", "Glide");
    addSelector (voice, "uniVoices", "Stack");
    addSwitch (voice, "unison", "Unison");

    auto& tone = addSection ("Tone & Touch", Palette::effectsSection);
    // Only this section has its modified flag set.
    tone.modified = true;
    addKnob (tone, "drive", "Drive");
    addKnob (tone, "toneLow", "Low");
    addKnob (tone, "toneHigh", "High");
    // A knob on an id the tree does not hold, so its unbound drawing appears too.
    addKnob (tone, "noSuchParameter", "Missing");
    addSelector (tone, "fxRouting", "Routing");
    addSwitch (tone, "fxOn", "FX");

    // holdStates must come after every addAndMakeVisible, because showing a button recomputes its
    // state.
    specimens->holdStates();
    // This size triggers resized, which looks up all twelve titles, so every section must exist by
    // now.
    setSize (designWidth, designHeight);
}

WidgetSampler::~WidgetSampler() { setLookAndFeel (nullptr); }

Section& WidgetSampler::addSection (const juce::String& title, juce::Colour colour)
{
    auto& section = *sections.emplace_back (std::make_unique<Section> (title, colour));
    addAndMakeVisible (section);
    return section;
}

// An envelope's section: its display, then its four stage knobs, on the ids of the given prefix.
std::unique_ptr<EnvelopeDisplay> WidgetSampler::addEnvelopeSection (const juce::String& title, const juce::String& prefix)
{
    auto& section = addSection (title, Palette::envelopeSection);
    // The ids are the prefix followed by "Atk", "Dec", "Sus" and "Rel"; the display and the four
    // knobs share them.
    const juce::String ids[] = { prefix + "Atk", prefix + "Dec", prefix + "Sus", prefix + "Rel" };
    // The section shows the display as a child, but the sampler owns it through the pointer
    // returned here.
    auto display = std::make_unique<EnvelopeDisplay> (tree, ids[0], ids[1], ids[2], ids[3]);
    section.addAndMakeVisible (*display);
    const char* stages[] = { "Attack", "Decay", "Sustain", "Release" };
    for (int i = 0; i < 4; ++i)
        addKnob (section, ids[i], stages[i], i + 1);
    return display;
}

Knob& WidgetSampler::addKnob (Section& section, const juce::String& parameterId, const juce::String& caption, int stage)
{
    return adopt (knobs, section, tree, parameterId, caption, section.colour, stage);
}

Switch& WidgetSampler::addSwitch (Section& section, const juce::String& parameterId, const juce::String& caption)
{
    return adopt (switches, section, tree, parameterId, caption, section.colour);
}

Selector& WidgetSampler::addSelector (Section& section, const juce::String& parameterId, const juce::String& caption)
{
    return adopt (selectors, section, tree, parameterId, caption);
}

Section& WidgetSampler::sectionTitled (const juce::String& title) const
{
    // Linear search that returns the first section with a matching title.
    for (auto& section : sections)
        if (section->title == title)
            return *section;
    // An unknown title asserts in debug builds and otherwise falls back to the first section, so
    // at least one section must exist.
    jassertfalse;
    return *sections.front();
}

Knob* WidgetSampler::findKnob (const juce::String& caption) const
{
    // Matches only knob captions, never selector or switch captions, so "Glide" finds the knob
    // even though a selector shares that caption. It returns the first match, or nullptr when none
    // matches.
    for (auto& knob : knobs)
        if (knob->label == caption)
            return knob.get();
    return nullptr;
}

void WidgetSampler::paint (juce::Graphics& g)
{
    // The image is rebuilt only when the size differs from the cached one; jmax keeps it at least
    // 1 by 1 even when the component is empty.
    if (background.getBounds() != getLocalBounds())
    {
        background = juce::Image (juce::Image::RGB, juce::jmax (getWidth(), 1), juce::jmax (getHeight(), 1), false);
        juce::Graphics into (background);
        drawFaceBackground (into, getLocalBounds().toFloat(), 0.35f);
    }
    g.drawImageAt (background, 0, 0);

    g.setColour (Palette::hairline);
    // A one-pixel rule across the bottom of the 52-px header.
    g.fillRect (margin, 51, getWidth() - 2 * margin, 1);

    g.setColour (Palette::text);
    g.setFont (valueFont (19.0f).withExtraKerningFactor (0.3f));
    g.drawText ("marivelt", juce::Rectangle<int> (22, 8, 234, 25), juce::Justification::centredLeft, false);
    g.setFont (monoFont (8.0f));
    g.setColour (Palette::textFaint);
    g.drawText ("widget sampler", juce::Rectangle<int> (24, 33, 234, 11), juce::Justification::centredLeft, false);

    // The ribbon's five octaves get faint brackets of their own.
    drawFaintCornerMarks (g, ribbon.getBounds().toFloat().expanded (0.0f, 4.0f), 6.0f);
}

void WidgetSampler::resized()
{
    // These titles must match the ones given in the constructor exactly, or sectionTitled falls
    // back to the first section.
    const char* layoutOrder[][columns] = { { "Filter", "Filter Envelope", "LFO / Wheel-Mod", "Output" },
                                           { "Dials", "Switches", "Buttons and Boxes", "Menu" },
                                           { "Amplifier Envelope", "Poly-Mod", "Voice", "Tone & Touch" } };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < columns; ++column)
            sectionTitled (layoutOrder[row][column]).setBounds (sectionBounds (row, column));

    // Filtering by parent keeps the knobs in the order they were created, which sets their order
    // from left to right.
    const auto knobsOf = [this] (const Section& section)
    {
        std::vector<Knob*> row;
        for (auto& knob : knobs)
            if (knob->getParentComponent() == &section)
                row.push_back (knob.get());
        return row;
    };
    const auto childrenOf = [] (const Section& section, auto& owned)
    {
        std::vector<juce::Component*> row;
        for (auto& widget : owned)
            if (widget->getParentComponent() == &section)
                row.push_back (widget.get());
        return row;
    };
    const auto inner = [] (const Section& section, int top, int height)
    { return juce::Rectangle<int> (margin, top, section.getWidth() - 2 * margin, height); };

    // Sections without selectors get an empty list, which layOutColumns ignores; Output and the
    // four specimen sections have no knobs or selectors here.
    for (auto* section : { &sectionTitled ("Filter"), &sectionTitled ("LFO / Wheel-Mod"), &sectionTitled ("Poly-Mod"),
                           &sectionTitled ("Voice"), &sectionTitled ("Tone & Touch"), &sectionTitled ("Filter Envelope"),
                           &sectionTitled ("Amplifier Envelope") })
    {
        layOutKnobs (knobsOf (*section), section->getWidth());
        layOutColumns (childrenOf (*section, selectors), inner (*section, selectorTop, selectorHeight), 8);
    }

    auto& lfo = sectionTitled ("LFO / Wheel-Mod");
    const auto lfoSwitches = childrenOf (lfo, switches);
    // This relies on the LFO section's six switches in creation order: the three waveforms on the
    // first row and the three wheel-mod targets on the second.
    layOutColumns ({ lfoSwitches.begin(), lfoSwitches.begin() + 3 }, inner (lfo, switchRows[0], switchHeight), 4);
    layOutColumns ({ lfoSwitches.begin() + 3, lfoSwitches.end() }, inner (lfo, switchRows[1], switchHeight), 4);

    auto& polyMod = sectionTitled ("Poly-Mod");
    layOutColumns (childrenOf (polyMod, switches), inner (polyMod, switchRows[0], switchHeight), 4);

    auto& voice = sectionTitled ("Voice");
    layOutColumns (childrenOf (voice, switches), inner (voice, switchRows[1], switchHeight), 4);

    auto& tone = sectionTitled ("Tone & Touch");
    // The single FX switch is held to 60 px instead of spanning the section.
    layOutColumns (childrenOf (tone, switches), inner (tone, switchRows[1], switchHeight).withWidth (60), 4);

    auto& output = sectionTitled ("Output");
    outputMeter.setBounds (inner (output, 39, 88));
    const auto outputSwitches = childrenOf (output, switches);
    for (size_t i = 0; i < outputSwitches.size(); ++i)
        outputSwitches[i]->setBounds (inner (output, switchRows[i + 1], switchHeight));

    for (auto* envelope : { &sectionTitled ("Filter Envelope"), &sectionTitled ("Amplifier Envelope") })
    {
        // Each envelope section's display is chosen by comparing the section's address.
        auto& display = envelope == &sectionTitled ("Filter Envelope") ? *filterEnvelopeDisplay : *ampEnvelopeDisplay;
        // The display takes the section's width less 19 px on each side; in a 249-px section that
        // is 211 px, at y = 146.
        display.setBounds (19, 146, envelope->getWidth() - 38, 34);
    }

    specimens->layOut (sectionTitled ("Dials").getWidth(), sectionTitled ("Switches").getWidth(),
                       sectionTitled ("Buttons and Boxes").getWidth(), sectionTitled ("Menu").getWidth());

    // The ribbon sits one row pitch below the last row: y = 62 + 3 × 218 = 716, ending at 746
    // within the 757-px design height.
    ribbon.setBounds (margin, rowTop + 3 * (rowHeight + rowGap), getWidth() - 2 * margin, 30);
}
} // namespace mvlt
