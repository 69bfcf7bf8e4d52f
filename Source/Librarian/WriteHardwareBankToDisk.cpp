#include "WriteHardwareBankToDisk.h"

// Skeleton.
WriteHardwareBankToDisk::WriteHardwareBankToDisk (const juce::File& folder, const juce::MidiMessage& dump)
    : juce::ThreadWithProgressWindow ("Writing to disk...", true, false, 10000, {}, nullptr),
      bankFolder (folder), bankDump (dump) {}

WriteHardwareBankToDisk::~WriteHardwareBankToDisk() = default;

void WriteHardwareBankToDisk::run() {}
