#pragma once

#include <juce_events/juce_events.h>
#include <atomic>
#include <memory>

/** A framed message connection over a juce::NamedPipe.

    Each message travels as a 32-bit little-endian magic number, a 32-bit little-endian length and
    the payload. The reader waits for the next frame as long as it takes; bytes that do not start
    with the magic are skipped until a frame does, and a frame longer than maxMessageSize is refused
    unread. Sends from any thread are written one whole frame at a time, each within its time-out
    (or, without one, for as long as the peer is there and until disconnect()); a frame that could
    not be written whole ends the connection, since the peer would read the rest of the stream out
    of step.

    On Linux the pipe's files live in a folder only the user can enter (getPipeFolder()).

    Messages reach messageReceived() on the connection's own thread. A subclass calls disconnect()
    in its destructor, so that no message reaches it half-destroyed.
*/
class QuorPipeConnection
{
public:
    static constexpr int writeTimeoutMs = 1000;
    static constexpr juce::uint32 maxMessageSize = 4 * 1024 * 1024;

    explicit QuorPipeConnection (juce::uint32 magicNumber);
    virtual ~QuorPipeConnection();

    /** Creates the pipe as its server. Fails while a live server holds that name; a pipe that a
        vanished server left behind is replaced. */
    bool createPipe (const juce::String& pipeName);
    /** Joins the pipe that a server created; fails when there is none within about 200 ms. */
    bool connectToPipe (const juce::String& pipeName);
    /** True when a live server reads the pipe now; unlike connectToPipe() it never waits. */
    static bool isServed (const juce::String& pipeName);
    /** Closes the pipe and waits for the reader to finish; the pipe's files go with their server. */
    void disconnect();

    /** True from a successful create or connect until disconnect() or a failed send. */
    bool isConnected() const noexcept       { return connected.load(); }

    /** False when not connected, when the payload is larger than maxMessageSize, or when the frame
        could not be written whole (which ends the connection): the peer went, disconnect() was
        called, or timeoutMs passed. A negative timeoutMs waits for a slow peer as long as it is there. */
    bool sendMessage (const juce::MemoryBlock& payload, int timeoutMs = writeTimeoutMs);

    /** For a pipe that a peer makes: true once both its FIFOs ("_in", "_out") are there, within
        waitMs, each a FIFO of this user's own and not a link. Whatever else is at those names is
        never to be opened as the pipe. Always true on Windows, where pipes are no files. */
    static bool isUsersOwnPipe (const juce::String& pipePath, int waitMs);

    /** Where the pipes' files are made: a folder of the user's, closed to everyone else. */
    static juce::File getPipeFolder();
    /** What juce::NamedPipe is given for a pipe name: a path in that folder, or the plain name on Windows. */
    static juce::String getPipePath (const juce::String& pipeName);

protected:
    virtual void messageReceived (const juce::MemoryBlock& payload) = 0;

private:
    class Reader;

    bool startReading();
    bool writeWholeFrame (const juce::MemoryBlock& frame, int timeoutMs);

    const juce::uint32 magic;
    juce::NamedPipe pipe;
    juce::CriticalSection writeLock;
    std::atomic<bool> connected { false };   // cleared before disconnect() takes the write lock, to end a waiting write
    std::unique_ptr<Reader> reader;

    JUCE_DECLARE_NON_COPYABLE (QuorPipeConnection)
};
