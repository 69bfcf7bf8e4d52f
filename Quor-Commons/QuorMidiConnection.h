#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <array>
#include <memory>

#include "MidiPorts/QuorMidiPortSystem.h"

class QuorPortHandlerClient;

/** The processor's MIDI input and output: the ports this machine lists, the ones open and
    whether they are the plug-in's own or held by the port-handler program. Listing, opening and
    closing are for the message thread; sending and the open checks for any thread. */
class QuorMidiConnection
{
public:
    enum class Direction { input, output };

    /** `settings` remember each port opened; `inputCallback` hears the plug-in's own input. Both
        outlive the connection. Ports off limits (a plug-in scanner) are neither listed nor opened. */
    QuorMidiConnection (std::shared_ptr<QuorMidiPortSystem> machinePorts, juce::PropertiesFile& settings,
                        juce::MidiInputCallback& inputCallback, bool portsAreOffLimits);
    ~QuorMidiConnection();

    /** From now on the port-handler program holds the ports (port modes 1 and 2), through `client`. */
    void useProgram (int portMode, std::unique_ptr<QuorPortHandlerClient> client);
    /** 0 while the plug-in opens its own ports. */
    int getPortMode() const noexcept            { return portMode; }
    bool isProgramConnected() const;
    /** Says "quit" to the program and closes its connection. */
    void disconnectProgram();

    void rescan();
    const juce::StringArray& getNames (Direction direction) const noexcept    { return names[index (direction)]; }
    /** Whether the machine now lists a different number of inputs and of outputs than last listed. */
    bool haveBothCountsChanged() const;

    /** Opens the port listed under `name`, in the port mode in use, and remembers it in the settings. */
    bool open (Direction direction, const juce::String& name);
    /** The name last opened, empty when none. */
    const juce::String& getOpenName (Direction direction) const noexcept      { return openNames[index (direction)]; }
    /** Whether a port is open in the port mode in use: the plug-in's own, or one the connected program opened. */
    bool isOpen (Direction direction) const;
    /** Whether the plug-in holds a port of its own, not one of the program's. */
    bool hasOwnInput() const noexcept           { return input != nullptr; }
    bool hasOwnOutput() const;
    void close();

    /** The plug-in's own input delivers between these two calls. */
    void startInput();
    void stopInput();

    /** Messages that belong together leave as one write. */
    void send (const juce::MidiMessage* messages, size_t count);
    /** What has been sent so far, for getDelivery to tell later whether it has left. */
    class SentMark
    {
    public:
        SentMark() = default;

    private:
        friend class QuorMidiConnection;
        SentMark (std::weak_ptr<QuorMidiOutputPort> p, juce::uint64 u, bool program) : port (std::move (p)), units (u), throughProgram (program) {}

        std::weak_ptr<QuorMidiOutputPort> port;
        juce::uint64 units = 0;
        bool throughProgram = false;
    };

    enum class Delivery
    {
        pending,   // still on its way out
        sent,      // written to the device
        lost       // the output was closed, or its device has gone
    };

    SentMark markSent() const;
    /** Without waiting: whether what was sent up to the mark has left through the plug-in's own
        output, the one open when the mark was taken. The port modes cannot tell: sent there. */
    Delivery getDelivery (const SentMark& mark) const;

private:
    static size_t index (Direction direction) noexcept    { return direction == Direction::input ? 0 : 1; }
    bool openThroughProgram (Direction direction, const juce::String& name);
    bool openOwnInput (const juce::String& name);
    bool openOwnOutput (const juce::String& name);
    void closeOwnInput();

    const std::shared_ptr<QuorMidiPortSystem> machinePorts;
    juce::PropertiesFile& settings;
    juce::MidiInputCallback& inputCallback;
    const bool offLimits;

    int portMode = 0;
    std::unique_ptr<QuorPortHandlerClient> program;   // the program's connection in port modes 1 and 2
    std::array<juce::StringArray, 2> names;
    std::array<juce::String, 2> openNames;
    std::unique_ptr<QuorMidiInputPort> input;
    std::shared_ptr<QuorMidiOutputPort> output;   // swapped under outputLock, sent through under it
    juce::SpinLock outputLock;

    JUCE_DECLARE_NON_COPYABLE (QuorMidiConnection)
};
