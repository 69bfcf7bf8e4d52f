/*
 * Checks images against a text list of SHA-256 digests. check has the image's name looked up,
 * takes the digest that precedes it in the list and compares it with the image's own; an empty
 * result means a match, any other text is the problem. Search results, failures included, are kept
 * by name in `listings`, so the list is searched once per name.
 */
#include "ChecksumList.h"

#include <juce_cryptography/juce_cryptography.h>
#include <vector>

namespace
{
    // The digest starts 66 characters before the name and is 64 long, which leaves two characters
    // between them: for a name at 66 it fills 0 to 63.
    constexpr size_t digestLength = 64, nameOffset = 66;

    // Positions count characters, as in the list's text, not the bytes of its encoding.
    std::u32string characters (const juce::String& text)
    {
        std::u32string result;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            result.push_back ((char32_t) p.getAndAdvance());

        return result;
    }

    // Knuth-Morris-Pratt: where `pattern` first begins in `text`, in time linear in both; npos when nowhere.
    size_t firstPosition (const std::u32string& text, const std::u32string& pattern)
    {
        if (pattern.empty())
            return 0;

        // fallback[i]: the length of the longest proper prefix of pattern[0..i] that also ends it.
        std::vector<size_t> fallback (pattern.size(), 0);

        // For the pattern "abab" this yields 0, 0, 1, 2.
        for (size_t i = 1, matched = 0; i < pattern.size(); ++i)
        {
            while (matched > 0 && pattern[i] != pattern[matched])
                matched = fallback[matched - 1];

            if (pattern[i] == pattern[matched])
                ++matched;

            fallback[i] = matched;
        }

        for (size_t i = 0, matched = 0; i < text.size(); ++i)
        {
            // A mismatch shortens the matched part but never moves `i` back, which keeps the
            // search linear.
            while (matched > 0 && text[i] != pattern[matched])
                matched = fallback[matched - 1];

            // Returning at a full match keeps `matched` a valid index. A pattern of 3 that ends at
            // index 5 began at 5 + 1 - 3 = 3.
            if (text[i] == pattern[matched] && ++matched == pattern.size())
                return i + 1 - pattern.size();
        }

        return std::u32string::npos;
    }
}

ChecksumList::ChecksumList (const juce::String& listText) : text (characters (listText)) {}

juce::String ChecksumList::check (const juce::String& imageName, const juce::MemoryBlock& image)
{
    auto& listing = find (imageName);

    if (listing.problem.isNotEmpty())
        return listing.problem;

    // Ignores case, since a list may write its hex digits in capitals.
    if (! listing.digest.equalsIgnoreCase (juce::SHA256 (image).toHexString()))
        return "the checksum of " + imageName + " does not match";

    return {};
}

const ChecksumList::Listing& ChecksumList::find (const juce::String& imageName)
{
    auto known = listings.find (imageName);

    if (known == listings.end())
        known = listings.emplace (imageName, search (imageName)).first;

    return known->second;
}

ChecksumList::Listing ChecksumList::search (const juce::String& imageName) const
{
    auto position = firstPosition (text, characters (imageName));

    if (position == std::u32string::npos)
        return { {}, imageName + " is not in the checksum list" };

    // Has to precede the subtraction below: the positions are unsigned, so 10 - 66 would wrap
    // round to a huge number.
    if (position < nameOffset)
        return { {}, imageName + " first appears in the checksum list where no digest can precede it" };

    juce::String digest;

    for (auto c : text.substr (position - nameOffset, digestLength))
        digest += juce::String::charToString ((juce::juce_wchar) c);

    return { digest, {} };
}
