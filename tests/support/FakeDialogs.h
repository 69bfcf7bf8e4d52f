#pragma once

#include "QuorDialogs.h"

/** Dialogs that only record what they were asked to show. */
struct FakeDialogs final : QuorDialogs
{
    juce::StringArray shown;
    void showInformation (const juce::String& title, const juce::String& text) override    { shown.add (title + "|" + text); }
    void showWarning (const juce::String& title, const juce::String& text) override        { shown.add (title + "|" + text); }
};
