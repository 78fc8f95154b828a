#include "JackReconnection.h"

namespace
{
    constexpr auto jack = "JACK";
    // How long a quit may wait for a probe that a stalled server holds up.
    constexpr int probeTimeoutMilliseconds = 5000;
}

JackReconnection::JackReconnection (juce::AudioDeviceManager& manager, const JackServerProbe& serverProbe)
    : deviceManager (manager), probe (serverProbe)
{
    startTimer (retryMilliseconds);
}

JackReconnection::~JackReconnection()
{
    stopTimer();
    probing.removeAllJobs (true, probeTimeoutMilliseconds);
    cancelPendingUpdate();
}

void JackReconnection::timerCallback()
{
    if (probing.getNumJobs() > 0 || ! chosenDeviceIsClosed())
        return;

    probing.addJob ([this] {
        if (probe.serverIsRunning())
            triggerAsyncUpdate();
    });
}

void JackReconnection::handleAsyncUpdate()
{
    if (chosenDeviceIsClosed())
        reopen();
}

bool JackReconnection::chosenDeviceIsClosed() const
{
    // The device manager's record of the user's choice; a device it fell back to is not written there.
    const auto chosen = deviceManager.createStateXml();
    if (chosen == nullptr || chosen->getStringAttribute ("deviceType") != jack
        || deviceManager.getCurrentAudioDeviceType() != jack)
        return false;

    if (chosen->getStringAttribute ("audioOutputDeviceName").isEmpty()
        && chosen->getStringAttribute ("audioInputDeviceName").isEmpty())
        return false;

    auto* device = deviceManager.getCurrentAudioDevice();
    return device == nullptr || ! device->isOpen();
}

void JackReconnection::reopen()
{
    // A restarted server has new ports: the type's lists of names come from its last scan.
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (type->getTypeName() == jack)
            type->scanForDevices();

    // The device of a server that went away has lost its client for good.
    deviceManager.closeAudioDevice();

    const auto chosen = deviceManager.createStateXml();
    auto setup = deviceManager.getAudioDeviceSetup();
    setup.inputDeviceName = chosen->getStringAttribute ("audioInputDeviceName");
    setup.outputDeviceName = chosen->getStringAttribute ("audioOutputDeviceName");

    // Channels as the device manager reads them from its record.
    const auto readChannels = [&chosen] (const char* attribute, juce::BigInteger& channels, bool& useDefault)
    {
        useDefault = ! chosen->hasAttribute (attribute);
        if (! useDefault)
            channels.parseString (chosen->getStringAttribute (attribute), 2);
    };
    readChannels ("audioDeviceInChans", setup.inputChannels, setup.useDefaultInputChannels);
    readChannels ("audioDeviceOutChans", setup.outputChannels, setup.useDefaultOutputChannels);

    // Not as a new choice: the record keeps what the user chose, whatever this attempt finds.
    deviceManager.setAudioDeviceSetup (setup, false);
}
