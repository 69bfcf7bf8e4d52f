#pragma once

#include "QuorProbeActions.h"

#include <vector>

/** What the standalone does once it has found a plug-in editor, recorded as "title|text" and "quit". */
struct RecordedProbeActions final : QuorProbeActions
{
    std::vector<juce::String>& log;
    explicit RecordedProbeActions (std::vector<juce::String>& l) : log (l) {}
    void showModalWarning (const juce::String& title, const juce::String& text) override    { log.push_back (title + "|" + text); }
    void quit() override                                                                     { log.push_back ("quit"); }
};
