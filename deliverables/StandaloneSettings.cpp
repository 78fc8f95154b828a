#include "StandaloneSettings.h"
#include "presets/SafeFileWriter.h"
#include "presets/UntrustedXml.h"
#include <filesystem>
#include <iostream>

namespace
{
// As JUCE's PropertiesFile waits by default: a burst of changes makes one write.
constexpr int writeDelayMs = 3000;
} // namespace

StandaloneSettings::StandaloneSettings (const juce::File& fileToUse)
    : file (fileToUse)
{
    // PropertiesFile would open anything at the path, and wait for ever on a FIFO.
    std::error_code error;
    if (std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error))
    {
        juce::PropertiesFile::Options options;
        options.doNotSave = true;
        juce::PropertiesFile reader (file, options);
        getAllProperties().addArray (reader.getAllProperties());
    }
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

    // The layout PropertiesFile writes: a value that reads as XML is kept as a child element (the
    // device setup and the stored state, which people and scripts look into), any other as "val".
    juce::XmlElement settings ("PROPERTIES");
    const auto& values = getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* value = settings.createNewChildElement ("VALUE");
        value->setAttribute ("name", values.getAllKeys()[i]);
        if (auto element = parseUntrustedXml (values.getAllValues()[i]))
            value->addChildElement (element.release());
        else
            value->setAttribute ("val", values.getAllValues()[i]);
    }
    juce::MemoryOutputStream bytes;
    settings.writeTo (bytes, {});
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
