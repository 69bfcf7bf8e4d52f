#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "PreferencesWindow.h"

/** Keeps an editor's Setup page. Each opening builds a fresh page in front of the editor; the
    page it replaces is hidden at once but deleted only on a later turn of the message loop, so a
    page may be rebuilt from inside one of its own callbacks (a port box's change, say). */
class PreferencesPageHolder : private juce::AsyncUpdater
{
public:
    /** `connect` wires each new page to its owner (listeners, the global-setting sender). */
    PreferencesPageHolder (PluginAudioProcessor& processor, juce::Component& editor,
                           std::function<void (PreferencesWindow&)> connect = {});
    ~PreferencesPageHolder() override;

    /** Replaces the page by a new one with the editor's bounds. Without fade the new page is
        shown at once, as after a port change. */
    PreferencesWindow& open (bool fadeIn = true);

    PreferencesWindow* getPage() const noexcept    { return page.get(); }

private:
    void handleAsyncUpdate() override;

    PluginAudioProcessor& processor;
    juce::Component& editor;
    std::function<void (PreferencesWindow&)> connect;
    std::unique_ptr<PreferencesWindow> page;
    std::vector<std::unique_ptr<PreferencesWindow>> replaced;
};
