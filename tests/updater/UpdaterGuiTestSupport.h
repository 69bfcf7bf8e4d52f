#pragma once

#include "GuiTestSupport.h"
#include "MainComponent.h"
#include "MainWindow.h"
#include "SyntheticArchives.h"
#include "UpdaterTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The updater's window in tests, on the private X server of XvfbEnvironment.cpp. */
namespace updatergui
{
    using namespace guitest;

    using Window = QuorFirmwareUpdaterApplication::MainWindow;

    inline juce::File home()           { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }
    inline juce::File desktop()        { return home().getChildFile ("Desktop"); }
    inline juce::File programFolder()  { return home().getChildFile ("program"); }

    /** The application's log file for the Tembrel. */
    inline juce::File logFile()
    {
        return juce::FileLogger::getSystemLogFileFolder().getChildFile ("Quor Firmware Updater").getChildFile ("qfu-tembrel");
    }

    /** A program in the test's home (archives and definitions go beside it), the desktop of the
        home, the virtual ports and the waits given; quitting is counted. */
    inline MainComponent::Environment environment (std::atomic<int>& quits, FirmwareUpdater::Timing timing = {})
    {
        MainComponent::Environment env;
        env.program = programFolder().getChildFile ("Tembrel Firmware Updater");
        env.desktop = desktop();
        env.ports = QuorMidiPortSystem::createForThisMachine();
        env.timing = timing;
        env.quit = [&quits] { ++quits; };
        return env;
    }

    inline bool runUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return testsupport::runMessageLoopUntil (condition, timeoutMs);
    }

    /** Keeps a picture of `component` as a test artefact under the build tree. */
    inline void screenshot (juce::Component& component, const juce::String& name)
    {
        testsupport::runMessageLoopFor (100);   // the progress bar follows its value on a timer
        writeScreenshot (component, juce::File (UPDATER_SCREENSHOT_DIR).getChildFile (name + ".png"));
    }

    inline void writeArchive (const juce::File& folder, const juce::String& version, const juce::MemoryBlock& image)
    {
        synthetic::write (folder.getChildFile ("tembrel-fw-" + version + ".qfw"), synthetic::archive (version, image));
    }
}
