/*
 * Exercises the panels laid over the editor: the warning window in its three kinds, and the
 * progress window. The first tests build a WarningWindow directly on a CommandRecorder, which
 * stands as owner and keeps the command numbers posted to it. The later ones open a real editor
 * through the fixture and watch which overlay it holds as its state changes. Button clicks arrive
 * through the message loop, so it has to run before a result is checked.
 */
#include "EditorTestSupport.h"
#include "ProgressWindow.h"

namespace
{
    // Adds nothing to EditorFixture; it gives the tests below a suite name of their own.
    struct EditorOverlays : EditorFixture {};

    struct WarningCase
    {
        int kind;
        const char* text;
        const char* visibleButton;   // "" for none
    };

    const WarningCase warningCases[] = {
        { WarningWindow::noConnection,
          "The Editor cannot connect to the hardware.\nPlease connect your Tembrel and set MIDI In and Out on Setup page.\n", "Continue" },
        { WarningWindow::needSync,
          "The Editor and Tembrel are not synchronized.\nClick OK to get all presets from the hardware.", "OK" },
        { WarningWindow::instanceDisabled, "Tembrel Editor is already running !\n", "" },
    };

    // Continue is looked at before the action button, so if both showed, the joined text would
    // read "Continue|OK" and match no case.
    juce::StringArray visibleButtons (WarningWindow& w)
    {
        juce::StringArray texts;
        for (auto* b : { &w.getContinueButton(), &w.getActionButton() })
            if (b->isVisible())
                texts.add (b->getButtonText());
        return texts;
    }

    void pressButton (juce::Button& button)
    {
        // triggerClick only posts the click. The loop must run for the button's handler to be
        // called before the caller looks at the outcome.
        button.triggerClick();
        testsupport::runMessageLoopFor (50);
    }
}

TEST (WarningWindow, EachKindShowsItsTextAndButtonOverItsOwner)
{
    for (const auto& c : warningCases)
    {
        CommandRecorder owner;
        // The owner gets its bounds before the window is built, because the window is expected to
        // take them over without being sized here.
        owner.setBounds (0, 0, 1024, 414);
        WarningWindow w (&owner, c.kind);

        SCOPED_TRACE (c.kind);
        EXPECT_EQ (w.getKind(), c.kind);
        EXPECT_EQ (w.getMessageLabel().getText(), c.text);
        EXPECT_EQ (w.getBounds(), owner.getBounds());
        EXPECT_TRUE (w.isAlwaysOnTop());
        EXPECT_EQ (visibleButtons (w).joinIntoString ("|"), c.visibleButton);
        EXPECT_EQ (w.getMessageLabel().getFont().getHeight(), 22.0f);
    }
}

TEST (WarningWindow, ButtonsPostTheirCommandsAndHide)
{
    CommandRecorder owner;
    owner.setSize (1024, 414);

    WarningWindow sync (&owner, WarningWindow::needSync);
    owner.addAndMakeVisible (sync);
    pressButton (sync.getActionButton());
    // The recorder is shared by the three windows below, so the list grows: 101 from the sync
    // button, nothing from Continue, then 102 from the disabled window.
    EXPECT_EQ (owner.commands, std::vector<int> { 101 });
    EXPECT_FALSE (sync.isVisible());

    WarningWindow noConnection (&owner, WarningWindow::noConnection);
    owner.addAndMakeVisible (noConnection);
    pressButton (noConnection.getContinueButton());
    EXPECT_EQ (owner.commands.size(), 1u);
    EXPECT_FALSE (noConnection.isVisible());

    WarningWindow disabled (&owner, WarningWindow::instanceDisabled);
    owner.addAndMakeVisible (disabled);
    // This kind shows no button, but triggerClick works without a visible one. Command 102 is
    // posted and, unlike the other two, the window stays up.
    pressButton (disabled.getActionButton());
    EXPECT_EQ (owner.commands, (std::vector<int> { 101, 102 }));
    EXPECT_TRUE (disabled.isVisible());
}

TEST (WarningWindow, ContinueButtonHeightFollowsTheWidthWithinLimits)
{
    CommandRecorder owner;
    WarningWindow w (&owner, WarningWindow::noConnection);

    // Only the width varies. 300 gives the lower limit 20, 700 the upper limit 24, and 550 falls
    // between them at 22. The first entry spells out std::pair so that the bare braces after it
    // can convert to that type.
    for (auto [width, height] : { std::pair { 300, 20 }, { 550, 22 }, { 700, 24 } })
    {
        w.setSize (width, 500);
        EXPECT_EQ (w.getContinueButton().getHeight(), height) << width;
    }
}

TEST_F (EditorOverlays, AnOverlayReplacesTheOneBefore)
{
    auto& e = openEditor();
    // Counts the warning windows among the editor's children, which would reveal an old overlay
    // left behind a new one.
    auto overlays = [&e]
    {
        int n = 0;
        for (auto* c : e.getChildren())
            n += dynamic_cast<WarningWindow*> (c) != nullptr;
        return n;
    };

    e.setUiActive (false);
    // A repeated call must still leave a single overlay.
    e.setUiActive (false);
    ASSERT_NE (e.getOverlay(), nullptr);
    EXPECT_EQ (e.getOverlay()->getKind(), WarningWindow::instanceDisabled);
    EXPECT_EQ (overlays(), 1);
    // The last child is the frontmost one in JUCE, so the overlay covers the panel's controls.
    EXPECT_EQ (e.getChildren().getLast(), e.getOverlay());

    e.warnAboutSync();
    EXPECT_EQ (e.getOverlay()->getKind(), WarningWindow::needSync);
    EXPECT_EQ (overlays(), 1);

    e.setUiActive (true);
    EXPECT_EQ (e.getOverlay(), nullptr);
    EXPECT_EQ (overlays(), 0);
    // Becoming active again also starts the startup timer, at 500 ms.
    EXPECT_TRUE (e.isTimerRunning (QuorPluginProcessorEditor::startupTimer));
    EXPECT_EQ (e.getTimerInterval (QuorPluginProcessorEditor::startupTimer), 500);
}

TEST_F (EditorOverlays, ProgressOverlaySwallowsTheArrowKeysOnlyWhileShown)
{
    auto& e = openEditor();
    auto& progress = guitest::existing (e.getProgressWindow(), "progress overlay");
    EXPECT_FALSE (progress.isVisible());
    EXPECT_EQ (progress.getBounds(), e.getLocalBounds());
    EXPECT_FALSE (progress.getCancelButton().isVisible());
    EXPECT_EQ (progress.getProgress(), 1.0);
    EXPECT_TRUE (progress.getBarText().isEmpty());

    // keyPressed returns true when the key is consumed. It is called directly, so keyboard focus
    // plays no part: hidden, the window lets the arrow through; shown, it takes up and down but
    // still passes left on.
    EXPECT_FALSE (progress.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    progress.setVisible (true);
    EXPECT_TRUE (progress.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (progress.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_FALSE (progress.keyPressed (juce::KeyPress (juce::KeyPress::leftKey)));
}
