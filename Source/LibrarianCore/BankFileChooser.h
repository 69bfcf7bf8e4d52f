#pragma once

#include "QuorDialogs.h"

#include <juce_data_structures/juce_data_structures.h>
#include <functional>
#include <memory>

/** The bank files the user saves and restores: asks for the file, checks it, reads or writes
    it and remembers its folder. Every answer comes later, on the message thread. */
class BankFileChooser
{
public:
    static constexpr const char* errorTitle = "Error : Quor Tembrel";

    /** `dialogs` is the owner's pointer, read at each question: the owner may replace the dialogs.
        Bank file dialogs open in the folder last used, or in `fallbackFolder`. */
    BankFileChooser (const std::shared_ptr<QuorDialogs>& dialogs, juce::PropertiesFile& settings, const juce::File& fallbackFolder);
    /** Not from a temporary pointer, which would be gone by the first question. */
    BankFileChooser (std::shared_ptr<QuorDialogs>&&, juce::PropertiesFile&, const juce::File&) = delete;

    /** Asks where to save a complete bank and writes it there; anything else is refused with a message. */
    void save (const juce::MemoryBlock& bank);
    /** Asks for a bank file; a complete bank reaches `loaded`, anything else is refused with a message. */
    void load (std::function<void (const juce::MemoryBlock&)> loaded);

private:
    void chooseTarget (const juce::MemoryBlock& bank);
    void write (const juce::File& target, const juce::MemoryBlock& bank);
    void read (const juce::File& chosen, const std::function<void (const juce::MemoryBlock&)>& loaded);
    void rememberFolder (const juce::File& file);
    juce::File lastFolder() const;

    const std::shared_ptr<QuorDialogs>& dialogs;
    juce::PropertiesFile& settings;
    const juce::File fallbackFolder;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BankFileChooser)
    JUCE_DECLARE_NON_COPYABLE (BankFileChooser)
};
