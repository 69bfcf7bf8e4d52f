#include "InstrumentProcess.h"
#include "SequencerStandInEnvironment.h"
#include "UpdaterGuiTestSupport.h"

using namespace updatergui;

namespace
{
    juce::File instrumentLog()    { return home().getChildFile ("instrument.log"); }

    /** The simulated instrument's program, erasing quickly and installing 2.2.0 from any image. */
    std::unique_ptr<instrumenttest::InstrumentProcess> startInstrument (const juce::StringArray& commands)
    {
        // It ends with the test program, whose end closes its standard input.
        juce::StringArray arguments { "--quit-on-eof", "--log", instrumentLog().getFullPathName() };

        for (auto& command : commands)
            arguments.addArray ({ "--run", command });

        auto instrument = std::make_unique<instrumenttest::InstrumentProcess> (arguments);
        EXPECT_TRUE (instrumenttest::waitForDevice ("Quor Tembrel"));
        return instrument;
    }

    /** True when the lines appear in the text in this order. */
    bool appearInOrder (const juce::String& text, const juce::StringArray& lines, juce::String& missing)
    {
        int from = 0;

        for (auto& line : lines)
        {
            from = text.indexOf (from, line);

            if (from < 0)
            {
                missing = line;
                return false;
            }
        }

        return true;
    }

    bool waitForLog (const juce::String& line, int timeoutMs)
    {
        return updatertest::eventually ([&] { return logFile().loadFileAsString().contains (line); }, timeoutMs);
    }

    // Every step of an update from the bootloader, as the log tells it.
    const juce::StringArray updateSteps {
        "State 'Firmware erase' (from State",
        "State 'Erase, waiting for reattach' (from State 'Firmware erase')",
        "State 'Firmware download' (from State 'Erase, waiting for reattach')",
        "Send 'tembrel-fw-2.2.0.syx' : 0 %%",
        "DeviceID 0006 detected (firmware version : 2.2.0)",
        "State 'Download complete' (from State 'Firmware download')",
    };
}

TEST (UpdaterEndToEnd, AUserInstallsTheArchiveOnTheDesktopIntoTheSimulatedInstrument)
{
    auto instrument = startInstrument ({ "updater bootloader", "updater erase 200", "updater installs 2.2.0" });
    writeArchive (desktop(), "2.2.0", synthetic::image (6000));
    qfu_log_enable ("Tembrel");

    FirmwareUpdater::Timing timing;
    timing.inquiryWaitMs = 500;   // ample for a loaded machine: a missed reply would move the state
    timing.msPerDefinitionSecond = 100;
    timing.eraseWaitMs = 400;
    timing.eraseWaitStepMs = 20;
    timing.idlePassMs = 10;
    std::atomic<int> quits { 0 };
    Window window ("Tembrel Firmware Updater", "Tembrel", environment (quits, timing));
    auto& main = window.getMainComponent();
    auto shows = [&] (const juce::String& id, const juce::String& text) { return label (main, id).getText() == text; };

    ASSERT_TRUE (runUntil ([&] { auto* install = findButton (main, "Install"); return install != nullptr && install->isEnabled(); }, 10000))
        << label (main, "InstructionsField").getText();
    EXPECT_TRUE (shows ("InstalledVersion", "Unknown"));
    screenshot (window, "02-bootloader-detected");

    click (button (main, "Install"));
    ASSERT_TRUE (runUntil ([&] { return shows ("InstructionsField", "Erasing..."); }));
    screenshot (window, "03-erasing");

    ASSERT_TRUE (runUntil ([&] { return label (main, "Installing").getText().fromFirstOccurrenceOf (" ", false, false).getIntValue() >= 30; }, 15000));
    EXPECT_TRUE (shows ("InstructionsField", "Installing firmware..."));
    EXPECT_TRUE (button (main, "Cancel").isEnabled());
    screenshot (window, "04-installing");

    ASSERT_TRUE (runUntil ([&] { return shows ("InstructionsField", "Update completed successfully."); }, 15000))
        << label (main, "InstructionsField").getText();
    EXPECT_TRUE (shows ("InstalledVersion", "2.2.0"));
    screenshot (window, "05-download-complete");
    qfu_log_stop();

    juce::String missing;
    auto log = logFile().loadFileAsString();
    juce::StringArray steps { "Quor Firmware Updater for Tembrel v1.0.2", "Using inbuilt state machine definitions",
                              "Firmware archive " + desktop().getChildFile ("tembrel-fw-2.2.0.qfw").getFullPathName() + " accepted: version 2.2.0",
                              "State 'Idle, no device' (from State 'none')", "DeviceID 0006 detected (firmware version : )",
                              "State 'Idle, bootloader detected' (from State 'Idle, no device')" };
    steps.addArray (updateSteps);
    EXPECT_TRUE (appearInOrder (log, steps, missing)) << "missing or out of order: " << missing << "\n" << log;

    auto instrumentSaw = instrumentLog().loadFileAsString();
    EXPECT_TRUE (instrumentSaw.contains ("firmware image of 6000 bytes: firmware 2.2.0")) << instrumentSaw;
    EXPECT_EQ (quits, 0);
}

TEST (UpdaterEndToEnd, TheApplicationUpdatesTheInstrumentOnceTheUserStartsItsBootloader)
{
    auto instrument = startInstrument ({ "updater erase 200", "updater installs 2.2.0" });
    writeArchive (desktop(), "2.2.0", synthetic::image (1000));

    juce::ChildProcess application;
    ASSERT_TRUE (application.start (juce::StringArray { TEMBREL_FIRMWARE_UPDATER }, 0));
    ASSERT_TRUE (waitForLog ("State 'Idle, device detected' (from State 'Idle, no device')", 15000)) << logFile().loadFileAsString();

    // The user holds the instrument's buttons: its bootloader starts, and the update runs by itself
    // (at the application's own pace: ten seconds after the erase command, a second per inquiry).
    instrument->writeLine ("updater bootloader");
    auto completed = waitForLog ("State 'Download complete'", 60000);
    application.kill();

    juce::String missing;
    auto log = logFile().loadFileAsString();
    ASSERT_TRUE (completed) << log;
    EXPECT_TRUE (appearInOrder (log, updateSteps, missing)) << "missing or out of order: " << missing << "\n" << log;
    EXPECT_TRUE (instrumentLog().loadFileAsString().contains ("firmware image of 1000 bytes: firmware 2.2.0"));
}

TEST (UpdaterEndToEnd, OnlyTheSameUsersSecondStartGivesWay)
{
    writeArchive (desktop(), "2.2.0", synthetic::image (1000));
    const juce::String started ("State 'Idle, no device' (from State 'none')");

    // The framework's machine-wide lock file, held as another user's program would hold it.
    juce::InterProcessLock machineWide ("juceAppLock_Tembrel Firmware Updater");
    ASSERT_TRUE (machineWide.enter (0));

    juce::ChildProcess first;
    ASSERT_TRUE (first.start (juce::StringArray { TEMBREL_FIRMWARE_UPDATER }, 0));
    ASSERT_TRUE (waitForLog (started, 15000)) << logFile().loadFileAsString();
    machineWide.exit();

    juce::ChildProcess second;
    ASSERT_TRUE (second.start (juce::StringArray { TEMBREL_FIRMWARE_UPDATER }, 0));
    EXPECT_TRUE (second.waitForProcessToFinish (15000));
    EXPECT_EQ (second.getExitCode(), 0u);
    EXPECT_TRUE (first.isRunning());
    auto log = logFile().loadFileAsString();
    const juce::String welcome ("Quor Firmware Updater for Tembrel v1.0.2");
    EXPECT_EQ (log.indexOf (welcome), log.lastIndexOf (welcome)) << "the second start began no log and no window\n" << log;
    first.kill();
}

TEST (UpdaterEndToEnd, OnARealPortTheWholeImageReachesTheInstrument)
{
    // The sequencer stand-in's port drains 3,125 bytes a second from a 4 KB buffer: an image of
    // twice that size shows both a stream that never starts and one cut short.
    auto instrument = startInstrument ({ "updater erase 200", "updater installs 2.2.0" });
    writeArchive (desktop(), "2.2.0", synthetic::image (8192));

    instrumenttest::InstrumentProcess application { TEMBREL_FIRMWARE_UPDATER, {}, sequencerstandin::environmentFor ("Quor Tembrel") };
    ASSERT_TRUE (waitForLog ("State 'Idle, device detected' (from State 'Idle, no device')", 15000)) << logFile().loadFileAsString();

    instrument->writeLine ("updater bootloader");
    updatertest::eventually ([&] { auto log = logFile().loadFileAsString(); return log.contains ("State 'Download complete'") || log.contains ("State 'Error"); }, 90000);
    application.terminate();

    EXPECT_TRUE (logFile().loadFileAsString().contains ("State 'Download complete'")) << logFile().loadFileAsString();
    EXPECT_TRUE (instrumentLog().loadFileAsString().contains ("firmware image of 8192 bytes: firmware 2.2.0"))
        << instrumentLog().loadFileAsString();
    EXPECT_EQ (sequencerstandin::overruns(), "");
}
