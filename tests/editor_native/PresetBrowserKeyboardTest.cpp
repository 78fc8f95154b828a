#include "MessagePump.h"
#include "support/UserPresetFolder.h"
#include "editor_native/PresetBrowser.h"
#include "processor/MariveltAudioProcessor.h"
#include <gtest/gtest.h>

// Keyboard focus belongs to the window that has it: this test runs where no other window can take it.
TEST (PresetBrowserKeyboard, EscapeHidesTheBrowserUnlessTheSearchBoxTakesIt)
{
    if (! hasDisplay())
        GTEST_SKIP() << "keyboard focus needs a window";

    UserPresetFolder folder;
    MariveltAudioProcessor processor;
    auto browser = std::make_unique<PresetBrowser> (processor, nullptr);
    browser->setBounds (0, 0, 1060, 757);

    browser->setVisible (true);
    browser->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    // The window manager maps the window and hands it the focus in its own time.
    for (int attempt = 0; attempt < 200 && ! browser->getPeer()->isFocused(); ++attempt)
    {
        browser->toFront (true);
        pumpMessages();
        juce::Thread::sleep (10);
    }
    browser->searchBox.grabKeyboardFocus();
    ASSERT_TRUE (browser->searchBox.hasKeyboardFocus (false));
    browser->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (browser->isVisible());

    // As right after it opens: the browser itself has the focus.
    browser->grabKeyboardFocus();
    ASSERT_TRUE (browser->hasKeyboardFocus (false));
    browser->getPeer()->handleKeyPress (juce::KeyPress ('x'));
    EXPECT_TRUE (browser->isVisible());
    browser->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (browser->isVisible());
    browser->removeFromDesktop();
}
