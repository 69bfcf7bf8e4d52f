#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include "QuorFileWriter.h"

/** A library folder with preset files and an empty temporary folder for the copies, both in the
    test's own HOME. */
struct ShareFolders
{
    juce::File home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::File library = home.getChildFile ("library");
    juce::File temporary = home.getChildFile ("share-temp");

    ShareFolders()
    {
        library.createDirectory();
        temporary.createDirectory();
    }

    /** A 420-byte dump whose data bytes tell presets apart. */
    juce::File makePreset (const juce::String& fileName, juce::uint8 seed) const
    {
        juce::MemoryBlock dump (420);
        auto* bytes = static_cast<juce::uint8*> (dump.getData());

        for (size_t i = 0; i < dump.getSize(); ++i)
            bytes[i] = (juce::uint8) ((seed + i) & 0x7f);

        bytes[0] = 0xf0;
        bytes[1] = 0x04;
        bytes[2] = 0x06;
        bytes[419] = 0xf7;

        auto file = library.getChildFile (fileName);
        EXPECT_TRUE (QuorFileWriter::replaceWithData (file, dump.getData(), dump.getSize()));
        return file;
    }

    static juce::MemoryBlock contentOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    juce::StringArray temporaryFileNames() const
    {
        juce::StringArray names;

        for (const auto& f : temporary.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        return names;
    }
};

/** Keeps everything written to the framework's log while it lives. */
struct CapturingLogger final : juce::Logger
{
    CapturingLogger()     { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override    { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        logged << message << "\n";
    }

    juce::CriticalSection lock;
    juce::String logged;
};
