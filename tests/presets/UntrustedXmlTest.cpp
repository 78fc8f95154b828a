#include "presets/UntrustedXml.h"
#include "support/HostileXml.h"
#include <gtest/gtest.h>

namespace
{
// Elements nested depth deep around the given innermost text.
juce::String nested (int depth, const juce::String& inside = {})
{
    return juce::String::repeatedString ("<a>", depth) + inside + juce::String::repeatedString ("</a>", depth);
}
} // namespace

// JUCE's parser recurses per element: text nested this deep, or hidden from a hand scanner, used to
// overflow the stack; a text full of references or attributes stalled it.
TEST (UntrustedXml, ReadsOnlyWhatExpatReadsToTheEndShallowAndWithoutDocumentType)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool parsed;
    };
    const Case cases[] {
        { "100,000 levels", nested (100000), false },
        { "100,000 levels left open", juce::String::repeatedString ("<a>", 100000), false },
        { "64 levels", nested (64), true },
        { "65 levels", nested (65), false },
        { "63 levels around an element that closes itself", nested (63, "<b/>"), true },
        { "64 levels around an element that closes itself", nested (64, "<b/>"), false },
        { "siblings do not nest", "<r>" + juce::String::repeatedString ("<a></a><b x=\"1\"/>", 1000) + "</r>", true },
        { "tags in a comment", nested (10, "<!--" + juce::String::repeatedString ("<a>", 100) + "-->"), true },
        { "tags in CDATA", nested (10, "<![CDATA[" + juce::String::repeatedString ("<a>", 100) + "]]>"), true },
        { "tags in a processing instruction", "<?xml version=\"1.0\"?><?x <a><a><a>?>" + nested (62), true },
        { "'>', '/' and the other quote in both kinds of quotes", nested (60, "<b x=\"/>'\" y='>\"/'><c z=\"/\"/></b>"), true },
        { "quotes do not hide real depth", juce::String::repeatedString ("<a q=\"'\" r='\"'>", 65) + juce::String::repeatedString ("</a>", 65), false },
        { "a comment with a double quote in a start tag", nestedBehindQuotedComment(), false },
        { "a comment with a single quote in a start tag", "<q <!-- ' -->>" + nested (100000), false },
        { "a processing instruction with a quote in a start tag", "<q <?x \"?>>" + nested (100000) + "</q>", false },
        { "a comment in a start tag, however shallow", "<a <!-- c -->/>", false },
        { "'<' in an attribute value", "<a x=\"<b>\"/>", false },
        { "a document type", "<!DOCTYPE a><a/>", false },
        { "a document type after a comment", "<!-- c --><!DOCTYPE a [<!ENTITY e \"<a><a>\">]><a>&e;</a>", false },
        { "an entity nothing declares", "<a>&e;</a>", false },
        { "text after the document", "<a/>junk", false },
        { "no markup at all", "plain text", false },
        { "nothing", "", false },
        { "references to characters XML forbids", "<a x=\"&#1;&#65535;\">&#x1F;&#55296;&#1114112;&#99999999999999999999;</a>", true },
        { "65,536 references", "<a x=\"" + juce::String::repeatedString ("&lt;", 65536) + "\"/>", true },
        { "65,537 references", "<a x=\"" + juce::String::repeatedString ("&lt;", 65537) + "\"/>", false },
        { "8,192 attributes", "<r>" + juce::String::repeatedString ("<a x=\"1\" y=\"2\"/>", 4096) + "</r>", true },
        { "8,193 attributes", "<r z=\"0\">" + juce::String::repeatedString ("<a x=\"1\" y=\"2\"/>", 4096) + "</r>", false },
        { "a declaration that names another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseUntrustedXml (c.text) != nullptr, c.parsed) << c.what;
}

// Preset files, host states and the standalone's settings all come from JUCE's writer, which
// writes a control character or U+FFFF as a reference that XML forbids.
TEST (UntrustedXml, EverythingJucesWriterWritesReadsBackUnchanged)
{
    const juce::String names[] {
        "plain", "<&>\"'", "]]> -- ?>", "tab\tline\nreturn\r", "\x01 control \x1f",
        juce::CharPointer_UTF8 ("Caf\xc3\xa9 \xef\xbf\xbf \xef\xbf\xbe \xf0\x9f\x8e\xb9"),
    };
    for (const auto& name : names)
    {
        juce::XmlElement root ("MARIVELT");
        root.setAttribute ("name", name);
        auto* entry = root.createNewChildElement ("VALUE");
        entry->setAttribute ("val", name);
        entry->createNewChildElement ("DEVICESETUP")->addTextElement (name);

        for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
        {
            const auto parsed = parseUntrustedXml (root.toString (format));
            ASSERT_NE (parsed, nullptr) << name;
            EXPECT_EQ (parsed->getStringAttribute ("name"), name);
            EXPECT_EQ (parsed->getFirstChildElement()->getStringAttribute ("val"), name);
        }
    }
}
