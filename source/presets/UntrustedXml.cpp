#include "UntrustedXml.h"
#include <algorithm>
#include <expat.h>
#include <limits>
#include <string>
#include <string_view>

namespace
{
// Our files nest four deep at most; this leaves room for any sane writer and stays far from the stack's end.
constexpr int maxElementDepth = 64;
// JUCE copies an attribute value once for every reference in it, and keeps every attribute name in
// one sorted pool, so a text full of either takes minutes. Our files hold a handful of references
// and a few hundred attributes.
constexpr std::ptrdiff_t maxReferences = 1 << 16;
constexpr int maxAttributes = 1 << 13;

struct Reading
{
    XML_Parser parser;
    int depth = 0;
    int attributes = 0;
};

void XMLCALL enterElement (void* userData, const XML_Char*, const XML_Char** attributes)
{
    auto& reading = *static_cast<Reading*> (userData);
    for (; *attributes != nullptr; attributes += 2)
        ++reading.attributes;
    if (++reading.depth > maxElementDepth || reading.attributes > maxAttributes)
        XML_StopParser (reading.parser, XML_FALSE);
}

void XMLCALL leaveElement (void* userData, const XML_Char*)
{
    --static_cast<Reading*> (userData)->depth;
}

void XMLCALL refuseDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    XML_StopParser (static_cast<Reading*> (userData)->parser, XML_FALSE);
}

bool isXmlCharacter (juce::int64 code)
{
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff)
        || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
}

// JUCE writes a character XML forbids (a control character in a file name, U+FFFF) as a numeric
// reference, which expat refuses. In the copy expat reads, each such reference stands for U+FFFD:
// a reference holds no markup, so what expat sees of the structure is what JUCE sees.
std::string withForbiddenReferencesReplaced (std::string_view text)
{
    std::string copy;
    copy.reserve (text.size());
    size_t done = 0;
    for (auto at = text.find ("&#"); at != std::string_view::npos; at = text.find ("&#", at + 2))
    {
        const bool hex = at + 2 < text.size() && (text[at + 2] == 'x' || text[at + 2] == 'X');
        const auto digitsStart = at + (hex ? 3 : 2);
        const auto digitsEnd = text.find_first_not_of (hex ? "0123456789abcdefABCDEF" : "0123456789", digitsStart);
        if (digitsEnd == std::string_view::npos || digitsEnd == digitsStart || text[digitsEnd] != ';')
            continue;

        juce::int64 code = 0;
        for (auto i = digitsStart; i < digitsEnd && code <= 0x10ffff; ++i)
            code = code * (hex ? 16 : 10) + juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (text[i]));
        if (isXmlCharacter (code))
            continue;

        copy.append (text.substr (done, at - done)).append ("&#xFFFD;");
        done = digitsEnd + 1;
    }
    return copy.append (text.substr (done));
}

// Whether expat reads the whole text as one document with no document type, small and shallow
// enough for JUCE.
// The text is read as the UTF-8 JUCE holds, whatever encoding its declaration names.
bool readsAsShallowDocument (std::string_view text)
{
    if (text.size() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return false;

    Reading reading { XML_ParserCreate ("UTF-8") };
    if (reading.parser == nullptr)
        return false;

    XML_SetUserData (reading.parser, &reading);
    XML_SetElementHandler (reading.parser, enterElement, leaveElement);
    XML_SetStartDoctypeDeclHandler (reading.parser, refuseDocumentType);
    const auto status = XML_Parse (reading.parser, text.data(), static_cast<int> (text.size()), XML_TRUE);
    XML_ParserFree (reading.parser);
    return status == XML_STATUS_OK;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (std::count (bytes.begin(), bytes.end(), '&') > maxReferences || ! readsAsShallowDocument (withForbiddenReferencesReplaced (bytes)))
        return {};
    return juce::parseXML (text);
}
