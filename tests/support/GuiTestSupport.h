#pragma once

#include "QuorFileWriter.h"
#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <stdexcept>

/** Finding, clicking and photographing components in tests that draw on the private X server of
    XvfbEnvironment.cpp. */
namespace guitest
{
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

    /** Writes a picture of `component` to `file` (a test artefact); the picture is returned too. */
    inline juce::Image writeScreenshot (juce::Component& component, const juce::File& file)
    {
        auto image = component.createComponentSnapshot (component.getLocalBounds());
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        file.getParentDirectory().createDirectory();
        QuorFileWriter::replaceWithData (file, png.getData(), png.getDataSize());
        return image;
    }
}
