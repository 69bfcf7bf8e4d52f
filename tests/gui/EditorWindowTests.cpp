/*
 * Exercises the whole editor window: its two heights, overlays, envelope switch, knob drag styles,
 * shared look, tooltips and lifetime beside the processor. Each test starts from the fixture's
 * fresh processor, usually sets a preference or flag, and then opens an editor, so that
 * construction has to pick the state up. Clicks, posted work and timers take effect once the
 * message loop runs, so tests pump it before checking those results. Where no loop runs between
 * opening and checking, the test asserts what the constructor alone has done.
 */
#include "EditorTestSupport.h"
#include "HostileFiles.h"
#include "PanelSoundMessage.h"
#include "ProgressWindow.h"

#include <atomic>
#include <set>
#include <thread>
#include <typeinfo>

namespace
{
    struct EditorWindow : EditorFixture {};
}

TEST_F (EditorWindow, OpensInTheViewOfTheSettings)
{
    // Going from collapsed to expanded adds 260 pixels to both the height (414 to 674) and the
    // tray's y (374 to 634), so the tray's top stays 40 pixels above the bottom edge in either
    // view.
    for (bool expanded : { true, false })
    {
        processor->getSettings().setValue ("expandView", expanded);
        auto& e = openEditor();
        auto& tray = child<juce::ImageButton> ("trayButton");

        EXPECT_EQ (e.getWidth(), 1024);
        EXPECT_EQ (e.getHeight(), expanded ? 674 : 414);
        EXPECT_EQ (tray.getY(), expanded ? 634 : 374);
        EXPECT_EQ (tray.getToggleState(), expanded);
        EXPECT_EQ (child ("expandViewButton").getY(), expanded ? 634 : 374);
        EXPECT_EQ (processor->isViewExpanded(), expanded);
    }
}

TEST_F (EditorWindow, StartsAndSavesWithDeeplyNestedMarkupInThePluginsSettings)
{
    const auto file = appFolder().getChildFile ("Tembrel Editor.prefs");
    // The fixture has already made a processor. It is dropped before the file is written, so that
    // the next make() starts from the prepared file.
    processor.reset();
    hostilefiles::writeSettingsWithDeepValues (file);

    processor = make();
    openEditor();
    EXPECT_EQ (processor->getSettings().getValue ("KnobBehavior"), "Rotary");

    processor->getSettings().setValue ("shareSubject", hostilefiles::deeplyNestedMarkup());
    EXPECT_TRUE (processor->getSettings().save());

    // Both are destroyed before the file is inspected, so a save made during their teardown is
    // covered by the check as well.
    editor.reset();
    processor.reset();
    hostilefiles::expectSavedWithoutDeepValues (file);
}

TEST_F (EditorWindow, CollapsingHidesTheLowerPanelAndItsClicks)
{
    processor->getSettings().setValue ("expandView", true);
    auto& e = openEditor();
    // JUCE's getComponentAt() returns null for an invisible component, so without showing the
    // window the EXPECT_NE checks below would pass without proving anything.
    e.addToDesktop (0);
    e.setVisible (true);

    e.setExpandView (false);
    auto& poles = child<juce::Slider> ("FilterPoles");
    auto& pitch = child<juce::Slider> ("PitchWheel");
    // Alpha 0 does not stop a JUCE component from taking the mouse, so the hit tests and clicks
    // below are needed besides these alpha checks.
    EXPECT_EQ (poles.getAlpha(), 0.0f);
    EXPECT_EQ (child ("trayButton").getAlpha(), 0.0f);
    EXPECT_EQ (child ("expandViewButton").getAlpha(), 0.0f);
    EXPECT_EQ (child ("VCO1Level").getAlpha(), 1.0f);

    // The strip between y 391 and the window's bottom: no invisible knob turns, the pitch does not bend.
    const auto polesValue = poles.getValue(), pitchValue = pitch.getValue();
    // Both points lie above the collapsed height of 414, so they are inside the window and a
    // control left there could still be hit.
    EXPECT_NE (e.getComponentAt (630, 410), &poles);
    EXPECT_NE (e.getComponentAt (50, 412), &pitch);
    guitest::clickAt (e, { 630, 410 });
    guitest::clickAt (e, { 50, 412 });
    EXPECT_EQ (poles.getValue(), polesValue);
    EXPECT_EQ (pitch.getValue(), pitchValue);

    // The transparent expand button over the tray still answers.
    EXPECT_EQ (e.getComponentAt (511, 390), &child ("expandViewButton"));
    guitest::clickAt (e, { 511, 390 });
    EXPECT_EQ (e.getHeight(), 674);
    EXPECT_EQ (poles.getAlpha(), 1.0f);
    // y 420 is below the collapsed window's edge at 414, so this point exists only once the view
    // has expanded.
    EXPECT_EQ (e.getComponentAt (630, 420), &poles);
    // Expanding touches only what the collapsed view put at y 391 or more: the tray and button keep alpha 0.
    EXPECT_EQ (child ("trayButton").getAlpha(), 0.0f);
    EXPECT_FALSE (processor->getSettings().getValue ("expandView").isEmpty());
    EXPECT_TRUE (processor->getSettings().getBoolValue ("expandView", false));
}

TEST_F (EditorWindow, NoViewChangeWhileAnOverlayIsShown)
{
    auto& e = openEditor();
    e.setExpandView (false);
    e.warnAboutSync();
    // The sync warning is still up, so this request is ignored and the height stays 414 instead of
    // becoming 674.
    e.setExpandView (true);
    EXPECT_EQ (e.getHeight(), 414);
}

TEST_F (EditorWindow, EnvelopeChoiceLivesAsLongAsTheProcessor)
{
    auto& e = openEditor();
    EXPECT_TRUE (child<juce::Button> ("filterButton").getToggleState());
    EXPECT_EQ (child ("egDelayKnob").getName(), "FilterEGDelay");

    // Cleared first, so that finding the flag set afterwards can only be due to switching the
    // envelope.
    processor->getFlags().setParametersChanged (false);
    child<juce::Button> ("amplifierButton").triggerClick();
    // triggerClick() posts the click as a message; nothing has changed until the loop runs.
    testsupport::runMessageLoopFor (50);
    EXPECT_TRUE (processor->getFlags().haveParametersChanged());
    // One set of widgets serves both envelopes and is renamed on a switch: with the amplifier
    // chosen, the suffix GateSource gives VolumeEGGateSource.
    EXPECT_EQ (child ("egGateSourceSwitch").getName(), "VolumeEGGateSource");
    EXPECT_FALSE (child<juce::Button> ("filterButton").getToggleState());
    juce::ignoreUnused (e);

    openEditor();
    EXPECT_TRUE (child<juce::Button> ("amplifierButton").getToggleState());
    for (const auto& widget : EditorControlTable::envelopeWidgets())
        EXPECT_EQ (child (widget.member).getName(), juce::String ("VolumeEG") + widget.suffix);

    // The editor has to go first: the assignment below destroys the old processor it was built on.
    editor.reset();
    processor = make();
    openEditor();
    EXPECT_TRUE (child<juce::Button> ("filterButton").getToggleState());
}

TEST_F (EditorWindow, AnInactiveInstanceShowsItsPanelBehindTheOverlayAndDoesNothingElse)
{
    auto other = make();
    other->chooseActiveInstance();   // holds the active id

    auto& e = openEditor();   // this instance becomes inactive
    EXPECT_FALSE (processor->getFlags().isInstanceActive());
    ASSERT_NE (e.getOverlay(), nullptr);
    EXPECT_EQ (e.getOverlay()->getKind(), WarningWindow::instanceDisabled);
    EXPECT_FALSE (child<juce::Button> ("filterButton").getToggleState());
    EXPECT_FALSE (child<juce::Button> ("amplifierButton").getToggleState());
    // With neither envelope button on, the shared widgets belong to no envelope and so carry no
    // parameter name.
    for (const auto& widget : EditorControlTable::envelopeWidgets())
        EXPECT_TRUE (child (widget.member).getName().isEmpty());

    EXPECT_FALSE (e.servesEditorPipe());
    for (auto id : { 1, 2, 3, 11, 12 })
        EXPECT_FALSE (e.isTimerRunning (id)) << id;
    EXPECT_TRUE (sentHex().empty());
    // The other processor is local and dies at the end of this body, before the fixture does.
    // Closing here makes the inactive editor go while the active instance still exists.
    editor.reset();
}

TEST_F (EditorWindow, AnActiveEditorAsksForTheInstrumentsStateAndServesThePipe)
{
    auto& e = openEditor();
    EXPECT_TRUE (processor->getFlags().isStateRestored());
    EXPECT_TRUE (e.servesEditorPipe());
    EXPECT_EQ (e.getTimerInterval (QuorPluginProcessorEditor::startupTimer), 50);
    EXPECT_EQ (e.getTimerInterval (QuorPluginProcessorEditor::repaintOnceTimer), 1000);
    EXPECT_EQ (e.getTimerInterval (QuorPluginProcessorEditor::secondTimer), 1000);
    EXPECT_EQ (processor->getLibrarian(), e.getControl ("librarianPanel"));
    EXPECT_FALSE (sentHex().empty());   // the global-settings and panel-sound requests
}

TEST_F (EditorWindow, AReopenedEditorShowsTheCurrentSoundFromItsFirstPaint)
{
    // Looks the controls up anew on each call, so the same check works on the second editor after
    // openEditor() has replaced the first.
    auto shows = [this] (const juce::String& name)
    {
        return child<juce::Label> ("presetNameLabel").getText() == name && child<juce::ComboBox> ("presetSelector").getText() == name
            && child<juce::Slider> ("FilterResonance").getValue() == 1.0 && child<juce::ComboBox> ("KeyboardTranspose").getText() == "+12";
    };

    // The first editor's poll takes the change in.
    openEditor();
    ports->deliver (testsupport::panelSoundMessage ("Fat Saw Bass"));
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return shows ("Fat Saw Bass"); }, 5000));
    // The first editor has consumed the change flag, so the next one cannot rely on it to learn
    // about the sound.
    EXPECT_FALSE (processor->getFlags().haveParametersChanged());

    // Nothing has changed since: the next editor shows the sound all the same, before any tick.
    openEditor();
    // No message loop has run since the editor was opened, so its construction alone must have
    // filled these controls.
    EXPECT_TRUE (shows ("Fat Saw Bass"));
}

TEST_F (EditorWindow, DragStyleReachesOnlyRotaryKnobs)
{
    auto& e = openEditor();
    e.setSliderDraggingStyle ("vertical");
    // An empty name straight after "vertical" must leave the knobs dragging vertically.
    e.setSliderDraggingStyle ("");
    EXPECT_EQ (child<juce::Slider> ("LFORate").getSliderStyle(), juce::Slider::RotaryVerticalDrag);

    e.setSliderDraggingStyle ("Horizontal");
    EXPECT_EQ (child<juce::Slider> ("LFORate").getSliderStyle(), juce::Slider::RotaryHorizontalDrag);
    EXPECT_EQ (child<juce::Slider> ("GlideType").getSliderStyle(), juce::Slider::RotaryHorizontalDrag);
    // Linear sliders keep their own style; turning them rotary would change what they look like,
    // not just how they drag.
    EXPECT_EQ (child<juce::Slider> ("FilterPoles").getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (child<juce::Slider> ("ModulationWheel").getSliderStyle(), juce::Slider::LinearVertical);

    e.setSliderDraggingStyle ("Rotary");
    EXPECT_EQ (child<juce::Slider> ("LFORate").getSliderStyle(), juce::Slider::Rotary);
}

TEST_F (EditorWindow, WhileAnEditorLivesItsSharedLookIsTheDefaultOfEveryWindow)
{
    auto* before = &juce::LookAndFeel::getDefaultLookAndFeel();
    // Without a look of its own or a parent, the box resolves to the current default at each call,
    // so it shows whether existing windows follow the change.
    juce::AlertWindow box ("Rename", {}, juce::MessageBoxIconType::NoIcon);   // a window with no look of its own

    // Both closing orders are tried, because the shared look must last until the final editor
    // goes, whichever was created first.
    for (bool firstClosesFirst : { true, false })
    {
        SCOPED_TRACE (firstClosesFirst ? "first closes first" : "second closes first");
        auto first = std::make_unique<PluginAudioProcessorEditor> (processor.get());
        auto* shared = &juce::LookAndFeel::getDefaultLookAndFeel();
        // Comparing typeid demands exactly LookAndFeel_V2; a dynamic_cast would also accept a
        // class derived from it.
        EXPECT_TRUE (typeid (*shared) == typeid (juce::LookAndFeel_V2));
        EXPECT_EQ (&box.getLookAndFeel(), shared);

        auto second = std::make_unique<PluginAudioProcessorEditor> (processor.get());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared) << "one look for all editors";
        EXPECT_EQ (&second->getLookAndFeel(), shared);

        (firstClosesFirst ? first : second).reset();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared) << "an editor still lives";

        (firstClosesFirst ? second : first).reset();
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), before);
        EXPECT_EQ (&box.getLookAndFeel(), before);
    }
}

TEST_F (EditorWindow, ClosingEditorsWhileTheInstrumentSendsTouchesNoClosedEditor)
{
    // Holds the editor that posted work may legitimately reach. It has no lock, so the test relies
    // on that work running on this thread's message loop.
    std::set<QuorEditorHandle*> open;
    std::atomic<bool> stop { false };
    std::atomic<int> reached { 0 }, strays { 0 };

    // The instrument's side: the MIDI thread's messages, and work posted to whatever editor is open.
    std::thread midi ([&]
    {
        // The remainders keep the data in MIDI's ranges: 14 bits for the pitch wheel, 0 to 16383,
        // and 7 bits for the controller, 0 to 127. At n = 16384 the wheel starts again at 0.
        for (int n = 0; ! stop; ++n)
        {
            processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::pitchWheel (1, n % 16384));
            processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 74, n % 128));
            processor->postToEditor ([&] (QuorEditorHandle& e)
            {
                ++reached;
                // Adds 1 when the editor handed over is not the one currently registered as open.
                strays += open.count (&e) == 0;
                e.getEditorComponent().repaint();
            });
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 15; ++round)
    {
        auto& e = openEditor();
        open = { &e };
        testsupport::runMessageLoopFor (20);
        // Emptied before the editor is destroyed, so work that reaches it during or after its
        // teardown counts as a stray.
        open.clear();
        editor.reset();
        // Runs the loop with no editor open, giving work posted for the closed one a chance to
        // arrive late.
        testsupport::runMessageLoopFor (5);
    }

    // The order matters: the flag ends the thread's loop, the join ensures nothing more is posted,
    // and the last run handles queued work while the locals it captures by reference still exist.
    stop = true;
    midi.join();
    testsupport::runMessageLoopFor (20);

    // Guards against an empty success: zero strays would mean nothing if no posted work had ever
    // run.
    EXPECT_GT (reached.load(), 0);
    EXPECT_EQ (strays.load(), 0);
    EXPECT_FALSE (processor->isEditorOpen());
}

TEST_F (EditorWindow, ScreenshotsOfBothViewsAndTheOverlays)
{
    auto& e = openEditor();
    e.addToDesktop (0);
    e.setVisible (true);

    // The order matters, since each step builds on the state left by the one before. Both view
    // changes come before the overlays, which block them, and the overlays then keep the expanded
    // height of 674.
    const struct { const char* name; std::function<void()> show; int height; } shots[] = {
        { "editor-collapsed", [&] { e.setExpandView (false); }, 414 },
        { "editor-expanded", [&] { e.setExpandView (true); }, 674 },
        { "overlay-no-connection", [&] { e.showOverlay (std::make_unique<WarningWindow> (&e, WarningWindow::noConnection)); }, 674 },
        { "overlay-sync", [&] { e.warnAboutSync(); }, 674 },
        { "overlay-inactive", [&] { e.setUiActive (false); }, 674 },
        { "overlay-progress", [&]
          {
              // Undoes the inactive state left by the previous shot before the progress window is
              // shown.
              e.setUiActive (true);
              auto& progress = *e.getProgressWindow();
              progress.showMessage ("Receiving presets from the Tembrel");
              progress.setProgress (0.4);
              progress.setVisible (true);
          }, 674 },
    };

    for (const auto& shot : shots)
    {
        shot.show();
        testsupport::runMessageLoopFor (60);
        auto image = guitest::writeScreenshot (e, screenshotFile (shot.name));

        EXPECT_EQ (image.getWidth(), 1024) << shot.name;
        EXPECT_EQ (image.getHeight(), shot.height) << shot.name;
        // A blank or barely painted window would have the right size too; the number of colours
        // tells it apart.
        EXPECT_GT (guitest::distinctColours (image), 50) << shot.name;
        EXPECT_TRUE (screenshotFile (shot.name).existsAsFile());
    }

    e.getProgressWindow()->setVisible (false);
}

TEST_F (EditorWindow, TheProcessorReachesItsEditorOnTheMessageThread)
{
    processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::pitchWheel (1, 12000));
    // 8192 is the centre of the 14-bit wheel range, so the flag still shows a wheel at rest.
    EXPECT_EQ (processor->getFlags().getPitchWheel(), 8192);   // no editor: dropped

    auto& e = openEditor();
    processor->handleIncomingMidiMessage (nullptr, juce::MidiMessage::pitchWheel (1, 12000));
    // Checked without running the message loop: the flag is already updated when the call returns.
    EXPECT_EQ (processor->getFlags().getPitchWheel(), 12000);

    // A restored state that makes the instance inactive shows the overlay once the message thread runs.
    processor->setPluginActive (false);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return e.getOverlay() != nullptr; }));
    EXPECT_EQ (e.getOverlay()->getKind(), WarningWindow::instanceDisabled);
}

TEST_F (EditorWindow, OnlyThePreferencesButtonCarriesATooltip)
{
    for (bool active : { true, false })
    {
        // Set before opening, so each editor is built under the setting being tested.
        processor->getSettings().setValue ("TooltipsActive", active);
        auto& e = openEditor();

        for (auto* c : e.getChildren())
        {
            // Children that cannot carry a tooltip are skipped, and the preferences button is left
            // to the check below.
            if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (c); client != nullptr && c != e.getControl ("preferencesButton"))
            {
                EXPECT_TRUE (client->getTooltip().isEmpty()) << c->getComponentID();
            }
        }

        EXPECT_EQ (child<juce::ImageButton> ("preferencesButton").getTooltip(),
                   active ? "Click to open the preferences window" : "");
    }
}
