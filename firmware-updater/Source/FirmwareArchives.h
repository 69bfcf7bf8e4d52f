#pragma once

#include "FirmwareImageSource.h"

#include <map>
#include <optional>

/** The firmware archives of one instrument: ".qfw" zips holding the images (".syx" entries) and
    one SHA-256 list (a ".sha" entry, whose name gives the version), found in the search folders
    and appended to the running program.

    Archives come from folders that any program of the user can write to, so each is read once,
    in full and within limits, and checked in memory: an accepted archive keeps its images, and
    the bytes sent to the instrument are the very bytes whose digests were checked. Nothing is
    ever extracted to disk.
*/
class FirmwareArchives final : public FirmwareImageSource
{
public:
    /** The most an archive may hold or claim; anything above makes it unacceptable. */
    struct Limits
    {
        juce::int64 archiveBytes = 16 << 20;   // the archive, and all its entries together
        juce::int64 imageBytes = 4 << 20;      // each image
        juce::int64 listBytes = 64 << 10;      // the checksum list
        int entries = 256;                     // an archive holds an image or two and their list
    };

    /** An accepted archive: its version and its images by entry name. */
    struct Archive
    {
        int version = -1;
        std::map<juce::String, juce::MemoryBlock> images;
    };

    /** Either an accepted archive or the reason it was refused. */
    struct Check
    {
        std::optional<Archive> archive;
        juce::String refusal;
    };

    explicit FirmwareArchives (const juce::String& deviceName);
    FirmwareArchives (const juce::String& deviceName, Limits limits);

    /** Collects the archives appended to `program` (when it is a plain file), then those of each
        search path: a path that is an acceptable archive itself, whatever its name, or else the
        "*.qfw" files directly inside it whose names pass the device filter. An archive of a
        version met before replaces the earlier one. Each archive found is logged. */
    void collectAvailableFirmwares (const juce::File& program, const juce::Array<juce::File>& searchPaths);

    /** The images every accepted archive must hold, not empty: entry names without ".syx", in
        which "$(version)" stands for the archive's version (the definition's firmware messageKinds).
        Until this is called, the device's own image: "tembrel-fw-$(version)" for the Tembrel. */
    void requireImages (const juce::StringArray& entryNames);

    Check checkFirmwareFile (juce::InputStream& archive) const;
    Check checkFirmwareFile (const juce::File& file) const;

    std::vector<int> getVersions() const override;
    bool readImage (int version, const juce::String& entryName, juce::MemoryBlock& image) const override;

    /** From the last "." when it comes after the last "/", else empty. */
    static juce::String getFileExtension (const juce::String& name);
    /** After the last "/", up to the last "." when it comes after it. */
    static juce::String getFileNameWithoutExtension (const juce::String& name);
    /** The version after the last "-" of the name without extension, "fw." removed;
        -1 when there is no "-" or the version does not fit (MIDIPortsSelector::stringVersionToInt). */
    static int versionFromFileName (const juce::String& name);

private:
    void findFirmwareStreams (const juce::File& program);
    void findFirmwareStreams (const juce::File& path, bool filterByName);
    void add (Check check, const juce::String& origin);
    bool passesDeviceFilter (const juce::String& name) const;

    Check checkArchiveBytes (const juce::MemoryBlock& bytes) const;

    const juce::String deviceName;
    const Limits limits;
    juce::StringArray requiredImages;
    std::map<int, Archive> archives;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FirmwareArchives)
};
