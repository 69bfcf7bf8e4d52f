/*
 * Drives the real alert windows through the message loop and counts them among the framework's
 * top-level windows. Each test asks for a box, runs the loop until it appears, inspects it, then
 * ends its modal state and waits until it is gone, so that the next step starts with no alert
 * open.
 */
#include "QuorWindowDialogs.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <thread>

// The framework's own boxes on a private X server (see XvfbEnvironment.cpp).
namespace
{
    std::vector<juce::AlertWindow*> openAlerts()
    {
        std::vector<juce::AlertWindow*> alerts;
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                alerts.push_back (alert);
        return alerts;
    }

    void closeTheAlert()
    {
        auto alerts = openAlerts();
        // A failed assertion here returns from this helper only, not from the test that called it.
        ASSERT_EQ (alerts.size(), 1u);
        alerts.front()->exitModalState (0);   // as its button does
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([] { return openAlerts().empty(); }));
    }
}

TEST (DialogsOnADisplay, AThousandNoticesOpenOneWindow)
{
    auto dialogs = QuorWindowDialogs::createForThisMachine();
    std::thread input ([&] { for (int i = 0; i < 1000; ++i) dialogs->showInformation (" ", "Firmware successefully updated"); });
    input.join();

    ASSERT_TRUE (testsupport::runMessageLoopUntil ([] { return ! openAlerts().empty(); }));
    // The first window is already up; the extra time lets a second one appear, if any, before the
    // count.
    testsupport::runMessageLoopFor (200);
    EXPECT_EQ (openAlerts().size(), 1u);
    closeTheAlert();

    dialogs->showInformation (" ", "Firmware successefully updated");
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([] { return openAlerts().size() == 1; })) << "a closed box can open again";
    closeTheAlert();
}

// The folder rename labels the name's editor with its prompt; the other boxes write it above.
TEST (DialogsOnADisplay, ATextBoxPutsItsPromptWhereAsked)
{
    auto dialogs = QuorWindowDialogs::createForThisMachine();

    for (auto place : { QuorDialogs::PromptPlace::aboveEditor, QuorDialogs::PromptPlace::editorLabel })
    {
        std::optional<juce::String> answer;
        // The callback writes to a local of this loop pass, so the box must be closed before the
        // pass ends.
        dialogs->askText ("Rename Folder", "Please enter a new name :", "Mine", [&] (std::optional<juce::String> text) { answer = text; }, place);
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([] { return openAlerts().size() == 1; }));

        auto* alert = openAlerts().front();
        int editors = 0;
        for (auto* child : alert->getChildren())
            editors += dynamic_cast<juce::TextEditor*> (child) != nullptr ? 1 : 0;

        ASSERT_NE (alert->getTextEditor ("text"), nullptr);
        EXPECT_EQ (alert->getTextEditorContents ("text"), "Mine");
        // With the prompt above, the alert holds two editors, the prompt's block and the input; as
        // a label, only the input remains.
        EXPECT_EQ (editors, place == QuorDialogs::PromptPlace::aboveEditor ? 2 : 1) << "a text block is an editor of its own";
        // Ending with 1 delivers the editor's text to the callback, here the unchanged "Mine".
        alert->exitModalState (1);
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([] { return openAlerts().empty(); }));
        EXPECT_EQ (answer, std::optional<juce::String> ("Mine"));
    }
}
