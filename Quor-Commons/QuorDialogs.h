#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** The message boxes the processor shows; tests pass their own. Never blocks the caller. */
class QuorDialogs
{
public:
    virtual ~QuorDialogs() = default;
    virtual void showInformation (const juce::String& title, const juce::String& text) = 0;
    virtual void showWarning (const juce::String& title, const juce::String& text) = 0;

    /** The framework's own boxes, shown on the message thread. */
    static std::shared_ptr<QuorDialogs> createForThisMachine();
};
