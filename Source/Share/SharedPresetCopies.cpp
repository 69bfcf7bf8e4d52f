/*
 * Copies presets into a folder under cleaned, randomly numbered names and deletes them on
 * destruction. The list of paths is the shared state: it yields the names for the e-mail request
 * and tells the destructor what to remove.
 */
#include "SharedPresetCopies.h"
#include "QuorFileReader.h"
#include "QuorFileWriter.h"

#include <cstdio>

SharedPresetCopies::SharedPresetCopies (juce::File f) : folder (std::move (f))
{
    random.setSeedRandomly();
}

SharedPresetCopies::~SharedPresetCopies()
{
    // Copies deleted after their upload are still listed; deleting a missing file does no harm.
    for (const auto& path : paths)
        juce::File (path).deleteFile();
}

bool SharedPresetCopies::add (const juce::File& preset)
{
    juce::MemoryBlock data;

    // Read first, so an unreadable preset leaves no empty file behind.
    if (! QuorFileReader::read (preset, largestPresetFile, data))
        return false;

    auto copy = reserveUniqueFile (cleanName (preset), preset.getFileExtension());

    if (copy == juce::File())
        return false;

    // Listed before the data is written, so the destructor also removes a copy whose writing
    // failed.
    paths.add (copy.getFullPathName());
    return QuorFileWriter::replaceWithData (copy, data.getData(), data.getSize());
}

juce::StringArray SharedPresetCopies::getFileNames() const
{
    juce::StringArray names;

    for (const auto& path : paths)
        names.add (juce::File (path).getFileName());

    return names;
}

juce::String SharedPresetCopies::cleanName (const juce::File& preset)
{
    // "1st Pad.v2!" becomes "1st_Pad_v2", and the digit test below makes it "Tembrel_1st_Pad_v2".
    auto name = preset.getFileNameWithoutExtension()
                    .replaceCharacters (" .", "__")
                    .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789");
    name = juce::File::createLegalFileName (name);

    if (juce::CharacterFunctions::isDigit (name[0]))
        name = "Tembrel_" + name;

    return name;
}

// The name is claimed by creating the file exclusively, so a file that is already there (ours
// from an earlier share or anyone else's) is never overwritten.
juce::File SharedPresetCopies::reserveUniqueFile (const juce::String& name, const juce::String& extension)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        auto candidate = folder.getChildFile (name + "_" + juce::String (nextRandomNumber()) + extension);

        // The "x" makes fopen fail when the file exists, and the next attempt then draws another
        // number.
        if (auto* claimed = std::fopen (candidate.getFullPathName().toRawUTF8(), "wbx"))
        {
            std::fclose (claimed);
            return candidate;
        }

        // Without the folder no name can succeed, so further attempts are pointless.
        if (! folder.isDirectory())
            break;
    }

    return {};
}

int SharedPresetCopies::nextRandomNumber()
{
    // The bound shrinks with the current second but stays positive: at second 30 it is 16354,
    // giving 0 to 16353.
    return random.nextInt (16384 - juce::Time::getCurrentTime().getSeconds());
}
