#pragma once

#include "QuorCommandIds.h"

namespace juce { class Component; }

/** What the processor may ask of its open editor, on the message thread. The processor's
    library stays free of GUI code; the editor base implements this. */
class QuorEditorHandle : public QuorCommandIds
{
public:
    virtual ~QuorEditorHandle() = default;

    /** Shows (false) or removes (true) the inactive-instance state. */
    virtual void setUiActive (bool active) = 0;
    /** The editor's component, to post commands to. */
    virtual juce::Component& getEditorComponent() = 0;
    /** A global-settings dump was taken into the settings: the editor refreshes what shows them. */
    virtual void globalSettingsArrived() = 0;
    /** The device watch reopened the instrument's input and output. */
    virtual void instrumentPortsReopened() {}
    /** The device watch read the port lists afresh. */
    virtual void midiPortsRescanned() {}
};
