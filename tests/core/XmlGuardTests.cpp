/*
 * Drives QuorXmlGuard with texts that must be refused set beside close neighbours that must pass.
 * The first three tests loop over tables of texts; the others check child elements against JUCE's
 * own parser, the size bound, the packed binary form and the moving away of unreadable files. The
 * size and depth limits are shared by the whole file, so the lengths of the texts only make sense
 * against them. Two tests write real files under the home directory, and the last one counts what
 * it finds there.
 */
#include <gtest/gtest.h>

#include "QuorXmlGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    using Problem = QuorXmlGuard::Problem;

    // The bounds are 65,536 bytes and 64 levels. The texts are sized around them: nested (30000)
    // takes 30,000 * 7 = 210,000 bytes and breaks both, nested (64) just fits, and nested (65) is
    // one level too deep.
    constexpr QuorXmlGuard::Limits limits { 64 << 10, 64 };

    // All openings come first and all closings after them, so nested (2) gives "<a><a></a></a>"
    // and `depth` is the deepest level reached.
    juce::String nested (int depth, const juce::String& open = "<a>", const juce::String& close = "</a>")
    {
        return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
    }

    juce::File home()    { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
}

// Each of these would reach, or crash, the framework's reader if the scan let it through.
TEST (XmlGuard, RefusesHostileTextsWithoutParsingThem)
{
    struct Case { const char* what; juce::String text; Problem::Kind kind; };

    // Where a text has more than one fault, the row names the one that has to win. Size goes
    // before depth in the first row, and an unquoted value goes before the 30,000 levels that
    // follow it, so that row expects malformed and not tooDeep.
    const Case cases[] = {
        { "30,000 nested elements", nested (30000), Problem::tooLarge },
        { "30,000 nested elements within the size", nested (30000), Problem::tooDeep },
        { "200,000 open elements, never closed", juce::String::repeatedString ("<a>", 200000), Problem::tooDeep },
        { "one level too deep", nested (65), Problem::tooDeep },
        { "nesting behind an unquoted attribute value", "<r><a b=c\">" + nested (30000, "<b>", "") + "\"/></r>", Problem::malformed },
        { "nesting inside an entity name", "<r>&" + nested (30000, "<b>", "") + ";</r>", Problem::malformed },
        { "a self-closing tag inside a quoted value", "<r>" + nested (30000, "<a x=\"/>\">", "") + "</r>", Problem::tooDeep },
        { "a document type with entities", "<!DOCTYPE r [<!ENTITY x \"&x;&x;\">]><r>&x;</r>", Problem::malformed },
        { "a declaration inside an element", "<r><!ENTITY x \"y\"></r>", Problem::malformed },
        { "an end tag first", "</a>" + nested (30000), Problem::malformed },
        { "an unclosed comment", "<r><!-- " + nested (100), Problem::malformed },
        { "an unclosed element", "<r><a>", Problem::malformed },
        { "a bad character reference", "<r>&#0;</r>", Problem::malformed },
        { "a character reference beyond Unicode", "<r a=\"&#x110000;\"/>", Problem::malformed },
        { "a second document element", "<r/><s/>", Problem::malformed },
        { "no XML at all", "PROP\x01\x02", Problem::malformed },
        { "nothing", "", Problem::malformed },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Only the tooLarge row keeps the tight size bound. The others get 1,048,576 bytes;
        // otherwise a text such as the 200,000 open elements, 600,000 bytes long, would fail for
        // its size and its depth would never be tested.
        auto caseLimits = c.kind == Problem::tooLarge ? limits : QuorXmlGuard::Limits { 1 << 20, 64 };
        Problem problem;

        EXPECT_EQ (QuorXmlGuard::parse (c.text, caseLimits, &problem), nullptr);
        EXPECT_EQ (problem.kind, c.kind) << problem.description;
        // The scan alone has to give the same verdict as parse under the same limits.
        EXPECT_EQ (QuorXmlGuard::findProblem (c.text, caseLimits).kind, c.kind);
    }
}

// A settings file hands every value to the reader as it saves: markup it could not take must be told apart.
TEST (XmlGuard, TellsWhichTextsTheFrameworksReaderMayBeHanded)
{
    struct Case { const char* what; juce::String text; bool harmless; };

    // Harmless is wider than well-formed: "<b>bold<i>" passes although its elements stay open, and
    // a path passes at 210,008 bytes because it does not start as markup. Seventy hearts pass with
    // more than 64 "<" characters, but the "<3 >" pieces of the last row, each closed by a ">", do
    // not. The unknown-entity row opens 1 + 40 + 40 = 81 elements, while neither run of 40 would
    // pass 64 alone.
    const Case cases[] = {
        { "plain text", "Vertical", true },
        { "a path with deep markup after its start", "/home/u/" + nested (30000), true },
        { "text that only starts like markup", "<3 thanks", true },
        { "a few tags, not well-formed", "<b>bold<i>", true },
        { "well-formed markup", "<modifiedRows a=\"1\"/>", true },
        { "deep markup, never closed, after blanks", "  " + juce::String::repeatedString ("<a>", 100000), false },
        { "deep markup behind an unknown entity", "<r>&x;" + nested (40, "<b>", "") + nested (40, "<c>", "") + "</r>", false },
        { "a short declaration of entities", "<!DOCTYPE r [<!ENTITY x \"&x;&x;\">]><r>&x;</r>", false },
        { "a document type whose subset declares nothing", "<!DOCTYPE r [<!ELEMENT r ANY>]><r/>", false },
        { "a comment alone", "<!-- draft -->", true },
        { "a document type without a subset", "<!DOCTYPE x><x/>", true },
        { "a line of 70 hearts", juce::String::repeatedString ("<3", 70), true },
        { "markup followed by text", "<b>Sam</b> from the band", true },
        { "deep markup behind a comment", "<!-- draft -->" + juce::String::repeatedString ("<a>", 100000), false },
        { "hearts that open elements in the reader", "<x>" + juce::String::repeatedString ("<3 >", 100000), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (QuorXmlGuard::isHarmlessToReader (c.text, limits), c.harmless) << c.what;
}

TEST (XmlGuard, LetsThroughWhatTheSystemsOwnFilesHold)
{
    // Some of these stray from strict XML and must still pass: the names in <1 and <32 start with
    // a digit. The last two rows guard the depth count: 64 levels is the deepest text allowed, and
    // 1,000 self-closed siblings must not add up to depth.
    const juce::String texts[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<CATEGORY>\r\n  <1 Name=\"Keys\"/>\r\n  <32 Name=\"User\"/>\r\n</CATEGORY>\r\n",
        "<PROPERTIES><VALUE name=\"KnobBehavior\" val=\"Rotary\"/><VALUE name=\"x\"><inner a='1'/></VALUE></PROPERTIES>",
        "<!-- before --><r a = 'x &amp; &lt;y&gt; &quot;&apos; &#233; &#x1F600;'>text &amp; more<![CDATA[<not> &markup]]>"
        "<?pi here?><!-- <a> inside a comment --></r><!-- after -->\n",
        "<PLUGINSETTINGS pluginInstanceIsActive=\"1\"/>",
        nested (64),
        "<r>" + nested (1000, "<a/>", "") + "</r>",
    };

    for (const auto& text : texts)
    {
        Problem problem;
        auto element = QuorXmlGuard::parse (text, limits, &problem);
        EXPECT_NE (element, nullptr) << text.substring (0, 80) << ": " << problem.description;
    }

    // Index 2 is the row made of two adjacent literals, which the compiler joins into one text; a
    // row inserted above it would shift this check. Decoding turns &#233; into the UTF-8 bytes c3
    // a9 and &#x1F600; into f0 9f 98 80.
    auto root = QuorXmlGuard::parse (texts[2], limits);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getStringAttribute ("a"), juce::String::fromUTF8 ("x & <y> \"' \xc3\xa9 \xf0\x9f\x98\x80"));
}

TEST (XmlGuard, ReadsTheDocumentElementsChildrenAsTheFrameworksReaderDoes)
{
    // Holds what a simple splitter would get wrong: an element inside a comment, a "/>" inside a
    // quoted value, and `val` beside `VAL`. The first child has three attributes, and a store that
    // ignored case would keep only two.
    const juce::String text = "<?xml version=\"1.0\"?>\n<ROOT a=\"0\">\n  <!-- <NOT/> -->\n"
                              "  <VALUE name=\"x\" val=\"&lt;b&gt; &amp; &#233;&#x263A; &quot;&apos;\" VAL='&gt;'/>\n"
                              "  <VALUE name=\"\u00e9t\u00e9\"><inner b=\"/&gt;\"><deeper/></inner></VALUE>\n</ROOT>\n";

    const auto children = QuorXmlGuard::readChildren (text, limits);
    const auto framework = juce::parseXML (text);
    ASSERT_EQ (children.size(), 2u);
    ASSERT_EQ (framework->getNumChildElements(), 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto& child = children[(size_t) i];
        const auto* expected = framework->getChildElement (i);
        EXPECT_EQ (child.tag, expected->getTagName());
        ASSERT_EQ (child.attributes.size(), expected->getNumAttributes());

        for (int a = 0; a < expected->getNumAttributes(); ++a)
            EXPECT_EQ (child.attributes[expected->getAttributeName (a)], expected->getAttributeValue (a)) << i << ": " << a;

        // The offsets count UTF-8 bytes from the start of the text, with endByte just past the
        // element. The second child's name has letters of more than one byte, so an end counted in
        // characters would cut its closing tag short.
        const auto span = juce::String::fromUTF8 (text.toRawUTF8() + child.startByte, child.endByte - child.startByte);
        EXPECT_TRUE (span.startsWith ("<VALUE name=") && span.endsWith (i == 0 ? "/>" : "</VALUE>")) << span;
    }

    EXPECT_TRUE (QuorXmlGuard::readChildren (nested (65), limits).empty()) << "a refused text has none";
}

TEST (XmlGuard, TheSizeBoundHoldsToTheByte)
{
    const juce::String open = "<r>", close = "</r>";
    // The two tags take 3 + 4 = 7 bytes, so 65,529 letters fill the text to exactly 65,536 bytes.
    auto atBound = open + juce::String::repeatedString ("x", (int) limits.maxBytes - 7) + close;
    ASSERT_EQ (atBound.getNumBytesAsUTF8(), limits.maxBytes);

    EXPECT_NE (QuorXmlGuard::parse (atBound, limits), nullptr);
    EXPECT_EQ (QuorXmlGuard::findProblem (atBound + " ", limits).kind, Problem::tooLarge);

    auto file = home().getChildFile ("bound.xml");
    ASSERT_TRUE (file.replaceWithText (atBound));
    EXPECT_NE (QuorXmlGuard::parse (file, limits), nullptr);
    // The bound also holds for the bytes on disk: the line end alone takes the file past it.
    ASSERT_TRUE (file.replaceWithText (atBound + "\n"));
    Problem problem;
    EXPECT_EQ (QuorXmlGuard::parse (file, limits, &problem), nullptr);
    EXPECT_EQ (problem.kind, Problem::tooLarge);
}

TEST (XmlGuard, UnpacksTheFrameworksPackedFormBeforeCheckingIt)
{
    // Builds the layout that copyXmlToBinary writes: a marker, the text's length, the text and a
    // zero byte. The length is passed separately so that a test can claim one that does not match
    // the text.
    auto pack = [] (const juce::String& text, int claimedLength)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (claimedLength);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    };

    auto packedElement = [] (const juce::MemoryBlock& block)
    {
        return QuorXmlGuard::parsePacked (block.getData(), block.getSize(), limits);
    };

    juce::MemoryBlock framework;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("PLUGINSETTINGS"), framework);
    ASSERT_NE (packedElement (framework), nullptr);
    EXPECT_TRUE (packedElement (framework)->hasTagName ("PLUGINSETTINGS"));

    auto deep = nested (30000);
    EXPECT_EQ (packedElement (pack (deep, deep.length())), nullptr);
    EXPECT_EQ (packedElement (pack (deep, 0x7fffffff)), nullptr) << "a length beyond the data";
    EXPECT_EQ (packedElement (pack ("<a/>", -4)), nullptr);
    EXPECT_EQ (packedElement (pack ("<a/>", 0)), nullptr);
    // Eight bytes hold just the marker and the length, with no text behind them.
    EXPECT_EQ (QuorXmlGuard::parsePacked (framework.getData(), 8, limits), nullptr);
    EXPECT_NE (packedElement (pack ("<a/>  ", 4)), nullptr) << "only the claimed text counts";
}

TEST (XmlGuard, UnreadableFilesAreKeptAsideUnderNamesOfTheirOwn)
{
    // The count at the end needs this folder to hold no .unreadable files from an earlier run.
    auto folder = home().getChildFile ("aside");
    auto file = folder.getChildFile ("Some.prefs");
    ASSERT_TRUE (folder.createDirectory());

    // True means that the path can be used from here on: nothing is there, the file is readable,
    // or it has been moved away.
    EXPECT_TRUE (QuorXmlGuard::setAsideIfUnreadable (file, "PROPERTIES", limits)) << "a missing file";

    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES/>"));
    EXPECT_TRUE (QuorXmlGuard::setAsideIfUnreadable (file, "PROPERTIES", limits));
    EXPECT_TRUE (file.existsAsFile()) << "a readable file stays";

    // Each text fails for its own reason: over the limits, the wrong root element, an element left
    // open, and a valid element behind 70,000 blanks, which is past the 65,536 bytes allowed.
    const juce::String unreadable[] = { nested (30000), "<OTHER/>", "<PROPERTIES>", juce::String::repeatedString (" ", 70000) + "<PROPERTIES/>" };

    for (const auto& text : unreadable)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_TRUE (QuorXmlGuard::setAsideIfUnreadable (file, "PROPERTIES", limits));
        EXPECT_FALSE (file.exists());
    }

    auto kept = folder.findChildFiles (juce::File::findFiles, false, "Some.prefs*.unreadable");
    ASSERT_EQ (kept.size(), 4) << "each is kept under a name of its own";
    // "(" sorts before ".", so the numbered names come first and the plain name last. The plain
    // name went to the first file set aside, which is why it holds the first text of the array.
    kept.sort();
    EXPECT_EQ (kept[0].getFileName(), "Some.prefs(2).unreadable");
    EXPECT_EQ (kept.getLast().getFileName(), "Some.prefs.unreadable");
    EXPECT_EQ (kept.getLast().loadFileAsString(), nested (30000));
}
