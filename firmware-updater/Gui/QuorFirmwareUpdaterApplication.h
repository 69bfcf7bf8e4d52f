#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SingleInstanceLock;

/** The Tembrel Firmware Updater: one window that leads the user through a firmware update, and
    a log file of everything that happens. */
class QuorFirmwareUpdaterApplication final : public juce::JUCEApplication
{
public:
    class MainWindow;

    QuorFirmwareUpdaterApplication();
    ~QuorFirmwareUpdaterApplication() override;

    const juce::String getApplicationName() override       { return "Tembrel Firmware Updater"; }
    const juce::String getApplicationVersion() override    { return "1.0.2"; }
    /** One updater per user all the same: see SingleInstanceLock, which initialise takes. */
    bool moreThanOneInstanceAllowed() override             { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override                     { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

    /** Where the running updater keeps its lock: in the user's own folder, beside its log. */
    static juce::File getLockFile();

private:
    std::unique_ptr<SingleInstanceLock> instanceLock;
    std::unique_ptr<MainWindow> mainWindow;
};
