#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

/** The message boxes the processor shows, free of GUI code: their windows are drawn by the GUI
    library's implementation, and tests pass their own. Asked from any thread, it never blocks
    the caller, opens no window where there is no display (it writes a line instead), and keeps
    at most one box of the same kind and text open however often it is asked: whatever the
    instrument sends, windows never pile up. */
class QuorDialogs : public std::enable_shared_from_this<QuorDialogs>
{
public:
    enum class Kind { information, warning };

    virtual ~QuorDialogs() = default;

    void showInformation (const juce::String& title, const juce::String& text)    { show (Kind::information, title, text); }
    void showWarning (const juce::String& title, const juce::String& text)        { show (Kind::warning, title, text); }

    //==============================================================================
    // Questions the editor asks on the message thread. None waits for the answer: each answer
    // comes later through its callback, on the message thread; without a display every question
    // is answered at once as cancelled.
    enum class FileMode { openFile, saveFile, chooseFolder };

    struct FileRequest
    {
        FileMode mode = FileMode::openFile;
        juce::String title;
        juce::File start;          // the folder or the proposed file
        juce::String filter;       // e.g. "*.syx"
    };

    /** An empty file means cancelled. A save chooser does not ask about overwriting: the caller
        does, once it knows the file it will really write. */
    void chooseFile (const FileRequest& request, std::function<void (const juce::File&)> chosen);
    /** OK (true) or Cancel (false). */
    void confirm (const juce::String& title, const juce::String& text, std::function<void (bool)> answered);
    /** Where a text box puts its prompt: as a line of its own above the editor, or as the editor's label. */
    enum class PromptPlace { aboveEditor, editorLabel };

    /** A one-line text, or nothing when cancelled. */
    void askText (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                  std::function<void (std::optional<juce::String>)> answered,
                  PromptPlace place = PromptPlace::aboveEditor);

    /** Boxes for a process without windows: each message becomes a line, each question is cancelled. */
    static std::shared_ptr<QuorDialogs> createWithoutDisplay();

protected:
    /** Whether a question may be asked now: on the message thread, with a display. */
    bool canAsk();

    /** On the message thread: whether a window can be shown at all. */
    virtual bool hasDisplay() = 0;

    /** On the message thread, with a display: opens a box without waiting for it; `closed` is to
        be called once the box has gone. */
    virtual void openMessageBox (Kind kind, const juce::String& title, const juce::String& text, std::function<void()> closed) = 0;

    /** On the message thread, with a display: the questions above, answered later through the
        callback. Dialogs that cannot ask answer them as cancelled. */
    virtual void openFileChooser (const FileRequest&, std::function<void (const juce::File&)> chosen)    { chosen ({}); }
    virtual void openConfirmBox (const juce::String&, const juce::String&, std::function<void (bool)> answered)    { answered (false); }
    virtual void openTextBox (const juce::String&, const juce::String&, const juce::String&, PromptPlace,
                              std::function<void (std::optional<juce::String>)> answered)    { answered (std::nullopt); }

private:
    void show (Kind kind, const juce::String& title, const juce::String& text);
    void present (Kind kind, const juce::String& title, const juce::String& text, const juce::String& key);
    void release (const juce::String& key);

    std::mutex mutex;
    juce::StringArray pending;   // the boxes open or on their way to the message thread
};
