/*
 * Holds what the command line asked for, together with the usage text shown for it. parse fills a
 * fresh record and reports trouble through its error text instead of throwing or printing, which
 * leaves output and exit codes to the caller.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The command line of the simulated instrument. */
struct InstrumentOptions
{
    /* Printed on standard output for --help and on standard error after a bad argument. */
    static constexpr const char* usage =
        "usage: tembrel-simulated-instrument [options]\n"
        "  --name <device name>   serve a device of that name (default \"Quor Tembrel\");\n"
        "                         give it again to serve several devices\n"
        "  --state <bank file>    start from this 6472-byte bank dump instead of the factory presets\n"
        "  --log <file>           log every message there instead of on standard output\n"
        "  --folder <folder>      virtual MIDI folder (default: $TEMBREL_VIRTUAL_MIDI_DIR)\n"
        "  --run <command>        run a console command at start (may be repeated)\n"
        "  --quit-on-eof          end when standard input ends\n"
        "  --help                 show this text\n"
        "Commands (--run, or one per line on standard input; \"@<n> command\" aims at the n-th device only):\n"
        "  turn <parameter> <value>, program <slot>, wheel <value>, cc <controller> <value>,\n"
        "  send <hex bytes>, silent [count], truncate [bytes], corrupt [offset], checksum,\n"
        "  globals 522|525, firmware <a.b.c>, pace on|off, quit,\n"
        "  updater bootloader|normal|silent|answer, updater version|installs <a.b.c>,\n"
        "  updater erase|slow <ms>, updater fail erase|image|none, updater panel <state>\n";

    /* After parse there is at least one name, since the default is added to an empty list. Their
       order gives the device numbers that "@n" counts from 1. */
    juce::StringArray names, commands;
    /* An unset state file stands for the factory presets and an unset log file for standard
       output. */
    juce::File stateFile, logFile, folder;
    bool quitOnEndOfInput = false, helpWanted = false;

    /** Empty when the arguments make sense, else the reason. */
    juce::String error;

    /** Reads the arguments (without the program name); relative paths are taken from `base`. */
    static InstrumentOptions parse (const juce::StringArray& arguments, const juce::File& base, const juce::String& defaultFolder);
};
