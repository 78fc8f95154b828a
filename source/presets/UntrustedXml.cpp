#include "UntrustedXml.h"
#include <algorithm>
#include <expat.h>
#include <string>
#include <string_view>
#include <unordered_set>

namespace
{
// Our files nest four deep at most; this leaves room for any sane writer and stays far from the stack's end.
constexpr int maxElementDepth = 64;
// JUCE's parser copies an attribute value once for every reference in it, keeps every element
// and attribute name in one sorted pool and makes an element of every text between tags: these
// bound the work, which otherwise grows with the square of the text. Our files hold a handful of
// references, each in a value of a few dozen bytes, a few hundred attributes, a few hundred
// elements and texts, and a dozen names (the settings file two dozen).
constexpr std::ptrdiff_t maxReferences = 1 << 16;
constexpr int maxAttributes = 1 << 13;
constexpr int maxElementsAndTexts = 1 << 14;
constexpr size_t maxDistinctNames = 256;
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
    int elementsAndTexts = 0;
    bool inText = false;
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
    reading.inText = false;
    reading.names.insert (std::string (name));
    for (; *attributes != nullptr; attributes += 2)
    {
        ++reading.attributes;
        reading.names.insert (std::string (*attributes));
    }
    reading.attributeCopying += attributeCopying (currentEventText (reading));
    if (++reading.depth > maxElementDepth || reading.attributes > maxAttributes || reading.names.size() > maxDistinctNames
        || reading.attributeCopying > maxAttributeCopying || ++reading.elementsAndTexts > maxElementsAndTexts)
        refuse (reading);
}

void XMLCALL leaveElement (void* userData, const XML_Char*)
{
    auto& reading = *static_cast<Reading*> (userData);
    reading.afterInstructionInContent = false;
    reading.inText = false;
    --reading.depth;
}

// JUCE steps back over a processing instruction inside an element when text follows it (after
// white space, comments or more instructions), and then reads the instruction again for ever.
// White space is only XML's: JUCE's own depends on the locale.
void XMLCALL noteInstruction (void* userData, const XML_Char*, const XML_Char*)
{
    auto& reading = *static_cast<Reading*> (userData);
    reading.inText = false;
    if (reading.depth > 0)
        reading.afterInstructionInContent = true;
}

void XMLCALL noteCdata (void* userData)
{
    auto& reading = *static_cast<Reading*> (userData);
    reading.afterInstructionInContent = false;
    reading.inText = false;
}

// Expat reports a text in pieces (at references and line ends); JUCE makes an element of each
// text between tags, comments and instructions.
void XMLCALL noteComment (void* userData, const XML_Char*)
{
    static_cast<Reading*> (userData)->inText = false;
}

void XMLCALL noteText (void* userData, const XML_Char*, int)
{
    auto& reading = *static_cast<Reading*> (userData);
    if (! reading.inText)
    {
        reading.inText = true;
        if (++reading.elementsAndTexts > maxElementsAndTexts)
            refuse (reading);
    }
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

// No more names than the budget has room for.
bool fitsTheBudget (const std::unordered_set<std::string>& names, XmlNameBudget& budget)
{
    const auto newNames = std::count_if (names.begin(), names.end(), [&] (const std::string& name) { return ! budget.names.contains (name); });
    if (budget.names.size() + static_cast<size_t> (newNames) > budget.limit)
        return false;
    budget.names.insert (names.begin(), names.end());
    return true;
}

// Whether expat reads the whole text as one document with no document type that JUCE reads as
// expat does, promptly and within its stack, and within the budget if there is one.
// The text is read as the UTF-8 JUCE holds, whatever encoding its declaration names.
bool readsAsJuceReadsIt (std::string_view text, XmlNameBudget* budget)
{
    Reading reading { XML_ParserCreate ("UTF-8"), text };
    if (reading.parser == nullptr)
        return false;

    XML_SetUserData (reading.parser, &reading);
    XML_SetElementHandler (reading.parser, enterElement, leaveElement);
    XML_SetProcessingInstructionHandler (reading.parser, noteInstruction);
    XML_SetCdataSectionHandler (reading.parser, noteCdata, noteCdata);
    XML_SetCommentHandler (reading.parser, noteComment);
    XML_SetCharacterDataHandler (reading.parser, noteText);
    XML_SetStartDoctypeDeclHandler (reading.parser, refuseDocumentType);
    const auto status = XML_Parse (reading.parser, text.data(), static_cast<int> (text.size()), XML_TRUE);
    XML_ParserFree (reading.parser);
    return status == XML_STATUS_OK && (budget == nullptr || fitsTheBudget (reading.names, *budget));
}
} // namespace

XmlNameBudget::XmlNameBudget (std::initializer_list<const char*> usualNames, size_t newNames)
    : names (usualNames.begin(), usualNames.end()), limit (names.size() + newNames)
{
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, XmlNameBudget* budget)
{
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (bytes.size() > maxUntrustedXmlBytes || std::count (bytes.begin(), bytes.end(), '&') > maxReferences
        || ! readsAsJuceReadsIt (withReferencesAsJuceReadsThem (bytes), budget))
        return {};
    return juce::parseXML (text);
}
