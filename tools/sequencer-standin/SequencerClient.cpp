#include "SequencerClient.h"

#include "SequencerStandIn.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
    // Where route() takes an event, when the kernel takes it anywhere.
    constexpr int toNoOne = 0, toDevice = 1;
}

SequencerClient::SequencerClient (SequencerStandIn& s)
    : standIn (s), clientId (s.allocateClientId()),
      readable (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

SequencerClient::~SequencerClient()
{
    // This comes first, so that the reading thread can no longer call deliver() on a client whose
    // queue and descriptor are about to go.
    standIn.unsubscribeAll (*this);

    for (auto& [port, plugging] : portsToDevice)
        standIn.removeDeviceWriter (plugging);

    ::close (readable);
}

bool SequencerClient::ownsPort (int port) const
{
    return ports.count (port) != 0;
}

bool SequencerClient::isLive (const Connections& connections, int port, std::optional<uint64_t> plugging)
{
    const auto found = connections.find (port);
    // An empty plugging equals no stored number, so an unplugged device makes every connection
    // dead, and one made in plugging 1 stays dead in plugging 2.
    return found != connections.end() && plugging == found->second;
}

int SequencerClient::createPort (unsigned)
{
    std::lock_guard<std::mutex> guard (lock);
    ports.insert (nextPort);
    // Numbers run upwards from 0 and are not given out again after deletePort().
    return nextPort++;
}

int SequencerClient::deletePort (int port)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        if (! ownsPort (port))
            return -EINVAL;

        ports.erase (port);
        forgetConnectionToDevice (port);
        portsFromDevice.erase (port);
    }

    // Outside this client's lock, which the device's reading thread takes while the stand-in's is held.
    standIn.unsubscribe (*this, port);
    return 0;
}

int SequencerClient::connectFrom (int port, int sourceClient, int sourcePort)
{
    // Asked once, so that the check and the stored number speak of the same plugging even if the
    // cable moves meanwhile.
    const auto plugging = standIn.plugging();
    {
        std::lock_guard<std::mutex> guard (lock);

        if (! ownsPort (port) || ! plugging.has_value() || ! SequencerStandIn::isDevice (sourceClient, sourcePort))
            return -EINVAL;

        // An entry left from an earlier plugging is not busy; it is overwritten below.
        if (isLive (portsFromDevice, port, plugging))
            return -EBUSY;

        portsFromDevice[port] = *plugging;
    }

    // Called without this client's lock, since dispatch() holds the subscriber lock while it waits
    // for ours. The entry made above is taken back if the device cannot be reached.
    if (standIn.subscribe (*this, port, *plugging))
        return 0;

    std::lock_guard<std::mutex> guard (lock);
    portsFromDevice.erase (port);
    return -ENODEV;
}

int SequencerClient::connectTo (int port, int destClient, int destPort)
{
    const auto plugging = standIn.plugging();
    std::lock_guard<std::mutex> guard (lock);

    if (! ownsPort (port) || ! plugging.has_value() || ! SequencerStandIn::isDevice (destClient, destPort))
        return -EINVAL;

    if (isLive (portsToDevice, port, plugging))
        return -EBUSY;

    // An entry from an earlier plugging still counts as a writer there and must be released before
    // its number is overwritten.
    forgetConnectionToDevice (port);
    portsToDevice[port] = *plugging;
    standIn.addDeviceWriter (*plugging);
    return 0;
}

int SequencerClient::disconnectFrom (int port, int sourceClient, int sourcePort)
{
    const auto plugging = standIn.plugging();
    bool live = false;
    {
        std::lock_guard<std::mutex> guard (lock);

        if (! SequencerStandIn::isDevice (sourceClient, sourcePort) || portsFromDevice.count (port) == 0)
            return -ENOENT;

        // Judged before the entry goes: a dead connection is cleared too, but the program hears
        // that there was none.
        live = isLive (portsFromDevice, port, plugging);
        portsFromDevice.erase (port);
    }

    standIn.unsubscribe (*this, port);
    return live ? 0 : -ENOENT;
}

int SequencerClient::disconnectTo (int port, int destClient, int destPort)
{
    const auto plugging = standIn.plugging();
    std::lock_guard<std::mutex> guard (lock);
    const auto live = SequencerStandIn::isDevice (destClient, destPort) && isLive (portsToDevice, port, plugging);
    forgetConnectionToDevice (port);
    return live ? 0 : -ENOENT;
}

void SequencerClient::forgetConnectionToDevice (int port)
{
    const auto found = portsToDevice.find (port);

    if (found == portsToDevice.end())
        return;

    // Released under the stored plugging, not the current one, since that is where the connection
    // was counted.
    standIn.removeDeviceWriter (found->second);
    portsToDevice.erase (found);
}

int SequencerClient::output (const snd_seq_event_t& event)
{
    const auto routed = route (event, standIn.plugging());

    if (routed < 0)
        return routed;

    if (routed == toDevice && ! standIn.sendToDevice (event))
        return -EIO;

    // The size of the event, as the sequencer's write reports it.
    const auto variable = (event.flags & SND_SEQ_EVENT_LENGTH_MASK) == SND_SEQ_EVENT_LENGTH_VARIABLE;
    return (int) (sizeof (snd_seq_event_t) + (variable ? event.data.ext.len : 0));
}

/** Where the kernel takes an event: to the device, to no one, or nowhere (its error). */
int SequencerClient::route (const snd_seq_event_t& event, std::optional<uint64_t> plugging)
{
    if (event.dest.client == SND_SEQ_ADDRESS_SUBSCRIBERS)
    {
        std::lock_guard<std::mutex> guard (lock);

        if (! ownsPort (event.source.port))
            return -EINVAL;

        // Its subscriber gone with the unplugged device, the event reaches no one, and the write succeeds.
        return isLive (portsToDevice, event.source.port, plugging) ? toDevice : toNoOne;
    }

    // An event addressed directly needs no connection of its own source port; a connection by any
    // client's port is enough to open the device.
    if (! plugging.has_value() || ! SequencerStandIn::isDevice (event.dest.client, event.dest.port))
        return -ENOENT;

    // The device's driver opens its output only while a connection to the port lasts.
    return standIn.isDeviceOutputOpen (*plugging) ? toDevice : -ENODEV;
}

void SequencerClient::deliver (int port, const snd_seq_event_t& event)
{
    QueuedEvent queued { event, {} };

    // The pointer in a variable-length event leads to the caller's bytes, so they are copied to
    // outlive this call.
    if ((event.flags & SND_SEQ_EVENT_LENGTH_MASK) == SND_SEQ_EVENT_LENGTH_VARIABLE)
    {
        const auto* bytes = static_cast<const uint8_t*> (event.data.ext.ptr);
        queued.data.assign (bytes, bytes + event.data.ext.len);
    }

    queued.event.source = { (unsigned char) SequencerStandIn::deviceClient, (unsigned char) SequencerStandIn::devicePort };
    queued.event.dest = { (unsigned char) clientId, (unsigned char) port };
    queued.event.queue = SND_SEQ_QUEUE_DIRECT;

    // Queueing and signalling share one lock with input(), so its clearing of the descriptor
    // cannot swallow the signal of a new event.
    std::lock_guard<std::mutex> guard (lock);
    queue.push_back (std::move (queued));
    const uint64_t one = 1;
    (void) ::write (readable, &one, sizeof (one));
}

int SequencerClient::input (snd_seq_event_t** event)
{
    std::lock_guard<std::mutex> guard (lock);

    if (queue.empty())
        return -EAGAIN;

    // The member keeps the event and its bytes alive after the return, until the next call
    // replaces them.
    current = std::move (queue.front());
    queue.pop_front();

    // Set after the move, so that the pointer leads to the bytes where they now stay.
    if (! current.data.empty())
        current.event.data.ext.ptr = current.data.data();

    // One read resets the whole counter. After three deliveries it stands at 3, the first two
    // calls leave the descriptor readable, and the third clears it.
    if (queue.empty())
    {
        uint64_t count = 0;
        (void) ::read (readable, &count, sizeof (count));
    }

    *event = &current.event;
    // The result is the number still waiting, so 0 comes with a valid event; an empty queue gives
    // -EAGAIN instead.
    return (int) queue.size();
}

int SequencerClient::pending()
{
    std::lock_guard<std::mutex> guard (lock);
    return (int) queue.size();
}
