#include "PageMessage.h"

namespace
{
// The levels that name a call: the event and its payload.
constexpr int outlineDepth = 2;

// Calls visit (character, depth, opens) for each byte: an opening bracket at the level it opens, a
// closing one at the level it closes, anything else at the level it stands in.
template <typename Visit>
void walk (std::string_view utf8, Visit&& visit)
{
    int depth = 0;
    char quote = 0;
    bool escaped = false;
    for (const char c : utf8)
    {
        if (quote != 0)
        {
            visit (c, depth, false);
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '[' || c == '{')
        {
            visit (c, ++depth, true);
        }
        else if (c == ']' || c == '}')
        {
            visit (c, depth, false);
            depth = std::max (0, depth - 1);
        }
        else
        {
            if (c == '"' || c == '\'')
                quote = c;
            visit (c, depth, false);
        }
    }
}

juce::var outline (std::string_view utf8)
{
    std::string kept;
    walk (utf8, [&kept] (char c, int depth, bool opens)
    {
        if (opens && depth == outlineDepth + 1)
            kept += "null";
        else if (depth <= outlineDepth)
            kept += c;
    });
    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (kept.data(), static_cast<int> (kept.size())), parsed).failed())
        return {};
    return parsed;
}
} // namespace

namespace PageMessage
{
int nestingDepth (std::string_view utf8)
{
    int deepest = 0;
    walk (utf8, [&deepest] (char, int depth, bool) { deepest = std::max (deepest, depth); });
    return deepest;
}

Reading read (const juce::String& text)
{
    const std::string_view utf8 (text.toRawUTF8());
    if (nestingDepth (utf8) <= maximumDepth)
    {
        juce::var parsed;
        if (juce::JSON::parse (text, parsed).wasOk())
            return { parsed, true };
    }
    return { outline (utf8), false };
}
} // namespace PageMessage
