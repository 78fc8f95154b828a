/*
 * Tests the preset bar's save dialog and delete box against a real processor and a user preset
 * folder. Each test opens the dialog or box as a window on the display and drives it through
 * buttons, keys or its text editor. It then pumps the message queue so that the asynchronous
 * results run. Finally it checks the files in the folder, the processor's current program and
 * name, and presetGeneration, which the tests expect to rise by one on each preset load and to
 * stay put when nothing loads. User presets are numbered after the factory bank, and the tests
 * expect them in name order.
 */
#include "MessagePump.h"
#include "RecordingContext.h"
#include "support/UserPresetFolder.h"
#include "editor_native/PresetBar.h"
#include "processor/MariveltAudioProcessor.h"
#include <gtest/gtest.h>

namespace
{
// The factory bank's size, which is also the program index of the first user preset.
constexpr int factoryCount = 80;

// The texts a window paints, run together: the recording drops blanks.
juce::String paintedText (juce::Component& window)
{
    // Callers match against withoutBlanks(...) because the recorded runs carry no blanks.
    juce::String text;
    for (const auto& run : textsPaintedBy (window))
        text << run.text;
    return text;
}

juce::String withoutBlanks (const juce::String& text) { return text.removeCharacters (" "); }

// A bar on a processor with an empty user folder; dialogs and boxes open as windows of the display.
class PresetBarActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body runs.
        ASSERT_TRUE (hasDisplay()) << "the save dialog and the delete box need a display; the test command runs the suite under Xvfb";
        bar->setSize (221, 70);
    }

    void TearDown() override
    {
        // The bar is destroyed and the queue pumped so that its windows and posted callbacks are
        // gone before the processor and folder members are destroyed.
        bar.reset();
        pumpMessages();
    }

    // Opens the save dialog, types a name (or keeps the prefilled one) and ends it with a button.
    void save (const juce::String& button, std::optional<juce::String> typed = std::nullopt)
    {
        bar->showSaveDialog();
        ASSERT_NE (bar->saveWindow, nullptr);
        if (typed.has_value())
            bar->saveWindow->getTextEditor ("name")->setText (*typed);
        // The button's result is delivered through the message queue, so the pump is needed before
        // the outcome can be checked.
        bar->saveWindow->triggerButtonClick (button);
        pumpMessages();
    }

    void saveUserPresets (std::initializer_list<const char*> names)
    {
        // Saves straight through the library with the processor's current values, bypassing the
        // bar.
        for (const auto* name : names)
            ASSERT_TRUE (UserPresetLibrary::getInstance().save (name, processor.capturePresetValues()));
    }

    // Answers the delete box that confirmDelete opened.
    void answerDeleteBox (const juce::String& button)
    {
        // The box may appear only after queued messages run, so the queue is pumped before looking
        // for it.
        pumpMessages();
        auto* box = modalAlertWindow();
        ASSERT_NE (box, nullptr);
        box->triggerButtonClick (button);
        pumpMessages();
    }

    // Gives an empty string for a program outside the list, such as -1.
    juce::String currentCategory() { return juce::isPositiveAndBelow (processor.currentProgram, UserPresetFolder::programCount())
                                                ? getPresetList()[(size_t) processor.currentProgram].category : juce::String(); }

    UserPresetFolder folder;
    MariveltAudioProcessor processor;
    std::unique_ptr<PresetBar> bar = std::make_unique<PresetBar> (processor);
};
} // namespace

TEST_F (PresetBarActions, SavingTheFactoryNameUnchangedStoresAndLoadsTheUserCopy)
{
    processor.applyPreset (5);
    const auto name = processor.getCurrentPresetName();
    const auto generation = processor.presetGeneration.load();

    bar->showSaveDialog();
    ASSERT_NE (bar->saveWindow, nullptr);
    // The dialog opens prefilled with the current preset's name.
    EXPECT_EQ (bar->saveWindow->getTextEditorContents ("name"), name);
    bar->saveWindow->triggerButtonClick ("save");
    pumpMessages();

    EXPECT_EQ (bar->saveWindow, nullptr);
    EXPECT_TRUE (UserPresetFolder::file (name).existsAsFile());
    // The user copy becomes program 80, the first after the factory bank.
    EXPECT_EQ (processor.currentProgram, factoryCount);
    EXPECT_EQ (currentCategory(), "User");
    EXPECT_EQ (processor.getCurrentPresetName(), name);
    EXPECT_EQ (processor.presetGeneration.load(), generation + 1);
}

TEST_F (PresetBarActions, TheDialogOpensOnTheNameSelectedSoThatTypingReplacesIt)
{
    processor.applyPreset (5);
    bar->showSaveDialog();
    auto& window = *bar->saveWindow;
    auto& nameField = *window.getTextEditor ("name");
    ASSERT_TRUE (waitForWindowFocus (window));
    EXPECT_TRUE (nameField.hasKeyboardFocus (false));
    EXPECT_EQ (nameField.getHighlightedText(), processor.getCurrentPresetName());

    // Keys go where the window's focus is, as the user types them.
    for (const auto character : juce::String ("Mine"))
        window.getPeer()->handleKeyPress (juce::KeyPress ((int) character, {}, character));
    window.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages();

    EXPECT_EQ (bar->saveWindow, nullptr);
    EXPECT_TRUE (UserPresetFolder::file ("Mine").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "Mine");
}

// A quick typist, or a busy message thread: the name is typed before the dialog's own first messages.
TEST_F (PresetBarActions, ANameTypedBeforeTheDialogsFirstMessagesIsTheOneSaved)
{
    processor.applyPreset (5);
    bar->showSaveDialog();
    auto& nameField = *bar->saveWindow->getTextEditor ("name");
    // The text is replaced before any message is pumped, and the button is clicked at once.
    nameField.selectAll();
    nameField.insertTextAtCaret ("Quick");
    bar->saveWindow->triggerButtonClick ("save");
    pumpMessages();

    EXPECT_EQ (bar->saveWindow, nullptr);
    EXPECT_TRUE (UserPresetFolder::file ("Quick").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "Quick");
}

TEST_F (PresetBarActions, ANameIsStoredTrimmedAndReplacesTheUserPresetOfThatName)
{
    saveUserPresets ({ "Alpha", "Omega" });
    processor.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.125f);

    // The padded name is trimmed to "Omega" and overwrites that file, so the folder still holds
    // two files and Omega stays at index 81.
    save ("save", "  Omega  ");

    EXPECT_EQ (UserPresetFolder::folder().getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_EQ (processor.currentProgram, factoryCount + 1);
    EXPECT_EQ (processor.getCurrentPresetName(), "Omega");
    const auto cutoff = findPresetParameterIndex ("cutoff");
    // The stored value is in plain units, the 0.125 normalised value converted back.
    EXPECT_FLOAT_EQ (UserPresetLibrary::getInstance().presets[1].values[(size_t) cutoff],
                     processor.parameters.getParameter ("cutoff")->convertFrom0to1 (0.125f));
}

TEST_F (PresetBarActions, CancelEscapeAndBlankNamesCloseTheDialogAndChangeNothing)
{
    processor.applyPreset (3);
    const auto generation = processor.presetGeneration.load();

    // Two of the three closings: a Cancel, and a Save with only spaces and a tab. The third,
    // Escape, follows.
    save ("cancel", "Kept Out");
    save ("save", "   \t ");

    bar->showSaveDialog();
    bar->saveWindow->getTextEditor ("name")->setText ("Kept Out");
    // Called through Component, whose keyPressed is public; virtual dispatch still reaches the
    // window's own handler.
    static_cast<juce::Component&> (*bar->saveWindow).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages();

    EXPECT_EQ (bar->saveWindow, nullptr);
    // None of these closings may open a box.
    EXPECT_EQ (modalAlertWindow(), nullptr);
    EXPECT_EQ (UserPresetFolder::folder().getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_EQ (processor.currentProgram, 3);
    EXPECT_EQ (processor.presetGeneration.load(), generation);
}

TEST_F (PresetBarActions, ARefusedSaveChangesNothingAndTheDialogSaysSo)
{
    saveUserPresets ({ "AB" });
    processor.applyPreset (2);
    const auto generation = processor.presetGeneration.load();

    // A control character; a name whose file ("AB.marivelt") holds another preset; an unwritable folder.
    const juce::String refused[] = { juce::String ("Bell") + juce::String::charToString (1), "A/B", "Fine Name" };

    for (const auto& name : refused)
    {
        if (name == "Fine Name")
        {
            UserPresetFolder::empty();
            // A file is created at the folder's own path, so saving cannot write inside it.
            ASSERT_TRUE (UserPresetFolder::folder().create().wasOk()); // a file where the folder should be
        }

        save ("save", name);

        ASSERT_NE (bar->saveWindow, nullptr) << name;
        EXPECT_TRUE (paintedText (*bar->saveWindow).contains (withoutBlanks (PresetBar::saveRefusedMessage)));
        // The dialog stays open and keeps the typed name so that it can be corrected.
        EXPECT_EQ (bar->saveWindow->getTextEditorContents ("name"), name);
        EXPECT_EQ (processor.currentProgram, 2);
        EXPECT_EQ (processor.presetGeneration.load(), generation);

        bar->saveWindow->triggerButtonClick ("cancel");
        pumpMessages();
        EXPECT_EQ (bar->saveWindow, nullptr);
    }

    // The blocking file is checked and then removed, so later tests find a usable folder.
    EXPECT_TRUE (UserPresetFolder::folder().existsAsFile());
    UserPresetFolder::empty();
}

TEST_F (PresetBarActions, DeletingLoadsTheEntryThatTookThePlaceOrTheNewLast)
{
    saveUserPresets ({ "Alpha", "Beta", "Gamma" });

    // Gamma is 82. Deleting it loads the new last entry, Beta at 81.
    processor.applyPreset (factoryCount + 2); // Gamma, the last
    bar->confirmDelete();
    answerDeleteBox ("OK");
    EXPECT_FALSE (UserPresetFolder::file ("Gamma").exists());
    EXPECT_EQ (processor.currentProgram, factoryCount + 1);
    EXPECT_EQ (processor.getCurrentPresetName(), "Beta");

    // After Alpha at 80 is deleted, Beta moves into 80 and is loaded there.
    processor.applyPreset (factoryCount); // Alpha, before Beta
    const auto generation = processor.presetGeneration.load();
    bar->confirmDelete();
    answerDeleteBox ("OK");
    EXPECT_FALSE (UserPresetFolder::file ("Alpha").exists());
    EXPECT_EQ (processor.currentProgram, factoryCount);
    EXPECT_EQ (processor.getCurrentPresetName(), "Beta");
    EXPECT_EQ (processor.presetGeneration.load(), generation + 1);
    EXPECT_EQ (UserPresetFolder::programCount(), factoryCount + 1);
}

TEST_F (PresetBarActions, DeleteAsksOnlyForAUserPresetAndCancelKeepsIt)
{
    saveUserPresets ({ "Alpha" });

    // Factory indices 0 and 79, 81 past the one user preset, and -1: none of them may open a box.
    for (const int program : { 0, factoryCount - 1, factoryCount + 1, -1 })
    {
        processor.currentProgram = program;
        bar->confirmDelete();
        pumpMessages();
        EXPECT_EQ (modalAlertWindow(), nullptr) << program;
    }

    processor.applyPreset (factoryCount);
    const auto generation = processor.presetGeneration.load();
    bar->confirmDelete();
    pumpMessages();
    ASSERT_NE (modalAlertWindow(), nullptr);
    EXPECT_EQ (modalAlertWindow()->getName(), "delete patch");
    EXPECT_TRUE (paintedText (*modalAlertWindow()).contains (withoutBlanks ("delete \"Alpha\" from the user bank?")));
    answerDeleteBox ("Cancel");

    EXPECT_TRUE (UserPresetFolder::file ("Alpha").existsAsFile());
    EXPECT_EQ (processor.currentProgram, factoryCount);
    EXPECT_EQ (processor.presetGeneration.load(), generation);
}

TEST_F (PresetBarActions, DeletingAPresetWhoseFileIsGoneAppliesTheCurrentProgramAgain)
{
    saveUserPresets ({ "Alpha" });
    processor.applyPreset (factoryCount);
    const auto generation = processor.presetGeneration.load();

    bar->confirmDelete();
    // The file disappears while the box is open, before the answer is given.
    ASSERT_TRUE (UserPresetFolder::file ("Alpha").deleteFile());
    answerDeleteBox ("OK");

    // The current program is applied again, so the generation still rises by one.
    EXPECT_EQ (processor.currentProgram, factoryCount);
    EXPECT_EQ (processor.presetGeneration.load(), generation + 1);
}

TEST_F (PresetBarActions, AnswersArrivingAfterTheBarIsGoneDoNothing)
{
    saveUserPresets ({ "Alpha" });
    processor.applyPreset (factoryCount);
    const auto generation = processor.presetGeneration.load();

    bar->confirmDelete();
    pumpMessages();
    auto* box = modalAlertWindow();
    ASSERT_NE (box, nullptr);
    // The bar is destroyed while its box is still up. The later OK must not delete anything.
    bar.reset();
    box->triggerButtonClick ("OK");
    pumpMessages();
    EXPECT_TRUE (UserPresetFolder::file ("Alpha").existsAsFile());

    bar = std::make_unique<PresetBar> (processor);
    bar->showSaveDialog();
    bar->saveWindow->getTextEditor ("name")->setText ("Never Saved");
    bar.reset(); // takes its dialog with it
    pumpMessages();
    EXPECT_EQ (modalAlertWindow(), nullptr);
    EXPECT_FALSE (UserPresetFolder::file ("Never Saved").exists());
    EXPECT_EQ (processor.presetGeneration.load(), generation);
}
