/*
 * Decides whether XML text may reach juce::XmlDocument, by first walking it with a scanner that
 * loops and only counts depth. findProblem and readChildren both run that scanner, the second also
 * collecting the document element's children with their byte positions. The parse functions build
 * a tree only after the scan has passed, whether the text came from a string, a file or a packed
 * block. Inside the scanner one position, p, moves forward through the text: a step that fails
 * records the problem and returns false, and its callers return at once.
 */
#include "QuorXmlGuard.h"
#include "QuorFileReader.h"

#include <cstring>

namespace
{
    using Problem = QuorXmlGuard::Problem;
    using Chars = juce::String::CharPointerType;

    constexpr juce::uint32 packedXmlMagic = 0x21324356;

    /** Walks the text once, counting open elements instead of recursing into them. */
    class Scanner
    {
    public:
        /** `children`, when given, receives the document element's children as they are scanned. */
        Scanner (Chars text, int maxDepthAllowed, std::vector<QuorXmlGuard::Child>* children = nullptr)
            : p (text), textStart (text), maxDepth (maxDepthAllowed), childrenFound (children) {}

        // Expects blanks and comments, one element, blanks and comments again, then the end of the
        // text. A problem recorded by a step wins over the general message, which covers the cases
        // where no step failed: `<a/>b` scans its element well and is refused for the b.
        Problem scan()
        {
            if (*p == 0xfeff)   // a byte-order mark
                ++p;

            if (! skipMisc())
                return problem;

            if (*p != '<' || p[1] == '/' || ! scanDocumentElement())
                return problem.kind != Problem::none ? problem : malformed ("no document element");

            if (! skipMisc() || ! p.isEmpty())
                return problem.kind != Problem::none ? problem : malformed ("text after the document element");

            return {};
        }

    private:
        // The framework's name characters: ASCII letters, digits and "_-:.", and from U+00A0 on
        // the letters and digits (U+0080 to U+009F are none).
        static bool isNameChar (juce::juce_wchar c)
        {
            if (c < 0x80)
                return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                       || c == '_' || c == '-' || c == ':' || c == '.';

            return c >= 0xa0 && juce::CharacterFunctions::isLetterOrDigit (c);
        }

        static bool isSpace (juce::juce_wchar c)    { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        bool startsWith (const char* text) const
        {
            // Works on a copy, so p stays put even on a match. The text's closing null differs
            // from every character sought, which stops the walk at the end.
            auto q = p;

            for (; *text != 0; ++text, ++q)
                if (*q != (juce::juce_wchar) (unsigned char) *text)
                    return false;

            return true;
        }

        bool skipPast (const char* terminator)
        {
            auto found = p.indexOf (juce::CharPointer_ASCII (terminator));

            if (found < 0)
                return fail (malformed ("unterminated " + juce::String (terminator)));

            // The index found counts characters from p, and so does the advance; strlen's bytes
            // can be added only because the terminators are ASCII.
            p += found + (int) std::strlen (terminator);
            return true;
        }

        void skipSpace()
        {
            while (isSpace (*p))
                ++p;
        }

        // Blanks, comments and processing instructions, before or after the document element.
        bool skipMisc()
        {
            for (;;)
            {
                skipSpace();

                // Comments are tried before the bare `<!` because they begin with it too; what is
                // left for that branch, `<!DOCTYPE` included, is refused, which is how a DTD is
                // kept out.
                if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else if (startsWith ("<!"))
                {
                    return fail (malformed ("a document type declaration"));
                }
                else
                {
                    return true;
                }
            }
        }

        bool scanDocumentElement()
        {
            // Counts the elements now open. Each turn of the loop starts with p on a tag's '<':
            // for `<a><b>x</b></a>` the count runs 1, 2, 1, 0, and 0 ends the walk.
            int depth = 0;

            for (;;)
            {
                auto tagStart = p;
                auto closesChild = false;

                if (p[1] == '/')
                {
                    if (! scanEndTag())
                        return false;

                    // Back at 1 only the document element is open, so the tag just read ended one
                    // of its children.
                    closesChild = --depth == 1;
                }
                else
                {
                    bool isEmpty = false;
                    // Asked before this tag is counted: at depth 1 the new element is a direct
                    // child. Deeper elements do not touch `child`, so they cannot overwrite the
                    // one still waiting for its end tag.
                    auto opensChild = depth == 1 && childrenFound != nullptr;

                    if (opensChild)
                    {
                        // The previous child was moved out, so its tag, attributes and offsets
                        // must start afresh.
                        child = {};
                        child.startByte = byteOffset (tagStart);
                    }

                    if (! scanStartTag (isEmpty, opensChild ? &child : nullptr))
                        return false;

                    // A child such as `<b/>` has no end tag to wait for and is complete here.
                    closesChild = opensChild && isEmpty;

                    // The count rises only for an element left open, and is tested at once: with a
                    // limit of 64, the 65th open element ends the scan.
                    if (! isEmpty && ++depth > maxDepth)
                        return fail ({ Problem::tooDeep, "nested deeper than " + juce::String (maxDepth) + " elements" });
                }

                if (closesChild && childrenFound != nullptr)
                {
                    child.endByte = byteOffset (p);
                    childrenFound->push_back (std::move (child));
                }

                if (depth == 0)
                    return true;

                if (! scanContentUpToTag())
                    return false;
            }
        }

        // Text, references, comments, CDATA and processing instructions, up to the next tag.
        bool scanContentUpToTag()
        {
            // Leaves p on the '<' of the next start or end tag, as scanDocumentElement needs it.
            // The end of the text is a failure here, since at least the document element is still
            // open.
            for (;;)
            {
                auto c = *p;

                if (c == 0)
                    return fail (malformed ("an element is not closed"));

                if (c == '&')
                {
                    if (! scanReference())
                        return false;
                }
                else if (c != '<')
                {
                    ++p;
                }
                else if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->"))
                        return false;
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (! skipPast ("]]>"))
                        return false;
                }
                else if (startsWith ("<?"))
                {
                    if (! skipPast ("?>"))
                        return false;
                }
                else if (p[1] == '!')
                {
                    // Comments and CDATA sections, which also begin with `<!`, were taken above,
                    // so declarations such as `<!ENTITY` are what arrives here.
                    return fail (malformed ("a declaration inside an element"));
                }
                else
                {
                    return true;
                }
            }
        }

        bool scanName()
        {
            if (! isNameChar (*p))
                return fail (malformed ("a name is missing"));

            while (isNameChar (*p))
                ++p;

            return true;
        }

        bool scanEndTag()
        {
            p += 2;

            if (! scanName())
                return false;

            skipSpace();

            if (*p != '>')
                return fail (malformed ("an end tag is not closed"));

            ++p;
            return true;
        }

        // `element`, when given, receives the tag's name and its attributes, unescaped.
        bool scanStartTag (bool& isEmpty, QuorXmlGuard::Child* element)
        {
            auto nameStart = ++p;

            if (! scanName())
                return false;

            if (element != nullptr)
                element->tag = juce::String (nameStart, p);

            for (;;)
            {
                skipSpace();

                if (*p == '>')
                {
                    ++p;
                    return true;
                }

                if (*p == '/' && p[1] == '>')
                {
                    p += 2;
                    isEmpty = true;
                    return true;
                }

                // Whatever is not the end of the tag must be an attribute; a null or stray
                // character therefore fails in scanName, which also ends this loop on a text that
                // breaks off.
                if (! scanAttribute (element != nullptr ? &element->attributes : nullptr))
                    return false;
            }
        }

        bool scanAttribute (juce::StringPairArray* attributes)
        {
            auto nameStart = p;

            if (! scanName())
                return false;

            auto nameEnd = p;

            skipSpace();

            if (*p != '=')
                return fail (malformed ("an attribute has no value"));

            ++p;
            skipSpace();
            auto quote = *p;

            if (quote != '"' && quote != '\'')
                return fail (malformed ("an attribute value is not quoted"));

            // Unescaped only when asked for, into one stream: the framework's strings grow a few bytes at a time.
            juce::MemoryOutputStream value (0);
            // Start of the bytes not yet copied. Plain stretches are written whole, before
            // scanReference moves p, with the decoded characters between them: `a&amp;b` goes out
            // as `a`, `&` and `b`.
            auto runStart = ++p;
            auto keepRun = [&]
            {
                if (attributes != nullptr)
                    value.write (runStart.getAddress(), (size_t) (p.getAddress() - runStart.getAddress()));
            };

            for (; *p != quote;)
            {
                if (*p == 0 || *p == '<')
                    return fail (malformed ("an attribute value is not closed"));

                if (*p == '&')
                {
                    keepRun();

                    if (! scanReference())
                        return false;

                    if (attributes != nullptr)
                        value << juce::String::charToString (referencedCharacter);

                    runStart = p;
                }
                else
                {
                    ++p;
                }
            }

            keepRun();

            if (attributes != nullptr)
                attributes->set (juce::String (nameStart, nameEnd), value.toUTF8());

            ++p;
            return true;
        }

        // "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" or a numeric reference to a character.
        bool scanReference()
        {
            static constexpr std::pair<const char*, char> namedReferences[] = {
                { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' }
            };

            // The semicolon is part of each name, so `&amp` without it falls through and is
            // refused as unknown.
            for (auto [named, character] : namedReferences)
            {
                if (startsWith (named))
                {
                    p += (int) std::strlen (named);
                    referencedCharacter = (juce::juce_wchar) character;
                    return true;
                }
            }

            if (p[1] != '#')
                return fail (malformed ("an unknown entity"));

            p += 2;
            auto hex = *p == 'x';

            if (hex)
                ++p;

            juce::uint32 code = 0;
            int digits = 0;

            // Stops after eight digits, which keeps the sum within 32 bits however long the
            // reference is. `&#x41;` gives 4 * 16 + 1 = 65, an 'A'.
            for (; digits < 8; ++digits, ++p)
            {
                auto value = hex ? juce::CharacterFunctions::getHexDigitValue (*p)
                                 : (juce::CharacterFunctions::isDigit (*p) ? (int) (*p - '0') : -1);

                if (value < 0)
                    break;

                code = code * (hex ? 16u : 10u) + (juce::uint32) value;
            }

            // Rules out null, which would end the string, the surrogates and everything above the
            // last Unicode code point.
            auto isCharacter = code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);

            // Eight digits are one too many even with leading zeros: `&#00000065;` is refused,
            // `&#0000065;` passes.
            if (digits == 0 || digits > 7 || *p != ';' || ! isCharacter)
                return fail (malformed ("a bad character reference"));

            ++p;
            referencedCharacter = (juce::juce_wchar) code;
            return true;
        }

        static Problem malformed (const juce::String& what)    { return { Problem::malformed, "not well-formed XML: " + what }; }

        bool fail (Problem found)
        {
            problem = std::move (found);
            return false;
        }

        // Bytes, not characters: QuorSettingsFile cuts the raw UTF-8 text at these offsets, and an
        // accented letter can take two.
        int byteOffset (Chars at) const    { return (int) (at.getAddress() - textStart.getAddress()); }

        Chars p;
        const Chars textStart;
        const int maxDepth;
        std::vector<QuorXmlGuard::Child>* const childrenFound;
        QuorXmlGuard::Child child;
        juce::juce_wchar referencedCharacter = 0;
        Problem problem;
    };

    Problem tooLarge (size_t maxBytes)
    {
        return { Problem::tooLarge, "larger than " + juce::String ((juce::int64) maxBytes) + " bytes" };
    }

    Problem scan (const juce::String& text, QuorXmlGuard::Limits limits, std::vector<QuorXmlGuard::Child>* children)
    {
        // Measured first, so that a text over the limit never reaches the scanner.
        if (text.getNumBytesAsUTF8() > limits.maxBytes)
            return tooLarge (limits.maxBytes);

        return Scanner (text.getCharPointer(), limits.maxDepth, children).scan();
    }

    std::unique_ptr<juce::XmlElement> refuse (const Problem& found, Problem* problem)
    {
        if (problem != nullptr)
            *problem = found;

        return {};
    }
}

//==============================================================================
QuorXmlGuard::Problem QuorXmlGuard::findProblem (const juce::String& text, Limits limits)
{
    return scan (text, limits, nullptr);
}

std::vector<QuorXmlGuard::Child> QuorXmlGuard::readChildren (const juce::String& text, Limits limits, Problem* problem)
{
    std::vector<Child> children;
    auto found = scan (text, limits, &children);

    if (problem != nullptr)
        *problem = found;

    // Children collected before the failure are thrown away, so a refused text never yields a
    // partial list.
    if (found)
        return {};

    return children;
}

bool QuorXmlGuard::isHarmlessToReader (const juce::String& text, Limits limits)
{
    if (! text.trimStart().startsWithChar ('<'))
        return true;

    // Entities come only from a document type's internal subset; the reader expands them without bound.
    if (auto doctype = text.indexOf ("<!DOCTYPE"); doctype >= 0 && text.indexOfChar (doctype, '[') >= 0)
        return false;

    // Each element the reader enters takes a '<' and a '>' of its own.
    auto opening = 0, closing = 0;

    // The smaller count bounds the nesting: with a limit of 64, a thousand '<' and ten '>' cannot
    // nest past ten. The loop stops once both counts exceed the limit, and only then is the full
    // scan needed.
    for (auto c = text.getCharPointer(); ! c.isEmpty() && juce::jmin (opening, closing) <= limits.maxDepth; ++c)
    {
        if (*c == '<')
            ++opening;
        else if (*c == '>')
            ++closing;
    }

    if (juce::jmin (opening, closing) <= limits.maxDepth)
        return true;

    return ! findProblem (text, limits);
}

std::unique_ptr<juce::XmlElement> QuorXmlGuard::parse (const juce::String& text, Limits limits, Problem* problem)
{
    // On success `problem` is left untouched, so a caller tells the outcome by the pointer
    // returned.
    if (auto found = findProblem (text, limits))
        return refuse (found, problem);

    juce::XmlDocument document (text);

    if (auto element = document.getDocumentElement())
        return element;

    return refuse ({ Problem::malformed, "not well-formed XML: " + document.getLastParseError() }, problem);
}

std::unique_ptr<juce::XmlElement> QuorXmlGuard::parse (const juce::File& file, Limits limits, Problem* problem)
{
    juce::String text;

    if (auto found = readFile (file, limits, text))
        return refuse (found, problem);

    return parse (text, limits, problem);
}

QuorXmlGuard::Problem QuorXmlGuard::readFile (const juce::File& file, Limits limits, juce::String& text)
{
    if (! QuorFileReader::isRegularFile (file))
        return { Problem::unreadable, "not a plain file" };

    // A failed readText gives no reason; asking about the size limit afterwards picks the message.
    if (! QuorFileReader::readText (file, (juce::int64) limits.maxBytes, text))
        return QuorFileReader::isRegularFileWithin (file, (juce::int64) limits.maxBytes)
                   ? Problem { Problem::unreadable, "it cannot be read" } : tooLarge (limits.maxBytes);

    return {};
}

std::unique_ptr<juce::XmlElement> QuorXmlGuard::checkedOuterElement (const juce::File& file, Limits limits, Problem& problem)
{
    juce::String text;

    // The text is scanned only if it could be read, and `problem` keeps the first failure.
    if ((problem = readFile (file, limits, text)) || (problem = findProblem (text, limits)))
        return {};

    return juce::XmlDocument (text).getDocumentElement (true);
}

std::unique_ptr<juce::XmlElement> QuorXmlGuard::parsePacked (const void* data, size_t size, Limits limits)
{
    // The first eight bytes are the magic and the length, so the size is tested before either is
    // read, and a block with no text after them is refused.
    if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != packedXmlMagic)
        return {};

    auto* bytes = static_cast<const char*> (data);
    // As a signed number, a claimed length of 0x80000000 or more turns negative and is refused
    // below along with zero.
    auto claimed = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (claimed <= 0)
        return {};

    // Measured before it becomes a string: a claimed length is no promise.
    auto length = juce::jmin ((size_t) claimed, size - 8);

    // For a block of 108 bytes claiming 5000, the length is the 100 bytes really there.
    if (length > limits.maxBytes)
        return {};

    return parse (juce::String::fromUTF8 (bytes + 8, (int) length), limits);
}

bool QuorXmlGuard::setAsideIfUnreadable (const juce::File& file, const juce::String& rootTag, Limits limits)
{
    if (! file.existsAsFile())
        return true;

    Problem problem;

    // Only the document element's tag is built here: the framework's own load builds the rest.
    if (auto root = checkedOuterElement (file, limits, problem); root != nullptr && ! root->hasTagName (rootTag))
        problem = { Problem::malformed, "its document element is not " + rootTag };
    else if (root != nullptr)
        return true;

    // A file set aside earlier keeps its name; getNonexistentSibling picks another one for this
    // file.
    auto keptAs = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling();
    auto moved = file.moveFileTo (keptAs);

    juce::Logger::writeToLog (file.getFullPathName() + " cannot be read (" + problem.description + "): "
                              + (moved ? "kept as " + keptAs.getFileName() + ", the defaults are used"
                                       : juce::String ("it could not be moved aside, the defaults are used for this run")));
    // After a successful move the path is free and the caller may go on; false means the refused
    // file is still in place.
    return moved;
}
