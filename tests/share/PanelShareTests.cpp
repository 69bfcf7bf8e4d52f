/*
 * Drives the share panel by its send button against a local HTTP service, and checks the panel,
 * the dialogs, the stored settings and the requests that arrived. The button handler returns only
 * when the share has ended, but messages are still dispatched meanwhile behind the progress
 * window. Whatever has to act or measure during a share is therefore a timer started before the
 * click, while the plain checks follow the call. The tests also look for copies left in the
 * temporary folder.
 */
#include <gtest/gtest.h>

#include "LocalShareService.h"
#include "PanelShare.h"
#include "ProcessorFixture.h"
#include "ShareTestSupport.h"

namespace
{
    using Field = PanelShare::Field;

    // Finds the window by its title among the visible top-level windows; null means that no share
    // is showing progress at the moment.
    juce::TopLevelWindow* progressWindow()
    {
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* window = juce::TopLevelWindow::getTopLevelWindow (i); window->getName() == "Sharing Presets..." && window->isVisible())
                return window;

        return nullptr;
    }

    /** Presses the progress window's cancel button once the service holds an upload. */
    struct CancelOnceUploading final : juce::Timer
    {
        explicit CancelOnceUploading (const LocalShareService& s) : service (s)    { startTimer (20); }

        void timerCallback() override
        {
            // Cancelling before a request has arrived would not test an upload in flight, so the
            // ticks pass until the service has recorded one.
            if (service.requests().empty())
                return;

            if (auto* window = progressWindow())
                for (auto* child : window->getChildren())
                    if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    {
                        // Stopped first so that the button is pressed once. The click is only
                        // posted here and is handled later by the message loop.
                        stopTimer();
                        button->triggerClick();
                        return;
                    }
        }

        const LocalShareService& service;
    };

    /** Counts the message thread's timer ticks while the service answers the e-mail request. */
    struct MessageThreadWatch final : juce::Timer
    {
        explicit MessageThreadWatch (const LocalShareService& s) : service (s)    { startTimer (50); }

        void timerCallback() override
        {
            // Ticks count from the moment the e-mail request is complete at the service, which
            // leaves the upload phase out.
            if (service.requestsTo ("/sendEmail.php").empty())
                return;

            ++ticksDuringEmail;
            // Once true it stays true, so a single sighting during the reply is enough.
            progressWindowShown = progressWindowShown || progressWindow() != nullptr;
        }

        const LocalShareService& service;
        int ticksDuringEmail = 0;
        bool progressWindowShown = false;
    };

    struct PanelShareTest : ProcessorFixture
    {
        // The folders come before the processor because their temporary folder becomes TMPDIR in
        // the constructor. That has to happen before the processor is made, so that copies land
        // where temporaryFileNames() looks.
        ShareFolders folders;
        LocalShareService service;
        std::unique_ptr<PluginAudioProcessor> processor;

        PanelShareTest()
        {
            ::setenv ("TMPDIR", folders.temporary.getFullPathName().toRawUTF8(), 1);
            processor = make();
        }

        std::unique_ptr<PanelShare> makePanel()
        {
            auto panel = std::make_unique<PanelShare> (processor.get());
            // ChildrenArePlacedByProportionsOfThePanel expects bounds that belong to this size;
            // change both together.
            panel->setBounds (0, 0, 1024, 686);
            panel->setVisible (true);
            return panel;
        }

        // A panel that could send at once: service address, both e-mail addresses and two presets.
        // The preset names hold a space, a second dot and a leading digit, so that awkward names
        // take part in each share.
        std::unique_ptr<PanelShare> makeReadyPanel()
        {
            processor->getSettings().setValue ("ShareServiceURL", service.address());
            auto panel = makePanel();
            panel->getEditor (Field::sender).setText ("me@example.com");
            panel->getEditor (Field::recipient).setText ("you@example.org");
            panel->setFilesToShare ({ folders.makePreset ("My Preset.new.syx", 1), folders.makePreset ("808 Bass.syx", 2) });
            return panel;
        }

        // Builds a single click at (5, 5) that names `target` as the component clicked, so a test
        // can hand the panel a click that belongs to one of its children.
        static juce::MouseEvent clickOn (juce::Component& target)
        {
            auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     &target, &target, now, { 5.0f, 5.0f }, now, 1, false };
        }
    };
}

TEST_F (PanelShareTest, FieldsStartWithTheDefaultTextsOrTheStoredOnes)
{
    {
        auto panel = makePanel();
        EXPECT_EQ (panel->getWidth(), 1024);
        EXPECT_EQ (panel->getLabel (Field::sender).getText(), "Your email:");
        EXPECT_EQ (panel->getLabel (Field::recipient).getText(), "Recipient's email:");
        EXPECT_EQ (panel->getLabel (Field::subject).getText(), "Subject:");
        EXPECT_EQ (panel->getLabel (Field::body).getText(), "Message:");
        EXPECT_EQ (panel->getSendButton().getButtonText(), "SEND");
        EXPECT_EQ (panel->getEditor (Field::sender).getText(), "");
        EXPECT_EQ (panel->getEditor (Field::subject).getText(), "Check out these new Tembrel presets");
        EXPECT_EQ (panel->getEditor (Field::body).getText(), "Hi,\n\nI have just created some great new Tembrel presets I'd like to share.\n\n"
                                                "You may find them attached to this email.\n\nEnjoy !\n");
        EXPECT_TRUE (panel->getEditor (Field::body).isMultiLine() && panel->getEditor (Field::body).getReturnKeyStartsNewLine());
        EXPECT_FALSE (panel->getEditor (Field::subject).isMultiLine() || panel->getEditor (Field::subject).getReturnKeyStartsNewLine());
    }

    // The first panel is gone by now; these values can only show in a panel built after them.
    processor->getSettings().setValue ("shareSenderEmail", "me@example.com");
    // A stored empty subject counts as not set, so the default text is expected to return.
    processor->getSettings().setValue ("shareSubject", "");
    processor->getSettings().setValue ("shareBody", "Stored message");

    auto panel = makePanel();
    EXPECT_EQ (panel->getEditor (Field::sender).getText(), "me@example.com");
    EXPECT_EQ (panel->getEditor (Field::recipient).getText(), "");
    EXPECT_EQ (panel->getEditor (Field::subject).getText(), "Check out these new Tembrel presets");
    EXPECT_EQ (panel->getEditor (Field::body).getText(), "Stored message");
}

TEST_F (PanelShareTest, TypedTextsComeBackAsTypedWhenTheEditorStartsAgain)
{
    // Markup characters, a comment opener, a line break and a body of 165 characters (25 + 70 × 2)
    // test whether storing and reading back alters the text.
    const juce::String subject = "<!-- draft --> pads", body = "<b>Sam</b> from the band\n" + juce::String::repeatedString ("<3", 70);
    {
        auto panel = makeReadyPanel();
        panel->getEditor (Field::subject).setText (subject);
        panel->getEditor (Field::body).setText (body);
        panel->buttonClicked (&panel->getSendButton());
        ASSERT_FALSE (panel->isVisible()) << "sent";
    }

    // The old processor is destroyed before the new one is built, so the texts have to come from
    // the settings file and not from memory.
    processor.reset();
    processor = make();

    auto panel = makePanel();
    EXPECT_EQ (panel->getEditor (Field::subject).getText(), subject);
    EXPECT_EQ (panel->getEditor (Field::body).getText(), body);
}

TEST_F (PanelShareTest, ChildrenArePlacedByProportionsOfThePanel)
{
    auto panel = makePanel();

    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] = {
        { &panel->getLabel (Field::sender), { 126, 117, 137, 41 } },
        { &panel->getEditor (Field::sender), { 259, 126, 276, 24 } },
        { &panel->getEditor (Field::body), { 259, 278, 516, 171 } },
        { &panel->getSendButton(), { 257, 472, 96, 24 } },
    };

    for (const auto& [child, bounds] : cases)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();
}

TEST_F (PanelShareTest, EscapeOrAClickOnTheDarkAreaHidesThePanelWithoutSending)
{
    auto panel = makeReadyPanel();

    // A key the panel does not use must be reported as unhandled and must leave the panel open.
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress ('a')));
    // The event names the send button as its target, so it does not count as a click on the dark
    // area. Below, the same click with the panel itself as target hides it.
    panel->mouseDown (clickOn (panel->getSendButton()));
    EXPECT_TRUE (panel->isVisible());

    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel->isVisible());

    panel->setVisible (true);
    panel->mouseDown (clickOn (*panel));
    EXPECT_FALSE (panel->isVisible());

    EXPECT_TRUE (service.requests().empty());
    EXPECT_TRUE (dialogs->shown.isEmpty());
}

TEST_F (PanelShareTest, AnAddressErrorShowsItsBoxAndNothingIsStoredOrSent)
{
    auto panel = makeReadyPanel();
    panel->getEditor (Field::sender).setText ("someone");
    panel->getEditor (Field::recipient).setText ("");

    panel->buttonClicked (&panel->getSendButton());

    // The box lists the recipient only, although the sender text has no "@" either.
    EXPECT_EQ (dialogs->shown, juce::StringArray ("Please correct the following error/s:|Recipient's email address is missing or is not valid."));
    EXPECT_TRUE (panel->isVisible());
    // The addresses are checked before anything is stored, so a rejected form leaves the settings
    // as they were.
    EXPECT_FALSE (processor->getSettings().containsKey ("shareSenderEmail"));
    EXPECT_TRUE (service.requests().empty());
}

TEST_F (PanelShareTest, WithoutAServiceAddressSendSaysSharingIsNotSetUp)
{
    auto panel = makeReadyPanel();
    // Removed after the panel was built: the address is looked up when sending, not when the panel
    // is made.
    processor->getSettings().removeValue ("ShareServiceURL");

    panel->buttonClicked (&panel->getSendButton());

    ASSERT_EQ (dialogs->shown.size(), 1);
    EXPECT_TRUE (dialogs->shown[0].startsWith ("Error : Quor Tembrel|Preset sharing is not set up"));
    EXPECT_TRUE (panel->isVisible());
    // Unlike after an address error, the form has been stored here: storing comes after the
    // address check but before the service address is needed.
    EXPECT_EQ (processor->getSettings().getValue ("shareSenderEmail"), "me@example.com");
    EXPECT_TRUE (service.requests().empty());
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}

TEST_F (PanelShareTest, SendUploadsBehindTheProgressWindowMailsAndHides)
{
    auto panel = makeReadyPanel();
    panel->getEditor (Field::subject).setText ("");
    CapturingLogger logger;

    panel->buttonClicked (&panel->getSendButton());

    auto uploads = service.requestsTo ("/upload.php");
    auto emails = service.requestsTo ("/sendEmail.php");
    // One upload for each preset, then a single e-mail request for both.
    ASSERT_EQ (uploads.size(), 2u);
    ASSERT_EQ (emails.size(), 1u);
    EXPECT_EQ (LocalShareService::formParts (uploads[1])[0].data.size(), 420u);
    // This is "files[]=" in percent-encoded form; position 0 means that the file names lead the
    // query.
    EXPECT_EQ (emails[0].query().find ("files%5B%5D="), 0u);
    // An empty subject is left out of the request altogether instead of being sent as an empty
    // parameter.
    EXPECT_EQ (emails[0].query().find ("Subject="), std::string::npos);

    EXPECT_FALSE (panel->isVisible());
    EXPECT_TRUE (dialogs->shown.isEmpty());
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
    // Both test addresses contain "example", so this shows that neither was written to the log.
    EXPECT_FALSE (logger.logged.contains ("example"));

    // Reads the file afresh, so it proves that the form was saved to disk and not only set in
    // memory.
    juce::PropertiesFile saved (processor->getSettings().getFile(), {});
    EXPECT_EQ (saved.getValue ("shareReceiverEmail"), "you@example.org");
    EXPECT_EQ (saved.getValue ("shareSubject"), "");
}

TEST_F (PanelShareTest, AFailedUploadShowsTheErrorBoxSendsNoEmailRequestAndKeepsTheForm)
{
    service.answer ("/upload.php", 500);
    auto panel = makeReadyPanel();

    panel->buttonClicked (&panel->getSendButton());

    // Two presets were chosen, yet just one request arrived: the first failure stops both the
    // second upload and the e-mail.
    EXPECT_EQ (service.requests().size(), 1u);
    EXPECT_EQ (dialogs->shown, juce::StringArray ("Error : Quor Tembrel|Failed to share presets. Please check your Internet connection and try again."));
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getEditor (Field::recipient).getText(), "you@example.org");
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}

TEST_F (PanelShareTest, CancellingTheProgressWindowAbortsTheUploadAndKeepsThePanelOpen)
{
    service.holdUploads();
    auto panel = makeReadyPanel();
    // Has to exist before the click, because buttonClicked does not return until the share is
    // over.
    CancelOnceUploading canceller (service);
    CapturingLogger logger;

    panel->buttonClicked (&panel->getSendButton());

    // A worker that ignored the cancel would be killed by the window after 10 s, which it logs.
    EXPECT_FALSE (logger.logged.contains ("killing thread"));
    // The service notices the dropped connection on its own thread, a little after the client has
    // left, so the test waits for it instead of reading a count at once.
    EXPECT_TRUE (service.waitForAbandonedUpload());
    EXPECT_EQ (service.requests().size(), 1u);
    EXPECT_TRUE (panel->isVisible());
    // A cancel is the user's own choice and brings up no error box, unlike the failed upload
    // above.
    EXPECT_TRUE (dialogs->shown.isEmpty());
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}

TEST_F (PanelShareTest, ASlowEmailReplyLeavesTheMessageThreadFreeBehindTheProgressWindow)
{
    service.answerSlowly ("/sendEmail.php", 150, 450);   // three seconds of reply
    auto panel = makeReadyPanel();
    MessageThreadWatch watch (service);

    panel->buttonClicked (&panel->getSendButton());

    EXPECT_TRUE (watch.progressWindowShown);
    // Three seconds of reply at one tick per 50 ms allow about 60 ticks; asking for 20 leaves room
    // for a slow machine but fails if the thread is blocked for the whole reply.
    EXPECT_GE (watch.ticksDuringEmail, 20) << "the message thread waited on the service";
    EXPECT_FALSE (panel->isVisible());
    EXPECT_TRUE (dialogs->shown.isEmpty());
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}

TEST_F (PanelShareTest, AnUploadNeverAnsweredEndsAtTheTimeLimitAsAFailureAndKeepsTheForm)
{
    // Nobody presses cancel here, so only the share's own time limit can end the upload. It has to
    // come before the service's longest hold of 60 seconds, after which the service closes the
    // connection itself without counting it as abandoned.
    service.holdUploads();
    auto panel = makeReadyPanel();
    CapturingLogger logger;

    panel->buttonClicked (&panel->getSendButton());

    EXPECT_TRUE (service.waitForAbandonedUpload());
    // The worker must end by itself at the limit and not be killed by the window.
    EXPECT_FALSE (logger.logged.contains ("killing thread"));
    EXPECT_TRUE (service.requestsTo ("/sendEmail.php").empty());
    EXPECT_EQ (dialogs->shown, juce::StringArray ("Error : Quor Tembrel|Failed to share presets. Please check your Internet connection and try again."));
    EXPECT_TRUE (panel->isVisible());
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}
