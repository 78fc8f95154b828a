#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "JackServerProbe.h"

// Opens the chosen JACK device again once its server is back. JUCE closes a JACK device when its
// server goes away and never reopens it, and a program started before its server has no device at all;
// both stay silent until restarted. Every couple of seconds, while the chosen JACK device is not open,
// a pool thread looks for the server (libjack may wait on one that is starting) and the message
// thread, which owns the device manager, reopens the device once one answers. A device chosen as none,
// or another kind of device, is left alone.
class JackReconnection : private juce::Timer, private juce::AsyncUpdater
{
public:
    JackReconnection (juce::AudioDeviceManager& deviceManager, const JackServerProbe& probe);
    ~JackReconnection() override;

    static constexpr int retryMilliseconds = 2000;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    bool chosenDeviceIsClosed() const;
    void reopen();

    juce::AudioDeviceManager& deviceManager;
    const JackServerProbe& probe;
    juce::ThreadPool probing { 1 };

    JUCE_DECLARE_NON_COPYABLE (JackReconnection)
};
