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
            return share (files, serviceAddress, transport);
        }

        PresetShare::Report share (const juce::Array<juce::File>& files, const juce::String& serviceAddress, ShareTransport& via)
        {
            auto direct = [this] (ShareTransport&, const PresetShare::Requests& requests)
            {
                return requests ({ [] (double) {}, [this] { return stop.load(); } });
            };

            return PresetShare::send (ShareServiceAddress::fromText (serviceAddress), files, message,
                                      { via, direct, folders.temporary });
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

TEST_F (UrlShareTransportTest, ARedirectIsFollowedOnlyToAnAddressTheServiceMayHave)
{
    struct Case
    {
        const char* name;
        std::string emailLocation;     // where the e-mail request is sent on; "" for no redirect
        std::string uploadLocation;
        PresetShare::Result result;
        std::vector<std::string> pathsReached;
    };

    const auto port = service.address().fromLastOccurrenceOf (":", false, false).toStdString();

    // "127.1" is this computer too, but no address the rule lets plain http go to: a stand-in
    // for a host elsewhere that the test can still watch.
    const Case cases[] = {
        { "relative on the same service", "/mail2.php", "", PresetShare::Result::shared, { "/upload.php", "/sendEmail.php", "/mail2.php" } },
        { "absolute to this computer", "http://127.0.0.1:" + port + "/mail2.php", "", PresetShare::Result::shared,
          { "/upload.php", "/sendEmail.php", "/mail2.php" } },
        { "plain http elsewhere", "http://127.1:" + port + "/stolen.php", "", PresetShare::Result::emailFailed,
          { "/upload.php", "/sendEmail.php" } },
        { "relative from a host elsewhere", "//127.1:" + port + "/stolen.php", "", PresetShare::Result::emailFailed,
          { "/upload.php", "/sendEmail.php" } },
        { "with a user name", "http://me@127.0.0.1:" + port + "/mail2.php", "", PresetShare::Result::emailFailed,
          { "/upload.php", "/sendEmail.php" } },
        { "round in a circle", "/sendEmail.php", "", PresetShare::Result::emailFailed,
          std::vector<std::string> (1, "/upload.php") },
        { "an upload sent on", "", "/mail2.php", PresetShare::Result::uploadFailed, { "/upload.php" } },
    };

    for (const auto& c : cases)
    {
        LocalShareService fresh;
        auto expectedPaths = c.pathsReached;

        if (c.emailLocation == "/sendEmail.php")   // the first request and five redirects
            expectedPaths.insert (expectedPaths.end(), 6, "/sendEmail.php");

        if (! c.emailLocation.empty())
        {
            auto location = c.emailLocation;
            auto freshPort = fresh.address().fromLastOccurrenceOf (":", false, false).toStdString();

            for (auto at = location.find (port); at != std::string::npos; at = location.find (port))
                location.replace (at, port.size(), freshPort);

            fresh.redirect ("/sendEmail.php", location);
        }

        if (! c.uploadLocation.empty())
            fresh.redirect ("/upload.php", c.uploadLocation);

        UrlShareTransport via;
        auto report = share ({ folders.makePreset ("A.syx", 1) }, fresh.address(), via);

        EXPECT_EQ (report.result, c.result) << c.name;
        std::vector<std::string> reached;

        for (const auto& request : fresh.requests())
            reached.push_back (request.path());

        EXPECT_EQ (reached, expectedPaths) << c.name;
        EXPECT_TRUE (folders.temporaryFileNames().isEmpty()) << c.name;
    }
}

TEST_F (UrlShareTransportTest, ARequestTheServiceNeverFinishesEndsAtTheTimeLimitAsAFailure)
{
    struct Case
    {
        const char* name;
        std::function<void (LocalShareService&)> stall;
        PresetShare::Result result;
    };

    const Case cases[] = {
        { "upload never answered", [] (LocalShareService& s) { s.hold ("/upload.php"); }, PresetShare::Result::uploadFailed },
        { "upload answered slowly", [] (LocalShareService& s) { s.answerSlowly ("/upload.php", 150, 100000); }, PresetShare::Result::uploadFailed },
        { "e-mail never answered", [] (LocalShareService& s) { s.hold ("/sendEmail.php"); }, PresetShare::Result::emailFailed },
        { "e-mail answered slowly", [] (LocalShareService& s) { s.answerSlowly ("/sendEmail.php", 150, 100000); }, PresetShare::Result::emailFailed },
    };

    for (const auto& c : cases)
    {
        LocalShareService stalling;
        c.stall (stalling);
        UrlShareTransport limited (1000);

        auto sharing = std::async (std::launch::async, [&] { return share ({ folders.makePreset ("A.syx", 1) }, stalling.address(), limited); });

        // The stalls last minutes: only the time limit brings the share back this soon.
        ASSERT_EQ (sharing.wait_for (std::chrono::seconds (30)), std::future_status::ready) << c.name;
        auto report = sharing.get();

        EXPECT_EQ (report.result, c.result) << c.name;
        EXPECT_EQ (report.text, PresetShare::failedText) << c.name;
        EXPECT_TRUE (folders.temporaryFileNames().isEmpty()) << c.name;
    }
}

TEST (UrlShareRedirects, LocationsResolveAgainstTheRequestTheyAnswer)
{
    const juce::URL current ("http://127.0.0.1:8080/share/sendEmail.php?files%5B%5D=A_1.syx");
    const std::pair<const char*, const char*> cases[] = {
        { "https://elsewhere.example/x", "https://elsewhere.example/x" },
        { "//elsewhere.example/x", "http://elsewhere.example/x" },
        { "/mail.php", "http://127.0.0.1:8080/mail.php" },
        { "mail.php?a=1", "http://127.0.0.1:8080/share/mail.php?a=1" },
        { "", "" },
        { "http://a b/", "" },
    };

    for (const auto& [location, expected] : cases)
        EXPECT_EQ (UrlShareTransport::resolveRedirect (current, location), expected) << location;
}
