// Turns the readable factory-preset table into the 16 preset files and the archive the editor
// unpacks into its library: tembrel-factory-presets <table> <category file> <output folder>

#include "FactoryPresetTable.h"
#include "QuorFileWriter.h"

#include <iostream>

namespace
{
    // Names both the folder on disk and the path prefix of the entries in the archive.
    const juce::String folderName ("Factory Presets");

    // A fixed entry date keeps the archive identical from build to build.
    const juce::Time entryTime (2020, 0, 1, 0, 0);

    // Reports its own failure on stderr, so callers only pass the false on.
    bool writeFile (const juce::File& target, const juce::MemoryBlock& data)
    {
        if (QuorFileWriter::replaceWithData (target, data.getData(), data.getSize()))
            return true;

        std::cerr << "tembrel-factory-presets: cannot write " << target.getFullPathName() << std::endl;
        return false;
    }

    bool writePresets (const FactoryPresetTable& table, const juce::File& outputFolder)
    {
        auto presetFolder = outputFolder.getChildFile (folderName);

        // An existing folder counts as success, so the tool can run again over its earlier output.
        if (! presetFolder.createDirectory())
        {
            std::cerr << "tembrel-factory-presets: cannot create " << presetFolder.getFullPathName() << std::endl;
            return false;
        }

        juce::ZipFile::Builder archive;

        // The first failed write ends the run: preset files already written stay, and no archive
        // is produced.
        for (int slot = 0; slot < FactoryPresetTable::numSlots; ++slot)
        {
            auto fileName = FactoryPresetTable::slotName (slot) + ".syx";
            auto dump = table.createDump (slot);

            if (! writeFile (presetFolder.getChildFile (fileName), dump))
                return false;

            // The builder takes ownership of the stream and reads it only in writeToStream. By
            // then `dump` is gone, hence the `true`, which makes the stream keep its own copy. 9
            // is the strongest compression.
            archive.addEntry (new juce::MemoryInputStream (dump, true), 9, folderName + "/" + fileName, entryTime);
        }

        juce::MemoryOutputStream zip;

        if (! archive.writeToStream (zip, nullptr))
            return false;

        return writeFile (outputFolder.getChildFile ("Factory_Presets.zip"), zip.getMemoryBlock());
    }
}

// Exits with 2 for a wrong argument count, 1 for a missing input, a refused table or a failed
// write, and 0 on success. Nothing is written before the whole table has passed.
int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: tembrel-factory-presets <preset table> <category file> <output folder>" << std::endl;
        return 2;
    }

    auto cwd = juce::File::getCurrentWorkingDirectory();
    // getChildFile leaves an absolute path as it is, so the arguments may be absolute or relative
    // to the working directory.
    auto tableFile = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    auto categoryFile = cwd.getChildFile (juce::String::fromUTF8 (argv[2]));
    auto outputFolder = cwd.getChildFile (juce::String::fromUTF8 (argv[3]));

    // Checked first because loading a missing file just yields an empty string, which would show
    // up as misleading table errors.
    for (auto& input : { tableFile, categoryFile })
    {
        if (! input.existsAsFile())
        {
            std::cerr << "tembrel-factory-presets: no file " << input.getFullPathName() << std::endl;
            return 1;
        }
    }

    FactoryPresetTable table (tableFile.loadFileAsString(),
                              FactoryPresetTable::readCategoryNames (categoryFile.loadFileAsString()),
                              tableFile.getFileName());

    for (auto& error : table.getErrors())
        std::cerr << error << std::endl;

    if (! table.isValid())
    {
        std::cerr << "tembrel-factory-presets: the preset table was refused" << std::endl;
        return 1;
    }

    return writePresets (table, outputFolder) ? 0 : 1;
}
