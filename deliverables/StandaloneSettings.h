#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The standalone program's settings file, read as JUCE's PropertiesFile reads it and written
// through SafeFileWriter: JUCE's own save ignores a short write, so a full disk left the file cut.
// Like PropertiesFile, a change is written a few seconds later, and whatever is pending when the
// object goes. A failed write leaves the old file whole, says so on stderr and stays pending.
// Message thread.
class StandaloneSettings : public juce::PropertySet, private juce::Timer
{
public:
    // Reads the file at once; a missing or unreadable file reads as no settings, and anything but a
    // regular file (a FIFO, a folder, a link to /dev/null) is not opened at all.
    explicit StandaloneSettings (const juce::File& file);
    ~StandaloneSettings() override;

    juce::File getFile() const { return file; }

    // Writes the settings if anything changed since the last write; false when that write failed.
    bool saveIfNeeded();

private:
    void propertyChanged() override;
    void timerCallback() override;

    juce::File file;
    bool needsWriting = false;
};
