/*
 * Turns one typed line into an action on the simulated instrument. execute() splits the line,
 * chooses a handler by the first word, in lower case as written here, and returns a Result with
 * success or failure, a text for the user and any messages to send. Handlers check their arguments
 * before they change the instrument, so a refused line changes nothing. Requests to quit or to
 * change the pace also travel back in the Result, for the caller to act on.
 */
#include "InstrumentConsole.h"
#include "FactoryPresetTable.h"

InstrumentConsole::Result InstrumentConsole::execute (SimulatedTembrel& instrument, const juce::String& line)
{
    // Tabs become spaces because the splitting here and in afterWords() knows only spaces.
    auto text = line.replaceCharacter ('\t', ' ').trim();
    Words words;
    words.addTokens (text, " ", {});
    // Several spaces in a row yield empty words, which would shift the arguments.
    words.removeEmptyStrings();

    if (words.isEmpty() || text.startsWithChar ('#'))
        return {};

    auto verb = words[0];

    if (verb == "turn")      return turn (instrument, words, text);
    if (verb == "program")   return program (instrument, words);
    if (verb == "cc")        return controlChange (instrument, words);
    if (verb == "send")      return sendBytes (text);
    if (verb == "pace")      return pace (words);
    if (verb == "quit")      { Result r; r.quit = true; r.outcome.description = "quit"; return r; }

    if (verb == "wheel")
    {
        int value = 0;
        // A missing word reads as an empty string, which readInt() refuses, so the index needs no
        // check beforehand.
        return readInt (words[1], 0, 16383, value) && words.size() == 2 ? Result { true, instrument.moveWheel (value), {}, false }
                                                                          : error ("usage: wheel <0..16383>");
    }

    if (verb == "silent")
    {
        // Without a number one request goes unanswered; a typed count may be 0 to 1000.
        int count = 1;
        if (words.size() > 2 || (words.size() == 2 && ! readInt (words[1], 0, 1000, count)))
            return error ("usage: silent [count]");

        instrument.staySilentOnNextRequests (count);
        return done ("no answer to the next " + juce::String (count) + " request(s)");
    }

    if (verb == "truncate" || verb == "corrupt" || verb == "checksum")
        return spoil (instrument, words);

    if (verb == "globals" || verb == "firmware")
        return setGlobals (instrument, words);

    Result result;

    // Extensions are asked after the built-in verbs, so they cannot replace one. The first that
    // accepts the line ends the search, and its outcome is the one returned.
    for (auto& extension : instrument.getExtensions())
        if (extension->perform (instrument, words, result.outcome))
            return result;

    return error ("unknown command '" + verb + "'");
}

InstrumentConsole::Result InstrumentConsole::turn (SimulatedTembrel& instrument, const Words& words, const juce::String& line)
{
    if (words.size() < 3)
        return error ("usage: turn <parameter> <value>");

    auto k = instrument.getValues().findParameter (words[1]);

    if (k < 0)
        return error ("no parameter '" + words[1] + "'");

    // The value is the whole rest of the line, so it may contain spaces: "turn x 12 Hz" passes "12
    // Hz" to the parser.
    auto parsed = instrument.getValues().parse (k, afterWords (line, 2));

    if (! parsed.ok)
        return error (parsed.error);

    return { true, instrument.turnKnob (k, parsed.word), {}, false };
}

InstrumentConsole::Result InstrumentConsole::program (SimulatedTembrel& instrument, const Words& words)
{
    auto slot = FactoryPresetTable::parseSlot (words[1]);

    // The form with a dash is tried first; when it gives a negative slot, the word is read as a
    // plain number from 0.
    if (words.size() != 2 || (slot < 0 && ! readInt (words[1], 0, TembrelSysex::numSlots - 1, slot)))
        return error ("usage: program <0..15 or 1-1..4-4>");

    return { true, instrument.selectProgram (slot), {}, false };
}

InstrumentConsole::Result InstrumentConsole::controlChange (SimulatedTembrel& instrument, const Words& words)
{
    int controller = 0, value = 0;

    if (words.size() != 3 || ! readInt (words[1], 0, 127, controller) || ! readInt (words[2], 0, 127, value))
        return error ("usage: cc <0..127> <0..127>");

    // The channel comes from the instrument's global settings. On channel 1, "cc 7 100" makes the
    // bytes B0 07 64.
    auto message = juce::MidiMessage::controllerEvent (instrument.getGlobals().getOutputChannel(), controller, value);
    auto text = "CC " + juce::String (controller) + " = " + juce::String (value);
    return done ("player sends " + text, { { juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()), text } });
}

InstrumentConsole::Result InstrumentConsole::sendBytes (const juce::String& line)
{
    juce::MemoryBlock bytes;
    Words tokens;
    tokens.addTokens (afterWords (line, 1), " ", {});
    tokens.removeEmptyStrings();

    for (auto& token : tokens)
    {
        // A token is one or two digits without a prefix: "send F0 7E 1" gives F0 7E 01, while
        // "0x7E" is refused. One bad token rejects the whole line. The bytes need not form a valid
        // MIDI message.
        if (token.length() > 2 || ! token.containsOnly ("0123456789abcdefABCDEF"))
            return error ("send: '" + token + "' is no hexadecimal byte");

        auto byte = (juce::uint8) token.getHexValue32();
        bytes.append (&byte, 1);
    }

    if (bytes.isEmpty())
        return error ("usage: send <hex bytes>");

    return done ("player sends raw bytes", { { bytes, "raw bytes" } });
}

InstrumentConsole::Result InstrumentConsole::spoil (SimulatedTembrel& instrument, const Words& words)
{
    using Fault = SimulatedTembrel::DumpFault;
    auto verb = words[0];
    // execute() passes just three verbs here, so the last case can only be "checksum".
    auto fault = verb == "truncate" ? Fault::truncate : verb == "corrupt" ? Fault::corrupt : Fault::wrongChecksum;
    // The amount when none is typed: 1 for truncate, 0 for the others. A typed one must lie
    // between 1 and 65536, and checksum takes none.
    int amount = fault == Fault::truncate ? 1 : 0;

    if (words.size() > 2 || (words.size() == 2 && (fault == Fault::wrongChecksum || ! readInt (words[1], 1, 1 << 16, amount))))
        return error ("usage: truncate [bytes], corrupt [offset] or checksum");

    instrument.spoilNextDump (fault, amount);
    return done ("the next dump is spoiled (" + verb + ")");
}

InstrumentConsole::Result InstrumentConsole::setGlobals (SimulatedTembrel& instrument, const Words& words)
{
    auto& globals = instrument.getGlobals();

    if (words[0] == "globals")
    {
        if (words.size() != 2 || (words[1] != "522" && words[1] != "525"))
            return error ("usage: globals 522|525");

        // The shorter dump has one word less than the longest.
        globals.setDumpWordCount (words[1] == "522" ? TembrelSysex::maxGlobalWords - 1 : TembrelSysex::maxGlobalWords);
        return done ("global-settings dump of " + words[1] + " bytes");
    }

    Words parts;
    parts.addTokens (words[1], ".", {});
    int version[3] {};

    // An empty part, as in "1..3", fails in readInt(). The upper limit of 127 is the most that a
    // MIDI data byte holds.
    if (words.size() != 2 || parts.size() != 3
        || ! readInt (parts[0], 0, 127, version[0]) || ! readInt (parts[1], 0, 127, version[1]) || ! readInt (parts[2], 0, 127, version[2]))
        return error ("usage: firmware <a.b.c>, each number 0..127");

    globals.setFirmwareVersion (version[0], version[1], version[2]);
    return done ("firmware version " + words[1]);
}

InstrumentConsole::Result InstrumentConsole::pace (const Words& words)
{
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
        return error ("usage: pace on|off");

    auto result = done (words[1] == "on" ? "output paced at the DIN rate" : "output at full speed");
    // The rate is not changed here; the request goes back to the caller.
    result.pacing = words[1] == "on";
    return result;
}

//==============================================================================
InstrumentConsole::Result InstrumentConsole::done (const juce::String& description, std::vector<InstrumentMessage> messages)
{
    return { true, { description, std::move (messages) }, {}, false };
}

InstrumentConsole::Result InstrumentConsole::error (const juce::String& message)
{
    // The message takes the place of the description, and no MIDI messages go with it.
    return { false, { message, {} }, {}, false };
}

bool InstrumentConsole::readInt (const juce::String& text, int low, int high, int& result)
{
    // Nine digits at most keep the number within a 32-bit int. Signs are refused, so no negative
    // number gets through; leading zeros are accepted.
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
        return false;

    // The result is written even when it is out of range, so callers must not use it after a false
    // return.
    result = text.getIntValue();
    return result >= low && result <= high;
}

juce::String InstrumentConsole::afterWords (const juce::String& line, int count)
{
    auto rest = line.trim();

    // Drops one word in each round and keeps the spacing of the rest, which joining the split
    // words would lose. With "turn x  12 Hz" and a count of 2, "12 Hz" remains; a line with too
    // few words leaves nothing.
    for (int i = 0; i < count; ++i)
        rest = rest.fromFirstOccurrenceOf (" ", false, false).trimStart();

    return rest.trim();
}
