#pragma once

#include "BankDump.h"
#include "HardwareBank.h"
#include "PanelLibrarian.h"
#include "ProcessorFixture.h"
#include "ProgressWindow.h"

/** A librarian panel on a processor with fake ports ("Quor Tembrel" open), fake dialogs and a
    bank folder of its own. The bank folder is written at once, without the progress window. */
struct LibrarianFixture : ProcessorFixture
{
    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<PanelLibrarian> panel;

    LibrarianFixture()
    {
        processor = make();
        processor->chooseActiveInstance();
        panel = std::make_unique<PanelLibrarian> (processor.get());
        panel->setWritesBankBehindProgressWindow (false);
        processor->setLibrarian (panel.get());
    }

    ~LibrarianFixture() override
    {
        processor->setLibrarian (nullptr);
        panel.reset();
        processor.reset();
    }

    juce::File bankFolder() const    { return panel->getBankFolder(); }
    LibrarianState& state() const    { return panel->getState(); }

    void markEverySlotModified() const
    {
        for (int slot = 0; slot < BankDump::numSlots; ++slot)
            state().setSlotModified (slot, true);
    }

    int countModifiedSlots() const
    {
        int count = 0;
        for (int slot = 0; slot < BankDump::numSlots; ++slot)
            count += state().isSlotModified (slot) ? 1 : 0;
        return count;
    }

    /** A complete bank whose every slot differs: record byte j of slot i is (i * 5 + j) % 128. */
    static juce::MemoryBlock makeBank (int seed = 0)
    {
        juce::MemoryBlock bank (BankDump::size, true);
        auto* b = static_cast<juce::uint8*> (bank.getData());
        const juce::uint8 header[] = { 0xf0, 0x04, 0x06, 0x01, 0x06, 0x00 };
        std::copy (std::begin (header), std::end (header), b);

        for (int i = 0; i < BankDump::numSlots; ++i)
            for (int j = 0; j < BankDump::recordSize; ++j)
                b[BankDump::headerSize + BankDump::slotStride * i + j] = (juce::uint8) ((seed + i * 5 + j) % 128);

        b[BankDump::size - 1] = 0xf7;
        return bank;
    }

    static juce::MidiMessage asMessage (const juce::MemoryBlock& bytes)
    {
        return juce::MidiMessage (bytes.getData(), (int) bytes.getSize());
    }

    /** A SysEx of the instrument: F0 04 06 command, then zeros up to `size` with F7 at the end. */
    static juce::MidiMessage instrumentSysex (juce::uint8 command, int size, juce::uint8 byte4 = 0)
    {
        juce::MemoryBlock bytes ((size_t) size, true);
        auto* b = static_cast<juce::uint8*> (bytes.getData());
        b[0] = 0xf0; b[1] = 0x04; b[2] = 0x06; b[3] = command; b[4] = byte4;
        b[size - 1] = 0xf7;
        return asMessage (bytes);
    }

    void receive (const juce::MidiMessage& message)
    {
        auto* bytes = message.getRawData();
        const auto size = (size_t) message.getRawDataSize();
        panel->answerArrived (InstrumentProtocol::classify (bytes, size), bytes, size);
    }

    /** Writes the 16 slot files of `bank` into the bank folder and lists them in the bank table. */
    void fillBankFolder (const juce::MemoryBlock& bank)
    {
        ASSERT_TRUE (bankFolder().createDirectory());

        for (int slot = 0; slot < BankDump::numSlots; ++slot)
        {
            auto file = bankFolder().getChildFile (BankDump::slotFileName (slot));
            auto dump = BankDump::slotDump (bank, slot);
            ASSERT_TRUE (file.replaceWithData (dump.getData(), dump.getSize()));
        }

        panel->getHardwareBank().reloadFolder();
    }

    juce::MemoryBlock slotFileBytes (int slot) const
    {
        juce::MemoryBlock bytes;
        bankFolder().getChildFile (BankDump::slotFileName (slot)).loadFileAsData (bytes);
        return bytes;
    }

    juce::String status() const
    {
        auto& label = panel->getHardwareBank().getStatusLabel();
        return label.isVisible() ? label.getText() : juce::String();
    }

    bool progressShown() const    { return panel->getProgressWindow().isVisible(); }

    std::vector<juce::MidiMessage> sentSysex (int size) const
    {
        std::vector<juce::MidiMessage> result;
        for (const auto& m : ports->allSent())
            if (m.isSysEx() && m.getRawDataSize() == size)
                result.push_back (m);
        return result;
    }

    /** Runs the message loop until the bank slots asked for have gone out or been given up. */
    bool finishSendingSlots() const
    {
        return testsupport::runMessageLoopUntil ([this] { return ! panel->isSendingSlots(); }, 30000);
    }

    /** Fires a timer as often as asked, as the timer thread would. */
    void fire (int timerId, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            panel->timerCallback (timerId);
    }
};
