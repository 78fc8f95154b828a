/*
 * Tests the plug-in editor: its size constrainer matches the limits worked out from the face and
 * the display it sits on, the face is scaled into the editor's area from the top-left corner, and
 * the face renders at both of its design heights. The first test opens a real window, so it first
 * polls for a running window manager. The other tests work off-screen on snapshots. A gesture
 * listener on the processor checks that closing the window in the middle of a knob drag ends the
 * gesture the drag began. The screenshots are written out to be looked at, not compared.
 */
#include "editor_native/FaceWindowLimits.h"
#include "editor_native/MariveltEditorFace.h"
#include "processor/MariveltAudioProcessor.h"
#include "Screenshots.h"
#include "support/UserPresetFolder.h"
#include "SyntheticMouse.h"
#include <gtest/gtest.h>

using R = juce::Rectangle<int>;

namespace
{
// Counts gesture begins and ends over all parameters. The other two callbacks are required
// overrides and are left empty.
struct EditorGestureLog : juce::AudioProcessorListener
{
    int begun = 0, ended = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
};

// ASSERT_NE only returns from this helper, so the calling test keeps running after a missing
// constrainer.
void expectLimits (MariveltEditor& editor, const FaceWindowLimits& limits)
{
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), limits.minWidth);
    EXPECT_EQ (constrainer->getMinimumHeight(), limits.minHeight);
    EXPECT_EQ (constrainer->getMaximumWidth(), limits.maxWidth);
    EXPECT_EQ (constrainer->getMaximumHeight(), limits.maxHeight);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), limits.aspect);
}

// The limits the editor must take from the display it is on.
FaceWindowLimits limitsOnScreen (MariveltEditor& editor)
{
    // The limits come from the face's unscaled local bounds and from the user area of the display
    // that holds the editor's screen bounds.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor.getScreenBounds());
    return FaceWindowLimits::forFace (editor.getFace().getLocalBounds(), display->userArea);
}

// Element 0,0 of the face's affine transform is its horizontal scale factor, which these tests
// read as the face's scale.
float faceScale (MariveltEditor& editor) { return editor.getFace().getTransform().mat00; }

// JUCE reads the window manager's atoms once, when it opens the display, and a window made with atoms
// read before the manager ran fails at the X server: wait for the manager before the first window.
bool windowManagerRuns()
{
    // Tries up to 100 times, 100 ms apart, so about ten seconds at most. xprop prints "window id"
    // once a manager has set _NET_SUPPORTING_WM_CHECK on the root window.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        juce::ChildProcess xprop;
        if (xprop.start ("xprop -root _NET_SUPPORTING_WM_CHECK") && xprop.readAllProcessOutput().contains ("window id"))
            return true;
        juce::Thread::sleep (100);
    }
    return false;
}
} // namespace

TEST (MariveltEditor, OpensInAWindowTogglesItsAdvancedRowsAndClosesWithNoGestureOpen)
{
    ASSERT_TRUE (windowManagerRuns()) << "needs a display with a window manager";
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
    MariveltAudioProcessor processor;
    EditorGestureLog gestures;
    processor.addListener (&gestures);
    {
        // The editor lives in an inner scope so that it is destroyed before the gesture counts are
        // compared below.
        auto editor = std::make_unique<MariveltEditor> (processor);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowIsResizable);
        editor->setVisible (true);
        ASSERT_TRUE (editor->isOnDesktop());

        const auto base = limitsOnScreen (*editor);
        expectLimits (*editor, base);
        EXPECT_EQ (editor->getWidth(), base.widthFor (0, 1060));
        EXPECT_EQ (editor->getHeight(), base.heightForWidth (editor->getWidth()));
        // The scale is the smaller of the two axis ratios, so the whole face fits inside the
        // window. For example, a 1060 x 757 window gives 1.0.
        EXPECT_FLOAT_EQ (faceScale (*editor), std::min ((float) editor->getHeight() / 757.0f, (float) editor->getWidth() / 1060.0f));

        auto& face = editor->getFace();
        // Toggling synchronously makes the face 1429 px tall before the limits are read, so the
        // aspect becomes 1060/1429.
        face.advancedButton.setToggleState (true, juce::sendNotificationSync);
        const auto advanced = limitsOnScreen (*editor);
        EXPECT_DOUBLE_EQ (advanced.aspect, 1060.0 / 1429.0);
        expectLimits (*editor, advanced);
        // The advanced width is derived from the width the base face opened at, passed as the
        // previous width.
        EXPECT_EQ (editor->getWidth(), advanced.widthFor (base.widthFor (0, 1060), 1060));
        EXPECT_EQ (editor->getHeight(), advanced.heightForWidth (editor->getWidth()));

        // A knob held mid-drag when the window closes.
        auto& slider = face.cutoffKnob->slider;
        // Only mouseDown is sent, with no mouseUp, so one gesture stays open when the window is
        // removed.
        slider.mouseDown (leftButtonEventOn (slider, slider.getLocalBounds().getCentre().toFloat()));
        EXPECT_EQ (gestures.begun, 1);
        EXPECT_EQ (gestures.ended, 0);
        editor->removeFromDesktop();
    }
    // Destroying the editor must end every gesture the drag began.
    EXPECT_EQ (gestures.ended, gestures.begun);
    processor.removeListener (&gestures);
}

TEST (MariveltEditor, ScalesTheFaceIntoAHostsSizeFromTheTopLeft)
{
    MariveltAudioProcessor processor;
    MariveltEditor editor (processor);
    // Scale = min(757/757, 1200/1060) = 1.0, so the face sits at the origin at its design size,
    // with a 140 px strip to its right.
    editor.setSize (1200, 757);
    EXPECT_FLOAT_EQ (faceScale (editor), 1.0f);
    EXPECT_EQ (editor.getFace().getBoundsInParent(), R (0, 0, 1060, 757));

    // min(757/757, 530/1060) = 0.5.
    editor.setSize (530, 757);
    EXPECT_FLOAT_EQ (faceScale (editor), 0.5f);
    editor.setSize (0, 0); // no area: the last scale stays, never a singular transform
    EXPECT_FLOAT_EQ (faceScale (editor), 0.5f);

    editor.setSize (1200, 757);
    const auto wide = editor.createComponentSnapshot (editor.getLocalBounds());
    // x 1130 lies in the strip beyond the face's 1060 px width, so this pixel is the editor's own
    // background.
    EXPECT_EQ (wide.getPixelAt (1130, 400), juce::Colour (0xff030405)); // the strip right of the face
}

// Images of the face at its design sizes, to be looked at: build/tests/screenshots/native-face-*.png.
TEST (MariveltEditor, RendersTheBaseAndTheAdvancedFace)
{
    MariveltAudioProcessor processor;
    MariveltEditor editor (processor);
    auto& face = editor.getFace();
    processor.parameters.getParameter ("cutoff")->setValueNotifyingHost (0.3f);
    processor.parameters.getParameter ("mDelayModel")->setValueNotifyingHost (0.0f);
    processor.outputLevel = 0.4f;
    // Runs the face's timer once by hand, so the snapshot shows the values set above without
    // waiting for a real timer.
    face.timerCallback();

    const auto base = face.createComponentSnapshot (face.getLocalBounds());
    EXPECT_EQ (base.getWidth(), 1060);
    EXPECT_EQ (base.getHeight(), 757);
    writeScreenshot (base, "native-face-base.png");

    face.advancedButton.setToggleState (true, juce::sendNotificationSync);
    face.timerCallback();
    const auto advanced = face.createComponentSnapshot (face.getLocalBounds());
    EXPECT_EQ (advanced.getHeight(), 1429);
    writeScreenshot (advanced, "native-face-advanced.png");
}

// Images of the preset bar on a user preset, hovered, and of the browser open over the face on a category:
// build/tests/screenshots/native-preset-{bar,browser}.png.
TEST (MariveltEditor, RendersThePresetBarAndTheOpenBrowser)
{
    UserPresetFolder folder;
    MariveltAudioProcessor processor;
    ASSERT_TRUE (UserPresetLibrary::getInstance().save ("Night Strings", processor.capturePresetValues()));
    ASSERT_TRUE (UserPresetLibrary::getInstance().save ("Glass Pad", processor.capturePresetValues()));
    // The last program index is one of the two user presets saved just above.
    processor.applyPreset (UserPresetFolder::programCount() - 1);
    MariveltEditor editor (processor);
    auto& face = editor.getFace();
    auto& bar = face.presetBar;
    // mouseEnter is called directly to put the bar into its hovered state for the snapshot.
    bar.mouseEnter (leftButtonEventOn (bar, {}));
    ASSERT_TRUE (bar.hover);

    const auto section = face.createComponentSnapshot (face.sectionPreset->getBounds());
    writeScreenshot (section, "native-preset-bar.png");

    bar.onNameClicked();
    auto& browser = *face.presetBrowser;
    // Clicking the "Pad" row narrows the preset column to that category's presets.
    browser.categoryColumn.listBoxItemClicked (browser.categories.indexOf ("Pad"), leftButtonEventOn (browser, {}));
    ASSERT_EQ (browser.presetColumn.rows.size(), 8);
    writeScreenshot (face.createComponentSnapshot (face.getLocalBounds()), "native-preset-browser.png");
}
