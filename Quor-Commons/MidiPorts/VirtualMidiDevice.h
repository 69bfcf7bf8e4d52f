#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VirtualMidiFolder.h"

class VirtualMidiSocket;

/** The device side of a virtual MIDI port. For as long as it lives it listens on "<name>.midi" in the
    folder and takes any number of connections: the messages written by output connections reach
    onMessage on the device's own thread, and what the device sends goes to every input connection.
    Sends never block for long: a connection that does not read loses messages, then its place. */
class VirtualMidiDevice  : private juce::MidiInputCallback
{
public:
    using MessageHandler = std::function<void (const juce::MidiMessage&)>;

    /** The folder is created when missing. */
    VirtualMidiDevice (const juce::File& folder, const juce::String& name, MessageHandler onMessage);
    /** Closes every connection and removes the socket file. Not from within onMessage. */
    ~VirtualMidiDevice() override;

    /** False when the name is no plain file name, or is taken by a live device or by another file. */
    bool isListening() const noexcept       { return thread.joinable(); }
    juce::File getSocketFile() const;

    /** One whole message to every input connection; anything else (a meta event, a broken SysEx) is dropped. */
    void send (const juce::MidiMessage& message);
    /** The bytes as they are, even when they make no sense: for playing a faulty instrument. */
    void sendRaw (const void* data, size_t size);

    /** When on, sends are queued and leave at the DIN rate of 3125 bytes/s from the device's thread,
        so send() returns at once. Sends made after turning it off wait behind what is queued. */
    void setDinPacing (bool shouldPace);

    int getNumInputConnections() const;
    int getNumOutputConnections() const;

private:
    enum class Role { unknown, input, output };
    struct Connection;

    void run();
    void acceptConnections();
    void readFrom (Connection&);
    bool readRole (Connection&, const juce::uint8*& data, size_t& size);
    void removeClosedConnections();
    int writeDuePacedBytes();
    void wake();
    int countConnections (Role) const;

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override;

    const std::string socketPath;
    std::optional<VirtualMidiFolder::FileIdentity> ownFile;
    MessageHandler onMessage;
    std::unique_ptr<VirtualMidiSocket> listener;
    int wakeReader = -1, wakeWriter = -1;

    mutable std::mutex lock;   // guards the connection list, the roles and the paced queue
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<juce::uint8> paced;
    size_t pacedStart = 0;
    bool pacing = false;
    double nextPacedTime = 0;

    std::atomic<bool> exiting { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (VirtualMidiDevice)
};
