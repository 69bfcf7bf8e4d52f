/*
 * Checks which MIDI ports an instance opens, remembers and sends through, using the fixture's port
 * lists and host settings in place of real devices. Ports are chosen while make() builds the
 * processor, so lists and host settings are changed before that call. A successful open stores the
 * port's name in the settings, where the next instance finds it. Messages sent are recorded by the
 * fixture and compared as hex.
 */
#include "ProcessorFixture.h"

namespace
{
    using Ports = ProcessorFixture;
}

TEST_F (Ports, OpensTheLastInstrumentPortsWhenNoneAreSaved)
{
    ports->inputs = { "Quor Tembrel", "Other", "Quor Tembrel" };
    ports->outputs = { "Quor Tembrel", "Other" };
    auto p = make();
    // A repeated name gets a number, so the second "Quor Tembrel" becomes "Quor Tembrel 2". It is
    // the last match, so it is the one opened, and its numbered name is saved.
    EXPECT_EQ (p->getMidiPorts().getNames (QuorMidiConnection::Direction::input), juce::StringArray ({ "Quor Tembrel", "Other", "Quor Tembrel 2" }));
    EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::input), "Quor Tembrel 2");
    EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::output), "Quor Tembrel");
    EXPECT_EQ (p->getSettings().getValue ("DefaultMidiInput"), "Quor Tembrel 2");
    EXPECT_EQ (p->getSettings().getValue ("DefaultMidiOutput"), "Quor Tembrel");
}

TEST_F (Ports, MatchingInputsWithoutAMatchingOutputOpenNothing)
{
    ports->outputs = { "Other" };
    auto p = make();
    // The input is not opened alone: without a matching output both directions stay closed.
    EXPECT_FALSE (p->getMidiPorts().hasOwnInput());
    EXPECT_FALSE (p->getMidiPorts().hasOwnOutput());
}

TEST_F (Ports, SavedPortsAreReopenedExceptTheInputUnderProTools)
{
    ports->inputs = { "In A", "Quor Tembrel" };
    ports->outputs = { "Out A", "Quor Tembrel" };

    for (bool proTools : { false, true })
    {
        host->proTools = proTools;
        {
            // This instance saves both names and is gone at the closing brace, so the next one has
            // only the settings to go by. Opening an input by hand works under Pro Tools too.
            auto p = make();
            EXPECT_TRUE (p->openMidiIn ("In A"));
            EXPECT_TRUE (p->openMidiOut ("Out A"));
        }
        auto p = make();
        EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::output), "Out A");
        // Under Pro Tools only the automatic reopening of the input is left out; the output comes
        // back in both rounds.
        EXPECT_EQ (! p->getMidiPorts().hasOwnInput(), proTools);
        EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::input), proTools ? "" : "In A");
    }
}

TEST_F (Ports, PortsNamedLikeMarkupAreReopenedByTheirWholeNames)
{
    // The names must come back from the settings with their angle brackets. Anything cut out would
    // leave a name that matches no listed port.
    ports->inputs = { "<b>Synth</b> in", "Quor Tembrel" };
    ports->outputs = { "<b>Synth</b> out", "Quor Tembrel" };
    {
        auto p = make();
        EXPECT_TRUE (p->openMidiIn ("<b>Synth</b> in"));
        EXPECT_TRUE (p->openMidiOut ("<b>Synth</b> out"));
    }

    auto p = make();
    EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::input), "<b>Synth</b> in");
    EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::output), "<b>Synth</b> out");
}

TEST_F (Ports, UnlistedNamesCloseTheInputButKeepTheOutput)
{
    auto p = make();
    ASSERT_TRUE (p->getMidiPorts().hasOwnInput());
    ASSERT_TRUE (p->getMidiPorts().hasOwnOutput());

    // The directions differ for a name that is not listed: the current input is closed before the
    // call fails, while the current output stays open.
    EXPECT_FALSE (p->openMidiIn ("Gone"));
    EXPECT_FALSE (p->getMidiPorts().hasOwnInput());
    EXPECT_FALSE (p->openMidiOut ("Gone"));
    EXPECT_TRUE (p->getMidiPorts().hasOwnOutput());
    EXPECT_EQ (p->getSettings().getValue ("DefaultMidiOutput"), "Quor Tembrel") << "a failure keeps the last good name";

    // The name is listed this time, so the old output is given up before the new one fails, which
    // leaves none open.
    ports->failOpening = true;
    EXPECT_FALSE (p->openMidiOut ("Quor Tembrel"));
    EXPECT_FALSE (p->getMidiPorts().hasOwnOutput()) << "a listed output that fails to open still replaces the old one";
    EXPECT_EQ (ports->numOpenOutputs, 0);
}

TEST_F (Ports, OutgoingMessages)
{
    auto p = make();
    ports->clearSent();

    p->createAndSendSysex ("F0 04 06 28 F7");
    // The double space makes an empty item, which is sent as 00.
    p->createAndSendSysex ("F0 04 06  28 F7");
    // Prefixes and single digits are accepted, and 100 is read as hex and cut to its low byte, 00.
    // The empty text below sends nothing, hence four messages from five calls.
    p->createAndSendSysex ("f0 0x04 6 100 F7");
    p->createAndSendSysex ("");
    p->getSettings().setValue ("MIDI_CH_IN", "4");
    // The changed setting takes effect through the message loop, so the loop runs before the
    // controller is sent.
    testsupport::runMessageLoopFor (30);
    // The setting "4" becomes the low half of the status byte B4, and 200 is cut to seven bits:
    // 200 - 128 = 72, or 48 in hex.
    p->createCCMidiMessage (7, 200);

    const std::vector<juce::String> expected { "F0040628F7", "F004060028F7", "F0040600F7", "B40748" };
    EXPECT_EQ (sentHex(), expected);
}

TEST_F (Ports, AnInactiveInstanceNeitherSendsNorOpens)
{
    auto p = make();
    ports->clearSent();
    p->getFlags().setInstanceActive (false);

    p->createCCMidiMessage (7, 1);
    p->createAndSendSysex ("F0 04 06 28 F7");
    p->sendMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
    EXPECT_TRUE (ports->allSent().empty());

    // Both names are listed, so the failures below come from the inactive flag alone.
    p->closeMidiPorts();
    EXPECT_FALSE (p->openMidiIn ("Quor Tembrel"));
    EXPECT_FALSE (p->openMidiOut ("Quor Tembrel"));
}

TEST_F (Ports, AScannerProcessListsAndOpensNothing)
{
    // Set before make(), since the path decides whether the new instance looks at ports at all.
    // The settings file is still written.
    host->path = "/opt/host/vst2xscanner";
    auto p = make();
    EXPECT_TRUE (p->getFolders().getAppFolder().getChildFile ("Tembrel Editor.prefs").existsAsFile());
    EXPECT_TRUE (p->getMidiPorts().getNames (QuorMidiConnection::Direction::input).isEmpty());
    EXPECT_FALSE (p->getMidiPorts().hasOwnInput());
    EXPECT_FALSE (p->getMidiPorts().hasOwnOutput());
}

TEST_F (Ports, PartialSysexProgressIsRecorded)
{
    auto p = make();
    // Only the byte count is used, so the null source and data are acceptable here.
    p->handlePartialSysexMessage (nullptr, nullptr, 300, 0.0);
    EXPECT_EQ (p->getFlags().getSysexBytesReceived(), 300);
}

TEST_F (Ports, InputIsStoppedByReleaseAndStartedAgainByPrepare)
{
    auto p = make();
    ports->clearSent();
    auto turnKnob = [&] { ports->deliver (juce::MidiMessage::controllerEvent (1, 28, 127)); };

    p->releaseResources();
    turnKnob();
    // The wait gives a message that slipped through time to arrive, so a value of zero means it
    // was dropped and not just late.
    testsupport::runMessageLoopFor (30);
    EXPECT_EQ (p->getParameterTable().getHostValue (0), 0.0f);

    p->prepareToPlay (44100.0, 512);
    turnKnob();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return p->getParameterTable().getHostValue (0) == 1.0f; }));
}
