#pragma once

#include <jack/jack.h>

// Looks for a running JACK server through libjack, which is loaded at run time and may be missing.
// Constructing one silences libjack for the whole process: without a server every attempt to reach it
// (JUCE's device scans as well as this probe) prints lines that read like a failure, and once a client
// is open JUCE drops libjack's errors anyway. Build it before the first audio device is opened.
class JackServerProbe
{
public:
    JackServerProbe();
    ~JackServerProbe();

    // Whether a server answers, by opening a client and closing it again. Never starts a server; may
    // wait on one that is starting up, so keep it off the message thread. Safe from any thread.
    bool serverIsRunning() const;

private:
    void* library = nullptr;
    decltype (&jack_client_open) openClient = nullptr;
    decltype (&jack_client_close) closeClient = nullptr;

    JackServerProbe (const JackServerProbe&) = delete;
    JackServerProbe& operator= (const JackServerProbe&) = delete;
};
