#include <gtest/gtest.h>
#include <future>

#include "LocalShareService.h"
#include "PresetShare.h"
#include "ShareTestSupport.h"
#include "UrlShareTransport.h"

namespace
{
    struct UrlShareTransportTest : testing::Test
    {
        LocalShareService service;
        ShareFolders folders;
        UrlShareTransport transport;
        ShareMessage message { "me+tembrel@example.com", "you@example.org", "Fresh pads & leads", "Hi,\nhave a listen.\n" };
        std::atomic<bool> stop { false };

        PresetShare::Report share (const juce::Array<juce::File>& files)    { return share (files, service.address()); }

        PresetShare::Report share (const juce::Array<juce::File>& files, const juce::String& serviceAddress)
        {
            auto direct = [this] (ShareTransport& t, const juce::URL& endpoint, const juce::StringArray& copies)
            {
                return ShareUploader::uploadAll (t, endpoint, copies, { [] (double) {}, [this] { return stop.load(); } });
            };

            return PresetShare::send (ShareServiceAddress::fromText (serviceAddress), files, message,
                                      { transport, direct, folders.temporary });
        }
    };
}

TEST_F (UrlShareTransportTest, TheServiceReceivesEachPresetAsUserfileThenTheEmailRequest)
{
    juce::Array<juce::File> files { folders.makePreset ("My Preset.new.syx", 1), folders.makePreset ("808 Bass.syx", 2) };
    CapturingLogger logger;

    auto report = share (files);

    EXPECT_EQ (report.result, PresetShare::Result::shared);
    auto requests = service.requests();
    ASSERT_EQ (requests.size(), 3u);

    juce::StringArray copyNames;

    for (int i = 0; i < 2; ++i)
    {
        const auto& upload = requests[(size_t) i];
        EXPECT_EQ (upload.method, "POST");
        EXPECT_EQ (upload.target, "/upload.php");
        EXPECT_NE (upload.headers.find ("multipart/form-data"), std::string::npos);

        auto parts = LocalShareService::formParts (upload);
        ASSERT_EQ (parts.size(), 1u);
        EXPECT_EQ (parts[0].field, "userfile");
        EXPECT_EQ (parts[0].mimeType, "text/plain");
        auto content = ShareFolders::contentOf (files[i]);
        EXPECT_EQ (parts[0].data, std::string (static_cast<const char*> (content.getData()), content.getSize()));
        copyNames.add (parts[0].fileName);
    }

    EXPECT_TRUE (copyNames[0].startsWith ("My_Preset_new_") && copyNames[0].endsWith (".syx")) << copyNames[0];
    EXPECT_TRUE (copyNames[1].startsWith ("Tembrel_808_Bass_") && copyNames[1].endsWith (".syx")) << copyNames[1];

    const auto& email = requests[2];
    EXPECT_EQ (email.method, "GET");
    EXPECT_EQ (email.target, "/sendEmail.php?files%5B%5D=" + copyNames[0].toStdString() + "&files%5B%5D=" + copyNames[1].toStdString()
                                 + "&Subject=Fresh%20pads%20%26%20leads&emailBody=Hi%2C%0Ahave%20a%20listen.%0A"
                                   "&userEmail=me%2Btembrel%40example.com&destEmail=you%40example.org");

    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());

    // The addresses and texts stay out of the log.
    for (const auto& secret : { message.sender, message.recipient, message.subject, juce::String ("have a listen") })
        EXPECT_FALSE (logger.logged.contains (secret)) << secret;
}

TEST_F (UrlShareTransportTest, A500OnAnUploadSendsNoEmailRequestAndIsAFailure)
{
    service.answer ("/upload.php", 500);

    auto report = share ({ folders.makePreset ("A.syx", 1), folders.makePreset ("B.syx", 2) });

    EXPECT_EQ (report.result, PresetShare::Result::uploadFailed);
    EXPECT_EQ (report.text, PresetShare::failedText);
    EXPECT_EQ (service.requests().size(), 1u);
    EXPECT_TRUE (service.requestsTo ("/sendEmail.php").empty());
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}

TEST_F (UrlShareTransportTest, AnEmailRequestAnsweredWithAnErrorIsAFailure)
{
    service.answer ("/sendEmail.php", 503);

    auto report = share ({ folders.makePreset ("A.syx", 1) });

    EXPECT_EQ (report.result, PresetShare::Result::emailFailed);
    EXPECT_EQ (service.requestsTo ("/sendEmail.php").size(), 1u);
}

TEST_F (UrlShareTransportTest, NoServiceListeningIsAFailure)
{
    juce::String deadAddress;
    {
        LocalShareService gone;
        deadAddress = gone.address();
    }

    auto report = share ({ folders.makePreset ("A.syx", 1) }, deadAddress);

    EXPECT_EQ (report.result, PresetShare::Result::uploadFailed);
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}

TEST_F (UrlShareTransportTest, ACancelAbortsTheUploadInFlightAndLeavesNoTemporaryFile)
{
    service.holdUploads();

    auto sharing = std::async (std::launch::async, [&] { return share ({ folders.makePreset ("A.syx", 1), folders.makePreset ("B.syx", 2) }); });

    ASSERT_TRUE (service.waitForRequests (1));
    stop = true;
    transport.cancel();

    // The service holds the reply for a minute: only an aborted request comes back sooner.
    ASSERT_EQ (sharing.wait_for (std::chrono::seconds (30)), std::future_status::ready);
    auto report = sharing.get();

    EXPECT_EQ (report.result, PresetShare::Result::cancelled);
    EXPECT_TRUE (service.waitForAbandonedUpload());
    EXPECT_EQ (service.requests().size(), 1u);
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}

TEST_F (UrlShareTransportTest, AfterACancelNoFurtherRequestLeaves)
{
    transport.cancel();

    EXPECT_EQ (transport.upload (ShareServiceAddress::fromText (service.address()).getUploadEndpoint(), folders.makePreset ("A.syx", 1)), 0);
    EXPECT_EQ (transport.get (juce::URL (service.address() + "/sendEmail.php")), 0);
    EXPECT_TRUE (service.requests().empty());
}
