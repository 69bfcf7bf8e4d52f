/*
 * Tests the share sequence without a window or a network: a scripted transport records uploads and
 * e-mail requests and returns chosen statuses. The expected order is to check the service address,
 * copy the presets, upload the copies one by one, send one e-mail request and remove the copies.
 * Each test breaks that chain at one point, or lets it finish, and then checks the report, what
 * went out and that the temporary folder is empty.
 */
#include <gtest/gtest.h>

#include "PresetShare.h"
#include "ScriptedShareTransport.h"
#include "ShareTestSupport.h"

namespace
{
    struct PresetShareTest : testing::Test
    {
        ShareFolders folders;
        ScriptedShareTransport transport;
        ShareServiceAddress service = ShareServiceAddress::fromText ("https://share.example/tembrel");
        ShareMessage message { "me@example.com", "you@example.org", "New sounds", "Have a listen." };
        std::atomic<bool> stop { false };
        // Grows with each share in a test and is not reset, so its content is only meaningful
        // after a single share.
        juce::Array<double> progress;

        // Makes "Preset 1.syx", "Preset 2.syx" and so on, passing 0, 11, 22 to makePreset so that
        // the files can be told apart.
        juce::Array<juce::File> presets (int count)
        {
            juce::Array<juce::File> files;

            for (int i = 0; i < count; ++i)
                files.add (folders.makePreset ("Preset " + juce::String (i + 1) + ".syx", (juce::uint8) (i * 11)));

            return files;
        }

        PresetShare::Report share (const juce::Array<juce::File>& files)    { return share (files, transport); }

        PresetShare::Report share (const juce::Array<juce::File>& files, ShareTransport& via)
        {
            // Takes the place of the progress window: it runs the requests at once on the calling
            // thread, collects the progress values and answers the stop query from `stop`. When
            // send() returns, the share is over.
            auto direct = [this] (ShareTransport&, const PresetShare::Requests& requests)
            {
                return requests ({ [this] (double done) { progress.add (done); }, [this] { return stop.load(); } });
            };

            return PresetShare::send (service, files, message, { via, direct, folders.temporary });
        }
    };
}

TEST_F (PresetShareTest, EachCopyIsUploadedThenOneEmailRequestNamesThemInOrder)
{
    auto files = presets (3);
    auto report = share (files);

    EXPECT_EQ (report.result, PresetShare::Result::shared);
    EXPECT_TRUE (report.text.isEmpty());
    EXPECT_TRUE (report.hidesPanel());

    ASSERT_EQ (transport.uploadedData.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (transport.uploadedData[(size_t) i], ShareFolders::contentOf (files[i]));
        // The space in "Preset 1.syx" becomes an underscore, and more text follows the name, so
        // only the beginning is compared.
        EXPECT_TRUE (transport.uploadedNames[i].startsWith ("Preset_" + juce::String (i + 1) + "_"));
        EXPECT_EQ (transport.uploadEndpoints[(size_t) i].toString (true), "https://share.example/tembrel/upload.php");
    }

    ASSERT_EQ (transport.emailRequests.size(), 1u);
    auto request = transport.emailRequests[0];
    EXPECT_EQ (request.toString (false), "https://share.example/tembrel/sendEmail.php");
    // The repeated "files[]" entries come first and in upload order; the first and last values
    // below confirm that order.
    EXPECT_EQ (request.getParameterNames(),
               juce::StringArray ({ "files[]", "files[]", "files[]", "Subject", "emailBody", "userEmail", "destEmail" }));
    EXPECT_EQ (request.getParameterValues()[0], transport.uploadedNames[0]);
    EXPECT_EQ (request.getParameterValues()[2], transport.uploadedNames[2]);

    // One step after each of the three uploads. The e-mail request adds none, so 1.0 is reached
    // before it has been answered.
    EXPECT_EQ (progress, juce::Array<double> ({ 1.0 / 3, 2.0 / 3, 1.0 }));
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}

TEST_F (PresetShareTest, AFailedUploadStopsTheShareAndSendsNoEmailRequest)
{
    // Statuses are used in upload order. With { 200, 500 } the second upload fails, so the third
    // preset is never tried and the count is 2.
    struct Case { std::vector<int> statuses; size_t uploadsTried; };
    const Case cases[] = {
        { { 200, 500 }, 2 },
        { { 0 }, 1 },            // no reply at all
        { { 200, 200, 404 }, 3 },
        { { 302 }, 1 },          // a redirect that was not followed is no success either
    };

    for (const auto& c : cases)
    {
        // A new transport for each case, so that the counts start at zero.
        ScriptedShareTransport fresh;
        fresh.uploadStatuses = c.statuses;
        auto report = share (presets (3), fresh);

        EXPECT_EQ (report.result, PresetShare::Result::uploadFailed);
        EXPECT_FALSE (report.hidesPanel()) << "no e-mail went out: the form stays for another try";
        EXPECT_EQ (report.title, "Error : Quor Tembrel");
        EXPECT_EQ (report.text, "Failed to share presets. Please check your Internet connection and try again.");
        EXPECT_EQ (fresh.uploadedData.size(), c.uploadsTried);
        EXPECT_TRUE (fresh.emailRequests.empty());
        EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
    }
}

TEST_F (PresetShareTest, OnlyA2xxReplyToTheEmailRequestIsASuccess)
{
    const std::pair<int, PresetShare::Result> cases[] = {
        { 200, PresetShare::Result::shared },
        { 204, PresetShare::Result::shared },
        { 0, PresetShare::Result::emailFailed },
        { 301, PresetShare::Result::emailFailed },
        { 403, PresetShare::Result::emailFailed },
        { 500, PresetShare::Result::emailFailed },
    };

    for (const auto& [status, expected] : cases)
    {
        transport.emailStatus = status;
        auto report = share (presets (1));

        EXPECT_EQ (report.result, expected) << status;
        // Even a failed e-mail request hides the panel, whereas a failed upload keeps it: by this
        // point the presets are already on the service.
        EXPECT_TRUE (report.hidesPanel());
        EXPECT_EQ (report.text.isEmpty(), expected == PresetShare::Result::shared) << status;
    }
}

TEST_F (PresetShareTest, APresetThatCannotBeCopiedIsReportedAndNothingIsSent)
{
    auto files = presets (2);
    // The missing file sits between two good ones. If copying and uploading took turns, the first
    // preset would already be out when this one fails, so the empty upload list shows that copying
    // is finished first.
    files.insert (1, folders.library.getChildFile ("Gone.syx"));

    auto report = share (files);

    EXPECT_EQ (report.result, PresetShare::Result::copyFailed);
    EXPECT_FALSE (report.hidesPanel());
    EXPECT_TRUE (report.text.contains ("\"Gone.syx\""));
    EXPECT_TRUE (transport.uploadedData.empty());
    EXPECT_TRUE (transport.emailRequests.empty());
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}

TEST_F (PresetShareTest, ACancelStopsBetweenUploadsSendsNothingMoreAndLeavesNoCopy)
{
    // Covers a cancel in the first, a middle and the last upload. In the last case all three
    // presets have gone up, and the e-mail request must still not follow.
    for (int cancelDuring : { 0, 1, 2 })
    {
        ScriptedShareTransport fresh;
        // The previous round left this set, which would cancel the new share before its first
        // upload.
        stop = false;
        fresh.duringUpload = [&] (int index)
        {
            if (index == cancelDuring)
            {
                stop = true;
                // Sets off both parts of a cancel: the flag that the sequence asks for, and the
                // transport's own cancel for the request in progress.
                fresh.cancel();
            }
        };

        auto report = share (presets (3), fresh);

        EXPECT_EQ (report.result, PresetShare::Result::cancelled);
        EXPECT_TRUE (report.text.isEmpty());
        EXPECT_FALSE (report.hidesPanel());
        // The upload during which the cancel came is counted too: a cancel at index 1 gives 2.
        EXPECT_EQ (fresh.uploadedData.size(), (size_t) cancelDuring + 1);
        EXPECT_TRUE (fresh.emailRequests.empty());
        EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
    }
}

TEST_F (PresetShareTest, WithoutAUsableServiceAddressNothingIsCopiedOrSent)
{
    for (auto text : { "", "http://share.example" })
    {
        service = ShareServiceAddress::fromText (text);
        auto report = share (presets (1));

        EXPECT_EQ (report.result, PresetShare::Result::notSetUp);
        // The user sees the address's own explanation, word for word, instead of a general failure
        // text.
        EXPECT_EQ (report.text, service.getProblem());
        EXPECT_FALSE (report.hidesPanel());
        EXPECT_TRUE (transport.uploadedData.empty());
        EXPECT_TRUE (transport.emailRequests.empty());
        EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
    }
}
