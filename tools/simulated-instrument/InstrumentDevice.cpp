#include "InstrumentDevice.h"
#include "InstrumentConsole.h"
#include "UpdaterExtension.h"

#include <iostream>

InstrumentDevice::InstrumentDevice (const juce::File& folder, const juce::String& deviceName, const TembrelSysex::Bank& bank, MessageLog& messageLog)
    : name (deviceName), log (messageLog), instrument (bank),
      port (std::make_unique<VirtualMidiDevice> (folder, name, [this] (const juce::MidiMessage& m) { received (m); }))
{
    const std::lock_guard<std::mutex> guard (lock);   // the port may already deliver
    instrument.addExtension (std::make_unique<UpdaterExtension>());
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

    if (result.outcome.description.isEmpty())
        return false;

    log.note (name, "> " + command.trim() + ": " + result.outcome.description);

    if (! result.ok)
        std::cerr << name << ": " << result.outcome.description << std::endl;

    if (result.pacing.has_value())
        port->setDinPacing (*result.pacing);

    send (result.outcome);
    return result.quit;
}

void InstrumentDevice::send (const InstrumentOutcome& outcome)
{
    for (auto& message : outcome.messages)
    {
        port->sendRaw (message.bytes.getData(), message.bytes.getSize());
        log.write (name, "out", message.bytes, message.description);
    }
}
