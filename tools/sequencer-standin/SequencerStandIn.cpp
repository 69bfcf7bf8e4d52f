#include "SequencerStandIn.h"

#include <cstdio>
#include <cstdlib>

namespace
{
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
        auto* path = std::getenv ("TEMBREL_SEQUENCER_STANDIN_DEVICE");
        return path != nullptr && *path != 0 ? new SequencerStandIn (path) : nullptr;
    }();

    return standIn;
}

SequencerStandIn::SequencerStandIn (const std::string& path)
    : socketPath (path), deviceName (deviceNameOf (path)), devicePortName (deviceName + " MIDI 1")
{
    snd_midi_event_new (16, &decoder);
    snd_midi_event_no_status (decoder, 1);
}

int SequencerStandIn::allocateClientId()
{
    std::lock_guard<std::mutex> guard (lock);
    return nextClientId++;
}

bool SequencerStandIn::sendToDevice (const snd_seq_event_t& event)
{
    std::lock_guard<std::mutex> guard (lock);

    snd_midi_event_reset_decode (decoder);
    auto count = snd_midi_event_decode (decoder, decoded.data(), (long) decoded.size(), &event);

    if (count <= 0)
        return true;   // an event with no MIDI bytes, as the kernel's driver skips it

    if (output == nullptr || ! output->isConnected())
        output = std::make_unique<DeviceSocket> (socketPath, "output");

    const auto fitting = buffer.accept ((size_t) count);

    if (! output->writeAll (decoded.data(), fitting))
        return false;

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
        if (auto* file = std::fopen (path, "a"))
        {
            std::fprintf (file, "%s\n", line.c_str());
            std::fclose (file);
        }
    }
}
