/*
 * Opens a client on the ALSA sequencer, gives it one port, connects that to the device's port and
 * sends events straight to the device. open() does the whole setup and hands out an object only
 * when the port and connection exist, so output() needs no checks of its own. The object owns the
 * sequencer handle and closes it when destroyed.
 */
#include "LibasoundSequencerOutput.h"

#include <juce_events/juce_events.h>

namespace
{
    // The name JUCE gives its own sequencer client, so that both show under one name.
    juce::String clientName()
    {
        // Null where no JUCE application object exists, as in a plug-in inside another host.
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            return application->getApplicationName();

        return "JUCE";
    }

    // Splits at the first hyphen: "128-0" gives client 128 and port 0. Without a hyphen the port
    // text is empty, and "20-0-1" leaves "0-1", so both are refused. client and port are set only
    // on success.
    bool parseIdentifier (const juce::String& identifier, int& client, int& port)
    {
        auto clientText = identifier.upToFirstOccurrenceOf ("-", false, false);
        auto portText = identifier.fromFirstOccurrenceOf ("-", false, false);

        // The emptiness tests are needed because containsOnly accepts an empty string.
        if (! clientText.containsOnly ("0123456789") || ! portText.containsOnly ("0123456789")
            || clientText.isEmpty() || portText.isEmpty())
            return false;

        client = clientText.getIntValue();
        port = portText.getIntValue();
        return true;
    }
}

std::unique_ptr<LibasoundSequencerOutput> LibasoundSequencerOutput::open (const juce::String& deviceIdentifier,
                                                                          const juce::String& portName)
{
    int deviceClient = 0, devicePort = 0;

    if (! parseIdentifier (deviceIdentifier, deviceClient, devicePort))
        return {};

    snd_seq_t* sequencer = nullptr;

    if (snd_seq_open (&sequencer, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0 || sequencer == nullptr)
        return {};

    snd_seq_set_client_name (sequencer, clientName().toRawUTF8());

    const auto port = snd_seq_create_simple_port (sequencer, portName.toRawUTF8(), SND_SEQ_PORT_CAP_READ,
                                                  SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);

    if (port < 0 || snd_seq_connect_to (sequencer, port, deviceClient, devicePort) < 0)
    {
        // No object owns the handle yet, so it is closed by hand.
        snd_seq_close (sequencer);
        return {};
    }

    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<LibasoundSequencerOutput> (new LibasoundSequencerOutput (sequencer, port, deviceClient, devicePort));
}

LibasoundSequencerOutput::LibasoundSequencerOutput (snd_seq_t* s, int p, int client, int dp)
    : sequencer (s), port (p), deviceClient (client), devicePort (dp)
{
}

LibasoundSequencerOutput::~LibasoundSequencerOutput()
{
    snd_seq_close (sequencer);
}

int LibasoundSequencerOutput::output (snd_seq_event_t& event)
{
    snd_seq_ev_set_source (&event, (unsigned char) port);
    snd_seq_ev_set_dest (&event, (unsigned char) deviceClient, (unsigned char) devicePort);
    // Marks the event for immediate delivery, bypassing any timing queue.
    snd_seq_ev_set_direct (&event);
    return snd_seq_event_output_direct (sequencer, &event);
}
