#pragma once

#include "InstrumentProtocol.h"

/** The instrument's answers that the librarian follows, already sorted by the processor. Called on
    the thread that delivers MIDI; an implementation keeps what arrived and never waits for the
    message thread. */
class InstrumentAnswerListener
{
public:
    virtual ~InstrumentAnswerListener() = default;

    /** A global-settings dump of `size` bytes arrived, of a known size or not. */
    virtual void globalDumpArrived (int size) = 0;
    /** The instrument answered a request for one bank slot. */
    virtual void slotDumpArrived() = 0;
    /** A bank dump arrived, complete or not: its bytes are only valid during the call. */
    virtual void bankDumpArrived (const juce::uint8* bytes, int size) = 0;

    /** Hands a message of this kind to the matching call; other kinds are not for the librarian. */
    void answerArrived (InstrumentProtocol::Kind kind, const juce::uint8* bytes, size_t size);
};
