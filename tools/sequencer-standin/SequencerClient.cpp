#include "SequencerClient.h"

#include "SequencerStandIn.h"

#include <cerrno>
#include <sys/eventfd.h>
#include <unistd.h>

SequencerClient::SequencerClient (SequencerStandIn& s)
    : standIn (s), clientId (s.allocateClientId()),
      readable (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

SequencerClient::~SequencerClient()
{
    standIn.unsubscribeAll (*this);
    ::close (readable);
}

bool SequencerClient::ownsPort (int port) const
{
    return ports.count (port) != 0;
}

int SequencerClient::createPort (unsigned)
{
    std::lock_guard<std::mutex> guard (lock);
    ports.insert (nextPort);
    return nextPort++;
}

int SequencerClient::deletePort (int port)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        if (! ownsPort (port))
            return -EINVAL;

        ports.erase (port);
        portsToDevice.erase (port);
        portsFromDevice.erase (port);
    }

    // Outside this client's lock, which the device's reading thread takes while the stand-in's is held.
    standIn.unsubscribe (*this, port);
    return 0;
}

int SequencerClient::connectFrom (int port, int sourceClient, int sourcePort)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        if (! ownsPort (port) || ! SequencerStandIn::isDevice (sourceClient, sourcePort))
            return -EINVAL;

        if (! portsFromDevice.insert (port).second)
            return -EBUSY;
    }

    if (standIn.subscribe (*this, port))
        return 0;

    std::lock_guard<std::mutex> guard (lock);
    portsFromDevice.erase (port);
    return -ENODEV;
}

int SequencerClient::connectTo (int port, int destClient, int destPort)
{
    std::lock_guard<std::mutex> guard (lock);

    if (! ownsPort (port) || ! SequencerStandIn::isDevice (destClient, destPort))
        return -EINVAL;

    return portsToDevice.insert (port).second ? 0 : -EBUSY;
}

int SequencerClient::disconnectFrom (int port, int sourceClient, int sourcePort)
{
    {
        std::lock_guard<std::mutex> guard (lock);

        if (! SequencerStandIn::isDevice (sourceClient, sourcePort) || portsFromDevice.erase (port) == 0)
            return -ENOENT;
    }

    standIn.unsubscribe (*this, port);
    return 0;
}

int SequencerClient::disconnectTo (int port, int destClient, int destPort)
{
    std::lock_guard<std::mutex> guard (lock);
    return SequencerStandIn::isDevice (destClient, destPort) && portsToDevice.erase (port) != 0 ? 0 : -ENOENT;
}

int SequencerClient::output (const snd_seq_event_t& event)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto toSubscribers = event.dest.client == SND_SEQ_ADDRESS_SUBSCRIBERS;

        if (toSubscribers ? portsToDevice.count (event.source.port) == 0
                          : ! SequencerStandIn::isDevice (event.dest.client, event.dest.port))
            return -ENOENT;
    }

    if (! standIn.sendToDevice (event))
        return -EIO;

    // The size of the event, as the sequencer's write reports it.
    const auto variable = (event.flags & SND_SEQ_EVENT_LENGTH_MASK) == SND_SEQ_EVENT_LENGTH_VARIABLE;
    return (int) (sizeof (snd_seq_event_t) + (variable ? event.data.ext.len : 0));
}

void SequencerClient::deliver (int port, const snd_seq_event_t& event)
{
    QueuedEvent queued { event, {} };

    if ((event.flags & SND_SEQ_EVENT_LENGTH_MASK) == SND_SEQ_EVENT_LENGTH_VARIABLE)
    {
        const auto* bytes = static_cast<const uint8_t*> (event.data.ext.ptr);
        queued.data.assign (bytes, bytes + event.data.ext.len);
    }

    queued.event.source = { (unsigned char) SequencerStandIn::deviceClient, (unsigned char) SequencerStandIn::devicePort };
    queued.event.dest = { (unsigned char) clientId, (unsigned char) port };
    queued.event.queue = SND_SEQ_QUEUE_DIRECT;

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

    current = std::move (queue.front());
    queue.pop_front();

    if (! current.data.empty())
        current.event.data.ext.ptr = current.data.data();

    if (queue.empty())
    {
        uint64_t count = 0;
        (void) ::read (readable, &count, sizeof (count));
    }

    *event = &current.event;
    return (int) queue.size();
}

int SequencerClient::pending()
{
    std::lock_guard<std::mutex> guard (lock);
    return (int) queue.size();
}
