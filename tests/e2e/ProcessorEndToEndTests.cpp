/*
 * Runs the processor with its own MIDI ports and checks its traffic with the instrument. Values
 * set on the processor leave as controller messages, while turns and dumps from the instrument
 * land in the parameter table. A device must be listening before makeProcessor() is called, as the
 * ports are expected to be open straight after construction. Later departures and returns are
 * picked up in timerCallback, which the tests call themselves instead of waiting for the timer.
 */
#include <gtest/gtest.h>

#include "EndToEndSupport.h"
#include "FakeDialogs.h"
#include "FakeHostInfo.h"
#include "PluginProcessor.h"
#include "SlowReadingDevice.h"

namespace
{
    struct ProcessorEndToEnd : testing::Test
    {
        endtoend::Instrument instrument;

        std::unique_ptr<PluginAudioProcessor> makeProcessor()
        {
            QuorProcessorSetup setup;
            setup.host = std::make_shared<FakeHostInfo>();
            setup.dialogs = std::make_shared<FakeDialogs>();
            return std::make_unique<PluginAudioProcessor> (setup);   // this machine's (virtual) ports
        }

        static constexpr int cutoff = 18;   // FilterCutoffFreq, 0.32 in the first factory preset

        // The tolerance is one 14-bit step, about 0.000061. It is needed because 0.32 has no exact
        // step: 0.32 * 16383 cut to 5242 reads back as 0.319966, which is 0.000034 too low but
        // still accepted.
        static bool waitForValue (PluginAudioProcessor& p, int index, float value)
        {
            return testsupport::runMessageLoopUntil ([&] { return std::abs (p.getParameterTable().getHostValue (index) - value) < 1.0f / 16383.0f; });
        }
    };
}

TEST_F (ProcessorEndToEnd, FindsTheInstrumentAndTalksToIt)
{
    instrument.start();
    auto p = makeProcessor();
    EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::input), "Quor Tembrel");
    EXPECT_EQ (p->getMidiPorts().getOpenName (QuorMidiConnection::Direction::output), "Quor Tembrel");

    instrument.tell ("turn VolumeEGAttack 1");
    EXPECT_TRUE (waitForValue (*p, 0, 1.0f));

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    p->setParameter (58, 1.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    EXPECT_TRUE (instrument.waitToReceive ("B0 77 18"));

    // The panel preset (the first factory sound) comes back whole and lands in the parameters.
    p->requestPanelSound();
    EXPECT_TRUE (waitForValue (*p, cutoff, 0.32f));

    p.reset();
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 28 F7")) << "destruction cancels any transfer";
    // Read after the cancel message has arrived, so the list is complete: one controller message,
    // one panel request, one cancel. The turn of VolumeEGAttack leaves no entry.
    EXPECT_EQ (instrument.received().joinIntoString ("|"),
               "B0 77 18|F0 04 06 06 00 00 00 00 00 00 00 00 00 00 00 00 F7|F0 04 06 28 F7")
        << "nothing else was sent: changes from the instrument are not echoed";
}

TEST_F (ProcessorEndToEnd, TheDeviceWatchFollowsTheInstrumentAway)
{
    instrument.start();
    auto p = makeProcessor();
    ASSERT_TRUE (p->getMidiPorts().hasOwnOutput());

    instrument.stop();
    p->timerCallback (PluginAudioProcessor::deviceWatchTimer);
    EXPECT_FALSE (p->getMidiPorts().hasOwnOutput());
    EXPECT_FALSE (p->getMidiPorts().hasOwnInput());

    instrument.start();
    p->timerCallback (PluginAudioProcessor::deviceWatchTimer);
    EXPECT_TRUE (p->getMidiPorts().hasOwnOutput());
    EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 06 00")) << "the reopened instrument is asked for its panel";

    instrument.tell ("turn VolumeEGAttack 1");
    EXPECT_TRUE (waitForValue (*p, 0, 1.0f));
}

TEST_F (ProcessorEndToEnd, ABurstOfHostChangesReachesASlowInstrumentWholeAndInOrder)
{
    // Listens under the instrument's name in the virtual folder, so the processor opens it; the
    // fixture's own instrument is not started here.
    SlowReadingDevice slowInstrument (instrumenttest::virtualFolder(), "Quor Tembrel", {});
    ASSERT_TRUE (slowInstrument.isListening());
    auto p = makeProcessor();
    ASSERT_TRUE (p->getMidiPorts().hasOwnOutput());

    // VolumeEGAttack, a 14-bit pair (CC 28 and 60), automated by a host through 3000 values.
    const int changes = 3000;
    // Used from 1/3000 up to 1. Neighbouring values lie about 5.46 steps of 16383 apart, so no two
    // give the same pair of bytes.
    auto valueOf = [] (int i) { return (float) i / (float) changes; };

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (int i = 1; i <= changes; ++i)
        p->setParameter (0, valueOf (i));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    ASSERT_TRUE (slowInstrument.waitForMessages (2 * changes));
    auto received = slowInstrument.getMessages();
    ASSERT_EQ (received.size(), (size_t) (2 * changes)) << "nothing was lost, nothing added";

    for (int i = 1; i <= changes; ++i)
    {
        // Change i fills entries 2i - 2 and 2i - 1, high half first. For i = 1500, 8191.5 is cut
        // to 8191, giving 63 and 127; for i = 3000 it is 16383, giving 127 and 127.
        auto w = (int) (valueOf (i) * 16383.0);
        ASSERT_EQ (received[(size_t) (2 * i - 2)], (SlowReadingDevice::Bytes { 0xb0, 28, (juce::uint8) (w / 128) })) << i;
        ASSERT_EQ (received[(size_t) (2 * i - 1)], (SlowReadingDevice::Bytes { 0xb0, 60, (juce::uint8) (w % 128) })) << i;
    }

    EXPECT_EQ (received.back(), (SlowReadingDevice::Bytes { 0xb0, 60, 127 })) << "the last value came last";
}

TEST_F (ProcessorEndToEnd, BadInputFromTheInstrumentIsDropped)
{
    instrument.start();
    auto p = makeProcessor();

    // Three malformed messages: a dump header with far too few bytes, a note-on without its
    // velocity, and a SysEx with no closing F7.
    instrument.tell ("send F0 04 06 04 05 00 12 F7");
    instrument.tell ("send 90 40");
    instrument.tell ("send F0 04 06 04 05");
    // Each spoiled answer must be asked for before the next fault is set up.
    int requests = 0;
    for (auto* fault : { "truncate 200", "corrupt 100" })
    {
        instrument.tell (fault);
        p->requestPanelSound();
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return instrument.received().size() > requests; }));
        ++requests;
    }
    instrument.tell ("turn VolumeEGAttack 1");
    ASSERT_TRUE (waitForValue (*p, 0, 1.0f)) << "the input keeps working";

    // An intact dump would have put 0.32 here, so 0 shows that neither spoiled answer was taken.
    EXPECT_EQ (p->getParameterTable().getHostValue (cutoff), 0.0f) << "no broken dump was loaded";
    for (auto& m : instrument.received())
        EXPECT_TRUE (m.startsWith ("F0 04 06 06 00")) << "nothing was sent on: " << m;

    // No expectation follows: the test passes if the device watch and a parameter change both get
    // through with the instrument gone.
    instrument.stop();
    p->timerCallback (PluginAudioProcessor::deviceWatchTimer);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    p->setParameter (0, 0.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
