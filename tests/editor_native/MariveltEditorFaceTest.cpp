/*
 * Checks the editor face: the children it creates and their order, and the parameters each section
 * tracks for its modified mark. It covers the eight effect module sections with their eleven
 * controls, the layout at normal and advanced heights, and how a module's controls follow its
 * model. It also covers the Sel box mapping, the modified marks, the glow driven by output level,
 * the preset browser opened from the bar, and that an idle face stops repainting. Most changes
 * coming from the processor are picked up by face.timerCallback, so tests set a parameter or
 * processor field and call the timer by hand before checking. Layout changes come at once through
 * the advanced toggle's synchronous notification.
 */
#include "editor_native/FaceGeometry.h"
#include "editor_native/MariveltEditorFace.h"
#include "PlainParameter.h"
#include "presets/FactoryPresetSelection.h"
#include "processor/MariveltAudioProcessor.h"
#include "RecordingContext.h"
#include "support/EffectSlots.h"
#include <gtest/gtest.h>

using R = juce::Rectangle<int>;
using Face = MariveltEditor::Face;

namespace
{
using effect_slots::vibe;
using effect_slots::delay;

// Gets the parameter bound to control by pairing the control's child index in section with the
// same index in section.parameters. Returns empty when control is not a child or has no parameter
// at that index. This relies on children and parameters being added in the same order.
juce::String boundId (const juce::Component& control, const Section& section)
{
    const int index = section.getIndexOfChildComponent (&control);
    return index >= 0 && index < (int) section.parameters.size() ? section.parameters[(size_t) index]->paramID : "";
}

// An editor showing its advanced rows, after one face timer tick has laid the modules out.
struct AdvancedEditor
{
    MariveltAudioProcessor processor;
    MariveltEditor editor { processor };
    Face& face = editor.getFace();

    AdvancedEditor()
    {
        // Synchronous, so the face has resized to its advanced height before the tick below.
        face.advancedButton.setToggleState (true, juce::sendNotificationSync);
        face.timerCallback();
    }
};
} // namespace

TEST (MariveltEditorFace, ChildrenInCreationOrderWithTheAdvancedRowsHidden)
{
    MariveltAudioProcessor processor;
    Face face (processor);

    // Expected order: the ribbon, the eleven standard sections, the module sections, then fxOn,
    // the advanced button, the preset and output sections, and the browser last, so that the
    // browser sits above everything else.
    std::vector<juce::Component*> expected { &face.ribbon };
    for (auto* section : { face.sectionOscA, face.sectionOscB, face.sectionMixer, face.sectionFilter,
                           face.sectionFilterEnv, face.sectionAmpEnv, face.sectionPolyMod, face.sectionLfo,
                           face.sectionVoice, face.sectionMaster, face.sectionToneTouch })
        expected.push_back (section);
    for (auto* section : face.moduleSections)
        expected.push_back (section);
    for (juce::Component* last : std::initializer_list<juce::Component*> {
             face.fxOn.get(), &face.advancedButton, face.sectionPreset, face.sectionOutput, face.presetBrowser.get() })
        expected.push_back (last);
    EXPECT_EQ (face.getChildren(), juce::Array<juce::Component*> (expected.data(), (int) expected.size()));

    // Totals across all sections, module sections included.
    EXPECT_EQ (face.sections.size(), 21u);
    EXPECT_EQ (face.knobs.size(), 91u);
    EXPECT_EQ (face.switches.size(), 38u);
    EXPECT_EQ (face.selectors.size(), 23u);

    // The normal face shows these; tone-touch, fxOn and the module sections wait for the advanced
    // toggle, and the browser waits for a name click.
    for (auto* shown : std::initializer_list<juce::Component*> { &face.ribbon, &face.advancedButton, face.sectionOscA,
                                                                  face.sectionMaster, face.sectionPreset, face.sectionOutput })
        EXPECT_TRUE (shown->isVisible());
    EXPECT_FALSE (face.sectionToneTouch->isVisible());
    EXPECT_FALSE (face.fxOn->isVisible());
    for (auto* section : face.moduleSections)
        EXPECT_FALSE (section->isVisible());
    EXPECT_FALSE (face.advancedButton.getToggleState());
    EXPECT_FALSE (face.presetBrowser->isVisible());
    EXPECT_EQ (face.presetBar.getParentComponent(), face.sectionPreset);
    EXPECT_EQ (face.outputMeter.getParentComponent(), face.sectionOutput);

    // Laid out once at 0 x 0 while it was built.
    EXPECT_EQ (face.sectionOscA->getBounds(), R (14, 0, 0, 0));
    EXPECT_EQ (face.oscAFreqKnob->getBounds().withPosition (0, 0), R (0, 0, 49, 0));
    EXPECT_EQ (face.filterEnvelopeDisplay->getBounds().getHeight(), 34);
    EXPECT_EQ (face.voicesSelector->getBounds().withPosition (0, 0), R (0, 0, 0, 38));
    EXPECT_EQ (face.outputMeter.getBounds(), R (14, 39, 0, 88));
}

TEST (MariveltEditorFace, SectionsTrackTheirParametersForTheirMarks)
{
    MariveltAudioProcessor processor;
    Face face (processor);

    // The preset and output sections carry no parameters, so they never get a modified mark.
    EXPECT_EQ (face.sectionParameters.count (face.sectionPreset), 0u);
    EXPECT_EQ (face.sectionParameters.count (face.sectionOutput), 0u);
    EXPECT_TRUE (face.sectionPreset->parameters.empty());

    juce::StringArray toneTouch;
    for (auto* parameter : face.sectionToneTouch->parameters)
        toneTouch.add (parameter->paramID);
    EXPECT_EQ (toneTouch, juce::StringArray ({ "drive", "toneLow", "toneHigh", "velFilter", "velAmp", "fxRouting" }));
    // Each section's own list equals the face's record of it, and fxOn belongs to none, so
    // toggling it marks no section.
    for (auto& [section, parameters] : face.sectionParameters)
    {
        EXPECT_EQ (section->parameters, parameters);
        for (auto* parameter : parameters)
            EXPECT_NE (parameter->paramID, "fxOn") << section->title;
    }
    // fxOn is not among the switches; it is a direct child of the face, next to the advanced
    // button.
    EXPECT_EQ (std::find_if (face.switches.begin(), face.switches.end(), [&] (auto& s) { return s.get() == face.fxOn.get(); }),
               face.switches.end());
    EXPECT_EQ (face.fxOn->getParentComponent(), &face);

    // The envelope display comes first; the voice section has a knob and a selector both called "Glide".
    EXPECT_EQ (face.sectionFilterEnv->getChildComponent (0), face.filterEnvelopeDisplay.get());
    EXPECT_EQ (face.sectionAmpEnv->getChildComponent (0), face.ampEnvelopeDisplay.get());
    // A knob and a selector share this label, so the label alone does not tell them apart.
    EXPECT_EQ (face.glideKnob->label, "Glide");
    EXPECT_EQ (face.glideModeSelector->label, "Glide");
    // Envelope glyphs are 1 for attack and 4 for release, and 0 for a knob with no stage mark,
    // which the knob test shows reserves no mark band.
    EXPECT_EQ (face.fAtkKnob->envelopeGlyph, 1);
    EXPECT_EQ (face.aRelKnob->envelopeGlyph, 4);
    EXPECT_EQ (face.cutoffKnob->envelopeGlyph, 0);
    EXPECT_EQ (face.wheelModLabel.getParentComponent(), face.sectionLfo);
    EXPECT_EQ (face.wheelModLabel.getText(), "wheel-mod");
}

TEST (MariveltEditorFace, EveryModuleSectionHoldsItsElevenControlsInOrder)
{
    MariveltAudioProcessor processor;
    Face face (processor);
    // Suffixes in child order, one model, six knobs, two switches, Sel and mix, each appended to
    // the module id to name the bound parameter.
    const char* suffixes[] { "Model", "A", "B", "C", "D", "E", "F", "S1", "S2", "Sel", "Mix" };
    for (size_t m = 0; m < 8; ++m)
    {
        auto& section = *face.moduleSections[m];
        const juce::String id (getModuleId ((int) m));
        EXPECT_EQ (section.title, getModuleName ((int) m));
        ASSERT_EQ (section.getNumChildComponents(), 11);
        std::vector<juce::Component*> controls { face.moduleModelSelectors[m] };
        for (auto* knob : face.moduleKnobs[m])
            controls.push_back (knob);
        controls.push_back (face.moduleSwitches[m][0]);
        controls.push_back (face.moduleSwitches[m][1]);
        controls.push_back (face.moduleSelSelectors[m]);
        controls.push_back (face.moduleMixKnobs[m]);
        for (int c = 0; c < 11; ++c)
        {
            EXPECT_EQ (section.getChildComponent (c), controls[(size_t) c]);
            EXPECT_EQ (boundId (*controls[(size_t) c], section), id + suffixes[c]);
        }
        for (auto* knob : face.moduleKnobs[m])
            EXPECT_TRUE (knob->label.isEmpty());
        EXPECT_EQ (face.moduleMixKnobs[m]->label, "mix");
    }
    // Knob index 4 is the fifth knob, E.
    EXPECT_EQ (face.moduleKnobs[delay][4]->parameter->paramID, "mDelayE");
    // The switch follows a parameter that is set from the processor side.
    setPlain (processor, "mDelayS2", 1.0f);
    EXPECT_TRUE (face.moduleSwitches[delay][1]->getToggleState());
    EXPECT_EQ (face.routingSelector->getParentComponent(), face.sectionToneTouch);
    // Six children, matching the six parameters listed earlier for this section.
    EXPECT_EQ (face.sectionToneTouch->getNumChildComponents(), 6);
}

TEST (MariveltEditorFace, LaidOutAtItsDesignSizes)
{
    MariveltAudioProcessor processor;
    MariveltEditor editor (processor);
    auto& face = editor.getFace();

    // Base size; the advanced view grows the height from 757 to 1429, 672 px more, and the ribbon
    // moves down by the same 672, from 715 to 1387.
    ASSERT_EQ (face.getBounds(), R (0, 0, 1060, 757));
    EXPECT_EQ (face.titleArea, R (22, 8, 234, 36));
    EXPECT_EQ (face.advancedButton.getBounds(), R (902, 14, 138, 24));
    EXPECT_EQ (face.fxOn->getBounds(), R (826, 14, 68, 24));
    EXPECT_EQ (face.sectionFilter->getBounds(), R (794, 62, 252, 205));
    EXPECT_EQ (face.sectionOutput->getBounds(), R (794, 498, 252, 205));
    EXPECT_EQ (face.ribbon.getBounds(), R (14, 715, 1032, 30));
    EXPECT_EQ (face.oscAPWKnob->getBounds(), R (127, 35, 49, 66));
    EXPECT_EQ (face.oscAPWKnob->labelHeight, 14);
    EXPECT_EQ (face.oscASyncSwitch->getBounds(), R (14, 151, 221, 24));
    EXPECT_EQ (face.oscBKbdSwitch->getBounds(), R (126, 151, 108, 24));
    EXPECT_EQ (face.filtRevSelector->getBounds(), R (130, 107, 108, 38));
    EXPECT_EQ (face.ampEnvelopeDisplay->getBounds(), R (19, 146, 211, 34));
    EXPECT_EQ (face.pmToFilterSwitch->getBounds(), R (14, 151, 221, 24));
    EXPECT_EQ (face.wheelModLabel.getBounds(), R (14, 155, 46, 20));
    EXPECT_EQ (face.wmPWBSwitch->getBounds(), R (121, 181, 57, 24));
    EXPECT_EQ (face.uniVoicesSelector->getBounds(), R (164, 107, 71, 38));
    EXPECT_EQ (face.lfoDivSelector->getBounds(), R (128, 107, 107, 38));
    EXPECT_EQ (face.outputMeter.getBounds(), R (14, 39, 224, 88));
    EXPECT_EQ (face.presetBar.getBounds(), R (14, 39, 221, 166));
    // The browser covers the whole face and centres a 600 x 430 panel: (1060 - 600) / 2 = 230 and
    // (757 - 430) / 2 = 163.
    EXPECT_EQ (face.presetBrowser->getBounds(), R (0, 0, 1060, 757));
    EXPECT_EQ (face.presetBrowser->panel, R (230, 163, 600, 430));

    face.advancedButton.setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (face.getBounds(), R (0, 0, 1060, 1429));
    EXPECT_EQ (face.sectionToneTouch->getBounds(), R (14, 716, 336, 211));
    EXPECT_EQ (face.moduleSections[7]->getBounds(), R (708, 1164, 338, 211));
    EXPECT_EQ (face.ribbon.getBounds(), R (14, 1387, 1032, 30));
    EXPECT_EQ (face.velAmpKnob->getBounds(), R (253, 106, 49, 66));
    EXPECT_EQ (face.routingSelector->getBounds(), R (14, 35, 121, 38));
    EXPECT_TRUE (face.moduleSections[0]->isVisible());
    EXPECT_TRUE (face.fxOn->isVisible());
    // The browser is resized together with the face.
    EXPECT_EQ (face.presetBrowser->getBounds(), R (0, 0, 1060, 1429));

    face.advancedButton.setToggleState (false, juce::sendNotificationSync);
    ASSERT_EQ (face.getBounds(), R (0, 0, 1060, 757));
    EXPECT_EQ (face.ribbon.getBounds(), R (14, 715, 1032, 30));
    EXPECT_FALSE (face.sectionToneTouch->isVisible());
    // Hidden rows keep their last bounds rather than being zeroed.
    EXPECT_EQ (face.sectionToneTouch->getBounds(), R (14, 716, 336, 211)); // kept while hidden
}

TEST (MariveltEditorFace, ModulesShowTheirModelsControlsUnderItsLabels)
{
    AdvancedEditor subject;
    auto& face = subject.face;

    // Delay "digital" (the default model): two switches, the divisions and five knobs.
    EXPECT_EQ (face.moduleSwitches[delay][0]->getButtonText(), "sync");
    EXPECT_EQ (face.moduleSwitches[delay][1]->getBounds(), R (195, 35, 52, 24));
    EXPECT_EQ (face.moduleSelSelectors[delay]->label, "division");
    EXPECT_EQ (face.moduleSelSelectors[delay]->box.getNumItems(), 9);
    EXPECT_EQ (face.moduleKnobs[delay][1]->label, "feedback");
    // Knob F is hidden for this model.
    EXPECT_FALSE (face.moduleKnobs[delay][5]->isVisible());
    EXPECT_EQ (face.moduleMixKnobs[delay]->getBounds(), R (198, 139, 49, 66));

    // A model change from the host is relabelled on the next tick.
    setPlain (subject.processor, "mVibeModel", 1.0f); // jun-6
    face.timerCallback();
    // lastModel records the model the face last laid out for each module.
    EXPECT_EQ (face.lastModel[vibe], 1);
    EXPECT_FALSE (face.moduleSelSelectors[vibe]->isVisible());
    EXPECT_FALSE (face.moduleSwitches[vibe][0]->isVisible());
    EXPECT_FALSE (face.moduleKnobs[vibe][3]->isVisible());
    // Hidden knobs also lose their labels.
    EXPECT_TRUE (face.moduleKnobs[vibe][3]->label.isEmpty());
    // Vibe is the last of its row, 338 px wide.
    EXPECT_EQ (face.moduleModelSelectors[vibe]->getBounds(), R (14, 22, 310, 37));
    EXPECT_EQ (face.moduleMixKnobs[vibe]->getBounds(), R (227, 106, 49, 66));
}

TEST (MariveltEditorFace, TheSelBoxMapsItemKToChoiceKAndShowsTheCurrentChoiceAfterARebuild)
{
    AdvancedEditor subject;
    auto& face = subject.face;
    auto& box = face.moduleSelSelectors[vibe]->box;
    auto* sel = subject.processor.parameters.getParameter ("mVibeSel");
    // Reads the Sel parameter back as a plain integer choice.
    const auto choice = [sel] { return juce::roundToInt (sel->convertFrom0to1 (sel->getValue())); };

    setPlain (subject.processor, "mVibeModel", 0.0f); // chorus: "1 voice" to "3 voices"
    setPlain (subject.processor, "mVibeSel", 1.0f);
    face.timerCallback();
    ASSERT_EQ (face.moduleSelSelectors[vibe]->itemLabels, juce::StringArray ({ "1 voice", "2 voices", "3 voices" }));
    // Choice 1 shows as item id 2, and selecting id 3 writes choice 2: item ids run one above the
    // choice index.
    EXPECT_EQ (box.getSelectedId(), 2);
    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (choice(), 2);

    // Phaser's five pole counts: the rebuilt box shows the choice the parameter holds.
    setPlain (subject.processor, "mVibeSel", 3.0f);
    setPlain (subject.processor, "mVibeModel", 4.0f);
    face.timerCallback();
    EXPECT_EQ (box.getNumItems(), 5);
    // The box, rebuilt with five items, selects the choice the parameter already holds (3) instead
    // of writing a default.
    EXPECT_EQ (box.getText(), "8");
    EXPECT_EQ (choice(), 3); // relabelling writes nothing

    // Through a model without Sel and back to one with the same list: no rebuild, the box as it was.
    setPlain (subject.processor, "mVibeModel", 1.0f);
    face.timerCallback();
    EXPECT_FALSE (face.moduleSelSelectors[vibe]->isVisible());
    EXPECT_EQ (box.getNumItems(), 5); // hidden with its items
    setPlain (subject.processor, "mVibeModel", 4.0f);
    face.timerCallback();
    EXPECT_TRUE (face.moduleSelSelectors[vibe]->isVisible());
    EXPECT_EQ (box.getText(), "8");
}

TEST (MariveltEditorFace, ModifiedMarksFollowTheDistanceFromTheDefaults)
{
    MariveltAudioProcessor processor;
    for (auto* parameter : processor.getParameters()) // from the default program to the defaults
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    Face face (processor);
    auto* cutoff = processor.parameters.getParameter ("cutoff");
    const float home = cutoff->getDefaultValue();

    // Offsets in normalised units: the mark appears between 0.0004 and 0.0006 away from the
    // default on either side, and clears again at zero.
    const std::pair<float, bool> cases[] { { 0.0004f, false }, { 0.0006f, true }, { -0.0006f, true }, { 0.0f, false } };
    for (const auto& [offset, marked] : cases)
    {
        cutoff->setValueNotifyingHost (home + offset);
        face.timerCallback();
        EXPECT_EQ (face.sectionFilter->modified, marked) << offset;
        // Only the section that owns cutoff changes.
        EXPECT_FALSE (face.sectionOscA->modified);
    }

    // Flips fxOn away from its default, whichever way that is; no section is marked because fxOn
    // belongs to none.
    setPlain (processor, "fxOn", processor.parameters.getParameter ("fxOn")->getDefaultValue() > 0.5f ? 0.0f : 1.0f);
    face.timerCallback();
    for (auto& section : face.sections)
        EXPECT_FALSE (section->modified) << section->title;
    setPlain (processor, "fxRouting", 1.0f);
    face.timerCallback();
    // fxRouting does belong to tone-touch, so its change is marked.
    EXPECT_TRUE (face.sectionToneTouch->modified);
}

TEST (MariveltEditorFace, TheGlowRisesAtOnceAndSettlesToZero)
{
    MariveltAudioProcessor processor;
    Face face (processor);
    face.timerCallback();
    EXPECT_EQ (face.glowPainted, 0.0f); // the first tick always paints

    processor.outputLevel = 1.0f;
    face.timerCallback();
    // The glow jumps straight to the output level with no rise time.
    EXPECT_EQ (face.glow, 1.0f);
    EXPECT_EQ (face.glowPainted, 1.0f);

    processor.outputLevel = 0.0f;
    float expected = 1.0f;
    int ticks = 0;
    // Each silent tick multiplies the glow by 0.86 and sets it to 0 once it drops below 0.0001.
    // glowPainted moves, meaning a repaint, only when the glow is more than 0.008 from the last
    // painted value.
    while (face.glow > 0.0f)
    {
        const float painted = face.glowPainted;
        face.timerCallback();
        expected *= 0.86f;
        ++ticks;
        EXPECT_FLOAT_EQ (face.glow, expected < 0.0001f ? 0.0f : expected);
        EXPECT_EQ (face.glowPainted != painted, std::abs (face.glow - painted) > 0.008f);
        // Stops the loop if the glow never reaches zero.
        ASSERT_LT (ticks, 100);
    }
    EXPECT_EQ (ticks, 62); // 0.86^62 is the first power below 0.0001

    // Settled: nothing moves any more, so the timer asks for no repaint and no layout.
    const float painted = face.glowPainted;
    // Kept to show that idle ticks do no relayout either.
    const auto models = face.lastModel;
    for (int i = 0; i < 20; ++i)
        face.timerCallback();
    EXPECT_EQ (face.glowPainted, painted);
    // The last painted glow stays within 0.008 of zero, since a smaller final change is never
    // painted.
    EXPECT_LE (painted, 0.008f);
    EXPECT_EQ (face.lastModel, models);
}

TEST (MariveltEditorFace, TheBarsNameOpensTheBrowserOverTheWholeFaceInFront)
{
    AdvancedEditor advanced;
    auto& face = advanced.face;
    auto& browser = *face.presetBrowser;
    face.sectionOutput->toFront (false); // something else in front, as after a click on a section
    ASSERT_TRUE (face.presetBar.onNameClicked);

    face.presetBar.onNameClicked();
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (browser.getBounds(), face.getLocalBounds());
    // The browser is brought to the end of the face's children, in front of the section moved
    // there earlier.
    EXPECT_EQ (face.getChildren().getLast(), &browser);
}

TEST (MariveltEditorFace, TheBrowserShownAgainMarksTheProgramTheBarsArrowsSteppedTo)
{
    AdvancedEditor advanced;
    auto& face = advanced.face;
    auto& browser = *face.presetBrowser;
    const auto& factory = getFactoryPresets();

    // Loaded before the first showing too; nine steps from the first preset cross into the second category.
    advanced.processor.applyPreset (0);
    // Each step opens the browser, checks that its category and preset selections point at the
    // current program, closes it with escape, and steps to the next preset with the bar's arrow.
    for (int step = 0; step < 9; ++step)
    {
        face.presetBar.onNameClicked();
        const auto program = advanced.processor.currentProgram;
        ASSERT_TRUE (juce::isPositiveAndBelow (program, (int) factory.size()));
        EXPECT_EQ (browser.categories[browser.categoryColumn.selectedRow], factory[(size_t) program].category) << step;
        ASSERT_GE (browser.presetColumn.selectedRow, 0) << step;
        // rowToPreset maps a shown row to an index into the factory presets.
        EXPECT_EQ (browser.rowToPreset[(size_t) browser.presetColumn.selectedRow], program) << step;

        // Escape hides the browser, so the next step shows it anew.
        browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_FALSE (browser.isVisible());
        face.presetBar.nextButton.onClick();
    }
}

TEST (MariveltEditorFace, AnIdleFaceRepaintsNothingOnceItsLivePartsHaveSettled)
{
    MariveltAudioProcessor processor;
    MariveltEditor editor (processor);
    auto& face = editor.getFace();
    face.advancedButton.setToggleState (true, juce::sendNotificationSync);
    int repaints = 0;
    // Counts the repaint requests on the editor as a whole.
    countRepaints (editor, repaints);

    // Every timer of the face, as the message loop would run them.
    const auto tick = [&] (int ticks)
    {
        repaints = 0;
        for (int i = 0; i < ticks; ++i)
        {
            face.timerCallback();
            face.outputMeter.timerCallback();
            face.ribbon.timerCallback();
            face.filterEnvelopeDisplay->timerCallback();
            face.ampEnvelopeDisplay->timerCallback();
            face.presetBar.timerCallback();
        }
        return repaints;
    };

    processor.outputLevel = 0.7f;
    // Bit 60 of the first held-note word, a single held note, together with a nonzero output level
    // gives the live parts something to show.
    processor.heldNoteMask[0] = juce::uint64 (1) << 60;
    EXPECT_GT (tick (1), 0);
    processor.outputLevel = 0.0f;
    processor.heldNoteMask[0] = 0;
    // 200 ticks let the glow and the live displays decay back; after that, 100 more ticks must
    // cost no repaint at all.
    EXPECT_GT (tick (200), 0);
    EXPECT_EQ (tick (100), 0);

    processor.parameters.getParameter ("fAtk")->setValueNotifyingHost (0.5f); // one knob moved by the host
    EXPECT_GT (tick (1), 0);
    // A host change repaints on the next tick, and after that nothing more.
    EXPECT_EQ (tick (20), 0);
}
