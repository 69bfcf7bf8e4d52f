/*
 * Holds the librarian's shared values in memory and tells listeners of a change once the new value
 * is in place; a setter given the value it already holds returns before notifying. The flags of
 * modified slots are read from the settings at construction and written back as a whole at
 * destruction, while storeSlotModified edits the stored set alone. The preset list and selection
 * requests keep no state, so each call is passed on.
 */
#include "LibrarianState.h"

#include "QuorSettingsFile.h"
#include "TembrelSettingsKeys.h"

LibrarianState::LibrarianState (juce::PropertiesFile& settingsFile) : settings (settingsFile)
{
    readModifiedSlots();
}

LibrarianState::~LibrarianState()
{
    storeModifiedSlots();
}

void LibrarianState::addListener (LibrarianStateListener* listener)       { listeners.addIfNotAlreadyThere (listener); }
void LibrarianState::removeListener (LibrarianStateListener* listener)    { listeners.removeFirstMatchingValue (listener); }

//==============================================================================
void LibrarianState::setLoadedPresetFile (const juce::File& file)
{
    if (file == loadedPresetFile)
        return;

    loadedPresetFile = file;
    notify ([] (auto& l) { l.loadedPresetFileChanged(); });
}

void LibrarianState::setActiveRows (int bankRow, int libraryRow)
{
    // Both rows are compared and set together, so moving the mark from one table to the other is
    // told once.
    if (bankRow == activeBankRow && libraryRow == activeLibraryRow)
        return;

    activeBankRow = bankRow;
    activeLibraryRow = libraryRow;
    notify ([] (auto& l) { l.activeRowsChanged(); });
}

void LibrarianState::setActiveBankRow (int bankRow)
{
    setActiveRows (bankRow, activeLibraryRow);
}

//==============================================================================
bool LibrarianState::isSlotModified (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, numSlots) && modifiedSlots[(size_t) slot];
}

void LibrarianState::setSlotModified (int slot, bool modified)
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return;

    // Counted before the early return below, so that marking a slot already marked still raises
    // the count. Marking a clear slot twice adds 2 to its count but tells listeners once; clearing
    // leaves the count as it is.
    if (modified)
        ++slotChangeCounts[(size_t) slot];

    if (modifiedSlots[(size_t) slot] == modified)
        return;

    modifiedSlots[(size_t) slot] = modified;
    notify ([slot] (auto& l) { l.slotModifiedChanged (slot); });
}

juce::uint32 LibrarianState::getSlotChangeCount (int slot) const noexcept
{
    return juce::isPositiveAndBelow (slot, numSlots) ? slotChangeCounts[(size_t) slot] : 0;
}

void LibrarianState::clearModifiedSlots()
{
    // Listeners hear only of the slots that were marked, and the change counts stay as they are.
    for (int slot = 0; slot < numSlots; ++slot)
        setSlotModified (slot, false);
}

void LibrarianState::readModifiedSlots()
{
    // With nothing readable stored, every slot starts unmodified, as does a slot without an
    // attribute in the stored set.
    auto stored = readStoredFlags();

    for (int slot = 0; slot < numSlots; ++slot)
        modifiedSlots[(size_t) slot] = stored != nullptr && stored->getBoolAttribute (juce::String (slot), false);
}

void LibrarianState::storeModifiedSlots()
{
    // The set is built anew from the flags in memory, so it replaces whatever storeSlotModified
    // wrote before.
    juce::XmlElement flags (TembrelSettingsKeys::modifiedRows);

    for (int slot = 0; slot < numSlots; ++slot)
        flags.setAttribute (juce::String (slot), modifiedSlots[(size_t) slot] ? 1 : 0);

    settings.setValue (TembrelSettingsKeys::modifiedRows, &flags);
    settings.saveIfNeeded();
}

std::unique_ptr<juce::XmlElement> LibrarianState::readStoredFlags() const
{
    // Through the guard, whatever settings file this is: the value is the user's file's text.
    return QuorXmlGuard::parse (QuorSettingsFile::getText (settings, TembrelSettingsKeys::modifiedRows), QuorSettingsFile::limits);
}

void LibrarianState::storeSlotModified (int slot, bool modified)
{
    // Starts from the stored set, not from the flags in memory, so that the other slots keep their
    // stored values.
    auto flags = readStoredFlags();

    if (flags == nullptr)
        flags = std::make_unique<juce::XmlElement> (TembrelSettingsKeys::modifiedRows);

    flags->setAttribute (juce::String (slot), modified ? 1 : 0);
    settings.setValue (TembrelSettingsKeys::modifiedRows, flags.get());
    settings.saveIfNeeded();
}

//==============================================================================
void LibrarianState::setBankSynced (bool synced)
{
    if (synced == bankSynced)
        return;

    bankSynced = synced;
    notify ([] (auto& l) { l.bankSyncChanged(); });
}

void LibrarianState::setBankSyncedOnce (bool synced)
{
    if (synced == bankSyncedOnce)
        return;

    bankSyncedOnce = synced;
    notify ([] (auto& l) { l.bankSyncChanged(); });
}

//==============================================================================
void LibrarianState::presetListChanged()
{
    notify ([] (auto& l) { l.presetListRequested(); });
}

void LibrarianState::presetSelectionChanged()
{
    notify ([] (auto& l) { l.presetSelectionRequested(); });
}
