#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuitSignals;
class SingleInstanceLock;

/** The editor and librarian as an application without a host: one window showing the panel of
    a processor of its own, which talks to the instrument through the MIDI ports. */
class TembrelEditorApplication final : public juce::JUCEApplication
{
public:
    class MainWindow;

    TembrelEditorApplication();
    ~TembrelEditorApplication() override;

    const juce::String getApplicationName() override       { return "Tembrel Editor Standalone"; }
    const juce::String getApplicationVersion() override    { return "2.0.0"; }
    /** One standalone per user all the same: see SingleInstanceLock, which initialise takes. */
    bool moreThanOneInstanceAllowed() override             { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override                     { quit(); }

    /** Where the running standalone keeps its lock: beside its settings file. */
    static juce::File getLockFile();

private:
    std::unique_ptr<SingleInstanceLock> instanceLock;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<MainWindow> mainWindow;
};
