#include "SettingsFileCheck.h"
#include "presets/UntrustedXml.h"
#include "presets/UserPresetLibrary.h"
#include <filesystem>
#include <iostream>
#include <string_view>

namespace SettingsFileCheck
{
namespace
{
// A stored state is "<size>.<base64>": the size must be plain digits and no more than the text holds.
bool namesTheSizeItHolds (const juce::String& encoded)
{
    const auto dot = encoded.indexOfChar ('.');
    if (dot < 0)
        return true;
    const auto size = encoded.substring (0, dot);
    return size.containsOnly ("0123456789") && size.length() <= 10
        && size.getLargeIntValue() * 8 <= static_cast<juce::int64> (encoded.length() - dot - 1) * 6;
}

// The value as JUCE's PropertiesFile takes it from the element: a child element's text, or the
// attribute. JUCE parses it again on saving, and reads "audioSetup" with getXmlValue.
juce::String valueOf (const juce::XmlElement& entry)
{
    if (const auto* child = entry.getFirstChildElement())
        return child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return entry.getStringAttribute ("val");
}

// JUCE's PropertiesFile parses a file without a UTF-16 byte order mark as its bytes stand, and steps
// over a malformed UTF-8 sequence by the length its first byte claims, markup and all: the text
// checked must be those very bytes.
bool juceParsesTheSameText (const juce::MemoryBlock& bytes, const juce::String& text)
{
    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        return true;
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
    {
        data += 3;
        size -= 3;
    }
    return std::string_view (data, size) == std::string_view (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String findValueFault (const juce::XmlElement& root)
{
    int count = 0;
    for (const auto* entry : root.getChildWithTagNameIterator ("VALUE"))
    {
        if (++count > maximumSettings)
            return "holds more than " + juce::String (maximumSettings) + " settings";
        const auto name = entry->getStringAttribute ("name");
        const auto value = valueOf (*entry);
        // JUCE's parser gives up at once on text that does not start with markup.
        if (value.trimStart().startsWithChar ('<') && parseUntrustedXml (value) == nullptr)
            return "holds a value \"" + name + "\" that is no XML it can read safely";
        if (name == "filterState" && ! namesTheSizeItHolds (value))
            return "holds a stored state whose size prefix is more than its text holds";
    }
    return {};
}
} // namespace

juce::String findFault (const juce::File& settingsFile)
{
    if (! settingsFile.exists())
        return {};
    if (settingsFile.getSize() > maximumSize)
        return "is larger than " + juce::File::descriptionOfSizeInBytes (maximumSize);

    const auto bytes = UserPresetLibrary::readSmallRegularFileBytes (settingsFile, maximumSize);
    if (! bytes.has_value())
        return "cannot be read as a file";

    const auto text = juce::String::createStringFromData (bytes->getData(), static_cast<int> (bytes->getSize()));
    if (! juceParsesTheSameText (*bytes, text))
        return "is no UTF-8 text";

    const auto root = parseUntrustedXml (text);
    if (root == nullptr)
        return "is no XML it can read safely";
    if (! root->hasTagName ("PROPERTIES"))
        return "holds no settings";
    return findValueFault (*root);
}

bool isNoRegularFile (const juce::File& settingsFile)
{
    const std::filesystem::path path (settingsFile.getFullPathName().toStdString());
    std::error_code error;
    if (! std::filesystem::exists (std::filesystem::symlink_status (path, error)))
        return false;
    // Follows the links: a loop of links or a path that cannot be looked at counts as no file.
    const auto type = std::filesystem::status (path, error).type();
    return type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found;
}

bool setAsideIfFaulty (const juce::File& settingsFile)
{
    if (isNoRegularFile (settingsFile))
    {
        std::cerr << "The settings file " << settingsFile.getFullPathName()
                  << " is no regular file; starting on defaults without reading it, and leaving it as it is." << std::endl;
        return true;
    }

    const auto fault = findFault (settingsFile);
    if (fault.isEmpty())
        return true;

    const auto aside = settingsFile.getSiblingFile (settingsFile.getFileName() + ".bad").getNonexistentSibling();
    const bool moved = settingsFile.moveFileTo (aside);
    std::cerr << "The settings file " << settingsFile.getFullPathName() << " " << fault << "; "
              << (moved ? "moved it to " + aside.getFullPathName() + " and starting on defaults"
                        : juce::String ("it could not be moved aside, so starting on defaults without it"))
              << "." << std::endl;
    return moved;
}
} // namespace SettingsFileCheck
