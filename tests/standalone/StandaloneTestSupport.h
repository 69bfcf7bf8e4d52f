#pragma once

#include "EndToEndSupport.h"
#include "InstrumentProtocol.h"
#include "QuorPluginAudioProcessor.h"
#include "SysexReader.h"

#include <juce_data_structures/juce_data_structures.h>

/** The standalone's and the plug-ins' settings files, and what the simulated instrument sent. */
namespace standalonetest
{
    inline juce::File settingsFile (const juce::String& applicationName)
    {
        return QuorPluginAudioProcessor::getApplicationFolder ("Tembrel").getChildFile (applicationName + ".prefs");
    }

    inline juce::File standaloneSettings()    { return settingsFile ("Tembrel Editor Standalone"); }
    inline juce::File pluginSettings()        { return settingsFile ("Tembrel Editor"); }

    /** The value of `key` in a settings file as it is on disk now; empty when missing. */
    inline juce::String savedSetting (const juce::File& file, const juce::String& key)
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile settings (file, options);
        return settings.getValue (key);
    }

    inline void saveSetting (const juce::File& file, const juce::String& key, const juce::var& value)
    {
        juce::PropertiesFile::Options options;
        juce::PropertiesFile settings (file, options);
        settings.setValue (key, value);
        settings.save();
    }

    /** The hex texts of the messages the instrument sent, in order. */
    inline juce::StringArray sentBy (const endtoend::Instrument& instrument)
    {
        juce::StringArray result;
        for (auto& line : juce::StringArray::fromLines (instrument.log.loadFileAsString()))
        {
            auto fields = juce::StringArray::fromTokens (line, "\t", {});
            if (fields.size() == 5 && fields[2] == "out")
                result.add (fields[3]);
        }
        return result;
    }

    /** The name of the last panel sound the instrument sent; empty before it sent one. */
    inline juce::String lastPanelSoundName (const endtoend::Instrument& instrument)
    {
        juce::String name;
        for (auto& hex : sentBy (instrument))
        {
            juce::MemoryBlock bytes;
            bytes.loadFromHexString (hex);
            if (InstrumentProtocol::classify (static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize())
                == InstrumentProtocol::Kind::presetDump)
            {
                SysexReader sound;
                sound.fillPresetFromMemory (bytes);
                name = sound.getPresetName();
            }
        }
        return name;
    }

    inline int countReceived (const endtoend::Instrument& instrument, const juce::String& hexStart)
    {
        int count = 0;
        for (auto& hex : instrument.received())
            if (hex.startsWith (hexStart))
                ++count;
        return count;
    }

    /** All-notes-off is controller 123 on any channel. */
    inline bool receivedAllNotesOff (const endtoend::Instrument& instrument)
    {
        for (auto& hex : instrument.received())
            if (hex.length() == 8 && hex[0] == 'B' && hex.substring (3, 5) == "7B")
                return true;
        return false;
    }
}
