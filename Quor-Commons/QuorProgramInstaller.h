#pragma once

#include <juce_core/juce_core.h>

/** Installs a program that a build carries beside it, doing no more work than the check needs:
    hosts make a processor for every scan and project, and the program is several megabytes. */
class QuorProgramInstaller
{
public:
    /** True when `target` already holds the program: same size, and, with `compareBytes`, the same
        bytes, compared in place without copying either side. */
    static bool isInstalled (const juce::File& target, const void* program, size_t size, bool compareBytes);

    /** Writes the program (through the atomic writer) unless it is installed; makes it executable. */
    static bool install (const juce::File& target, const void* program, size_t size, bool compareBytes);
};
