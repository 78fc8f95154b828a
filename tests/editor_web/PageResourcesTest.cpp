/*
 * Tests how PageResources::find serves files out of a zip archive held in memory, both the
 * compiled page archive and small archives built here. A request matches an exact entry name once
 * the query is dropped and extra leading slashes collapse. The start page gets the edition marker
 * in place of each <head>, the MIME type follows the file's ending, and anything else, including
 * bytes that are no archive, gives nothing. Entries are also read straight from the zip, so raw
 * sizes can be compared with what is served.
 */
#include "editor_web/PageArchive.h"
#include "editor_web/PageResources.h"
#include <gtest/gtest.h>

namespace
{
juce::String text (const WebView::Resource& resource)
{
    // The resource bytes are read as UTF-8 text of exactly their length.
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (resource.data.data()), static_cast<int> (resource.data.size()));
}

std::optional<WebView::Resource> fromCompiledArchive (const juce::String& path)
{
    return PageResources::find (PageArchive::data(), PageArchive::size(), path);
}

// Reads an entry with ZipFile directly, bypassing PageResources, so its bytes are the packed ones
// without any marker; an entry that yields no stream gives an empty block.
juce::MemoryBlock storedEntry (const juce::String& name)
{
    juce::MemoryInputStream stream (PageArchive::data(), PageArchive::size(), false);
    juce::ZipFile zip (stream);
    juce::MemoryBlock bytes;
    if (std::unique_ptr<juce::InputStream> entry { zip.createStreamForEntry (zip.getIndexOfFileName (name)) })
        entry->readIntoMemoryBlock (bytes);
    return bytes;
}

// A small archive of stored entries, as the build packs them.
juce::MemoryBlock fixtureArchive (std::initializer_list<std::pair<const char*, const char*>> entries)
{
    // Compression level 0 stores entries uncompressed, like the compiled archive; the builder
    // takes ownership of each stream, and each stream keeps its own copy of the text.
    juce::ZipFile::Builder builder;
    for (const auto& [name, content] : entries)
        builder.addEntry (new juce::MemoryInputStream (content, std::strlen (content), true), 0, name, juce::Time());
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}
} // namespace

TEST (PageResources, ServesTheCompiledArchiveByExactName)
{
    const auto stored = storedEntry ("marivelt-live.html");
    ASSERT_GT (stored.getSize(), 0u);
    const auto startPage = fromCompiledArchive ("/marivelt-live.html?design=3");
    ASSERT_TRUE (startPage.has_value());
    EXPECT_EQ (startPage->mimeType, "text/html");
    EXPECT_EQ (startPage->data.size(), stored.getSize() + 98); // the 104-character marker replaces "<head>"
    EXPECT_TRUE (text (*startPage).contains (PageResources::editionMarker));

    // An empty path means the start page, the query is ignored, and extra leading slashes
    // collapse.
    for (const auto* sameStartPage : { "/", "/?design=3", "///marivelt-live.html" })
    {
        SCOPED_TRACE (sameStartPage);
        const auto resource = fromCompiledArchive (sameStartPage);
        ASSERT_TRUE (resource.has_value());
        EXPECT_EQ (resource->data, startPage->data);
        EXPECT_EQ (resource->mimeType, "text/html");
    }

    // Two leading slashes and a query string still resolve to the packed library file.
    const auto library = fromCompiledArchive ("//juce/index.js?v=3");
    ASSERT_TRUE (library.has_value());
    EXPECT_EQ (library->mimeType, "text/javascript");
    EXPECT_EQ (library->data.size(), storedEntry ("juce/index.js").getSize()); // no marker outside the start page
    EXPECT_TRUE (fromCompiledArchive ("/juce/check_native_interop.js").has_value());

    // Names match exactly: no case folding, no percent decoding, no dot segments, no folder names,
    // no trailing slash or leading space, and only names that are in the archive.
    for (const auto* nothing : { "/Juce/index.js", "/MARIVELT-LIVE.HTML", "/juce/", "/juce", "/../juce/index.js", "/juce/../juce/index.js",
                                 "/%6Auce/index.js", "/juce%2Findex.js", "/etc/passwd", "//etc/passwd", "/assets/marivelt-controls/wheel.png",
                                 "/marivelt-live.html/", " /marivelt-live.html" })
    {
        SCOPED_TRACE (nothing);
        EXPECT_FALSE (fromCompiledArchive (nothing).has_value());
    }
    // A path of 20000 nested segments gives nothing.
    EXPECT_FALSE (fromCompiledArchive ("/" + juce::String::repeatedString ("a/", 20000) + "x.js").has_value());
}

TEST (PageResources, TheArchiveIsPackedAsThePageNeedsIt)
{
    juce::MemoryInputStream stream (PageArchive::data(), PageArchive::size(), false);
    juce::ZipFile zip (stream);
    ASSERT_GT (zip.getNumEntries(), 0);
    juce::int64 contentBytes = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& name = zip.getEntry (i)->filename;
        EXPECT_FALSE (name.endsWithChar ('/')) << "folder entry " << name;
        // Every entry name keeps to letters, digits, dot, slash, hyphen and underscore.
        EXPECT_TRUE (name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789./-_")) << name;
        // Sums the uncompressed sizes; stored entries plus zip headers must make the archive
        // larger than this total.
        contentBytes += zip.getEntry (i)->uncompressedSize;
    }
    // Stored entries: the archive is larger than its contents, never compressed below them.
    EXPECT_GT (static_cast<juce::int64> (PageArchive::size()), contentBytes);
}

TEST (PageResources, TypeBySuffixInTableOrder)
{
    // The name's ending decides, case-sensitively, so a.html.js is JavaScript; any ending not in
    // the table, including .ttf, .md and .PNG, falls back to text/javascript.
    const std::pair<const char*, const char*> cases[] {
        { "a.html", "text/html" },   { "a/b.css", "text/css" },       { "x.png", "image/png" },     { "m.json", "application/json" },
        { "i.svg", "image/svg+xml" }, { "f.woff2", "font/woff2" },    { "f.ttf", "text/javascript" }, { "n.js", "text/javascript" },
        { "README.md", "text/javascript" }, { "x.PNG", "text/javascript" }, { "a.html.js", "text/javascript" },
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ (PageResources::mimeTypeFor (path), type) << path;
}

TEST (PageResources, MarksTheStartPageOnlyWhereItHasAHead)
{
    const auto archive = fixtureArchive ({ { "marivelt-live.html", "<html><head></head><body><head></body></html>" },
                                          { "plain.html", "<head>" },
                                          { "assets/deep/data.json", "{}" } });
    // Every <head> in the start page is replaced, even the stray one inside the body, and the rest
    // of the page is kept as it was.
    const auto twice = PageResources::find (archive.getData(), archive.getSize(), "/");
    ASSERT_TRUE (twice.has_value());
    EXPECT_EQ (text (*twice), juce::String ("<html>") + PageResources::editionMarker + "</head><body>" + PageResources::editionMarker + "</body></html>");

    // Other HTML files are served as packed, with no marker.
    const auto other = PageResources::find (archive.getData(), archive.getSize(), "/plain.html");
    ASSERT_TRUE (other.has_value());
    EXPECT_EQ (text (*other), "<head>");

    // Entries in nested folders are found as well, with the query dropped and the type taken from
    // the ending.
    const auto nested = PageResources::find (archive.getData(), archive.getSize(), "/assets/deep/data.json?x=1");
    ASSERT_TRUE (nested.has_value());
    EXPECT_EQ (nested->mimeType, "application/json");

    // A start page without a <head> is served unchanged rather than refused.
    const auto headless = fixtureArchive ({ { "marivelt-live.html", "<html><body>no head</body></html>" } });
    const auto unchanged = PageResources::find (headless.getData(), headless.getSize(), "/marivelt-live.html");
    ASSERT_TRUE (unchanged.has_value());
    EXPECT_EQ (text (*unchanged), "<html><body>no head</body></html>");
}

TEST (PageResources, BytesThatAreNoArchiveServeNothing)
{
    // Bytes that are not a zip archive give no resource for any path, and neither does a length of
    // zero.
    const char garbage[] = "this is not a zip archive at all, just bytes";
    for (const auto* path : { "/", "/marivelt-live.html", "/juce/index.js" })
        EXPECT_FALSE (PageResources::find (garbage, sizeof (garbage), path).has_value()) << path;
    EXPECT_FALSE (PageResources::find (garbage, 0, "/").has_value());
}
