#include "presets/PresetTestFiles.h"
#include "presets/UntrustedXml.h"
#include "support/HostileXml.h"
#include <clocale>
#include <expat.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Elements nested depth deep around the given innermost text.
juce::String nested (int depth, const juce::String& inside = {})
{
    return juce::String::repeatedString ("<a>", depth) + inside + juce::String::repeatedString ("</a>", depth);
}
} // namespace

// JUCE's parser recurses per element: text nested this deep, or hidden from a hand scanner, used to
// overflow the stack; a text full of references, attributes or names stalled it.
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
        { "references to characters XML forbids", "<a x=\"&#1;&#65535;\">&#x1F;&#55296;&#1114112;&#999999999999;</a>", true },
        { "65,536 references", "<a>" + juce::String::repeatedString ("&lt;", 65536) + "</a>", true },
        { "65,537 references", "<a>" + juce::String::repeatedString ("&lt;", 65537) + "</a>", false },
        // JUCE copies an attribute value once for every reference in it.
        { "text then 65,536 references in one value, 1 MiB", textThenReferences (786432, 65536), false },
        { "bytes times references in a value at 2^24", textThenReferences ((1 << 24) / 256 - 1024, 256), true },
        { "bytes times references in a value past 2^24", textThenReferences ((1 << 24) / 256 - 1023, 256), false },
        { "bytes times references at 2^24 over two values", "<r>" + juce::String::repeatedString (textThenReferences ((1 << 23) / 256 - 1024, 256), 2) + "</r>", true },
        { "bytes times references past 2^24 over two values", "<r>" + juce::String::repeatedString (textThenReferences ((1 << 23) / 256 - 1023, 256), 2) + "</r>", false },
        { "256 names", distinctNames (255), true },
        { "257 names", distinctNames (256), false },
        // Counted as JUCE's parser makes elements: one text between tags, however expat splits it.
        { "16,384 elements and texts", withEmptyElementsInText ("<r><b/></r>", 8191), true },
        { "16,385 elements and texts", withEmptyElementsInText ("<r>x<b/></r>", 8191), false },
        { "16,385 elements and texts split by comments", "<r>" + juce::String::repeatedString ("x<!---->", 16384) + "</r>", false },
        { "1 MiB", "<a>" + juce::String::repeatedString ("x", (1 << 20) - 7) + "</a>", true },
        { "1 MiB and one byte", "<a>" + juce::String::repeatedString ("x", (1 << 20) - 6) + "</a>", false },
        { "8,192 attributes", "<r>" + juce::String::repeatedString ("<a x=\"1\" y=\"2\"/>", 4096) + "</r>", true },
        { "8,193 attributes", "<r z=\"0\">" + juce::String::repeatedString ("<a x=\"1\" y=\"2\"/>", 4096) + "</r>", false },
        { "a declaration that names another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseUntrustedXml (c.text) != nullptr, c.parsed) << c.what;
}

// A folder's scan shares one budget of names between its files; the names it starts with are free.
TEST (UntrustedXml, ARunOfDocumentsBringsNoMoreNewNamesThanItsBudget)
{
    XmlNameBudget budget ({ "marivelt", "name" }, 500);
    const std::pair<juce::String, bool> documents[] {
        { presetWithNamesOfItsOwn (1, 250), true },
        { presetWithNamesOfItsOwn (1, 250), true }, // names it brought before are free
        { presetWithNamesOfItsOwn (2, 251), false },
        { presetWithNamesOfItsOwn (3, 250), true }, // what the refused one would have brought is not counted
        { presetWithNamesOfItsOwn (4, 1), false },
        { "<marivelt name=\"usual\"/>", true },
    };
    for (const auto& [text, parsed] : documents)
        EXPECT_EQ (parseUntrustedXml (text, &budget) != nullptr, parsed) << text.substring (0, 40);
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

// Each case is a document expat reads to the end that JUCE reads otherwise, next to its neighbours
// JUCE reads as expat does.
TEST (UntrustedXml, RefusesWhatJuceReadsOtherwiseThanExpat)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool parsed;
    };
    const auto nonAsciiName = juce::String (juce::CharPointer_UTF8 ("<r><a\xc3\xa9/><b/></r>"));
    const Case cases[] {
        // JUCE steps back over the instruction to read the text, then reads the instruction again for ever.
        { "an instruction followed by text", "<marivelt><?p?>x</marivelt>", false },
        { "an instruction, white space, a comment and an instruction before a reference to a space", "<a><?p?> <!--c--><?q?>&#32;</a>", false },
        { "text, then an instruction followed by text", "<a>x<?p?>y<b/></a>", false },
        { "an instruction followed by an element", "<a><?p?> <b/></a>", true },
        { "an instruction followed by CDATA", "<a><?p?><![CDATA[x]]></a>", true },
        { "an instruction followed by white space and the end tag", "<a>x<?p?>\r\n\t</a>", true },
        { "instructions around the document element", "<?xml version=\"1.0\"?><?p?><a/><?q?>", true },
        // In the "C" locale JUCE's names are ASCII: it stops the name at the letter and notes an error,
        // which has it return nothing.
        { "a name character past ASCII in an element", nonAsciiName, false },
        { "a name character past ASCII in an attribute", juce::CharPointer_UTF8 ("<a x\xc3\xa9=\"1\"/>"), false },
        { "a character past ASCII in a value and in text", juce::CharPointer_UTF8 ("<a x=\"\xc3\xa9\">\xe5\x90\x8d</a>"), true },
        // JUCE reads twelve decimal or eight hexadecimal digits and takes the rest for text, and the
        // error it notes there clears one it noted before.
        { "a name past ASCII, then a reference longer than JUCE reads", nonAsciiName.replace ("<b/>", "<b x=\"&#99999999999999999999;\"/><c/>"), false },
        { "thirteen decimal digits", "<a x=\"&#0000000000065;\"/>", false },
        { "nine hexadecimal digits", "<a>&#x000000041;</a>", false },
        { "twenty digits for a character XML forbids", "<a>&#99999999999999999999;</a>", false },
        { "twelve decimal and eight hexadecimal digits", "<a x=\"&#000000000065;\">&#x00000041;&#x0010FFFF;&#999999999999;</a>", true },
        { "a long reference in a comment, CDATA and an instruction", "<a><!-- &#0000000000065; --><![CDATA[&#x000000041;]]><?p &#99999999999999999999;?></a>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (finishesWithin (std::chrono::seconds (20), [&] { return parseUntrustedXml (c.text) != nullptr; }), c.parsed) << c.what;
}

namespace
{
// Documents from small pieces in which JUCE's parser and expat have been seen to part: comments,
// processing instructions, CDATA, references of every kind and length, byte order marks, both
// quotes, names past ASCII and white space where either parser may skip it.
class DocumentGenerator
{
public:
    explicit DocumentGenerator (juce::int64 seed) : random (seed) {}

    juce::String document()
    {
        juce::String text;
        if (chance (10))
            text << juce::String::charToString (0xfeff);
        if (chance (3))
            text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        text << misc() << element (0) << misc();
        return text;
    }

private:
    bool chance (int oneIn) { return random.nextInt (oneIn) == 0; }

    template <size_t size>
    juce::String pick (const char* const (&choices)[size])
    {
        return juce::CharPointer_UTF8 (choices[random.nextInt (static_cast<int> (size))]);
    }

    juce::String name()
    {
        static const char* const names[] { "a", "b", "p", "VALUE", "x-y.z", "_q:r", "a1",
                                           "\xc3\xa9", "n\xc3\xa4me", "\xe5\x90\x8d", "x\xc2\xb7y", "a\xcc\x81", "\xd9\xa0x" };
        return pick (names);
    }

    juce::String reference()
    {
        static const char* const references[] {
            "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#65;", "&#x41;", "&#32;", "&#10;", "&#13;", "&#9;",
            "&#x3C;", "&#60;", "&#xe9;", "&#x1F3B9;", "&#000000000065;", "&#x00000041;",
            "&#0000000000065;", "&#x000000041;", "&#99999999999999999999;", "&#1;", "&#xFFFF;", "&#xD800;", "&#1114112;",
        };
        return pick (references);
    }

    // Text for inside the given quote (none: for content); without references for CDATA, where
    // they stand as written.
    juce::String text (juce::juce_wchar quote, bool withReferences = true)
    {
        static const char* const pieces[] { "x", "two words", " ", "\t", "\n", "\r\n", "\r", "]", ">", "?", "-", "/",
                                            "\xc3\xa9", "\xe3\x80\x80", "\xc2\xa0", "\xef\xbb\xbf" };
        juce::String result;
        for (int i = random.nextInt (4); --i >= 0;)
        {
            const auto piece = withReferences && chance (3) ? reference() : pick (pieces);
            result << (quote == 0 || ! piece.containsChar (quote) ? piece : juce::String ("&#34;"));
        }
        if (quote == 0 && chance (2))
            result << (chance (2) ? "'" : "\"");
        else if (quote != 0 && chance (2))
            result << (quote == '"' ? "'" : "\"");
        return result;
    }

    juce::String space() { return chance (2) ? juce::String() : pick ({ " ", "\n", "\t ", "\r\n" }); }

    juce::String instruction() { return "<?" + pick ({ "p", "x-y", "xml-stylesheet" }) + (chance (2) ? juce::String() : " " + text (0)) + "?>"; }

    juce::String comment() { return "<!--" + (chance (2) ? text (0) : juce::String ("<a>")) + "-->"; }

    juce::String misc()
    {
        juce::String result;
        for (int i = random.nextInt (3); --i >= 0;)
            result << space() << (chance (2) ? comment() : instruction()) << space();
        return result;
    }

    juce::String element (int depth)
    {
        const auto tag = name();
        auto result = "<" + tag;
        for (int i = random.nextInt (4); --i >= 0;)
        {
            const juce::juce_wchar quote = chance (2) ? '"' : '\'';
            result << " " << name() << space() << "=" << space() << quote << text (quote) << quote;
        }
        result << space();
        if (chance (4))
            return result + "/>";

        result << ">";
        for (int i = random.nextInt (6); --i >= 0;)
        {
            switch (random.nextInt (6))
            {
                case 0: result << (depth < 3 ? element (depth + 1) : text (0)); break;
                case 1: result << text (0); break;
                case 2: result << comment(); break;
                case 3: result << instruction(); break;
                case 4: result << "<![CDATA[" << text (0, false) << "<a>]]>"; break;
                default: result << space(); break;
            }
        }
        return result + "</" + tag + space() + ">";
    }

    juce::Random random;
};

// A tree as a line of text, for comparing expat's reading with JUCE's. Values and text are compared
// as the parsers can agree on them: JUCE keeps the white space in a value that XML makes spaces (a
// run of it is one space here), drops text that is only white space (text is compared without
// any), and keeps characters XML forbids that expat reads as U+FFFD.
juce::String comparable (const juce::String& value, bool dropWhiteSpace)
{
    juce::String result;
    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
        if ((dropWhiteSpace && juce::CharacterFunctions::isWhitespace (c)) || (c == ' ' && result.endsWithChar (' ')))
            continue;
        const bool xmlCharacter = (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) || (c >= 0x10000 && c <= 0x10ffff);
        result << juce::String::charToString (xmlCharacter ? c : 0xfffd);
    }
    return result;
}

juce::String describe (const juce::XmlElement& element)
{
    juce::String result (element.getTagName() + " {");
    for (int i = 0; i < element.getNumAttributes(); ++i)
        result << " " << element.getAttributeName (i) << "=[" << comparable (element.getAttributeValue (i), false) << "]";
    juce::String text;
    result << " } (";
    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            text << child->getText();
        else
            result << " " << describe (*child);
    }
    return result << " ) [" << comparable (text, true) << "]";
}

// The tree expat reads, built as JUCE's elements, or none where expat refuses the text.
struct ExpatTree
{
    static std::unique_ptr<juce::XmlElement> read (const juce::String& text)
    {
        ExpatTree tree;
        auto* parser = XML_ParserCreate ("UTF-8");
        XML_SetUserData (parser, &tree);
        XML_SetElementHandler (parser, enter, leave);
        XML_SetCharacterDataHandler (parser, addText);
        const bool read = XML_Parse (parser, text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8()), XML_TRUE) == XML_STATUS_OK;
        XML_ParserFree (parser);
        return read ? std::move (tree.root) : nullptr;
    }

    static void XMLCALL enter (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        auto& tree = *static_cast<ExpatTree*> (userData);
        auto* element = new juce::XmlElement (juce::String (juce::CharPointer_UTF8 (name)));
        for (; *attributes != nullptr; attributes += 2)
            element->setAttribute (juce::String (juce::CharPointer_UTF8 (attributes[0])), juce::String (juce::CharPointer_UTF8 (attributes[1])));
        if (tree.open.empty())
            tree.root.reset (element);
        else
            tree.open.back()->addChildElement (element);
        tree.open.push_back (element);
    }

    static void XMLCALL leave (void* userData, const XML_Char*) { static_cast<ExpatTree*> (userData)->open.pop_back(); }

    static void XMLCALL addText (void* userData, const XML_Char* text, int length)
    {
        auto& tree = *static_cast<ExpatTree*> (userData);
        if (! tree.open.empty())
            tree.open.back()->addTextElement (juce::String::fromUTF8 (text, length));
    }

    std::unique_ptr<juce::XmlElement> root;
    std::vector<juce::XmlElement*> open;
};

// A document with references to characters XML forbids, as expat is to read it.
juce::String withForbiddenReferencesAsReplacementCharacters (const juce::String& text)
{
    return text.replace ("&#1;", "&#xFFFD;").replace ("&#xFFFF;", "&#xFFFD;").replace ("&#xD800;", "&#xFFFD;").replace ("&#1114112;", "&#xFFFD;");
}

// The process's locale decides which characters JUCE's parser takes into names and skips as white space.
class ScopedCharacterLocale
{
public:
    explicit ScopedCharacterLocale (const char* name) : previous (std::setlocale (LC_CTYPE, nullptr)), set (std::setlocale (LC_CTYPE, name) != nullptr) {}
    ~ScopedCharacterLocale() { std::setlocale (LC_CTYPE, previous.c_str()); }
    bool wasSet() const { return set; }

private:
    std::string previous;
    bool set;
};
} // namespace

// Every document the gate hands on, JUCE reads as the same tree expat reads.
TEST (UntrustedXml, WhatItAcceptsJuceReadsAsExpatDoes)
{
    for (const auto* locale : { "C", "C.UTF-8" })
    {
        const ScopedCharacterLocale scopedLocale (locale);
        if (! scopedLocale.wasSet())
            continue;

        constexpr int documents = 20000;
        int accepted = 0;
        // The first document whose trees differ, with both trees; empty when none does.
        const auto difference = finishesWithin (std::chrono::seconds (60), [&]() -> juce::String {
            DocumentGenerator generator (41);
            for (int i = 0; i < documents; ++i)
            {
                const auto text = generator.document();
                const auto juceTree = parseUntrustedXml (text);
                if (juceTree == nullptr)
                    continue;

                ++accepted;
                const auto expatTree = ExpatTree::read (withForbiddenReferencesAsReplacementCharacters (text));
                const auto expatReading = expatTree == nullptr ? juce::String ("(refused)") : describe (*expatTree);
                if (describe (*juceTree) != expatReading)
                    return text + "\nJUCE:  " + describe (*juceTree) + "\nexpat: " + expatReading;
            }
            return {};
        });
        EXPECT_EQ (difference, "") << locale;
        // Enough of the documents pass for the run to mean something.
        EXPECT_GT (accepted, documents / 10) << locale;
    }
}
