#include "UpdaterGuiTestSupport.h"

using namespace updatergui;

namespace
{
    FirmwareUpdater::Timing quick()
    {
        FirmwareUpdater::Timing timing;
        timing.inquiryWaitMs = 50;
        timing.msPerDefinitionSecond = 20;
        timing.eraseWaitMs = 100;
        timing.eraseWaitStepMs = 10;
        timing.idlePassMs = 5;
        return timing;
    }

    const auto firmware = synthetic::image (3000);

    juce::String instructionsOfIdle()
    {
        return "To update the Tembrel's firmware, connect it directly to your computer's USB port and power it on.";
    }

    /** The window with the engine running the inbuilt definition, all its waits shrunk. */
    struct UpdaterWindowTest : ::testing::Test
    {
        updatertest::LogCapture log;
        std::atomic<int> quits { 0 };

        UpdaterWindowTest()    { programFolder().createDirectory(); }

        std::unique_ptr<Window> open()
        {
            return std::make_unique<Window> ("Tembrel Firmware Updater", "Tembrel", environment (quits, quick()));
        }

        static bool entered (const updatertest::LogCapture& capture, const juce::String& state, int times = 1)
        {
            auto lines = capture.getLines();
            return std::count_if (lines.begin(), lines.end(), [&] (const juce::String& line) { return line.startsWith ("State '" + state + "'"); }) >= times;
        }

        bool waitForState (const juce::String& state, int times = 1)
        {
            return runUntil ([&] { return entered (log, state, times); });
        }
    };
}

TEST_F (UpdaterWindowTest, StartsWithTheNewestArchiveOfTheProgramFolderAndTheDesktop)
{
    writeArchive (programFolder(), "2.1.0", firmware);
    writeArchive (desktop(), "2.2.0", firmware);
    auto window = open();
    auto& main = window->getMainComponent();

    EXPECT_EQ (main.getBounds().getHeight(), 320);
    EXPECT_EQ (main.getWidth(), 640);
    EXPECT_EQ (window->getHeight(), 320 + 24) << "room for the menu bar";

    auto& versions = comboBox (main, "Firmware versions");
    EXPECT_EQ (versions.getNumItems(), 2);
    EXPECT_EQ (versions.getItemText (0), "2.2.0");
    EXPECT_EQ (versions.getItemText (1), "2.1.0");
    EXPECT_EQ (versions.getText(), "2.2.0");
    EXPECT_EQ (label (main, "AvailableVersion").getText(), "2.2.0");
    EXPECT_EQ (label (main, "device").getText(), "TEMBREL");
    EXPECT_EQ (label (main, "Installing").getText(), "Installing 0%");
    EXPECT_EQ (comboBox (main, "MIDI Inputs").getText(), "Auto");

    for (auto* name : { "MIDI Inputs", "MIDI Outputs", "Firmware versions" })
        EXPECT_GE (comboBox (main, name).getY(), 320) << name << " lies below the window's edge";

    ASSERT_TRUE (waitForState ("Idle, no device"));
    ASSERT_TRUE (runUntil ([&] { return label (main, "InstructionsField").getText().startsWith (instructionsOfIdle()); }));
    EXPECT_EQ (label (main, "InstalledVersion").getText(), "No device");
    EXPECT_FALSE (button (main, "Cancel").isEnabled());
    EXPECT_TRUE (log.getLines().contains ("Using inbuilt state machine definitions"));
    EXPECT_TRUE (log.getLines().contains ("State 'Idle, no device' (from State 'none')"));
    screenshot (*window, "01-idle-no-device");
}

TEST_F (UpdaterWindowTest, UsesTheDefinitionBesideTheProgramAndNeverTheOneOnTheDesktop)
{
    writeArchive (desktop(), "2.2.0", firmware);
    auto beside = programFolder().getChildFile ("StateMachines.xml");
    beside.replaceWithText (FirmwareUpdater::getInbuiltDefinition().replace ("text=\"No device\"", "text=\"Nothing attached\""));
    desktop().getChildFile ("StateMachines.xml").replaceWithText ("not a definition");

    auto window = open();
    auto& main = window->getMainComponent();

    ASSERT_TRUE (runUntil ([&] { return label (main, "InstalledVersion").getText() == "Nothing attached"; }));
    EXPECT_TRUE (log.getLines().contains ("Using state machine definition in " + beside.getFullPathName()));
    EXPECT_EQ (quits, 0);
}

TEST_F (UpdaterWindowTest, ABadDefinitionIsShownAndEndsTheApplication)
{
    writeArchive (desktop(), "2.2.0", firmware);
    programFolder().getChildFile ("StateMachines.xml").replaceWithText ("<Definitions/>");
    auto window = open();

    ASSERT_TRUE (runUntil ([] { return alert() != nullptr; }));
    EXPECT_EQ (alert()->getName(), "Bad XML Document");
    EXPECT_EQ (alert()->getDescription(), "Bad XML Document. <FirmwareUpdaters> must be the root element.\n\nThe app will quit.");
    screenshot (*alert(), "09-bad-definition");

    click (button (*alert(), "OK"));
    EXPECT_TRUE (runUntil ([&] { return quits == 1; }));
    EXPECT_FALSE (entered (log, "Idle, no device")) << "no engine runs";
}

TEST_F (UpdaterWindowTest, EveryBadArchiveIsRefusedAndTheApplicationEndsWithNoFirmwareFound)
{
    auto changed = firmware;
    changed[10] = 0x55;
    auto list = synthetic::textBytes (synthetic::checksumLine (firmware, "tembrel-fw-2.2.0.syx"));

    const std::tuple<const char*, juce::String, juce::MemoryBlock, juce::String> cases[] = {
        { "bad digest", "tembrel-fw-2.2.0.qfw", synthetic::zip ({ { "tembrel-fw-2.2.0.syx", changed }, { "tembrel-fw-2.2.0.sha", list } }),
          "refused: the checksum of tembrel-fw-2.2.0.syx does not match" },
        { "missing image", "tembrel-fw-2.2.0.qfw", synthetic::zip ({ { "tembrel-fw-2.2.0.sha", list } }), "refused: it holds no tembrel-fw-2.2.0.syx" },
        { "empty image", "tembrel-fw-2.2.0.qfw",
          synthetic::zip ({ { "tembrel-fw-2.2.0.syx", {} }, { "tembrel-fw-2.2.0.sha", synthetic::textBytes (synthetic::checksumLine ({}, "tembrel-fw-2.2.0.syx")) } }),
          "refused: tembrel-fw-2.2.0.syx is empty" },
        { "missing list", "tembrel-fw-2.2.0.qfw", synthetic::zip ({ { "tembrel-fw-2.2.0.syx", firmware } }), "refused: it holds no checksum list (.sha)" },
        { "wrong device name", "pellador-fw-2.2.0.qfw", synthetic::archive ("2.2.0", firmware), "skipped: it is not for the Tembrel" },
        { "gigabytes claimed", "tembrel-fw-2.2.0.qfw",
          synthetic::withClaimedSize (synthetic::archive ("2.2.0", firmware), "tembrel-fw-2.2.0.syx", 0xC0000000u),
          "refused: tembrel-fw-2.2.0.syx claims 3221225472 bytes, more than the 4194304 bytes allowed" },
        { "no zip", "tembrel-fw-2.2.0.qfw", synthetic::textBytes ("firmware"), "refused: it is not a zip archive" },
    };

    for (auto& [what, fileName, bytes, reason] : cases)
    {
        desktop().deleteRecursively();
        synthetic::write (desktop().getChildFile (fileName), bytes);
        quits = 0;

        auto window = open();
        ASSERT_TRUE (runUntil ([] { return alert() != nullptr; })) << what;
        EXPECT_EQ (alert()->getName(), "Error...") << what;
        EXPECT_EQ (alert()->getDescription(), "Error.... No firmware file was found.\n\nThe application will quit.") << what;

        auto lines = log.getLines().joinIntoString ("\n");
        EXPECT_TRUE (lines.contains (desktop().getChildFile (fileName).getFullPathName() + " " + reason)) << what << "\n" << lines;

        if (juce::String (what) == "bad digest")
            screenshot (*alert(), "10-no-firmware-found");

        click (button (*alert(), "OK"));
        EXPECT_TRUE (runUntil ([&] { return quits == 1; })) << what;
        EXPECT_FALSE (entered (log, "Idle, no device")) << what << ": no engine runs without firmware";
    }
}

TEST_F (UpdaterWindowTest, CallbacksReachOnlyTheWidgetsTheyAddress)
{
    writeArchive (desktop(), "2.2.0", firmware);
    auto window = open();
    auto& main = window->getMainComponent();
    ASSERT_TRUE (runUntil ([&] { return label (main, "InstalledVersion").getText() == "No device"; }));

    main.updateTextField ("AvailableVersion", "9.9.9", true);
    main.updateTextField ("device", "changed", true);
    main.updateTextField ("Installing", "hidden", false);
    main.updateButton ("InstallCancel", "Install", true);
    main.updateButton ("AvailableVersion", "not a button", false);
    main.downloadingProgress (0.424);

    EXPECT_EQ (label (main, "AvailableVersion").getText(), "9.9.9");
    EXPECT_EQ (label (main, "device").getText(), "TEMBREL") << "the device label has no component id";
    EXPECT_FALSE (label (main, "Installing").isVisible());
    EXPECT_EQ (label (main, "Installing").getText(), "Installing 42%");
    EXPECT_TRUE (button (main, "Install").isEnabled());
    EXPECT_TRUE (label (main, "AvailableVersion").isEnabled());

    // The selectors follow the idle states, "Error, no device" among them.
    for (auto [state, idle] : { std::pair ("Firmware download", false), std::pair ("Error, no device", true),
                                std::pair ("Update cancelled", false), std::pair ("Download complete", true) })
    {
        main.stateChanged ("Idle, no device", state);
        EXPECT_EQ (comboBox (main, "MIDI Outputs").isEnabled(), idle) << state;
        EXPECT_EQ (comboBox (main, "Firmware versions").isEnabled(), idle) << state;
    }
}

TEST_F (UpdaterWindowTest, ThePreferencesTurnTheAdvancedModeOnAndOffOnlyWhileIdle)
{
    writeArchive (desktop(), "2.2.0", firmware);
    writeArchive (desktop(), "2.1.0", firmware);
    VirtualMidiDevice otherPort (updatertest::virtualFolder(), "Other Port", [] (const juce::MidiMessage&) {});
    auto window = open();
    auto& main = window->getMainComponent();
    auto& menu = window->getMenuBar();
    ASSERT_TRUE (waitForState ("Idle, no device"));

    EXPECT_EQ (menu.getMenuBarNames(), juce::StringArray { "Preferences" });
    juce::StringArray items;
    auto popup = menu.getMenuForIndex (0, "Preferences");

    for (juce::PopupMenu::MenuItemIterator item (popup); item.next();)
        items.add (item.getItem().isSeparator ? "-" : juce::String (item.getItem().itemID) + " " + item.getItem().text);

    EXPECT_EQ (items.joinIntoString ("|"), "1 About Tembrel Firmware Updater|-|2 Preferences...");

    // Idle: the toggle turns the mode on; the window grows to show the selectors and the machine restarts.
    whileModal ([&] { menu.menuItemSelected (2, 0); }, [] (juce::Component& dialog)
    {
        screenshot (dialog, "07-preferences");
        EXPECT_TRUE (button (dialog, "Advanced Mode").isEnabled());
        click (button (dialog, "Advanced Mode"));
        click (button (dialog, "OK"));
    });

    EXPECT_TRUE (main.isAdvancedMode());
    EXPECT_EQ (main.getHeight(), 408);
    EXPECT_EQ (window->getHeight(), 408 + 24);
    EXPECT_TRUE (main.getLocalBounds().contains (comboBox (main, "MIDI Inputs").getBounds()));
    ASSERT_TRUE (waitForState ("Idle, no device", 2));
    screenshot (*window, "06-advanced-mode");

    // Choices now count: another firmware, and a port change that restarts the machine.
    auto& versions = comboBox (main, "Firmware versions");
    versions.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (label (main, "AvailableVersion").getText(), "2.1.0");
    comboBox (main, "MIDI Outputs").setText ("Other Port", juce::sendNotificationSync);
    ASSERT_TRUE (waitForState ("Idle, no device", 3));

    // Not idle: the toggle is disabled and "OK" changes nothing.
    main.stateChanged ("Idle, no device", "Firmware download");
    whileModal ([&] { main.showPreferences(); }, [] (juce::Component& dialog)
    {
        EXPECT_FALSE (button (dialog, "Advanced Mode").isEnabled());
        click (button (dialog, "Advanced Mode"));
        click (button (dialog, "OK"));
    });
    EXPECT_TRUE (main.isAdvancedMode());
    EXPECT_EQ (main.getHeight(), 408);

    // Idle again: "Cancel" keeps the mode, turning it off hides the selectors.
    main.stateChanged ("Firmware download", "Download complete");

    for (auto* choice : { "Cancel", "OK" })
        whileModal ([&] { main.showPreferences(); }, [choice] (juce::Component& dialog)
        {
            click (button (dialog, "Advanced Mode"));
            click (button (dialog, choice));
        });

    EXPECT_FALSE (main.isAdvancedMode());
    EXPECT_EQ (main.getHeight(), 320);
    EXPECT_EQ (window->getHeight(), 320 + 24);

    // Outside the advanced mode the selectors' changes are ignored.
    versions.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (label (main, "AvailableVersion").getText(), "2.1.0");
}

TEST_F (UpdaterWindowTest, TheAboutBoxShowsTheVersion)
{
    writeArchive (desktop(), "2.2.0", firmware);
    auto window = open();

    whileModal ([&] { window->getMenuBar().menuItemSelected (1, 0); }, [&] (juce::Component& dialog)
    {
        EXPECT_EQ (dialog.getName(), "About");
        EXPECT_TRUE (findChild<juce::Label> (dialog, [] (juce::Label& l) { return l.getText() == "1.0.2"; }) != nullptr);
        screenshot (dialog, "08-about");
        dialog.exitModalState (0);
    });

    EXPECT_EQ (quits, 0);
}
