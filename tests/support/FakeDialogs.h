#pragma once

#include "QuorDialogs.h"

#include <vector>

/** Dialogs that record the boxes they open, with or without a display, and close them when told. */
struct FakeDialogs final : QuorDialogs
{
    bool display = true;
    juce::StringArray shown;                        // every box opened, as "title|text"
    std::vector<std::function<void()>> openBoxes;   // how to close each box still open

    void closeAll()
    {
        auto closing = std::move (openBoxes);
        openBoxes.clear();

        for (auto& close : closing)
            close();
    }

protected:
    bool hasDisplay() override    { return display; }

    void openMessageBox (Kind, const juce::String& title, const juce::String& text, std::function<void()> closed) override
    {
        shown.add (title + "|" + text);
        openBoxes.push_back (std::move (closed));
    }
};
