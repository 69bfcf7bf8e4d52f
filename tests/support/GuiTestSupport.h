#pragma once

#include "QuorFileWriter.h"
#include "TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <set>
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

    /** A press and release of the left mouse button at `position` of `target`, as the window
        system hands them to the window. */
    inline void clickAt (juce::Component& target, juce::Point<int> position)
    {
        auto* peer = target.getPeer();
        jassert (peer != nullptr);
        auto where = peer->globalToLocal (target.localPointToGlobal (position).toFloat());
        auto time = juce::Time::currentTimeMillis();

        for (auto mods : { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time++);
    }

    /** A click on the middle of `target`. */
    inline void click (juce::Component& target)
    {
        clickAt (target, target.getLocalBounds().getCentre());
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

    /** Keeps `image` as a PNG test artefact. */
    inline bool writePng (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (image, png);
        file.getParentDirectory().createDirectory();
        return QuorFileWriter::replaceWithData (file, png.getData(), png.getDataSize());
    }

    /** Writes a picture of `component` to `file`; the picture is returned too. */
    inline juce::Image writeScreenshot (juce::Component& component, const juce::File& file)
    {
        auto image = component.createComponentSnapshot (component.getLocalBounds());
        writePng (image, file);
        return image;
    }

    /** Distinct colours on a coarse grid: a drawn panel has many, a blank window one or two. */
    inline int distinctColours (const juce::Image& image)
    {
        std::set<juce::uint32> colours;
        for (int y = 0; y < image.getHeight(); y += 5)
            for (int x = 0; x < image.getWidth(); x += 5)
                colours.insert (image.getPixelAt (x, y).getARGB());
        return (int) colours.size();
    }
}
