#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <string>

/** A firmware archive's checksum list (its ".sha" entry) and the rule by which it lists an image:
    the image's name first occurs in the text at a position p of at least 66, and the 64 characters
    from p - 66 are the image's SHA-256 digest in hexadecimal, of either case (the two characters
    before the name are not examined).

    An archive may carry one name in many entries: each name is searched for once, in time linear
    in the list and the name, so no archive's entries multiply the work by the list's size.
*/
class ChecksumList final
{
public:
    explicit ChecksumList (const juce::String& listText);

    /** Empty when `image` matches the listing of `imageName`, else why not. */
    juce::String check (const juce::String& imageName, const juce::MemoryBlock& image);

private:
    /** The digest text before the name's first occurrence, or why there is none. */
    struct Listing
    {
        juce::String digest;
        juce::String problem;
    };

    const Listing& find (const juce::String& imageName);
    Listing search (const juce::String& imageName) const;

    const std::u32string text;
    std::map<juce::String, Listing> listings;
};
