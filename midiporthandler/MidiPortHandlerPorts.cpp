/*
 * Holds one MIDI input and one MIDI output by name, and passes what the input receives to the
 * plug-in as messages. Opening looks the name up in a numbered list, rescanning when it is absent,
 * and uses its index to open the port. One lock covers the lists and both ports, while the input's
 * callbacks use only the sender.
 */
#include "MidiPortHandlerPorts.h"

#include "QuorPortNames.h"
#include "QuorPortSharingMessages.h"

namespace
{
    /** A device another program holds may come free within a second, so an open is tried again. */
    template <typename Open>
    auto openWithRetries (Open&& open)
    {
        // Counts only the sleeps, not the time spent in open(). With 10 ms steps up to 1000 ms, a
        // port that stays busy is tried 101 times before null is returned.
        for (int elapsed = 0;; elapsed += MidiPortHandlerPorts::retryDelayMs)
        {
            if (auto port = open(); port != nullptr || elapsed >= MidiPortHandlerPorts::maxRetryMs)
                return port;

            juce::Thread::sleep (MidiPortHandlerPorts::retryDelayMs);
        }
    }
}

MidiPortHandlerPorts::MidiPortHandlerPorts (std::shared_ptr<QuorMidiPortSystem> portSystem, MessageSender sender)
    : system (std::move (portSystem)), toPlugin (std::move (sender))
{
}

MidiPortHandlerPorts::~MidiPortHandlerPorts()
{
    closeMidiPorts();
}

void MidiPortHandlerPorts::rescanMidiPorts()
{
    // The lock is re-entrant, which this needs: the open methods already hold it when
    // findAfterRescan calls here.
    const juce::ScopedLock sl (lock);
    inputNames = QuorPortNames::numberDuplicates (system->getInputNames());
    outputNames = QuorPortNames::numberDuplicates (system->getOutputNames());
}

int MidiPortHandlerPorts::findAfterRescan (const juce::StringArray& names, const juce::String& name)
{
    // The reference is to a member list, which the rescan replaces in place, so the lookup below
    // sees the new names. A name still absent gives -1.
    if (! names.contains (name))
        rescanMidiPorts();

    return names.indexOf (name);
}

bool MidiPortHandlerPorts::openMidiIn (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    closeInput();
    const auto index = findAfterRescan (inputNames, name);

    if (index < 0)
        return false;

    midiInput = openWithRetries ([&] { return system->openInput (index, *this); });

    if (midiInput == nullptr)
        return false;

    // Started only once the member holds the port, so closeInput can stop whatever has been
    // started.
    midiInput->start();
    return true;
}

bool MidiPortHandlerPorts::openMidiOut (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    midiOutput.reset();
    const auto index = findAfterRescan (outputNames, name);

    if (index >= 0)
        midiOutput = openWithRetries ([&] { return system->openOutput (index); });

    return midiOutput != nullptr;
}

void MidiPortHandlerPorts::closeMidiPorts()
{
    const juce::ScopedLock sl (lock);
    closeInput();
    midiOutput.reset();
}

void MidiPortHandlerPorts::closeInput()
{
    if (midiInput != nullptr)
        midiInput->stop();

    midiInput.reset();
}

void MidiPortHandlerPorts::sendMessageNow (const juce::MidiMessage& message)
{
    // Declared outside the locked block so that the dead port is destroyed after the lock is
    // released. Moving it out leaves midiOutput null, so later messages return early and the
    // failure is told once.
    std::unique_ptr<QuorMidiOutputPort> lost;
    {
        const juce::ScopedLock sl (lock);

        if (midiOutput == nullptr)
            return;

        if (! midiOutput->isDeviceGone())
        {
            midiOutput->sendMessageNow (message);
            return;
        }

        lost = std::move (midiOutput);
    }

    // Told as a failed opening: the plug-in's next opening (its device watch's) brings the output back.
    toPlugin (QuorPortSharingMessages::createString ("openMidiOut-FAIL"));
}

void MidiPortHandlerPorts::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    toPlugin (QuorPortSharingMessages::createMidiMessage (message));
}

void MidiPortHandlerPorts::handlePartialSysexMessage (juce::MidiInput*, const juce::uint8*, int numBytesSoFar, double)
{
    toPlugin (QuorPortSharingMessages::createMidiMessagePartial (numBytesSoFar));
}
