/*
 * Turns a request path into an entry of the in-memory ZIP. The query is dropped and any leading
 * slashes are stripped, and an empty path becomes the start page. The entry is then read whole
 * into the returned resource, with a type chosen from its suffix.
 */
#include "PageResources.h"

namespace PageResources
{
std::optional<WebView::Resource> find (const void* archive, std::size_t archiveSize, const juce::String& path)
{
    // For example, "//css/a.css?v=2" becomes "css/a.css" once the loop below has removed both
    // slashes.
    auto lookupPath = path.upToFirstOccurrenceOf ("?", false, false);
    while (lookupPath.startsWithChar ('/'))
        lookupPath = lookupPath.substring (1);
    if (lookupPath.isEmpty())
        lookupPath = startPage;

    juce::MemoryInputStream archiveStream (archive, archiveSize, false);
    juce::ZipFile zip (archiveStream);
    // The match is case-sensitive and against the full stored name, so "CSS/a.css" does not find
    // "css/a.css".
    const int index = zip.getIndexOfFileName (lookupPath, false);
    if (index < 0)
        return std::nullopt;

    const std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (index));
    if (entry == nullptr)
        return std::nullopt;

    juce::MemoryBlock bytes;
    entry->readIntoMemoryBlock (bytes);
    if (lookupPath == startPage)
    {
        // Every "<head>" in the text is replaced, and each copy of the marker itself begins with
        // "<head>"; the block's bytes are then overwritten with the longer text.
        const auto marked = bytes.toString().replace ("<head>", editionMarker);
        bytes.replaceAll (marked.toRawUTF8(), marked.getNumBytesAsUTF8());
    }

    WebView::Resource resource;
    const auto* first = static_cast<const std::byte*> (bytes.getData());
    resource.data.assign (first, first + bytes.getSize());
    resource.mimeType = mimeTypeFor (lookupPath);
    return resource;
}

juce::String mimeTypeFor (const juce::String& lookupPath)
{
    static constexpr std::pair<const char*, const char*> types[] {
        { ".html", "text/html" },        { ".css", "text/css" },   { ".png", "image/png" },
        { ".json", "application/json" }, { ".svg", "image/svg+xml" }, { ".woff2", "font/woff2" },
    };
    for (const auto& [suffix, type] : types)
        if (lookupPath.endsWith (suffix))
            return type;
    // Any suffix not listed, ".js" among them, is served as JavaScript.
    return "text/javascript";
}
} // namespace PageResources
