#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <array>

#include "BankDump.h"
#include "LibrarianStateListener.h"

/** What the librarian's tables, the editor and the processor share about the librarian: the
    preset file loaded in the editor, the rows of the bank and library tables marked as loaded,
    the bank slots changed since they were last sent (kept in the settings across sessions),
    whether the bank folder mirrors the instrument's bank, and the requests to the editor's preset
    selector. Listeners hear of each change; a call that changes nothing tells no one.
    Message thread only. */
class LibrarianState
{
public:
    static constexpr int numSlots = BankDump::numSlots;

    /** Reads the changed slots from `settings`, which outlives the state; they are stored there again when it goes. */
    explicit LibrarianState (juce::PropertiesFile& settings);
    ~LibrarianState();

    void addListener (LibrarianStateListener* listener);
    void removeListener (LibrarianStateListener* listener);

    juce::File getLoadedPresetFile() const    { return loadedPresetFile; }
    void setLoadedPresetFile (const juce::File& file);

    /** Rows are -1 for none. */
    int getActiveBankRow() const noexcept       { return activeBankRow; }
    int getActiveLibraryRow() const noexcept    { return activeLibraryRow; }
    void setActiveRows (int bankRow, int libraryRow);
    void setActiveBankRow (int bankRow);

    /** False for a slot outside 0..15. */
    bool isSlotModified (int slot) const noexcept;
    /** A slot outside 0..15 is ignored. */
    void setSlotModified (int slot, bool modified);
    /** How often slot 0..15 was marked changed, a mark of a slot already marked included: a
        sender tells by it whether the slot changed again while its dump was on its way. */
    juce::uint32 getSlotChangeCount (int slot) const noexcept;
    void clearModifiedSlots();
    /** Writes one slot's flag into the stored set, whatever the flag held here says. */
    void storeSlotModified (int slot, bool modified);

    /** A received bank has been written into the bank folder: the folder mirrors the instrument's bank. */
    bool isBankSynced() const noexcept    { return bankSynced; }
    void setBankSynced (bool synced);
    /** A received bank has been written into the bank folder at least once. */
    bool isBankSyncedOnce() const noexcept    { return bankSyncedOnce; }
    void setBankSyncedOnce (bool synced);

    /** The editor's preset selector is to list its folder again; every call is a request. */
    void presetListChanged();
    /** The editor's preset selector is to show the loaded preset again; every call is a request. */
    void presetSelectionChanged();

private:
    void readModifiedSlots();
    void storeModifiedSlots();
    std::unique_ptr<juce::XmlElement> readStoredFlags() const;

    template <typename Callback>
    void notify (Callback&& callback)
    {
        // A listener may remove another, or itself, while it is told: each is told only while it listens.
        const auto toTell = listeners;

        for (auto* listener : toTell)
            if (listeners.contains (listener))
                callback (*listener);
    }

    juce::PropertiesFile& settings;
    juce::Array<LibrarianStateListener*> listeners;
    juce::File loadedPresetFile;
    int activeBankRow = -1, activeLibraryRow = -1;
    std::array<bool, numSlots> modifiedSlots {};
    std::array<juce::uint32, numSlots> slotChangeCounts {};
    bool bankSynced = false, bankSyncedOnce = false;

    JUCE_DECLARE_NON_COPYABLE (LibrarianState)
};
