#include "UntrustedXml.h"
#include <algorithm>
#include <expat.h>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>

namespace
{
// Our files nest four deep at most; this leaves room for any sane writer and stays far from the stack's end.
constexpr int maxElementDepth = 64;
// JUCE's parser copies an attribute value once for every reference in it, and keeps every element
// and attribute name in one sorted pool: these bound the work, which otherwise grows with the
// square of the text. Our files hold a handful of references, each in a value of a few dozen
// bytes, a few hundred attributes and a dozen names.
constexpr std::ptrdiff_t maxReferences = 1 << 16;
constexpr int maxAttributes = 1 << 13;
constexpr size_t maxDistinctNames = 1 << 13;
// Summed over the document, the bytes JUCE copies for the references in attribute values.
constexpr juce::int64 maxAttributeCopying = 1 << 24;
// The most digits JUCE reads of a decimal and of a hexadecimal character reference.
constexpr size_t juceDecimalDigits = 12;
constexpr size_t juceHexDigits = 8;

struct Reading
{
    XML_Parser parser;
    std::string_view text;
    int depth = 0;
    int attributes = 0;
    std::unordered_set<std::string> names {};
    juce::int64 attributeCopying = 0;
    bool afterInstructionInContent = false;
};

void refuse (Reading& reading)
{
    XML_StopParser (reading.parser, XML_FALSE);
}

// The text of the event expat reports, as it stands in the document.
std::string_view currentEventText (const Reading& reading)
{
    const auto start = XML_GetCurrentByteIndex (reading.parser);
    const auto count = XML_GetCurrentByteCount (reading.parser);
    if (start < 0 || count <= 0 || static_cast<size_t> (start) + static_cast<size_t> (count) > reading.text.size())
        return {};
    return reading.text.substr (static_cast<size_t> (start), static_cast<size_t> (count));
}

// Bytes JUCE copies while reading the start tag's attribute values: each value's length for every
// reference in it. In a tag expat has read, every quote opens or closes a value.
juce::int64 attributeCopying (std::string_view startTag)
{
    juce::int64 copying = 0;
    for (auto open = startTag.find_first_of ("\"'"); open != std::string_view::npos; open = startTag.find_first_of ("\"'", open))
    {
        const auto close = startTag.find (startTag[open], open + 1);
        if (close == std::string_view::npos)
            break;
        const auto value = startTag.substr (open + 1, close - open - 1);
        copying += static_cast<juce::int64> (value.size()) * std::count (value.begin(), value.end(), '&');
        open = close + 1;
    }
    return copying;
}

void XMLCALL enterElement (void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto& reading = *static_cast<Reading*> (userData);
    reading.afterInstructionInContent = false;
    reading.names.insert (std::string (name));
    for (; *attributes != nullptr; attributes += 2)
    {
        ++reading.attributes;
        reading.names.insert (std::string (*attributes));
    }
    reading.attributeCopying += attributeCopying (currentEventText (reading));
    if (++reading.depth > maxElementDepth || reading.attributes > maxAttributes || reading.names.size() > maxDistinctNames
        || reading.attributeCopying > maxAttributeCopying)
        refuse (reading);
}

void XMLCALL leaveElement (void* userData, const XML_Char*)
{
    auto& reading = *static_cast<Reading*> (userData);
    reading.afterInstructionInContent = false;
    --reading.depth;
}

// JUCE steps back over a processing instruction inside an element when text follows it (after
// white space, comments or more instructions), and then reads the instruction again for ever.
// White space is only XML's: JUCE's own depends on the locale.
void XMLCALL noteInstruction (void* userData, const XML_Char*, const XML_Char*)
{
    auto& reading = *static_cast<Reading*> (userData);
    if (reading.depth > 0)
        reading.afterInstructionInContent = true;
}

void XMLCALL noteCdata (void* userData)
{
    static_cast<Reading*> (userData)->afterInstructionInContent = false;
}

void XMLCALL noteText (void* userData, const XML_Char*, int)
{
    auto& reading = *static_cast<Reading*> (userData);
    if (! reading.afterInstructionInContent)
        return;
    // A reference, even to a space, is text to JUCE.
    const auto raw = currentEventText (reading);
    if (raw.empty() || raw.find_first_not_of (" \t\r\n") != std::string_view::npos)
        refuse (reading);
}

void XMLCALL refuseDocumentType (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    refuse (*static_cast<Reading*> (userData));
}

bool isXmlCharacter (juce::int64 code)
{
    return code == 0x9 || code == 0xa || code == 0xd || (code >= 0x20 && code <= 0xd7ff)
        || (code >= 0xe000 && code <= 0xfffd) || (code >= 0x10000 && code <= 0x10ffff);
}

// The copy expat reads, with character references as JUCE reads them. JUCE writes a character XML
// forbids (a control character in a file name, U+FFFF) as a numeric reference, which expat refuses:
// here it stands for U+FFFD, since a reference holds no markup and what expat sees of the structure
// is what JUCE sees. A reference with more digits than JUCE reads (it takes the rest for text)
// becomes one expat refuses, so that it is refused wherever it is a reference and nowhere else.
std::string withReferencesAsJuceReadsThem (std::string_view text)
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

        const char* replacement = nullptr;
        if (digitsEnd - digitsStart > (hex ? juceHexDigits : juceDecimalDigits))
        {
            replacement = "&#0;";
        }
        else
        {
            juce::int64 code = 0;
            for (auto i = digitsStart; i < digitsEnd; ++i)
                code = code * (hex ? 16 : 10) + juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (text[i]));
            if (! isXmlCharacter (code))
                replacement = "&#xFFFD;";
        }
        if (replacement == nullptr)
            continue;

        copy.append (text.substr (done, at - done)).append (replacement);
        done = digitsEnd + 1;
    }
    return copy.append (text.substr (done));
}

// Whether expat reads the whole text as one document with no document type that JUCE reads as
// expat does, promptly and within its stack.
// The text is read as the UTF-8 JUCE holds, whatever encoding its declaration names.
bool readsAsJuceReadsIt (std::string_view text)
{
    if (text.size() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return false;

    Reading reading { XML_ParserCreate ("UTF-8"), text };
    if (reading.parser == nullptr)
        return false;

    XML_SetUserData (reading.parser, &reading);
    XML_SetElementHandler (reading.parser, enterElement, leaveElement);
    XML_SetProcessingInstructionHandler (reading.parser, noteInstruction);
    XML_SetCdataSectionHandler (reading.parser, noteCdata, nullptr);
    XML_SetCharacterDataHandler (reading.parser, noteText);
    XML_SetStartDoctypeDeclHandler (reading.parser, refuseDocumentType);
    const auto status = XML_Parse (reading.parser, text.data(), static_cast<int> (text.size()), XML_TRUE);
    XML_ParserFree (reading.parser);
    return status == XML_STATUS_OK;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (std::count (bytes.begin(), bytes.end(), '&') > maxReferences || ! readsAsJuceReadsIt (withReferencesAsJuceReadsThem (bytes)))
        return {};
    return juce::parseXML (text);
}
