#pragma once

/** Hears of the changes of a LibrarianState, on the message thread, once per change. Each call
    comes after the state has changed, so a listener reads the new state from it. */
class LibrarianStateListener
{
public:
    virtual ~LibrarianStateListener() = default;

    /** Another preset file is the one loaded in the editor. */
    virtual void loadedPresetFileChanged() {}
    /** The row of the bank table or of the library table marked as loaded changed. */
    virtual void activeRowsChanged() {}
    /** Bank slot 0..15 was marked changed, or no longer is. */
    virtual void slotModifiedChanged (int /*slot*/) {}
    /** Whether the bank folder mirrors the instrument's bank, or has ever done so, changed. */
    virtual void bankSyncChanged() {}
    /** The editor's preset selector is to list its folder again. */
    virtual void presetListRequested() {}
    /** The editor's preset selector is to show the loaded preset again. */
    virtual void presetSelectionRequested() {}
};
