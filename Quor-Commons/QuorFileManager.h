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

    /** Starts a program by argument list, never through a shell, as a process of its own that
        nothing here waits for and that leaves no zombie behind; false when it cannot be started. */
    static bool startDetached (const juce::StringArray& arguments);
};
