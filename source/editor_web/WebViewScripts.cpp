#include "WebViewScripts.h"

namespace
{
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
} // namespace

namespace WebViewScripts
{
juce::String platformGlue (const juce::StringArray& nativeFunctionNames)
{
    const juce::StringArray globalEvents = nativeFunctionNames.isEmpty() ? juce::StringArray() : juce::StringArray ("__juce__invoke");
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
      emitByBackend: function (eventId, json) {
        const object = JSON.parse (json);
        if (listeners.has (eventId))
          for (const fn of listeners.get (eventId).values())
            fn (object);
      }
    }
  };
})();
)js")
        .replace ("FUNCTIONS", javascriptArray (nativeFunctionNames))
        .replace ("EVENTS", javascriptArray (globalEvents));
}

juce::String completion (int resultId, const juce::var& result)
{
    auto payload = std::make_unique<juce::DynamicObject>();
    payload->setProperty ("promiseId", resultId);
    payload->setProperty ("result", result);
    return "window.__JUCE__.backend.emitByBackend (\"__juce__complete\", "
         + javascriptStringLiteral (toStrictJson (juce::var (payload.release()))) + ");";
}

juce::String toStrictJson (const juce::var& value)
{
    // JUCE's JSON text is ASCII: everything else is written as \u escapes.
    const auto text = juce::JSON::toString (value, true).toStdString();
    std::string strict;
    strict.reserve (text.size() + 16);

    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString && c == '\\' && i + 1 < text.size())
        {
            // JUCE escapes every backslash, so each one here opens a pair.
            const char escaped = text[++i];
            strict += escaped == 'a' ? std::string ("\\u0007") : std::string { '\\', escaped };
        }
        else if (c == '"')
        {
            inString = ! inString;
            strict += c;
        }
        else if (! inString && text.compare (i, 9, "undefined") == 0)
        {
            strict += "null";
            i += 8;
        }
        else
        {
            strict += c;
        }
    }
    return juce::String (strict);
}

juce::String javascriptStringLiteral (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    std::string literal;
    literal.reserve (utf8.size() + 2);
    literal += '"';
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        const auto byte = static_cast<unsigned char> (utf8[i]);
        // U+2028 and U+2029 end a line inside a script in older engines.
        const auto last = i + 2 < utf8.size() ? static_cast<unsigned char> (utf8[i + 2]) : 0;
        const bool lineSeparator = byte == 0xE2 && static_cast<unsigned char> (utf8[i + 1]) == 0x80 && (last == 0xA8 || last == 0xA9);
        if (byte == '"' || byte == '\\')
        {
            literal += '\\';
            literal += static_cast<char> (byte);
        }
        else if (byte < 0x20 || byte == 0x7F || lineSeparator)
        {
            const int codePoint = lineSeparator ? 0x2000 + last - 0x80 : byte;
            literal += hexEscape (codePoint);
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
