#include "StandaloneSettings.h"
#include "presets/SafeFileWriter.h"
#include <iostream>

namespace
{
// As JUCE's PropertiesFile waits by default: a burst of changes makes one write.
constexpr int writeDelayMs = 3000;
} // namespace

StandaloneSettings::StandaloneSettings (const juce::File& fileToUse)
    : file (fileToUse)
{
    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    juce::PropertiesFile reader (file, options);
    getAllProperties().addArray (reader.getAllProperties());
    SafeFileWriter::removeStaleTemporaryFiles (file.getParentDirectory());
}

StandaloneSettings::~StandaloneSettings()
{
    saveIfNeeded();
}

bool StandaloneSettings::saveIfNeeded()
{
    stopTimer();
    if (! needsWriting)
        return true;

    // Each value as a "val" attribute, which PropertiesFile reads as it reads its own files.
    juce::MemoryOutputStream bytes;
    createXml ("PROPERTIES")->writeTo (bytes, {});
    file.getParentDirectory().createDirectory();
    if (const auto written = SafeFileWriter::write (file, bytes); written.failed())
    {
        std::cerr << "The settings file " << file.getFullPathName() << " could not be saved ("
                  << written.getErrorMessage() << "); it is left as it was." << std::endl;
        return false;
    }
    needsWriting = false;
    return true;
}

void StandaloneSettings::propertyChanged()
{
    needsWriting = true;
    startTimer (writeDelayMs);
}

void StandaloneSettings::timerCallback()
{
    saveIfNeeded();
}
