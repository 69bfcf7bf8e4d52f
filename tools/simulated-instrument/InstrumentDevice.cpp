/*
 * Ties one instrument to its port and the log. Messages from the port and commands from the
 * console take the same lock, run against the instrument, are logged, and then have their answers
 * sent before the lock is released. The log therefore shows a cause directly before its answers
 * for this device.
 */
#include "InstrumentDevice.h"
#include "InstrumentConsole.h"
#include "UpdaterExtension.h"

#include <iostream>

InstrumentDevice::InstrumentDevice (const juce::String& deviceName, const TembrelSysex::Bank& bank, MessageLog& messageLog)
    : name (deviceName), log (messageLog), instrument (bank)
{
    instrument.addExtension (std::make_unique<UpdaterExtension>());
}

bool InstrumentDevice::start (const juce::File& folder)
{
    // Held from the start: the port's thread may deliver a message before `port` is set.
    const std::lock_guard<std::mutex> guard (lock);
    // Built from the pacing value that an earlier command may have set while there was no port.
    port = std::make_unique<VirtualMidiDevice> (folder, name, [this] (const juce::MidiMessage& m) { received (m); });
    port->setDinPacing (pacing);
    return port->isListening();
}

void InstrumentDevice::received (const juce::MidiMessage& message)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto outcome = instrument.receive (message);
    log.write (name, "in", juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()), outcome.description);
    send (outcome);
}

bool InstrumentDevice::perform (const juce::String& command)
{
    const std::lock_guard<std::mutex> guard (lock);
    auto result = InstrumentConsole::execute (instrument, command);

    // An outcome without a description is dropped whole: nothing is logged, sent or changed in
    // pacing, and no quit is passed on.
    if (result.outcome.description.isEmpty())
        return false;

    log.note (name, "> " + command.trim() + ": " + result.outcome.description);

    if (! result.ok)
        std::cerr << name << ": " << result.outcome.description << std::endl;

    if (result.pacing.has_value())
    {
        // Remembered even without a port, because start() applies it when the port opens.
        pacing = *result.pacing;

        if (port != nullptr)
            port->setDinPacing (pacing);
    }

    send (result.outcome);
    return result.quit;
}

void InstrumentDevice::send (const InstrumentOutcome& outcome)
{
    // Before start() nobody can be connected, so there is no one to send to yet.
    for (auto& message : outcome.messages)
    {
        if (port != nullptr)
            port->sendRaw (message.bytes.getData(), message.bytes.getSize());

        // Logged with or without a port, so answers to start-up commands still show as "out"
        // lines.
        log.write (name, "out", message.bytes, message.description);
    }
}
