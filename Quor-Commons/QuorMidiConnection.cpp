/*
 * Routes MIDI either through ports held here or through the port-handler program, with portMode
 * deciding at each open, send and check. rescan stores the port names and open looks a name up
 * among them, so opening an own port needs a rescan first. The output is a shared pointer guarded
 * by a spin lock, which lets another thread send while the message thread replaces the port.
 * markSent keeps a weak reference to that port, and getDelivery later asks it how far it has come.
 */
#include "QuorMidiConnection.h"
#include "QuorSettingsKeys.h"
#include "PortSharing/QuorPortHandlerClient.h"
#include "PortSharing/QuorPortNames.h"

#include <algorithm>

QuorMidiConnection::QuorMidiConnection (std::shared_ptr<QuorMidiPortSystem> ports, juce::PropertiesFile& settingsFile,
                                        juce::MidiInputCallback& callback, bool portsAreOffLimits)
    : machinePorts (std::move (ports)), settings (settingsFile), inputCallback (callback), offLimits (portsAreOffLimits)
{
}

QuorMidiConnection::~QuorMidiConnection()
{
    disconnectProgram();
    close();
}

void QuorMidiConnection::useProgram (int mode, std::unique_ptr<QuorPortHandlerClient> client)
{
    portMode = mode;
    program = std::move (client);
}

bool QuorMidiConnection::isProgramConnected() const
{
    return program != nullptr && program->isConnected();
}

void QuorMidiConnection::disconnectProgram()
{
    program.reset();
}

void QuorMidiConnection::rescan()
{
    // The program is asked even when the ports are off limits here, because that limit concerns
    // the machine's own listing.
    if (program != nullptr)
        program->rescanMidiPorts();

    if (offLimits)
        return;

    names[index (Direction::input)] = QuorPortNames::numberDuplicates (machinePorts->getInputNames());
    names[index (Direction::output)] = QuorPortNames::numberDuplicates (machinePorts->getOutputNames());
}

bool QuorMidiConnection::haveBothCountsChanged() const
{
    // Plugging the instrument in or out brings or takes one input and one output.
    return machinePorts->getInputNames().size() != getNames (Direction::input).size()
        && machinePorts->getOutputNames().size() != getNames (Direction::output).size();
}

bool QuorMidiConnection::open (Direction direction, const juce::String& name)
{
    if (offLimits)
        return false;

    const auto opened = portMode != 0 ? openThroughProgram (direction, name)
                      : direction == Direction::input ? openOwnInput (name)
                                                      : openOwnOutput (name);
    if (! opened)
        return false;

    // Reached after a successful open only, so a failed attempt leaves the remembered name and the
    // saved setting as they were.
    openNames[index (direction)] = name;
    settings.setValue (direction == Direction::input ? QuorSettingsKeys::defaultMidiInput : QuorSettingsKeys::defaultMidiOutput, name);
    settings.saveIfNeeded();
    return true;
}

bool QuorMidiConnection::openThroughProgram (Direction direction, const juce::String& name)
{
    return program != nullptr && (direction == Direction::input ? program->openMidiIn (name) : program->openMidiOut (name));
}

bool QuorMidiConnection::openOwnInput (const juce::String& name)
{
    // The old input closes before the lookup, so a name that is not listed leaves no own input
    // open. openOwnOutput differs: there an unlisted name keeps the current output.
    closeOwnInput();
    // The position in the name list doubles as the index handed to the port system, so the list
    // must keep the order in which the machine gave its ports.
    auto listed = getNames (Direction::input).indexOf (name);

    if (listed < 0)
        return false;

    input = machinePorts->openInput (listed, inputCallback);

    if (input == nullptr)
        return false;

    input->start();
    return true;
}

bool QuorMidiConnection::openOwnOutput (const juce::String& name)
{
    auto listed = getNames (Direction::output).indexOf (name);

    if (listed < 0)
        return false;

    // If the port system returns null, the swap still takes the old output away and the method
    // answers false.
    std::shared_ptr<QuorMidiOutputPort> opened (machinePorts->openOutput (listed));
    {
        const juce::SpinLock::ScopedLockType lock (outputLock);
        std::swap (opened, output);
    }
    opened.reset();   // the port it replaced closes outside the lock
    return hasOwnOutput();
}

void QuorMidiConnection::closeOwnInput()
{
    if (input != nullptr)
    {
        // Delivery is stopped before the port object goes, so the callback is not left running on
        // a port being destroyed.
        input->stop();
        input.reset();
    }
}

void QuorMidiConnection::close()
{
    closeOwnInput();

    // Declared outside the locked block, so the port is released after the lock is free and a
    // sending thread does not spin while it closes.
    std::shared_ptr<QuorMidiOutputPort> closing;
    {
        const juce::SpinLock::ScopedLockType lock (outputLock);
        std::swap (closing, output);
    }
}

bool QuorMidiConnection::isOpen (Direction direction) const
{
    // The program holds the ports in the port modes: a name it opened counts while it is there.
    if (portMode != 0)
        return isProgramConnected() && getOpenName (direction).isNotEmpty();

    return direction == Direction::input ? hasOwnInput() : hasOwnOutput();
}

bool QuorMidiConnection::hasOwnOutput() const
{
    const juce::SpinLock::ScopedLockType lock (outputLock);
    return output != nullptr;
}

void QuorMidiConnection::startInput()
{
    if (input != nullptr)
        input->start();
}

void QuorMidiConnection::stopInput()
{
    if (input != nullptr)
        input->stop();
}

void QuorMidiConnection::send (const juce::MidiMessage* messages, size_t count)
{
    if (portMode != 0)
    {
        // The program takes messages one at a time, unlike the own output, which gets the whole
        // group in one call.
        if (program != nullptr)
            std::for_each (messages, messages + count, [this] (auto& m) { program->sendMidiMessage (m); });

        return;
    }

    // Held over the queueing, which is brief, so that no sending thread is left to close a port.
    const juce::SpinLock::ScopedLockType lock (outputLock);

    if (output != nullptr)
        output->sendMessagesNow (messages, count);
}

QuorMidiConnection::SentMark QuorMidiConnection::markSent() const
{
    if (portMode != 0)
        return { {}, 0, true };

    // The shared copy keeps the port alive while it is asked for its mark outside the lock, even
    // if another thread replaces the output meanwhile.
    std::shared_ptr<QuorMidiOutputPort> sending;
    {
        const juce::SpinLock::ScopedLockType lock (outputLock);
        sending = output;
    }

    // With no output open the mark holds an empty reference, which getDelivery reports as lost.
    return { sending, sending != nullptr ? sending->markSent() : 0, false };
}

QuorMidiConnection::Delivery QuorMidiConnection::getDelivery (const SentMark& mark) const
{
    if (mark.throughProgram)
        return Delivery::sent;

    // A port closed or replaced since the mark is gone with whatever it still held.
    const auto sending = mark.port.lock();

    if (sending == nullptr)
        return Delivery::lost;

    // Asked before the device check, so a port that still has units on their way reads as pending
    // whatever the state of its device.
    if (! sending->hasSent (mark.units))
        return Delivery::pending;

    // A device gone drops what it still held: that counts as done, not as sent.
    return sending->isDeviceGone() ? Delivery::lost : Delivery::sent;
}
