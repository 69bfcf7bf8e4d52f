/*
 * Checks how an installed program file is recognised and replaced, by putting four different
 * states of the target on disk in turn. In each state the two forms of the question are asked
 * before the install, because the install makes the target match.
 */
#include "QuorProgramInstaller.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST (ProgramInstaller, ComparesNoMoreThanItMust)
{
    // Both arrays are 19 bytes long with their closing zero, so size alone cannot tell them apart.
    const char program[] = "\x7f" "ELF program bytes";
    const char sameSize[] = "\x7f" "ELF other   bytes";
    auto target = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("program", ".exe");

    struct Case { const char* what; const void* installed; size_t size; bool sizeOnly, compared; };
    const Case cases[] = {
        { "missing", nullptr, 0, false, false },
        { "another size", "an older build", 14, false, false },
        { "same size, other bytes", sameSize, sizeof (sameSize), true, false },
        { "the program", program, sizeof (program), true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        target.deleteFile();
        if (c.installed != nullptr)
        {
            ASSERT_TRUE (target.replaceWithData (c.installed, c.size));
        }

        // With false, an equal size is enough; with true, the bytes must match too. "same size,
        // other bytes" is the case where the answers differ.
        EXPECT_EQ (QuorProgramInstaller::isInstalled (target, program, sizeof (program), false), c.sizeOnly);
        EXPECT_EQ (QuorProgramInstaller::isInstalled (target, program, sizeof (program), true), c.compared);

        ASSERT_TRUE (QuorProgramInstaller::install (target, program, sizeof (program), true));
        EXPECT_TRUE (QuorProgramInstaller::isInstalled (target, program, sizeof (program), true));
        EXPECT_EQ (::access (target.getFullPathName().toRawUTF8(), X_OK), 0);
    }

    target.deleteFile();
}
