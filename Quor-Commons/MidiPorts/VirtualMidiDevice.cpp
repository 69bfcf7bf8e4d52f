/*
 * Runs a listening UNIX-domain socket from one thread. run() polls the wake pipe, the listener and
 * the connections, takes in new peers, reads the role line each sends first, and passes what
 * output peers write through their parsers to onMessage. Sends write to the input peers on the
 * caller's thread or, when paced, join a queue that run() empties in small chunks between polls.
 * Callers and the device thread share the list, the roles and the queue under the lock, and a byte
 * in the wake pipe ends a poll early.
 */
#include "VirtualMidiDevice.h"
#include "MidiStreamParser.h"
#include "VirtualMidiSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
    constexpr size_t maxConnections = 64;
    constexpr size_t maxRoleLineSize = 16;
    // 4 MiB, which takes about 22 minutes to leave at 3125 bytes/s.
    constexpr size_t maxPacedBytes = 4 << 20;
    constexpr size_t pacedChunkSize = 32;            // 10 ms of DIN time per write
    constexpr double msPerDinByte = 1000.0 / 3125.0;

    double nowMs()    { return juce::Time::getMillisecondCounterHiRes(); }

    std::string socketPathFor (const juce::File& folder, const juce::String& name)
    {
        // A slash would make the path point into another folder. The empty path returned here
        // makes claim() give no listener.
        if (name.isEmpty() || name.containsChar ('/') || ! folder.createDirectory())
            return {};

        return VirtualMidiFolder (folder).getSocketPath (name.toStdString());
    }

    /** Takes the path, in place of a socket file that a crashed device left behind if need be. */
    std::unique_ptr<VirtualMidiSocket> claim (const std::string& path)
    {
        if (path.empty())
            return {};

        if (auto listener = VirtualMidiSocket::listenAt (path))
            return listener;

        // Only a socket file that refuses connections is removed; an ordinary file or a device
        // that still answers keeps the name.
        if (! VirtualMidiFolder::identifySocket (path) || ! VirtualMidiSocket::isAbandoned (path))
            return {};

        ::unlink (path.c_str());
        return VirtualMidiSocket::listenAt (path);
    }
}

// One accepted peer. Each has its own parser, so that a message arriving in pieces is not mixed
// with another peer's bytes.
struct VirtualMidiDevice::Connection
{
    explicit Connection (std::unique_ptr<VirtualMidiSocket> s) : socket (std::move (s)) {}

    std::unique_ptr<VirtualMidiSocket> socket;
    Role role = Role::unknown;
    std::string roleLine;
    MidiStreamParser parser;
};

//==============================================================================
VirtualMidiDevice::VirtualMidiDevice (const juce::File& folder, const juce::String& name, MessageHandler handler)
    : socketPath (socketPathFor (folder, name)),
      onMessage (std::move (handler)),
      listener (claim (socketPath))
{
    int wakePipe[2];

    if (listener == nullptr)
        return;

    ownFile = VirtualMidiFolder::identifySocket (socketPath);

    if (::pipe2 (wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;

    wakeReader = wakePipe[0];
    wakeWriter = wakePipe[1];
    // Started last, since run() uses the listener and the pipe without checking them. After an
    // early return above there is no thread, which is how isListening() tells failure.
    thread = std::thread ([this] { run(); });
}

VirtualMidiDevice::~VirtualMidiDevice()
{
    if (thread.joinable())
    {
        // Set before the wake-up: the other way round, the thread could drain the byte, still see
        // false and go back to a poll without time-out, and join() would hang.
        exiting = true;
        wake();
        thread.join();
    }

    // Only our own file: a device that has taken the name since then keeps it.
    if (ownFile.has_value() && VirtualMidiFolder::identifySocket (socketPath) == ownFile)
        ::unlink (socketPath.c_str());

    for (auto handle : { wakeReader, wakeWriter })
        if (handle >= 0)
            ::close (handle);
}

juce::File VirtualMidiDevice::getSocketFile() const
{
    return socketPath.empty() ? juce::File() : juce::File (juce::String::fromUTF8 (socketPath.c_str()));
}

//==============================================================================
void VirtualMidiDevice::send (const juce::MidiMessage& message)
{
    if (MidiStreamParser::isWholeMessage (message.getRawData(), (size_t) message.getRawDataSize()))
        sendRaw (message.getRawData(), (size_t) message.getRawDataSize());
}

void VirtualMidiDevice::sendRaw (const void* data, size_t size)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (pacing || pacedStart < paced.size())
    {
        // Only unsent bytes count towards the limit. What does not fit is dropped whole, as a part
        // of it would break the stream.
        if (paced.size() - pacedStart + size > maxPacedBytes)
            return;

        // After an idle spell the schedule restarts from now, or the missed time would let a burst
        // out. Time still owed is kept: if 32 bytes left at 100 ms, the next may go at 110.24, so
        // a send at 105 waits for that while one at 200 is due at once.
        if (pacedStart == paced.size())
            nextPacedTime = std::max (nextPacedTime, nowMs());

        auto bytes = static_cast<const juce::uint8*> (data);
        paced.insert (paced.end(), bytes, bytes + size);
        wake();
        return;
    }

    // Writing under the lock keeps sends from several threads apart and stops the device thread
    // from destroying a connection meanwhile.
    for (auto& connection : connections)
        if (connection->role == Role::input && ! connection->socket->isBroken())
            connection->socket->writeMessage (data, size);
}

void VirtualMidiDevice::setDinPacing (bool shouldPace)
{
    const std::lock_guard<std::mutex> guard (lock);
    pacing = shouldPace;
    wake();
}

int VirtualMidiDevice::getNumInputConnections() const    { return countConnections (Role::input); }
int VirtualMidiDevice::getNumOutputConnections() const   { return countConnections (Role::output); }

int VirtualMidiDevice::countConnections (Role role) const
{
    const std::lock_guard<std::mutex> guard (lock);
    // Broken connections stay in the list until the device thread sweeps them out, so they are
    // left out here.
    return (int) std::count_if (connections.begin(), connections.end(),
                                [role] (auto& c) { return c->role == role && ! c->socket->isBroken(); });
}

void VirtualMidiDevice::wake()
{
    const char byte = 0;
    juce::ignoreUnused (::write (wakeWriter, &byte, 1));   // a full pipe already holds a wake-up
}

//==============================================================================
void VirtualMidiDevice::run()
{
    std::vector<pollfd> entries;

    while (! exiting.load())
    {
        // Minus one when nothing is queued, so that poll sleeps until a socket or the wake pipe
        // has something.
        auto timeoutMs = writeDuePacedBytes();

        // Only this thread changes the list, so it reads it without the lock.
        entries.assign ({ { wakeReader, POLLIN, 0 }, { listener->getHandle(), POLLIN, 0 } });

        for (auto& connection : connections)
            entries.push_back ({ connection->socket->getHandle(), POLLIN, 0 });

        if (::poll (entries.data(), (nfds_t) entries.size(), timeoutMs) <= 0)
            continue;

        char drained[64];

        // Emptied completely, since a byte left behind would make the next poll return at once.
        // The pipe is non-blocking, so the read fails when it is empty.
        if (entries[0].revents != 0)
            while (::read (wakeReader, drained, sizeof (drained)) > 0) {}

        // Entry i + 2 belongs to connection i, after the pipe and the listener. This holds only
        // while the list is unchanged since the poll, so removing and accepting come after the
        // loop. Hang-ups and errors also set revents, and the read then finds the end.
        for (size_t i = 0; i < connections.size(); ++i)
            if (entries[i + 2].revents != 0)
                readFrom (*connections[i]);

        removeClosedConnections();

        if (entries[1].revents != 0)
            acceptConnections();
    }
}

void VirtualMidiDevice::acceptConnections()
{
    while (auto socket = listener->accept())
    {
        const std::lock_guard<std::mutex> guard (lock);

        // Past the limit the socket is destroyed at the end of this pass, which closes the
        // connection.
        if (connections.size() < maxConnections)
            connections.push_back (std::make_unique<Connection> (std::move (socket)));
    }
}

void VirtualMidiDevice::readFrom (Connection& connection)
{
    juce::uint8 buffer[4096];
    auto count = connection.socket->read (buffer, sizeof (buffer));

    if (count < 0)
    {
        // Only marks the connection as broken; run() removes it once it has finished walking the
        // list.
        connection.socket->shutdown();
        return;
    }

    const juce::uint8* data = buffer;
    auto size = (size_t) count;

    // readRole() moves data past the role line, so MIDI bytes that came in the same read still
    // reach the parser below. Bytes from an input connection are ignored.
    if (connection.role == Role::unknown && ! readRole (connection, data, size))
        connection.socket->shutdown();
    else if (connection.role == Role::output)
        connection.parser.push (data, size, nowMs() * 0.001, *this);
}

// Collects the line over as many reads as it takes; false means the peer must go. If "out" comes
// first and then "put", a newline and three MIDI bytes, the role becomes output and data and size
// are left at those three bytes.
bool VirtualMidiDevice::readRole (Connection& connection, const juce::uint8*& data, size_t& size)
{
    auto end = data + size;
    auto newline = std::find (data, end, '\n');
    connection.roleLine.append (data, newline);

    if (connection.roleLine.size() > maxRoleLineSize)
        return false;

    if (newline == end)
    {
        size = 0;
        return true;
    }

    data = newline + 1;
    size = (size_t) (end - data);

    // Other threads read the role when sending and counting; roleLine belongs to the device thread
    // alone and needs no lock.
    const std::lock_guard<std::mutex> guard (lock);
    connection.role = connection.roleLine == "input"  ? Role::input
                    : connection.roleLine == "output" ? Role::output
                                                      : Role::unknown;
    return connection.role != Role::unknown;
}

void VirtualMidiDevice::removeClosedConnections()
{
    const std::lock_guard<std::mutex> guard (lock);
    connections.erase (std::remove_if (connections.begin(), connections.end(),
                                       [] (auto& c) { return c->socket->isBroken(); }),
                       connections.end());
}

int VirtualMidiDevice::writeDuePacedBytes()
{
    const std::lock_guard<std::mutex> guard (lock);

    if (pacedStart == paced.size())
        return -1;

    auto now = nowMs();

    if (now >= nextPacedTime)
    {
        auto count = std::min (pacedChunkSize, paced.size() - pacedStart);

        // Chunks may end inside a message, so a connection that cannot take one whole is dropped.
        // One made in the middle of a message gets its tail, which its parser drops.
        for (auto& connection : connections)
            if (connection->role == Role::input && ! connection->socket->isBroken())
                connection->socket->writeAll (paced.data() + pacedStart, count);

        pacedStart += count;
        // Counted from the due time, not from now, so that late wake-ups do not slow the rate: a
        // 32-byte chunk due at 100 ms but written at 103 puts the next at 110.24, and the result
        // below is 8 ms.
        nextPacedTime += (double) count * msPerDinByte;

        if (pacedStart == paced.size())
        {
            paced.clear();
            pacedStart = 0;
            return -1;
        }
    }

    // Rounded up so that poll does not wake before the chunk is due; zero when behind, to write
    // again on the next pass.
    return juce::jmax (0, (int) std::ceil (nextPacedTime - now));
}

// Called by the parsers on the device thread with the lock not held, so the handler may itself
// call send().
void VirtualMidiDevice::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    if (onMessage != nullptr)
        onMessage (message);
}
