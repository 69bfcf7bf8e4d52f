#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <functional>
#include <memory>

#include "QuorPortHandlerNames.h"

class QueuedMidiOutputPort;

/** A plug-in's way to the MIDI ports through the port-handler program, over a pipe of its own or
    with the program as its child process. The processor owns one in those two port modes and none
    in direct access.

    The program is started only when its file is there, is executable and holds exactly the bytes
    the plug-in carries for it. Sends may come from any thread. MIDI sends only queue: a thread of
    the client's own writes them in order, waiting for a program that reads slowly, and drops them
    only while the program is gone; the other messages wait for the MIDI queued before them.
*/
class QuorPortHandlerClient
{
public:
    enum class Mode { directAccess, childProcess, pipeConnection };

    /** The mode for the setting "pluginMIDIPort", compared exactly: an unknown text is direct access.
        "childProcess" gives the pipe when hostNeedsPipe (Ableton Live, Cakewalk Sonar). */
    static Mode getMode (const juce::String& pluginMidiPort, bool hostNeedsPipe);

    struct Callbacks
    {
        std::function<void (const juce::MidiMessage&)> incomingMidi;   // on the connection's thread
        std::function<void (int numBytesSoFar)> partialSysex;          // on the connection's thread
        std::function<void()> programRestarted;                        // child mode, on the message thread
    };

    /** The program's file, the bytes it must hold (which must outlive the client) and the names it answers to. */
    struct Program
    {
        juce::File executable;
        const void* expectedData = nullptr;
        size_t expectedSize = 0;
        QuorPortHandlerNames names;
    };

    /** Starts the program and connects to it; null in direct access. In the pipe mode this takes up
        to about a second when the program does not answer, and isConnected() then tells the outcome.
        Call on the message thread. */
    static std::unique_ptr<QuorPortHandlerClient> create (Mode mode, const Program& program, Callbacks callbacks);

    /** Subclasses end the MIDI queue, send "quit" and then close their connection. */
    virtual ~QuorPortHandlerClient();

    /** Pipe mode: the program answered at the start and no send has failed since. Child mode:
        a worker is launched (until a relaunch finds the program missing or changed). */
    virtual bool isConnected() const = 0;

    bool rescanMidiPorts();
    bool openMidiIn (const juce::String& name);
    bool openMidiOut (const juce::String& name);
    /** Queues the message and returns at once; false, and nothing queued, for anything but one
        well-formed MIDI message. */
    bool sendMidiMessage (const juce::MidiMessage& message);

protected:
    QuorPortHandlerClient (const Program& program, Callbacks callbacks);

    /** The program's file exists, is executable and holds the expected bytes. */
    bool isProgramIntact() const;
    /** Both modes' receive body: MIDI and partial SysEx go to the callbacks, everything else is ignored. */
    void handlePayload (const juce::MemoryBlock& payload) const;
    /** After the MIDI queued so far has left (or for a second at most, when the program is stalled). */
    bool send (const juce::ValueTree& message);
    /** Lets the queued MIDI leave for QueuedMidiOutputPort::closeTimeoutMs at most, then drops the
        rest. The first thing a subclass's destructor does, while its connection is still there. */
    void closeMidiQueue();

    /** The program to start, and the names it answers to. */
    const Program& getProgram() const noexcept    { return program; }
    /** Child mode: tells the owner that a lost program runs again. */
    void reportProgramRestarted() const;

private:
    virtual bool sendPayload (const juce::MemoryBlock& payload) = 0;
    /** The MIDI queue's send, on its own thread: waits while the program is there and reads slowly. */
    virtual bool sendQueuedPayload (const juce::MemoryBlock& payload) = 0;
    /** Ends a waiting sendQueuedPayload: the client is closing. */
    virtual void interruptQueuedSend() {}

    const Program program;
    const Callbacks callbacks;
    std::unique_ptr<QueuedMidiOutputPort> midiQueue;

    JUCE_DECLARE_NON_COPYABLE (QuorPortHandlerClient)
};
