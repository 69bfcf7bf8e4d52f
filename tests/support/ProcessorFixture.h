/*
 * Gives each test a fresh set of fakes and builds processors wired to them. Setups hold shared
 * pointers to the same three objects, so what a processor sends can be read back from the fixture,
 * and several processors made in one test meet the same ports and host.
 */
#pragma once

#include <gtest/gtest.h>

#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "FakeMidiPortSystem.h"
#include "PluginProcessor.h"
#include "TestSupport.h"

/** A product processor on fake ports ("Quor Tembrel" in and out), a fake host and fake dialogs. */
struct ProcessorFixture : testing::Test
{
    std::shared_ptr<FakeMidiPortSystem> ports = std::make_shared<FakeMidiPortSystem>();
    std::shared_ptr<FakeHostInfo> host = std::make_shared<FakeHostInfo>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();

    ProcessorFixture()
    {
        /* Named before a test body runs, so a processor made there finds both ports from its
           start. */
        ports->inputs = { "Quor Tembrel" };
        ports->outputs = { "Quor Tembrel" };
    }

    QuorProcessorSetup setup (const juce::String& buildName = "Tembrel Editor", bool standalone = false) const
    {
        QuorProcessorSetup s;
        s.buildName = buildName;
        s.isStandalone = standalone;
        s.host = host;
        s.midiPorts = ports;
        s.dialogs = dialogs;
        return s;
    }

    std::unique_ptr<PluginAudioProcessor> make (const juce::String& buildName = "Tembrel Editor", bool standalone = false) const
    {
        return std::make_unique<PluginAudioProcessor> (setup (buildName, standalone));
    }

    static juce::File appFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quor Inc./Tembrel");
    }

    /** The bytes of every message sent, as "B0 1C 7F" texts, in order. */
    std::vector<juce::String> sentHex() const
    {
        std::vector<juce::String> result;
        /* Group size 0 leaves out spaces: the bytes B0 1C 7F become "B01C7F". */
        for (const auto& m : ports->allSent())
            result.push_back (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0).toUpperCase());
        return result;
    }

    /** Control changes sent, as (channel, controller, value). */
    std::vector<std::tuple<int, int, int>> sentControllers() const
    {
        std::vector<std::tuple<int, int, int>> result;
        /* Other messages are skipped, so positions need not match sentHex(). B0 1C 7F becomes (1,
           28, 127), with channels counted from 1. */
        for (const auto& m : ports->allSent())
            if (m.isController())
                result.emplace_back (m.getChannel(), m.getControllerNumber(), m.getControllerValue());
        return result;
    }
};
