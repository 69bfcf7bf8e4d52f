#pragma once

#include "MainComponent.h"
#include "MainWindow.h"
#include "SyntheticArchives.h"
#include "UpdaterTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The updater's window in tests, on the private X server of XvfbEnvironment.cpp. */
namespace updatergui
{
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

    template <typename Type>
    Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& matches)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && matches (*typed))
                return typed;

            if (auto* found = findChild<Type> (*child, matches))
                return found;
        }

        return nullptr;
    }

    /** The child found, or an exception that fails the test. */
    template <typename Type>
    Type& existing (Type* found, const juce::String& what)
    {
        if (found == nullptr)
            throw std::runtime_error (("no " + what).toStdString());

        return *found;
    }

    inline juce::Label& label (juce::Component& parent, const juce::String& id)
    {
        return existing (findChild<juce::Label> (parent, [&] (juce::Label& l) { return l.getComponentID() == id || l.getName() == id; }),
                         "label " + id);
    }

    inline juce::Button* findButton (juce::Component& parent, const juce::String& text)
    {
        return findChild<juce::Button> (parent, [&] (juce::Button& b) { return b.getButtonText() == text; });
    }

    inline juce::Button& button (juce::Component& parent, const juce::String& text)
    {
        return existing (findButton (parent, text), "button " + text);
    }

    inline juce::ComboBox& comboBox (juce::Component& parent, const juce::String& name)
    {
        return existing (findChild<juce::ComboBox> (parent, [&] (juce::ComboBox& b) { return b.getName() == name; }), "combo box " + name);
    }

    /** A press and release of the left mouse button on the middle of `target`, as the window
        system hands them to the window. */
    inline void click (juce::Component& target)
    {
        auto* peer = target.getPeer();
        jassert (peer != nullptr);
        auto position = peer->globalToLocal (target.getScreenBounds().getCentre().toFloat());
        auto time = juce::Time::currentTimeMillis();

        for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time++);
    }

    /** Calls `show`, which returns only when its modal dialog has closed, while `act` works the
        dialog; a dialog that `act` leaves open is closed after a few seconds. */
    inline void whileModal (const std::function<void()>& show, const std::function<void (juce::Component& dialog)>& act)
    {
        juce::MessageManager::callAsync ([act]
        {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                act (*modal);
        });

        juce::Timer::callAfterDelay (5000, []
        {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (-1);
        });

        show();
    }

    /** The alert window that is up, if any. */
    inline juce::AlertWindow* alert()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    /** Keeps a picture of `component` as a test artefact under the build tree. */
    inline void screenshot (juce::Component& component, const juce::String& name)
    {
        testsupport::runMessageLoopFor (100);   // the progress bar follows its value on a timer

        auto file = juce::File (UPDATER_SCREENSHOT_DIR).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();

        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds()), out);
    }

    inline void writeArchive (const juce::File& folder, const juce::String& version, const juce::MemoryBlock& image)
    {
        synthetic::write (folder.getChildFile ("tembrel-fw-" + version + ".qfw"), synthetic::archive (version, image));
    }
}
