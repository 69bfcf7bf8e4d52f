/*
 * Formats each event as one line and writes it to the file or standard output chosen at
 * construction. One lock serves the devices that share the log, so their lines do not mix.
 */
#include "MessageLog.h"

#include <cstdio>

namespace
{
    // Tabs and line ends inside a field would break the one-line, five-field form.
    juce::String field (const juce::String& text)
    {
        return text.replaceCharacters ("\t\r\n", "   ");
    }
}

MessageLog::MessageLog (const juce::File& file)
    : toStandardOutput (file == juce::File())
{
    if (toStandardOutput)
        return;

    stream = std::make_unique<juce::FileOutputStream> (file);

    // JUCE opens an existing file at its end, hence the move to the start and the truncation. If a
    // step fails, the stream is dropped and isOpen() turns false.
    if (! stream->openedOk() || ! stream->setPosition (0) || stream->truncate().failed())
        stream.reset();
}

void MessageLog::write (const juce::String& device, const juce::String& direction, const juce::MemoryBlock& bytes, const juce::String& description)
{
    auto line = formatLine (juce::Time::getCurrentTime(), device, direction, bytes, description) + "\n";
    const std::lock_guard<std::mutex> guard (lock);

    if (toStandardOutput)
    {
        std::fputs (line.toRawUTF8(), stdout);
        std::fflush (stdout);
    }
    else if (stream != nullptr)
    {
        stream->writeText (line, false, false, nullptr);
        stream->flush();
    }
}

juce::String MessageLog::formatLine (juce::Time time, const juce::String& device, const juce::String& direction,
                                     const juce::MemoryBlock& bytes, const juce::String& description)
{
    // The group size of 1 puts a blank between bytes, as in "B0 07 40".
    return time.toISO8601 (true) + "\t" + field (device) + "\t" + direction + "\t"
           + juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 1).toUpperCase() + "\t" + field (description);
}
