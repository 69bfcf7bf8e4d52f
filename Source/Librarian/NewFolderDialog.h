#pragma once

class PanelLibrarian;

/** Asks for the name of a new library folder and creates it inside the folder selected in the
    browser (or the library root), refusing empty and taken names. */
class NewFolderDialog
{
public:
    static void open (PanelLibrarian& librarian);
};
