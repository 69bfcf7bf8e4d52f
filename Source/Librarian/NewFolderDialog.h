#pragma once

#include <juce_core/juce_core.h>

class PanelLibrarian;

/** Asks for the name of a new library folder and creates it inside the folder selected in the
    browser (or the library root), refusing empty and taken names. */
class NewFolderDialog
{
public:
    static void open (PanelLibrarian& librarian);

    /** Creates the folder `enteredName` (made legal) in the browser's selected folder or the
        library root; says so in a box when the name is empty or taken, or creating fails. */
    static void create (PanelLibrarian& librarian, const juce::String& enteredName);

    /** The boxes shared with renaming a folder. */
    static const char* const errorTitle;
    static const char* const invalidNameText;
    static const char* const takenNameText;
};
