#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** The desktop's file manager and trash, as the librarian uses them; tests pass their own. */
class QuorFileManager
{
public:
    virtual ~QuorFileManager() = default;

    /** Shows `fileOrFolder` in the file manager: a folder opened, a file in its folder. The path
        goes to the file manager as one argument, never through a shell. */
    virtual bool reveal (const juce::File& fileOrFolder) = 0;
    /** Moves a file or a folder (with its contents) to the desktop's trash. */
    virtual bool moveToTrash (const juce::File& fileOrFolder) = 0;

    static std::shared_ptr<QuorFileManager> createForThisMachine();
};
