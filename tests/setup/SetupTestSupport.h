#pragma once

#include "ProcessorFixture.h"

/** A processor on fake ports whose settings file starts empty, even when one program runs
    every test in the same HOME. */
struct SetupFixture : ProcessorFixture
{
    std::unique_ptr<PluginAudioProcessor> processor;

    static inline const juce::String globalRequest = "F0 04 06 06 04 00 00 00 00 00 00 00 00 00 00 00 F7";

    /** What the processor sent, as spaced hex texts like the instrument's log. */
    std::vector<juce::String> sent() const
    {
        std::vector<juce::String> result;
        for (const auto& m : ports->allSent())
            result.push_back (juce::String::toHexString (m.getRawData(), m.getRawDataSize()).toUpperCase());
        return result;
    }

    SetupFixture()
    {
        appFolder().getChildFile ("Tembrel Editor.prefs").deleteFile();
        processor = make();
        ports->clearSent();
    }
};
