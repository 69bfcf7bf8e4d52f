#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{
    /** The first plug-in of a VST3 bundle, as a host loads it; null when the bundle holds none. */
    inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (juce::VST3PluginFormat& format, const juce::String& bundlePath)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundlePath);

        if (types.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }
}
