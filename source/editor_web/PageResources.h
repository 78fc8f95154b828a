#pragma once

#include "WebView.h"

// The resource provider's rule over a ZIP archive in memory: an entry is served only under its exact
// name, with a type by its suffix; the start page gets the edition marker. Nothing outside the
// archive is ever reached. The archive is opened anew for each request and read in place.
namespace PageResources
{
inline constexpr const char* startPage = "marivelt-live.html";
inline constexpr const char* editionMarker =
    "<head><script>document.documentElement.classList.add('marivelt-lite');window.MariveltZaza=true;</script>";

// path: what follows the resource-provider root, from its first "/", with any query.
std::optional<WebView::Resource> find (const void* archive, std::size_t archiveSize, const juce::String& path);

juce::String mimeTypeFor (const juce::String& lookupPath);
} // namespace PageResources
