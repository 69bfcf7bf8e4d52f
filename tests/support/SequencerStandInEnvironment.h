#pragma once

#include "InstrumentProcess.h"

/** A program under test on a real port: the sequencer stand-in (tools/sequencer-standin) preloaded
    and bridged to a virtual device, the virtual ports out of the program's reach. */
namespace sequencerstandin
{
    /** Where the stand-in logs the overruns of the device's output buffer. */
    inline juce::File log()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("sequencer-standin.log");
    }

    /** Where the test pulls the device's cable and plugs it in again (tools/sequencer-standin/DevicePlug.h). */
    inline juce::File plugFile()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("sequencer-standin.plug");
    }

    /** The kernel deletes the device's client, and every connection with it, as on pulling a USB cable. */
    inline void unplug()    { plugFile().replaceWithText ("unplugged"); }

    /** The device is back under its old client and port, with no connection left to it. */
    inline void plugInAgain()
    {
        static int pluggings = 0;
        plugFile().replaceWithText ("plugged in again " + juce::String (++pluggings));
    }

    /** This process's environment for a program whose one real port is the virtual device `deviceName`. */
    inline juce::StringArray environmentFor (const juce::String& deviceName)
    {
        juce::StringArray environment;

        for (auto& entry : instrumenttest::currentEnvironment())
            if (! entry.startsWith ("TEMBREL_VIRTUAL_MIDI_DIR=") && ! entry.startsWith ("LD_PRELOAD="))
                environment.add (entry);

        environment.add ("LD_PRELOAD=" TEMBREL_SEQUENCER_STANDIN);
        environment.add ("TEMBREL_SEQUENCER_STANDIN_DEVICE=" + instrumenttest::virtualFolder().getChildFile (deviceName + ".midi").getFullPathName());
        environment.add ("TEMBREL_SEQUENCER_STANDIN_LOG=" + log().getFullPathName());
        environment.add ("TEMBREL_SEQUENCER_STANDIN_PLUG=" + plugFile().getFullPathName());
        return environment;
    }

    /** The kernel's complaints the stand-in logged: empty when every byte fitted. */
    inline juce::String overruns()    { return log().loadFileAsString(); }
}
