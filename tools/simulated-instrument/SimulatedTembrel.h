#pragma once

#include "InstrumentControllers.h"
#include "InstrumentExtension.h"
#include "TembrelGlobals.h"

/** The instrument's side of the editor's protocol, without any port: it takes incoming MIDI and
    the player's actions and tells what it sends back. It holds the panel sound (edit buffer), the
    16 bank slots and the global settings. Calls must not overlap; the caller serialises them. */
class SimulatedTembrel
{
public:
    explicit SimulatedTembrel (const TembrelSysex::Bank& initialBank);

    /** The factory bank, read from the embedded factory-preset archive. */
    static TembrelSysex::Bank factoryBank();

    InstrumentOutcome receive (const juce::MidiMessage& message);

    //==============================================================================
    // The player at the instrument.
    InstrumentOutcome turnKnob (int parameter, juce::uint16 word);
    InstrumentOutcome selectProgram (int slot);
    InstrumentOutcome moveWheel (int value);

    //==============================================================================
    // Faults for testing the editor against.
    enum class DumpFault { truncate, corrupt, wrongChecksum };

    void staySilentOnNextRequests (int count)    { silentRequests = count; }
    /** The next dump sent is spoiled: `amount` bytes cut before its F7 (truncate), or the data byte
        at offset `amount` (the middle when 0) given bit 7 (corrupt); a wrong checksum spoils the
        next preset or bank dump. */
    void spoilNextDump (DumpFault fault, int amount);

    //==============================================================================
    void addExtension (std::unique_ptr<InstrumentExtension> extension);
    const std::vector<std::unique_ptr<InstrumentExtension>>& getExtensions() const noexcept    { return extensions; }

    const TembrelSysex::Preset& getPanel() const noexcept       { return panel; }
    const TembrelSysex::Preset& getSlot (int slot) const         { return bank[(size_t) slot]; }
    TembrelGlobals& getGlobals() noexcept                       { return globals; }
    int getCurrentSlot() const noexcept                          { return currentSlot; }
    const ParameterValueText& getValues() const noexcept        { return values; }

private:
    InstrumentOutcome receiveSysex (const juce::uint8* data, size_t size);
    InstrumentOutcome receiveRequest (const juce::uint8* data, size_t size);
    InstrumentMessage answer (juce::uint8 requestKind, int slot);
    InstrumentOutcome receivePreset (const juce::uint8* data, size_t size);
    InstrumentOutcome receiveBank (const juce::uint8* data, size_t size);
    InstrumentOutcome receiveGlobalSetting (const juce::uint8* data, size_t size);
    InstrumentOutcome receiveChannelMessage (const juce::MidiMessage& message);
    InstrumentOutcome receiveController (const juce::MidiMessage& message);
    InstrumentOutcome loadSlotIntoPanel (int slot, const juce::String& reason);

    InstrumentMessage presetDumpOf (TembrelSysex::Command command, juce::uint8 slotByte, TembrelSysex::Preset preset, const juce::String& description);
    InstrumentMessage bankDump();
    InstrumentMessage spoiled (juce::MemoryBlock bytes, const juce::String& description);
    bool takeWrongChecksum();

    juce::String describePreset (const TembrelSysex::Preset& preset) const;

    ParameterValueText values;
    InstrumentControllers controllers { values };
    TembrelGlobals globals;
    TembrelSysex::Bank bank;
    TembrelSysex::Preset panel;
    int currentSlot = 0;

    int silentRequests = 0;
    std::optional<DumpFault> pendingFault;
    int faultAmount = 0;

    std::vector<std::unique_ptr<InstrumentExtension>> extensions;

    JUCE_DECLARE_NON_COPYABLE (SimulatedTembrel)
};
