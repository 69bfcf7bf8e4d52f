/*
 * Runs MIDIPortsSelector against simulated instruments on virtual MIDI ports and checks the result
 * it reports, the ports it settles on and the lines it logs. A test puts a peer on a port and
 * starts an inquiry, and the peer's answer, or its silence, decides the outcome. ScriptedPeer
 * replies with fixed bytes, malformed ones included, while DevicePeer has a responder whose faults
 * and panel state a test can change midway. A peer's port lasts as long as the peer, so the scopes
 * in a test decide which instruments are present at each step.
 */
#include "UpdaterTestSupport.h"

using namespace updatertest;
using Result = MIDIPortsSelector::Result;

namespace
{
    // Generous: each wait runs to its end, and a loaded machine's sanitizer build answers late.
    constexpr int replyWaitMs = 400, alternativeWaitMs = 200;

    /** A device that answers the Identity Request with whatever bytes it is given, and the
        alternative inquiry only when told to. */
    class ScriptedPeer
    {
    public:
        ScriptedPeer (std::vector<Bytes> identityAnswers, bool answerAlternative = false)
            : answers (std::move (identityAnswers)), alternative (answerAlternative),
              device (virtualFolder(), "Quor Tembrel", [this] (const juce::MidiMessage& m) { handle (m); })
        {
        }

    private:
        void handle (const juce::MidiMessage& message)
        {
            auto request = bytesOf (message);

            // The bytes go out raw, because some scripted answers lack their F7 or are no SysEx at
            // all and must reach the selector exactly as written.
            if (request == Bytes { 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7 })
                for (auto& answer : answers)
                    device.sendRaw (answer.data(), answer.size());

            // createSysExMessage adds the F0 and F7 itself, so only the four bytes between them
            // are given here.
            if (alternative && request == Bytes { 0xF0, 0x04, 0x0C, 0x16, 0x01, 0xF7 })
                device.send (juce::MidiMessage::createSysExMessage ("\x04\x0C\x16\x02", 4));
        }

        const std::vector<Bytes> answers;
        const bool alternative;
        // Declared last on purpose: members are built in this order and destroyed in reverse, so
        // the callback, which reads `answers` and `alternative`, finds both alive for as long as
        // the device exists.
        VirtualMidiDevice device;
    };

    /** F0, an Identity Reply of manufacturer 04 for `id` with the bytes d7 to d12, F7. */
    using Revision = std::array<juce::uint8, 6>;

    Bytes identityReply (juce::uint16 id, Revision d7to12)
    {
        // The result is 15 bytes long. The d numbers count from the byte after F0, starting at 0,
        // so d7 is reply[8] and d12 is reply[13]. The ids used here lie below 0x80: 0x000C becomes
        // 00 0C.
        Bytes reply { 0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x04, (juce::uint8) (id >> 8), (juce::uint8) (id & 0x7F),
                      d7to12[0], d7to12[1], d7to12[2], d7to12[3], d7to12[4], d7to12[5], 0xF7 };
        return reply;
    }

    UpdaterResponder::Settings tembrel (const juce::String& version, bool bootloader = false)
    {
        UpdaterResponder::Settings settings;
        settings.firmwareVersion = version;
        settings.bootloader = bootloader;
        return settings;
    }

    /** Runs one probe on a juce::Thread of its own, as the engine's worker does. */
    class ProbeThread final : public juce::Thread
    {
    public:
        explicit ProbeThread (std::function<Result()> probeToRun) : juce::Thread ("probe"), probe (std::move (probeToRun)) {}
        // The thread has to end before `probe` is destroyed, since run() is still calling it.
        // After a test's own stopThread this returns at once.
        ~ProbeThread() override    { stopThread (5000); }

        // Written on the probe's thread and read on the test's, hence atomic; it stays -1 until
        // the probe has returned.
        std::atomic<int> result { -1 };

    private:
        void run() override    { result = probe(); }

        std::function<Result()> probe;
    };
}

struct MIDIPortsSelectorTest : ::testing::Test
{
    // The order of these members matters: the log is built before the selector and outlives it,
    // and `ports` must exist when the selector's initializer reads it. GoogleTest makes a new
    // fixture for each TEST_F, so chosen ports and log counts start afresh, but within one test
    // the counts add up.
    LogCapture log;
    std::shared_ptr<QuorMidiPortSystem> ports = QuorMidiPortSystem::createForThisMachine();
    MIDIPortsSelector selector { ports, { alternativeWaitMs, replyWaitMs } };

    Result inquire (juce::uint16 id = 0x0006, bool panelCheck = false)
    {
        return selector.processMIDIDeviceInquiry (id, panelCheck, replyWaitMs);
    }

    // Input first, then output; a side with nothing chosen reads "Auto".
    juce::String chosenPorts() const
    {
        return selector.getSelectedMidiInputName() + " / " + selector.getSelectedMidiOutputName();
    }
};

//==============================================================================
TEST_F (MIDIPortsSelectorTest, FindsTheNormalFirmwareAndSettlesOnThePortsItAnsweredThrough)
{
    DevicePeer instrument (tembrel ("2.1.84"));

    EXPECT_EQ (inquire(), MIDIPortsSelector::deviceDetected);
    EXPECT_EQ (selector.getFirmwareVersion(), "2.1.84");
    EXPECT_FALSE (selector.isBootloader());
    EXPECT_EQ (chosenPorts(), "Quor Tembrel / Quor Tembrel");
    EXPECT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::deviceDetected);
    EXPECT_EQ (log.count ("Select MIDI input 0 : [Quor Tembrel]"), 1);
    EXPECT_EQ (log.count ("DeviceID 0006 detected (firmware version : 2.1.84)"), 1);

    EXPECT_EQ (inquire(), MIDIPortsSelector::deviceDetected) << "again through the chosen ports";
    // Still 1 after two inquiries: the second went through the ports already chosen and did not
    // scan the inputs again.
    EXPECT_EQ (log.count ("Scanning MIDI input [Quor Tembrel]"), 1);
}

TEST_F (MIDIPortsSelectorTest, FindsTheBootloaderWithAnEmptyVersion)
{
    DevicePeer instrument (tembrel ("2.1.84", true));

    EXPECT_EQ (inquire(), MIDIPortsSelector::bootloaderDetected);
    // An empty version is the bootloader's result and differs from "Unknown", which stands when no
    // instrument has been detected.
    EXPECT_EQ (selector.getFirmwareVersion(), "");
    EXPECT_TRUE (selector.isBootloader());
    EXPECT_EQ (log.count ("DeviceID 0006 detected (firmware version : )"), 1);
}

TEST_F (MIDIPortsSelectorTest, ReportsNoDeviceWithoutPortsOrWithoutAnAnswer)
{
    EXPECT_EQ (inquire(), MIDIPortsSelector::noDevice) << "no ports at all";

    // From here a port exists but nobody answers on it, so the inquiry has to run out its wait
    // instead of finding an empty list. The failed attempt must leave the choice at Auto.
    DevicePeer silent (tembrel ("2.2.0"));
    silent.withResponder ([] (UpdaterResponder& r) { r.setFault (UpdaterResponder::Fault::silent); });

    EXPECT_EQ (inquire(), MIDIPortsSelector::noDevice);
    EXPECT_EQ (selector.getFirmwareVersion(), "Unknown");
    EXPECT_EQ (chosenPorts(), "Auto / Auto");
    EXPECT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::noDevice);
}

TEST_F (MIDIPortsSelectorTest, IgnoresShortForeignAndMalformedReplies)
{
    // A valid reply has 15 bytes. The first two entries are complete but carry a different id or
    // manufacturer; the next three have 11, 14 and 14 bytes, the last of these because its F7 is
    // missing.
    const std::pair<const char*, Bytes> replies[] = {
        { "another product of the maker", identityReply (0x0007, { 0, 0, 0, 0, 0x18, 0x11 }) },
        { "another maker", { 0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x05, 0x00, 0x06, 0, 0, 0, 0, 0x18, 0x11, 0xF7 } },
        { "a reply cut before the version", { 0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x04, 0x00, 0x06, 0x00, 0x00, 0xF7 } },
        { "a reply one byte short", { 0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x04, 0x00, 0x06, 0, 0, 0, 0, 0x18, 0xF7 } },
        { "a reply without its end", { 0xF0, 0x7E, 0x7F, 0x06, 0x02, 0x04, 0x00, 0x06, 0, 0, 0, 0, 0x18, 0x11 } },
        { "a note instead", { 0x90, 0x3C, 0x64 } },
    };

    for (auto& [what, reply] : replies)
    {
        SCOPED_TRACE (what);
        // Made anew in each round, so the previous reply's port is gone before the next one is
        // tried. The selector is kept, so a version or port wrongly taken from one reply would
        // also show up in the following rounds.
        ScriptedPeer device ({ reply });

        EXPECT_EQ (inquire(), MIDIPortsSelector::noDevice);
        EXPECT_EQ (selector.getFirmwareVersion(), "Unknown");
        EXPECT_EQ (chosenPorts(), "Auto / Auto");
    }

    // A detection is logged as a line starting with "DeviceID", so none may appear over the whole
    // run of replies.
    for (auto& line : log.getLines())
        EXPECT_FALSE (line.startsWith ("DeviceID")) << line;
}

// For 0006 the version is a number in d11 and d12, low seven bits first: 0x18, 0x11 is 24 + 17 *
// 128 = 2200. 0008 keeps it in d9 and d10 instead. Above 1000 the last two digits form the third
// part, so 2184 is 2.1.84 and 1001 is 1.0.1; up to 1000 the last two digits are a part each, so
// 999 is 9.9.9 and 1000 is 10.0.0. The value 200 (0x48, 0x01) means the bootloader.
TEST_F (MIDIPortsSelectorTest, DecodesTheVersionOfEachInstrument)
{
    struct Case { juce::uint16 id; Revision d7to12; const char* version; Result result; };

    // For 000B and 000C, d10 to d12 hold the three parts and d9 a "p" number that is left out when
    // 0: 3, 1, 1, 0 gives 1.1.0p3. With d10 at 0 the version starts with 1.0 and the last part
    // comes from d12 for 000B, but from d11 for 000C; the 0x3F in the other byte must not leak
    // into the text. 000B shows its bootloader by d8 = 1 or d11 = 0x64.
    const Case cases[] = {
        { 0x0006, { 0, 0, 0, 0, 0x18, 0x11 }, "2.2.0", MIDIPortsSelector::deviceDetected },          // 2200
        { 0x0006, { 0, 0, 0, 0, 0x5C, 0x01 }, "2.2.0", MIDIPortsSelector::deviceDetected },          // 220
        { 0x0006, { 0, 0, 0, 0, 0x08, 0x11 }, "2.1.84", MIDIPortsSelector::deviceDetected },         // 2184
        { 0x0006, { 0, 0, 0, 0, 0x69, 0x07 }, "1.0.1", MIDIPortsSelector::deviceDetected },          // 1001
        { 0x0006, { 0, 0, 0, 0, 0x68, 0x07 }, "10.0.0", MIDIPortsSelector::deviceDetected },         // 1000
        { 0x0006, { 0, 0, 0, 0, 0x67, 0x07 }, "9.9.9", MIDIPortsSelector::deviceDetected },          // 999
        { 0x0006, { 0, 0, 0, 0, 0x48, 0x01 }, "", MIDIPortsSelector::bootloaderDetected },
        { 0x0008, { 0, 0, 0x5C, 0x01, 0, 0 }, "2.2.0", MIDIPortsSelector::deviceDetected },          // 220
        { 0x000B, { 0, 1, 0, 0, 0, 0 }, "", MIDIPortsSelector::bootloaderDetected },
        { 0x000B, { 0, 0, 0, 0, 0x64, 0 }, "", MIDIPortsSelector::bootloaderDetected },
        { 0x000B, { 0, 0, 3, 1, 1, 0 }, "1.1.0p3", MIDIPortsSelector::deviceDetected },
        { 0x000B, { 0, 0, 0, 0, 0x3F, 5 }, "1.0.5", MIDIPortsSelector::deviceDetected },
        { 0x000B, { 0, 0, 0, 2, 1, 0 }, "2.1.0", MIDIPortsSelector::deviceDetected },
        { 0x000C, { 0, 0, 2, 1, 1, 0 }, "1.1.0p2", MIDIPortsSelector::deviceDetected },
        { 0x000C, { 0, 0, 0, 0, 7, 0x3F }, "1.0.7", MIDIPortsSelector::deviceDetected },
        { 0x000C, { 0, 0, 0, 2, 0, 1 }, "2.0.1", MIDIPortsSelector::deviceDetected },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("%04X ", c.id) + c.version);
        // The alternative inquiry is answered as well, because a 000C that leaves it unanswered
        // counts as a bootloader whatever version its identity reply carries.
        ScriptedPeer device ({ identityReply (c.id, c.d7to12) }, true);
        // A selector of its own for each row, so that no version or chosen port carries over from
        // the row before.
        MIDIPortsSelector fresh (ports, { alternativeWaitMs, replyWaitMs });

        EXPECT_EQ (fresh.processMIDIDeviceInquiry (c.id, false, replyWaitMs), c.result);
        EXPECT_EQ (fresh.getFirmwareVersion(), c.version);
        EXPECT_EQ (fresh.isBootloader(), c.result == MIDIPortsSelector::bootloaderDetected);
    }

    EXPECT_EQ (log.count ("DeviceID 000B detected (firmware version : 1.1.0p3, bootloader = false)"), 1);
    // Two rows of the table put 000B in its bootloader, and the fixture's log has collected the
    // lines of all rounds.
    EXPECT_EQ (log.count ("DeviceID 000B detected (firmware version : , bootloader = true)"), 2);
}

// Both blocks send the same identity reply, so that reply alone cannot decide. An answer to the
// alternative inquiry means normal firmware; silence means the bootloader.
TEST_F (MIDIPortsSelectorTest, TellsTheOtherInstrumentsBootloaderAndPanelModeByTheAlternativeInquiry)
{
    auto norvik = [] (Revision d7to12) { return identityReply (0x000C, d7to12); };

    {
        ScriptedPeer answersBoth ({ norvik ({ 0, 0, 0, 1, 1, 0 }) }, true);
        EXPECT_EQ (inquire (0x000C), MIDIPortsSelector::deviceDetected);
        EXPECT_EQ (log.count ("DeviceID 000C detected (bootloader = false)"), 1);
    }

    {
        ScriptedPeer identityOnly ({ norvik ({ 0, 0, 0, 1, 1, 0 }) });
        EXPECT_EQ (inquire (0x000C), MIDIPortsSelector::bootloaderDetected);
        EXPECT_TRUE (selector.isBootloader());
        // The log covers both blocks: one request in the first, which was answered, and five in
        // the second before the selector gives up.
        EXPECT_EQ (log.count ("Quor Tembrel : send Alternative Device Inquiry Request..."), 1 + 5);
        EXPECT_EQ (log.count ("DeviceID 000C detected (bootloader = true)"), 1);
    }
}

TEST_F (MIDIPortsSelectorTest, AsksForThePanelStateOnlyFromRecentFirmware)
{
    // Only the Tembrel's responder answers the panel-state request; it speaks as device 000C here.
    UpdaterResponder::Settings norvik;
    norvik.deviceId = 0x000C;
    // The panel state stays 1 in both blocks, so the firmware version alone makes the difference:
    // 1.1.0 is asked and reports panel mode, 1.0.9 is never asked and counts as an ordinary
    // device.
    norvik.panelState = 1;

    norvik.firmwareVersion = "1.1.0";
    {
        DevicePeer instrument (norvik);
        EXPECT_EQ (inquire (0x000C, true), MIDIPortsSelector::panelModeDetected);
        EXPECT_EQ (log.count ("DeviceID 000C detected (panel mode detected)"), 1);
        EXPECT_EQ (instrument.countReceived ({ 0xF0, 0x04, 0x0C, 0x31, 0,0,0,0,0,0,0,0,0,0,0,0, 0xF7 }), 1);
    }

    norvik.firmwareVersion = "1.0.9";
    {
        DevicePeer instrument (norvik);
        EXPECT_EQ (inquire (0x000C, true), MIDIPortsSelector::deviceDetected);
        // This peer is new and has its own record of received messages, so the request sent to the
        // previous one does not count here.
        EXPECT_EQ (instrument.countReceived ({ 0xF0, 0x04, 0x0C, 0x31, 0,0,0,0,0,0,0,0,0,0,0,0, 0xF7 }), 0);
    }
}

TEST_F (MIDIPortsSelectorTest, MapsEachPanelStateReplyAndKeepsTheLastOneWithoutAnswer)
{
    DevicePeer instrument (tembrel ("2.2.0"));
    EXPECT_EQ (selector.getPanelState(), MIDIPortsSelector::aborted) << "nothing chosen, nothing heard";
    ASSERT_EQ (inquire(), MIDIPortsSelector::deviceDetected);

    // The order of the rows matters. Reply 6 has no state of its own and repeats the result before
    // it, so its expected value holds only because it follows reply 5. Replies 0 and 4 share one
    // result.
    const std::pair<int, Result> states[] = {
        { 0, MIDIPortsSelector::panelNoUpdate }, { 1, MIDIPortsSelector::panelErased }, { 2, MIDIPortsSelector::panelFirmwareSending },
        { 3, MIDIPortsSelector::panelFirmwareSucceeded }, { 4, MIDIPortsSelector::panelNoUpdate }, { 5, MIDIPortsSelector::panelUpdateFailed },
        { 6, MIDIPortsSelector::panelUpdateFailed },   // unknown: the last state stays
    };

    for (auto& [reply, result] : states)
    {
        instrument.withResponder ([&] (UpdaterResponder& r) { r.setPanelState (reply); });
        EXPECT_EQ (selector.getPanelState(), result) << "reply " << reply;
    }

    // The state is set to 1 along with the silence: if an answer still got through, the result
    // would turn to panelErased instead of staying at panelUpdateFailed.
    instrument.withResponder ([] (UpdaterResponder& r) { r.setFault (UpdaterResponder::Fault::silent); r.setPanelState (1); });
    EXPECT_EQ (selector.getPanelState(), MIDIPortsSelector::panelUpdateFailed);
}

TEST_F (MIDIPortsSelectorTest, ResolvesAutoToTheSecondOutputWhenTheInstrumentIsThere)
{
    // "A Synth" comes first in the port list and never answers, so the selector has to go on to
    // the second output. The log numbers ports from 0, which makes the Tembrel input 1.
    DevicePeer other (tembrel ("2.2.0"), "A Synth");
    other.withResponder ([] (UpdaterResponder& r) { r.setFault (UpdaterResponder::Fault::silent); });
    DevicePeer instrument (tembrel ("2.2.0"));

    EXPECT_EQ (inquire(), MIDIPortsSelector::deviceDetected);
    EXPECT_EQ (log.count ("A Synth : send Device Inquiry Request..."), 1);
    EXPECT_EQ (log.count ("Quor Tembrel : send Device Inquiry Request..."), 1);
    EXPECT_EQ (log.count ("Select MIDI input 1 : [Quor Tembrel]"), 1);
    EXPECT_EQ (chosenPorts(), "Quor Tembrel / Quor Tembrel");

    EXPECT_EQ (inquire(), MIDIPortsSelector::deviceDetected);
    EXPECT_EQ (log.count ("A Synth : send Device Inquiry Request..."), 1) << "the next pass asks the chosen output only";
    EXPECT_EQ (log.count ("Quor Tembrel : send Device Inquiry Request..."), 2);
}

TEST_F (MIDIPortsSelectorTest, LosesTheChosenPortsWhenTheyMoveOrVanish)
{
    // Held by pointer so that the instrument can be unplugged in the middle of the test.
    auto instrument = std::make_unique<DevicePeer> (tembrel ("2.2.0"));
    ASSERT_EQ (inquire(), MIDIPortsSelector::deviceDetected);
    ASSERT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::deviceDetected);

    {
        // The new port sorts ahead of the chosen one and pushes it from the first position to the
        // second. The name still exists, but checkMIDIPorts wants it at its old position.
        DevicePeer earlier (tembrel ("2.2.0"), "A Synth");
        EXPECT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::noDevice) << "same name, another position";
    }

    // No new inquiry was needed: the failed check left the choice in place, and it holds again
    // once the other port has gone.
    EXPECT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::deviceDetected);
    instrument.reset();
    EXPECT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::noDevice);
}

// Positions count from 1 here, unlike in the log, and -1 stands for Auto; 0, -2 and a position
// past the end are refused.
TEST_F (MIDIPortsSelectorTest, SelectsPortsByPositionOrName)
{
    DevicePeer first (tembrel ("2.2.0"), "A Synth"), second (tembrel ("2.2.0"));

    struct Case { const char* what; std::function<bool()> select; bool accepted; const char* chosen; };

    // The rows build on one another, each starting from the ports the previous one left. A refused
    // selection must change neither side, so the four refusals after "position 2" still show its
    // ports.
    const Case cases[] = {
        { "position 2", [&] { return selector.selectMidiInputByIndex (2) && selector.selectMidiOutputByIndex (2); }, true, "Quor Tembrel / Quor Tembrel" },
        { "position 0", [&] { return selector.selectMidiInputByIndex (0); }, false, "Quor Tembrel / Quor Tembrel" },
        { "position -2", [&] { return selector.selectMidiOutputByIndex (-2); }, false, "Quor Tembrel / Quor Tembrel" },
        { "position 3 of 2", [&] { return selector.selectMidiInputByIndex (3); }, false, "Quor Tembrel / Quor Tembrel" },
        { "an unknown name", [&] { return selector.selectMidiOutputByName ("Gone"); }, false, "Quor Tembrel / Quor Tembrel" },
        { "a name", [&] { return selector.selectMidiInputByName ("A Synth"); }, true, "A Synth / Quor Tembrel" },
        { "Auto by position", [&] { return selector.selectMidiOutputByIndex (-1); }, true, "A Synth / Auto" },
        { "Auto by name", [&] { return selector.selectMidiInputByName ("Auto"); }, true, "Auto / Auto" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.select(), c.accepted);
        EXPECT_EQ (chosenPorts(), c.chosen);
    }
}

TEST_F (MIDIPortsSelectorTest, ProbesGiveUpAtOnceWhenTheirThreadIsAskedToExit)
{
    DevicePeer silent (tembrel ("2.2.0"));
    silent.withResponder ([] (UpdaterResponder& r) { r.setFault (UpdaterResponder::Fault::silent); });
    // Ten seconds is longer than the 200 ms head start and the 5000 ms stop limit together, so a
    // probe cannot pass by simply running out its wait.
    MIDIPortsSelector slow (ports, { 10000, 10000 });
    // Ports must be chosen first: with none, getPanelState returns `aborted` at once and there
    // would be no wait to interrupt.
    ASSERT_TRUE (slow.selectMidiInputByIndex (1) && slow.selectMidiOutputByIndex (1));

    const std::pair<const char*, std::function<Result()>> probes[] = {
        { "identity", [&] { return slow.processMIDIDeviceInquiry (0x0006, false, 10000); } },
        { "panel state", [&] { return slow.getPanelState(); } },
    };

    for (auto& [what, probe] : probes)
    {
        SCOPED_TRACE (what);
        ProbeThread thread (probe);
        thread.startThread();
        // Gives the probe time to send its request and settle into waiting for the answer.
        testsupport::runMessageLoopFor (200);

        auto start = juce::Time::getMillisecondCounterHiRes();
        // stopThread returns true only if the thread ended by itself; after the limit JUCE would
        // kill it and return false.
        EXPECT_TRUE (thread.stopThread (5000));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 500.0);
        EXPECT_EQ (thread.result, MIDIPortsSelector::aborted);
    }
}

// The number is major * 1000000 + minor * 10000 + third part * 100 + "p" number, with 99 when
// there is no "p". So 2.1.84 is 2000000 + 10000 + 8400 + 99 = 2018499, and 1.1.0 ranks above
// 1.1.0p3.
TEST (MIDIPortsSelectorVersions, ConvertBetweenTextAndNumber)
{
    const std::pair<const char*, int> versions[] = {
        { "2.2.0", 2020099 }, { "1.1.0", 1010099 }, { "1.1.0p0", 1010000 }, { "1.1.0p3", 1010003 }, { "2.1.84", 2018499 },
    };

    for (auto& [text, number] : versions)
    {
        EXPECT_EQ (MIDIPortsSelector::stringVersionToInt (text), number) << text;
        EXPECT_EQ (MIDIPortsSelector::intVersionToString (number), text);
    }

    // A missing third part counts as 0, which gives the same number as 2.2.0.
    EXPECT_EQ (MIDIPortsSelector::stringVersionToInt ("2.2"), 2020099);
}
