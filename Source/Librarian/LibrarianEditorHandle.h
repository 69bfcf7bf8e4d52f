#pragma once

/** What the librarian asks of the editor it is shown in, on the message thread. The librarian
    owns this and the editor implements it, so the librarian needs none of the editor's code. */
class LibrarianEditorHandle
{
public:
    virtual ~LibrarianEditorHandle() = default;

    /** Shows the sync warning in place of any overlay. */
    virtual void warnAboutSync() = 0;
};
