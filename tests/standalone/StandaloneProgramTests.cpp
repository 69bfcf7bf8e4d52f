// The built program, started as a user starts it: single instance, the ways it ends, and giving
// way to a plug-in editor of another process.
#include <gtest/gtest.h>
#include <csignal>

#include "FolderFixtures.h"
#include "PluginAudioProcessorEditor.h"
#include "QuorEditorPipe.h"
#include "ScreenWindows.h"
#include "StandaloneTestSupport.h"
#include "Vst3Loading.h"

using namespace standalonetest;

namespace
{
    constexpr int generousMs = 20000;
    const juce::String windowTitle ("Tembrel Editor"), boxTitle ("Warning : Quor Tembrel");

    /** One start of the standalone program, killed if a test leaves it running. */
    struct Program
    {
        instrumenttest::InstrumentProcess process { TEMBREL_STANDALONE, {} };

        /** The exit code once it has ended, the message loop running meanwhile and the
            program's windows nudged (see screenwindows::Connection::nudge). */
        std::optional<int> waitForExit (const screenwindows::Connection& screen, int timeoutMs = generousMs)
        {
            std::optional<int> code;
            testsupport::runMessageLoopUntil ([&]
            {
                for (auto window : screen.shownWithTitle (windowTitle))
                    screen.nudge (window);

                return (code = process.waitForExit (50)).has_value();
            }, timeoutMs);
            return code;
        }
    };

    bool waitForWindows (const screenwindows::Connection& screen, const juce::String& title, size_t count)
    {
        return testsupport::runMessageLoopUntil ([&] { return screen.shownWithTitle (title).size() == count; }, generousMs);
    }

}

TEST (StandaloneProgram, ASecondStartOpensNoSecondWindowAndLeavesTheFirstRunning)
{
    screenwindows::Connection screen;
    Program first;
    ASSERT_TRUE (waitForWindows (screen, windowTitle, 1));

    Program second;
    EXPECT_EQ (second.waitForExit (screen), 0);
    testsupport::runMessageLoopFor (500);
    EXPECT_EQ (screen.shownWithTitle (windowTitle).size(), 1u);
    EXPECT_TRUE (first.process.isRunning());

    // Once the first has ended, the program starts again.
    screen.askToClose (screen.shownWithTitle (windowTitle).at (0));
    EXPECT_EQ (first.waitForExit (screen), 0);
    Program third;
    EXPECT_TRUE (waitForWindows (screen, windowTitle, 1));
}

namespace
{
    struct Ending
    {
        const char* name;
        int signal;   // 0: the window's close button
    };

    void PrintTo (const Ending& e, std::ostream* os)    { *os << e.name; }

    struct StandaloneEnding : testing::TestWithParam<Ending> {};
}

TEST_P (StandaloneEnding, SendsTheCancelMessageAndSavesItsSettings)
{
    endtoend::Instrument instrument;
    instrument.start();
    screenwindows::Connection screen;
    Program standalone;
    ASSERT_TRUE (waitForWindows (screen, windowTitle, 1));

    // The instrument's global settings have reached the processor's settings, not yet the file.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return sentBy (instrument).joinIntoString ("\n").contains ("F0 04 06 07"); }, generousMs));
    testsupport::runMessageLoopFor (200);

    if (GetParam().signal != 0)
        standalone.process.sendSignal (GetParam().signal);
    else
        screen.askToClose (screen.shownWithTitle (windowTitle).at (0));

    EXPECT_EQ (standalone.waitForExit (screen), 0);
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 28 F7", 10000));
    EXPECT_EQ (savedSetting (standaloneSettings(), "HardwareIsConnected"), "1");
}

INSTANTIATE_TEST_SUITE_P (Ways, StandaloneEnding,
                          testing::Values (Ending { "CloseButton", 0 }, Ending { "SIGTERM", SIGTERM }, Ending { "SIGINT", SIGINT }),
                          [] (const testing::TestParamInfo<Ending>& info) { return std::string (info.param.name); });

namespace
{
    struct OpenDialog
    {
        const char* name;
        juce::Point<int> button;   // in the editor, at the window's origin without a window manager
        const char* windowTitle;   // of the dialog's window
        int signal;
    };

    void PrintTo (const OpenDialog& d, std::ostream* os)    { *os << d.name; }

    struct StandaloneEndingUnderADialog : testing::TestWithParam<OpenDialog> {};
}

TEST_P (StandaloneEndingUnderADialog, EndsCleanlyWithTheDialogOpen)
{
    const auto& dialog = GetParam();
    screenwindows::Connection screen;
    Program standalone;
    ASSERT_TRUE (waitForWindows (screen, windowTitle, 1));
    const auto windowsBefore = screen.shownWithTitle (dialog.windowTitle).size();

    const auto dialogShown = [&] { return screen.shownWithTitle (dialog.windowTitle).size() > windowsBefore; };

    // Clicked again until the dialog shows: a click during the start may land before the button does.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&]
    {
        const auto main = screen.shownWithTitle (windowTitle);

        if (! main.empty() && ! dialogShown())
            screen.clickAt (main.front(), dialog.button);

        return testsupport::runMessageLoopUntil ([&]
        {
            for (auto window : screen.shownWithTitle (windowTitle))
                screen.nudge (window);

            return dialogShown();
        }, 1000);
    }, generousMs)) << "running: " << ! standalone.process.waitForExit (0).has_value() << ", windows shown: " << screen.describeShown();

    standalone.process.sendSignal (dialog.signal);

    EXPECT_EQ (standalone.waitForExit (screen), 0) << "128 + 6 is an abort during the framework's shut-down";
}

INSTANTIATE_TEST_SUITE_P (Signals, StandaloneEndingUnderADialog,
                          testing::Values (OpenDialog { "ChooserSIGTERM", { 819, 333 }, "Load preset ", SIGTERM },
                                           OpenDialog { "ChooserSIGINT", { 819, 333 }, "Load preset ", SIGINT }),
                          [] (const testing::TestParamInfo<OpenDialog>& info) { return std::string (info.param.name); });

// The editor's building starts the walk of the library's folders, which here would never end.
TEST (StandaloneProgram, QuittingDuringAFolderWalkThatWouldNotEndEndsCleanly)
{
    const auto library = QuorPluginAudioProcessor::getApplicationFolder ("Tembrel").getChildFile ("Presets Library");
    ASSERT_TRUE (library.createDirectory());
    const auto endless = folderfixtures::makeEndlessTree (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Samples"));
    ASSERT_TRUE (endless.createSymbolicLink (library.getChildFile ("Samples"), false));

    screenwindows::Connection screen;
    Program standalone;
    ASSERT_TRUE (waitForWindows (screen, windowTitle, 1));
    testsupport::runMessageLoopFor (500);

    standalone.process.sendSignal (SIGTERM);
    EXPECT_EQ (standalone.waitForExit (screen), 0) << "killed or aborted rather than ended";
}

TEST (StandaloneProgram, WithoutADisplayItSaysSoAndEndsWithAnError)
{
    // Not unset: without DISPLAY the framework tries ":0", which a parallel test's X server may hold.
    const juce::String display (std::getenv ("DISPLAY"));
    ::setenv ("DISPLAY", ":9999", 1);
    instrumenttest::InstrumentProcess standalone { TEMBREL_STANDALONE, {} };
    ::setenv ("DISPLAY", display.toRawUTF8(), 1);

    auto code = standalone.waitForExit (generousMs);
    ASSERT_TRUE (code.has_value());
    EXPECT_EQ (*code, 1) << "128 + 11 is the crash of a window made without a display";
}

TEST (StandaloneProgram, APluginEditorOpenedInAnotherProcessMakesItShowItsBoxAndQuit)
{
    screenwindows::Connection screen;
    Program standalone;
    ASSERT_TRUE (waitForWindows (screen, windowTitle, 1));

    // Alone, its probe finds nothing for a few ticks.
    testsupport::runMessageLoopFor (2500);
    ASSERT_TRUE (standalone.process.isRunning());

    juce::VST3PluginFormat format;
    auto plugin = testsupport::loadVst3 (format, TEMBREL_EFFECT_VST3);
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);

    ASSERT_TRUE (waitForWindows (screen, boxTitle, 1));
    EXPECT_TRUE (standalone.process.isRunning()) << "it quits once the user has read the box";
    screen.askToClose (screen.shownWithTitle (boxTitle).at (0));
    EXPECT_EQ (standalone.waitForExit (screen), 0);

    QuorEditorPipe probe (PluginAudioProcessorEditor::editorPipeName);
    EXPECT_TRUE (probe.probe()) << "the plug-in editor keeps its pipe";
    editor.reset();
    plugin.reset();
}
