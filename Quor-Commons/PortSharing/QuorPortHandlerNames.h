#pragma once

#include <juce_core/juce_core.h>

/** The texts by which a product's plug-ins and its port-handler program find and recognise each
    other; the product names them, both ends use the same. */
struct QuorPortHandlerNames
{
    /** The pipe the program serves when started without arguments; a plug-in's own pipe adds to it. */
    juce::String pipeName;
    /** The framework's child-process id, on the program's command line in the child-process mode. */
    juce::String childProcessId;
    /** What the program sends its plug-in while it serves a pipe. */
    juce::String keepAliveText;
};
