#pragma once

/** The keys of the settings file that the processor base reads and writes, each named once.
    The texts are those of settings files already on users' disks: never change one. */
struct QuorSettingsKeys
{
    static constexpr const char* knobBehavior = "KnobBehavior";
    /** The instrument's MIDI input channel 0..15, as text. */
    static constexpr const char* midiChannelIn = "MIDI_CH_IN";
    /** Written with the defaults, as it always was; nothing reads it. */
    static constexpr const char* unreadMidiChannelIn = "midi_channel_in";
    static constexpr const char* tooltipsActive = "TooltipsActive";
    static constexpr const char* midiPortWarnings = "MidiPortWarnings";
    static constexpr const char* presetSelectorFolder = "PresetSelectorFolder";
    static constexpr const char* currentWorkingDirectory = "CurrentWorkingDirectory";
    static constexpr const char* currentWorkingDirectoryBank = "CurrentWorkingDirectoryBank";
    static constexpr const char* librarianBrowserFolder = "LibrarianBrowserFolder";
    static constexpr const char* autoSend = "AutoSend";
    static constexpr const char* pluginMidiPort = "pluginMIDIPort";
    static constexpr const char* echoMidiFromHost = "EchoMIDIFromHost";
    static constexpr const char* defaultMidiInput = "DefaultMidiInput";
    static constexpr const char* defaultMidiOutput = "DefaultMidiOutput";
};
