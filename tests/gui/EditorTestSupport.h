/*
 * Provides tests with a processor and, on request, one editor built on it, with lookups for that
 * editor's controls. Both child() overloads go through the editor pointer, so openEditor() has to
 * run first.
 */
#pragma once

#include "GuiTestSupport.h"
#include "PluginAudioProcessorEditor.h"
#include "ProcessorFixture.h"
#include "WarningWindow.h"

/** A product processor on fake ports, and its panel editor once a test opens one. */
struct EditorFixture : ProcessorFixture
{
    std::unique_ptr<PluginAudioProcessor> processor = make();
    std::unique_ptr<PluginAudioProcessorEditor> editor;

    ~EditorFixture() override
    {
        /* The editor goes first because it was built on the processor's raw pointer. */
        editor.reset();
        processor.reset();
    }

    PluginAudioProcessorEditor& openEditor()
    {
        processor->chooseActiveInstance();
        /* Assigning alone would construct the new editor while the old one still lived. */
        editor.reset();
        editor = std::make_unique<PluginAudioProcessorEditor> (processor.get());
        return *editor;
    }

    juce::Component& child (const juce::String& memberOrName) const
    {
        /* Control names known to the editor win; component IDs are the fallback. */
        if (auto* c = editor->getControl (memberOrName))
            return *c;

        return guitest::existing (editor->findChildWithID (memberOrName), "control " + memberOrName);
    }

    template <typename Type>
    Type& child (const juce::String& memberOrName) const
    {
        return guitest::existing (dynamic_cast<Type*> (&child (memberOrName)), "control of the right kind " + memberOrName);
    }

    static juce::File screenshotFile (const juce::String& name)
    {
        return juce::File (TEMBREL_SCREENSHOT_DIR).getChildFile (name + ".png");
    }
};

/** A component that counts the commands posted to it. */
struct CommandRecorder : juce::Component
{
    std::vector<int> commands;
    void handleCommandMessage (int id) override    { commands.push_back (id); }
};
