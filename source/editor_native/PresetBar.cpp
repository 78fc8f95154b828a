#include "PresetBar.h"
#include "EmbeddedFonts.h"
#include "FaceDrawing.h"
#include "Palette.h"
#include "PresetPosition.h"
#include <algorithm>
#include "presets/ProgramList.h"
#include "presets/UserPresetLibrary.h"
#include "processor/MariveltAudioProcessor.h"

namespace
{
bool isUserPreset (const Preset& preset) { return preset.category == "User"; }

// The current program's entry, if it is a user preset; hold the list's lock while using it.
const Preset* currentUserPreset (const MariveltAudioProcessor& processor)
{
    const auto& list = getPresetList();

    if (! juce::isPositiveAndBelow (processor.currentProgram, static_cast<int> (list.size())))
        return nullptr;

    const auto& preset = list[static_cast<size_t> (processor.currentProgram)];
    return isUserPreset (preset) ? &preset : nullptr;
}
} // namespace

PresetBar::PresetBar (MariveltAudioProcessor& processorToShow) : processor (processorToShow)
{
    for (auto* arrow : { &previousButton, &nextButton })
    {
        arrow->setColour (juce::TextButton::buttonOnColourId, mvlt::Palette::voiceSection);
        addAndMakeVisible (arrow);
    }

    previousButton.onClick = [this] { stepPreset (-1); };
    nextButton.onClick = [this] { stepPreset (+1); };
    saveButton.onClick = [this] { showSaveDialog(); };
    deleteButton.onClick = [this] { confirmDelete(); };

    addAndMakeVisible (saveButton);
    addAndMakeVisible (deleteButton);

    startTimerHz (8);
}

PresetBar::~PresetBar() = default;

void PresetBar::stepPreset (int delta)
{
    std::optional<int> target;
    {
        const juce::ScopedLock lock (getPresetListLock());
        target = steppedProgram (processor.currentProgram, static_cast<juce::int64> (getPresetList().size()), delta);
    }

    if (! target.has_value())
        return;

    processor.applyPreset (*target);
    repaint();
}

void PresetBar::showSaveDialog() { openSaveDialog (processor.getCurrentPresetName(), "name this patch"); }

void PresetBar::openSaveDialog (const juce::String& name, const juce::String& message)
{
    saveWindow = std::make_unique<juce::AlertWindow> ("save to user bank", message, juce::MessageBoxIconType::NoIcon);
    saveWindow->addTextEditor ("name", name, {}, false);
    // JUCE hands a text field its text once more from a message it posts as the text is set; a name
    // typed before that message came through was replaced by the one the dialog opened with.
    saveWindow->getTextEditor ("name")->getTextValue().getValueSource().sendChangeMessage (true);
    saveWindow->addButton ("save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveWindow->addButton ("cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // JUCE ranks an alert window's buttons first for the focus; at their rank the name field, above
    // them, goes first and takes the focus whenever the window gets it: its text selected, so that
    // typing replaces it.
    saveWindow->getTextEditor ("name")->setExplicitFocusOrder (1);

    // The bar owns the window: the modal manager must not delete it.
    saveWindow->enterModalState (true, juce::ModalCallbackFunction::create ([bar = SafePointer<PresetBar> (this)] (int result) {
                                     if (bar != nullptr)
                                         bar->saveDialogEnded (result);
                                 }),
                                 false);
}

void PresetBar::saveDialogEnded (int result)
{
    if (saveWindow == nullptr)
        return;

    const auto name = saveWindow->getTextEditorContents ("name").trim();
    saveWindow.reset();

    if (result != 1 || name.isEmpty())
        return;

    // Captured now, when the dialog returns, not when it opened.
    if (! UserPresetLibrary::getInstance().save (name, processor.capturePresetValues()))
    {
        // Nothing was written: ask again with the typed name, saying why.
        openSaveDialog (name, saveRefusedMessage);
        return;
    }

    int saved = -1;
    {
        const juce::ScopedLock lock (getPresetListLock());
        const auto& list = getPresetList();
        const auto found = std::find_if (list.begin(), list.end(), [&] (const Preset& preset) {
            return isUserPreset (preset) && preset.name == name;
        });

        if (found != list.end())
            saved = static_cast<int> (found - list.begin());
    }

    // The user entry, not a factory preset of the same name.
    if (saved >= 0)
        processor.applyPreset (saved);

    repaint();
}

void PresetBar::confirmDelete()
{
    juce::String name;
    {
        const juce::ScopedLock lock (getPresetListLock());
        const auto* preset = currentUserPreset (processor);

        if (preset == nullptr)
            return;

        name = preset->name;
    }

    juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::NoIcon, "delete patch",
                                             "delete \"" + name + "\" from the user bank?", this,
                                             juce::ModalCallbackFunction::create ([bar = SafePointer<PresetBar> (this), name] (int result) {
                                                 if (bar != nullptr && result != 0)
                                                     bar->deleteConfirmed (name);
                                             }));
}

void PresetBar::deleteConfirmed (const juce::String& name)
{
    // A failed removal leaves the list as it was, and the current program is applied again.
    UserPresetLibrary::getInstance().remove (name);

    int count = 0;
    {
        const juce::ScopedLock lock (getPresetListLock());
        count = static_cast<int> (getPresetList().size());
    }

    // The entry that moved into the deleted one's place, or the new last one.
    processor.applyPreset (juce::jmin (processor.currentProgram, count - 1));
    repaint();
}

void PresetBar::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void PresetBar::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void PresetBar::mouseUp (const juce::MouseEvent& event)
{
    if (nameArea.contains (event.getEventRelativeTo (this).getPosition()) && onNameClicked)
        onNameClicked();
}

void PresetBar::timerCallback()
{
    if (const auto generation = processor.presetGeneration.load(); generation != lastGeneration)
    {
        lastGeneration = generation;
        repaint();
    }
}

void PresetBar::resized()
{
    auto area = getLocalBounds();

    auto top = area.removeFromTop (26);
    previousButton.setBounds (top.removeFromLeft (22).reduced (0, 3));
    nextButton.setBounds (top.removeFromRight (22).reduced (0, 3));
    nameArea = top.reduced (4, 1);

    area.removeFromTop (6);
    auto buttonRow = area.removeFromTop (22);
    const int half = juce::jmax (0, (getWidth() - 6) / 2);
    saveButton.setBounds (buttonRow.removeFromLeft (half));
    buttonRow.removeFromLeft (6);
    deleteButton.setBounds (buttonRow.removeFromLeft (half));

    area.removeFromTop (4);
    countArea = area.removeFromTop (12);
}

void PresetBar::paint (juce::Graphics& g)
{
    mvlt::fillField (g, nameArea.toFloat());

    if (hover)
    {
        g.setColour (mvlt::Palette::voiceSection.withAlpha (0.22f));
        g.drawRoundedRectangle (nameArea.toFloat().reduced (0.5f), 4.0f, 1.0f);
    }

    auto textBox = nameArea.reduced (8, 0);
    juce::String counter;
    bool userPreset = false;
    {
        const juce::ScopedLock lock (getPresetListLock());
        userPreset = currentUserPreset (processor) != nullptr;
        counter = presetCounterText (processor.currentProgram, static_cast<juce::int64> (getPresetList().size()),
                                     static_cast<juce::int64> (UserPresetLibrary::getInstance().presets.size()));
    }

    if (userPreset)
    {
        g.setColour (mvlt::Palette::accent);
        g.fillEllipse (static_cast<float> (textBox.getX()), static_cast<float> (nameArea.getY() + nameArea.getHeight() / 2 - 3),
                       6.0f, 6.0f);
        textBox.removeFromLeft (12);
    }

    g.setFont (mvlt::valueFont (13.0f));
    g.setColour (mvlt::Palette::text);
    g.drawText (processor.getCurrentPresetName().toLowerCase(), textBox, juce::Justification::centredLeft, true);

    g.setFont (mvlt::monoFont (8.5f));
    g.setColour (mvlt::Palette::textFaint);
    g.drawText (counter, countArea, juce::Justification::centred, false);
}
