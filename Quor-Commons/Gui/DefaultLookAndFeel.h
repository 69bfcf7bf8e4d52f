#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editors' look for every component without one of its own, shared by all editors of the
    process through juce::SharedResourcePointer. Each editor applies it to itself: it is never made
    the process-wide default, which in a plug-in would restyle the host's other plug-ins. */
class DefaultLookAndFeel
{
public:
    juce::LookAndFeel_V2 lookAndFeel;
};
