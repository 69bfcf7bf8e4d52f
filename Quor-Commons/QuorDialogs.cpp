#include "QuorDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

void QuorDialogs::show (Kind kind, const juce::String& title, const juce::String& text)
{
    auto key = juce::String ((int) kind) + "|" + title + "|" + text;
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (pending.contains (key))
            return;

        pending.add (key);
    }

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
        return present (kind, title, text, key);

    auto posted = juce::MessageManager::callAsync ([weak = weak_from_this(), kind, title, text, key]
    {
        if (auto self = weak.lock())
            self->present (kind, title, text, key);
    });

    if (! posted)
        release (key);
}

void QuorDialogs::present (Kind kind, const juce::String& title, const juce::String& text, const juce::String& key)
{
    if (! hasDisplay())
    {
        juce::Logger::writeToLog ("No display for the message: " + (title.trim() + " " + text).trim());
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
namespace
{
    class FrameworkDialogs final : public QuorDialogs
    {
    protected:
        bool hasDisplay() override
        {
            return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        }

        void openMessageBox (Kind kind, const juce::String& title, const juce::String& text, std::function<void()> closed) override
        {
            auto icon = kind == Kind::information ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::NoIcon;
            juce::AlertWindow::showMessageBoxAsync (icon, title, text, {}, nullptr,
                                                    juce::ModalCallbackFunction::create ([closed] (int) { closed(); }));
        }
    };
}

std::shared_ptr<QuorDialogs> QuorDialogs::createForThisMachine()
{
    static std::mutex creation;
    static std::weak_ptr<QuorDialogs> shared;

    const std::lock_guard<std::mutex> lock (creation);
    auto dialogs = shared.lock();

    if (dialogs == nullptr)
    {
        dialogs = std::make_shared<FrameworkDialogs>();
        shared = dialogs;
    }

    return dialogs;
}
