#pragma once

#include <filesystem>

/** A test or benchmark program started by hand gets what the ctest wrapper (run-isolated.sh) gives
    it: its own HOME, configuration folder, trash, desktop and virtual MIDI folder, all removed at
    the end, so that it never writes to the real ones. Does nothing under the wrapper. Make it
    first in main(), before anything reads the environment. */
class IsolatedEnvironment
{
public:
    IsolatedEnvironment();
    ~IsolatedEnvironment();

    IsolatedEnvironment (const IsolatedEnvironment&) = delete;
    IsolatedEnvironment& operator= (const IsolatedEnvironment&) = delete;

private:
    std::filesystem::path root;
};
