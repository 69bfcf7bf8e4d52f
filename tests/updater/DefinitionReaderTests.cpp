/*
 * Parses firmware updater definitions with StatesMachineReader and checks the machine that
 * results, or the exact message of the refusal. Small XML pieces are assembled into a document by
 * machine(), document() and withStateA(), then go through read() or errorOf(). The describe()
 * overloads turn instructions and transitions back into compact text, so whole states can be
 * compared as strings. Valid machines come either from the inbuilt definition or from pieces in
 * which one detail at a time is spoilt. The tests share constant strings only, so they can run in
 * any order.
 */
#include "StatesMachineReader.h"
#include "UpdaterTestSupport.h"

using namespace updatertest;
using State = StatesMachine::State;

namespace
{
    // This text keeps its CR LF pairs, unlike textB below. It is matched exactly when a text field
    // is described, so one lost CR or space prints the whole text in place of the short A.
    const juce::String textA = "To update the Tembrel's firmware, connect it directly to your computer's USB port and power it on. "
                               "Do not use any USB hub.\r\n        \r\nNOTE: Only run this updater on your computer's native "
                               "operating system. Use on virtual machines is not supported and may not work.";

    // Element text comes out of the XML reader with its CR LF line ends as LF.
    const juce::String textB = "\nTo begin installing firmware on the Tembrel, follow these steps:\n            \n"
                               "1. On the Tembrel control panel, press and hold the PITCH AMT and HARD SYNC buttons at the same time.\n\n"
                               "2. While Holding the PITCH AMT and HARD SYNC buttons, press the ACTIVATE PANEL button two times (double-tap).\n\n"
                               "3. You should see the MIDI LED (top left) blink on and off three times slowly, then the LFO LED "
                               "(top right) starts to blink on and off regularly.\n        ";

    // The reader picks the machine by device name and console mode, so both belong to the question
    // asked of the same XML. A refusal leaves here as an exception; otherwise the caller owns the
    // machine, which has to stay usable after the local XmlDocument is gone.
    std::unique_ptr<StatesMachine> read (const juce::String& text, const juce::String& device = "Tembrel", bool console = false)
    {
        juce::XmlDocument document (text);
        return StatesMachineReader (device, console).parseXml (document);
    }

    // Turns a refusal into a string that can be compared. A definition that is wrongly accepted
    // yields "(accepted)", which equals no expected message and so fails readably. Exceptions of
    // another type pass through and fail the test.
    juce::String errorOf (const juce::String& text, const juce::String& device = "Tembrel")
    {
        try
        {
            read (text, device);
        }
        catch (const FirmwareUpdaterException& e)
        {
            // Checked here so that each refusal in the table of broken definitions is also tested
            // for code 0.
            EXPECT_EQ (e.code, 0);
            return e.message;
        }

        return "(accepted)";
    }

    // Lists the transitions in the order of the container. Results 1 to 3 index the names and
    // anything from 4 up is shown as "panel", so targets B for result 1 and A for result 4 give
    // "{No device > B; panel > A}". A result must not be negative, since it is used as an index.
    // No transitions give "{}".
    juce::String describe (const StatesMachine::Transitions& transitions)
    {
        static const char* const names[] = { "-", "No device", "Device detected", "Bootloader detected" };
        juce::StringArray parts;

        for (auto& [result, target] : transitions)
            parts.add (juce::String (result < 4 ? names[result] : "panel") + " > " + target);

        return "{" + parts.joinIntoString ("; ") + "}";
    }

    // Declared ahead because the two functions call each other: a Check holds instructions of its
    // own, which are described as a list again.
    juce::String describe (const State::Instructions& instructions);

    // The first cast that matches decides the form. Parts in their usual state are left out, so
    // "hidden", "flag" or a "> target" in the text means the field differs from the plain case.
    // The expected strings of the tests depend on this format to the last space.
    juce::String describe (const State::Instruction& instruction)
    {
        // The two long texts shrink to A and B to keep the expected tables legible; other text is
        // shown in full. A visible field ends after the closing quote.
        if (auto* f = dynamic_cast<const State::TextFieldInstruction*> (&instruction))
            return "TextField " + f->name + " '" + (f->text == textA ? "A" : f->text == textB ? "B" : f->text) + "'" + (f->visible ? "" : " hidden");

        if (auto* b = dynamic_cast<const State::ButtonInstruction*> (&instruction))
            return "Button " + b->name + " '" + b->text + "' " + b->state + (b->gotoState.isEmpty() ? "" : " > " + b->gotoState);

        // End polling mode, packet size and wait time are printed even when the XML left them out,
        // which is how the tests see the defaults. The braces hold the transitions of the message
        // itself, apart from those of its state.
        if (auto* s = dynamic_cast<const State::SendSysExInstruction*> (&instruction))
            return "SendSysEx " + s->messageKind + " '" + s->endPollingMode + "' " + juce::String (s->packetSize) + " "
                   + juce::String (s->waitTime) + " " + describe (s->transitions);

        if (auto* w = dynamic_cast<const State::WaitInstruction*> (&instruction))
            return "Wait " + juce::String (w->time);

        if (auto* g = dynamic_cast<const State::GotoStateInstruction*> (&instruction))
            return "GotoState " + g->state;

        // The nested list stands in square brackets, so its " | " separators can't be confused
        // with those of the outer list.
        if (auto* c = dynamic_cast<const State::CheckInstruction*> (&instruction))
            return "Check " + c->name + " " + (c->value ? "true" : "false") + " [" + describe (c->instructions) + "]";

        if (auto* p = dynamic_cast<const State::PrintInstruction*> (&instruction))
            return "Print '" + p->text + "'" + (p->flag ? " flag" : "");

        // A kind of instruction that has no branch above shows up as "?" and breaks the comparison
        // instead of vanishing from it.
        return "?";
    }

    // Keeps the order of the instructions, which is therefore part of what the tests compare. An
    // empty list gives an empty string.
    juce::String describe (const State::Instructions& instructions)
    {
        juce::StringArray parts;

        for (auto& instruction : instructions)
            parts.add (describe (*instruction));

        return parts.joinIntoString (" | ");
    }

    // The valid starting point for the broken cases, which replace pieces of this very text. A
    // piece that isn't found leaves the string unchanged, so a change of spelling or value here
    // can turn a broken case into a valid one. State A must exist in the machine, because two
    // attributes name it.
    const juce::String goodAttributes = "communicationMode=\"MIDI\" MIDIDeviceID=\"0006\" fileNamePattern=\"tembrel-fw-\" "
                                        "initialState=\"A\" timeout=\"60\" timeoutState=\"A\"";

    /** A small machine with the states A and B; pieces replace its parts. */
    juce::String machine (const juce::String& statesXml, const juce::String& attributes = goodAttributes,
                          const juce::String& deviceName = "Tembrel")
    {
        // The pieces go in as raw XML without escaping. That lets a test pass broken markup or
        // attributes, but a quote or an ampersand in a plain value must be escaped by the caller.
        return "<FirmwareUpdater deviceName=\"" + deviceName + "\" " + attributes + ">" + statesXml + "</FirmwareUpdater>";
    }

    // The smallest set of states that suits goodAttributes: A is the initial and the time-out
    // state, B a second valid target. Neither polls or holds instructions.
    const juce::String twoStates = "<State name=\"A\" pollingMode=\"none\"/><State name=\"B\" pollingMode=\"none\"/>";

    juce::String document (const juce::String& machines)
    {
        // Takes any number of machines one after the other, which the tests for duplicates and for
        // other devices need.
        return "<?xml version=\"1.0\"?>\n<FirmwareUpdaters>" + machines + "</FirmwareUpdaters>";
    }

    // Puts the children into state A and keeps B as an existing target, so gotoState B is valid
    // while Z leads nowhere. The extra attributes land in the opening tag of A, as the case of a
    // state's own time-out needs.
    juce::String withStateA (const juce::String& children, const juce::String& stateAttributes = {})
    {
        return document (machine ("<State name=\"A\" pollingMode=\"MIDI Device inquiry\" " + stateAttributes + ">" + children
                                  + "</State><State name=\"B\" pollingMode=\"none\"/>"));
    }
}

//==============================================================================
TEST (DefinitionReader, ReadsTheCompleteTembrelMachineFromTheInbuiltDefinition)
{
    // Read as the Tembrel in normal mode, the defaults of read(). The checks go from the machine's
    // own values to its states, each compared as two lines of text.
    auto tembrel = read (FirmwareUpdater::getInbuiltDefinition());

    EXPECT_EQ (tembrel->initialState, "Idle, no device");
    EXPECT_EQ (tembrel->timeoutState, "Idle, no device");
    EXPECT_EQ (tembrel->timeout, 60);
    // The attribute is four hexadecimal digits, "0006", and arrives as a number.
    EXPECT_EQ (tembrel->midiDeviceId, 6);

    // These fragments recur in most of the states below. They follow the format of describe(), so
    // a change there must be repeated here.
    const juce::String hidden = "TextField Installing '' hidden", shown = "TextField Installing ''";
    const juce::String cancelOff = "Button InstallCancel 'Cancel' disabled", cancelTo = "Button InstallCancel 'Cancel' enabled > ";
    const juce::String installOn = "Button InstallCancel 'Install' enabled > Firmware erase";
    const juce::String failed = "Something went wrong while performing the update. Please try again.";

    struct Expected { const char* name; const char* mode; juce::String instructions, transitions; };

    // One row for each state: name, polling mode, instructions in order, then the transitions of
    // the state. In "Firmware download" the SendSysEx has three transitions in its own braces,
    // while the state itself has just the one for "No device"; mixing up the two sets would fail
    // that row.
    const Expected states[] = {
        { "Idle, no device", "MIDI Device inquiry",
          "TextField InstalledVersion 'No device' | TextField InstructionsField 'A' | " + hidden + " | " + cancelOff,
          "{Device detected > Idle, device detected; Bootloader detected > Idle, bootloader detected}" },
        { "Idle, device detected", "MIDI Device inquiry",
          "TextField InstalledVersion '?(version)' | TextField InstructionsField 'B' | " + hidden + " | " + cancelOff,
          "{No device > Waiting; Bootloader detected > Firmware erase}" },
        { "Waiting", "MIDI Device inquiry",
          "TextField InstalledVersion '?(version)' | TextField InstructionsField 'Waiting for Tembrel...' | " + hidden + " | " + cancelOff,
          "{Device detected > Idle, device detected; Bootloader detected > Firmware erase}" },
        { "Idle, bootloader detected", "MIDI Device inquiry",
          "TextField InstalledVersion 'Unknown' | TextField InstructionsField 'To start updating click the Install button...' | "
          + hidden + " | " + installOn,
          "{No device > Idle, no device; Device detected > Idle, no device}" },
        { "Firmware erase", "MIDI Device inquiry",
          "TextField InstructionsField 'Erasing...' | " + hidden + " | " + cancelTo + "Idle, no device | SendSysEx erase '' 256 0.5 {}",
          "{No device > Erase, waiting for reattach; Device detected > Erase, waiting for reattach; "
          "Bootloader detected > Erase, waiting for reattach}" },
        { "Erase, waiting for reattach", "MIDI Device inquiry",
          "TextField InstalledVersion 'Unknown' | TextField InstructionsField 'Erasing...' | " + hidden + " | " + cancelTo + "Update cancelled",
          "{Device detected > Error, device detected; Bootloader detected > Firmware download}" },
        { "Firmware download", "MIDI ports",
          "TextField InstructionsField 'Installing firmware...' | " + shown + " | " + cancelTo + "Update cancelled | "
          "SendSysEx tembrel-fw-$(version) 'MIDI Device inquiry' 256 0.082 {No device > Waiting for new firmware; "
          "Device detected > Download complete; Bootloader detected > Error, bootloader detected}",
          "{No device > Waiting for new firmware}" },
        { "Waiting for new firmware", "MIDI Device inquiry",
          shown + " | " + cancelTo + "Update cancelled",
          "{Device detected > Download complete; Bootloader detected > Error, bootloader detected}" },
        { "Update cancelled", "none",
          "TextField InstructionsField 'Update has been cancelled.' | " + hidden + " | " + cancelOff + " | Wait 5 | GotoState Idle, no device",
          "{}" },
        { "Download complete", "MIDI Device inquiry",
          "TextField InstalledVersion '?(version)' | " + hidden + " | " + cancelOff
          + " | Check versionNumber false [TextField InstructionsField 'Update has failed. Please try again.']"
            " | Check versionNumber true [TextField InstructionsField 'Update completed successfully.']",
          "{Bootloader detected > Firmware erase}" },
        { "Error, no device", "MIDI Device inquiry",
          "TextField InstalledVersion 'No device' | TextField InstructionsField 'The Tembrel was not attached on time. "
          "Please reconnect it and try again.' | " + hidden + " | " + cancelOff,
          "{Device detected > Idle, device detected; Bootloader detected > Idle, bootloader detected}" },
        { "Error, device detected", "MIDI Device inquiry",
          "TextField InstalledVersion '?(version)' | TextField InstructionsField '" + failed + "' | " + hidden + " | " + cancelOff,
          "{No device > Idle, no device; Bootloader detected > Idle, bootloader detected}" },
        { "Error, bootloader detected", "MIDI Device inquiry",
          "TextField InstalledVersion 'Unknown' | TextField InstructionsField '" + failed + "' | " + hidden + " | " + installOn,
          "{No device > Idle, no device; Device detected > Idle, device detected}" },
    };

    // The loop looks up only the names it expects, so this count is what reveals an additional
    // state.
    EXPECT_EQ (tembrel->states.size(), std::size (states));

    for (auto& expected : states)
    {
        // Names the state in a failure message, since the expectations below run once for each
        // row.
        SCOPED_TRACE (expected.name);
        auto* state = tembrel->findState (expected.name);
        // Has to stop the test on a missing state, because the pointer is dereferenced right
        // below.
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getAttribute ("pollingMode"), expected.mode);
        EXPECT_EQ (state->getAttribute ("timeoutState"), "") << "every time-out leads to the machine's own target";
        EXPECT_EQ (describe (state->instructions), expected.instructions);
        EXPECT_EQ (describe (state->transitions), expected.transitions);
    }
}

TEST (DefinitionReader, InbuiltDefinitionKeepsItsCrLfLineEndsAndOutlinesTheOtherMachines)
{
    auto text = FirmwareUpdater::getInbuiltDefinition();
    // With the CR LF pairs taken out, a line feed that is left had no CR before it: "a\r\nb\nc"
    // becomes "ab\nc" and gives index 2 instead of -1. The next check does the same for a CR
    // without its LF.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "a line end lost its CR";
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);

    // Parsed as plain XML, without the reader, because the reader returns a single machine and
    // this test looks at the attributes of all of them.
    auto root = juce::XmlDocument::parse (text);
    ASSERT_NE (root, nullptr);
    juce::StringArray devices;

    for (auto* element : root->getChildIterator())
        devices.add (element->getStringAttribute ("deviceName") + " " + element->getStringAttribute ("MIDIDeviceID") + " "
                     + element->getStringAttribute ("timeout"));

    // The values are compared as written in the XML, in document order: the ids are still
    // hexadecimal text here, and the last number is the time-out.
    EXPECT_EQ (devices.joinIntoString (", "), "Oskaro 000B 45, Norvik 000C 45, Pellador 0008 45, Tembrel 0006 60");
}

//==============================================================================
TEST (DefinitionReader, RejectsEveryBrokenDefinitionWithItsOwnMessage)
{
    // The closing line shared by the messages. Where several attributes are wrong it comes once,
    // after the last of them.
    const juce::String quit = "\n\nThe app will quit.";
    // A valid machine without the root element, so it can be put under a wrong root or used twice
    // for a duplicate.
    const juce::String good = machine (twoStates);

    auto withAttributes = [] (const juce::String& attributes) { return document (machine (twoStates, attributes)); };
    // Replaces one piece of the valid attributes. Searching for "60" together with its quotes hits
    // the time-out value alone.
    auto base = [] (const juce::String& replace, const juce::String& with) { return goodAttributes.replace (replace, with); };

    struct Case { const char* what; juce::String xml, message; };
    const juce::String outOfRange = "timeout must be a whole number of seconds from 1 to 86400." + quit;

    // Each row spoils one thing and expects the complete message, so spelling and spacing count. A
    // time-out of -1 is reported as missing, whereas 0, -5 and text are out of range. 86401 is the
    // first value above the 24 * 60 * 60 = 86400 seconds allowed, and the huge values must be
    // refused rather than wrap or be cut into the range. With all attributes missing, the messages
    // are collected into one exception instead of ending at the first.
    const Case cases[] = {
        { "text that is not XML", "<FirmwareUpdaters><FirmwareUpdater", "<FirmwareUpdaters> must be the root element." + quit },
        { "another root", "<Machines>" + good + "</Machines>", "<FirmwareUpdaters> must be the root element." + quit },
        { "a tag in another case", "<firmwareupdaters>" + good + "</firmwareupdaters>", "<FirmwareUpdaters> must be the root element." + quit },
        { "another machine without a device name", document (machine (twoStates, "", "") + good),
          "deviceName argument is missing or empty." + quit },
        { "every attribute missing", withAttributes (""),
          "communicationMode argument is missing or empty.\nMIDIDeviceID argument is missing or empty.\n"
          "fileNamePattern argument is missing or empty.\ninitinalState argument is missing or empty.\n"
          "MIDIDeviceID must have a size of 4 hexadecimal numbers.\ntimeout argument is missing or empty.\n"
          "timeoutState argument is missing or empty.\n\nThe app will quit." },
        { "a lower-case device id", withAttributes (base ("0006", "000c")), "MIDIDeviceID must only contain hexadecimal numbers." + quit },
        { "a five-digit device id", withAttributes (base ("0006", "00006")), "MIDIDeviceID must have a size of 4 hexadecimal numbers." + quit },
        { "a time-out of -1", withAttributes (base ("\"60\"", "\"-1\"")), "timeout argument is missing or empty." + quit },
        { "a time-out of 0", withAttributes (base ("\"60\"", "\"0\"")), outOfRange },
        { "a negative time-out", withAttributes (base ("\"60\"", "\"-5\"")), outOfRange },
        { "a time-out that is no number", withAttributes (base ("\"60\"", "\"soon\"")), outOfRange },
        { "a time-out above a day", withAttributes (base ("\"60\"", "\"86401\"")), outOfRange },
        { "a time-out beyond an int", withAttributes (base ("\"60\"", "\"99999999999\"")), outOfRange },
        { "a time-out of 1e300", withAttributes (base ("\"60\"", "\"1e300\"")), outOfRange },
        { "a time-out of -1e300", withAttributes (base ("\"60\"", "\"-1e300\"")), outOfRange },
        { "two machines for the device", document (good + good), "Multiple <FirmwareUpdater> elements for 'Tembrel' with consoleMode = false." + quit },
        { "a state without a name", document (machine (twoStates + "<State pollingMode=\"none\"/>")), "Missing or empty State name." + quit },
        { "a state without a polling mode", document (machine (twoStates + "<State name=\"C\"/>")), "State 'C' : pollingMode attribute is missing." + quit },
        { "two states of one name", document (machine (twoStates + "<State name=\"B\" pollingMode=\"none\"/>")), "State 'B' is duplicated." + quit },
        { "a missing initial state", withAttributes (base ("initialState=\"A\"", "initialState=\"Z\"")), "initialState 'Z' does not exist." + quit },
        { "a missing time-out state", withAttributes (base ("timeoutState=\"A\"", "timeoutState=\"Z\"")), "timeoutState 'Z' does not exist." + quit },
        { "a poll result leading nowhere", withStateA ("<PollingState value=\"Device detected\" gotoState=\"Z\"/>"),
          "State 'A' gotoState 'Z' in PollingState 'Device detected' does not exist." + quit },
        { "a SendSysEx poll result leading nowhere",
          withStateA ("<SendSysEx messageKind=\"x\"><PollingState value=\"Device detected\" gotoState=\"Z\"/></SendSysEx>"),
          "State 'A' gotoState 'Z' in PollingState 'Device detected'does not exist." + quit },
        { "a button leading nowhere", withStateA ("<Button name=\"InstallCancel\" text=\"Install\" state=\"enabled\" gotoState=\"Z\"/>"),
          "State 'A' gotoState 'Z' in Button 'InstallCancel' does not exist." + quit },
        { "a button inside a check leading nowhere",
          withStateA ("<Check name=\"versionNumber\" value=\"true\"><Button name=\"InstallCancel\" gotoState=\"Z\"/></Check>"),
          "State 'A' gotoState 'Z' in Button 'InstallCancel' does not exist." + quit },
        { "a jump leading nowhere", withStateA ("<GotoState state=\"Z\"/>"), "State 'A' state 'Z' in GotoState does not exist." + quit },
        { "a jump without a target", withStateA ("<GotoState/>"), "State 'A' state '' in GotoState does not exist." + quit },
        { "a state's own time-out leading nowhere", withStateA ({}, "timeoutState=\"Z\""), "State 'A' timeoutState 'Z' does not exist." + quit },
        { "no machine for the device", document (machine (twoStates, goodAttributes, "Pellador")),
          "No <FirmwareUpdater> element for 'Tembrel' with consoleMode = false." + quit },
        { "only a console-mode machine", document (machine (twoStates, base ("timeout=", "consoleMode=\"true\" timeout="))),
          "No <FirmwareUpdater> element for 'Tembrel' with consoleMode = false." + quit },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (errorOf (c.xml), c.message);
    }

    // The counterpart of the 86401 row: the upper limit itself belongs to the range.
    EXPECT_EQ (read (withAttributes (base ("\"60\"", "\"86400\"")))->timeout, 86400) << "a day is allowed";
}

TEST (DefinitionReader, ChecksOnlyTheNameOfOtherMachinesAndFindsTheConsoleModeMachine)
{
    // Invalid in several ways, with a nameless state, an id that is not hexadecimal and a time-out
    // of 0, but it belongs to another device. Only its deviceName has to be present for the
    // document to be accepted.
    auto broken = machine ("<State/>", "MIDIDeviceID=\"zz\" timeout=\"0\"", "Norvik");
    // Differs from the normal machine in initial state, id and time-out, so the values read show
    // which of the two was chosen. Its time-out of 1 is also the lowest one allowed.
    auto console = machine (twoStates, "communicationMode=\"MIDI\" MIDIDeviceID=\"000C\" fileNamePattern=\"t\" consoleMode=\"true\" "
                                       "initialState=\"B\" timeout=\"1\" timeoutState=\"B\"");

    // The comment and the foreign element between the machines must be passed over. The console
    // machine for the same device must not count as a duplicate, as the modes differ.
    auto normal = read (document (broken + "<!-- a comment --><Other/>" + machine (twoStates) + console));
    EXPECT_EQ (normal->initialState, "A");
    EXPECT_EQ (normal->midiDeviceId, 6);

    // The same device name with console mode on must lead to the other machine.
    auto consoleMachine = read (document (broken + machine (twoStates) + console), "Tembrel", true);
    EXPECT_EQ (consoleMachine->initialState, "B");
    EXPECT_EQ (consoleMachine->midiDeviceId, 12) << "000C";
    EXPECT_EQ (consoleMachine->timeout, 1);
}

TEST (DefinitionReader, AppliesTheDefaultsAndLimitsOfEveryInstruction)
{
    // Longer than the 1024 characters that a text field keeps, so the cut becomes visible.
    const juce::String longText = juce::String::repeatedString ("x", 1100);

    // Values on both sides of each limit. Packet sizes 32 and 256 are kept, while 31 and 257 fall
    // back to 256. 4294967328 is 2^32 + 32: cut to 32 bits it would pass as a valid 32, so 256 is
    // expected. A SendSysEx wait of 0 or less becomes 0.5 and a huge one 10000; a Wait is held
    // between 0 and 3600. The button inside the XML comment must not appear at all.
    auto tembrel = read (withStateA (
        "<!-- <Button name=\"InstallCancel\" gotoState=\"B\"/> -->"
        "<SendSysEx messageKind=\"a\" packetSize=\"31\" waitTime=\"0\"/>"
        "<SendSysEx messageKind=\"b\" packetSize=\"32\" waitTime=\"-1\" endPollingMode=\"MIDI ports\"/>"
        "<SendSysEx messageKind=\"c\" packetSize=\"256\" waitTime=\"0.082\"/>"
        "<SendSysEx messageKind=\"d\" packetSize=\"257\"/>"
        "<SendSysEx messageKind=\"big\" packetSize=\"4294967328\" waitTime=\"1e300\"/>"
        "<SendSysEx messageKind=\"huge\" packetSize=\"1e300\" waitTime=\"99999999999\"/>"
        "<SendSysEx messageKind=\"e\"><Wait time=\"1\"/><PollingState value=\"bootloader DETECTED\" gotoState=\"B\"/></SendSysEx>"
        "<Wait time=\"-2\"/><Wait time=\"1.5\"/><Wait time=\"1e300\"/><Wait time=\"-1e300\"/>"
        "<TextField name=\"f1\" text=\"t\" visible=\"False\">inner</TextField>"
        "<TextField name=\"f2\" visible=\"false\">" + longText + "</TextField>"
        "<Button name=\"b\" text=\"Go\" state=\"Enabled\"/>"
        "<Print text=\"true\"/><Print text=\"hello\"/>"
        "<Blink/>"
        "<Check name=\"versionNumber\" value=\"TRUE\"><GotoState state=\"B\"/><PollingState value=\"Panel erased\" gotoState=\"B\"/></Check>"
        "<PollingState value=\"no device\" gotoState=\"B\"/>"
        "<PollingState value=\"No Device\" gotoState=\"A\"/>"
        "<PollingState value=\"whatever\" gotoState=\"A\"/>"));

    // The reference points into the machine, so tembrel has to outlive it.
    auto& a = *tembrel->findState ("A");
    // Some results differ from what the XML suggests. Field f1 joins its attribute "t" and its
    // content "inner", and stays visible because only the lower-case "false" hides it. The "TRUE"
    // of the Check likewise counts as false. The Wait inside SendSysEx e and the unknown Blink
    // leave no trace, while the poll result of e is matched whatever its case.
    EXPECT_EQ (describe (a.instructions),
               "SendSysEx a '' 256 0.5 {} | SendSysEx b 'MIDI ports' 32 0.5 {} | SendSysEx c '' 256 0.082 {} | SendSysEx d '' 256 0.5 {} | "
               "SendSysEx big '' 256 10000 {} | SendSysEx huge '' 256 10000 {} | "
               "SendSysEx e '' 256 0.5 {Bootloader detected > B} | Wait 0 | Wait 1.5 | Wait 3600 | Wait 0 | TextField f1 'tinner' | "
               "TextField f2 '" + longText.substring (0, 1024) + "' hidden | Button b 'Go' Enabled | Print 'true' flag | Print 'hello' | "
               "Check versionNumber false [GotoState B]");
    // The "panel" entry was written inside the Check but belongs to the state. "no device" is set
    // to B first, so the later "No Device" and "whatever", both leading to A, change nothing.
    EXPECT_EQ (describe (a.transitions), "{No device > B; panel > B}") << "the first of two results wins; unknown names mean no device";
}

TEST (DefinitionReader, LogsAndSkipsUnknownInstructions)
{
    // Must exist before the definition is read, because the lines it counts are logged during
    // parsing.
    LogCapture log;
    read (withStateA ("<Blink/>stray text<TextField name=\"x\"/>"));

    // A tag that is not known is logged by name and skipped; the definition as a whole is still
    // accepted, as an exception would end the test.
    EXPECT_EQ (log.count ("Unknown instruction : Blink"), 1);
    // JUCE gives a text node an empty tag name, so nothing follows the colon and the space in its
    // line.
    EXPECT_EQ (log.count ("Unknown instruction : "), 1) << "the text node";
}
