/*
 * Runs the processor with its MIDI ports held by a separate program, and checks that parameters,
 * dumps and librarian transfers still pass both ways. The port mode is written into the
 * preferences file first, since it has to be there when the processor is constructed. The fixture
 * supplies the program's bytes, fake dialogs and the instrument. Two tests run in both modes; two
 * more cover a killed program and a missing one.
 */
#include <gtest/gtest.h>

#include "BankDump.h"
#include "EndToEndSupport.h"
#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "HardwareBank.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"

#include <csignal>

namespace
{
    /** The processor with the sizes of the SysEx messages it received recorded. */
    struct RecordingProcessor final : PluginAudioProcessor
    {
        using PluginAudioProcessor::PluginAudioProcessor;

        // Notes the size before passing the message on, so a dump is counted whatever the base
        // class makes of it. The size includes the F0 and F7 bytes.
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override
        {
            if (message.isSysEx())
                sysexSizes.push_back (message.getRawDataSize());

            PluginAudioProcessor::handleIncomingMidiMessage (source, message);
        }

        std::vector<int> sysexSizes;   // written on the connection's thread, read after waiting
    };

    /** Takes the librarian from the processor before the librarian goes. */
    struct LibrarianAttached
    {
        PluginAudioProcessor& processor;
        // Runs on the early return of a failed ASSERT too. The guard must be declared after the
        // librarian, because locals are destroyed in reverse order.
        ~LibrarianAttached()    { processor.setLibrarian (nullptr); }
    };

    /** Ends every running copy of a program, as a crash or a user would. */
    int killProgram (const juce::File& executable)
    {
        int killed = 0;

        for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
        {
            // Entries such as self or sys do not start with a number and give 0. The check pid > 0
            // also matters for kill, where 0 would signal the caller's whole process group.
            auto pid = entry.getFile().getFileName().getIntValue();
            auto target = entry.getFile().getChildFile ("exe").getLinkedTarget();

            if (pid > 0 && target == executable && ::kill (pid, SIGKILL) == 0)
                ++killed;
        }

        return killed;
    }

    struct PortModeEndToEnd : testing::TestWithParam<const char*>
    {
        endtoend::Instrument instrument;
        std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
        juce::MemoryBlock program;

        // The setup holds a bare pointer into the program member, so that block must stay
        // unchanged while the setup is in use.
        QuorProcessorSetup setup()
        {
            juce::File (TEMBREL_PORT_HANDLER).loadFileAsData (program);
            QuorProcessorSetup s;
            s.host = std::make_shared<FakeHostInfo>();
            s.dialogs = dialogs;
            s.portHandlerProgram = program.getData();
            s.portHandlerProgramSize = program.getSize();
            s.choosesPortMode = true;
            return s;
        }

        std::unique_ptr<RecordingProcessor> makeProcessor (const juce::String& mode)
        {
            auto settingsFile = PluginAudioProcessor::getApplicationFolder ("Tembrel").getChildFile ("Tembrel Editor.prefs");
            juce::PropertiesFile::Options options;
            juce::PropertiesFile settings (settingsFile, options);
            settings.setValue ("pluginMIDIPort", mode);
            // Saved at once rather than left to a delayed save, so the file holds the mode before
            // the processor is constructed.
            settings.saveIfNeeded();
            return std::make_unique<RecordingProcessor> (setup());
        }

        static bool waitForValue (PluginAudioProcessor& p, int index, float value)
        {
            // Accepts a difference below one step of the 14-bit range, and keeps the message loop
            // running meanwhile.
            return testsupport::runMessageLoopUntil ([&] { return std::abs (p.getParameterTable().getHostValue (index) - value) < 1.0f / 16383.0f; });
        }
    };
}

TEST_P (PortModeEndToEnd, TheProcessorTalksToTheInstrumentThroughTheProgram)
{
    const juce::String mode (GetParam());
    instrument.start();
    auto p = makeProcessor (mode);
    EXPECT_EQ (p->getMidiPorts().getPortMode(), mode == "childProcess" ? 1 : 2);
    EXPECT_TRUE (dialogs->shown.isEmpty()) << dialogs->shown.joinIntoString ("\n");
    EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::input), "Quor Tembrel");
    EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::output), "Quor Tembrel");
    EXPECT_FALSE (p->getMidiPorts().hasOwnInput()) << "the program holds the ports, not the plug-in";

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    p->setParameter (58, 1.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    EXPECT_TRUE (instrument.waitToReceive ("B0 77 18"));

    p->requestPanelSound();
    EXPECT_TRUE (waitForValue (*p, 18, 0.32f)) << "the panel dump came back through the program";

    p->requestAllPresets();
    // Looks for one message of exactly 6472 bytes, so a bank that arrived in pieces would not
    // pass.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return std::find (p->sysexSizes.begin(), p->sysexSizes.end(), 6472) != p->sysexSizes.end(); }))
        << "the bank dump came back whole";

    instrument.tell ("turn VolumeEGAttack 1");
    EXPECT_TRUE (waitForValue (*p, 0, 1.0f));
}

TEST_P (PortModeEndToEnd, TheLibrariansTransfersGoThroughTheProgram)
{
    instrument.start();
    auto p = makeProcessor (GetParam());
    PanelLibrarian panel (p.get());
    panel.setWritesBankBehindProgressWindow (false);
    p->setLibrarian (&panel);
    const LibrarianAttached attached { *p };

    // Cleared first, so an earlier sync cannot satisfy the wait below.
    panel.getState().setBankSyncedOnce (false);
    panel.buttonClicked (&panel.getButton (PanelLibrarian::PanelButton::retrieve));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return panel.getState().isBankSyncedOnce(); }, 30000)) << "the bank came in";
    ASSERT_EQ (panel.getHardwareBank().getSlotFiles().size(), BankDump::numSlots);

    panel.buttonClicked (&panel.getButton (PanelLibrarian::PanelButton::sendAll));
    // The sixth byte carries the slot, counted from zero: 00 is the first and 0F, or 15, the last.
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 05 01 00")) << "send-all, first slot";
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 05 01 0F")) << "send-all, last slot";

    panel.getState().setSlotModified (5, true);
    // Set without notification so that no button listener runs; autoSync() is then called
    // directly, with slot 5 marked as changed.
    panel.getButton (PanelLibrarian::PanelButton::autoSend).setToggleState (true, juce::dontSendNotification);
    panel.autoSync();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! panel.isSendingSlots(); }, 30000));
    EXPECT_FALSE (panel.getState().isSlotModified (5)) << "auto-send sent the changed slot";

    auto bankFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Bank.syx");
    auto bank = BankDump::assembleFromSlotFiles (panel.getBankFolder());
    ASSERT_TRUE (bankFile.replaceWithData (bank.getData(), bank.getSize()));
    dialogs->files.push_back (bankFile);
    panel.buttonClicked (&panel.getButton (PanelLibrarian::PanelButton::restoreBank));
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 01 06 00", 10000)) << "the restored bank went out";
}

INSTANTIATE_TEST_SUITE_P (Modes, PortModeEndToEnd, testing::Values ("pipeConnection", "childProcess"));

// Uses the parameterised fixture without a parameter, so GetParam() must not be called here; the
// mode is passed as text.
TEST_F (PortModeEndToEnd, AKilledChildProgramIsStartedAgain)
{
    instrument.start();
    auto p = makeProcessor ("childProcess");
    ASSERT_EQ (p->getMidiPorts().getPortMode(), 1);
    auto executable = p->getPortHandlerFile();

    // If nothing was killed, the old program would still deliver the turn and the wait below would
    // pass without a restart.
    ASSERT_GE (killProgram (executable), 1);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] {
        // Repeated on every poll, because a turn sent while no program has the ports open would be
        // missed.
        instrument.tell ("turn VolumeEGAttack 1");
        return p->getParameterTable().getHostValue (0) == 1.0f;
    }, 15000)) << "the relaunched program reopened the saved ports";
}

TEST_F (PortModeEndToEnd, AMissingProgramIsReportedOnce)
{
    auto s = setup();
    s.portHandlerProgram = nullptr;   // nothing installed
    {
        juce::PropertiesFile::Options options;
        // No explicit save: the destructor of settings writes the file at the end of this block,
        // before the processor is constructed.
        juce::PropertiesFile settings (PluginAudioProcessor::getApplicationFolder ("Tembrel").getChildFile ("Tembrel Editor.prefs"), options);
        settings.setValue ("pluginMIDIPort", "pipeConnection");
    }
    PluginAudioProcessor p (s);
    EXPECT_EQ (p.getMidiPorts().getPortMode(), 2);
    // Checked without running the message loop, so the warning has to be shown during
    // construction.
    ASSERT_EQ (dialogs->shown.size(), 1);
    EXPECT_TRUE (dialogs->shown[0].startsWith ("Warning : Quor Tembrel| Could not connect to Tembrel MidiPortHandler !\nPlease make sure that the file \n"));
    EXPECT_TRUE (dialogs->shown[0].endsWith ("Tembrel MidiPortHandler(x64).exe is present on your computer.\n\nThis warning can be disabled in preferences, by clicking on the Quor logo."));
}
