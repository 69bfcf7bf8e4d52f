#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editors' look, made JUCE's default while any editor of the process holds it (through
    juce::SharedResourcePointer), so that menus, alert boxes, tooltips and choosers draw in it too.
    A plug-in binary carries its own JUCE: the host and other plug-ins keep their looks. */
class DefaultLookAndFeel
{
public:
    DefaultLookAndFeel()
        : previousDefault (&juce::LookAndFeel::getDefaultLookAndFeel())
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~DefaultLookAndFeel()
    {
        // Leaves alone a default someone else set meanwhile; a previous one since deleted gives JUCE's own.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
            juce::LookAndFeel::setDefaultLookAndFeel (previousDefault.get());
    }

private:
    juce::LookAndFeel_V2 lookAndFeel;
    juce::WeakReference<juce::LookAndFeel> previousDefault;

    JUCE_DECLARE_NON_COPYABLE (DefaultLookAndFeel)
};
