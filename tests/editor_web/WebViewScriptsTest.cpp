/*
 * Checks the script text the native side hands to the web page. javascriptStringLiteral quotes
 * text as a literal that is also a valid JSON string. toStrictJson writes values that a strict
 * JSON.parse accepts. completion wraps a completionEvent in an emitByBackend call. platformGlue
 * declares the globals JUCE's frontend library reads. JUCE's own JSON reader decodes the output to
 * check each round trip.
 */
#include "editor_web/WebViewScripts.h"
#include <gtest/gtest.h>

namespace
{
// No character beyond U+FFFF: JUCE's own JSON reader, the oracle here, cannot join surrogate pairs.
// The page's round trip under a display carries one.
const juce::String awkward = juce::String::fromUTF8 ("quote \" backslash \\ slash-a \\a bell \x07 tab \t newline \n "
                                                     "line-separator \xE2\x80\xA8 paragraph \xE2\x80\xA9 \xC3\xA9 </script>");
} // namespace

TEST (WebViewScripts, StringLiteralsHoldTheirTextExactly)
{
    // Also covers the empty string and a lone quote, backslash or line separator on its own.
    const juce::String texts[] { {}, "plain", awkward, "\"", "\\", juce::String::fromUTF8 ("\xE2\x80\xA8") };
    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.toStdString());
        const auto literal = WebViewScripts::javascriptStringLiteral (text);
        // A literal that is also a JSON string: JSON's reading of it is the script's.
        EXPECT_EQ (juce::JSON::fromString (literal).toString(), text);
        // Raw control characters and U+2028/U+2029 must not appear in the literal; each has to be
        // written as an escape.
        for (auto p = literal.getCharPointer(); ! p.isEmpty(); ++p)
            EXPECT_FALSE (*p < 0x20 || *p == 0x2028 || *p == 0x2029) << "raw character " << (int) *p;
    }
}

TEST (WebViewScripts, StrictJsonParsesWhereJucesDoesNot)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("name", awkward);
    // An undefined property and a NaN must both come out as null, since JSON has neither, while
    // the string "undefined" stays a string.
    object->setProperty ("gone", juce::var::undefined());
    object->setProperty ("notANumber", std::numeric_limits<double>::quiet_NaN());
    object->setProperty ("word", "undefined");
    const juce::var value (object.release());

    const auto strict = WebViewScripts::toStrictJson (value);
    EXPECT_FALSE (strict.contains ("\\a\"")) << "a bell written as \\a, which JSON.parse rejects";
    EXPECT_TRUE (strict.contains ("\\u0007"));
    EXPECT_TRUE (strict.contains ("\"gone\": null"));
    EXPECT_TRUE (strict.contains ("\"notANumber\": null"));
    EXPECT_TRUE (strict.contains ("\"word\": \"undefined\""));

    const auto parsed = juce::JSON::parse (strict);
    // After strict output, even the awkward text parses back unchanged.
    EXPECT_EQ (parsed["name"].toString(), awkward);
    EXPECT_EQ (parsed["word"].toString(), "undefined");
}

TEST (WebViewScripts, CompletionCarriesThePromiseAndTheResult)
{
    juce::Array<juce::var> result { "echo", awkward, 42, juce::var() };
    // The payload is double-encoded. toStrictJson writes the result as JSON, completionEvent wraps
    // it with promise 17, and completion quotes that whole event as a string literal.
    const auto script = WebViewScripts::completion (WebViewScripts::completionEvent (17, WebViewScripts::toStrictJson (result)), 3);
    ASSERT_TRUE (script.startsWith ("window.__JUCE__.backend.emitByBackend (\"__juce__complete\", \""));
    ASSERT_TRUE (script.endsWith ("\", 3);"));
    // The literal is cut out between the event name and the last ", ", which precedes the trailing
    // 3.
    const auto literal = script.fromFirstOccurrenceOf ("\"__juce__complete\", ", false, false).upToLastOccurrenceOf (", ", false, false);
    // First the string literal is unquoted, then the JSON event inside it is parsed.
    const auto payload = juce::JSON::parse (juce::JSON::fromString (literal).toString());
    EXPECT_EQ (static_cast<int> (payload["promiseId"]), 17);
    EXPECT_EQ (payload["result"][1].toString(), awkward);
    EXPECT_EQ (static_cast<int> (payload["result"][2]), 42);
    // The void element crosses as JSON null and reads back as void.
    EXPECT_TRUE (payload["result"][3].isVoid());
}

TEST (WebViewScripts, GlueGivesTheFrontendLibraryAllSixArrays)
{
    // JUCE's frontend library iterates these at import and throws on any that is missing.
    const auto glue = WebViewScripts::platformGlue ({ "marivelt" });
    // The platform array reads "linux" and the functions array lists the names passed in.
    for (const auto* key : { "__juce__platform: [\"linux\"]", "__juce__functions: [\"marivelt\"]", "__juce__registeredGlobalEventIds: [\"__juce__invoke\"]",
                             "__juce__sliders: []", "__juce__toggles: []", "__juce__comboBoxes: []" })
        EXPECT_TRUE (glue.contains (key)) << key;
    EXPECT_TRUE (glue.contains ("window.webkit.messageHandlers.__JUCE__.postMessage"));
}
