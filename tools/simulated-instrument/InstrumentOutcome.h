#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** One message the instrument sends, as raw bytes (a faulty one need not be valid MIDI). */
struct InstrumentMessage
{
    juce::MemoryBlock bytes;
    juce::String description;
};

/** What the instrument made of one incoming message or command: a short description for the
    log, and the messages it sends in answer, in order. */
struct InstrumentOutcome
{
    juce::String description;
    std::vector<InstrumentMessage> messages;
};
