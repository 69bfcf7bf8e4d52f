/*
 * Collects firmware archives from the running program and the search paths, checks them in memory
 * and keeps the accepted ones in `archives`, keyed by version. An archive's bytes pass through
 * checkArchiveBytes(), which locates the zip directory and compares the entry count with its limit
 * before the zip reader parses it, unpacks images and list, and compares digests and required
 * names. The outcome travels as a Check to add(), which logs it and stores or drops the archive.
 * requireImages() must come before collecting, because the required names are consulted during the
 * check. readImage() later copies from the map.
 */
#include "FirmwareArchives.h"
#include "ChecksumList.h"
#include "MIDIPortsSelector.h"
#include "QfuLog.h"
#include "QuorFileReader.h"
#include "QuorFolderListing.h"

#include <algorithm>

namespace
{
    using Check = FirmwareArchives::Check;

    Check refuse (const juce::String& reason)
    {
        return { std::nullopt, reason };
    }

    juce::String bytesText (juce::int64 bytes)
    {
        return juce::String (bytes) + " bytes";
    }

    // The fixed part of the end-of-directory record; a comment of up to 65535 bytes may follow it.
    constexpr int zipRecordSize = 22;

    // Where in `tail` the framework's zip reader finds the end-of-directory record: it searches the
    // stream's end in blocks of 22 bytes, the last block first, each block from its start.
    std::optional<int> findZipRecord (const juce::uint8* tail, int tailSize)
    {
        constexpr juce::uint32 recordSignature = 0x06054b50;
        std::optional<int> found;
        int foundBlock = 0;

        for (int i = 0; i + 4 <= tailSize; ++i)
        {
            // Blocks are numbered from the end, starting at 1: in a tail of 100 bytes, i = 78
            // gives (22 + 21) / 22 = 1 and i = 77 gives (23 + 21) / 22 = 2.
            auto block = (tailSize - i + zipRecordSize - 1) / zipRecordSize;

            // The strict comparison keeps the first match within a block, while a match in a block
            // nearer the end replaces it.
            if (juce::ByteOrder::littleEndianInt (tail + i) == recordSignature && (! found.has_value() || block < foundBlock))
            {
                found = i;
                foundBlock = block;
            }
        }

        return found;
    }

    // A FIFO or a device named like an archive would block or never end: only plain files are read.
    // The end-of-directory record must lie where a zip may put it (within its last 64 KiB) and the
    // directory must end where the record begins: the zip reader then takes the directory only,
    // never the whole stream for one. Returns the number of entries the record claims, which the
    // zip reader parses.
    std::optional<int> zipDirectoryEntries (juce::InputStream& in, juce::int64 maxDirectoryBytes)
    {
        constexpr int maxCommentSize = 65535;

        auto total = in.getTotalLength();
        auto tailSize = (int) juce::jmin (total, (juce::int64) (zipRecordSize + maxCommentSize));

        // Also turns away an unknown length, which JUCE streams give as -1, before it reaches the
        // allocation.
        if (tailSize < zipRecordSize)
            return std::nullopt;

        juce::HeapBlock<juce::uint8> tail ((size_t) tailSize);

        if (! in.setPosition (total - tailSize) || in.read (tail, tailSize) != tailSize)
            return std::nullopt;

        auto record = findZipRecord (tail, tailSize);

        // A signature in the last 21 bytes starts no whole record, and the fields read below would
        // lie beyond the buffer.
        if (! record.has_value() || *record > tailSize - zipRecordSize)
            return std::nullopt;

        // Both fields are 32 bits wide; as 64-bit numbers their sum cannot wrap round and pass the
        // comparison below.
        auto directorySize = (juce::int64) juce::ByteOrder::littleEndianInt (tail + *record + 12);
        auto directoryOffset = (juce::int64) juce::ByteOrder::littleEndianInt (tail + *record + 16);

        // The offset counts from the start of the stream, so in a zip appended to a program it
        // must include the program's length. With the record at byte 978, a directory of 100 bytes
        // must start at 878.
        if (directorySize > maxDirectoryBytes || directoryOffset + directorySize != total - tailSize + *record)
            return std::nullopt;

        return (int) juce::ByteOrder::littleEndianShort (tail + *record + 10);
    }

    // A stream may deliver less than asked, so this repeats read() until `size` bytes have come or
    // a call yields nothing. The caller sees a short entry by the smaller count.
    int readFully (juce::InputStream& in, void* destination, int size)
    {
        int done = 0;

        for (int got = 1; done < size && got > 0; done += got)
            got = in.read (static_cast<char*> (destination) + done, size - done);

        return done;
    }

    // The entry's bytes, when it claims at most `limit` and holds exactly what it claims; else why not.
    juce::String readEntry (juce::ZipFile& zip, int index, juce::int64 limit, juce::MemoryBlock& bytes)
    {
        auto& entry = *zip.getEntry (index);
        auto claimed = entry.uncompressedSize;

        // Compared before the buffer is allocated, so a false claim costs no memory.
        if (claimed > limit)
            return entry.filename + " claims " + bytesText (claimed) + ", more than the " + bytesText (limit) + " allowed";

        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
        bytes.setSize ((size_t) claimed);
        char extra = 0;

        // One byte more than claimed is asked for: an entry that claims 100 bytes is refused when
        // it unpacks to 101, as it is when it ends at 99.
        if (stream == nullptr
            || readFully (*stream, bytes.getData(), (int) claimed) != (int) claimed
            || stream->read (&extra, 1) > 0)
            return entry.filename + " does not hold the " + bytesText (claimed) + " it claims";

        return {};
    }

    // Entries sharing a name stay separate in the vector, so that each is checked against the
    // listing before the map keeps one of them.
    struct Image
    {
        juce::String name;
        juce::MemoryBlock bytes;
    };

    juce::String checkImages (const std::vector<Image>& images, const juce::String& listText)
    {
        ChecksumList list (listText);

        for (auto& image : images)
        {
            auto problem = list.check (image.name, image.bytes);

            if (problem.isNotEmpty())
                return problem;
        }

        return {};
    }

    // An update erases the instrument before it sends: every image it will send must be there.
    juce::String checkRequiredImages (const std::vector<Image>& images, const juce::StringArray& required, int version)
    {
        for (auto& pattern : required)
        {
            auto name = pattern.replace ("$(version)", MIDIPortsSelector::intVersionToString (version)) + ".syx";
            auto found = std::find_if (images.begin(), images.end(), [&] (const Image& image) { return image.name == name; });

            if (found == images.end())
                return "it holds no " + name;

            // An empty entry can match its listed digest, so the checksum alone would let it
            // through.
            if (found->bytes.isEmpty())
                return name + " is empty";
        }

        return {};
    }
}

FirmwareArchives::FirmwareArchives (const juce::String& name) : FirmwareArchives (name, Limits()) {}

FirmwareArchives::FirmwareArchives (const juce::String& name, Limits l)
    : deviceName (name), limits (l), requiredImages (name.toLowerCase() + "-fw-$(version)")
{
}

// Replaces the whole list; archives accepted earlier are not checked again.
void FirmwareArchives::requireImages (const juce::StringArray& entryNames)
{
    requiredImages = entryNames;
}

//==============================================================================
void FirmwareArchives::collectAvailableFirmwares (const juce::File& program, const juce::Array<juce::File>& searchPaths)
{
    // The program's own archives come first, so that one of the same version in a search path
    // takes their place.
    findFirmwareStreams (program);

    for (auto& path : searchPaths)
        findFirmwareStreams (path, false);
}

void FirmwareArchives::findFirmwareStreams (const juce::File& program)
{
    if (! QuorFileReader::isRegularFile (program))
        return;

    juce::FileInputStream in (program);

    if (in.failedToOpen() || ! zipDirectoryEntries (in, limits.archiveBytes).has_value())
        return;

    // The reader keeps a reference to `in`, which has to stay open until the last entry is
    // unpacked.
    juce::ZipFile zip (in);

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        auto name = zip.getEntry (i)->filename;

        // The extension is compared in lower case, but the device filter sees the name as written,
        // folders included.
        if (getFileExtension (name).toLowerCase() != ".qfw" || ! passesDeviceFilter (name))
            continue;

        juce::MemoryBlock bytes;
        // The entry is itself a zip, unpacked to memory and checked like a file. A refusal is
        // logged and the loop goes on to the next entry.
        auto problem = readEntry (zip, i, limits.archiveBytes, bytes);
        add (problem.isEmpty() ? checkArchiveBytes (bytes) : refuse (problem), program.getFullPathName() + ":" + name);
    }
}

void FirmwareArchives::findFirmwareStreams (const juce::File& path, bool filterByName)
{
    if (path.isDirectory())
    {
        auto files = QuorFolderListing (path, QuorFolderListing::Kind::files, QuorFolderListing::Hidden::listed).getEntries();
        // Of two files with the same version the later one wins, so sorting makes the choice
        // independent of the folder listing's order.
        files.sort();

        for (auto& file : files)
            if (file.hasFileExtension ("qfw"))
                findFirmwareStreams (file, true);
    }
    else if (! path.exists())
    {
        return;
    }
    else if (filterByName && ! passesDeviceFilter (path.getFileName()))
    {
        qfu_log ("Firmware archive " + path.getFullPathName() + " skipped: it is not for the " + deviceName);
    }
    else
    {
        add (checkFirmwareFile (path), path.getFullPathName());
    }
}

void FirmwareArchives::add (Check check, const juce::String& origin)
{
    if (! check.archive.has_value())
    {
        qfu_log ("Firmware archive " + origin + " refused: " + check.refusal);
        return;
    }

    qfu_log ("Firmware archive " + origin + " accepted: version " + MIDIPortsSelector::intVersionToString (check.archive->version));
    archives[check.archive->version] = std::move (*check.archive);
}

bool FirmwareArchives::passesDeviceFilter (const juce::String& name) const
{
    // A device without an entry here accepts any name. Case matters: for "Norvik",
    // "norvik-1.0.qfw" passes and "Norvik-1.0.qfw" does not.
    static const std::map<juce::String, juce::String> requiredText { { "Tembrel", "tembrel" }, { "Norvik", "norvik" },
                                                                     { "Pellador", "pellador" }, { "Oskaro", "oska" } };
    auto required = requiredText.find (deviceName);
    return required == requiredText.end() || name.contains (required->second);
}

//==============================================================================
FirmwareArchives::Check FirmwareArchives::checkFirmwareFile (const juce::File& file) const
{
    if (! QuorFileReader::isRegularFile (file))
        return refuse ("it is not a plain file");

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return refuse ("it cannot be read");

    return checkFirmwareFile (in);
}

FirmwareArchives::Check FirmwareArchives::checkFirmwareFile (juce::InputStream& archive) const
{
    juce::MemoryBlock bytes;
    // One byte beyond the limit shows that there is more: with 16 MiB allowed, at most 16777217
    // bytes are read, and reaching that count means refusal.
    archive.readIntoMemoryBlock (bytes, (ssize_t) limits.archiveBytes + 1);

    if ((juce::int64) bytes.getSize() > limits.archiveBytes)
        return refuse ("it is larger than the " + bytesText (limits.archiveBytes) + " allowed");

    return checkArchiveBytes (bytes);
}

FirmwareArchives::Check FirmwareArchives::checkArchiveBytes (const juce::MemoryBlock& bytes) const
{
    // `false` makes the stream refer to `bytes` without copying, so `bytes` must outlive the
    // stream and the zip reader.
    juce::MemoryInputStream in (bytes, false);

    auto entries = zipDirectoryEntries (in, limits.archiveBytes);

    if (! entries.has_value())
        return refuse ("it is not a zip archive");

    // Counted before the zip reader parses them: that alone takes microseconds an entry.
    if (*entries > limits.entries)
        return refuse ("it holds " + juce::String (*entries) + " entries, more than the " + juce::String (limits.entries) + " allowed");

    juce::ZipFile zip (in);

    std::vector<Image> images;
    juce::String list, listName;
    juce::int64 heldInAll = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        auto& entry = *zip.getEntry (i);
        auto isImage = entry.filename.endsWith (".syx");

        if (! isImage && ! entry.filename.endsWith (".sha"))
            continue;

        juce::MemoryBlock content;
        auto problem = readEntry (zip, i, isImage ? limits.imageBytes : limits.listBytes, content);

        if (problem.isNotEmpty())
            return refuse (problem);

        // Bounds the sum as well: five images of 4 MiB each fit their own default limit, but the
        // fifth brings the total to 20 MiB, over the 16 allowed.
        heldInAll += (juce::int64) content.getSize();

        if (heldInAll > limits.archiveBytes)
            return refuse ("its entries hold more than the " + bytesText (limits.archiveBytes) + " allowed");

        if (isImage)
        {
            images.push_back ({ entry.filename, std::move (content) });
        }
        else
        {
            // If there are several lists the last one met counts; text and name are replaced
            // together, so digests and version come from the same entry.
            list = content.toString();
            listName = entry.filename;
        }
    }

    if (listName.isEmpty())
        return refuse ("it holds no checksum list (.sha)");

    auto version = versionFromFileName (listName);

    if (version < 0)
        return refuse ("the name " + listName + " gives no version");

    auto problem = checkImages (images, list);

    if (problem.isEmpty())
        problem = checkRequiredImages (images, requiredImages, version);

    if (problem.isNotEmpty())
        return refuse (problem);

    Archive archive { version, {} };

    // emplace() keeps the first image of a name, the same one that checkRequiredImages() finds.
    for (auto& image : images)
        archive.images.emplace (image.name, std::move (image.bytes));

    return { std::move (archive), {} };
}

//==============================================================================
std::vector<int> FirmwareArchives::getVersions() const
{
    // The map iterates by key, which gives the ascending order the interface promises.
    std::vector<int> versions;

    for (auto& archive : archives)
        versions.push_back (archive.first);

    return versions;
}

bool FirmwareArchives::readImage (int version, const juce::String& entryName, juce::MemoryBlock& image) const
{
    auto archive = archives.find (version);

    if (archive == archives.end())
        return false;

    auto found = archive->second.images.find (entryName);

    if (found == archive->second.images.end())
        return false;

    image = found->second;
    return true;
}

//==============================================================================
juce::String FirmwareArchives::getFileExtension (const juce::String& name)
{
    auto dot = name.lastIndexOfChar ('.');
    return dot > name.lastIndexOfChar ('/') ? name.substring (dot) : juce::String();
}

juce::String FirmwareArchives::getFileNameWithoutExtension (const juce::String& name)
{
    auto slash = name.lastIndexOfChar ('/');
    auto dot = name.lastIndexOfChar ('.');
    // Without a slash the start is -1 + 1 = 0. In "fw/tembrel-fw-2.2.0.sha" the slash is at 2 and
    // the last dot at 19, so characters 3 to 18 remain: "tembrel-fw-2.2.0".
    return name.substring (slash + 1, dot > slash ? dot : name.length());
}

int FirmwareArchives::versionFromFileName (const juce::String& name)
{
    auto base = getFileNameWithoutExtension (name);
    // "tembrel-fw-2.2.0" and "tembrel-FW.2.2.0" both give "2.2.0", as "fw." is removed in either
    // case.
    auto version = base.substring (base.lastIndexOfChar ('-') + 1).replace ("fw.", "", true);

    // Nothing cut means no version in the name; an empty one would pass for 0.0.0.
    if (version.length() == base.length() || ! juce::CharacterFunctions::isDigit (version[0]))
        return -1;

    return MIDIPortsSelector::stringVersionToInt (version);
}
