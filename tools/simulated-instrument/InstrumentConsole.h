#pragma once

#include "SimulatedTembrel.h"

/** The simulated instrument's text commands, one per line, as they come from its command line and
    standard input:

        turn <parameter> <value>   turn a knob: parameter by name or controller number, value in
                                   readable units (0..1, an option text, a whole number)
        program <slot>             select a bank slot (0..15 or 1-1..4-4) and send its program change
        wheel <0..16383>           move the pitch wheel
        cc <controller> <value>    send one control change
        send <hex bytes>           send these bytes as they are
        silent [count]             answer none of the next requests (1 by default)
        truncate [bytes]           cut the next dump by that many bytes before its F7 (1 by default)
        corrupt [offset]           set bit 7 of one data byte of the next dump (the middle one by default)
        checksum                   send the next preset or bank dump with a wrong checksum
        globals 522|525            size of the global-settings dump
        firmware <a.b.c>           firmware version in the global-settings dump
        pace on|off                pace the output at the DIN rate
        quit                       end the program

    Blank lines and lines starting with "#" do nothing. Unknown commands go to the extensions. */
class InstrumentConsole
{
public:
    struct Result
    {
        bool ok = true;
        InstrumentOutcome outcome;       // the description is the error when not ok
        std::optional<bool> pacing;      // set by "pace"
        bool quit = false;
    };

    static Result execute (SimulatedTembrel& instrument, const juce::String& line);

private:
    using Words = juce::StringArray;

    static Result turn (SimulatedTembrel&, const Words&, const juce::String& line);
    static Result program (SimulatedTembrel&, const Words&);
    static Result controlChange (SimulatedTembrel&, const Words&);
    static Result sendBytes (const juce::String& line);
    static Result spoil (SimulatedTembrel&, const Words&);
    static Result setGlobals (SimulatedTembrel&, const Words&);
    static Result pace (const Words&);

    static Result done (const juce::String& description, std::vector<InstrumentMessage> messages = {});
    static Result error (const juce::String& message);
    static bool readInt (const juce::String& text, int low, int high, int& result);
    static juce::String afterWords (const juce::String& line, int count);
};
