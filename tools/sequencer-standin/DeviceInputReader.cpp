/*
 * A background thread reads bytes from the socket, feeds them to ALSA's encoder and calls the
 * handler for each finished event, so the handler runs on that thread. Without a connection no
 * thread is started.
 */
#include "DeviceInputReader.h"

namespace
{
    // The chunk size of the kernel's MIDI-to-sequencer driver.
    constexpr size_t driverEventBytes = 256;
}

DeviceInputReader::DeviceInputReader (const std::string& socketPath, EventHandler h)
    : socket (socketPath, "input"), handler (std::move (h))
{
    if (socket.isConnected())
        reader = std::thread ([this] { run(); });
}

DeviceInputReader::~DeviceInputReader()
{
    if (reader.joinable())
    {
        // The loop ends only when a read returns 0, so the socket is shut down before the join.
        socket.shutDown();
        reader.join();
    }
}

void DeviceInputReader::run()
{
    snd_midi_event_t* encoder = nullptr;

    if (snd_midi_event_new (driverEventBytes, &encoder) < 0)
        return;

    uint8_t buffer[1024];
    snd_seq_event_t event;
    snd_seq_ev_clear (&event);

    while (auto count = socket.read (buffer, sizeof (buffer)))
    {
        for (size_t i = 0; i < count; ++i)
        {
            // 1 means the byte completed an event; until then the encoder keeps the partial
            // message, even across reads.
            if (snd_midi_event_encode_byte (encoder, buffer[i], &event) == 1)
            {
                handler (event);
                snd_seq_ev_clear (&event);
            }
        }
    }

    snd_midi_event_free (encoder);
}
