/*
 * Plugs an UpdaterResponder into the simulated instrument along two paths. MIDI messages go to the
 * responder, and its replies are copied into the outcome; console commands adjust the responder's
 * state and the reply delay. On both paths, false means the input was not taken and the outcome is
 * untouched.
 */
#include "UpdaterExtension.h"
#include "SimulatedTembrel.h"

namespace
{
    const juce::String usage = "usage: updater bootloader|normal, version <a.b.c>, installs <a.b.c>, erase <ms>, slow <ms>, "
                               "silent|answer, fail erase|image|none, panel <0..127>";

    bool readNumber (const juce::String& text, int low, int high, int& result)
    {
        // Digits only, so signs and spaces are refused, and at most six of them, so the conversion
        // cannot overflow an int. After that, result is written even if the range test then fails.
        if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 6)
            return false;

        result = text.getIntValue();
        return result >= low && result <= high;
    }
}

UpdaterExtension::UpdaterExtension() : responder (UpdaterResponder::Settings()) {}

bool UpdaterExtension::receive (SimulatedTembrel& instrument, const juce::MidiMessage& message, InstrumentOutcome& outcome)
{
    // Read before the responder handles the message, because the comparison below needs the
    // earlier count to notice a newly received image.
    auto imagesBefore = responder.getNumImages();
    auto answer = responder.receive (message, juce::Time::getMillisecondCounterHiRes());

    // An answer that holds no messages still counts as taken: the outcome then gets a description
    // and nothing to send.
    if (! answer.has_value())
        return false;

    int version[3];

    // The newly installed firmware reports itself in the global settings too.
    if (responder.getNumImages() != imagesBefore && ! responder.isBootloader() && readVersion (responder.getFirmwareVersion(), version))
        instrument.getGlobals().setFirmwareVersion (version[0], version[1], version[2]);

    // A slow instrument: its one thread is busy for that long.
    if (replyDelayMs > 0 && ! answer->messages.empty())
        juce::Thread::sleep (replyDelayMs);

    outcome.description = answer->description;

    for (auto& reply : answer->messages)
        outcome.messages.push_back ({ juce::MemoryBlock (reply.getRawData(), (size_t) reply.getRawDataSize()), "updater reply" });

    return true;
}

bool UpdaterExtension::perform (SimulatedTembrel&, const juce::StringArray& words, InstrumentOutcome& outcome)
{
    if (words[0] != "updater")
        return false;

    outcome.description = performCommand (words);
    return true;
}

juce::String UpdaterExtension::performCommand (const juce::StringArray& words)
{
    // A StringArray gives an empty string for an index past its end, so both words can be read
    // before the size is checked.
    auto verb = words[1], argument = words[2];
    int number = 0, version[3];

    if (words.size() == 2 && (verb == "bootloader" || verb == "normal"))
    {
        responder.setBootloader (verb == "bootloader");
        return "updater: " + verb + " mode";
    }

    if (words.size() == 2 && (verb == "silent" || verb == "answer"))
    {
        // The "fail" command sets its fault through this same call, and "answer" passes the same
        // value as "fail none".
        responder.setFault (verb == "silent" ? UpdaterResponder::Fault::silent : UpdaterResponder::Fault::none);
        return "updater: " + juce::String (verb == "silent" ? "answers nothing" : "answers");
    }

    // Only the verdict of readVersion matters here, since the responder is given the text itself.
    // A malformed version fails this condition and ends at the usage text.
    if (words.size() == 3 && (verb == "version" || verb == "installs") && readVersion (argument, version))
    {
        if (verb == "version")
            responder.setFirmwareVersion (argument);
        else
            responder.setUpdatedVersion (argument);

        return "updater: " + verb + " " + argument;
    }

    if (words.size() == 3 && (verb == "erase" || verb == "slow") && readNumber (argument, 0, 600000, number))
    {
        // Only the erase time goes to the responder; the "slow" delay is kept here and applied in
        // receive.
        if (verb == "erase")
            responder.setEraseTime (number);
        else
            replyDelayMs = number;

        return "updater: " + verb + " " + juce::String (number) + " ms";
    }

    if (words.size() == 3 && verb == "fail" && (argument == "erase" || argument == "image" || argument == "none"))
    {
        responder.setFault (argument == "erase" ? UpdaterResponder::Fault::ignoreErase
                            : argument == "image" ? UpdaterResponder::Fault::rejectImage
                                                  : UpdaterResponder::Fault::none);
        return "updater: fail " + argument;
    }

    if (words.size() == 3 && verb == "panel" && readNumber (argument, 0, 127, number))
    {
        responder.setPanelState (number);
        return "updater: panel state " + argument;
    }

    // Unknown verbs, extra or missing words and out-of-range numbers all end here, with no state
    // changed.
    return usage;
}

bool UpdaterExtension::readVersion (const juce::String& text, int (&parts)[3])
{
    // What the Tembrel's Identity Reply can carry: a × 1000 + b × 100 + c in 14 bits.
    auto tokens = juce::StringArray::fromTokens (text, ".", {});

    // Exactly three parts are needed, so "1.2" is refused. Evaluation stops at the first bad part
    // and may leave parts half filled, so they are usable only after true.
    return tokens.size() == 3
        && readNumber (tokens[0], 1, 16, parts[0])
        && readNumber (tokens[1], 0, 9, parts[1])
        && readNumber (tokens[2], 0, 99, parts[2]);
}
