/*
 * Builds every section and control of the face once, lays them out in design pixels on each
 * resize, and polls the processor at 20 Hz. Building a control also records its parameter against
 * its section, and the constructor then hands those lists to the sections. resized places the
 * frame, the advanced sections when the frame has them, and the main sections' contents; each
 * effect module is laid out from a plan chosen by its model parameter. timerCallback lays the face
 * out again when a model changes, marks sections whose parameters differ from their defaults, and
 * eases the background glow toward the output level.
 */
#include "MariveltEditorFace.h"
#include "EmbeddedFonts.h"
#include "FaceDrawing.h"
#include "FaceGeometry.h"
#include "ModuleControlPlan.h"
#include "Palette.h"
#include "processor/MariveltAudioProcessor.h"

using mvlt::Palette::effectsSection;

MariveltEditor::Face::Face (MariveltAudioProcessor& processorToShow)
    : processor (processorToShow),
      apvts (processorToShow.parameters),
      presetBar (processorToShow),
      outputMeter (processorToShow.outputLevel, processorToShow.activeVoiceCount),
      ribbon (processorToShow.heldNoteMask[0], processorToShow.heldNoteMask[1])
{
    // -1 marks a module whose model has not been read yet, so a model read by the first timer tick
    // that differs from it lays the face out again.
    lastModel.fill (-1);
    addAndMakeVisible (ribbon);

    // The main rows must come first: sectionLfo is used below, and setAdvancedVisible needs the
    // sections and switch the advanced rows create.
    buildMainRows();
    buildAdvancedRows();

    advancedButton.setButtonText ("advanced");
    advancedButton.setClickingTogglesState (true);
    advancedButton.setColour (juce::TextButton::buttonOnColourId, effectsSection);
    // By the time onClick runs the click has toggled the state, so the callback gets the new
    // state.
    advancedButton.onClick = [this]
    {
        if (onAdvancedToggled)
            onAdvancedToggled (advancedButton.getToggleState());
    };
    addAndMakeVisible (advancedButton);

    sectionPreset = addSection ("Preset", mvlt::Palette::voiceSection);
    sectionPreset->addAndMakeVisible (presetBar);
    sectionOutput = addSection ("Output", mvlt::Palette::voiceSection);
    sectionOutput->addAndMakeVisible (outputMeter);

    // The browser starts hidden; a preset chosen through it repaints the bar so the name shown
    // follows it.
    presetBrowser = std::make_unique<PresetBrowser> (processor, [this] (int) { presetBar.repaint(); });
    addChildComponent (*presetBrowser);
    presetBar.onNameClicked = [this]
    {
        // The browser covers the whole face, and resized keeps it that way.
        presetBrowser->setBounds (getLocalBounds());
        presetBrowser->setVisible (true);
        presetBrowser->toFront (true);
        presetBrowser->grabKeyboardFocus();
    };

    // This runs after every control is built, because each add call fills sectionParameters; a
    // section that tracks no parameter has no entry and is never marked modified.
    for (auto& [section, parameters] : sectionParameters)
        section->parameters = parameters;

    startTimerHz (20);

    wheelModLabel.setText ("wheel-mod", juce::dontSendNotification);
    wheelModLabel.setJustificationType (juce::Justification::centredLeft);
    wheelModLabel.setColour (juce::Label::textColourId, mvlt::Palette::textDim);
    wheelModLabel.setBorderSize ({});
    wheelModLabel.setFont (mvlt::valueFont (11.0f));
    sectionLfo->addAndMakeVisible (wheelModLabel);

    // Hides the advanced rows and lays the face out once with all controls present.
    setAdvancedVisible (false);
}

MariveltEditor::Face::~Face() = default;

void MariveltEditor::Face::buildMainRows()
{
    using namespace mvlt::Palette;

    // Each add call appends an owned control to its list and makes it a child of the section;
    // resized places controls through these pointers, not by list order.
    sectionOscA = addSection ("Oscillator A", oscillatorSection);
    oscAFreqKnob = addKnob (*sectionOscA, "oscAFreq", "Frequency");
    oscAPWKnob = addKnob (*sectionOscA, "oscAPW", "Width");
    oscASawSwitch = addSwitch (*sectionOscA, "oscASaw", "Saw");
    oscAPulseSwitch = addSwitch (*sectionOscA, "oscAPulse", "Pulse");
    oscASyncSwitch = addSwitch (*sectionOscA, "oscASync", "Sync to B");

    sectionOscB = addSection ("Oscillator B", oscillatorSection);
    oscBFreqKnob = addKnob (*sectionOscB, "oscBFreq", "Frequency");
    oscBFineKnob = addKnob (*sectionOscB, "oscBFine", "Fine");
    oscBPWKnob = addKnob (*sectionOscB, "oscBPW", "Width");
    oscBSawSwitch = addSwitch (*sectionOscB, "oscBSaw", "Saw");
    oscBTriSwitch = addSwitch (*sectionOscB, "oscBTri", "Tri");
    oscBPulseSwitch = addSwitch (*sectionOscB, "oscBPulse", "Pulse");
    oscBLoSwitch = addSwitch (*sectionOscB, "oscBLo", "Lo Freq");
    oscBKbdSwitch = addSwitch (*sectionOscB, "oscBKbd", "Keyboard");

    sectionMixer = addSection ("Mixer", mixerSection);
    mixAKnob = addKnob (*sectionMixer, "mixA", "Osc A");
    mixBKnob = addKnob (*sectionMixer, "mixB", "Osc B");
    mixNoiseKnob = addKnob (*sectionMixer, "mixNoise", "Noise");

    sectionFilter = addSection ("Filter", filterSection);
    cutoffKnob = addKnob (*sectionFilter, "cutoff", "Cutoff");
    resoKnob = addKnob (*sectionFilter, "reso", "Resonance");
    filtEnvAmtKnob = addKnob (*sectionFilter, "filtEnvAmt", "Env Amount");
    filtKbdSelector = addSelector (*sectionFilter, "filtKbd", "Keyboard");
    filtRevSelector = addSelector (*sectionFilter, "filtRev", "Revision");

    sectionFilterEnv = addSection ("Filter Envelope", envelopeSection);
    // The display is given the same four parameter ids as the stage knobs below.
    filterEnvelopeDisplay = std::make_unique<mvlt::EnvelopeDisplay> (apvts, "fAtk", "fDec", "fSus", "fRel");
    sectionFilterEnv->addAndMakeVisible (*filterEnvelopeDisplay);
    // The last argument is the envelope glyph stage; a nonzero stage also reserves the knob's
    // glyph band above the dial.
    fAtkKnob = addKnob (*sectionFilterEnv, "fAtk", "Attack", 1);
    fDecKnob = addKnob (*sectionFilterEnv, "fDec", "Decay", 2);
    fSusKnob = addKnob (*sectionFilterEnv, "fSus", "Sustain", 3);
    fRelKnob = addKnob (*sectionFilterEnv, "fRel", "Release", 4);

    sectionAmpEnv = addSection ("Amplifier Envelope", envelopeSection);
    ampEnvelopeDisplay = std::make_unique<mvlt::EnvelopeDisplay> (apvts, "aAtk", "aDec", "aSus", "aRel");
    sectionAmpEnv->addAndMakeVisible (*ampEnvelopeDisplay);
    aAtkKnob = addKnob (*sectionAmpEnv, "aAtk", "Attack", 1);
    aDecKnob = addKnob (*sectionAmpEnv, "aDec", "Decay", 2);
    aSusKnob = addKnob (*sectionAmpEnv, "aSus", "Sustain", 3);
    aRelKnob = addKnob (*sectionAmpEnv, "aRel", "Release", 4);

    sectionPolyMod = addSection ("Poly-Mod", modulationSection);
    pmFiltEnvKnob = addKnob (*sectionPolyMod, "pmFiltEnv", "Filter Env");
    pmOscBKnob = addKnob (*sectionPolyMod, "pmOscB", "Osc B");
    pmToFreqASwitch = addSwitch (*sectionPolyMod, "pmToFreqA", "Freq A");
    pmToPWASwitch = addSwitch (*sectionPolyMod, "pmToPWA", "PW A");
    pmToFilterSwitch = addSwitch (*sectionPolyMod, "pmToFilter", "Filter");

    sectionLfo = addSection ("LFO / Wheel-Mod", modulationSection);
    lfoRateKnob = addKnob (*sectionLfo, "lfoRate", "Rate");
    lfoAmountKnob = addKnob (*sectionLfo, "lfoAmount", "Amount");
    lfoSrcMixKnob = addKnob (*sectionLfo, "lfoSrcMix", "Lfo / Noise");
    lfoSawSwitch = addSwitch (*sectionLfo, "lfoSaw", "Saw");
    lfoTriSwitch = addSwitch (*sectionLfo, "lfoTri", "Tri");
    lfoSqrSwitch = addSwitch (*sectionLfo, "lfoSqr", "Sqr");
    wmFreqASwitch = addSwitch (*sectionLfo, "wmFreqA", "Freq A");
    wmFreqBSwitch = addSwitch (*sectionLfo, "wmFreqB", "Freq B");
    wmPWASwitch = addSwitch (*sectionLfo, "wmPWA", "PW A");
    wmPWBSwitch = addSwitch (*sectionLfo, "wmPWB", "PW B");
    wmFilterSwitch = addSwitch (*sectionLfo, "wmFilter", "Filter");

    sectionVoice = addSection ("Voice", voiceSection);
    glideKnob = addKnob (*sectionVoice, "glide", "Glide");
    detuneKnob = addKnob (*sectionVoice, "detune", "Detune");
    driftKnob = addKnob (*sectionVoice, "drift", "Drift");
    voicesSelector = addSelector (*sectionVoice, "voices", "Voices");
    glideModeSelector = addSelector (*sectionVoice, "glideMode", "Glide");
    unisonSwitch = addSwitch (*sectionVoice, "unison", "Unison");
    uniVoicesSelector = addSelector (*sectionVoice, "uniVoices", "Stack");

    sectionMaster = addSection ("Master", voiceSection);
    volumeKnob = addKnob (*sectionMaster, "volume", "Volume");
    masterTuneKnob = addKnob (*sectionMaster, "masterTune", "Tune");
    bendRangeKnob = addKnob (*sectionMaster, "bendRange", "Bend");
    relOnSwitch = addSwitch (*sectionMaster, "relOn", "Release");
    lfoSyncSwitch = addSwitch (*sectionMaster, "lfoSync", "LFO Sync");
    lfoDivSelector = addSelector (*sectionMaster, "lfoDiv", "Division");
}

void MariveltEditor::Face::buildAdvancedRows()
{
    sectionToneTouch = addSection ("Tone & Touch", effectsSection);
    driveKnob = addKnob (*sectionToneTouch, "drive", "Drive");
    toneLowKnob = addKnob (*sectionToneTouch, "toneLow", "Low");
    toneHighKnob = addKnob (*sectionToneTouch, "toneHigh", "High");
    velFilterKnob = addKnob (*sectionToneTouch, "velFilter", "Vel > Filter");
    velAmpKnob = addKnob (*sectionToneTouch, "velAmp", "Vel > Amp");

    for (int m = 0; m < numEffectModules; ++m)
    {
        const auto i = static_cast<size_t> (m);
        const juce::String id (getModuleId (m));
        auto& section = *(moduleSections[i] = addSection (getModuleName (m), effectsSection));
        // Module controls start without labels; layoutEffectModule gives them the plan's labels
        // for the current model.
        moduleModelSelectors[i] = addSelector (section, id + "Model", {});
        for (size_t k = 0; k < 6; ++k)
            moduleKnobs[i][k] = addKnob (section, id + juce::String::charToString ((juce::juce_wchar) ('A' + k)), {});
        moduleSwitches[i][0] = addSwitch (section, id + "S1", {});
        moduleSwitches[i][1] = addSwitch (section, id + "S2", {});
        auto* sel = moduleSelSelectors[i] = addSelector (section, id + "Sel", {});
        // The selector's own attachment is dropped and a SelChoiceAttachment drives the box
        // instead, which rebuildSelItems later asks to resend the choice after swapping the items.
        if (auto* parameter = apvts.getParameter (id + "Sel"))
        {
            sel->attachment.reset();
            selAttachments[i] = std::make_unique<SelChoiceAttachment> (*parameter, sel->box);
        }
        moduleMixKnobs[i] = addKnob (section, id + "Mix", "mix");
    }

    // Built after the module loop but into Tone & Touch, so its parameter counts toward that
    // section's modified mark.
    routingSelector = addSelector (*sectionToneTouch, "fxRouting", "Routing");

    // fxOn is a child of the face, not of a section, and is not tracked, so no section mark
    // depends on it.
    fxOn = std::make_unique<mvlt::Switch> (apvts, "fxOn", "FX", effectsSection);
    addAndMakeVisible (*fxOn);
}

Section* MariveltEditor::Face::addSection (const char* title, juce::Colour colour)
{
    // Each section lives on the heap, so the pointers returned here stay valid when the vector
    // grows.
    auto& section = sections.emplace_back (std::make_unique<Section> (juce::String (title), colour));
    addAndMakeVisible (*section, -1);
    return section.get();
}

mvlt::Knob* MariveltEditor::Face::addKnob (Section& section, const juce::String& parameterId,
                                            const juce::String& label, int glyph)
{
    // Knobs take the section's colour for their rotary fill.
    auto& knob = knobs.emplace_back (std::make_unique<mvlt::Knob> (apvts, parameterId, label, section.colour, glyph));
    section.addAndMakeVisible (*knob, -1);
    trackSectionParameter (section, parameterId);
    return knob.get();
}

mvlt::Selector* MariveltEditor::Face::addSelector (Section& section, const juce::String& parameterId,
                                                    const juce::String& label)
{
    auto& selector = selectors.emplace_back (std::make_unique<mvlt::Selector> (apvts, parameterId, label));
    section.addAndMakeVisible (*selector, -1);
    trackSectionParameter (section, parameterId);
    return selector.get();
}

mvlt::Switch* MariveltEditor::Face::addSwitch (Section& section, const juce::String& parameterId,
                                                const juce::String& label)
{
    auto& control = switches.emplace_back (std::make_unique<mvlt::Switch> (apvts, parameterId, label, section.colour));
    section.addAndMakeVisible (*control, -1);
    trackSectionParameter (section, parameterId);
    return control.get();
}

void MariveltEditor::Face::trackSectionParameter (Section& section, const juce::String& parameterId)
{
    // An id that names no parameter is skipped, so the section's list holds only real parameters.
    if (auto* parameter = apvts.getParameter (parameterId))
        sectionParameters[&section].push_back (parameter);
}

void MariveltEditor::Face::setAdvancedVisible (bool visible)
{
    sectionToneTouch->setVisible (visible);
    for (auto* section : moduleSections)
        section->setVisible (visible);
    fxOn->setVisible (visible);
    // resized takes the advanced flag from the button's toggle state, not from visible, so the two
    // agree whenever this runs.
    resized();
}

void MariveltEditor::Face::resized()
{
    // The frame is computed in design pixels from the face's current size.
    const auto frame = mvlt::layoutFaceFrame (getWidth(), getHeight(), advancedButton.getToggleState());
    titleArea = frame.titleArea;
    advancedButton.setBounds (frame.advancedButton);
    fxOn->setBounds (frame.fxSwitch);

    // The order here must match the frame's mainSections order, Preset and Output last.
    const std::array<Section*, 12> mainSections { sectionOscA,       sectionOscB,   sectionMixer,   sectionFilter,
                                                  sectionFilterEnv,  sectionAmpEnv, sectionPolyMod, sectionLfo,
                                                  sectionVoice,      sectionMaster, sectionPreset,  sectionOutput };
    for (size_t i = 0; i < mainSections.size(); ++i)
        mainSections[i]->setBounds (frame.mainSections[i]);

    // Without advanced sections in the frame, those sections keep their last bounds while hidden.
    if (frame.advancedSections)
    {
        sectionToneTouch->setBounds ((*frame.advancedSections)[0]);
        for (size_t m = 0; m < moduleSections.size(); ++m)
            moduleSections[m]->setBounds ((*frame.advancedSections)[m + 1]);

        const auto toneTouch = mvlt::toneTouchContent (sectionToneTouch->getLocalBounds());
        routingSelector->setBounds (toneTouch.routing);
        mvlt::layoutKnobGrid (toneTouch.knobArea, { driveKnob, toneLowKnob, toneHighKnob, velFilterKnob, velAmpKnob });
        for (int m = 0; m < numEffectModules; ++m)
            layoutEffectModule (m);
    }

    // The main sections' contents are laid out from the section bounds just set above.
    layoutMainSections();
    ribbon.setBounds (frame.ribbon);
    presetBrowser->setBounds (getLocalBounds());
}

void MariveltEditor::Face::layoutMainSections()
{
    // Each call passes at least as many cells as items, since cells are read by the items'
    // indexes.
    const auto placeAll = [] (const std::vector<juce::Component*>& items, const std::vector<juce::Rectangle<int>>& cells)
    {
        for (size_t i = 0; i < items.size(); ++i)
            items[i]->setBounds (cells[i]);
    };

    const auto oscA = sectionOscA->getLocalBounds();
    mvlt::layoutKnobGrid (mvlt::knobBand (oscA), { oscAFreqKnob, oscAPWKnob });
    // Two cells are asked for on row 1 and one on row 2, matching the switches placed into each.
    const auto oscAColumns = mvlt::switchColumns (oscA, 2, 1);
    placeAll ({ oscASawSwitch, oscAPulseSwitch }, oscAColumns.row1);
    placeAll ({ oscASyncSwitch }, oscAColumns.row2);

    const auto oscB = sectionOscB->getLocalBounds();
    mvlt::layoutKnobGrid (mvlt::knobBand (oscB), { oscBFreqKnob, oscBFineKnob, oscBPWKnob });
    const auto oscBColumns = mvlt::switchColumns (oscB, 3, 2);
    placeAll ({ oscBSawSwitch, oscBTriSwitch, oscBPulseSwitch }, oscBColumns.row1);
    placeAll ({ oscBLoSwitch, oscBKbdSwitch }, oscBColumns.row2);

    mvlt::layoutKnobGrid (mvlt::knobBand (sectionMixer->getLocalBounds()), { mixAKnob, mixBKnob, mixNoiseKnob });

    const auto filter = sectionFilter->getLocalBounds();
    mvlt::layoutKnobGrid (mvlt::knobBand (filter), { cutoffKnob, resoKnob, filtEnvAmtKnob });
    const auto filterBoxes = mvlt::filterContent (filter);
    filtKbdSelector->setBounds (filterBoxes.keyboard);
    filtRevSelector->setBounds (filterBoxes.revision);

    layoutEnvelopeSection (*sectionFilterEnv, *filterEnvelopeDisplay, { fAtkKnob, fDecKnob, fSusKnob, fRelKnob });
    layoutEnvelopeSection (*sectionAmpEnv, *ampEnvelopeDisplay, { aAtkKnob, aDecKnob, aSusKnob, aRelKnob });

    const auto polyMod = sectionPolyMod->getLocalBounds();
    mvlt::layoutKnobGrid (mvlt::knobBand (polyMod), { pmFiltEnvKnob, pmOscBKnob });
    const auto polyModColumns = mvlt::switchColumns (polyMod, 2, 1);
    placeAll ({ pmToFreqASwitch, pmToPWASwitch }, polyModColumns.row1);
    placeAll ({ pmToFilterSwitch }, polyModColumns.row2);

    layoutLfoSection();
    layoutVoiceSection();

    const auto master = sectionMaster->getLocalBounds();
    mvlt::layoutKnobGrid (mvlt::knobBand (master), { volumeKnob, masterTuneKnob, bendRangeKnob });
    const auto masterControls = mvlt::masterContent (master);
    lfoDivSelector->setBounds (masterControls.division);
    relOnSwitch->setBounds (masterControls.release);
    lfoSyncSwitch->setBounds (masterControls.lfoSync);

    presetBar.setBounds (mvlt::presetBarBounds (sectionPreset->getLocalBounds()));
    outputMeter.setBounds (mvlt::outputMeterBounds (sectionOutput->getLocalBounds()));
}

void MariveltEditor::Face::layoutEnvelopeSection (Section& section, mvlt::EnvelopeDisplay& display,
                                                  std::vector<mvlt::Knob*> stageKnobs)
{
    mvlt::layoutKnobGrid (mvlt::knobBand (section.getLocalBounds()), stageKnobs);
    display.setBounds (mvlt::envelopeDisplayBounds (section.getLocalBounds()));
}

void MariveltEditor::Face::layoutLfoSection()
{
    const auto bounds = sectionLfo->getLocalBounds();
    mvlt::layoutKnobGrid (mvlt::knobBand (bounds), { lfoRateKnob, lfoAmountKnob, lfoSrcMixKnob });
    const auto content = mvlt::lfoContent (bounds);
    lfoSawSwitch->setBounds (content.waves[0]);
    lfoTriSwitch->setBounds (content.waves[1]);
    lfoSqrSwitch->setBounds (content.waves[2]);
    wheelModLabel.setBounds (content.wheelLabel);
    wmFreqASwitch->setBounds (content.wheelTargets[0]);
    wmFreqBSwitch->setBounds (content.wheelTargets[1]);
    wmFilterSwitch->setBounds (content.wheelTargets[2]);
    wmPWASwitch->setBounds (content.pulseWidths[0]);
    wmPWBSwitch->setBounds (content.pulseWidths[1]);
}

void MariveltEditor::Face::layoutVoiceSection()
{
    const auto bounds = sectionVoice->getLocalBounds();
    mvlt::layoutKnobGrid (mvlt::knobBand (bounds), { glideKnob, detuneKnob, driftKnob });
    const auto content = mvlt::voiceContent (bounds);
    voicesSelector->setBounds (content.selectors[0]);
    glideModeSelector->setBounds (content.selectors[1]);
    uniVoicesSelector->setBounds (content.selectors[2]);
    unisonSwitch->setBounds (content.unison);
}

void MariveltEditor::Face::layoutEffectModule (int module)
{
    const auto m = static_cast<size_t> (module);
    auto& section = *moduleSections[m];
    // A module without a model parameter is planned as model 0.
    const auto* rawModel = apvts.getRawParameterValue (juce::String (getModuleId (module)) + "Model");
    const auto plan = ModuleControlPlan::forModel (module, rawModel != nullptr ? rawModel->load() : 0.0f,
                                                   section.getLocalBounds());

    moduleModelSelectors[m]->setBounds (plan.modelSelector);

    // The label pointers line up with moduleSwitches, so switch s gets label s.
    const std::array<const juce::String*, 2> switchLabels { &plan.labels.s1, &plan.labels.s2 };
    for (size_t s = 0; s < switchLabels.size(); ++s)
    {
        auto& control = *moduleSwitches[m][s];
        control.setButtonText (*switchLabels[s]);
        // A switch without a slot in the plan is hidden but still takes the new label.
        control.setVisible (plan.switches[s].has_value());
        if (plan.switches[s])
            control.setBounds (*plan.switches[s]);
    }

    auto& sel = *moduleSelSelectors[m];
    sel.setVisible (plan.selSelector.has_value());
    if (plan.selSelector)
    {
        if (sel.label != plan.labels.selector)
        {
            sel.label = plan.labels.selector;
            sel.repaint();
        }
        // Items are rebuilt only when the choices differ, since rebuilding clears the box.
        if (sel.itemLabels != plan.labels.choices)
            rebuildSelItems (module, plan.labels.choices);
        sel.setBounds (*plan.selSelector);
    }

    // placed and cells grow together, so placeKnobs pairs each visible knob with its slot; hidden
    // knobs keep their old bounds.
    std::vector<mvlt::Knob*> placed;
    std::vector<juce::Rectangle<int>> cells;
    for (size_t k = 0; k < plan.knobs.size(); ++k)
    {
        auto& knob = *moduleKnobs[m][k];
        knob.setVisible (plan.knobs[k].has_value());
        if (knob.label != plan.labels.knobs[k])
        {
            knob.label = plan.labels.knobs[k];
            knob.repaint();
        }
        if (plan.knobs[k])
        {
            placed.push_back (&knob);
            cells.push_back (*plan.knobs[k]);
        }
    }
    moduleMixKnobs[m]->setVisible (plan.mix.has_value());
    if (plan.mix)
    {
        placed.push_back (moduleMixKnobs[m]);
        cells.push_back (*plan.mix);
    }
    // placeKnobs also sets these knobs' caption height to 14 and lays them out.
    mvlt::placeKnobs (placed, cells);
}

void MariveltEditor::Face::rebuildSelItems (int module, const juce::StringArray& items)
{
    const auto m = static_cast<size_t> (module);
    auto& sel = *moduleSelSelectors[m];
    sel.itemLabels = items;
    sel.box.clear (juce::dontSendNotification);
    // Item ids start at 1, since a combo box treats id 0 as no selection.
    sel.box.addItemList (items, 1);
    // The box shows the parameter's current choice, not whichever item happened to be selected before.
    if (selAttachments[m] != nullptr)
        selAttachments[m]->sendInitialUpdate();
}

void MariveltEditor::Face::paint (juce::Graphics& g)
{
    // The glow is boosted and clamped: glow 0.5 draws at 0.8, glow 0.7 at 1.0.
    mvlt::drawFaceBackground (g, getLocalBounds().toFloat(), juce::jlimit (0.0f, 1.0f, glow * 1.6f));

    g.setColour (mvlt::Palette::hairline);
    // A 1-px hairline at y 51, inset 14 px from each side.
    g.fillRect (14.0f, 51.0f, static_cast<float> (getWidth()) - 28.0f, 1.0f);

    // The subtitle takes the title area's bottom 11 px, or all of it when shorter, and the title
    // the rest.
    const int subtitleHeight = std::min (11, titleArea.getHeight());
    const auto titleBox = titleArea.withTrimmedBottom (subtitleHeight);
    const juce::Rectangle<int> subtitleBox (titleArea.getX() + 2, titleArea.getBottom() - subtitleHeight,
                                            titleArea.getWidth(), subtitleHeight);

    auto titleFont = mvlt::valueFont (19.0f);
    titleFont.setExtraKerningFactor (0.3f);
    g.setFont (titleFont);
    g.setColour (mvlt::Palette::text);
    g.drawText ("marivelt", titleBox, juce::Justification::centredLeft, false);

    g.setFont (mvlt::monoFont (8.0f));
    g.setColour (mvlt::Palette::textFaint);
    g.drawText ("polyphonic analogue", subtitleBox, juce::Justification::centredLeft, false);
}

void MariveltEditor::Face::timerCallback()
{
    // A model change relays the whole face, because the module's plan, labels and visible controls
    // depend on it.
    for (int m = 0; m < numEffectModules; ++m)
        if (const auto* rawModel = apvts.getRawParameterValue (juce::String (getModuleId (m)) + "Model"))
        {
            const int model = truncateModelValue (rawModel->load());
            if (model != lastModel[static_cast<size_t> (m)])
            {
                lastModel[static_cast<size_t> (m)] = model;
                resized();
            }
        }

    for (auto& entry : sectionParameters)
    {
        auto& section = *entry.first;
        const bool modified = std::any_of (section.parameters.begin(), section.parameters.end(), [] (auto* parameter)
                                           { return parameter != nullptr
                                                    && std::abs (parameter->getValue() - parameter->getDefaultValue()) > 0.0005f; });
        if (modified != section.modified)
        {
            section.modified = modified;
            section.repaint();
        }
    }

    const float level = processor.outputLevel.load();
    // The glow jumps up at once but falls smoothly: from 1.0 with silence it goes 0.86, 0.74,
    // 0.64, and so on.
    float next = level > glow ? level : 0.86f * glow + 0.14f * level;
    // Snapping to 0 stops the decay: from 1.0 it takes about 62 ticks, a little over 3 s at 20 Hz.
    if (next < 0.0001f)
        next = 0.0f;
    glow = next;
    // Repainting only after the glow moves by more than 0.008 since the last paint saves a repaint
    // on most quiet ticks.
    if (std::abs (glow - glowPainted) > 0.008f)
    {
        glowPainted = glow;
        repaint();
    }
}
