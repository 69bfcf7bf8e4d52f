#pragma once

#include "QuorPortHandlerNames.h"

/** The Tembrel's port-handler texts. Plug-ins and programs of other builds meet by them: never change one. */
inline QuorPortHandlerNames tembrelPortHandlerNames()
{
    return { "Tembrel MidiPorthandler pipe", "TembrelEditorUID", "TembrelMidiPortHandler : activeSense" };
}
