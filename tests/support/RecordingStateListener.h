#pragma once

#include "LibrarianState.h"

/** Listens to a librarian's state for as long as it lives and writes down what it was told, in order. */
struct RecordingStateListener final : LibrarianStateListener
{
    explicit RecordingStateListener (LibrarianState& stateToHear) : state (stateToHear)    { state.addListener (this); }
    ~RecordingStateListener() override    { state.removeListener (this); }

    bool heard (const juce::String& what) const    { return told.contains (what); }

    void loadedPresetFileChanged() override          { told.add ("loaded file"); }
    void activeRowsChanged() override                { told.add ("active rows"); }
    void slotModifiedChanged (int slot) override     { told.add ("slot " + juce::String (slot)); }
    void bankSyncChanged() override                  { told.add ("bank sync"); }
    void presetListRequested() override              { told.add ("list"); }
    void presetSelectionRequested() override         { told.add ("selection"); }

    LibrarianState& state;
    juce::StringArray told;
};
