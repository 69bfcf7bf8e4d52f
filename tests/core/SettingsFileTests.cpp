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
        EXPECT_TRUE (settings.needsToBeSaved()) << "the dropped values leave the file at the next save";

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
