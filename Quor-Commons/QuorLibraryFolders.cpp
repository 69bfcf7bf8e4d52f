/*
 * Works out a product's folders under the user's application data and creates them on disk before
 * handing them back.
 */
#include "QuorLibraryFolders.h"

juce::File QuorLibraryFolders::getApplicationFolder (const juce::String& productName)
{
    auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #if JUCE_MAC
    // On macOS JUCE gives ~/Library here, so Application Support has to be added.
    return appData.getChildFile ("Application Support").getChildFile ("Quor Inc.").getChildFile (productName);
   #else
    return appData.getChildFile ("Quor Inc.").getChildFile (productName);
   #endif
}

QuorLibraryFolders QuorLibraryFolders::createFor (const juce::String& productName)
{
    QuorLibraryFolders folders;
    folders.appFolder = getApplicationFolder (productName);
    folders.hardwareBankFolder = folders.appFolder.getChildFile ("Hardware bank");
    folders.libraryFolder = folders.appFolder.getChildFile ("Presets Library");
    folders.userFolder = folders.libraryFolder.getChildFile ("User");

    // libraryFolder needs no entry: createDirectory makes missing parents, so creating userFolder
    // creates it too.
    for (auto& folder : { folders.appFolder, folders.hardwareBankFolder, folders.userFolder })
        folder.createDirectory();

    return folders;
}
