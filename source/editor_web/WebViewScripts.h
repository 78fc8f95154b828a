#pragma once

#include <juce_core/juce_core.h>

// The scripts the web view runs in the page: the glue that JUCE's frontend library expects at
// document start, and the delivery of a native function's result.
namespace WebViewScripts
{
// `window.__JUCE__`: its postMessage over the page's message handler (put there by the page's
// extension), its backend object and the six initialisation arrays, naming the given native
// functions where that handler is there, and none where it is not.
juce::String platformGlue (const juce::StringArray& nativeFunctionNames);

// The event "__juce__complete" that resolves the page's promise resultId with the result (strict JSON).
juce::String completionEvent (int resultId, const juce::String& resultJson);

// The scripts of the calls the page's extension makes of the glue, for pages shown without the
// extension (the page tests' browser).
// Delivers a completion event; the page keeps its result under the serial for repeatedCompletion.
juce::String completion (const juce::String& completionEventJson, int serial);
// Resolves the page's promise resultId with the result it kept under the serial, as it parsed it
// then. A page that kept another asks for the result again with the event "__juce__resend" {promiseId}.
juce::String repeatedCompletion (int resultId, int serial);

// JSON text that JSON.parse accepts for any value: non-finite numbers and values JSON has not (void,
// undefined) become null, control characters \u escapes. JUCE's writer does neither and is slower.
juce::String toStrictJson (const juce::var& value);

// A double-quoted JavaScript string literal holding exactly the given text.
juce::String javascriptStringLiteral (const juce::String& text);
} // namespace WebViewScripts
