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

// Dialogs and message boxes are windows: without a display there is nothing to click.
inline bool hasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

// The topmost modal window, if it is an alert window (the save dialog or the delete box).
inline juce::AlertWindow* modalAlertWindow()
{
    auto& manager = *juce::ModalComponentManager::getInstance();
    return manager.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (manager.getModalComponent (0))
                                              : nullptr;
}
