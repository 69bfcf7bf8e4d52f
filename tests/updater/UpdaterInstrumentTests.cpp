#include "UpdaterTestSupport.h"

using namespace updatertest;

namespace
{
    /** The simulated instrument's program on the test's virtual MIDI folder, started without a shell. */
    class SimulatedInstrument
    {
    public:
        explicit SimulatedInstrument (const juce::StringArray& commands)
        {
            juce::StringArray arguments { TEMBREL_SIMULATED_INSTRUMENT, "--log", logFile().getFullPathName() };

            for (auto& command : commands)
                arguments.addArray ({ "--run", command });

            process.start (arguments, 0);
        }

        ~SimulatedInstrument()    { process.kill(); }

        bool isServing() const
        {
            return testsupport::runMessageLoopUntil ([] { return virtualFolder().getChildFile ("Quor Tembrel.midi").exists(); });
        }

        static juce::File logFile()    { return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("instrument.log"); }

    private:
        juce::ChildProcess process;
    };
}

TEST (UpdaterAndSimulatedInstrument, InstallFromTheBootloaderEndsWithTheNewVersion)
{
    SimulatedInstrument instrument ({ "updater bootloader", "updater erase 200", "updater installs 2.2.0" });
    ASSERT_TRUE (instrument.isServing());

    RecordingWindow window;
    FakeFirmwares firmwares;
    FakeTransfer::Record transfers;
    firmwares.add ("2.2.0", "tembrel-fw-2.2.0.syx", firmwareImage (3000));
    MIDIPortsSelector selector (QuorMidiPortSystem::createForThisMachine());

    FirmwareUpdater::Timing timing;
    timing.inquiryWaitMs = 100;
    timing.msPerDefinitionSecond = 50;
    timing.eraseWaitMs = 100;

    FirmwareUpdater engine (FirmwareUpdater::getInbuiltDefinition(), "Tembrel", false,
                            { window, selector, firmwares, FakeTransfer::starter (transfers, 300, 5), timing });
    ASSERT_TRUE (engine.selectFirmware ("2.2.0"));
    engine.start();

    ASSERT_TRUE (window.waitForState ("Idle, bootloader detected", 10000));
    ASSERT_TRUE (window.showsButton ("InstallCancel", "Install", true));
    engine.buttonClicked ("InstallCancel");

    ASSERT_TRUE (window.waitForState ("Download complete", 10000)) << window.visitedStates().joinIntoString (" > ");
    EXPECT_TRUE (window.showsField ("InstructionsField", "Update completed successfully."));
    EXPECT_EQ (window.fields["InstalledVersion"].text, "2.2.0");

    auto log = SimulatedInstrument::logFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("erase: away for 200 ms, then bootloader")) << log;
    EXPECT_TRUE (log.contains ("firmware image of 3000 bytes: firmware 2.2.0")) << log;
}
