#include <gtest/gtest.h>

#include "HostileFiles.h"
#include "QuorSettingsFile.h"

namespace
{
    juce::File settingsFile()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("settings/Test.prefs");
    }

    juce::PropertiesFile::Options xmlOptions()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return options;
    }
}

TEST (QuorSettingsFile, DropsOnlyTheValuesTooDeepForTheReaderWhetherLoadedOrSet)
{
    hostilefiles::writeSettingsWithDeepValues (settingsFile());

    {
        QuorSettingsFile settings (settingsFile(), xmlOptions());
        EXPECT_FALSE (settings.containsKey ("modifiedRows"));
        EXPECT_FALSE (settings.containsKey ("shareBody"));
        EXPECT_EQ (settings.getValue ("KnobBehavior"), "Rotary");
        const auto onDisk = settingsFile().loadFileAsString();
        EXPECT_FALSE (onDisk.contains ("modifiedRows") || onDisk.contains ("shareBody")) << "they left the file before the framework read it";
        EXPECT_TRUE (onDisk.contains ("\"KnobBehavior\" val=\"Rotary\""));

        settings.setValue ("shareSubject", hostilefiles::deeplyNestedMarkup());
        EXPECT_FALSE (settings.containsKey ("shareSubject"));

        // What the reader can take stays, markup or not.
        settings.setValue ("shareBody", "I <3 this sound");
        settings.setValue ("DefaultMidiInput", "Port " + hostilefiles::deeplyNestedMarkup (1000));
        EXPECT_TRUE (settings.save());
    }

    juce::PropertiesFile saved (settingsFile(), xmlOptions());
    EXPECT_EQ (saved.getAllProperties().getAllKeys(), juce::StringArray ({ "KnobBehavior", "shareBody", "DefaultMidiInput" }));
    EXPECT_EQ (saved.getValue ("shareBody"), "I <3 this sound");
    EXPECT_EQ (saved.getValue ("DefaultMidiInput"), "Port " + hostilefiles::deeplyNestedMarkup (1000));
}

TEST (QuorSettingsFile, AFileThatMustNotBeWrittenKeepsItsValuesOnDiskAndDropsThemInMemory)
{
    juce::XmlElement properties ("PROPERTIES");
    for (auto [key, value] : { std::pair<const char*, juce::String> { "KnobBehavior", "Rotary" }, { "shareBody", hostilefiles::deeplyNestedMarkup (100) } })
    {
        auto* entry = properties.createNewChildElement ("VALUE");
        entry->setAttribute ("name", key);
        entry->setAttribute ("val", value);
    }
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (properties.writeTo (settingsFile()));
    const auto before = settingsFile().loadFileAsString();

    auto options = xmlOptions();
    options.doNotSave = true;
    QuorSettingsFile settings (settingsFile(), options);

    EXPECT_EQ (settings.getAllProperties().getAllKeys(), juce::StringArray ({ "KnobBehavior" }));
    EXPECT_EQ (settingsFile().loadFileAsString(), before);
}
