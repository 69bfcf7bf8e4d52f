#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** What the standalone does once its probe has found a plug-in editor: tell the user, then quit.
    Tests pass their own. */
class QuorProbeActions
{
public:
    virtual ~QuorProbeActions() = default;

    /** Shows a box with an OK button, which blocks the application until it is dismissed. */
    virtual void showModalWarning (const juce::String& title, const juce::String& text) = 0;
    /** Ends the application, once the box is dismissed. */
    virtual void quit() = 0;

    /** The framework's native box and the application's quit. */
    static std::unique_ptr<QuorProbeActions> createForThisMachine();
};
