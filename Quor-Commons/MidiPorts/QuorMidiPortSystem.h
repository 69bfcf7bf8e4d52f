#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <memory>

/** An open MIDI input. Messages reach the callback given at opening, on the port's own thread,
    between start() and stop(); the `source` argument of the callback is always null. stop()
    returns once no callback is running, unless it is called from within one. */
class QuorMidiInputPort
{
public:
    virtual ~QuorMidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual juce::String getName() const = 0;
};

/** An open MIDI output. Sending never waits for the device and never throws: messages leave in
    the order they were sent, each whole, however slowly the device reads, and drop only once the
    device has gone. Several threads may send at once. */
class QuorMidiOutputPort
{
public:
    virtual ~QuorMidiOutputPort() = default;
    virtual void sendMessageNow (const juce::MidiMessage& message) = 0;
    virtual juce::String getName() const = 0;

    /** Messages that belong together, such as the control changes of one parameter: they leave
        together, in one write where the device allows it. */
    virtual void sendMessagesNow (const juce::MidiMessage* messages, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            sendMessageNow (messages[i]);
    }

    /** True once the device has gone: nothing sent through this port reaches it any more, and
        only opening the port again brings it back. */
    virtual bool isDeviceGone() const   { return false; }

    /** Waits until everything sent before the call has been written to the device or dropped,
        for timeoutMs at most; false on time-out. Ports that write at once have nothing to wait for. */
    virtual bool waitUntilSent (int /*timeoutMs*/)   { return true; }

    /** A mark of everything sent so far, for hasSent to tell later, without waiting, whether it
        has all been written to the device or dropped. Ports that write at once need no mark. */
    virtual juce::uint64 markSent()                 { return 0; }
    virtual bool hasSent (juce::uint64 /*mark*/)    { return true; }

    /** Bytes as they are, such as one packet of a SysEx message too long to send at once. The
        packets of one message must come from one thread with nothing sent between them. */
    virtual void sendRawBytes (const void* data, size_t size)
    {
        if (size > 0)
            sendMessageNow (juce::MidiMessage (data, (int) size));
    }
};

/** The machine's MIDI ports: listed afresh at every call, in system order, opened by index. */
class QuorMidiPortSystem
{
public:
    virtual ~QuorMidiPortSystem() = default;

    virtual juce::StringArray getInputNames() = 0;
    virtual juce::StringArray getOutputNames() = 0;

    /** Null when the port cannot be opened. The input starts stopped. */
    virtual std::unique_ptr<QuorMidiInputPort> openInput (int index, juce::MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<QuorMidiOutputPort> openOutput (int index) = 0;

    /** The virtual ports when TEMBREL_VIRTUAL_MIDI_DIR names a folder, else the system's. */
    static std::shared_ptr<QuorMidiPortSystem> createForThisMachine();
};
