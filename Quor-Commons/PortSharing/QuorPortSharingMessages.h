#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <optional>

/** What travels between a plug-in and the port-handler program: one ValueTree without children
    per message, serialised, its type naming the message; beside it the plain keep-alive text.

    Everything read here comes from another process, so the readers accept nothing but the flat
    trees the writers make, and MIDI only as one well-formed message: anything else is dropped.
*/
class QuorPortSharingMessages
{
public:
    static constexpr juce::uint32 magic = 0xf2b49e2c;

    /** Tells the program the pipe to serve, followed by the pipe's name in the same argument. */
    inline static const juce::String pipeArgument { "--pipe=" };

    // Message types.
    inline static const juce::Identifier midiMessage { "MidiMessage" }, midiMessagePartial { "MidiMessagePartial" },
                                         openMidiIn { "openMidiIn" }, openMidiOut { "openMidiOut" },
                                         rescanMidiPorts { "rescanMidiPorts" }, init { "init" }, quit { "quit" },
                                         stringMessage { "String" }, slaveConnected { "SlaveConnected" };

    // Properties.
    inline static const juce::Identifier midiData { "MidiData" }, channel { "Channel" },
                                         numBytesSoFar { "numBytesSoFar" }, name { "name" }, message { "Message" };

    //==============================================================================
    static juce::MemoryBlock valueTreeToMemoryBlock (const juce::ValueTree& tree);

    /** The tree in a payload, or an invalid tree when the payload is anything but one flat tree
        of text and integer properties (the keep-alive text among them). */
    static juce::ValueTree memoryBlockToValueTree (const juce::MemoryBlock& payload);

    /** The text's UTF-8 bytes without a terminating zero: no tree. */
    static juce::MemoryBlock createKeepAlive (const juce::String& text);

    //==============================================================================
    /** "MidiMessage" with the message's bytes: from the program to the plug-in. */
    static juce::ValueTree createMidiMessage (const juce::MidiMessage& midi);
    /** The same and, for a channel message, its "Channel": from the plug-in to the program. */
    static juce::ValueTree createMidiMessageWithChannel (const juce::MidiMessage& midi);
    static juce::ValueTree createMidiMessagePartial (int bytesSoFar);
    static juce::ValueTree createOpenPort (const juce::Identifier& openType, const juce::String& portName);
    static juce::ValueTree createString (const juce::String& text);
    static juce::ValueTree createEmpty (const juce::Identifier& type);

    /** The MIDI message of a "MidiMessage", with its "Channel" applied to a channel message; nothing
        when "MidiData" is missing, is not the framework's base-64 form of one well-formed message,
        or when a "Channel" is there but is no integer from 1 to 16. */
    static std::optional<juce::MidiMessage> readMidiMessage (const juce::ValueTree& tree);

    /** The byte count of a "MidiMessagePartial"; nothing when it is missing or negative. */
    static std::optional<int> readBytesSoFar (const juce::ValueTree& tree);
};
