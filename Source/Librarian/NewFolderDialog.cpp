/*
 * Prompts for a folder name, makes it legal and creates that folder under the browser's selection,
 * warning in a box when this is not possible. The prompt answers through a callback, which then
 * runs the creation step; that step can also be called directly with a name.
 */
#include "NewFolderDialog.h"

#include "FileTreeBrowser.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "Presetsbrowser.h"
#include "QuorConverters.h"
#include "QuorFolderListing.h"

const char* const NewFolderDialog::errorTitle = "Error : Quor Tembrel";
const char* const NewFolderDialog::invalidNameText = "The name you entered is invalid.\nPlease choose a different name.";
const char* const NewFolderDialog::takenNameText = "The folder name you are using already exists.\nPlease choose a different name.";

void NewFolderDialog::open (PanelLibrarian& librarian)
{
    librarian.getProcessor().getDialogs().askText ("New Folder", "Please enter a name for the folder:", {},
                                               [safe = juce::Component::SafePointer<PanelLibrarian> (&librarian)] (std::optional<juce::String> name)
                                               {
                                                   // The answer can come after the panel has gone, and
                                                   // a cancelled box gives no name; in both cases
                                                   // nothing is created.
                                                   if (name.has_value() && safe != nullptr)
                                                       create (*safe, *name);
                                               });
}

void NewFolderDialog::create (PanelLibrarian& librarian, const juce::String& enteredName)
{
    auto& browser = librarian.getPresetsBrowser();
    auto& dialogs = librarian.getProcessor().getDialogs();
    const auto name = QuorConverters::createLegalPresetName (enteredName);
    const auto selected = browser.getTree().getSelectedFile (0);
    // A selected file, or no selection, falls back to the library root.
    const auto parent = selected.isDirectory() ? selected : browser.getLibraryRoot();
    const auto target = QuorFolderListing::entryNamed (parent, name);

    if (name.isEmpty())
        dialogs.showWarning (errorTitle, invalidNameText);
    else if (target.exists())
        dialogs.showWarning (errorTitle, takenNameText);
    else if (! target.createDirectory())
        dialogs.showWarning (errorTitle, "The folder \"" + name + "\" could not be created.");

    // This also runs after a warning, so a folder that appeared on disk meanwhile gets listed.
    browser.refreshFolders();
    librarian.startTimer (PanelLibrarian::browseBackTimer, 200);
}
