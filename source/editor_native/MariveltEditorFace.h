#pragma once

#include "EnvelopeDisplay.h"
#include "Knob.h"
#include "MariveltEditor.h"
#include "OutputMeter.h"
#include "PresetBar.h"
#include "PresetBrowser.h"
#include "Ribbon.h"
#include "Section.h"
#include "SelChoiceAttachment.h"
#include "Selector.h"
#include "Switch.h"
#include "processor/EffectModuleCatalogue.h"
#include <array>
#include <map>

// The native editor's single panel: a header with the title and the "advanced" and "FX" buttons, three
// rows of four main sections with the preset bar and the output meter, behind "advanced" three rows of
// Tone & Touch and the eight effect modules, the note ribbon, and the preset browser over it all. Every control is bound to its parameter. The face is laid out at its
// design size only (the editor scales it), and its 20 Hz timer relabels the effect modules when a
// model changes, marks the sections whose parameters are away from their defaults and lets the
// background glow follow the output level. Message thread only.
class MariveltEditor::Face : public juce::Component, public juce::Timer
{
public:
    explicit Face (MariveltAudioProcessor& processor);
    ~Face() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Shows or hides Tone & Touch, the effect-module sections and the "FX" switch, then lays out again.
    void setAdvancedVisible (bool visible);

    std::function<void (bool)> onAdvancedToggled; // called by "advanced" with its new toggle state

    MariveltAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;
    PresetBar presetBar;
    mvlt::OutputMeter outputMeter;
    mvlt::Ribbon ribbon;
    std::unique_ptr<PresetBrowser> presetBrowser; // hidden until the bar's name is clicked
    std::map<Section*, std::vector<juce::RangedAudioParameter*>> sectionParameters;
    float glow = 0.0f;         // smoothed output level behind the background glow
    float glowPainted = -1.0f; // glow at the last repaint
    std::array<int, numEffectModules> lastModel;
    juce::TextButton advancedButton;
    juce::Label wheelModLabel;
    std::unique_ptr<mvlt::Switch> fxOn;
    std::vector<std::unique_ptr<Section>> sections;
    std::vector<std::unique_ptr<mvlt::Knob>> knobs;
    std::vector<std::unique_ptr<mvlt::Switch>> switches;
    std::vector<std::unique_ptr<mvlt::Selector>> selectors;
    // The modules' "Sel" boxes map by position (see SelChoiceAttachment); destroyed before the boxes.
    std::array<std::unique_ptr<SelChoiceAttachment>, numEffectModules> selAttachments;
    std::unique_ptr<mvlt::EnvelopeDisplay> filterEnvelopeDisplay, ampEnvelopeDisplay;

    // Handles: non-owning, named after what they hold.
    Section *sectionOscA = nullptr, *sectionOscB = nullptr, *sectionMixer = nullptr, *sectionFilter = nullptr,
            *sectionFilterEnv = nullptr, *sectionAmpEnv = nullptr, *sectionLfo = nullptr, *sectionPolyMod = nullptr,
            *sectionVoice = nullptr, *sectionMaster = nullptr, *sectionToneTouch = nullptr;
    std::array<Section*, numEffectModules> moduleSections {};
    Section *sectionPreset = nullptr, *sectionOutput = nullptr;

    mvlt::Knob *oscAFreqKnob = nullptr, *oscAPWKnob = nullptr, *oscBFreqKnob = nullptr, *oscBFineKnob = nullptr,
               *oscBPWKnob = nullptr, *mixAKnob = nullptr, *mixBKnob = nullptr, *mixNoiseKnob = nullptr,
               *cutoffKnob = nullptr, *resoKnob = nullptr, *filtEnvAmtKnob = nullptr, *fAtkKnob = nullptr,
               *fDecKnob = nullptr, *fSusKnob = nullptr, *fRelKnob = nullptr, *aAtkKnob = nullptr, *aDecKnob = nullptr,
               *aSusKnob = nullptr, *aRelKnob = nullptr, *lfoRateKnob = nullptr, *lfoAmountKnob = nullptr,
               *lfoSrcMixKnob = nullptr, *pmFiltEnvKnob = nullptr, *pmOscBKnob = nullptr, *glideKnob = nullptr,
               *detuneKnob = nullptr, *driftKnob = nullptr, *volumeKnob = nullptr, *masterTuneKnob = nullptr,
               *bendRangeKnob = nullptr, *driveKnob = nullptr, *toneLowKnob = nullptr, *toneHighKnob = nullptr,
               *velFilterKnob = nullptr, *velAmpKnob = nullptr;

    std::array<std::array<mvlt::Knob*, 6>, numEffectModules> moduleKnobs {}; // A to F
    std::array<mvlt::Knob*, numEffectModules> moduleMixKnobs {};
    std::array<std::array<mvlt::Switch*, 2>, numEffectModules> moduleSwitches {}; // S1, S2
    std::array<mvlt::Selector*, numEffectModules> moduleModelSelectors {};
    std::array<mvlt::Selector*, numEffectModules> moduleSelSelectors {};
    mvlt::Selector* routingSelector = nullptr;

    mvlt::Switch *oscASawSwitch = nullptr, *oscAPulseSwitch = nullptr, *oscASyncSwitch = nullptr,
                 *oscBSawSwitch = nullptr, *oscBTriSwitch = nullptr, *oscBPulseSwitch = nullptr, *oscBLoSwitch = nullptr,
                 *oscBKbdSwitch = nullptr, *lfoSawSwitch = nullptr, *lfoTriSwitch = nullptr, *lfoSqrSwitch = nullptr,
                 *lfoSyncSwitch = nullptr, *wmFreqASwitch = nullptr, *wmFreqBSwitch = nullptr, *wmPWASwitch = nullptr,
                 *wmPWBSwitch = nullptr, *wmFilterSwitch = nullptr, *pmToFreqASwitch = nullptr,
                 *pmToPWASwitch = nullptr, *pmToFilterSwitch = nullptr, *unisonSwitch = nullptr, *relOnSwitch = nullptr;

    mvlt::Selector *filtKbdSelector = nullptr, *filtRevSelector = nullptr, *lfoDivSelector = nullptr,
                   *voicesSelector = nullptr, *glideModeSelector = nullptr, *uniVoicesSelector = nullptr;

    juce::Rectangle<int> titleArea; // where paint draws the title and subtitle; set by the layout

private:
    Section* addSection (const char* title, juce::Colour colour);
    mvlt::Knob* addKnob (Section& section, const juce::String& parameterId, const juce::String& label, int glyph = 0);
    mvlt::Selector* addSelector (Section& section, const juce::String& parameterId, const juce::String& label);
    mvlt::Switch* addSwitch (Section& section, const juce::String& parameterId, const juce::String& label);
    void trackSectionParameter (Section& section, const juce::String& parameterId);

    void buildMainRows();
    void buildAdvancedRows();

    void layoutMainSections();
    void layoutEnvelopeSection (Section& section, mvlt::EnvelopeDisplay& display, std::vector<mvlt::Knob*> stageKnobs);
    void layoutLfoSection();
    void layoutVoiceSection();
    // Relabels one module for its model, hides the controls its variant leaves unused and places the rest.
    void layoutEffectModule (int module);
    void rebuildSelItems (int module, const juce::StringArray& items);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Face)
};
