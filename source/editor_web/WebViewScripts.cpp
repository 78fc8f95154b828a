/*
 * Builds the scripts and JSON text the web view hands to the page. platformGlue fills a fixed
 * script with native function names as JavaScript literals. That glue keeps a listener table,
 * posts page events through the message handler, and keeps the last backend result with its serial
 * so that completeAgain can replay it. toStrictJson serialises a var by hand, and
 * javascriptStringLiteral quotes text for pasting into a script.
 */
#include "WebViewScripts.h"
#include <charconv>
#include <cmath>

namespace
{
// Each item is quoted by javascriptStringLiteral: names a and b give ["a", "b"], and none gives
// [].
juce::String javascriptArray (const juce::StringArray& items)
{
    juce::StringArray literals;
    for (const auto& item : items)
        literals.add (WebViewScripts::javascriptStringLiteral (item));
    return "[" + literals.joinIntoString (", ") + "]";
}

std::string hexEscape (int codePoint)
{
    return ("\\u" + juce::String::toHexString (codePoint).paddedLeft ('0', 4)).toStdString();
}

// JSON written directly: JUCE's writer formats every number through a stream, which dominates a
// snapshot's cost, and writes texts JSON.parse rejects (a bell as \a, undefined).
void appendJsonString (std::string& out, const juce::String& text)
{
    out += '"';
    // Works on UTF-8 bytes: multibyte characters pass through unchanged, since each of their bytes
    // is 0x80 or above.
    for (auto p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = static_cast<unsigned char> (*p);
        // A quote or backslash gets a backslash in front, then falls through to the plain branch
        // below.
        if (byte == '"' || byte == '\\')
            out += '\\';
        if (byte < 0x20 || byte == 0x7F)
            out += hexEscape (byte);
        else
            out += static_cast<char> (byte);
    }
    out += '"';
}

void appendJson (std::string& out, const juce::var& value)
{
    if (value.isBool())
    {
        out += static_cast<bool> (value) ? "true" : "false";
    }
    else if (value.isInt() || value.isInt64())
    {
        // Integers are written exactly through to_string.
        out += std::to_string (static_cast<juce::int64> (value));
    }
    else if (value.isDouble() && std::isfinite (static_cast<double> (value)))
    {
        char digits[32];
        // Without a precision, to_chars writes the shortest text that reads back to the same
        // double, whatever the locale: 0.1 gives 0.1.
        out.append (digits, std::to_chars (digits, digits + sizeof (digits), static_cast<double> (value)).ptr);
    }
    else if (value.isString())
    {
        appendJsonString (out, value.toString());
    }
    else if (const auto* array = value.getArray())
    {
        out += '[';
        for (int i = 0; i < array->size(); ++i)
        {
            // A separator goes before every element but the first.
            out += i > 0 ? ", " : "";
            appendJson (out, array->getReference (i));
        }
        out += ']';
    }
    else if (auto* object = value.getDynamicObject())
    {
        out += '{';
        bool first = true;
        // Properties keep the object's own order, and their names are escaped like strings.
        for (const auto& property : object->getProperties())
        {
            out += std::exchange (first, false) ? "" : ", ";
            appendJsonString (out, property.name.toString());
            out += ": ";
            appendJson (out, property.value);
        }
        out += '}';
    }
    else
    {
        // Void, undefined, non-finite numbers, methods and binary data: JSON has none of them.
        out += "null";
    }
}
} // namespace

namespace WebViewScripts
{
juce::String platformGlue (const juce::StringArray& nativeFunctionNames)
{
    // With no native functions the event list is empty too; otherwise it names only
    // __juce__invoke.
    const juce::StringArray globalEvents = nativeFunctionNames.isEmpty() ? juce::StringArray() : juce::StringArray ("__juce__invoke");
    // FUNCTIONS and EVENTS are replaced below with array literals. The guard at the top makes a
    // second run in the same window do nothing, and lastResult belongs to the window, so
    // completeAgain reuses only a result this page parsed itself.
    return juce::String (R"js((function () {
  if (window.__JUCE__ !== undefined)
    return;
  const listeners = new Map();
  let nextListenerId = 0;
  window.__JUCE__ = {
    postMessage: function (message) { window.webkit.messageHandlers.__JUCE__.postMessage (message); },
    initialisationData: {
      __juce__platform: ["linux"],
      __juce__functions: FUNCTIONS,
      __juce__registeredGlobalEventIds: EVENTS,
      __juce__sliders: [],
      __juce__toggles: [],
      __juce__comboBoxes: []
    },
    backend: {
      addEventListener: function (eventId, fn) {
        if (! listeners.has (eventId))
          listeners.set (eventId, new Map());
        const id = nextListenerId++;
        listeners.get (eventId).set (id, fn);
        return [eventId, id];
      },
      removeEventListener: function ([eventId, id]) {
        if (listeners.has (eventId))
          listeners.get (eventId).delete (id);
      },
      emitEvent: function (eventId, object) {
        window.__JUCE__.postMessage (JSON.stringify ({ eventId: eventId, payload: object }));
      },
      emitByBackend: function (eventId, json, serial) {
        const object = JSON.parse (json);
        if (serial !== undefined)
          lastResult = { serial: serial, payload: object };
        dispatch (eventId, object);
      },
      // A result equal to the one before comes as its serial alone, and the page gets the value it
      // parsed then, not a new parse of the same text; one this page never saw is asked for again.
      completeAgain: function (promiseId, serial) {
        if (lastResult.serial !== serial) {
          window.__JUCE__.postMessage (JSON.stringify ({ eventId: "__juce__resend", payload: { promiseId: promiseId } }));
          return;
        }
        lastResult.payload.promiseId = promiseId;
        dispatch ("__juce__complete", lastResult.payload);
      }
    }
  };
  let lastResult = { serial: undefined, payload: null };
  // With nothing to carry its calls (the page's extension did not load), the page has no native function.
  if (window.webkit === undefined || window.webkit.messageHandlers === undefined
      || window.webkit.messageHandlers.__JUCE__ === undefined) {
    window.__JUCE__.initialisationData.__juce__functions = [];
    window.__JUCE__.initialisationData.__juce__registeredGlobalEventIds = [];
  }
  function dispatch (eventId, object) {
    if (listeners.has (eventId))
      for (const fn of listeners.get (eventId).values())
        fn (object);
  }
})();
)js")
        .replace ("FUNCTIONS", javascriptArray (nativeFunctionNames))
        .replace ("EVENTS", javascriptArray (globalEvents));
}

juce::String completionEvent (int resultId, const juce::String& resultJson)
{
    // resultJson is pasted in unchanged, so it must already be JSON: resultId 3 with 42 gives
    // {"promiseId": 3, "result": 42}.
    return "{\"promiseId\": " + juce::String (resultId) + ", \"result\": " + resultJson + "}";
}

juce::String completion (const juce::String& completionEventJson, int serial)
{
    // The event is passed as a string literal and parsed by emitByBackend with JSON.parse, so it
    // must be strict JSON.
    return "window.__JUCE__.backend.emitByBackend (\"__juce__complete\", " + javascriptStringLiteral (completionEventJson) + ", "
         + juce::String (serial) + ");";
}

juce::String repeatedCompletion (int resultId, int serial)
{
    // Only numbers are pasted in, so nothing needs quoting.
    return "window.__JUCE__.backend.completeAgain (" + juce::String (resultId) + ", " + juce::String (serial) + ");";
}

juce::String toStrictJson (const juce::var& value)
{
    std::string json;
    json.reserve (256);
    appendJson (json, value);
    return juce::String::fromUTF8 (json.data(), static_cast<int> (json.size()));
}

juce::String javascriptStringLiteral (const juce::String& text)
{
    // Works over the UTF-8 bytes, like appendJsonString.
    const auto utf8 = text.toStdString();
    std::string literal;
    literal.reserve (utf8.size() + 2);
    literal += '"';
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        const auto byte = static_cast<unsigned char> (utf8[i]);
        // U+2028 and U+2029 end a line inside a script in older engines.
        const auto last = i + 2 < utf8.size() ? static_cast<unsigned char> (utf8[i + 2]) : 0;
        // U+2028 is E2 80 A8 in UTF-8. When byte is the last one, utf8[i + 1] reads the string's
        // terminating null, which never matches 0x80.
        const bool lineSeparator = byte == 0xE2 && static_cast<unsigned char> (utf8[i + 1]) == 0x80 && (last == 0xA8 || last == 0xA9);
        if (byte == '"' || byte == '\\')
        {
            literal += '\\';
            literal += static_cast<char> (byte);
        }
        else if (byte < 0x20 || byte == 0x7F || lineSeparator)
        {
            // 0x2000 + 0xA8 - 0x80 gives 0x2028, and 0xA9 gives 0x2029.
            const int codePoint = lineSeparator ? 0x2000 + last - 0x80 : byte;
            literal += hexEscape (codePoint);
            // This skips the two continuation bytes the escape already covers.
            i += lineSeparator ? 2 : 0;
        }
        else
        {
            literal += static_cast<char> (byte);
        }
    }
    literal += '"';
    return juce::String::fromUTF8 (literal.data(), static_cast<int> (literal.size()));
}
} // namespace WebViewScripts
