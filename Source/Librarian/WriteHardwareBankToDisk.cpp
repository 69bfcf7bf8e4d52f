/*
 * Writes a bank dump into a folder, on the window's thread or directly on the caller's, and
 * reports both ways through one callback. The callback is stored before run begins, run leaves its
 * result in written, and threadComplete hands that on.
 */
#include "WriteHardwareBankToDisk.h"

#include "HardwareBankWriter.h"

WriteHardwareBankToDisk::WriteHardwareBankToDisk (const juce::File& folder, const juce::MidiMessage& dump)
    : juce::ThreadWithProgressWindow ("Writing to disk...", true, false, 10000, {}, nullptr),
      bankFolder (folder), bankDump (dump) {}

WriteHardwareBankToDisk::~WriteHardwareBankToDisk()
{
    stopThread (10000);
}

void WriteHardwareBankToDisk::run()
{
    const juce::MemoryBlock bank (bankDump.getRawData(), (size_t) bankDump.getRawDataSize());
    bankFolder.createDirectory();
    written = HardwareBankWriter (bankFolder).write (bank, [this] (double progress) { setProgress (progress); });
}

void WriteHardwareBankToDisk::start (bool withProgressWindow, std::function<void (bool)> finished)
{
    onFinished = std::move (finished);

    if (withProgressWindow)
        return launchThread (juce::Thread::Priority::normal);

    run();
    // The window calls this itself after a launched thread; the direct path has to do it here.
    threadComplete (false);
}

void WriteHardwareBankToDisk::threadComplete (bool)
{
    if (onFinished != nullptr)
        onFinished (written.load());
}
