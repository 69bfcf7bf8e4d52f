#pragma once

#include <alsa/asoundlib.h>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class SequencerStandIn;

/** One client a program opened (snd_seq_open): its ports, their connections with the device, and
    the events waiting for the program, which its poll descriptor shows. */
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

    /** Sends an event at once: to the device, or to the device when it is subscribed to the source port. */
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

    bool ownsPort (int port) const;

    SequencerStandIn& standIn;
    const int clientId;
    int readable = -1;

    std::mutex lock;
    int nextPort = 0;
    std::set<int> ports, portsToDevice, portsFromDevice;
    std::deque<QueuedEvent> queue;
    QueuedEvent current {};
};
