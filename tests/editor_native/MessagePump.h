#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// JUCE's Linux message loop step, which its own plug-in client declares the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Delivers the messages waiting on the message thread (posted calls, modal callbacks, repaints), and
// those they post in turn.
inline void pumpMessages()
{
    for (int delivered = 0; delivered < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++delivered)
    {
    }
}

// Brings a window on the desktop to the front until one of its components has the keyboard focus,
// which the window manager hands over in its own time; false if it never came within ten seconds.
inline bool waitForWindowFocus (juce::Component& window)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! window.hasKeyboardFocus (true) && juce::Time::getMillisecondCounter() < end)
    {
        window.toFront (true);
        pumpMessages();
        juce::Thread::sleep (10);
    }
    return window.hasKeyboardFocus (true);
}

// Dialogs and message boxes are windows: without a display there is nothing to click.
inline bool hasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

// The topmost modal window, if it is an alert window (the save dialog or the delete box).
inline juce::AlertWindow* modalAlertWindow()
{
    auto& manager = *juce::ModalComponentManager::getInstance();
    return manager.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager.getModalComponent (0))
                                              : nullptr;
}
