#include "editor_web/PageMessage.h"
#include <gtest/gtest.h>

namespace
{
juce::String nestedArrays (int depth)
{
    return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}
} // namespace

// The scanner must meet strings as JUCE's reader does: where it takes structure for string text, a
// message nestedArrays far deeper than it counts reaches the recursive reader.
TEST (PageMessage, CountsNestingAsJucesReaderMeetsIt)
{
    const struct
    {
        const char* text;
        int depth;
    } cases[] {
        { R"([])", 1 },
        { R"({"a": [1, {"b": 2}], "c": {}})", 3 },
        { R"({"a": "[[[{{{"})", 1 },
        { R"({"a": "\"[[[{{{"})", 1 },
        { R"({"a": "\\", "b": [[[]]]})", 4 },
        { R"({"a": "\\\"[[["})", 1 },
        { R"(['"', [[]]])", 3 },
        { R"(["'", [[]]])", 3 },
        { R"(['[[[[', 'it\'s', [[]]])", 3 },
        { R"(]]]}}[[[)", 3 },
        { R"({"a": "unclosed [[[)", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PageMessage::nestingDepth (c.text), c.depth) << c.text;
}

TEST (PageMessage, ReadsWhatThePageSendsAndRefusesWhatIsDeeper)
{
    const auto call = [] (const juce::String& params)
    {
        return R"({"eventId":"__juce__invoke","payload":{"name":"marivelt","params":)" + params + R"(,"resultId":7}})";
    };

    const auto deepest = PageMessage::read (call (R"(["saveUser", "a name [with] \"brackets\" {"])"));
    ASSERT_TRUE (deepest.whole);
    EXPECT_EQ (deepest.event["payload"]["params"][1].toString(), "a name [with] \"brackets\" {");
    EXPECT_TRUE (PageMessage::read (call (nestedArrays (PageMessage::maximumDepth - 2))).whole);

    // Too deep, or holding what JUCE's reader refuses: not whole, but the call's outline is there to answer.
    for (const auto& params : { nestedArrays (PageMessage::maximumDepth - 1), nestedArrays (100000), juce::String (R"(["saveUser", "a\u0000b"])") })
    {
        const auto reading = PageMessage::read (call (params));
        EXPECT_FALSE (reading.whole) << params.substring (0, 40);
        EXPECT_EQ (reading.event["eventId"].toString(), "__juce__invoke");
        EXPECT_EQ (reading.event["payload"]["name"].toString(), "marivelt");
        EXPECT_EQ (static_cast<int> (reading.event["payload"]["resultId"]), 7);
        EXPECT_TRUE (reading.event["payload"]["params"].isVoid());
    }

    EXPECT_FALSE (PageMessage::read (nestedArrays (100000)).whole);
    EXPECT_FALSE (PageMessage::read ("not json {").whole);
}
