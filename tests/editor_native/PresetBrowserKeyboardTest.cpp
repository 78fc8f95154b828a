#include "MessagePump.h"
#include "support/UserPresetFolder.h"
#include "editor_native/PresetBrowser.h"
#include "processor/MariveltAudioProcessor.h"
#include <gtest/gtest.h>

// Keyboard focus belongs to the window that has it: this test runs where no other window can take it.
TEST (PresetBrowserKeyboard, EscapeHidesTheBrowserUnlessTheSearchBoxTakesIt)
{
    ASSERT_TRUE (hasDisplay()) << "keyboard focus needs a window; the test command runs the suite under Xvfb";

    UserPresetFolder folder;
    MariveltAudioProcessor processor;
    auto browser = std::make_unique<PresetBrowser> (processor, nullptr);
    browser->setBounds (0, 0, 1060, 757);

    browser->setVisible (true);
    browser->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    ASSERT_TRUE (waitForWindowFocus (*browser));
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
