#pragma once

#include <alsa/asoundlib.h>

/** Where the events of an output to a real port go: one port of our own on the ALSA sequencer,
    connected to the device's port, each event addressed to that port itself. The events are built
    without the sequencer; this is the one call that reaches it, so that tests can record what
    would leave.

    The libasound implementation (LibasoundSequencerOutput) calls only these:
      snd_seq_open (&seq, "default", SND_SEQ_OPEN_OUTPUT, 0)      one client per open output, blocking
      snd_seq_set_client_name (seq, name)                          the name JUCE gives its own client:
                                                                   the application's name, else "JUCE"
      snd_seq_create_simple_port (seq, portName, SND_SEQ_PORT_CAP_READ,
                                  SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION)
                                                                   named after the device's port
      snd_seq_connect_to (seq, ourPort, deviceClient, devicePort)  the device's identifier as JUCE
                                                                   lists it: "<client>-<port>"; the
                                                                   connection keeps the device's
                                                                   port open for our events
      snd_seq_event_output_direct (seq, &event)                    every event: source ourPort, dest
                                                                   deviceClient:devicePort, queue
                                                                   SND_SEQ_QUEUE_DIRECT
      snd_seq_close (seq)                                          on closing (which removes the port)
    Events go to the device's own port, not to our port's subscribers: when a USB instrument is
    unplugged the kernel deletes its client with every connection, and an event to subscribers
    then reaches no one and still succeeds. A directly addressed one fails instead: -ENOENT once
    the device's client is gone, -ENODEV once its port is no longer open for us (the instrument
    plugged in again, our connection gone with the old one).
    The events are built with snd_midi_event_new, snd_midi_event_encode (short messages only),
    snd_midi_event_reset_encode and snd_midi_event_free. SysEx bytes, whole or fragments, go as
    SND_SEQ_EVENT_SYSEX events (SND_SEQ_EVENT_LENGTH_VARIABLE) of at most 256 bytes each, exactly
    as handed to the port.
*/
class AlsaSequencerOutput
{
public:
    virtual ~AlsaSequencerOutput() = default;

    /** Sends one event, whose type and data are set, to the device at once: the result of
        snd_seq_event_output_direct, negative on failure (the device gone, above). */
    virtual int output (snd_seq_event_t& event) = 0;
};
