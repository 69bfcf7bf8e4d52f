/*
 * Opens the standalone's main window inside the test process and checks its size, its settings
 * file, how it gives way to a plug-in editor, and its talk with the instrument. The fixture's
 * open() wires the fakes into a processor setup and builds the window from it, so settings, port
 * answers and a simulated instrument must be prepared before that call. Tests then act on the
 * controls and run the message loop until the effect shows, or read the result directly where it
 * is immediate. What the program leaves on disk and sends at its end is checked after the window
 * is reset, since closing is part of the behaviour under test.
 */
#include "BankDump.h"
#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "FakeMidiPortSystem.h"
#include "GuiTestSupport.h"
#include "HostileFiles.h"
#include "MainWindow.h"
#include "PanelSoundMessage.h"
#include "PanelLibrarian.h"
#include "QuorEditorPipe.h"
#include "RecordedProbeActions.h"
#include "StandaloneTestSupport.h"
#include "WarningWindow.h"

#include <gtest/gtest.h>

using namespace standalonetest;

namespace
{
    /** The standalone's window in this process, on fake dialogs and host, on fake ports or on
        this machine's (the test's virtual MIDI folder). */
    struct StandaloneWindow : testing::Test
    {
        std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
        // Filled through the probe actions that open() hands to the main component. Declared
        // before the window so that it outlives the object writing to it.
        std::vector<juce::String> probeLog;
        std::unique_ptr<TembrelEditorApplication::MainWindow> window;

        ~StandaloneWindow() override
        {
            // Closed here rather than by the member's own destructor, so that messages still
            // queued by the closing are handled while the dialogs and the log exist.
            window.reset();
            testsupport::runMessageLoopFor (50);
        }

        // Must run before anything uses `window` or presetName(). The returned component belongs
        // to the window, so the reference ends with window.reset(). A null `ports` leaves the
        // setup without a fake port system, which puts the test on this machine's ports.
        MainComponent& open (std::shared_ptr<QuorMidiPortSystem> ports = fakeInstrumentPorts())
        {
            QuorProcessorSetup platform;
            platform.host = std::make_shared<FakeHostInfo>();
            platform.dialogs = dialogs;
            platform.midiPorts = std::move (ports);
            window = std::make_unique<TembrelEditorApplication::MainWindow> (
                std::make_unique<MainComponent> (platform, std::make_unique<RecordedProbeActions> (probeLog)));
            return window->getMainComponent();
        }

        // One input and one output of the same name, enough for the standalone to find an
        // instrument. The fake is returned unopened so that a test can add scripted answers before
        // passing it to open().
        static std::shared_ptr<FakeMidiPortSystem> fakeInstrumentPorts()
        {
            auto ports = std::make_shared<FakeMidiPortSystem>();
            ports->inputs = { "Quor Tembrel" };
            ports->outputs = { "Quor Tembrel" };
            return ports;
        }

        juce::Label& presetName() const
        {
            return guitest::label (window->getMainComponent().getEditor(), "presetNameLabel");
        }
    };

    struct ViewCase
    {
        // Kept as text because null, meaning no value saved, is a case different from "0".
        const char* saved;   // "expandView" in the standalone's settings; null for none
        int height;
    };

    void PrintTo (const ViewCase& c, std::ostream* os)    { *os << (c.saved != nullptr ? c.saved : "missing"); }

    // Takes the parameter interface alone, because StandaloneWindow already derives from
    // testing::Test and TestWithParam would bring in a second one.
    struct StandaloneView : StandaloneWindow, testing::WithParamInterface<ViewCase> {};
}

TEST_P (StandaloneView, OpensAtTheSizeOfTheSavedViewWhateverThePluginsSaved)
{
    const auto& c = GetParam();
    if (c.saved != nullptr)
        saveSetting (standaloneSettings(), "expandView", juce::String (c.saved));

    // The plug-ins' own choice is theirs alone.
    saveSetting (pluginSettings(), "expandView", c.height == 674 ? "0" : "1");

    // Both settings files are written by now. For the saved "0" the expected height is 414 and the
    // plug-ins' file holds "1", so reading the wrong file would open the window at 674 and fail.
    auto& main = open();
    EXPECT_EQ (window->getName(), "Tembrel Editor");
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_FALSE (window->isResizable());
    EXPECT_EQ (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_NE (window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());

    EXPECT_EQ (main.getWidth(), 1024);
    EXPECT_EQ (main.getHeight(), c.height);
    EXPECT_EQ (main.getEditor().getBounds(), main.getLocalBounds());
    EXPECT_EQ (window->getContentComponent()->getBounds().getHeight(), c.height);
    EXPECT_EQ (main.getProcessor().isViewExpanded(), c.height == 674);
    // Read from disk while the window is still open. The view in use is written back even when
    // nothing was saved: the null case ends with "1".
    EXPECT_EQ (savedSetting (standaloneSettings(), "expandView"), c.height == 674 ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P (Settings, StandaloneView, testing::Values (ViewCase { nullptr, 674 }, ViewCase { "0", 414 }, ViewCase { "1", 674 }));

TEST_F (StandaloneWindow, FollowsThePanelWhenItsViewChanges)
{
    auto& main = open();
    auto& editor = main.getEditor();
    ASSERT_EQ (main.getHeight(), 674);

    // No message loop runs between the click and the checks, so the component and the window's
    // content must both have resized before the click returns.
    guitest::click (*editor.getControl ("expandViewButton"));
    EXPECT_EQ (main.getHeight(), 414);
    EXPECT_EQ (window->getContentComponent()->getHeight(), 414);

    guitest::click (*editor.getControl ("expandViewButton"));
    EXPECT_EQ (main.getHeight(), 674);
    EXPECT_EQ (window->getContentComponent()->getHeight(), 674);
}

TEST_F (StandaloneWindow, StartsAndSavesWithDeeplyNestedMarkupInItsSettings)
{
    // Written before open(), so that the processor meets the deep values while loading.
    hostilefiles::writeSettingsWithDeepValues (standaloneSettings());
    auto& settings = open().getProcessor().getSettings();
    EXPECT_EQ (settings.getValue ("KnobBehavior"), "Rotary");

    settings.setValue ("shareSubject", hostilefiles::deeplyNestedMarkup());
    EXPECT_TRUE (settings.save());

    // The file is judged only after the window is gone, so a save made while closing is covered
    // too.
    window.reset();
    hostilefiles::expectSavedWithoutDeepValues (standaloneSettings());
}

TEST_F (StandaloneWindow, ServesNoEditorPipeAndGivesWayToAPluginEditor)
{
    auto& main = open();
    EXPECT_FALSE (main.getEditor().servesEditorPipe());
    EXPECT_TRUE (main.getEditor().isTimerRunning (QuorPluginProcessorEditor::probeTimer));

    // Alone, it finds nothing, neither at once nor on its ticks.
    {
        // The braces end this probe before the waiting starts and before the test serves the same
        // pipe name itself.
        QuorEditorPipe probe (PluginAudioProcessorEditor::editorPipeName);
        EXPECT_FALSE (probe.probe());
    }
    testsupport::runMessageLoopFor (2500);
    EXPECT_TRUE (probeLog.empty());

    QuorEditorPipe pluginEditor (PluginAudioProcessorEditor::editorPipeName);
    ASSERT_TRUE (pluginEditor.serve());
    // Waits for two entries, the box and then the quit. The box is logged as its title and text
    // joined by "|", and the order matters: the user is told before the program ends.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return probeLog.size() == 2; }, 20000));
    EXPECT_EQ (probeLog[0], "Warning : Quor Tembrel|Editor Plug-in has been loaded,\n The Standalone will now quit.");
    EXPECT_EQ (probeLog[1], "quit");
    EXPECT_TRUE (pluginEditor.isServing()) << "the plug-in editor keeps its pipe";
}

TEST_F (StandaloneWindow, StartsAgainstTheInstrumentShowsItsSoundAndSaysGoodbyeWhenClosed)
{
    endtoend::Instrument instrument;
    instrument.start();
    open (nullptr);

    // The processor asks for the panel sound, the editor for the global settings.
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 06 00", 20000));
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 06 04", 20000));

    juce::String shown;
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&]
    {
        shown = lastPanelSoundName (instrument);
        // The sound's name must be non-empty first, otherwise an empty label would match an
        // instrument that has sent nothing yet.
        return shown.isNotEmpty() && presetName().getText() == shown;
    }, 20000)) << "panel shows \"" << presetName().getText() << "\", the instrument sent \"" << shown << "\"";

    // Past the editor's start-up ticks: still one panel-sound request, and nothing silenced.
    testsupport::runMessageLoopFor (2500);
    EXPECT_EQ (countReceived (instrument, "F0 04 06 06 00"), 1);
    EXPECT_FALSE (receivedAllNotesOff (instrument));
    // None so far, which ties the message awaited at the end of the test to the closing of the
    // window.
    EXPECT_EQ (countReceived (instrument, "F0 04 06 28 F7"), 0);

    // With the bank folder still empty the editor asks to sync; its OK retrieves the bank.
    auto& editor = window->getMainComponent().getEditor();
    auto& librarian = editor.getLibrarianPanel();
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return editor.getOverlay() != nullptr; }, 20000));
    guitest::click (guitest::button (*editor.getOverlay(), "OK"));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return librarian.getState().isBankSyncedOnce(); }, 30000));

    // GET in the librarian: the 16 slot files become the instrument's slots.
    librarian.getState().setBankSyncedOnce (false);
    guitest::click (*editor.getControl ("librarianButton"));
    ASSERT_TRUE (librarian.isVisible());
    guitest::click (librarian.getButton (PanelLibrarian::PanelButton::retrieve));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return librarian.getState().isBankSyncedOnce(); }, 30000));

    juce::MemoryBlock bank;
    // Each match replaces the bytes before it, so `bank` ends as the last dump sent, the one that
    // answered GET and not the one from the overlay's OK.
    for (auto& hex : sentBy (instrument))
        if (hex.startsWith ("F0 04 06 01"))
            bank.loadFromHexString (hex);
    ASSERT_TRUE (BankDump::isValid (bank));

    for (int slot = 0; slot < BankDump::numSlots; ++slot)
    {
        juce::MemoryBlock written;
        EXPECT_TRUE (librarian.getBankFolder().getChildFile (BankDump::slotFileName (slot)).loadFileAsData (written));
        EXPECT_EQ (written, BankDump::slotDump (bank, slot)) << slot;
    }

    // Closing sends the goodbye, and the settings are read from disk afterwards.
    window.reset();
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 28 F7", 10000));
    EXPECT_EQ (savedSetting (standaloneSettings(), "DefaultMidiOutput"), "Quor Tembrel");
    EXPECT_EQ (savedSetting (standaloneSettings(), "HardwareIsConnected"), "1");
    EXPECT_FALSE (pluginSettings().exists()) << "the standalone writes only its own settings";
}

namespace
{
    /** When the instrument's panel sound reaches the standalone. */
    enum class Arrival { answersTheProcessorsRequest, answersTheEditorsRequest, beforeTheFirstPoll, afterTheFirstPoll };

    std::string arrivalName (const testing::TestParamInfo<Arrival>& info)
    {
        // Indexed by the enum's value, so the order must be that of Arrival: beforeTheFirstPoll is
        // 2 and picks the third name.
        const char* names[] = { "answersTheProcessorsRequest", "answersTheEditorsRequest", "beforeTheFirstPoll", "afterTheFirstPoll" };
        return names[(int) info.param];
    }

    struct StandaloneSoundArrival : StandaloneWindow, testing::WithParamInterface<Arrival>
    {
        static juce::MidiMessage panelSound()    { return testsupport::panelSoundMessage ("Fat Saw Bass"); }

        // Looks at four controls, not just the name, so that a sound shown only in part fails: the
        // name label, the preset selector, a slider and a combo box must all hold the sound's
        // values.
        bool panelShowsTheSound() const
        {
            auto& editor = window->getMainComponent().getEditor();
            return presetName().getText() == "Fat Saw Bass"
                && dynamic_cast<juce::ComboBox&> (*editor.getControl ("presetSelector")).getText() == "Fat Saw Bass"
                && dynamic_cast<juce::Slider*> (editor.findChildWithID ("FilterResonance"))->getValue() == 1.0
                && dynamic_cast<juce::ComboBox*> (editor.findChildWithID ("KeyboardTranspose"))->getText() == "+12";
        }
    };
}

TEST_P (StandaloneSoundArrival, ThePanelShowsTheInstrumentsSoundWhateverTheOrderItArrivesIn)
{
    auto ports = fakeInstrumentPorts();

    // An answer from within the request's send comes before the sender takes its next step.
    if (GetParam() == Arrival::answersTheProcessorsRequest)
        ports->answers.push_back ({ InstrumentProtocol::request (InstrumentProtocol::Request::editBuffer), panelSound() });
    else if (GetParam() == Arrival::answersTheEditorsRequest)
        ports->answers.push_back ({ InstrumentProtocol::request (InstrumentProtocol::Request::globals), panelSound() });

    open (ports);

    if (GetParam() == Arrival::answersTheProcessorsRequest || GetParam() == Arrival::answersTheEditorsRequest)
    {
        // Checked without running the message loop: the answer came during open(), so the panel
        // must already be right when open() returns.
        EXPECT_TRUE (panelShowsTheSound()) << "from the first paint";
        return;
    }

    // Without this wait the sound is delivered straight after open(), before a timer has had the
    // chance to tick.
    if (GetParam() == Arrival::afterTheFirstPoll)
        testsupport::runMessageLoopFor (1500);

    ports->deliver (panelSound());
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return panelShowsTheSound(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P (Orders, StandaloneSoundArrival,
                          testing::Values (Arrival::answersTheProcessorsRequest, Arrival::answersTheEditorsRequest,
                                           Arrival::beforeTheFirstPoll, Arrival::afterTheFirstPoll),
                          arrivalName);
