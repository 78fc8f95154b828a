#include "UntrustedXml.h"

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (text.contains ("<!DOCTYPE"))
        return {};
    return juce::parseXML (text);
}
