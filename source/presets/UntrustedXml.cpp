#include "UntrustedXml.h"
#include <string_view>

namespace
{
// Our files nest two deep; this leaves room for any sane writer and stays far from the stack's end.
constexpr int maxElementDepth = 64;

// The position just past the first terminator at or after from; the end when there is none.
size_t skipPast (std::string_view text, size_t from, std::string_view terminator)
{
    const auto found = text.find (terminator, from);
    return found == std::string_view::npos ? text.size() : found + terminator.size();
}

// Markup is ASCII, so the UTF-8 bytes are scanned as they are. Comments, CDATA sections, processing
// instructions and quoted attribute values open no element.
bool nestsDeeperThan (std::string_view text, int maxDepth)
{
    int depth = 0;
    for (size_t i = text.find ('<'); i < text.size(); i = text.find ('<', i))
    {
        const auto rest = text.substr (i);
        if (rest.starts_with ("<!--"))
            i = skipPast (text, i + 4, "-->");
        else if (rest.starts_with ("<![CDATA["))
            i = skipPast (text, i + 9, "]]>");
        else if (rest.starts_with ("<?"))
            i = skipPast (text, i + 2, "?>");
        else if (rest.starts_with ("<!"))
            i = skipPast (text, i + 2, ">");
        else if (rest.starts_with ("</"))
        {
            depth = std::max (depth - 1, 0);
            i = skipPast (text, i + 2, ">");
        }
        else
        {
            char quote = 0, previous = 0;
            size_t j = i + 1;
            for (; j < text.size(); ++j)
            {
                const char c = text[j];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
                previous = c;
            }
            if (previous != '/' && ++depth > maxDepth)
                return true;
            i = j + 1;
        }
    }
    return false;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    const std::string_view bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
    if (text.contains ("<!DOCTYPE") || nestsDeeperThan (bytes, maxElementDepth))
        return {};
    return juce::parseXML (text);
}
