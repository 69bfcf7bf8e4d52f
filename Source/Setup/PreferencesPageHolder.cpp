/*
 * Swaps Setup pages: open() parks the old page in `replaced`, builds, wires and shows the new one,
 * and leaves the deletion to handleAsyncUpdate().
 */
#include "PreferencesPageHolder.h"
#include "PluginProcessor.h"
#include "TembrelSettingsKeys.h"

PreferencesPageHolder::PreferencesPageHolder (PluginAudioProcessor& p, juce::Component& e,
                                              std::function<void (PreferencesWindow&)> c)
    : processor (p), editor (e), connect (std::move (c))
{
}

PreferencesPageHolder::~PreferencesPageHolder()
{
    cancelPendingUpdate();
}

PreferencesWindow& PreferencesPageHolder::open (bool fadeIn)
{
    if (page != nullptr)
    {
        page->setVisible (false);
        editor.removeChildComponent (page.get());
        replaced.push_back (std::move (page));
        triggerAsyncUpdate();
    }

    auto& settings = processor.getSettings();

    // PreferencesWindow::resized() reads this setting, and it runs both in the page's constructor
    // and from setBounds() below, so the setting has to stay off from before the page is built
    // until its bounds are set.
    if (! fadeIn)
        settings.setValue (TembrelSettingsKeys::preferencesShouldFade, false);

    page = std::make_unique<PreferencesWindow> (&processor);

    if (connect != nullptr)
        connect (*page);

    page->setBounds (editor.getLocalBounds());
    editor.addAndMakeVisible (page.get());
    page->toFront (false);

    if (! fadeIn)
        settings.setValue (TembrelSettingsKeys::preferencesShouldFade, true);

    settings.saveIfNeeded();
    return *page;
}

void PreferencesPageHolder::handleAsyncUpdate()
{
    replaced.clear();
}
