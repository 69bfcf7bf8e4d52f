/*
 * Plays the instrument's side of the MIDI conversation. Incoming messages are offered to the
 * extensions first, then split into SysEx and channel messages, which read or change the bank, the
 * panel sound and the global settings. Player actions such as turnKnob change the same state and
 * return what the instrument would send. Dumps pass through spoiled on their way out, where a
 * fault requested earlier may be applied. Nothing is sent from here: callers get an outcome with a
 * log text and the messages.
 */
#include "SimulatedTembrel.h"
#include "FactoryData.h"
#include "FactoryPresetTable.h"

namespace
{
    // Compared with byte 4 of a request.
    enum RequestKind : juce::uint8 { panelSound = 0x00, slotPreset = 0x01, wholeBank = 0x02, globalSettings = 0x04 };

    // Whole message lengths, with F0 and F7 counted.
    constexpr size_t requestSize = 17, globalSettingSize = 9, cancelSize = 5;

    // The instrument's own dumps carry 05 in byte 4, as the librarian expects of a slot dump.
    constexpr juce::uint8 outgoingDumpByte4 = 0x05;

    // A refusal exists only as log text: the message list is empty, so the sender gets no reply.
    InstrumentOutcome refused (const juce::String& what, const juce::String& why)
    {
        return { what + " refused: " + why, {} };
    }

    InstrumentMessage midi (const juce::MidiMessage& message, const juce::String& description)
    {
        return { juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()), description };
    }
}

// The panel starts as a copy of the first slot.
SimulatedTembrel::SimulatedTembrel (const TembrelSysex::Bank& initialBank)
    : bank (initialBank), panel (initialBank[0])
{
}

TembrelSysex::Bank SimulatedTembrel::factoryBank()
{
    // Starts zeroed, and a slot whose archive entry cannot be read as a preset stays that way.
    TembrelSysex::Bank factory {};
    juce::MemoryInputStream stream (FactoryData::Factory_Presets_zip, (size_t) FactoryData::Factory_Presets_zipSize, false);
    juce::ZipFile zip (stream);

    // The archive holds 1-1.syx to 4-4.syx in slot order, as the factory-preset tests check.
    for (int i = 0; i < juce::jmin (zip.getNumEntries(), TembrelSysex::numSlots); ++i)
    {
        juce::MemoryBlock dump;
        std::unique_ptr<juce::InputStream> (zip.createStreamForEntry (i))->readIntoMemoryBlock (dump);
        juce::String error;

        if (auto preset = TembrelSysex::readPresetDump (static_cast<const juce::uint8*> (dump.getData()), dump.getSize(), error))
            factory[(size_t) i] = *preset;
    }

    return factory;
}

void SimulatedTembrel::addExtension (std::unique_ptr<InstrumentExtension> extension)
{
    extensions.push_back (std::move (extension));
}

//==============================================================================
InstrumentOutcome SimulatedTembrel::receive (const juce::MidiMessage& message)
{
    InstrumentOutcome outcome;

    // The first extension that takes the message ends the search, so the order of adding them
    // decides who has precedence.
    for (auto& extension : extensions)
        if (extension->receive (*this, message, outcome))
            return outcome;

    if (message.isSysEx())
        return receiveSysex (message.getRawData(), (size_t) message.getRawDataSize());

    return receiveChannelMessage (message);
}

InstrumentOutcome SimulatedTembrel::receiveSysex (const juce::uint8* data, size_t size)
{
    // Comes before the test for ownership, so a damaged message is refused whichever instrument it
    // was meant for.
    if (auto bad = TembrelSysex::findNonDataByte (data, size); bad >= 0)
        return refused ("SysEx", "byte " + juce::String::toHexString (data[bad]) + " at offset " + juce::String (bad) + " is no data byte");

    if (! TembrelSysex::isOwnSysex (data, size))
        return { "SysEx not for this instrument", {} };

    switch (data[3])
    {
        case TembrelSysex::request:         return receiveRequest (data, size);
        case TembrelSysex::editBufferDump:
        case TembrelSysex::slotDump:        return receivePreset (data, size);
        case TembrelSysex::bankDump:        return receiveBank (data, size);
        case TembrelSysex::globalSetting:   return receiveGlobalSetting (data, size);
        case TembrelSysex::cancel:          return size == cancelSize ? InstrumentOutcome { "cancel", {} }
                                                                      : refused ("cancel", juce::String ((int) size) + " bytes instead of 5");
        default:                            return { "unknown command " + juce::String::toHexString (data[3]), {} };
    }
}

InstrumentOutcome SimulatedTembrel::receiveRequest (const juce::uint8* data, size_t size)
{
    // The length is settled first, so that bytes 4 and 5 can be read below.
    if (size != requestSize)
        return refused ("request", juce::String ((int) size) + " bytes instead of 17");

    auto kind = data[4];
    auto slot = (int) data[5];
    juce::String what;

    switch (kind)
    {
        case panelSound:      what = "request panel sound"; break;
        case wholeBank:       what = "request bank"; break;
        case globalSettings:  what = "request global settings"; break;
        case slotPreset:
            // A data byte can be as high as 127, but the slot will index the bank in answer().
            if (slot >= TembrelSysex::numSlots)
                return refused ("request of slot " + juce::String (slot), "no such slot");

            what = "request slot " + FactoryPresetTable::slotName (slot);
            break;
        default:
            return { "unknown request " + juce::String::toHexString (kind), {} };
    }

    // Reached only by valid requests, so refused and unknown ones do not use up the count. The
    // return comes before answer(), so a pending dump fault also waits for the next request that
    // is answered.
    if (silentRequests > 0)
    {
        --silentRequests;
        return { what + " (no answer, as told)", {} };
    }

    return { what, { answer (kind, slot) } };
}

// Relies on receiveRequest for the checks: the slot must be in range for a slot request, and the
// default case stands for the global settings because other kinds have been turned away.
InstrumentMessage SimulatedTembrel::answer (juce::uint8 requestKind, int slot)
{
    switch (requestKind)
    {
        case panelSound:  return presetDumpOf (TembrelSysex::editBufferDump, 0, panel, "panel sound");
        case slotPreset:  return presetDumpOf (TembrelSysex::slotDump, (juce::uint8) slot, bank[(size_t) slot], "slot " + FactoryPresetTable::slotName (slot));
        case wholeBank:   return bankDump();
        default:          return spoiled (globals.createDump(), "global settings");
    }
}

InstrumentOutcome SimulatedTembrel::receivePreset (const juce::uint8* data, size_t size)
{
    auto toSlot = data[3] == TembrelSysex::slotDump;
    auto slot = (int) data[5];
    if (toSlot && slot >= TembrelSysex::numSlots)
        return refused ("preset to slot number " + juce::String (slot), "no such slot");

    auto what = toSlot ? "preset to slot " + FactoryPresetTable::slotName (slot) : juce::String ("preset to edit buffer");

    juce::String error;
    auto preset = TembrelSysex::readPresetDump (data, size, error);

    // Returns before the assignment, so a bad dump leaves the slot or the panel as it was.
    if (! preset)
        return refused (what, error);

    (toSlot ? bank[(size_t) slot] : panel) = *preset;
    return { what + " " + describePreset (*preset), {} };
}

InstrumentOutcome SimulatedTembrel::receiveBank (const juce::uint8* data, size_t size)
{
    juce::String error;
    auto received = TembrelSysex::readBankDump (data, size, error);

    if (! received)
        return refused ("bank", error);

    // Replaced in one go after the whole dump has been read. The panel keeps its sound until a
    // slot is loaded into it.
    bank = *received;
    return { "bank of 16 presets, slot 1-1 " + describePreset (bank[0]), {} };
}

InstrumentOutcome SimulatedTembrel::receiveGlobalSetting (const juce::uint8* data, size_t size)
{
    if (size != globalSettingSize)
        return refused ("global setting", juce::String ((int) size) + " bytes instead of 9");

    auto change = globals.apply (data[4], data[5] != 0, data[6], data[7]);
    return { change.description, {} };
}

//==============================================================================
InstrumentOutcome SimulatedTembrel::receiveChannelMessage (const juce::MidiMessage& message)
{
    auto channel = message.getChannel();

    // JUCE gives channel 0 for messages that belong to no channel; they are only described.
    if (channel == 0)
        return { message.getDescription(), {} };

    // The channel is read from the global settings for each message, so a change there counts from
    // the next one.
    if (channel != globals.getInputChannel())
        return { message.getDescription() + " ignored: the instrument listens on channel " + juce::String (globals.getInputChannel()), {} };

    if (message.isController())
        return receiveController (message);

    // A program change from outside loads the slot without sending anything back, unlike
    // selectProgram.
    if (message.isProgramChange())
        return loadSlotIntoPanel (message.getProgramChangeNumber(), "program change " + juce::String (message.getProgramChangeNumber()));

    if (message.isPitchWheel())
        return { "pitch wheel " + juce::String (message.getPitchWheelValue()), {} };

    return { message.getDescription(), {} };
}

InstrumentOutcome SimulatedTembrel::receiveController (const juce::MidiMessage& message)
{
    auto controller = message.getControllerNumber(), value = message.getControllerValue();
    auto text = "CC " + juce::String (controller) + " = " + juce::String (value);
    // Called for unmapped controllers too, because the NRPN selection arrives in messages that
    // make no change by themselves.
    auto change = controllers.take (controller, value);

    if (! change)
        return { text + " (" + message.getDescription() + ")", {} };

    auto k = change->parameter;
    // The table row and the word's place in the preset record are different numbers;
    // getStructureID leads from one to the other.
    panel[(size_t) values.getTable().getStructureID (k)] = change->word;
    // The checksum is part of the record, so it must follow each edit, or the next panel dump
    // would carry the old one.
    TembrelSysex::updateChecksum (panel);
    return { text + ": " + values.getTable().getParameterName (k) + " = " + values.format (k, change->word), {} };
}

InstrumentOutcome SimulatedTembrel::loadSlotIntoPanel (int slot, const juce::String& reason)
{
    if (! juce::isPositiveAndBelow (slot, TembrelSysex::numSlots))
        return { reason + ": no such slot", {} };

    // The slot number is kept here and in the global settings, so both must be set together.
    currentSlot = slot;
    globals.setCurrentSlot (slot);
    // A copy, so later knob turns change the panel and leave the stored slot alone.
    panel = bank[(size_t) slot];
    return { reason + ": slot " + FactoryPresetTable::slotName (slot) + " " + describePreset (panel) + " on the panel", {} };
}

//==============================================================================
InstrumentOutcome SimulatedTembrel::turnKnob (int parameter, juce::uint16 word)
{
    // Neither argument is checked here: the parameter must be a valid table row and the word must
    // suit it.
    panel[(size_t) values.getTable().getStructureID (parameter)] = word;
    TembrelSysex::updateChecksum (panel);

    InstrumentOutcome outcome { "player turns " + values.getTable().getParameterName (parameter) + " to " + values.format (parameter, word), {} };

    // One knob turn may give up to four messages, which must keep their order for the receiver to
    // put the value together.
    for (auto& m : controllers.messagesFor (parameter, word, globals.getOutputChannel(), globals.isFourteenBitMode()))
        outcome.messages.push_back (midi (m, "CC " + juce::String (m.getControllerNumber()) + " = " + juce::String (m.getControllerValue())));

    return outcome;
}

InstrumentOutcome SimulatedTembrel::selectProgram (int slot)
{
    auto outcome = loadSlotIntoPanel (slot, "player selects a preset");

    // Tested again because loadSlotIntoPanel reports a bad slot only in its text; no program
    // change goes out for one.
    if (juce::isPositiveAndBelow (slot, TembrelSysex::numSlots))
        outcome.messages.push_back (midi (juce::MidiMessage::programChange (globals.getOutputChannel(), slot),
                                          "program change " + juce::String (slot)));

    return outcome;
}

InstrumentOutcome SimulatedTembrel::moveWheel (int value)
{
    // Values outside the 14-bit range are moved to its ends: 20000 is sent as 16383.
    auto clamped = juce::jlimit (0, 16383, value);
    return { "player moves the pitch wheel",
             { midi (juce::MidiMessage::pitchWheel (globals.getOutputChannel(), clamped), "pitch wheel " + juce::String (clamped)) } };
}

//==============================================================================
void SimulatedTembrel::spoilNextDump (DumpFault fault, int amount)
{
    // There is room for one fault: a new one replaces a fault still waiting, which otherwise stays
    // until a suitable dump uses it up.
    pendingFault = fault;
    faultAmount = amount;
}

// Uses up the fault when it is a wrong checksum and leaves other kinds for spoiled. The
// global-settings dump does not come through here, so a wrong checksum waits past it for a preset
// or bank dump.
bool SimulatedTembrel::takeWrongChecksum()
{
    if (pendingFault != DumpFault::wrongChecksum)
        return false;

    pendingFault.reset();
    return true;
}

InstrumentMessage SimulatedTembrel::presetDumpOf (TembrelSysex::Command command, juce::uint8 slotByte, TembrelSysex::Preset preset, const juce::String& description)
{
    auto text = description + " " + describePreset (preset);

    if (takeWrongChecksum())
    {
        // The preset was passed by value, so the stored sound keeps its right checksum.
        ++preset[131];
        text << " with a wrong checksum";
    }

    return spoiled (TembrelSysex::presetDump (command, outgoingDumpByte4, slotByte, preset), text);
}

InstrumentMessage SimulatedTembrel::bankDump()
{
    // A copy for the same reason: only what is sent may be altered.
    auto sent = bank;
    juce::String text ("bank");

    if (takeWrongChecksum())
    {
        // Only the first preset is altered, so the other fifteen go out as stored.
        ++sent[0][131];
        text << " with a wrong checksum in slot 1-1";
    }

    return spoiled (TembrelSysex::bankDumpOf (sent), text);
}

// Applies a waiting cut or corruption to the finished bytes and then clears it, so it hits a
// single dump. Without one, the bytes pass unchanged.
InstrumentMessage SimulatedTembrel::spoiled (juce::MemoryBlock bytes, const juce::String& description)
{
    auto size = (int) bytes.getSize();

    if (pendingFault == DumpFault::truncate)
    {
        // Keep F0 and F7, so that the message stays one whole SysEx, only shorter.
        auto cut = juce::jlimit (0, size - 2, faultAmount);
        // Removes the bytes directly before F7. From 17 bytes, a cut of 100 is limited to 15 and
        // starts at offset 1, which leaves just F0 and F7.
        bytes.removeSection ((size_t) (size - 1 - cut), (size_t) cut);
        pendingFault.reset();
        return { bytes, description + ", cut by " + juce::String (cut) + " bytes" };
    }

    if (pendingFault == DumpFault::corrupt)
    {
        // The limits keep the first and last byte out of reach. An amount of zero or less picks
        // the middle: offset 3236 in a dump of 6472 bytes.
        auto offset = juce::jlimit (1, size - 2, faultAmount > 0 ? faultAmount : size / 2);
        // Setting bit 7 turns a data byte into one that SysEx content may not hold, such as 35
        // into B5.
        bytes[(size_t) offset] = (char) (bytes[(size_t) offset] | 0x80);
        pendingFault.reset();
        return { bytes, description + ", corrupted at offset " + juce::String (offset) };
    }

    return { bytes, description };
}

juce::String SimulatedTembrel::describePreset (const TembrelSysex::Preset& preset) const
{
    return "'" + TembrelSysex::nameOf (preset) + "'";
}
