#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

/** One end of a virtual MIDI connection: a non-blocking UNIX-domain stream socket, closed on exec.
    Writes are bounded in time and never raise SIGPIPE. A stream that a write could not keep whole
    is shut down, since the peer would otherwise read half a message glued to the next one.
    Writes must come from one thread at a time. */
class VirtualMidiSocket
{
public:
    /** How long one write may wait for a peer that does not read. */
    static constexpr int writeBoundMs = 200;

    explicit VirtualMidiSocket (int handle);
    ~VirtualMidiSocket();

    /** Null when nothing listens there or the path does not fit a socket address. */
    static std::unique_ptr<VirtualMidiSocket> connectTo (const std::string& path);
    /** Null when the path is taken or does not fit a socket address. The file appears only once
        the socket takes connections. */
    static std::unique_ptr<VirtualMidiSocket> listenAt (const std::string& path);
    /** True when a socket file is there that nothing listens on any more, as a crashed device leaves it. */
    static bool isAbandoned (const std::string& path);
    /** Null when no connection is waiting. */
    std::unique_ptr<VirtualMidiSocket> accept();

    /** All the bytes within the bound; false, with the stream shut down, when they did not all go. */
    bool writeAll (const void* data, size_t size);

    /** All the bytes, however slowly the peer reads, for as long as `keepWaiting` says so: it is
        asked whenever sliceMs pass with bytes still to go. False, with the stream shut down, when
        the bytes did not all go. */
    bool writeAllWhile (const void* data, size_t size, int sliceMs, const std::function<bool()>& keepWaiting);

    /** One whole message. While the peer is not reading it is dropped whole and the stream stays
        usable; false only when the stream broke (or was already shut down). */
    bool writeMessage (const void* data, size_t size);

    /** Waits up to timeoutMs for bytes or the end of the stream; true when there is either. */
    bool waitForData (int timeoutMs);
    /** The number of bytes read, 0 when none is waiting, -1 once the stream has ended. */
    int read (void* buffer, size_t size);

    /** Ends the stream both ways, which also wakes a thread waiting on it. */
    void shutdown();
    bool isBroken() const noexcept       { return broken.load(); }
    int getHandle() const noexcept       { return handle; }

private:
    size_t sendWithin (const juce::uint8* data, size_t size, int timeoutMs);

    const int handle;
    std::atomic<bool> broken { false };
    bool stalled = false;   // the last message was dropped because the peer was not reading

    JUCE_DECLARE_NON_COPYABLE (VirtualMidiSocket)
};
