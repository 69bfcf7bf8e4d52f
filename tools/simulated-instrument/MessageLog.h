#pragma once

#include <juce_core/juce_core.h>
#include <mutex>

/** The simulated instrument's log: one line per message or event, flushed at once, so that a test
    can read what the instrument received while it runs. A line holds five tab-separated fields:

        <ISO 8601 local time with milliseconds>  <device name>  in|out|note  <hex bytes>  <description>

    "in" lines are messages received, "out" lines messages sent and "note" lines commands and
    events (their hex field is empty). Hex bytes are upper case, separated by single blanks. */
class MessageLog
{
public:
    /** Writes to `file`, emptied first, or to standard output when `file` is juce::File(). */
    explicit MessageLog (const juce::File& file);

    bool isOpen() const noexcept    { return toStandardOutput || stream != nullptr; }

    void write (const juce::String& device, const juce::String& direction, const juce::MemoryBlock& bytes, const juce::String& description);
    void note (const juce::String& device, const juce::String& text)    { write (device, "note", {}, text); }

    static juce::String formatLine (juce::Time time, const juce::String& device, const juce::String& direction,
                                    const juce::MemoryBlock& bytes, const juce::String& description);

private:
    const bool toStandardOutput;
    std::unique_ptr<juce::FileOutputStream> stream;
    std::mutex lock;

    JUCE_DECLARE_NON_COPYABLE (MessageLog)
};
