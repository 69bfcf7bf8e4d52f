#pragma once

#include <juce_core/juce_core.h>

/** What the updater engine tells its window; every call arrives on the message thread. */
class FirmwareUpdaterCallback
{
public:
    virtual ~FirmwareUpdaterCallback() = default;

    /** A state change is starting; `from` is "none" when there was no current state. */
    virtual void stateChanged (const juce::String& from, const juce::String& to) = 0;
    virtual void updateTextField (const juce::String& componentId, const juce::String& text, bool visible) = 0;
    virtual void updateButton (const juce::String& componentId, const juce::String& text, bool enabled) = 0;
    virtual void print (const juce::String& text) = 0;
    virtual void downloadingProgress (double fraction) = 0;
};
