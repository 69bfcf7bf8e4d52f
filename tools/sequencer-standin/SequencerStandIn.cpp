/*
 * Joins the clients of the program to one virtual device. What the device sends arrives through
 * the reader's callback in dispatch(), which hands it to the subscribers of the current plugging.
 * In the other direction sendToDevice() decodes an event to MIDI bytes, cuts them to what the
 * output buffer accepts and writes them to a socket opened on demand. One mutex guards the
 * subscribers and the replacing of the reader; the other guards the writer counts, client numbers,
 * decoder and output socket.
 */
#include "SequencerStandIn.h"

#include "SequencerClient.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
    // Takes the file name without its folder and ending: "/tmp/Synth.midi" gives "Synth". A path
    // with no slash or no ".midi" is kept whole in that respect.
    std::string deviceNameOf (const std::string& socketPath)
    {
        auto name = socketPath.substr (socketPath.find_last_of ('/') + 1);
        return name.substr (0, name.rfind (".midi"));
    }
}

SequencerStandIn* SequencerStandIn::get()
{
    // Never destroyed: the program may close its clients during its own static destruction.
    static auto* standIn = [] () -> SequencerStandIn*
    {
        // Read on the first call only, and an empty value counts as none; later changes to the
        // variable have no effect.
        auto* path = std::getenv ("TEMBREL_SEQUENCER_STANDIN_DEVICE");
        return path != nullptr && *path != 0 ? new SequencerStandIn (path) : nullptr;
    }();

    return standIn;
}

SequencerStandIn::SequencerStandIn (const std::string& path)
    : socketPath (path), deviceName (deviceNameOf (path)), devicePortName (deviceName + " MIDI 1"),
      plug (std::getenv ("TEMBREL_SEQUENCER_STANDIN_PLUG"))
{
    snd_midi_event_new (16, &decoder);
    // Turns running status off, so that every decoded message carries its own status byte.
    snd_midi_event_no_status (decoder, 1);
    openInput();
}

void SequencerStandIn::openInput()
{
    input = std::make_unique<DeviceInputReader> (socketPath, [this] (const snd_seq_event_t& event) { dispatch (event); });
}

bool SequencerStandIn::subscribe (SequencerClient& client, int port, uint64_t plugging)
{
    std::lock_guard<std::mutex> guard (subscribersLock);

    // A reader that never connected has no thread to wait for.
    if (! input->isConnected())
        openInput();

    if (! input->isConnected())
        return false;

    // Drops an entry left from an earlier plugging, so that a port never stands in the list twice.
    removeSubscriber (client, port);
    subscribers.push_back ({ &client, port, plugging });
    return true;
}

void SequencerStandIn::unsubscribe (SequencerClient& client, int port)
{
    // dispatch() holds this lock while it delivers, so taking it waits for a delivery under way;
    // that is what lets a client be destroyed afterwards.
    std::lock_guard<std::mutex> guard (subscribersLock);
    removeSubscriber (client, port);
}

void SequencerStandIn::unsubscribeAll (SequencerClient& client)
{
    std::lock_guard<std::mutex> guard (subscribersLock);
    subscribers.erase (std::remove_if (subscribers.begin(), subscribers.end(), [&client] (auto& s) { return s.client == &client; }),
                       subscribers.end());
}

void SequencerStandIn::removeSubscriber (SequencerClient& client, int port)
{
    subscribers.erase (std::remove_if (subscribers.begin(), subscribers.end(),
                                       [&] (auto& s) { return s.client == &client && s.port == port; }),
                       subscribers.end());
}

void SequencerStandIn::dispatch (const snd_seq_event_t& event)
{
    // Asked once for each event, so that all subscribers are judged by the same plugging.
    const auto current = plugging();

    // With no subscriber the event is lost, as the kernel drops it; while the device is unplugged,
    // or to a connection made before it was unplugged, nothing arrives.
    std::lock_guard<std::mutex> guard (subscribersLock);

    for (auto& subscriber : subscribers)
        if (current == subscriber.plugging)
            subscriber.client->deliver (subscriber.port, event);
}

void SequencerStandIn::addDeviceWriter (uint64_t pluggingOfConnection)
{
    std::lock_guard<std::mutex> guard (lock);
    ++deviceWriters[pluggingOfConnection];
}

void SequencerStandIn::removeDeviceWriter (uint64_t pluggingOfConnection)
{
    std::lock_guard<std::mutex> guard (lock);

    // The entry must go at zero, because isDeviceOutputOpen() looks for its presence and not at
    // its count.
    if (--deviceWriters[pluggingOfConnection] <= 0)
        deviceWriters.erase (pluggingOfConnection);
}

bool SequencerStandIn::isDeviceOutputOpen (uint64_t current)
{
    std::lock_guard<std::mutex> guard (lock);
    return deviceWriters.count (current) != 0;
}

int SequencerStandIn::allocateClientId()
{
    std::lock_guard<std::mutex> guard (lock);
    // The kernel, too, numbers user clients from 128, well clear of the device's 20.
    return nextClientId++;
}

bool SequencerStandIn::sendToDevice (const snd_seq_event_t& event)
{
    // Held through decoding and writing: clients share the decoder and its buffer, and the bytes
    // of two messages must not mix on the socket.
    std::lock_guard<std::mutex> guard (lock);

    snd_midi_event_reset_decode (decoder);
    auto count = snd_midi_event_decode (decoder, decoded.data(), (long) decoded.size(), &event);

    if (count <= 0)
        return true;   // an event with no MIDI bytes, as the kernel's driver skips it

    if (output == nullptr || ! output->isConnected())
        output = std::make_unique<DeviceSocket> (socketPath, "output");

    const auto fitting = buffer.accept ((size_t) count);

    if (! output->writeAll (decoded.data(), fitting))
    {
        output.reset();   // the next event connects again: the device may have been restarted
        return false;
    }

    // The loss is logged but not reported to the program. If 64 of 100 bytes fit, the first 64 are
    // sent and the line says 36 of 100 were dropped.
    if (fitting < (size_t) count)
        log ("seq_midi: MIDI output buffer overrun: " + std::to_string ((size_t) count - fitting) + " of "
             + std::to_string (count) + " bytes dropped");

    return true;
}

void SequencerStandIn::log (const std::string& line)
{
    std::fprintf (stderr, "%s\n", line.c_str());

    if (auto* path = std::getenv ("TEMBREL_SEQUENCER_STANDIN_LOG"))
    {
        // Opened to append and closed for each line, so that a reader of the file sees the line at
        // once.
        if (auto* file = std::fopen (path, "a"))
        {
            std::fprintf (file, "%s\n", line.c_str());
            std::fclose (file);
        }
    }
}
