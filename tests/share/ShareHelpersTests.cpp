#include <gtest/gtest.h>

#include "ShareAddressCheck.h"
#include "ShareEmailRequest.h"
#include "ShareServiceAddress.h"
#include "SharedPresetCopies.h"
#include "ShareTestSupport.h"

TEST (ShareCopyNames, CleanNamesKeepLettersDigitsAndUnderscoresAndNeverStartWithADigit)
{
    const std::pair<const char*, const char*> cases[] = {
        { "My Preset.new.syx", "My_Preset_new" },
        { "808 Bass.syx", "Tembrel_808_Bass" },
        { "Lead (old) #2.syx", "Lead_old_2" },
        { "1.syx", "Tembrel_1" },
        { "Caf\xc3\xa9 Pad.syx", "Caf_Pad" },
        { "_underscore start.syx", "_underscore_start" },
    };

    for (const auto& [fileName, expected] : cases)
        EXPECT_EQ (SharedPresetCopies::cleanName (juce::File ("/library").getChildFile (juce::CharPointer_UTF8 (fileName))), expected)
            << fileName;
}

TEST (ShareCopyNames, CopiesAreNamedCleanNameUnderscoreNumberAndExtensionWithTheSameBytes)
{
    ShareFolders folders;
    const std::pair<const char*, const char*> cases[] = {
        { "My Preset.new.syx", "My_Preset_new_" },
        { "808 Bass.syx", "Tembrel_808_Bass_" },
    };

    SharedPresetCopies copies (folders.temporary);

    for (const auto& [fileName, prefix] : cases)
    {
        auto preset = folders.makePreset (fileName, 3);
        ASSERT_TRUE (copies.add (preset));
        auto copy = juce::File (copies.getPaths().strings.getLast());

        auto number = copy.getFileNameWithoutExtension().fromFirstOccurrenceOf (prefix, false, false);

        EXPECT_TRUE (copy.getFileName().startsWith (prefix) && copy.getFileExtension() == ".syx") << copy.getFileName();
        EXPECT_TRUE (number.isNotEmpty() && number.containsOnly ("0123456789") && number.getIntValue() < 16384) << copy.getFileName();
        EXPECT_EQ (copy.getParentDirectory(), folders.temporary);
        EXPECT_EQ (ShareFolders::contentOf (copy), ShareFolders::contentOf (preset));
    }
}

TEST (ShareCopyNames, ACopyNeverOverwritesAFileAlreadyInTheFolderAndAllCopiesGoAtTheEnd)
{
    ShareFolders folders;

    // Half of the possible names are taken by files that are not ours.
    for (int n = 0; n < 16384; n += 2)
        folders.temporary.getChildFile ("Lead_" + juce::String (n) + ".syx").replaceWithText ("unrelated");

    auto preset = folders.makePreset ("Lead.syx", 5);
    {
        SharedPresetCopies copies (folders.temporary);

        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE (copies.add (preset));

        for (const auto& path : copies.getPaths())
        {
            EXPECT_EQ (juce::File (path).getFileNameWithoutExtension().getTrailingIntValue() % 2, 1) << path;
            EXPECT_EQ (ShareFolders::contentOf (juce::File (path)), ShareFolders::contentOf (preset));
        }

        EXPECT_EQ (copies.getPaths().size(), 20);
    }

    auto left = folders.temporary.findChildFiles (juce::File::findFiles, false);
    EXPECT_EQ (left.size(), 8192);

    for (const auto& f : left)
        EXPECT_EQ (f.loadFileAsString(), "unrelated") << f.getFileName();
}

TEST (ShareCopyNames, APresetThatCannotBeReadIsNotCopied)
{
    ShareFolders folders;
    SharedPresetCopies copies (folders.temporary);

    EXPECT_FALSE (copies.add (folders.library.getChildFile ("missing.syx")));
    EXPECT_FALSE (copies.add (folders.library));

    auto huge = folders.library.getChildFile ("huge.syx");
    ASSERT_TRUE (huge.replaceWithData (juce::MemoryBlock ((size_t) SharedPresetCopies::largestPresetFile + 1, true).getData(),
                                       (size_t) SharedPresetCopies::largestPresetFile + 1));
    EXPECT_FALSE (copies.add (huge));

    EXPECT_TRUE (copies.getPaths().isEmpty());
    EXPECT_TRUE (folders.temporaryFileNames().isEmpty());
}

TEST (ShareAddressCheck, TheSenderIsCheckedFirstAndEmptinessBeforeTheAddressForm)
{
    const juce::String sender = ShareAddressCheck::senderError, recipient = ShareAddressCheck::recipientError;
    const std::tuple<const char*, const char*, juce::String> cases[] = {
        { "", "", sender },
        { "", "someone@example.org", sender },
        { "me@example.com", "", recipient },
        { "someone", "", recipient },                 // an empty recipient is found before a bad sender
        { "someone", "you@example.org", sender },
        { "me@example.com", "someone", recipient },
        { "someone", "someone", sender },
        { "me@example.com", "you@example", recipient },
        { "me@example.com", "you@example.org", {} },
    };

    for (const auto& [from, to, expected] : cases)
        EXPECT_EQ (ShareAddressCheck::findError (from, to), expected) << "'" << from << "' to '" << to << "'";
}

TEST (ShareEmailRequest, ParametersComeInTheServicesOrderAndEmptyTextsAreLeftOut)
{
    const juce::URL endpoint ("https://share.example/sendEmail.php");
    const juce::StringArray files { "My_Preset_new_12.syx", "Tembrel_808_Bass_7.syx" };

    struct Case
    {
        ShareMessage message;
        juce::StringArray names;
        juce::StringArray values;
    };

    const Case cases[] = {
        { { "me@example.com", "you@example.org", "New sounds", "Hi" },
          { "files[]", "files[]", "Subject", "emailBody", "userEmail", "destEmail" },
          { files[0], files[1], "New sounds", "Hi", "me@example.com", "you@example.org" } },
        { { "me@example.com", "you@example.org", "", "" },
          { "files[]", "files[]", "userEmail", "destEmail" },
          { files[0], files[1], "me@example.com", "you@example.org" } },
        { { "me@example.com", "you@example.org", "", "Only a body" },
          { "files[]", "files[]", "emailBody", "userEmail", "destEmail" },
          { files[0], files[1], "Only a body", "me@example.com", "you@example.org" } },
    };

    for (const auto& c : cases)
    {
        auto request = ShareEmailRequest::build (endpoint, files, c.message);
        EXPECT_EQ (request.getParameterNames(), c.names);
        EXPECT_EQ (request.getParameterValues(), c.values);
    }
}

TEST (ShareEmailRequest, TextsAreEncodedAsURLParameters)
{
    auto request = ShareEmailRequest::build (juce::URL ("https://share.example/tembrel/sendEmail.php"), { "My_Preset_new_12.syx" },
                                             { "me+x@example.com", "you@example.org", "Hi & bye", "Line 1\nLine 2 = 100%" });

    EXPECT_EQ (request.toString (true),
               "https://share.example/tembrel/sendEmail.php?files%5B%5D=My_Preset_new_12.syx&Subject=Hi%20%26%20bye"
               "&emailBody=Line%201%0ALine%202%20%3D%20100%25&userEmail=me%2Bx%40example.com&destEmail=you%40example.org");
}

TEST (ShareServiceAddress, HttpsAnywhereAndPlainHttpOnlyToThisComputer)
{
    using Status = ShareServiceAddress::Status;
    const std::tuple<const char*, Status, const char*> cases[] = {
        { "", Status::notSet, "" },
        { "   ", Status::notSet, "" },
        { "https://share.example", Status::usable, "https://share.example/upload.php" },
        { "HTTPS://share.example/tembrel/", Status::usable, "HTTPS://share.example/tembrel/upload.php" },
        { "https://share.example:8443/tembrel", Status::usable, "https://share.example:8443/tembrel/upload.php" },
        { "http://127.0.0.1:8080", Status::usable, "http://127.0.0.1:8080/upload.php" },
        { "http://127.10.0.1", Status::usable, "http://127.10.0.1/upload.php" },
        { "http://localhost:9000/share", Status::usable, "http://localhost:9000/share/upload.php" },
        { "http://[::1]:9000", Status::usable, "http://[::1]:9000/upload.php" },
        { "http://share.example", Status::refused, "" },
        { "http://128.0.0.1", Status::refused, "" },
        { "http://127.0.0.1.share.example", Status::refused, "" },
        { "http://localhost.share.example", Status::refused, "" },
        { "http://user:secret@127.0.0.1", Status::refused, "" },
        { "https://user@share.example", Status::refused, "" },
        { "https://share.example/x?key=1", Status::refused, "" },
        { "https://", Status::refused, "" },
        { "ftp://share.example", Status::refused, "" },
        { "share.example", Status::refused, "" },
    };

    for (const auto& [text, status, upload] : cases)
    {
        auto address = ShareServiceAddress::fromText (text);
        EXPECT_EQ (address.getStatus(), status) << text;
        EXPECT_EQ (address.getProblem().isEmpty(), status == Status::usable) << text;

        if (status == Status::usable)
        {
            EXPECT_EQ (address.getUploadEndpoint().toString (true), upload);
            EXPECT_EQ (address.getEmailEndpoint().toString (true), juce::String (upload).replace ("upload.php", "sendEmail.php"));
        }
    }
}

TEST (ShareServiceAddress, ComesFromTheSettingShareServiceURL)
{
    juce::PropertySet settings;
    EXPECT_EQ (ShareServiceAddress::fromSettings (settings).getStatus(), ShareServiceAddress::Status::notSet);
    EXPECT_TRUE (ShareServiceAddress::fromSettings (settings).getProblem().contains ("not set up"));

    settings.setValue ("ShareServiceURL", "https://share.example");
    EXPECT_TRUE (ShareServiceAddress::fromSettings (settings).isUsable());
}
