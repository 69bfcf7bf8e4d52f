#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

/** Stands before the framework's XML reader for every document that comes from outside.

    That reader recurses once per nested element (some tens of thousands of them end the stack),
    and it expands whatever a DTD declares. So a text reaches it only when a scan that keeps no
    stack has found it within a size and a depth, and well-formed XML of the plain kind that the
    system's files are: one document element, elements, attributes in quotes, text, comments,
    CDATA, processing instructions and the five named or numeric character references; no DTD.
    On such a text the framework's reader builds exactly the structure the scan has seen.
*/
class QuorXmlGuard
{
public:
    struct Limits
    {
        size_t maxBytes;   // of the text as UTF-8
        int maxDepth;      // elements inside one another, the document element counting 1
    };

    struct Problem
    {
        enum Kind { none, tooLarge, tooDeep, malformed, unreadable };

        Kind kind = none;
        juce::String description;

        explicit operator bool() const noexcept    { return kind != none; }
    };

    /** A child of the document element where it stands in the text, with its attributes unescaped. */
    struct Child
    {
        int startByte = 0, endByte = 0;   // in the text as UTF-8, from its '<' to just past its end
        juce::String tag;
        juce::StringPairArray attributes { false };   // names compare as the framework's reader does
    };

    /** What keeps the text from the framework's reader; kind none when nothing does. */
    static Problem findProblem (const juce::String& text, Limits limits);

    /** The document element's children, read in the same single pass as findProblem; none when
        the text is refused (`problem`, if given, says why). */
    static std::vector<Child> readChildren (const juce::String& text, Limits limits, Problem* problem = nullptr);

    /** Whether the framework's reader may be handed this text, XML or not (a PropertiesFile hands
        it every value it saves): the reader enters only text that begins with markup, and such
        markup must declare no entities, and either pass findProblem or hold too few '<' or '>'
        to nest past the limit (comments, stray '<' and text after the element are harmless). */
    static bool isHarmlessToReader (const juce::String& text, Limits limits);

    /** The document element, or null when the text is refused (`problem`, if given, says why). */
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text, Limits limits, Problem* problem = nullptr);

    /** The same for a file, which is read only when it is a regular file within the size limit. */
    static std::unique_ptr<juce::XmlElement> parse (const juce::File& file, Limits limits, Problem* problem = nullptr);

    /** An element in the framework's packed form (magic 0x21324356, 32-bit little-endian length,
        UTF-8 text), as AudioProcessor::copyXmlToBinary writes it; the text is checked once unpacked. */
    static std::unique_ptr<juce::XmlElement> parsePacked (const void* data, size_t size, Limits limits);

    /** For a file that the framework itself reads later (a PropertiesFile): when it exists but is
        refused, or its document element is not `rootTag`, it is renamed beside itself with the
        suffix ".unreadable" (kept, never overwritten) and one log line says so. False only when
        such a file could not be moved: it must then not be read. */
    static bool setAsideIfUnreadable (const juce::File& file, const juce::String& rootTag, Limits limits);

private:
    static Problem readFile (const juce::File& file, Limits limits, juce::String& text);
    /** The checked file's document element without its content (the framework's reader is slow
        on long escaped texts, and a file it loads itself need not be read whole twice). */
    static std::unique_ptr<juce::XmlElement> checkedOuterElement (const juce::File& file, Limits limits, Problem& problem);
};
