/*
 * Reduces text to 7-bit characters and replaces the two that trouble file names.
 */
#include "QuorConverters.h"

juce::String QuorConverters::convertStringToAscii (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto c : text)
    {
        auto code = (juce::uint32) c;

        // U+00E9 has bit 7 set and is dropped; U+0141 has it clear and becomes "A" (0x41).
        if ((code & 0x80) == 0 && (code & 0x7f) != 0)
            result += (juce::juce_wchar) (code & 0x7f);
    }

    return result;
}

juce::String QuorConverters::createLegalPresetName (const juce::String& text)
{
    return convertStringToAscii (text).replaceCharacter ('/', '#').replaceCharacter ('.', '_');
}
