/*
 * Shows messages from any thread and asks questions on the message thread, leaving the windows
 * themselves to virtual functions. A message's key stays in the mutex-guarded pending list from
 * show() until its box closes, so an identical one is not stacked on top. Questions pass canAsk()
 * first and otherwise get their cancelled answer at once. The object must be held by a shared_ptr,
 * because the callbacks reach it through weak_from_this().
 */
#include "QuorDialogs.h"

#include <juce_events/juce_events.h>

void QuorDialogs::show (Kind kind, const juce::String& title, const juce::String& text)
{
    // The kind is part of the key, so the same text as another kind still shows.
    auto key = juce::String ((int) kind) + "|" + title + "|" + text;
    {
        // The lock ends with this block: present() may call release() straight away, which takes
        // the same mutex.
        const std::lock_guard<std::mutex> lock (mutex);

        if (pending.contains (key))
            return;

        pending.add (key);
    }

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
        return present (kind, title, text, key);

    // The weak pointer lets the object go while the call is still queued; the message is then not
    // shown.
    auto posted = juce::MessageManager::callAsync ([weak = weak_from_this(), kind, title, text, key]
    {
        if (auto self = weak.lock())
            self->present (kind, title, text, key);
    });

    // Nothing will present this message, so its key is freed or later copies would be swallowed.
    if (! posted)
        release (key);
}

void QuorDialogs::present (Kind kind, const juce::String& title, const juce::String& text, const juce::String& key)
{
    if (! hasDisplay())
    {
        juce::Logger::writeToLog ("No display for the message: " + (title.trim() + " " + text).trim());
        // No box will close here, so the key is freed now and the same message can be logged
        // again.
        return release (key);
    }

    openMessageBox (kind, title, text, [weak = weak_from_this(), key]
    {
        if (auto self = weak.lock())
            self->release (key);
    });
}

void QuorDialogs::release (const juce::String& key)
{
    const std::lock_guard<std::mutex> lock (mutex);
    pending.removeString (key);
}

//==============================================================================
// A question asked off the message thread, or where no window can open, is answered as cancelled.
bool QuorDialogs::canAsk()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    jassert (messageManager != nullptr && messageManager->isThisTheMessageThread());
    return messageManager != nullptr && messageManager->isThisTheMessageThread() && hasDisplay();
}

void QuorDialogs::chooseFile (const FileRequest& request, std::function<void (const juce::File&)> chosen)
{
    // The callback runs before this function returns, with an empty File standing for cancelled.
    if (! canAsk())
        return chosen ({});

    openFileChooser (request, std::move (chosen));
}

void QuorDialogs::confirm (const juce::String& title, const juce::String& text, std::function<void (bool)> answered)
{
    if (! canAsk())
        return answered (false);

    openConfirmBox (title, text, std::move (answered));
}

void QuorDialogs::askText (const juce::String& title, const juce::String& prompt, const juce::String& initialText,
                           std::function<void (std::optional<juce::String>)> answered, PromptPlace place)
{
    if (! canAsk())
        return answered (std::nullopt);

    openTextBox (title, prompt, initialText, place, std::move (answered));
}

//==============================================================================
namespace
{
    class DialogsWithoutDisplay final : public QuorDialogs
    {
    protected:
        bool hasDisplay() override    { return false; }
        // Reports closed at once, so a key cannot stay pending.
        void openMessageBox (Kind, const juce::String&, const juce::String&, std::function<void()> closed) override    { closed(); }
    };
}

std::shared_ptr<QuorDialogs> QuorDialogs::createWithoutDisplay()
{
    return std::make_shared<DialogsWithoutDisplay>();
}
