#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <functional>

/** Writes a received bank into the "Hardware bank" folder as its 16 slot files, on its own
    thread, while a small window shows the progress. The 16 are replaced together, under a lock
    that other programs on the same library hold too, so a failing disk or another program's
    write never leaves a slot empty, doubled or from another bank. */
class WriteHardwareBankToDisk : public juce::ThreadWithProgressWindow
{
public:
    WriteHardwareBankToDisk (const juce::File& bankFolder, const juce::MidiMessage& bankDump);
    ~WriteHardwareBankToDisk() override;

    void run() override;

    /** Writes the bank: behind the progress window on its own thread, or at once on this thread
        where no window can be shown. `finished` runs on the message thread with the outcome. */
    void start (bool withProgressWindow, std::function<void (bool succeeded)> finished);

    /** Whether every slot file was written (after `runThread`). */
    bool succeeded() const noexcept    { return written; }

private:
    void threadComplete (bool userPressedCancel) override;

    juce::File bankFolder;
    juce::MidiMessage bankDump;
    std::atomic<bool> written { false };
    std::function<void (bool)> onFinished;
};
