#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>
#include <mutex>

/** The message boxes the processor shows; tests pass their own. Asked from any thread, it never
    blocks the caller, opens no window where there is no display (it writes a line instead), and
    keeps at most one box of the same kind and text open however often it is asked: whatever
    the instrument sends, windows never pile up. */
class QuorDialogs : public std::enable_shared_from_this<QuorDialogs>
{
public:
    enum class Kind { information, warning };

    virtual ~QuorDialogs() = default;

    void showInformation (const juce::String& title, const juce::String& text)    { show (Kind::information, title, text); }
    void showWarning (const juce::String& title, const juce::String& text)        { show (Kind::warning, title, text); }

    /** The framework's own boxes, one set for the whole process, so that its instances share
        the one-box rule. */
    static std::shared_ptr<QuorDialogs> createForThisMachine();

protected:
    /** On the message thread: whether a window can be shown at all. */
    virtual bool hasDisplay() = 0;

    /** On the message thread, with a display: opens a box without waiting for it; `closed` is to
        be called once the box has gone. */
    virtual void openMessageBox (Kind kind, const juce::String& title, const juce::String& text, std::function<void()> closed) = 0;

private:
    void show (Kind kind, const juce::String& title, const juce::String& text);
    void present (Kind kind, const juce::String& title, const juce::String& text, const juce::String& key);
    void release (const juce::String& key);

    std::mutex mutex;
    juce::StringArray pending;   // the boxes open or on their way to the message thread
};
