/*
 * Holds what the connection modes share: choosing and creating a client, checking the program
 * file, and turning requests into payloads and payloads into callbacks. MIDI messages go through a
 * queue whose writer calls back into the subclass, while control messages first wait for that
 * queue and then go out directly on the caller's thread. A subclass supplies the transport and has
 * to close the queue before its transport goes.
 */
#include "QuorPortHandlerClient.h"
#include "QuorPortHandlerChildClient.h"
#include "QuorPortHandlerPipeClient.h"
#include "QuorPortSharingMessages.h"
#include "QuorPortSharingMidiWriter.h"

#include "MidiStreamParser.h"
#include "QueuedMidiOutputPort.h"

#include <cstring>

#if ! JUCE_WINDOWS
 #include <unistd.h>
#endif

namespace
{
    bool isExecutable (const juce::File& file)
    {
       #if JUCE_WINDOWS
        return file.existsAsFile();
       #else
        return file.existsAsFile() && access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
       #endif
    }

    // Compares in chunks, so the file is never held in memory whole: 150000 bytes are read as
    // 65536, 65536 and 18928. A short read counts as a mismatch.
    bool streamMatches (juce::InputStream& stream, const void* expected, size_t size)
    {
        juce::HeapBlock<char> chunk (65536);
        auto* remaining = static_cast<const char*> (expected);

        for (auto left = size; left > 0;)
        {
            auto wanted = (int) juce::jmin (left, (size_t) 65536);

            if (stream.read (chunk, wanted) != wanted || std::memcmp (chunk, remaining, (size_t) wanted) != 0)
                return false;

            remaining += wanted;
            left -= (size_t) wanted;
        }

        // Bytes left over after the expected ones also make the match fail.
        return stream.isExhausted();
    }
}

//==============================================================================
QuorPortHandlerClient::Mode QuorPortHandlerClient::getMode (const juce::String& pluginMidiPort, bool hostNeedsPipe)
{
    if (pluginMidiPort == "pipeConnection")
        return Mode::pipeConnection;

    // A host that needs the pipe overrides the child-process choice: "childProcess" with
    // hostNeedsPipe set gives pipeConnection.
    if (pluginMidiPort == "childProcess")
        return hostNeedsPipe ? Mode::pipeConnection : Mode::childProcess;

    // Any other text, the empty one included, means direct access, for which create() returns
    // null.
    return Mode::directAccess;
}

std::unique_ptr<QuorPortHandlerClient> QuorPortHandlerClient::create (Mode mode, const Program& program, Callbacks callbacks)
{
    if (mode == Mode::pipeConnection)
    {
        auto client = std::make_unique<QuorPortHandlerPipeClient> (program, std::move (callbacks));
        client->start();
        return client;
    }

    if (mode == Mode::childProcess)
    {
        auto client = std::make_unique<QuorPortHandlerChildClient> (program, std::move (callbacks));
        // The result is not passed on: after a failed start the caller still gets a client, whose
        // isConnected() is false.
        client->start();
        return client;
    }

    return {};
}

// The queue's writer captures this object and calls virtual methods, so nothing may be queued
// until the subclass is fully built.
QuorPortHandlerClient::QuorPortHandlerClient (const Program& programToRun, Callbacks callbacksToUse)
    : program (programToRun), callbacks (std::move (callbacksToUse)),
      midiQueue (std::make_unique<QueuedMidiOutputPort> ("port handler",
                     std::make_unique<QuorPortSharingMidiWriter> ([this] (const juce::MemoryBlock& payload) { return sendQueuedPayload (payload); },
                                                                  [this] { interruptQueuedSend(); })))
{
}

QuorPortHandlerClient::~QuorPortHandlerClient()
{
    jassert (midiQueue == nullptr);   // a subclass must closeMidiQueue() while its connection is there
}

void QuorPortHandlerClient::closeMidiQueue()
{
    // Later calls find a null queue: sendMidiMessage() refuses, and send() skips its wait, which
    // is how "quit" still goes out during destruction.
    midiQueue.reset();
}

//==============================================================================
bool QuorPortHandlerClient::rescanMidiPorts()
{
    return send (QuorPortSharingMessages::createEmpty (QuorPortSharingMessages::rescanMidiPorts));
}

bool QuorPortHandlerClient::openMidiIn (const juce::String& name)
{
    return send (QuorPortSharingMessages::createOpenPort (QuorPortSharingMessages::openMidiIn, name));
}

bool QuorPortHandlerClient::openMidiOut (const juce::String& name)
{
    return send (QuorPortSharingMessages::createOpenPort (QuorPortSharingMessages::openMidiOut, name));
}

bool QuorPortHandlerClient::sendMidiMessage (const juce::MidiMessage& message)
{
    // Partial messages are refused here, before they can enter the queue.
    if (midiQueue == nullptr || ! MidiStreamParser::isWholeMessage (message.getRawData(), (size_t) message.getRawDataSize()))
        return false;

    midiQueue->sendMessageNow (message);
    // True means handed to the queue, not that the program has received it.
    return true;
}

bool QuorPortHandlerClient::send (const juce::ValueTree& message)
{
    // Gives MIDI queued earlier the chance to go out before this message. The wait is bounded and
    // its result ignored, so the message is sent either way.
    if (midiQueue != nullptr)
        midiQueue->waitUntilSent (QueuedMidiOutputPort::closeTimeoutMs);

    return sendPayload (QuorPortSharingMessages::valueTreeToMemoryBlock (message));
}

//==============================================================================
bool QuorPortHandlerClient::isProgramIntact() const
{
    const auto& file = program.executable;

    // The cheap checks come first; a file of the wrong size is rejected without reading its
    // contents.
    if (! isExecutable (file) || file.getSize() != (juce::int64) program.expectedSize)
        return false;

    juce::FileInputStream stream (file);
    return stream.openedOk() && streamMatches (stream, program.expectedData, program.expectedSize);
}

// In child-process mode this runs on the connection's thread, so the callbacks do too. Messages of
// other types, unreadable ones and those without a callback are dropped silently.
void QuorPortHandlerClient::handlePayload (const juce::MemoryBlock& payload) const
{
    const auto message = QuorPortSharingMessages::memoryBlockToValueTree (payload);

    if (message.hasType (QuorPortSharingMessages::midiMessage))
    {
        if (auto midi = QuorPortSharingMessages::readMidiMessage (message); midi && callbacks.incomingMidi)
            callbacks.incomingMidi (*midi);
    }
    else if (message.hasType (QuorPortSharingMessages::midiMessagePartial))
    {
        if (auto count = QuorPortSharingMessages::readBytesSoFar (message); count && callbacks.partialSysex)
            callbacks.partialSysex (*count);
    }
}

void QuorPortHandlerClient::reportProgramRestarted() const
{
    if (callbacks.programRestarted)
        callbacks.programRestarted();
}
