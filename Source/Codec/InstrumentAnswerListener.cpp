/*
 * Routes an already classified message to one of three virtual calls. A bank dump passes on its
 * bytes and size, a global dump only its size and a slot dump nothing; other kinds are dropped.
 */
#include "InstrumentAnswerListener.h"

void InstrumentAnswerListener::answerArrived (InstrumentProtocol::Kind kind, const juce::uint8* bytes, size_t size)
{
    switch (kind)
    {
        case InstrumentProtocol::Kind::globalDump:  globalDumpArrived ((int) size); break;
        case InstrumentProtocol::Kind::slotDump:    slotDumpArrived(); break;
        case InstrumentProtocol::Kind::bankDump:    bankDumpArrived (bytes, (int) size); break;

        case InstrumentProtocol::Kind::presetDump:
        case InstrumentProtocol::Kind::slotUpload:
        case InstrumentProtocol::Kind::firmwareUpdated:
        case InstrumentProtocol::Kind::foreign:
            break;
    }
}
