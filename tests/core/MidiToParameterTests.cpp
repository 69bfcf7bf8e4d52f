/*
 * Follows messages from the instrument to the host: controllers, NRPNs and program changes arrive
 * on another thread, become parameter values, and are reported on the message thread inside
 * gestures. The fixture owns a processor with a recording listener attached; tests mostly call
 * receive() and then compare host values, recorded events or the bytes sent back. The message loop
 * must run between delivery and check, or the changes are not there yet. The standalone is the
 * exception, as it applies a change before the call returns.
 */
#include "ProcessorFixture.h"

namespace
{
    /** Records the gestures and notifications the host would see, and on which thread. */
    struct HostListener final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // One call on a wrong thread leaves the flag false for good, whatever later calls do.
            onMessageThread &= juce::MessageManager::getInstance()->isThisTheMessageThread();
            events.add ("set " + juce::String (index) + " " + juce::String (value, 4));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            onMessageThread &= juce::MessageManager::getInstance()->isThisTheMessageThread();
            events.add ("begin " + juce::String (index));
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            onMessageThread &= juce::MessageManager::getInstance()->isThisTheMessageThread();
            events.add ("end " + juce::String (index));
        }

        juce::StringArray events;
        bool onMessageThread = true;
    };

    struct MidiToParameters : ProcessorFixture
    {
        std::unique_ptr<PluginAudioProcessor> p = make();
        HostListener listener;

        // Creating the processor may already send messages, so the record is cleared to let tests
        // see only their own.
        MidiToParameters()    { p->addListener (&listener); ports->clearSent(); }
        // The listener is declared after p and so destroyed before it; without this line the
        // processor would keep a pointer to a dead listener.
        ~MidiToParameters() override    { p->removeListener (&listener); }

        int id (const char* name) const    { return p->getParameterTable().getParameterIDFromName (name); }
        float hostValue (const char* name) const    { return p->getParameterTable().getHostValue (id (name)); }

        /** Delivers messages from another thread, as the MIDI input does, then lets the message thread catch up. */
        void receive (std::initializer_list<juce::MidiMessage> messages)
        {
            std::thread input ([&] { for (const auto& m : messages) ports->deliver (m); });
            // Joining first means that the messages have been handed over in order before the loop
            // runs, so several messages in one call arrive as one burst.
            input.join();
            testsupport::runMessageLoopFor (20);
        }

        static juce::MidiMessage cc (int controller, int value)    { return juce::MidiMessage::controllerEvent (1, controller, value); }
    };
}

TEST_F (MidiToParameters, ControllersByValueClass)
{
    struct Case { int controller, value; const char* name; float expected; };
    // Each class of parameter scales differently. A switch divides by 64 and is clamped, so 127
    // gives 1.0 and not 1.98. GlideType divides by 43 and then by its two steps, keeping the
    // fraction: 50 gives about 0.58. VCO1Octave drops the fraction, so 32 and 40 both give 1/3.
    // KeyboardTranspose takes the value as a step out of 24, so 12 gives 0.5.
    const Case cases[] = {
        { 28, 127, "VolumeEGAttack", 1.0f },
        { 77, 64, "VCO2HardSync", 1.0f },
        { 77, 127, "VCO2HardSync", 1.0f },          // 127/64, clamped
        { 85, 43, "GlideType", 0.5f },
        { 85, 50, "GlideType", 50.0f / 43.0f / 2.0f },
        { 74, 32, "VCO1Octave", 1.0f / 3.0f },
        { 74, 40, "VCO1Octave", 1.0f / 3.0f },      // whole steps only
        { 119, 12, "KeyboardTranspose", 0.5f },
        { 110, 127, "FilterEGVelocityToAmplitude", 1.0f },
        { 110, 0, "FilterEGVelocityToAmplitude", 0.0f },
    };

    for (const auto& c : cases)
    {
        receive ({ cc (c.controller, c.value) });
        EXPECT_FLOAT_EQ (hostValue (c.name), c.expected) << "CC " << c.controller << " = " << c.value;
    }

    EXPECT_TRUE (ports->allSent().empty()) << "changes from the instrument are not echoed back";
}

TEST_F (MidiToParameters, TheLsbOfAPairAndUnmappedControllersChangeNothing)
{
    receive ({ cc (28, 64) });
    auto before = hostValue ("VolumeEGAttack");
    // By the MIDI standard controllers 32 to 63 carry the low bytes of 0 to 31, so 60 belongs to
    // 28 and is ignored alone.
    receive ({ cc (60, 127), cc (127, 5) });
    EXPECT_EQ (hostValue ("VolumeEGAttack"), before);
}

TEST_F (MidiToParameters, NrpnInTheOrderTheInstrumentSendsIt)
{
    // 99 and 98 select the number, 0 * 128 + 7. The low byte (38) comes before the high byte (6),
    // and the high byte completes the value: 100 * 128 + 5 = 12805, or about 0.78 of 16383.
    receive ({ cc (99, 0), cc (98, 7), cc (38, 5), cc (6, 100) });
    EXPECT_FLOAT_EQ (hostValue ("OutputLevel"), (float) ((100 * 128 + 5) / 16383.0));

    // Here the high byte comes first and finds no low byte. The 5 from the previous message must
    // not be reused, or the level would become 133 / 16383.
    receive ({ cc (99, 0), cc (98, 7), cc (6, 1), cc (38, 9) });
    EXPECT_FLOAT_EQ (hostValue ("OutputLevel"), (float) ((100 * 128 + 5) / 16383.0)) << "no 14-bit value: nothing changes";
}

TEST_F (MidiToParameters, ChangesReachTheHostOnTheMessageThreadInsideOneGesture)
{
    receive ({ cc (28, 10), cc (28, 20), cc (28, 30) });
    receive ({ cc (29, 127) });

    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_EQ (listener.events.joinIntoString (", "),
               "begin 0, set 0 " + juce::String (10 / 127.0f, 4) + ", set 0 " + juce::String (20 / 127.0f, 4)
                   + ", set 0 " + juce::String (30 / 127.0f, 4) + ", begin 1, set 1 1.0000")
        << "a second parameter never ends the first one's gesture";

    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return listener.events.contains ("end 0") && listener.events.contains ("end 1"); }, 3000));
    // One begin, three sets and one end for parameter 0, plus one of each for parameter 1.
    EXPECT_EQ (listener.events.size(), 8);
}

TEST_F (MidiToParameters, AGestureEnds750MillisecondsAfterItsLastChange)
{
    auto firstChange = juce::Time::getMillisecondCounter(), lastChange = firstChange;
    juce::uint32 longestPause = 0;

    // The stream lasts 1200 ms, longer than the 750 ms limit, so a gesture timed from its first
    // change would end in the middle.
    for (int value = 10; lastChange - firstChange < 1200; ++value)
    {
        // Taking the time early can only lengthen the interval measured below, so the 750 ms check
        // cannot fail because of a late reading.
        auto now = juce::Time::getMillisecondCounter();   // before the change is applied
        longestPause = juce::jmax (longestPause, now - lastChange);
        lastChange = now;
        receive ({ cc (28, value & 0x7f) });
        testsupport::runMessageLoopFor (80);
    }

    auto count = [&] (const char* event) { int n = 0; for (auto& e : listener.events) n += e == event ? 1 : 0; return n; };
    // Begins are compared with ends, not with one, because a long stall may have split the stream
    // into several gestures.
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return count ("end 0") == count ("begin 0"); }, 5000));
    auto ended = juce::Time::getMillisecondCounter();

    EXPECT_GE (ended - lastChange, 750u) << "the gesture outlives the last change, not the first";

    if (longestPause < 600)   // a machine that stalls for longer may rightly end a gesture in between
    {
        EXPECT_EQ (count ("begin 0"), 1) << "one gesture around the whole stream";
    }
}

TEST_F (MidiToParameters, Cc95AsksForThePanelSound)
{
    // Both values make the plugin request the edit buffer. The changed flag is cleared first, and
    // must still be clear afterwards.
    for (int value : { 0, 64 })
    {
        ports->clearSent();
        p->getFlags().setParametersChanged (false);
        receive ({ cc (95, value) });
        EXPECT_EQ (sentHex(), std::vector<juce::String> { "F0040606000000000000000000000000F7" });
        EXPECT_FALSE (p->getFlags().haveParametersChanged());
    }

    // Any other value, here 1, asks for nothing and only marks the parameters as changed.
    ports->clearSent();
    receive ({ cc (95, 1) });
    EXPECT_TRUE (ports->allSent().empty());
    EXPECT_TRUE (p->getFlags().haveParametersChanged());
}

TEST_F (MidiToParameters, ProgramChanges)
{
    // Program 3 requests slot 3: byte 4 is 01 for a slot and byte 5 is 03.
    receive ({ juce::MidiMessage::programChange (1, 3) });
    EXPECT_EQ (sentHex(), std::vector<juce::String> { "F0040606010300000000000000000000F7" });
    EXPECT_EQ (p->getFlags().getInstrumentProgram(), 3);

    ports->clearSent();
    // Program 20 lies beyond the 16 slots, so it is remembered but nothing is requested.
    receive ({ juce::MidiMessage::programChange (1, 20) });
    EXPECT_TRUE (ports->allSent().empty());
    EXPECT_EQ (p->getFlags().getInstrumentProgram(), 20);
}

TEST_F (MidiToParameters, UnderLogicAProgramChangeLoadsTheBankSlotFile)
{
    // Set after the processor was made, so the host type must be looked up when the message
    // arrives.
    host->logic = true;
    SysexReader slot;
    // 24 is the top step of KeyboardTranspose, which gives the 1.0 expected below.
    slot.setWord ((size_t) p->getParameterTable().getStructureID (id ("KeyboardTranspose")), 24);
    ASSERT_TRUE (slot.writePresetToFile (p->getFolders().getHardwareBankFolder().getChildFile ("2-3.syx")));

    // Programs count from zero and file names from one, four slots to a group: 6 = 1 * 4 + 2 leads
    // to "2-3.syx".
    receive ({ juce::MidiMessage::programChange (1, 6) });
    EXPECT_EQ (hostValue ("KeyboardTranspose"), 1.0f);
    EXPECT_TRUE (ports->allSent().empty());
}

TEST_F (MidiToParameters, AnInactiveInstanceIgnoresEverything)
{
    p->getFlags().setInstanceActive (false);
    // Cleared so that a raised flag below could only come from the messages received here.
    p->getFlags().setParametersChanged (false);
    receive ({ cc (28, 127), juce::MidiMessage::programChange (1, 3), cc (95, 0) });
    EXPECT_EQ (hostValue ("VolumeEGAttack"), 0.0f);
    EXPECT_FALSE (p->getFlags().haveParametersChanged());
    EXPECT_EQ (p->getFlags().getInstrumentProgram(), -1);
}

TEST_F (MidiToParameters, TheStandaloneAppliesChangesAtOnceWithoutGestures)
{
    auto standalone = make ("Tembrel Editor Standalone", true);
    HostListener standaloneListener;
    standalone->addListener (&standaloneListener);
    // Called directly, with no message loop run afterwards, so the value has to be in place when
    // the call returns. The event list shows a set without begin or end.
    standalone->handleIncomingMidiMessage (nullptr, cc (28, 127));
    EXPECT_EQ (standalone->getParameterTable().getHostValue (0), 1.0f);
    EXPECT_EQ (standaloneListener.events.joinIntoString (","), "set 0 1.0000");
    standalone->removeListener (&standaloneListener);
}
