#pragma once

#include <juce_core/juce_core.h>

/** The product's folders under the user's application data: its own (settings, port-handler
    program, categories), the hardware bank's, the preset library's with its user folder, and the
    folder the preset selector lists. A value: a copy never changes behind its holder's back. */
class QuorLibraryFolders
{
public:
    QuorLibraryFolders() = default;

    /** The folders of `productName`, made on disk when missing; the preset selector starts at none. */
    static QuorLibraryFolders createFor (const juce::String& productName);
    static juce::File getApplicationFolder (const juce::String& productName);

    const juce::File& getAppFolder() const noexcept               { return appFolder; }
    const juce::File& getLibraryFolder() const noexcept           { return libraryFolder; }
    const juce::File& getUserFolder() const noexcept              { return userFolder; }
    const juce::File& getHardwareBankFolder() const noexcept      { return hardwareBankFolder; }
    const juce::File& getPresetSelectorFolder() const noexcept    { return presetSelectorFolder; }
    void setPresetSelectorFolder (const juce::File& folder)       { presetSelectorFolder = folder; }

private:
    juce::File appFolder, libraryFolder, userFolder, hardwareBankFolder, presetSelectorFolder;
};
