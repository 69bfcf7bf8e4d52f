#pragma once

#include <alsa/asoundlib.h>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class SequencerStandIn;

/** One client a program opened (snd_seq_open): its ports, their connections with the device, and
    the events waiting for the program, which its poll descriptor shows. A connection holds only
    within the device's plugging it was made in (DevicePlug). */
class SequencerClient
{
public:
    explicit SequencerClient (SequencerStandIn& standIn);
    ~SequencerClient();

    SequencerClient (const SequencerClient&) = delete;
    SequencerClient& operator= (const SequencerClient&) = delete;

    int id() const noexcept             { return clientId; }
    int pollDescriptor() const noexcept { return readable; }

    int createPort (unsigned capabilities);
    int deletePort (int port);
    int connectFrom (int port, int sourceClient, int sourcePort);
    int connectTo (int port, int destClient, int destPort);
    int disconnectFrom (int port, int sourceClient, int sourcePort);
    int disconnectTo (int port, int destClient, int destPort);

    /** Sends an event at once, as the kernel does: to the device addressed directly, or to the
        subscribers of the source port, which may be none. */
    int output (const snd_seq_event_t& event);
    /** The next event from the device, never waiting; it holds until the next call. */
    int input (snd_seq_event_t** event);
    int pending();

    /** Queues an event from the device for the program (on the device's reading thread). */
    void deliver (int port, const snd_seq_event_t& event);

private:
    struct QueuedEvent
    {
        snd_seq_event_t event;
        std::vector<uint8_t> data;
    };

    /** Each connected port, with the plugging it was connected in. */
    using Connections = std::map<int, uint64_t>;

    bool ownsPort (int port) const;
    static bool isLive (const Connections& connections, int port, std::optional<uint64_t> plugging);
    int route (const snd_seq_event_t& event, std::optional<uint64_t> plugging);
    // With the lock held.
    void forgetConnectionToDevice (int port);

    SequencerStandIn& standIn;
    const int clientId;
    int readable = -1;

    std::mutex lock;
    int nextPort = 0;
    std::set<int> ports;
    Connections portsToDevice, portsFromDevice;
    std::deque<QueuedEvent> queue;
    QueuedEvent current {};
};
