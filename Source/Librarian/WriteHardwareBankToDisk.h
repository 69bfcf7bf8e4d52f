#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_basics/juce_audio_basics.h>

/** Writes a received bank into the "Hardware bank" folder as its 16 slot files, on its own
    thread, while a small window shows the progress. */
class WriteHardwareBankToDisk : public juce::ThreadWithProgressWindow
{
public:
    WriteHardwareBankToDisk (const juce::File& bankFolder, const juce::MidiMessage& bankDump);
    ~WriteHardwareBankToDisk() override;

    void run() override;

    /** Whether every slot file was written (after `runThread`). */
    bool succeeded() const noexcept    { return written; }

private:
    juce::File bankFolder;
    juce::MidiMessage bankDump;
    std::atomic<bool> written { false };
};
