/*
 * Checks that repeated requests for one notice collapse into a single open box, first with a fake
 * that records what it shows, then with the framework's boxes on a display that cannot be reached.
 * The bursts come from a second thread, and the message loop runs for a while before their result
 * is checked.
 */
#include "FakeDialogs.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <thread>

namespace
{
    /** Asks for the same box `times` times from another thread, as the MIDI input would, then lets
        the message thread catch up. */
    void askFromAnotherThread (QuorDialogs& dialogs, int times)
    {
        std::thread input ([&] { for (int i = 0; i < times; ++i) dialogs.showInformation (" ", "Firmware successefully updated"); });
        // The thread borrows both parameters by reference, so it must end before this function
        // returns.
        input.join();
        testsupport::runMessageLoopFor (50);
    }
}

TEST (Dialogs, ARepeatedBoxOpensOnceUntilItIsClosed)
{
    auto dialogs = std::make_shared<FakeDialogs>();
    askFromAnotherThread (*dialogs, 1000);
    // The record joins title and text with a bar, so the blank title gives " |...". One entry
    // stands for all 1000 requests.
    EXPECT_EQ (dialogs->shown, juce::StringArray { " |Firmware successefully updated" });

    dialogs->showWarning (" ", "Firmware successefully updated");
    EXPECT_EQ (dialogs->shown.size(), 2) << "a box of another kind is another box";

    dialogs->closeAll();
    askFromAnotherThread (*dialogs, 3);
    // Two boxes were recorded before; the three new requests add one.
    EXPECT_EQ (dialogs->shown.size(), 3) << "once closed, the next notice opens a box again";
}

TEST (Dialogs, NoDisplayNoWindow)
{
    auto dialogs = std::make_shared<FakeDialogs>();
    dialogs->display = false;
    askFromAnotherThread (*dialogs, 1000);
    EXPECT_TRUE (dialogs->shown.isEmpty());

    dialogs->display = true;
    askFromAnotherThread (*dialogs, 1);
    EXPECT_EQ (dialogs->shown.size(), 1) << "a notice without a display leaves nothing pending behind";
}

TEST (Dialogs, TheFrameworksBoxesWithoutADisplayOpenNothing)
{
    setenv ("DISPLAY", ":31999", 1);   // no X server answers there
    auto dialogs = QuorWindowDialogs::createForThisMachine();
    EXPECT_EQ (dialogs, QuorWindowDialogs::createForThisMachine()) << "one set of boxes for the process";

    askFromAnotherThread (*dialogs, 1000);
    dialogs->showWarning ("Warning", "on the message thread");
    testsupport::runMessageLoopFor (50);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
}
