/*
 * Starts a small shell script through the launcher three times and reads back what it recorded
 * about its parent and its arguments. The script's path and the record lie in a scratch folder,
 * which is also the working directory during the test. Launches that cannot succeed are tried at
 * the end.
 */
#include <gtest/gtest.h>

#include "QuorFileManager.h"

#include <thread>
#include <unistd.h>

namespace
{
    /** Children of this process that have ended and were never waited for. */
    int zombieChildren()
    {
        int zombies = 0;

        for (auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            // "pid (name) state ppid ...": the name may hold blanks, so read after its closing bracket.
            const auto stat = entry.getChildFile ("stat").loadFileAsString();
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});

            if (fields.size() > 2 && fields[1].getIntValue() == (int) ::getpid() && fields[0] == "Z")
                ++zombies;
        }

        return zombies;
    }

    // Polls up to 500 times, 10 ms apart, so about 5 s, then returns the result of one last check.
    bool waitFor (std::function<bool()> condition)
    {
        for (int i = 0; i < 500 && ! condition(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        return condition();
    }
}

TEST (FileManager, StartsAProgramByArgumentsAndLeavesNoZombie)
{
    juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto record = folder.getChildFile ("record");
    const auto program = folder.getChildFile ("opener");
    // The script writes its parent's id, its argument count and its first argument to a side file,
    // then renames it. The record thus appears complete, and the waiting test cannot read half of
    // it.
    ASSERT_TRUE (program.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$PPID\" \"$#\" \"$1\" > '" + record.getFullPathName() + ".part'\n"
                                          "mv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                                          false, false, "\n"));
    ASSERT_TRUE (program.setExecutePermission (true));
    const auto oldCwd = juce::File::getCurrentWorkingDirectory();
    // A shell that expanded the argument below would run "touch x" here, which is where the test
    // later looks for x.
    folder.setAsCurrentWorkingDirectory();

    const auto before = zombieChildren();
    const juce::String path = folder.getChildFile ("a$(touch x)b").getFullPathName();

    for (int use = 0; use < 3; ++use)
    {
        // Without this, the second round would find the first round's record and not wait for its
        // own.
        record.deleteFile();
        ASSERT_TRUE (QuorFileManager::startDetached ({ program.getFullPathName(), path }));
        ASSERT_TRUE (waitFor ([&] { return record.existsAsFile(); }));

        const auto lines = juce::StringArray::fromLines (record.loadFileAsString().trimEnd());
        EXPECT_NE (lines[0].getIntValue(), (int) ::getpid()) << "the program is no child of this process";
        // The count leaves out the program's own name, so the path arrived whole as one argument.
        EXPECT_EQ (lines[1], "1");
        EXPECT_EQ (lines[2], path);
    }

    // Give the last program time to end: as a child of ours it would now be a zombie.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    EXPECT_EQ (zombieChildren(), before);
    EXPECT_FALSE (folder.getChildFile ("x").exists()) << "no shell read the argument";

    // A program that cannot be found is reported to the caller, although the start is detached; an
    // empty argument list fails too.
    EXPECT_FALSE (QuorFileManager::startDetached ({ "no-such-program-anywhere" }));
    EXPECT_FALSE (QuorFileManager::startDetached ({}));
    // The working directory belongs to the whole process, so it is restored before its folder is
    // deleted.
    oldCwd.setAsCurrentWorkingDirectory();
    folder.deleteRecursively();
}
