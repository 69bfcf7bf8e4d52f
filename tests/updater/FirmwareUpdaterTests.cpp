/*
 * Runs the firmware update state machine against a simulated instrument and checks the states,
 * fields, progress and log lines it produces. A test sets up a DevicePeer, builds an engine on the
 * fixture's window, port selector and firmware list, starts it and then pumps the message loop
 * until the expected state shows up in the recording window. The instrument's side is played by
 * making the peer vanish, appear or change its settings, the user's side by calling the engine's
 * button and selection methods. Further tests feed handwritten or malformed definitions to the
 * constructor, and a parameterized suite destroys the engine in one state after another and times
 * it.
 */
#include "HostileFiles.h"
#include "SysexSender.h"
#include "UpdaterTestSupport.h"

using namespace updatertest;

namespace
{
    /** The engine's waits shrunk: the definition's 60 s time-out takes 600 ms, its 5 s wait 50 ms. */
    FirmwareUpdater::Timing quick()
    {
        FirmwareUpdater::Timing timing;
        timing.inquiryWaitMs = 60;
        timing.msPerDefinitionSecond = 10;
        timing.eraseWaitMs = 100;
        timing.eraseWaitStepMs = 10;
        timing.idlePassMs = 5;
        return timing;
    }

    // The default updatedVersion equals the "2.2.0" that makeEngine() selects, so the version
    // check after the download succeeds; a test that wants it to fail passes another version.
    UpdaterResponder::Settings tembrel (const juce::String& version, bool bootloader = false, const juce::String& updatedVersion = "2.2.0")
    {
        UpdaterResponder::Settings settings;
        settings.firmwareVersion = version;
        settings.updatedVersion = updatedVersion;
        settings.bootloader = bootloader;
        settings.eraseMs = 150;
        return settings;
    }

    juce::String withInitialState (const juce::String& state)
    {
        // The search text has to match the inbuilt definition character for character. Without a
        // match, replace() returns the text unchanged and the machine starts in "Idle, no device"
        // whatever state was asked for.
        return FirmwareUpdater::getInbuiltDefinition().replace ("initialState=\"Idle, no device\" timeout=\"60\"",
                                                                "initialState=\"" + state + "\" timeout=\"60\"");
    }

    // Milliseconds as a double; only differences between two calls are meaningful.
    double now()    { return juce::Time::getMillisecondCounterHiRes(); }

    /** Counts the framework's forced thread kills, which it reports through the current logger. */
    struct KillWatch final : juce::Logger
    {
        // The logger is registered by raw pointer and JUCE does not take ownership, so the
        // destructor has to unregister it. It leaves no logger installed instead of restoring an
        // earlier one.
        KillWatch()             { juce::Logger::setCurrentLogger (this); }
        ~KillWatch() override   { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& message) override
        {
            // The count depends on the wording of JUCE's own message; if that text changes, kills
            // stays 0 and the stop tests lose this check.
            if (message.contains ("killing thread"))
                ++kills;
        }

        // Atomic because a logger can be called from any thread while the test reads the count on
        // its own.
        std::atomic<int> kills { 0 };
    };
}

// GoogleTest destroys the fixture after the test body has returned, so an engine held in a local
// variable is gone before the window, selector and firmware list it works with. Keep engines local
// to preserve that order.
struct FirmwareUpdaterTest : ::testing::Test
{
    LogCapture log;
    std::shared_ptr<QuorMidiPortSystem> ports = QuorMidiPortSystem::createForThisMachine();
    // Members are initialised in declaration order, so ports has to stay above selector.
    MIDIPortsSelector selector { ports, { 20, 100 } };
    RecordingWindow window;
    FakeFirmwares firmwares;
    FakeTransfer::Record transfers;
    const juce::MemoryBlock image = firmwareImage (2000);

    // The file name matters as much as the version: the engine looks up "tembrel-fw-2.2.0.syx" for
    // version 2.2.0, and a different name ends in the error state.
    FirmwareUpdaterTest()    { firmwares.add ("2.2.0", "tembrel-fw-2.2.0.syx", image); }

    // Returns an engine that has its firmware selected but is not started, so a test can still
    // change the instrument first. bytesPerStep and stepMs set the pace of the fake transfer: the
    // defaults give 200 bytes per 5 ms, or 40 bytes per ms.
    std::unique_ptr<FirmwareUpdater> makeEngine (FirmwareUpdater::Timing timing = quick(),
                                                 const juce::String& definition = FirmwareUpdater::getInbuiltDefinition(),
                                                 size_t bytesPerStep = 200, int stepMs = 5)
    {
        auto engine = std::make_unique<FirmwareUpdater> (definition, "Tembrel", false,
                                                         FirmwareUpdater::Context { window, selector, firmwares,
                                                                                    FakeTransfer::starter (transfers, bytesPerStep, stepMs), timing });
        EXPECT_TRUE (engine->selectFirmware ("2.2.0"));
        return engine;
    }

    /** From the engine's start to the click on "Install" in "Idle, bootloader detected". */
    void clickInstall (FirmwareUpdater& engine)
    {
        engine.start();
        // The instrument has to be in its bootloader before this is called, or the state is not
        // reached. A failing ASSERT returns from this helper only; the calling test goes on with
        // its next line.
        ASSERT_TRUE (window.waitForState ("Idle, bootloader detected"));
        ASSERT_TRUE (window.showsButton ("InstallCancel", "Install", true));
        engine.buttonClicked ("InstallCancel");
        ASSERT_TRUE (window.waitForState ("Firmware erase"));
    }
};

//==============================================================================
TEST_F (FirmwareUpdaterTest, LeadsFromNoDeviceThroughEraseAndDownloadToASuccessfulVersionCheck)
{
    DevicePeer instrument (tembrel ("2.1.84"));
    // Taken away before the engine starts, so that the machine really begins without a device and
    // the later appear() is what moves it on.
    instrument.vanish();
    auto engine = makeEngine();
    engine->start();

    ASSERT_TRUE (window.waitForState ("Idle, no device"));
    // Each change is a pair of the state left and the state entered; "none" stands for no previous
    // state and so marks a fresh start of the machine.
    EXPECT_EQ (window.changes.front(), std::make_pair (juce::String ("none"), juce::String ("Idle, no device")));
    EXPECT_TRUE (window.showsButton ("InstallCancel", "Cancel", false));
    EXPECT_EQ (window.fields["InstalledVersion"].text, "No device");
    EXPECT_TRUE (window.fields["InstructionsField"].text.startsWith ("To update the Tembrel's firmware"));

    instrument.appear();
    ASSERT_TRUE (window.waitForState ("Idle, device detected"));
    EXPECT_TRUE (window.showsField ("InstalledVersion", "2.1.84"));
    EXPECT_TRUE (window.waitFor ([&] { return window.fields["InstructionsField"].text.contains ("follow these steps"); }));

    // The player holds the buttons: the instrument leaves and comes back in its bootloader.
    instrument.vanish();
    ASSERT_TRUE (window.waitForState ("Waiting"));
    // Switched while the instrument is away, so its first answer after coming back is already the
    // bootloader's. On this route the machine goes from "Waiting" straight to the erase, with no
    // click on "Install".
    instrument.withResponder ([] (UpdaterResponder& r) { r.setBootloader (true); });
    instrument.appear();

    ASSERT_TRUE (window.waitForState ("Download complete"));
    // Comparing the whole path also catches extra or repeated states, which the single waits above
    // would let through.
    EXPECT_EQ (window.visitedStates().joinIntoString (" > "),
               "Idle, no device > Idle, device detected > Waiting > Firmware erase > Erase, waiting for reattach > "
               "Firmware download > Download complete");
    EXPECT_TRUE (window.showsField ("InstructionsField", "Update completed successfully."));
    EXPECT_EQ (window.fields["InstalledVersion"].text, "2.2.0");

    EXPECT_EQ (instrument.countReceived ({ 0xF0, 0x04, 0x06, 0x11, 0xF7 }), 1) << "one erase command";
    EXPECT_EQ (instrument.withResponder ([] (UpdaterResponder& r) { return r.getNumImages(); }), 1);
    EXPECT_EQ (instrument.withResponder ([] (UpdaterResponder& r) { return r.getLastImageSize(); }), image.getSize());
    EXPECT_EQ (transfers.packetSize, 256);
    EXPECT_FLOAT_EQ (transfers.waitTime, 0.082f);
    EXPECT_EQ (transfers.tailBytes, 0);
    // A transfer that ran to its end is also stopped, and exactly once.
    EXPECT_EQ (transfers.stopped, 1);
}

TEST_F (FirmwareUpdaterTest, ReportsEachWholePercentOfTheDownloadOnce)
{
    DevicePeer instrument (tembrel ("2.1.84", true));
    // 100 bytes per 10 ms is a quarter of the default pace, which spreads the download over more
    // reports.
    auto engine = makeEngine (quick(), FirmwareUpdater::getInbuiltDefinition(), 100, 10);
    clickInstall (*engine);
    ASSERT_TRUE (window.waitForState ("Download complete"));

    const juce::String prefix = "Send 'tembrel-fw-2.2.0.syx' : ";
    std::vector<int> percents;

    for (auto& line : log.getLines())
        if (line.startsWith (prefix))
            percents.push_back (line.fromFirstOccurrenceOf (prefix, false, false).getIntValue());

    // Has to be fatal: front() on an empty vector is undefined, and the order check below would
    // pass with fewer than two entries.
    ASSERT_GE (percents.size(), 3u);
    EXPECT_EQ (percents.front(), 0);
    // adjacent_find() with greater_equal looks for a neighbour that fails to grow, so end() means
    // strictly rising. 0, 5, 5 would stop at the repeated 5, and 0, 5, 3 at the step back.
    EXPECT_EQ (std::adjacent_find (percents.begin(), percents.end(), std::greater_equal<int>()), percents.end())
        << "each percent once, in order";

    std::vector<double> shown;
    // Zeros are filtered out because the window's values are compared with the log without its
    // leading 0: logged percents 0, 5, 10 must leave two values here, 0.05 and 0.1.
    std::copy_if (window.progress.begin(), window.progress.end(), std::back_inserter (shown), [] (double p) { return p > 0.0; });
    EXPECT_EQ (shown.size(), percents.size() - 1) << "every report but the first 0 reaches the window";
    EXPECT_TRUE (std::is_sorted (shown.begin(), shown.end()));
}

TEST_F (FirmwareUpdaterTest, InstallsFromTheBootloaderOnClickAndTellsAWrongVersion)
{
    // The instrument will report 2.1.90 after the download although 2.2.0 was selected. The
    // machine still ends in "Download complete"; only the instructions text tells the failure.
    DevicePeer instrument (tembrel ("2.1.84", true, "2.1.90"));
    auto engine = makeEngine();
    clickInstall (*engine);

    ASSERT_TRUE (window.waitForState ("Download complete"));
    EXPECT_TRUE (window.showsField ("InstructionsField", "Update has failed. Please try again."));
    EXPECT_EQ (window.fields["InstalledVersion"].text, "2.1.90");
}

TEST_F (FirmwareUpdaterTest, ReturnsToIdleWhenTheInstrumentDoesNotComeBackInTime)
{
    DevicePeer instrument (tembrel ("2.1.84", true));
    auto engine = makeEngine();
    clickInstall (*engine);

    instrument.vanish();
    ASSERT_TRUE (window.waitForState ("Erase, waiting for reattach"));
    auto entered = now();

    // The last argument is the number of entries to wait for. The machine already began in "Idle,
    // no device", so waiting for one entry would succeed at once; the second is the return after
    // the time-out.
    ASSERT_TRUE (window.waitForState ("Idle, no device", 5000, 2));
    // The bound is below 600 ms because the clock starts only after the test has noticed the
    // state, a little after the engine's own time-out began.
    EXPECT_GE (now() - entered, 500.0) << "the 60 s time-out, scaled to 600 ms";
    EXPECT_EQ (window.changes.back().first, "Erase, waiting for reattach");
}

TEST_F (FirmwareUpdaterTest, CancelDuringTheDownloadStopsTheTransferAndReturnsToIdle)
{
    DevicePeer instrument (tembrel ("2.1.84", true));
    // 20 bytes per 10 ms is 2 bytes per ms, a twentieth of the default pace, so the download is
    // still running when the click arrives.
    auto engine = makeEngine (quick(), FirmwareUpdater::getInbuiltDefinition(), 20, 10);
    clickInstall (*engine);

    ASSERT_TRUE (window.waitForState ("Firmware download"));
    // The emptiness check has to come first, since back() on an empty vector is undefined. Waiting
    // for 10 % puts the cancel inside a running transfer instead of before its first packet.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! window.progress.empty() && window.progress.back() >= 0.1; }));
    engine->buttonClicked ("InstallCancel");

    ASSERT_TRUE (window.waitForState ("Update cancelled"));
    EXPECT_EQ (transfers.stopped, 1);
    EXPECT_EQ (log.count ("Exit to _pendingState = 'Update cancelled' !!!"), 1);
    EXPECT_TRUE (window.showsField ("InstructionsField", "Update has been cancelled."));

    // "Update cancelled" is left again without any input from the user.
    ASSERT_TRUE (window.waitForState ("Idle, no device", 5000, 2));
    EXPECT_EQ (instrument.withResponder ([] (UpdaterResponder& r) { return r.getNumImages(); }), 0);
}

TEST_F (FirmwareUpdaterTest, ASendThatFailsMidTransferIsAConnectionBreakNotACompleteDownload)
{
    DevicePeer instrument (tembrel ("2.1.84", true));
    // Built by hand because makeEngine() always plugs in the fake transfer; this test needs the
    // real sender, whose MIDI connection can break.
    auto engine = std::make_unique<FirmwareUpdater> (FirmwareUpdater::getInbuiltDefinition(), "Tembrel", false,
                                                     FirmwareUpdater::Context { window, selector, firmwares, SysexSender::starter(), quick() });
    ASSERT_TRUE (engine->selectFirmware ("2.2.0"));
    clickInstall (*engine);

    // Replaced under the same name: still listed, but the transfer's connection is gone.
    ASSERT_TRUE (window.waitForState ("Firmware download"));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return ! window.progress.empty() && window.progress.back() >= 0.2; }));
    // The two calls follow each other without running the message loop in between.
    instrument.vanish();
    instrument.appear();

    ASSERT_TRUE (window.waitForState ("Error, bootloader detected", 10000)) << window.visitedStates().joinIntoString (" > ");
    // The break leads first to waiting for new firmware and only then to the error, hence the
    // longer limit on the wait above.
    EXPECT_TRUE (window.visitedStates().contains ("Waiting for new firmware"));
    EXPECT_LT (window.progress.back(), 1.0) << "the stream stops at the break";
    EXPECT_EQ (log.count ("Connection break !!!"), 1);
    EXPECT_EQ (instrument.withResponder ([] (UpdaterResponder& r) { return r.getNumImages(); }), 0);
}

TEST_F (FirmwareUpdaterTest, AnArchiveWithoutTheImageLeadsToTheErrorStateInsteadOfWaitingForever)
{
    // The same version is listed again with an image named for 2.2.1. Selecting 2.2.0 therefore
    // still works, and the mismatch comes to light only when the download state looks for its
    // file.
    firmwares.archives.clear();
    firmwares.add ("2.2.0", "tembrel-fw-2.2.1.syx", image);
    DevicePeer instrument (tembrel ("2.1.84", true));
    auto engine = makeEngine();
    clickInstall (*engine);

    ASSERT_TRUE (window.waitForState ("Error, bootloader detected")) << window.visitedStates().joinIntoString (" > ");
    EXPECT_EQ (window.changes.back().first, "Firmware download");
    EXPECT_EQ (log.count ("No firmware image 'tembrel-fw-2.2.0.syx'"), 1);
    EXPECT_EQ (transfers.started, 0);
}

TEST_F (FirmwareUpdaterTest, CancelEndsTheWaitAfterTheEraseCommandAtOnce)
{
    DevicePeer instrument (tembrel ("2.1.84", true));
    auto timing = quick();
    // The wait has to be much longer than the 3 s bound below; with quick()'s 100 ms the test
    // could not tell a cancelled wait from one that ran out.
    timing.eraseWaitMs = 10000;
    timing.eraseWaitStepMs = 100;
    auto engine = makeEngine (timing);
    clickInstall (*engine);

    // Clicking only after the instrument has received the erase command places the cancel inside
    // the wait that follows it, not before the command is sent.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return instrument.countReceived ({ 0xF0, 0x04, 0x06, 0x11, 0xF7 }) == 1; }));
    auto clicked = now();
    engine->buttonClicked ("InstallCancel");

    ASSERT_TRUE (window.waitForState ("Idle, no device", 5000, 2));
    EXPECT_LT (now() - clicked, 3000.0) << "far sooner than the 10 s wait";
    // A cancel during the erase returns directly to idle, whereas one during the download passes
    // through "Update cancelled".
    EXPECT_EQ (window.changes.back().first, "Firmware erase");
}

TEST_F (FirmwareUpdaterTest, PortChangesAndTheAdvancedModeRestartTheMachine)
{
    DevicePeer instrument (tembrel ("2.1.84"));
    auto engine = makeEngine();
    engine->start();
    ASSERT_TRUE (window.waitForState ("Idle, device detected"));

    EXPECT_TRUE (engine->selectMidiOutputName ("Quor Tembrel"));
    ASSERT_TRUE (window.waitForState ("Idle, no device", 5000, 2));
    // Coming from "none" shows that the machine was started afresh and did not get here by a
    // transition or time-out. The same check follows the change of mode.
    EXPECT_EQ (window.changes.back().first, "none");
    ASSERT_TRUE (window.waitForState ("Idle, device detected", 5000, 2));

    auto start = now();
    engine->setAdvancedMode (true);
    // Times the call itself, which must not hold up the message thread while the running machine
    // is ended.
    EXPECT_LT (now() - start, 3000.0);
    ASSERT_TRUE (window.waitForState ("Idle, no device", 5000, 3));
    EXPECT_EQ (window.changes.back().first, "none");

    engine->setAdvancedMode (true);
    // Gives an unwanted restart time to appear; without running the loop the count below would be
    // 3 either way.
    testsupport::runMessageLoopFor (200);
    EXPECT_EQ (window.timesEntered ("Idle, no device"), 3) << "the same mode again restarts nothing";
}

TEST_F (FirmwareUpdaterTest, RunsTheInstructionsAfterAJumpAndStaysWhenTheTimeOutLeadsBack)
{
    // State A puts its jump before a text field and a print, to show that a jump takes effect only
    // after the remaining instructions have run. The one-second time-out shrinks to 10 ms, and B's
    // time-out leads back to B.
    auto definition = "<FirmwareUpdaters><FirmwareUpdater deviceName=\"Tembrel\" communicationMode=\"MIDI\" MIDIDeviceID=\"0006\" "
                      "fileNamePattern=\"t\" initialState=\"A\" timeout=\"1\" timeoutState=\"A\">"
                      "<State name=\"A\" pollingMode=\"none\"><GotoState state=\"B\"/><TextField name=\"after\" text=\"jump\"/>"
                      "<Print text=\"hello\"/></State>"
                      "<State name=\"B\" pollingMode=\"MIDI Device inquiry\" timeoutState=\"B\"><TextField name=\"b\" text=\"in B\"/></State>"
                      "</FirmwareUpdater></FirmwareUpdaters>";
    auto engine = makeEngine (quick(), definition);
    engine->start();

    ASSERT_TRUE (window.waitForState ("B"));
    // About 30 time-outs of 10 ms fit into this time. If a time-out into the current state
    // re-entered it, the events would show "state B" and its field repeatedly.
    testsupport::runMessageLoopFor (300);
    EXPECT_EQ (window.events.joinIntoString (" | "), "state A | field after jump | state B | field b in B");
    EXPECT_EQ (window.prints.joinIntoString (","), "hello");
}

TEST_F (FirmwareUpdaterTest, StatesThatJumpToEachOtherYieldBetweenPasses)
{
    auto definition = "<FirmwareUpdaters><FirmwareUpdater deviceName=\"Tembrel\" communicationMode=\"MIDI\" MIDIDeviceID=\"0006\" "
                      "fileNamePattern=\"t\" initialState=\"A\" timeout=\"60\" timeoutState=\"A\">"
                      "<State name=\"A\" pollingMode=\"none\"><GotoState state=\"B\"/></State>"
                      "<State name=\"B\" pollingMode=\"none\"><GotoState state=\"A\"/></State>"
                      "</FirmwareUpdater></FirmwareUpdaters>";
    auto timing = quick();
    // With a pass of 50 ms, 500 ms hold about 10 passes. The limit below allows twice that, 20
    // changes, as leeway for timing.
    timing.idlePassMs = 50;
    auto engine = makeEngine (timing, definition);
    engine->start();

    // A spinning worker switches thousands of times in this time; one that yields about ten times.
    constexpr int runMs = 500;
    testsupport::runMessageLoopFor (runMs);
    // Ends the worker before the changes are counted, so the total can no longer grow.
    engine.reset();

    EXPECT_GE (window.timesEntered ("B"), 1);
    EXPECT_LE ((int) window.changes.size(), 2 * (runMs / timing.idlePassMs));
}

TEST_F (FirmwareUpdaterTest, ReadsDefinitionFilesAndPassesTheirErrorsToTheCaller)
{
    // Returns the constructor's error text, or "(accepted)" if it does not throw. The engine is
    // never started, so an empty transfer starter is enough.
    auto errorOf = [this] (const juce::File& file)
    {
        try
        {
            FirmwareUpdater engine (file, "Tembrel", false, { window, selector, firmwares, {}, quick() });
        }
        catch (const FirmwareUpdater::FirmwareUpdaterException& e)
        {
            return e.message;
        }

        return juce::String ("(accepted)");
    };

    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    auto good = home.getChildFile ("StateMachines.xml"), empty = home.getChildFile ("Empty.xml"), huge = home.getChildFile ("Huge.xml");
    ASSERT_TRUE (good.replaceWithText (FirmwareUpdater::getInbuiltDefinition()));
    ASSERT_TRUE (empty.replaceWithText ("<FirmwareUpdaters/>"));
    // The padding comment has 16 characters, so 70,000 of them make 1,120,000 bytes, above the
    // limit of 1,048,576, while the XML itself stays well formed.
    ASSERT_TRUE (huge.replaceWithText ("<FirmwareUpdaters>" + juce::String::repeatedString ("<!-- padding -->", 70000) + "</FirmwareUpdaters>"));

    EXPECT_EQ (errorOf (good), "(accepted)");
    EXPECT_EQ (errorOf (empty), "No <FirmwareUpdater> element for 'Tembrel' with consoleMode = false.\n\nThe app will quit.");
    // A missing file has no message of its own; it is reported like a text without the expected
    // root element.
    EXPECT_EQ (errorOf (home.getChildFile ("Missing.xml")), "<FirmwareUpdaters> must be the root element.\n\nThe app will quit.");
    EXPECT_EQ (errorOf (huge), "The state machine definition is larger than 1 MiB.\n\nThe app will quit.");

    // Opening something like a named pipe can block forever, so the guard stays in scope for the
    // whole loop.
    hostilefiles::HangGuard guard ("reading special definition files");

    for (const auto& c : hostilefiles::allKinds)
    {
        auto special = home.getChildFile ("Special.xml");
        hostilefiles::make (special, c.kind);
        // The oversized kind is the one that gets past the plain-file check and is refused for its
        // size instead.
        EXPECT_EQ (errorOf (special), c.kind == hostilefiles::Kind::oversized
                                          ? "The state machine definition is larger than 1 MiB.\n\nThe app will quit."
                                          : "The state machine definition is not a plain file.\n\nThe app will quit.") << c.name;
    }
}

TEST_F (FirmwareUpdaterTest, RefusesHostileDefinitionsBeforeTheXmlReaderSeesThem)
{
    auto errorOf = [this] (const juce::String& definition)
    {
        try
        {
            FirmwareUpdater engine (definition, "Tembrel", false, { window, selector, firmwares, {}, quick() });
        }
        catch (const FirmwareUpdater::FirmwareUpdaterException& e)
        {
            return e.message;
        }

        return juce::String ("(accepted)");
    };

    const juce::String quit = "\n\nThe app will quit.";
    auto inbuilt = FirmwareUpdater::getInbuiltDefinition();
    // Opens depth elements inside one another and then closes them all, so the result is balanced
    // and exactly depth levels deep.
    auto nested = [] (int depth) { return juce::String::repeatedString ("<Check>", depth) + juce::String::repeatedString ("</Check>", depth); };
    auto inStateOfTembrel = [&] (const juce::String& xml)
    {
        return inbuilt.replace ("<State name=\"Waiting\" pollingMode=\"MIDI Device inquiry\">",
                                "<State name=\"Waiting\" pollingMode=\"MIDI Device inquiry\">" + xml);
    };
    // Makes sure the insertion point exists. If the inbuilt text changed, replace() would do
    // nothing and the 128-deep case would be accepted without testing any depth.
    ASSERT_NE (inStateOfTembrel ("x"), inbuilt);

    struct Case { const char* what; juce::String definition, error; };
    // The checks inserted into a state sit below three enclosing elements: 125 + 3 = 128 is still
    // accepted, 126 + 3 = 129 is not. The size case puts 1,048,576 spaces between its tags, so the
    // tags alone take it over the limit. In the unquoted case a stray quote opens before the
    // nested elements and closes after them, so a depth count that skips quoted text would miss
    // them; the text must be refused all the same.
    const Case cases[] = {
        { "30,000 nested elements", "<FirmwareUpdaters>" + nested (30000) + "</FirmwareUpdaters>",
          "The state machine definition is nested deeper than 128 elements." + quit },
        { "100,000 elements never closed", "<FirmwareUpdaters>" + juce::String::repeatedString ("<Check>", 100000),
          "The state machine definition is nested deeper than 128 elements." + quit },
        { "128 deep with checks in a state", inStateOfTembrel (nested (125)), "(accepted)" },
        { "129 deep with checks in a state", inStateOfTembrel (nested (126)), "The state machine definition is nested deeper than 128 elements." + quit },
        { "above 1 MiB", "<FirmwareUpdaters>" + juce::String::repeatedString (" ", 1 << 20) + "</FirmwareUpdaters>",
          "The state machine definition is larger than 1048576 bytes." + quit },
        { "a document type", "<!DOCTYPE FirmwareUpdaters [<!ENTITY e \"&e;&e;\">]>" + inbuilt, "<FirmwareUpdaters> must be the root element." + quit },
        { "nesting behind an unquoted value", "<FirmwareUpdaters><a b=c\">" + juce::String::repeatedString ("<Check>", 30000) + "\"/></FirmwareUpdaters>",
          "<FirmwareUpdaters> must be the root element." + quit },
    };

    for (const auto& c : cases)
        EXPECT_EQ (errorOf (c.definition), c.error) << c.what;

    auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("StateMachines.xml");
    // At 15 characters per pair of tags this file has about 450,000 bytes, below the size limit,
    // so its size cannot be the reason for the refusal.
    ASSERT_TRUE (file.replaceWithText (cases[0].definition));
    EXPECT_THROW (FirmwareUpdater (file, "Tembrel", false, { window, selector, firmwares, {}, quick() }), FirmwareUpdaterException);
}

TEST_F (FirmwareUpdaterTest, NamesTheImagesItsDefinitionSends)
{
    // The placeholder stays in the name; the selected version is not filled in here.
    EXPECT_EQ (makeEngine()->getFirmwareImageNames(), juce::StringArray ("tembrel-fw-$(version)"));

    // Mixes messages that are not images, "erase" and "panel update state", with an image sent
    // twice and one nested inside two checks. The result must leave out the first two, list the
    // repeated one once and still find the nested one.
    auto definition = "<FirmwareUpdaters><FirmwareUpdater deviceName=\"Tembrel\" communicationMode=\"MIDI\" MIDIDeviceID=\"0006\" "
                      "fileNamePattern=\"t\" initialState=\"A\" timeout=\"1\" timeoutState=\"A\">"
                      "<State name=\"A\" pollingMode=\"none\"><SendSysEx messageKind=\"erase\"/><SendSysEx messageKind=\"dsp-$(version)\"/>"
                      "<Check name=\"versionNumber\" value=\"true\"><Check><SendSysEx messageKind=\"panel-$(version)\"/></Check></Check>"
                      "<SendSysEx messageKind=\"panel update state\"/><SendSysEx messageKind=\"dsp-$(version)\"/></State>"
                      "</FirmwareUpdater></FirmwareUpdaters>";
    auto names = makeEngine (quick(), definition)->getFirmwareImageNames();
    // Sorted so that the comparison does not depend on the order in which the names are collected.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "dsp-$(version),panel-$(version)");
}

//==============================================================================
/** Stops the engine, with its real waits, in each state of the Tembrel machine: right at
    the start, while the worker waits for the message thread, and inside the state's work. */
struct FirmwareUpdaterStopTest : FirmwareUpdaterTest, ::testing::WithParamInterface<const char*> {};

TEST_P (FirmwareUpdaterStopTest, EndsPromptlyWithoutAForcedKill)
{
    // Declared before the engines so that it is destroyed after them and also sees a kill during
    // their destruction.
    KillWatch kills;
    DevicePeer silent (tembrel ("2.1.84"));
    // The port is present but inquiries get no answer, so no detected device can move the machine
    // out of the state under test.
    silent.withResponder ([] (UpdaterResponder& r) { r.setFault (UpdaterResponder::Fault::silent); });
    ASSERT_TRUE (selector.selectMidiInputByName ("Quor Tembrel") && selector.selectMidiOutputByName ("Quor Tembrel"));

    // A stop that hangs runs into the destructor's 5000 ms and a forced kill; one that works ends
    // far sooner, even on a loaded machine under the sanitizers.
    constexpr double stopLimitMs = 2000.0;

    auto stopTime = [] (std::unique_ptr<FirmwareUpdater>& engine)
    {
        // reset() runs the engine's destructor, which has to end the worker, so the measured time
        // is that of the stop.
        auto start = now();
        engine.reset();
        return now() - start;
    };

    // Default timing means the real, unscaled waits. One byte per 100 ms keeps the download state
    // busy far longer than the test runs.
    auto waiting = makeEngine (FirmwareUpdater::Timing(), withInitialState (GetParam()), 1, 100);
    waiting->start();
    // Sleeps without running the message loop, so the worker's first request to the message thread
    // stays unanswered. The destructor then runs on that very thread and must still get the worker
    // to finish.
    juce::Thread::sleep (50);
    EXPECT_LT (stopTime (waiting), stopLimitMs) << "blocked on the message thread";

    auto working = makeEngine (FirmwareUpdater::Timing(), withInitialState (GetParam()), 1, 100);
    working->start();
    ASSERT_TRUE (window.waitForState (GetParam()));
    // Here the loop does run, which lets the worker get past entering the state and into its work
    // before it is stopped.
    testsupport::runMessageLoopFor (300);
    EXPECT_EQ (window.state(), GetParam()) << "still in the state when stopped";
    EXPECT_LT (stopTime (working), stopLimitMs);

    EXPECT_EQ (kills.kills, 0);
}

// The values are spliced into the definition as initial states, so each must equal a state's name
// exactly, punctuation included. A state added to the machine needs an entry here to be covered.
INSTANTIATE_TEST_SUITE_P (EveryState, FirmwareUpdaterStopTest,
                          ::testing::Values ("Idle, no device", "Idle, device detected", "Waiting", "Idle, bootloader detected",
                                             "Firmware erase", "Erase, waiting for reattach", "Firmware download",
                                             "Waiting for new firmware", "Update cancelled", "Download complete",
                                             "Error, no device", "Error, device detected", "Error, bootloader detected"),
                          [] (const auto& info)
                          {
                              // GoogleTest accepts only letters, digits and underscores in these
                              // names and requires them to be unique. "Idle, no device" becomes
                              // "Idlenodevice"; states that differ only in punctuation or digits
                              // would collide.
                              return juce::String (info.param).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                                              .toStdString();
                          });
