#pragma once

#include "DeviceInputReader.h"
#include "DeviceOutputBuffer.h"
#include "DevicePlug.h"
#include "DeviceSocket.h"

#include <alsa/asoundlib.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class SequencerClient;

/** The process's view of the sequencer: one hardware-like device port, bridged to the virtual
    device whose socket TEMBREL_SEQUENCER_STANDIN_DEVICE names, and the clients the program opens.
    Overruns of the device's output buffer are logged as the kernel logs them, to standard error
    and to the file TEMBREL_SEQUENCER_STANDIN_LOG names. Tests unplug the device and plug it in
    again through the file TEMBREL_SEQUENCER_STANDIN_PLUG names (DevicePlug). */
class SequencerStandIn
{
public:
    static constexpr int deviceClient = 20, devicePort = 0;
    static constexpr unsigned deviceCapabilities = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_DUPLEX
                                                 | SND_SEQ_PORT_CAP_SUBS_READ | SND_SEQ_PORT_CAP_SUBS_WRITE;
    static constexpr unsigned deviceType = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE | SND_SEQ_PORT_TYPE_PORT;

    /** Null when no device is named: the sequencer is then missing, as it is on this machine. */
    static SequencerStandIn* get();

    static bool isDevice (int client, int port) noexcept    { return client == deviceClient && port == devicePort; }

    /** The device's plugging under way; none while it is unplugged. */
    std::optional<uint64_t> plugging()                      { return plug.current(); }
    /** Whether the device's port is listed: only while it is plugged in. */
    bool deviceIsThere (int client, int port)               { return isDevice (client, port) && plugging().has_value(); }

    int allocateClientId();
    const std::string& deviceSocketPath() const noexcept    { return socketPath; }
    /** The device's name as a USB instrument's driver gives it: client "N", port "N MIDI 1". */
    const std::string& clientName() const noexcept          { return deviceName; }
    const std::string& portName() const noexcept            { return devicePortName; }

    /** Writes an event's MIDI bytes into the device's output buffer; what overruns it is lost.
        False when the device cannot be reached. */
    bool sendToDevice (const snd_seq_event_t& event);

    /** The device's driver opens its output while a connection to the port lasts: these count
        the connections made in each plugging. */
    void addDeviceWriter (uint64_t plugging);
    void removeDeviceWriter (uint64_t plugging);
    bool isDeviceOutputOpen (uint64_t plugging);

    /** What the device sends goes to a client's port from now on, while the plugging lasts; false
        when the device cannot be reached. */
    bool subscribe (SequencerClient& client, int port, uint64_t plugging);
    /** Once it returns, nothing more reaches that port, or any port of the client. */
    void unsubscribe (SequencerClient& client, int port);
    void unsubscribeAll (SequencerClient& client);

private:
    explicit SequencerStandIn (const std::string& socketPath);

    void openInput();
    // With subscribersLock held.
    void removeSubscriber (SequencerClient& client, int port);
    void dispatch (const snd_seq_event_t& event);
    void log (const std::string& line);

    struct Subscriber
    {
        SequencerClient* client;
        int port;
        uint64_t plugging;
    };

    const std::string socketPath, deviceName, devicePortName;
    DevicePlug plug;
    std::mutex lock;
    int nextClientId = 128;
    std::map<uint64_t, int> deviceWriters;
    DeviceOutputBuffer buffer;
    std::unique_ptr<DeviceSocket> output;
    snd_midi_event_t* decoder = nullptr;
    // Larger than any event a program sends whole, a bank or a firmware image.
    std::vector<uint8_t> decoded = std::vector<uint8_t> (1 << 20);

    // The device's output is read all along, as the kernel's driver reads a hardware port: a port
    // subscribed later hears the device at once, as a subscription does.
    std::mutex subscribersLock;
    std::vector<Subscriber> subscribers;
    std::unique_ptr<DeviceInputReader> input;
};
