/*
 * Builds firmware archives in memory or on disk, valid and spoilt ones, and checks which of them
 * FirmwareArchives accepts, with which version and for what stated reason it refuses the others.
 * The helpers each create an archive with a single defect around one shared image. Single archives
 * go through checkFirmwareFile, as a file or as a stream; collectAvailableFirmwares searches a
 * program and folders, after which getVersions and readImage show what was kept. The last test
 * covers the version numbers by which archives are ordered and found.
 */
#include "FirmwareArchives.h"
#include "MIDIPortsSelector.h"
#include "SyntheticArchives.h"
#include "HostileFiles.h"
#include "UpdaterTestSupport.h"

using namespace updatertest;

namespace
{
    // Looked up at each call, so the files go to the home directory in force while a test runs,
    // not to the one at program start.
    juce::File home()    { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    // The image shared by most cases. Its 3000 bytes lie between the false sizes of 2900 and 3100
    // that two of the cases claim.
    const auto firmware = synthetic::image (3000);

    juce::MemoryBlock withoutList()
    {
        return synthetic::zip ({ { "tembrel-fw-2.2.0.syx", firmware } });
    }

    // The list is correct, but the image it names is not in the archive.
    juce::MemoryBlock listOnly()
    {
        return synthetic::zip ({ { "tembrel-fw-2.2.0.sha", synthetic::textBytes (synthetic::checksumLine (firmware, "tembrel-fw-2.2.0.syx")) } });
    }

    // Both the name and the content of the list are free: the name carries the version, and the
    // content decides where the digest is found.
    juce::MemoryBlock withList (const juce::String& listName, const juce::String& list)
    {
        return synthetic::zip ({ { "tembrel-fw-2.2.0.syx", firmware }, { listName, synthetic::textBytes (list) } });
    }

    juce::MemoryBlock withOtherImage()
    {
        auto line = synthetic::checksumLine (firmware, "tembrel-fw-2.2.0.syx");
        // Renames the image in the list only. The digest is hexadecimal without dots, so the
        // replacement can't touch it.
        return withList ("tembrel-fw-2.2.0.sha", line.replace ("2.2.0", "2.2.1"));
    }

    juce::MemoryBlock withChangedImage()
    {
        auto changed = firmware;
        // The size stays the same and the list keeps the digest of the original, so only the
        // checksum can tell the difference.
        changed[100] = 0x01;
        return synthetic::zip ({ { "tembrel-fw-2.2.0.syx", changed },
                                 { "tembrel-fw-2.2.0.sha", synthetic::textBytes (synthetic::checksumLine (firmware, "tembrel-fw-2.2.0.syx")) } });
    }

    // The image under `name`, listed with its digest in tembrel-fw-2.2.0.sha.
    juce::MemoryBlock withImage (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        // The digest is computed from the bytes given, so it matches even for an empty image. A
        // refusal is then due to the name or the emptiness and not to the checksum.
        return synthetic::zip ({ { name, bytes }, { "tembrel-fw-2.2.0.sha", synthetic::textBytes (synthetic::checksumLine (bytes, name)) } });
    }

    // Lists two images but holds one. This is accepted as long as the second has not been required
    // through requireImages.
    juce::MemoryBlock withSecondListedImage()
    {
        auto list = synthetic::checksumLine (firmware, "tembrel-fw-2.2.0.syx") + synthetic::checksumLine (firmware, "tembrel-dsp-2.2.0.syx");
        return withList ("tembrel-fw-2.2.0.sha", list);
    }

    // The zip with a comment that holds the end-of-directory record's signature: the zip reader
    // would take the comment for the record.
    juce::MemoryBlock withSignatureInComment (juce::MemoryBlock zipBytes)
    {
        const char signature[] = { 'P', 'K', 5, 6 };
        // A zip without a comment ends with its comment length, two bytes with the low one first.
        // Setting the low byte to 4 makes the signature appended next a regular comment, so the
        // file remains a well-formed zip. This needs an archive that has no comment yet.
        zipBytes[zipBytes.getSize() - 2] = (char) sizeof (signature);
        zipBytes.append (signature, sizeof (signature));
        return zipBytes;
    }

    // A version packs into one number as major * 1000000 + minor * 10000 + patch * 100 + p, where
    // a release without a p part takes 99. So 2.2.0 is 2020099 and 1.1.0p3 is 1010003.
    struct ArchiveCase
    {
        const char* what;
        juce::MemoryBlock bytes;
        int version;               // -1: refused
        juce::String refusal;      // part of the reason given
    };
}

TEST (FirmwareArchives, AcceptsOnlyWholeArchivesWhoseImagesMatchTheirList)
{
    auto line = synthetic::checksumLine (firmware, "tembrel-fw-2.2.0.syx");
    // A line begins with the 64 characters of the digest. Cut out, it can be put in upper case or
    // placed after the name.
    auto digest = line.substring (0, 64);

    // The list cases depend on the first place where the image name appears, with the digest
    // expected before it. With "old-tembrel-fw-2.2.0.syx" listed first, that place lies inside the
    // longer name, and the text before it includes "old-". The case is therefore refused, although
    // both lines carry the right digest.
    const ArchiveCase cases[] = {
        { "valid, stored", synthetic::archive ("2.2.0", firmware), 2020099, {} },
        { "valid, deflated", synthetic::archive ("2.2.0", firmware, 9), 2020099, {} },
        { "p-version", synthetic::archive ("1.1.0p3", firmware), 1010003, {} },
        { "upper-case digest", withList ("tembrel-fw-2.2.0.sha", line.replace (digest, digest.toUpperCase())), 2020099, {} },
        { "version after fw.", withList ("tembrel-fw.2.2.0.sha", line), 2020099, {} },
        { "bad digest", withChangedImage(), -1, "the checksum of tembrel-fw-2.2.0.syx does not match" },
        { "missing image", listOnly(), -1, "it holds no tembrel-fw-2.2.0.syx" },
        { "only another version's image", withImage ("tembrel-fw-2.2.1.syx", firmware), -1, "it holds no tembrel-fw-2.2.0.syx" },
        { "empty image", withImage ("tembrel-fw-2.2.0.syx", {}), -1, "tembrel-fw-2.2.0.syx is empty" },
        { "another listed image missing", withSecondListedImage(), 2020099, {} },
        { "image not listed", withOtherImage(), -1, "tembrel-fw-2.2.0.syx is not in the checksum list" },
        { "name before its digest", withList ("tembrel-fw-2.2.0.sha", "tembrel-fw-2.2.0.syx " + digest + "\n"), -1,
          "tembrel-fw-2.2.0.syx first appears in the checksum list where no digest can precede it" },
        { "name as the list's first word", withList ("tembrel-fw-2.2.0.sha", "tembrel-fw-2.2.0.syx\n" + line), -1,
          "tembrel-fw-2.2.0.syx first appears in the checksum list where no digest can precede it" },
        { "partial names before the listing", withList ("tembrel-fw-2.2.0.sha", "tembrel-fw-2.2.0.sy tembrel-tembrel-fw-2.2\n" + line),
          2020099, {} },
        { "name first inside another name", withList ("tembrel-fw-2.2.0.sha", synthetic::checksumLine (firmware, "old-tembrel-fw-2.2.0.syx") + line),
          -1, "the checksum of tembrel-fw-2.2.0.syx does not match" },
        { "missing list", withoutList(), -1, "it holds no checksum list (.sha)" },
        { "list name without a version", withList ("firmware.sha", line), -1, "the name firmware.sha gives no version" },
        { "version too large", withList ("tembrel-fw-4294967.2.0.sha", line), -1, "gives no version" },
        { "image claims gigabytes", synthetic::withClaimedSize (synthetic::archive ("2.2.0", firmware), "tembrel-fw-2.2.0.syx", 3000000000u),
          -1, "tembrel-fw-2.2.0.syx claims 3000000000 bytes, more than the 4194304 bytes allowed" },
        { "list claims gigabytes", synthetic::withClaimedSize (synthetic::archive ("2.2.0", firmware), "tembrel-fw-2.2.0.sha", 3000000000u),
          -1, "tembrel-fw-2.2.0.sha claims 3000000000 bytes, more than the 65536 bytes allowed" },
        { "image shorter than claimed", synthetic::withClaimedSize (synthetic::archive ("2.2.0", firmware), "tembrel-fw-2.2.0.syx", 3100),
          -1, "tembrel-fw-2.2.0.syx does not hold the 3100 bytes it claims" },
        { "image longer than claimed", synthetic::withClaimedSize (synthetic::archive ("2.2.0", firmware, 9), "tembrel-fw-2.2.0.syx", 2900),
          -1, "tembrel-fw-2.2.0.syx does not hold the 2900 bytes it claims" },
        { "no zip", synthetic::textBytes ("PK not really a zip"), -1, "it is not a zip archive" },
        { "a record signature in the comment", withSignatureInComment (synthetic::archive ("2.2.0", firmware)), -1, "it is not a zip archive" },
    };

    // Uses the default limits, which the refusals quote: 4194304 bytes for an image and 65536 for
    // a checksum list.
    FirmwareArchives archives ("Tembrel");

    for (auto& c : cases)
    {
        // One path serves all cases and is overwritten each time, so the outcome depends on the
        // content and not on the file name.
        auto file = synthetic::write (home().getChildFile ("case.qfw"), c.bytes);
        auto check = archives.checkFirmwareFile (file);

        EXPECT_EQ (check.archive.has_value() ? check.archive->version : -1, c.version) << c.what << ": " << check.refusal;
        // Accepted cases give no reason to look for, so this line matters for the refused ones.
        EXPECT_TRUE (check.refusal.contains (c.refusal)) << c.what << ": " << check.refusal;

        if (check.archive.has_value())
        {
            // Each accepted case holds exactly one image, so the first one in the map is the one
            // to compare.
            EXPECT_EQ (check.archive->images.begin()->second, firmware) << c.what;
        }
    }
}

TEST (FirmwareArchives, ChecksEveryEntryOfOneImageNameAgainstAFullListAndRefusesTooManyEntries)
{
    // The list as long as it may be, the image's listing at its very end.
    auto line = synthetic::checksumLine (firmware, "tembrel-fw-2.2.0.syx");
    // The padding fills the list up to exactly the size limit, one byte more being too many. The
    // line is subtracted first because it counts towards that size.
    auto list = juce::String::repeatedString ("#", (int) FirmwareArchives::Limits().listBytes - line.length()) + line;
    auto changed = firmware;
    changed[100] = 0x01;

    // Makes images + 1 entries in total: the image entries, of which only the last may differ, and
    // the list. At least one image is needed, since the count minus one is unsigned and would wrap
    // at zero.
    auto crafted = [&] (int images, const juce::MemoryBlock& last)
    {
        std::vector<synthetic::Entry> entries ((size_t) images - 1, { "tembrel-fw-2.2.0.syx", firmware });
        entries.push_back ({ "tembrel-fw-2.2.0.syx", last });
        entries.push_back ({ "tembrel-fw-2.2.0.sha", synthetic::textBytes (list) });
        return synthetic::zip (entries);
    };

    const auto allowed = FirmwareArchives::Limits().entries;
    FirmwareArchives archives ("Tembrel");

    // The stream refers to the bytes without copying them. That holds for a temporary argument
    // too, because it lives until the whole call has ended.
    auto check = [&] (const juce::MemoryBlock& bytes)
    {
        juce::MemoryInputStream in (bytes, false);
        return archives.checkFirmwareFile (in);
    };

    // With the list this comes to exactly the number of entries allowed, the largest archive that
    // must still pass.
    auto full = check (crafted (allowed - 1, firmware));
    // Stops here on a refusal, because the archive is dereferenced below.
    ASSERT_TRUE (full.archive.has_value()) << full.refusal;
    EXPECT_EQ (full.archive->version, 2020099);
    EXPECT_EQ (full.archive->images.at ("tembrel-fw-2.2.0.syx"), firmware);

    // Only the very last entry is altered, so a check that stopped after the first entry of the
    // name would miss it.
    EXPECT_EQ (check (crafted (allowed - 1, changed)).refusal, "the checksum of tembrel-fw-2.2.0.syx does not match")
        << "each entry's bytes are checked, however often its name was looked up";
    // One image more brings the total to allowed + 1. The images are all correct, which leaves the
    // count as the only reason.
    EXPECT_EQ (check (crafted (allowed, firmware)).refusal,
               "it holds " + juce::String (allowed + 1) + " entries, more than the " + juce::String (allowed) + " allowed");
}

TEST (FirmwareArchives, RequiresEveryImageTheDefinitionSends)
{
    auto dsp = synthetic::image (500, 7);
    auto list = synthetic::checksumLine (firmware, "tembrel-fw-1.1.0p3.syx") + synthetic::checksumLine (dsp, "tembrel-dsp-1.1.0p3.syx");
    auto both = synthetic::zip ({ { "tembrel-fw-1.1.0p3.syx", firmware }, { "tembrel-dsp-1.1.0p3.syx", dsp },
                                  { "tembrel-fw-1.1.0p3.sha", synthetic::textBytes (list) } });
    // Complete in itself and acceptable without requirements; it lacks only the second image that
    // is required below.
    auto one = synthetic::archive ("1.1.0p3", firmware);

    FirmwareArchives archives ("Tembrel");
    // The placeholder stands for the version of the archive being checked, so the second pattern
    // becomes tembrel-dsp-1.1.0p3.syx in the refusal.
    archives.requireImages ({ "tembrel-fw-$(version)", "tembrel-dsp-$(version)" });

    juce::MemoryInputStream bothIn (both, false), oneIn (one, false);
    EXPECT_EQ (archives.checkFirmwareFile (bothIn).archive->version, 1010003);
    EXPECT_EQ (archives.checkFirmwareFile (oneIn).refusal, "it holds no tembrel-dsp-1.1.0p3.syx");
}

TEST (FirmwareArchives, RefusesArchivesAboveTheLimitsWithoutReadingThemWhole)
{
    // Small limits let files of a few thousand bytes cross them.
    FirmwareArchives::Limits limits;
    limits.archiveBytes = 8000;
    limits.imageBytes = 5000;
    FirmwareArchives archives ("Tembrel", limits);

    // The image alone has 9000 bytes, so the file exceeds the archive limit by its size, before
    // its entries matter.
    auto big = synthetic::write (home().getChildFile ("big.qfw"), synthetic::archive ("2.2.0", synthetic::image (9000)));
    EXPECT_EQ (archives.checkFirmwareFile (big).refusal, "it is larger than the 8000 bytes allowed");

    auto image = synthetic::image (4000);
    auto list = synthetic::textBytes (synthetic::checksumLine (image, "tembrel-fw-2.2.0.syx"));
    // Each image of 4000 bytes is within the 5000 allowed, but the two with the list exceed 8000
    // once unpacked. Compression keeps the file itself below the limit, otherwise the refusal
    // would be the one about the file size.
    auto twoImages = synthetic::zip ({ { "tembrel-fw-2.2.0.syx", image }, { "tembrel-dsp-2.2.0.syx", image }, { "tembrel-fw-2.2.0.sha", list } }, 9);
    auto deflated = synthetic::write (home().getChildFile ("deflated.qfw"), twoImages);
    EXPECT_EQ (archives.checkFirmwareFile (deflated).refusal, "its entries hold more than the 8000 bytes allowed");

    // A directory exists under this path but can't be read as an archive.
    EXPECT_EQ (archives.checkFirmwareFile (home()).refusal, "it is not a plain file");

    // Created before the loop and alive until the test ends, so it covers the check of each
    // special file.
    hostilefiles::HangGuard guard ("checking special archive files");

    for (const auto& c : hostilefiles::allKinds)
    {
        auto special = home().getChildFile ("special-tembrel.qfw");
        hostilefiles::make (special, c.kind);
        // The oversized kind is the one expected to get as far as the size check; the others are
        // refused for what they are.
        EXPECT_EQ (archives.checkFirmwareFile (special).refusal,
                   c.kind == hostilefiles::Kind::oversized ? "it is larger than the 8000 bytes allowed" : "it is not a plain file") << c.name;
    }
}

TEST (FirmwareArchives, CollectsFromTheProgramThenEachFolderAndSendsTheCheckedBytes)
{
    LogCapture log;
    auto programFolder = home().getChildFile ("program");
    auto desktop = home().getChildFile ("Desktop");

    // The program: some bytes of its own, then a zip of archives, as the installer appends it.
    auto own = synthetic::image (2000, 7);
    // The second archive is for another device. It must neither be offered nor mentioned in the
    // log.
    auto appended = synthetic::zip ({ { "tembrel-fw-2.1.0.qfw", synthetic::archive ("2.1.0", own) },
                                      { "norvik-fw-9.0.0.qfw", synthetic::archive ("9.0.0", own) } }, 6);
    auto program = synthetic::write (programFolder.getChildFile ("Tembrel Firmware Updater"),
                                     synthetic::appendZip (synthetic::textBytes (juce::String::repeatedString ("program ", 5000)), appended));

    // Images of different sizes and content, so the bytes sent later tell which archive they came
    // from.
    auto beside = synthetic::image (2500, 1), laterSameVersion = synthetic::image (2600, 2), patch = synthetic::image (2700, 3);
    synthetic::write (programFolder.getChildFile ("tembrel-fw-2.2.0.qfw"), synthetic::archive ("2.2.0", beside));
    synthetic::write (desktop.getChildFile ("tembrel-fw-2.2.0p1.qfw"), synthetic::archive ("2.2.0p1", patch));
    // The file name holds no version; it comes from the list inside. This is a second 2.2.0, found
    // after the one beside the program.
    synthetic::write (desktop.getChildFile ("tembrel-new.qfw"), synthetic::archive ("2.2.0", laterSameVersion));
    // Named 2.3.0 but holding a damaged 2.2.0. Being refused, it must not replace the good archive
    // of that version.
    synthetic::write (desktop.getChildFile ("tembrel-fw-2.3.0.qfw"), withChangedImage());
    synthetic::write (desktop.getChildFile ("pellador-fw-3.0.0.qfw"), synthetic::archive ("3.0.0", patch));
    // Given as a file instead of a folder, it is taken whatever its name and extension.
    auto direct = synthetic::write (home().getChildFile ("any name.zip"), synthetic::archive ("1.0.0", own));

    FirmwareArchives archives ("Tembrel");
    archives.collectAvailableFirmwares (program, { programFolder, desktop, direct });

    // In ascending order: 1.0.0, 2.1.0, 2.2.0p1 and 2.2.0. The patch is a version of its own below
    // its release, and the two archives of 2.2.0 count once.
    EXPECT_EQ (archives.getVersions(), (std::vector<int> { 1000099, 2010099, 2020001, 2020099 }));

    // What was checked is what is sent, whatever becomes of the file afterwards.
    synthetic::write (desktop.getChildFile ("tembrel-new.qfw"), synthetic::archive ("2.2.0", beside));
    juce::MemoryBlock sent;
    ASSERT_TRUE (archives.readImage (2020099, "tembrel-fw-2.2.0.syx", sent));
    EXPECT_EQ (sent, laterSameVersion) << "the later archive of a version replaces the earlier one";
    ASSERT_TRUE (archives.readImage (2010099, "tembrel-fw-2.1.0.syx", sent));
    EXPECT_EQ (sent, own);
    // The version is known here but has no image of this name; in the next line the version itself
    // is not held.
    EXPECT_FALSE (archives.readImage (2010099, "tembrel-fw-2.2.0.syx", sent));
    EXPECT_FALSE (archives.readImage (3000099, "pellador-fw-3.0.0.syx", sent));

    auto lines = log.getLines().joinIntoString ("\n");
    // An archive inside the program is logged as the program's path, a colon and the entry's name.
    EXPECT_TRUE (lines.contains (program.getFullPathName() + ":tembrel-fw-2.1.0.qfw accepted: version 2.1.0")) << lines;
    EXPECT_TRUE (lines.contains ("tembrel-fw-2.3.0.qfw refused: the checksum of tembrel-fw-2.2.0.syx does not match")) << lines;
    EXPECT_TRUE (lines.contains ("pellador-fw-3.0.0.qfw skipped: it is not for the Tembrel")) << lines;
    EXPECT_FALSE (lines.contains ("norvik")) << lines;
}

// JUCE's own directory scanner overruns the heap on these names: the search must list on raw bytes.
TEST (FirmwareArchives, ArchivesWhoseNamesAreNotTextAreLeftOutOfAFolder)
{
    LogCapture log;
    auto folder = home().getChildFile ("search");
    const auto archive = synthetic::archive ("2.2.0", synthetic::image (2500, 1));
    synthetic::write (folder.getChildFile ("tembrel-fw-2.2.0.qfw"), archive);
    hostilefiles::NonTextEntries raw;
    // A valid archive with a higher version, so if one of the odd names were picked up it would
    // show in the version list.
    const auto unseen = synthetic::archive ("3.0.0", synthetic::image (2500, 2));
    // The size is passed explicitly because archive bytes include zeros, at which a string made
    // from the pointer alone would end.
    raw.make (folder, ".qfw", false, std::string (static_cast<const char*> (unseen.getData()), unseen.getSize()), "tembrel-fw-");

    FirmwareArchives archives ("Tembrel");
    // The program file doesn't exist, which must not keep the folder from being searched.
    archives.collectAvailableFirmwares (home().getChildFile ("no program"), { folder });

    EXPECT_EQ (archives.getVersions(), (std::vector<int> { 2020099 }));
    EXPECT_FALSE (log.getLines().joinIntoString ("\n").contains ("3.0.0"));
}

TEST (FirmwareArchives, FindsNothingInAProgramWithoutAProperlyAppendedZip)
{
    auto programBytes = synthetic::textBytes (juce::String::repeatedString ("ELF ", 30000));
    auto unfixed = programBytes;
    auto appended = synthetic::zip ({ { "tembrel-fw-2.2.0.qfw", synthetic::archive ("2.2.0", firmware) } });
    // Appended as it is, the zip still has offsets counted from its own start, which are wrong by
    // the length of the program in front of it.
    unfixed.append (appended.getData(), appended.getSize());

    // The first program has no zip at all, the second one with unadjusted offsets. A new object
    // for each keeps the results apart.
    for (auto& bytes : { programBytes, unfixed })
    {
        FirmwareArchives archives ("Tembrel");
        archives.collectAvailableFirmwares (synthetic::write (home().getChildFile ("program"), bytes), {});
        EXPECT_TRUE (archives.getVersions().empty());
    }
}

//==============================================================================
TEST (FirmwareVersions, ComeFromTheListNameAndCompareReleasesAbovePatches)
{
    // The fields are two digits wide below the major number, so each must stay under 100: 1.100.0
    // would add 100 * 10000 and equal 2.0.0. A p of 99 is refused because that value marks a
    // release. The largest name accepted here gives 2146000000 + 990000 + 9900 + 98 = 2146999998.
    const std::pair<const char*, int> names[] = {
        { "tembrel-fw-2.2.0.sha", 2020099 },
        { "tembrel-fw.2.2.0.sha", 2020099 },
        { "folder/tembrel-fw-1.1.0p3.sha", 1010003 },
        { "tembrel-FW.1.1.0p0.sha", 1010000 },
        { "tembrel-fw-2146.99.99p98.sha", 2146999998 },
        { "firmware.sha", -1 },
        { "tembrel-fw-.sha", -1 },
        { "tembrel-fw-2147.0.0.sha", -1 },                // beyond an int
        { "tembrel-fw-4294967296.0.0.sha", -1 },          // wraps to 0 in 32 bits
        { "tembrel-fw-1.100.0.sha", -1 },                 // would pass for 2.0.0
        { "tembrel-fw-1.1.0p99.sha", -1 },                // would pass for 1.1.0
    };

    for (auto& [name, version] : names)
        EXPECT_EQ (FirmwareArchives::versionFromFileName (name), version) << name;

    // Neighbours are compared strictly. The order covers p0 below p3, patches below their release,
    // and 10.0.0 above 2.2.0, which a comparison as text would reverse.
    const char* ascending[] = { "1.1.0p0", "1.1.0p3", "1.1.0", "1.1.1", "2.2.0p1", "2.2.0", "10.0.0" };

    for (size_t i = 1; i < std::size (ascending); ++i)
        EXPECT_LT (MIDIPortsSelector::stringVersionToInt (ascending[i - 1]), MIDIPortsSelector::stringVersionToInt (ascending[i]))
            << ascending[i - 1] << " < " << ascending[i];

    // The way back: the last two digits are 03 and not 99, so the p part is written.
    EXPECT_EQ (MIDIPortsSelector::intVersionToString (1010003), "1.1.0p3");
    // A dot in a folder's name must not be taken for the start of an extension. Below, only the
    // last dot of the file name counts, and the extension keeps its case.
    EXPECT_EQ (FirmwareArchives::getFileExtension ("a.b/c"), "");
    EXPECT_EQ (FirmwareArchives::getFileNameWithoutExtension ("a.b/c"), "c");
    EXPECT_EQ (FirmwareArchives::getFileNameWithoutExtension ("dir/x.y.qfw"), "x.y");
    EXPECT_EQ (FirmwareArchives::getFileExtension ("dir/x.y.QFW"), ".QFW");
}
